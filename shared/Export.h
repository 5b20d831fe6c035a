#pragma once

// Marks a class or function as part of a library's public interface. Every
// library is built with hidden visibility; what other deliverables use is
// exported whole with this mark.
#define CLY_EXPORT __attribute__((visibility("default")))
