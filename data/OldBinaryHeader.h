#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The 564-byte little-endian header file of the older jaw-rotation and
// sonography programs. Both keep a description and a second text as a
// length byte followed by up to 255 characters, and their settings as
// single bytes and signed 16-bit words at fixed offsets.
class OldBinaryHeader {
public:
    static constexpr std::size_t Size = 564;

    static constexpr std::size_t DescriptionText = 0; // length byte, then the text
    static constexpr std::size_t SecondText = 308;    // length byte, then the text

    unsigned char* Bytes() { return bytes_; }

    std::uint8_t Byte(std::size_t at) const { return bytes_[at]; }
    std::int8_t SignedByte(std::size_t at) const { return static_cast<std::int8_t>(bytes_[at]); }
    std::int16_t Word(std::size_t at) const {
        return static_cast<std::int16_t>(bytes_[at] | (bytes_[at + 1] << 8));
    }
    // The text whose length byte is at `at`: as many characters as the length
    // byte gives, up to the first NUL among them.
    std::string Text(std::size_t at) const;

private:
    unsigned char bytes_[Size] = {};
};
