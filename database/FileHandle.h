#pragma once

// A C stdio file closed when its owner goes.

#include <cstdio>
#include <memory>

namespace clyrdb {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

} // namespace clyrdb
