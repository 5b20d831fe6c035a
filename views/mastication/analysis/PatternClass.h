#pragma once

// The chewing-pattern classes a clinician gives an average chewing
// pattern, one per family (frontal, sagittal, horizontal, opening velocity,
// closing velocity), their short texts ("F-1" .. "CV-3", the library's
// strings 4061 to 4074) and the conversions between values and texts.

#include "shared/Export.h"

#include <cstdint>
#include <string>

enum TCycleClass : std::int32_t {
    ClassNone = 0, // unclassified: the empty text
    ClassF1 = 1,
    ClassF2 = 2,
    ClassF3 = 3,
    ClassF4 = 4,
    ClassS1 = 5,
    ClassS2 = 6,
    ClassH1 = 7,
    ClassH2 = 8,
    ClassOV1 = 9,
    ClassOV2 = 10,
    ClassOV3 = 11,
    ClassCV1 = 12,
    ClassCV2 = 13,
    ClassCV3 = 14,
};

constexpr int kNumberOfClasses = 14;

// The text of a class: empty for 0 (and for a value outside 1 .. 14).
CLY_EXPORT void GetClassAsString(TCycleClass value, std::string& text);
CLY_EXPORT std::string ClassAsString(TCycleClass value);
// Fills the process-wide table of the 14 class texts from the library's
// strings. Every mastication document runs it when it is made.
CLY_EXPORT void LoadClassNames();
// The class whose text equals `text` exactly (case matters); 0 when none
// does, the empty text included.
CLY_EXPORT TCycleClass ClassFromString(const std::string& text);
