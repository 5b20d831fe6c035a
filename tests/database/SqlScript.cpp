/*
 * Strips the comments from an isql script, then walks the remaining text once, cutting it at the
 * current terminator and turning the non-empty pieces into SQL, commit or exit entries. The
 * terminator is state of that walk: SET TERM changes it for the text that follows and yields no
 * entry itself. Both passes step over quoted text, so a terminator or comment mark inside quotes
 * has no effect.
 */
#include "tests/database/SqlScript.h"

#include <algorithm>
#include <cctype>

namespace dbtest {

namespace {

std::string Trim(const std::string& text) {
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    auto begin = std::find_if_not(text.begin(), text.end(), blank);
    // base() gives the position just past the last non-blank character. For blank text the two
    // positions cross, and the test below then returns an empty string instead of building from an
    // inverted range.
    auto end = std::find_if_not(text.rbegin(), text.rend(), blank).base();
    return begin < end ? std::string(begin, end) : std::string();
}

std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return std::toupper(c); });
    return text;
}

// Drops comments outside quotes so that the statement text starts with its
// first keyword.
std::string WithoutComments(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\'' || c == '"') {
            const std::size_t close = text.find(c, i + 1);
            // A doubled quote needs no case of its own: 'it''s' is copied as two adjacent
            // literals, 'it' and 's'.
            const std::size_t end = close == std::string::npos ? text.size() : close + 1;
            out.append(text, i, end - i);
            i = end - 1;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            const std::size_t close = text.find("*/", i + 2);
            i = close == std::string::npos ? text.size() : close + 1;
            out += ' ';
        } else if (c == '-' && i + 1 < text.size() && text[i + 1] == '-') {
            const std::size_t close = text.find('\n', i);
            i = close == std::string::npos ? text.size() : close;
            out += '\n';
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

std::vector<ScriptStatement> SplitSqlScript(const std::string& script) {
    const std::string text = WithoutComments(script);
    std::vector<ScriptStatement> statements;
    std::string terminator = ";";
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\'' || c == '"') {
            const std::size_t close = text.find(c, i + 1);
            i = close == std::string::npos ? text.size() : close + 1;
            continue;
        }
        if (text.compare(i, terminator.size(), terminator) != 0) {
            ++i;
            continue;
        }
        const std::string statement = Trim(text.substr(start, i - start));
        i += terminator.size();
        start = i;
        if (statement.empty())
            continue;
        const std::string upper = Upper(statement);
        if (upper.rfind("SET TERM", 0) == 0) {
            // "SET TERM ^ ;" is cut at the old ";", so the statement is "SET TERM ^" and the text
            // from index 8 trims to "^".
            terminator = Trim(statement.substr(8));
            continue;
        }
        if (upper == "COMMIT" || upper == "COMMIT WORK") {
            statements.push_back({ScriptStatement::Commit, {}});
            continue;
        }
        if (upper == "EXIT" || upper == "QUIT") {
            statements.push_back({ScriptStatement::Exit, {}});
            break;
        }
        statements.push_back({ScriptStatement::Sql, statement});
    }
    return statements;
}

} // namespace dbtest
