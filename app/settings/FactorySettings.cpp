/*
 * Checks line by line that a settings file has the shape of an INI file, and words the message for
 * the first line that has not. Nothing is stored or changed; the caller gets an empty string when
 * there is nothing to report.
 */
#include "app/settings/FactorySettings.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string_view>

namespace calyra {

namespace {

// Carriage returns are dropped at the end only, which lets files with CR LF line ends pass.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

bool IsSettingsLine(std::string_view line) {
    line = Trim(line);
    if (line.empty() || line.front() == ';') {
        return true;
    }
    if (line.find('\0') != std::string_view::npos) {
        return false;
    }
    if (line.front() == '[') {
        // At least one character must stand between the brackets: "[A]" passes, "[]" does not.
        return line.size() > 2 && line.back() == ']';
    }
    const std::size_t equals = line.find('=');
    // The key must be more than blanks, but the value may be empty: "Size=" passes, "=5" does not.
    return equals != std::string_view::npos && !Trim(line.substr(0, equals)).empty();
}

std::string Damaged(const std::string& path, const std::string& where) {
    return "The factory settings file " + path + " is damaged (" + where +
           "). The program goes on with the built-in default settings.";
}

} // namespace

std::string CheckFactoryFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return errno == ENOENT ? std::string() : Damaged(path, std::strerror(errno));
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t start = 0;
    // A UTF-8 byte order mark is skipped, as it would otherwise count as part of the first line
    // and spoil a section header there.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        start = 3;
    }
    for (int line = 1; start < text.size(); ++line) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        if (!IsSettingsLine(std::string_view(text).substr(start, end - start))) {
            return Damaged(path, "line " + std::to_string(line));
        }
        // For a last line without a line feed this goes one past the size, which ends the loop.
        start = end + 1;
    }
    return {};
}

} // namespace calyra
