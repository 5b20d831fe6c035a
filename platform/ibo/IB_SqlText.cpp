/*
 * Rewrites SQL text by scanning characters, without a full parser. ParseParameters turns named
 * markers into '?' and AddCondition inserts a condition by position. Both rest on SkipQuoted,
 * which steps over quoted texts, quoted names and comments, so that a ':' or a keyword inside them
 * is not taken for SQL. FindTopLevel also tracks the parenthesis depth, which keeps the clauses of
 * a subselect out of AddCondition's way. No state is kept between calls.
 */
#include "platform/ibo/IB_SqlText.h"

#include <cctype>

namespace IBO::detail {
namespace {

bool IsNameChar(char c) {
    // std::isalnum is undefined for negative values other than EOF, which a plain char can hold
    // for bytes above 127.
    const auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '_' || c == '$';
}

// Length of a quoted text, quoted name or comment starting at `i`; 0 when
// none starts there.
size_t SkipQuoted(const std::string& sql, size_t i) {
    const char c = sql[i];
    if (c == '\'' || c == '"') {
        size_t j = i + 1;
        while (j < sql.size()) {
            if (sql[j] == c) {
                if (j + 1 < sql.size() && sql[j + 1] == c) {
                    j += 2; // doubled quote inside
                    continue;
                }
                return j + 1 - i;
            }
            ++j;
        }
        return sql.size() - i;
    }
    if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
        const size_t end = sql.find('\n', i);
        // The line end is not counted, so callers see it as ordinary white space.
        return (end == std::string::npos ? sql.size() : end) - i;
    }
    if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
        const size_t end = sql.find("*/", i + 2);
        return (end == std::string::npos ? sql.size() : end + 2) - i;
    }
    return 0;
}

// Position of the keyword `word` (upper case, words separated by blanks) at
// parenthesis depth 0 from `from` on; npos when absent.
size_t FindTopLevel(const std::string& sql, const std::string& word, size_t from = 0) {
    int depth = 0;
    // Starts at 0 even when `from` is larger, since depth and quoting at `from` depend on what
    // comes before it.
    for (size_t i = 0; i < sql.size();) {
        if (const size_t skip = SkipQuoted(sql, i)) {
            i += skip;
            continue;
        }
        const char c = sql[i];
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        } else if (depth == 0 && i >= from && (i == 0 || !IsNameChar(sql[i - 1]))) {
            // Match the words, allowing any white space between them.
            size_t j = i;
            size_t w = 0;
            while (w < word.size() && j < sql.size()) {
                if (word[w] == ' ') {
                    if (!std::isspace(static_cast<unsigned char>(sql[j]))) {
                        break;
                    }
                    while (j < sql.size() && std::isspace(static_cast<unsigned char>(sql[j]))) {
                        ++j;
                    }
                    ++w;
                    continue;
                }
                if (std::toupper(static_cast<unsigned char>(sql[j])) != word[w]) {
                    break;
                }
                ++j;
                ++w;
            }
            if (w == word.size() && (j == sql.size() || !IsNameChar(sql[j]))) {
                return i;
            }
        }
        ++i;
    }
    return std::string::npos;
}

} // namespace

std::string UpperName(std::string name) {
    for (char& c : name) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return name;
}

ParsedSql ParseParameters(const std::string& sql) {
    ParsedSql parsed;
    for (size_t i = 0; i < sql.size();) {
        if (const size_t skip = SkipQuoted(sql, i)) {
            parsed.text.append(sql, i, skip);
            i += skip;
            continue;
        }
        const char c = sql[i];
        if (c == ':' || c == '?') {
            size_t j = i + 1;
            while (j < sql.size() && IsNameChar(sql[j])) {
                ++j;
            }
            if (j > i + 1 || c == '?') {
                // A repeated name is pushed each time, which keeps params in step with the
                // markers: A = :id OR B = :id gives A = ? OR B = ? and ID twice.
                parsed.params.push_back(UpperName(sql.substr(i + 1, j - i - 1)));
                parsed.text += '?';
                i = j;
                continue;
            }
        }
        parsed.text += c;
        ++i;
    }
    return parsed;
}

std::string AddCondition(const std::string& sql, const std::string& condition) {
    size_t end = sql.size();
    for (const char* clause : {"GROUP BY", "HAVING", "ORDER BY", "PLAN", "ROWS"}) {
        const size_t at = FindTopLevel(sql, clause);
        if (at != std::string::npos && at < end) {
            end = at;
        }
    }
    const size_t where = FindTopLevel(sql, "WHERE");
    if (where != std::string::npos && where < end) {
        // Five is the length of WHERE. The parentheses hold an OR in the old condition together:
        // WHERE X = 1 OR Y = 2 ORDER BY A with Z = ? becomes WHERE ( X = 1 OR Y = 2 ) AND (Z = ?)
        // ORDER BY A.
        const size_t body = where + 5;
        return sql.substr(0, body) + " (" + sql.substr(body, end - body) + ") AND (" + condition +
               ") " + sql.substr(end);
    }
    return sql.substr(0, end) + " WHERE " + condition + " " + sql.substr(end);
}

} // namespace IBO::detail
