#pragma once

// The lines of a definition list, as operations C (copy) and X (compare) of
// the copy engine read them. A list is normally what operation D wrote,
// possibly edited by hand. Two formats exist:
//   new: "#T:table:columns:missing:extra:[condition]" for a table and
//        "#G:source generator:destination generator:" for a generator;
//   old: "table:columns:missing:extra:[condition]", tables only.
// The first line that holds a colon decides the format of the whole list.
//
// This part knows no database: it turns one line of text into what the
// engine is to do with it, and writes its messages for the operator
// (format detected, malformed lines) to the stream it is given.

#include "shared/Export.h"

#include <iosfwd>
#include <string>
#include <string_view>

namespace fbcopy {

// What one line of a definition list asks for.
struct DefinitionLine {
    enum class Kind {
        Skip,      // nothing to do; a message said why
        Table,     // copy or compare the rows of table `object`
        Generator, // copy or compare generator `object` into generator `columns`
    };
    Kind kind = Kind::Skip;
    // The table name, or the source generator's name.
    std::string object;
    // The table's column list (SQL text, used as it stands), or the
    // destination generator's name.
    std::string columns;
    // A blank followed by the text after the line's fields: an SQL
    // condition (" where ...") of the operator's, or just the blank.
    std::string condition;
};

// Reads the lines of one definition list in order; it remembers the format
// decided by the first line with a colon.
class CLY_EXPORT DefinitionListParser {
public:
    // Parses one line; a trailing line end ("\n" or "\r\n") is removed
    // first. Messages go to `err`.
    DefinitionLine Parse(std::string_view line, std::ostream& err);

    // Whether the list is in the new format (false until decided).
    bool NewFormat() const { return newFormat_; }

private:
    bool formatKnown_ = false;
    bool newFormat_ = false;
};

} // namespace fbcopy
