/*
 * Reads ufw's settings and rules from text the caller has already loaded. One function looks up a
 * setting; the other goes through the tuple lines, splits each into words and checks action,
 * direction, protocol and ports until one lets the port in. Nothing is kept between calls, and
 * lines that don't fit the expected form are skipped without an error.
 */
#include "app/shell/UfwRules.h"

#include <cstdlib>
#include <sstream>
#include <vector>

namespace calyra {

namespace {

// A port number of a rule: digits only, 1..65535; -1 otherwise.
long PortNumber(const std::string& text) {
    // At most five digits reach atol, so the value cannot overflow; 99999 is the largest and fails
    // the range check below.
    if (text.empty() || text.size() > 5 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return -1;
    }
    const long value = std::atol(text.c_str());
    return value >= 1 && value <= 65535 ? value : -1;
}

// Whether the ports of a rule ("3050", "3000:3100", "22,3050,4000:4100",
// "any") include `port`.
bool PortsInclude(const std::string& ports, int port) {
    if (ports == "any") {
        return true;
    }
    std::istringstream list(ports);
    std::string item;
    while (std::getline(list, item, ',')) {
        const std::size_t colon = item.find(':');
        if (colon == std::string::npos) {
            if (PortNumber(item) == port) {
                return true;
            }
            continue;
        }
        const long low = PortNumber(item.substr(0, colon));
        const long high = PortNumber(item.substr(colon + 1));
        // Both ends belong to the range: "3000:3100" includes 3000 and 3100. An unreadable end is
        // -1 and rules the range out, and a reversed range matches nothing.
        if (low > 0 && high > 0 && low <= port && port <= high) {
            return true;
        }
    }
    return false;
}

} // namespace

// The value of `name=value` lines (quotes removed); empty when missing.
std::string UfwConfigValue(const std::string& text, const std::string& name) {
    std::istringstream lines(text);
    std::string line;
    std::string value;
    while (std::getline(lines, line)) {
        const std::size_t start = line.find_first_not_of(" \t");
        // The name must be the first thing after the blanks, so a line commented out with "#" does
        // not count.
        if (start == std::string::npos || line.compare(start, name.size(), name) != 0) {
            continue;
        }
        const std::size_t equals = start + name.size();
        // The "=" must follow at once; this keeps a longer name that starts with the same letters
        // from matching.
        if (equals >= line.size() || line[equals] != '=') {
            continue;
        }
        // No early return: a later line replaces the value of an earlier one, even with an empty
        // value.
        value = line.substr(equals + 1);
        // Trailing blanks and the "\r" of a CRLF file go first, or the closing quote would not be
        // the last character. "yes" in quotes plus "\r" thus ends as plain yes.
        while (!value.empty() &&
               (value.back() == '\r' || value.back() == ' ' || value.back() == '\t')) {
            value.pop_back();
        }
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front()) {
            value = value.substr(1, value.size() - 2);
        }
    }
    return value;
}

bool UfwRulesAllow(const std::string& rules, int port) {
    static const std::string kTuple = "### tuple ###";
    std::istringstream lines(rules);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.compare(0, kTuple.size(), kTuple) != 0) {
            continue;
        }
        std::istringstream fields(line.substr(kTuple.size()));
        std::vector<std::string> words;
        for (std::string word; fields >> word;) {
            words.push_back(word);
        }
        // action, protocol, destination port, destination, source port,
        // source[, application names], direction
        if (words.size() < 6) {
            continue;
        }
        const std::string& action = words[0];
        // Only the first five characters are compared, so an action with a suffix after "allow" or
        // "limit" counts as well.
        const bool allows =
            action.compare(0, 5, "allow") == 0 || action.compare(0, 5, "limit") == 0;
        const bool incoming = words.back() != "out";
        if (allows && incoming && (words[1] == "tcp" || words[1] == "any") &&
            PortsInclude(words[2], port)) {
            return true;
        }
    }
    return false;
}

} // namespace calyra
