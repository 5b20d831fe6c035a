#pragma once

#include "platform/win/MessageBox.h"
#include "tests/fuzz/import/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

// Files of the older programs, written into a scratch folder of the test.
class ImportTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(folder.Path().empty()) << "no private temporary folder"; }

    std::string Write(const std::string& name, const std::string& bytes) const {
        return folder.Write(name, bytes);
    }

    ScratchFolder folder{"imptest-"};
    win::MessageBoxRecorder boxes;
};

// `size` data bytes that differ from frame to frame and slot to slot.
inline std::string DataPattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    }
    return bytes;
}

// A 564-byte binary header of the jaw-rotation and sonography programs.
class BinaryHeader {
public:
    BinaryHeader& Byte(std::size_t at, std::uint8_t value) {
        bytes_[at] = static_cast<char>(value);
        return *this;
    }
    BinaryHeader& Word(std::size_t at, std::int16_t value) {
        bytes_[at] = static_cast<char>(value & 0xFF);
        bytes_[at + 1] = static_cast<char>((static_cast<std::uint16_t>(value) >> 8) & 0xFF);
        return *this;
    }
    // A length byte at `at` followed by the text.
    BinaryHeader& Text(std::size_t at, const std::string& text) {
        bytes_[at] = static_cast<char>(text.size());
        bytes_.replace(at + 1, text.size(), text);
        return *this;
    }
    const std::string& Bytes() const { return bytes_; }

private:
    std::string bytes_ = std::string(564, '\0');
};
