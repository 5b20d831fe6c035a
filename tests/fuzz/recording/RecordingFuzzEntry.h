#pragma once

#include <cstddef>
#include <cstdint>

// Feeds one input, as a recording image, through the header-only reader and
// the full reader of the width its header names; reads every table of the
// result through its accessors, saves it and reads the saved image back.
// Aborts when a read-back loses what a save must keep.
void RunRecordingInput(const std::uint8_t* data, std::size_t size);
