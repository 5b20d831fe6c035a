/*
 * Parses typed text with strtod and leaves the caller's value untouched on failure.
 */
#include "app/acquisition/FormNumbers.h"

#include <cmath>
#include <cstdlib>
#include <string>

bool ReadFiniteNumber(const QString& text, double& value) {
    const std::string trimmed = text.trimmed().toStdString();
    if (trimmed.empty()) {
        return false;
    }
    char* end = nullptr;
    const double number = std::strtod(trimmed.c_str(), &end);
    // For "12x" strtod stops at 'x', so end is not at the terminator.
    if (*end != '\0' || !std::isfinite(number)) {
        return false;
    }
    value = number;
    return true;
}
