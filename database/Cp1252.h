#pragma once

// Character classes of the Windows code page 1252, the narrow text encoding
// of every stored name.

namespace clyrdb {

// True for the digits and the letters of code page 1252 (ASCII letters and
// the accented Latin letters, ligatures and the letter-like signs ª, µ, º).
bool IsCp1252AlphaNumeric(char c);

} // namespace clyrdb
