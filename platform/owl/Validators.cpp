/*
 * Checks the text of an edit, character by character while typing and as a whole at the end. Valid
 * is the common path: it asks the virtual IsValid and calls the virtual Error on a refusal, so a
 * derived class changes the rule or the message without changing the path. The range validator
 * first applies the character filter it inherits and then parses the number.
 */
#include "platform/owl/Validators.h"

#include "platform/owl/Application.h"
#include "platform/owl/Window.h"
#include "platform/win/MessageBox.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace OWL {

TCharSet::TCharSet(const char* text) {
    if (!text) {
        return;
    }
    const std::size_t n = std::strlen(text);
    for (std::size_t i = 0; i < n; ++i) {
        // In "0-9+-" the first three characters form a range and `i` moves on to '+'. The '-'
        // after it has nothing behind it (3 + 2 is not below 5), so both are set singly.
        const bool range = text[i + 1] == '-' && i + 2 < n;
        if (range) {
            const auto from = static_cast<unsigned char>(text[i]);
            const auto to = static_cast<unsigned char>(text[i + 2]);
            // The counter is wider than a character so that a range ending at 255 can finish. A
            // reversed range such as "9-0" sets nothing.
            for (unsigned c = from; c <= to; ++c) {
                Bits.set(c);
            }
            i += 2;
        } else {
            Bits.set(static_cast<unsigned char>(text[i]));
        }
    }
}

TCharSet& TCharSet::operator+=(char c) {
    // Characters above 127 may be negative as `char`; the cast maps them to 128 to 255.
    Bits.set(static_cast<unsigned char>(c));
    return *this;
}

TCharSet& TCharSet::operator-=(char c) {
    Bits.reset(static_cast<unsigned char>(c));
    return *this;
}

std::string ValidatorCaption(TWindow* owner) {
    if (owner && owner->GetModule()) {
        return owner->GetModule()->GetName();
    }
    TApplication* app = TApplication::Current();
    return app ? app->GetName() : std::string();
}

// ---------------------------------------------------------------------------

TValidator::TValidator() = default;
TValidator::~TValidator() = default;

void TValidator::Error(TWindow*) {}

bool TValidator::IsValidInput(char*, bool) {
    return true;
}

bool TValidator::IsValid(const char*) {
    return true;
}

bool TValidator::Valid(const char* text, TWindow* owner) {
    // Null is checked as an empty text.
    if (IsValid(text ? text : "")) {
        return true;
    }
    Error(owner);
    return false;
}

// ---------------------------------------------------------------------------

TFilterValidator::TFilterValidator(const TCharSet& validChars) : ValidChars(validChars) {}

void TFilterValidator::Error(TWindow* owner) {
    ::MessageBox(owner ? owner->GetHandle() : nullptr, "Invalid character in input",
                 ValidatorCaption(owner).c_str(), MB_ICONEXCLAMATION | MB_OK);
}

bool TFilterValidator::IsValidInput(char* text, bool) {
    // An empty or null text passes, since no character in it fails.
    for (const char* p = text; p && *p; ++p) {
        if (!ValidChars.Has(*p)) {
            return false;
        }
    }
    return true;
}

bool TFilterValidator::IsValid(const char* text) {
    return IsValidInput(const_cast<char*>(text), false);
}

// ---------------------------------------------------------------------------

namespace {

TCharSet RangeChars(long minimum) {
    TCharSet chars("0-9+");
    // With a minimum of 0 a '-' cannot be typed at all; with -5 it can.
    if (minimum < 0) {
        chars += '-';
    }
    return chars;
}

} // namespace

TRangeValidator::TRangeValidator(long minimum, long maximum)
    : TFilterValidator(RangeChars(minimum)), Min(minimum), Max(maximum) {}

void TRangeValidator::Error(TWindow* owner) {
    char text[96];
    std::snprintf(text, sizeof text, "Value is not in the range %ld to %ld.", Min, Max);
    ::MessageBox(owner ? owner->GetHandle() : nullptr, text, ValidatorCaption(owner).c_str(),
                 MB_ICONEXCLAMATION | MB_OK);
}

bool TRangeValidator::IsValid(const char* text) {
    // The filter lets an empty text through, but it is not a number and is refused here.
    if (!TFilterValidator::IsValid(text) || !text || !*text) {
        return false;
    }
    // strtol reports overflow through errno and does not clear it, so an old ERANGE would refuse a
    // good number.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // A lone "+" has no digits and leaves `end` at the start; "5-3" passes a filter that allows
    // '-', but parsing stops at the '-'.
    if (end == text || *end != '\0' || errno == ERANGE) {
        return false;
    }
    return value >= Min && value <= Max;
}

} // namespace OWL
