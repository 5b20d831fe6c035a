#pragma once

#include <cstddef>

#include "shared/Export.h"

// The scrambling of the patient and doctor names in a recording image.
// Letters go through two fixed substitution tables (one for upper case, one
// for lower case), each its own inverse, and the stored bytes are bitwise
// complemented; other characters are only complemented. One routine serves
// both directions.
enum class NameDirection { Scramble, Unscramble };

// Converts the NUL-terminated text in a field of fieldSize bytes in place.
// Never reads or writes outside the field; the field stays terminated.
CLY_EXPORT void ScrambleName(char* field, std::size_t fieldSize, NameDirection direction);
