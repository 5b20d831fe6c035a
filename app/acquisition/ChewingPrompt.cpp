/*
 * Rewrites the side named in a prompt by scanning it once from left to right and replacing each
 * standalone mention of the other side in place; mentions of the wanted side stay as they are.
 */
#include "app/acquisition/ChewingPrompt.h"

#include <cctype>
#include <string_view>

namespace calyra {

namespace {

bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

// Whether `text` at `at` holds the words `word` on their own, the first
// letter in either case.
bool WordAt(const std::string& text, std::size_t at, std::string_view word) {
    // The length test comes first, so the indexing and compare below stay inside the text. It
    // needs at <= text.size(), since the subtraction is unsigned.
    if (text.size() - at < word.size() || (at > 0 && IsLetter(text[at - 1])) ||
        (at + word.size() < text.size() && IsLetter(text[at + word.size()]))) {
        return false;
    }
    if (std::tolower(static_cast<unsigned char>(text[at])) != word[0]) {
        return false;
    }
    return text.compare(at + 1, word.size() - 1, word.substr(1)) == 0;
}

} // namespace

std::string PromptForChewingSide(std::string prompt, bool left) {
    constexpr std::string_view kLeft = "left side";
    constexpr std::string_view kRight = "right side";
    const std::string_view wanted = left ? kLeft : kRight;
    const std::string_view other = left ? kRight : kLeft;
    for (std::size_t at = 0; at < prompt.size(); ++at) {
        if (!WordAt(prompt, at, other)) {
            continue;
        }
        const bool upper = std::isupper(static_cast<unsigned char>(prompt[at])) != 0;
        std::string replacement(wanted);
        if (upper) {
            replacement[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(replacement[0])));
        }
        prompt.replace(at, other.size(), replacement);
        // Stops on the last replaced character, and ++at then moves past it: "Right side" at 4
        // becomes "Left side" and the scan resumes at 13.
        at += replacement.size() - 1;
    }
    return prompt;
}

} // namespace calyra
