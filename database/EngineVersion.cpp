#include "database/EngineVersion.h"

#include <cctype>
#include <cstddef>

namespace {

// The most digits a part of a version has: a longer run is no version (and
// would not fit an int).
constexpr std::size_t kMostDigits = 6;

int LeadingNumber(const std::string& text, std::size_t begin, std::size_t end) {
    int value = 0;
    std::size_t i = begin;
    for (; i < end && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        if (i - begin == kMostDigits)
            return 0;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

} // namespace

void ParseEngineVersion(const std::string& text, int& major, int& minor) {
    major = 0;
    minor = 0;
    constexpr std::size_t prefix = 4; // platform and kind, "LI-V"
    const std::size_t firstDot = text.find('.', prefix);
    if (text.size() <= prefix || firstDot == std::string::npos)
        return;
    std::size_t secondDot = text.find('.', firstDot + 1);
    if (secondDot == std::string::npos)
        secondDot = text.size();
    major = LeadingNumber(text, prefix, firstDot);
    minor = LeadingNumber(text, firstDot + 1, secondDot);
}
