#include "database/Cp1252.h"

namespace clyrdb {

bool IsCp1252AlphaNumeric(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z'))
        return true;
    switch (u) {
    case 0x83: // f with hook
    case 0x8A: // S caron
    case 0x8C: // OE
    case 0x8E: // Z caron
    case 0x9A: // s caron
    case 0x9C: // oe
    case 0x9E: // z caron
    case 0x9F: // Y diaeresis
    case 0xAA: // feminine ordinal
    case 0xB5: // micro sign
    case 0xBA: // masculine ordinal
        return true;
    default:
        break;
    }
    // The Latin-1 letters, without the multiplication and division signs.
    return u >= 0xC0 && u != 0xD7 && u != 0xF7;
}

} // namespace clyrdb
