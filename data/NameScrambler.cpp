/*
 * Converts a name field in place, byte by byte, using letter substitution and complement. A digit
 * is only complemented: '1', code 49, is stored as 206.
 */
#include "data/NameScrambler.h"

namespace {

// Each table pairs letters, so applying it twice gives the letter back.
constexpr char UpperTable[27] = "QMXKTWZROUDVBSIYAHNEJLFCPG";
constexpr char LowerTable[27] = "hynqwksauzfotclxdvgmirepbj";

unsigned char Substitute(unsigned char c) {
    if (c >= 'A' && c <= 'Z') {
        return static_cast<unsigned char>(UpperTable[c - 'A']);
    }
    if (c >= 'a' && c <= 'z') {
        return static_cast<unsigned char>(LowerTable[c - 'a']);
    }
    return c;
}

} // namespace

void ScrambleName(char* field, std::size_t fieldSize, NameDirection direction) {
    if (field == nullptr || fieldSize == 0) {
        return;
    }
    auto* bytes = reinterpret_cast<unsigned char*>(field);
    std::size_t i = 0;
    // Stopping one byte early leaves room for the terminator; a text that fills the field loses
    // its last byte to it.
    for (; i + 1 < fieldSize && bytes[i] != 0; ++i) {
        if (direction == NameDirection::Scramble) {
            bytes[i] = static_cast<unsigned char>(255 - Substitute(bytes[i]));
        } else {
            // The complement must come off first, because only then are letters back in the
            // tables' ranges.
            bytes[i] = Substitute(static_cast<unsigned char>(255 - bytes[i]));
        }
    }
    bytes[i] = 0;
}
