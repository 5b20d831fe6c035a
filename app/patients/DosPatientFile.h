#pragma once

// The patient file "PAT.FIL" of a DOS program disk: text lines of at most
// 256 characters. Line 1 is the name, either "first initial last" or
// "last, first initial" (the part after the comma is moved in front);
// line 4 the birth date; line 6 the Patient Id (upper case). Lines 2, 3
// and 5 are not used. Missing lines leave their fields empty.

#include "database/PatientRecord.h"

#include <istream>
#include <string>

namespace calyra {

// The longest line read from the file; the rest of a longer line is skipped.
inline constexpr std::size_t kDosPatientLineLength = 256;

// The patient of a "PAT.FIL" text, built through the old patient record so
// that names and the birth date follow its rules.
PatientRecord ReadDosPatientFile(std::istream& in);

// The first name, initial and last name of a name line (after the comma
// rule): three words give all three, two words first and last name, one
// word the last name.
struct TDosPatientName {
    std::string FirstName;
    std::string Initial;
    std::string LastName;
};
TDosPatientName SplitDosPatientName(const std::string& line);

} // namespace calyra
