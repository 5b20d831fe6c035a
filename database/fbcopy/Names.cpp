// Name lists and small texts of the copy engine's SQL and reports.

#include "database/fbcopy/FBCopy.h"

namespace fbcopy {

namespace {

// Copies the name piece by piece, writing the quote twice wherever it occurs. With `"` as quote,
// a"b is copied as a, then "", then b, and comes out as "a""b".
std::string Wrapped(const std::string& name, const std::string& quote) {
    // An empty quote is found at every position without moving `start` forward, so the loop below
    // would never end.
    if (quote.empty()) {
        return name;
    }
    std::string text = quote;
    for (size_t start = 0;;) {
        const size_t found = name.find(quote, start);
        if (found == std::string::npos) {
            text.append(name, start, std::string::npos);
            break;
        }
        text.append(name, start, found - start).append(quote).append(quote);
        start = found + quote.size();
    }
    return text + quote;
}

} // namespace

// The set yields names sorted and without duplicates, so the same columns give the same text in
// any list built from them. An empty set gives an empty text.
std::string JoinNames(const std::set<std::string>& names, const std::string& quote,
                      const std::string& separator) {
    std::string text;
    for (const std::string& name : names) {
        if (!text.empty()) {
            text += separator;
        }
        text += Wrapped(name, quote);
    }
    return text;
}

std::string QuoteIdentifier(const std::string& name) {
    return Wrapped(name, "\"");
}

// Commas inside a double-quoted name do not separate columns.
std::string ParameterList(const std::string& columnList) {
    std::string text = "?";
    bool quoted = false;
    for (const char c : columnList) {
        if (c == '"') {
            // A doubled quote inside a name flips the state twice and so leaves it unchanged:
            // "a"",b",c has one separating comma and gives "?,?".
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            text += ",?";
        }
    }
    return text;
}

// One pass over the input, so the "&" of an entity just written is not escaped again.
std::string EscapeHtml(const std::string& text) {
    std::string html;
    html.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            html += "&amp;";
            break;
        case '<':
            html += "&lt;";
            break;
        case '>':
            html += "&gt;";
            break;
        case '"':
            html += "&quot;";
            break;
        default:
            html += c;
        }
    }
    return html;
}

// Must run after EscapeHtml, which would otherwise turn the <BR> tags into visible text.
std::string LineBreaksToHtml(const std::string& text) {
    std::string html;
    html.reserve(text.size());
    for (const char c : text) {
        if (c == '\n') {
            html += "<BR>";
        } else {
            html += c;
        }
    }
    return html;
}

// Removes blanks but not tabs or line ends; a text of blanks alone becomes empty.
std::string TrimRight(const std::string& text) {
    const size_t end = text.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

} // namespace fbcopy
