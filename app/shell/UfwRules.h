#pragma once

// What ufw's own files say: its settings files ("name=value" lines) and
// the rules file of the user's rules, whose "### tuple ###" lines describe
// each rule.

#include <string>

namespace calyra {

// The value of the last "name=value" line of `text` (blanks before the
// name allowed, quotes around the value removed); empty when missing.
std::string UfwConfigValue(const std::string& text, const std::string& name);

// Whether a ufw rules file lets TCP `port` in: a "### tuple ### allow"
// line whose protocol is tcp or any and whose destination ports (a port, a
// range "a:b" or a list of those) include `port`, for incoming traffic.
bool UfwRulesAllow(const std::string& rules, int port);

} // namespace calyra
