#pragma once

// Validators of edit controls, as OWL has them: a validator decides whether
// a typed character may enter the edit (IsValidInput) and whether the whole
// text is acceptable when the dialog closes (IsValid); a refused text is
// reported by the validator's Error in a message box owned by the edit's
// dialog. An edit owns the validator given to it (TEdit::SetValidator).
//
//   TFilterValidator  only the characters of a set may be typed
//   TRangeValidator   a whole number between a minimum and a maximum

#include "platform/win/WinTypes.h"
#include "shared/Export.h"

#include <bitset>
#include <string>

namespace OWL {

class TWindow;

// A set of 8-bit characters. The text form lists characters and ranges
// ("0-9+-": the digits, '+' and '-'); a '-' at either end stands for itself.
class CLY_EXPORT TCharSet {
public:
    TCharSet() = default;
    explicit TCharSet(const char* text);

    bool Has(char c) const { return Bits.test(static_cast<unsigned char>(c)); }
    TCharSet& operator+=(char c);
    TCharSet& operator-=(char c);
    bool operator==(const TCharSet& other) const { return Bits == other.Bits; }

private:
    std::bitset<256> Bits;
};

class CLY_EXPORT TValidator {
public:
    TValidator();
    virtual ~TValidator();
    TValidator(const TValidator&) = delete;
    TValidator& operator=(const TValidator&) = delete;

    // Shows what is wrong with a refused text; the base shows nothing.
    virtual void Error(TWindow* owner);
    // Whether the text may stand as it is (checked while typing); the base
    // accepts everything.
    virtual bool IsValidInput(char* text, bool suppressFill);
    // Whether the whole text is acceptable; the base accepts everything.
    virtual bool IsValid(const char* text);
    // IsValid, and Error owned by `owner` when it is not.
    bool Valid(const char* text, TWindow* owner = nullptr);
};

class CLY_EXPORT TFilterValidator : public TValidator {
public:
    explicit TFilterValidator(const TCharSet& validChars);

    // "Invalid character in input" under the owner's module name.
    void Error(TWindow* owner) override;
    // True when every character of the text is in the set.
    bool IsValidInput(char* text, bool suppressFill) override;
    bool IsValid(const char* text) override;

    const TCharSet& GetValidChars() const { return ValidChars; }

protected:
    TCharSet ValidChars;
};

class CLY_EXPORT TRangeValidator : public TFilterValidator {
public:
    // The digits and '+', and '-' when the minimum is below 0.
    TRangeValidator(long minimum, long maximum);

    // "Value is not in the range %ld to %ld." under the owner's module name.
    void Error(TWindow* owner) override;
    // The characters of the filter, and a whole decimal number (an optional
    // sign and digits, nothing else) from the minimum to the maximum.
    bool IsValid(const char* text) override;

    long GetMin() const { return Min; }
    long GetMax() const { return Max; }

protected:
    long Min;
    long Max;
};

// The caption of a validator's message box: the owner's module name, the
// application's when the owner has no module.
CLY_EXPORT std::string ValidatorCaption(TWindow* owner);

} // namespace OWL
