#pragma once

// One hexadecimal digit, both ways. HexDigitValue: the value of a digit
// (either case), or -1 for any other character; used by the readers of
// escaped text: mail addresses, registry scripts, the partner link's frames
// and kept changes. HexDigitChar: the upper-case digit of a value 0 to 15;
// used by their writers.

namespace calyra {

constexpr int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

constexpr char HexDigitChar(unsigned value) {
    return "0123456789ABCDEF"[value & 15];
}

} // namespace calyra
