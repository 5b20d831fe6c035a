#pragma once

// TOrdinalRangeValidator: a range validator for counting numbers: only the
// digits 1 to 9 can be typed, and the whole text must lie within the range
// when the dialog closes.

#include "platform/owl/Validators.h"

class TOrdinalRangeValidator : public OWL::TRangeValidator {
public:
    TOrdinalRangeValidator(long minimum, long maximum) : OWL::TRangeValidator(minimum, maximum) {
        ValidChars = OWL::TCharSet("123456789");
    }
};
