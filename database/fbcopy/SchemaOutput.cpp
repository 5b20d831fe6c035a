// Operations D and A of the copy engine: the definition list, the SQL that
// adds missing tables and columns to the destination, and their HTML report.

#include "database/ErrorBox.h"
#include "database/fbcopy/FBCopy.h"

namespace fbcopy {

using clyrdb::FormatText;

namespace {

// The stored type of one column. A NOT NULL may come from the column or
// from its domain.
constexpr const char* kTypeQuery =
    "select f.rdb$field_type, f.rdb$field_sub_type, f.rdb$field_length, f.rdb$field_precision, "
    "f.rdb$field_scale, coalesce(r.rdb$null_flag, f.rdb$null_flag), f.rdb$character_length "
    "from rdb$fields f join rdb$relation_fields r on f.rdb$field_name=r.rdb$field_source "
    "where r.rdb$relation_name = ? and r.rdb$field_name = ?";

// The primary key's columns in the key's own order.
constexpr const char* kKeyQuery =
    "select i.rdb$field_name from rdb$relation_constraints r, rdb$index_segments i where "
    "r.rdb$relation_name=? and r.rdb$index_name=i.rdb$index_name and "
    "(r.rdb$constraint_type='PRIMARY KEY') order by i.rdb$field_position";

// The one %s takes HomePage. The closing TD matches the cell that WriteSchemaSummary opens just
// before it.
constexpr const char* kCreditCell =
    "This document was generated with <A HREF=\"%s\">FBCopy</A> tool.</TD>";

// Get returns true for a null, and `value` is then not to be used. Subtype, precision and scale
// can be null in the system tables, and 0 stands for that here.
int IntOrZero(IBPP::Statement& st, int column) {
    int value = 0;
    return st->Get(column, value) ? 0 : value;
}

// `code` is the stored rdb$field_type. The length matters for Char and Varchar alone and is taken
// as characters.
std::string NamedType(int code, int subtype, int length) {
    switch (code) {
    case 14:
        return "Char(" + std::to_string(length) + ")";
    case 10:
        return "Float";
    case 27:
        return "Double precision";
    case 35:
        return "Timestamp";
    case 37:
        return "Varchar(" + std::to_string(length) + ")";
    case 261:
        return "Blob sub_type " + std::to_string(subtype);
    case 12:
        return "Date";
    case 13:
        return "Time";
    case 23:
        return "Boolean";
    default:
        // The empty text passes through TypeText and TypeDefinition up to AlterTable, which then
        // leaves the column out and writes a note.
        return std::string();
    }
}

} // namespace

// A table with neither common nor extra columns has no counterpart in the destination and gets the
// highlight colour, which the summary's legend explains. It does not advance the counter, so the
// alternation goes on undisturbed around it.
std::string FBCopy::RowColour(int& counter, const std::set<std::string>& common,
                              const std::set<std::string>& extra) {
    if (common.empty() && extra.empty()) {
        return "#FFFFCC";
    }
    // The counter is tested before it is raised: 0 gives silver, 1 gives #CCCCCC, 2 gives silver
    // again.
    return counter++ % 2 == 1 ? "#CCCCCC" : "silver";
}

// Writes a table row under H, otherwise a line that DefinitionListParser can read back. Common
// columns A and B with C missing give #T:T1:"A","B":"C"::, and the text after the last colon is
// where the operator may add a condition. Names are quoted in the list, since it serves as SQL,
// but plain in the HTML.
void FBCopy::DefineTable(const std::string& table, const std::set<std::string>& common,
                         const std::set<std::string>& missing, const std::set<std::string>& extra) {
    if (args_->html) {
        const std::string colour = RowColour(defineRowCounter_, common, extra);
        out_ << FormatText("<TR BGCOLOR=%s><TD>%s</TD><TD>%s</TD><TD>%s</TD><TD>%s</TD></TR>\n",
                           colour.c_str(), EscapeHtml(table).c_str(),
                           EscapeHtml(JoinNames(common, "", ", ")).c_str(),
                           EscapeHtml(JoinNames(missing, "", ", ")).c_str(),
                           EscapeHtml(JoinNames(extra, "", ", ")).c_str());
        return;
    }
    out_ << "#T:" << table << ":" << JoinNames(common, "\"", ",") << ":"
         << JoinNames(missing, "\"", ",") << ":" << JoinNames(extra, "\"", ",") << ":\n";
}

// Writes a CREATE TABLE for a table the destination lacks, or one ALTER TABLE per missing column
// for a table it has. `sourceRead` must be started, as the type and key queries run in it.
void FBCopy::AlterTable(const std::string& table, const std::set<std::string>& common,
                        const std::set<std::string>& missing, const std::set<std::string>& extra,
                        IBPP::Transaction& sourceRead) {
    // Returning before RowColour keeps the colours alternating over the rows really written.
    if (missing.empty()) {
        return;
    }
    // Prepared once for the table; TypeDefinition executes it again with new parameters for each
    // missing column.
    IBPP::Statement types = IBPP::StatementFactory(sourceDb_, sourceRead, kTypeQuery);
    std::string notes;
    // A column whose type cannot be written is left out with a comment, so
    // that the script stays valid.
    const auto definition = [&](const std::string& column, bool notNull) {
        std::string type = TypeDefinition(types, table, column, notNull);
        if (type.empty()) {
            notes += "/* Column " + QuoteIdentifier(column) + " of " + QuoteIdentifier(table) +
                     " left out: its type cannot be written. */\n";
            // The operator sees the warning on the error stream, while the note stays in the
            // script next to the statements it concerns.
            err_ << "WARNING: Datatype not supported! Column: " << column << "\n";
        }
        return type;
    };
    std::string createText;
    std::string alterText;
    // The same test as in RowColour: no common and no extra column means that the destination has
    // no such table.
    if (common.empty() && extra.empty()) {
        std::string columns;
        for (const std::string& column : missing) {
            // NOT NULL is kept here whatever option N says, because a new table has no rows that
            // could break it. The ALTER branch follows the option.
            const std::string type = definition(column, true);
            if (!type.empty()) {
                columns +=
                    (columns.empty() ? "\n  " : ",\n  ") + QuoteIdentifier(column) + " " + type;
            }
        }
        // When no column's type can be written, no CREATE TABLE is made, since an empty column
        // list is not valid SQL; the notes are still written.
        if (!columns.empty()) {
            IBPP::Statement keys = IBPP::StatementFactory(sourceDb_, sourceRead, kKeyQuery);
            keys->Set(1, table);
            keys->Execute();
            std::string keyList;
            // The query orders by key position, so a compound key is declared with its columns in
            // the source's order.
            while (keys->Fetch()) {
                std::string name;
                keys->Get(1, name);
                keyList += (keyList.empty() ? "" : ",") + QuoteIdentifier(TrimRight(name));
            }
            createText = "CREATE TABLE " + QuoteIdentifier(table) + "\n(" + columns;
            if (!keyList.empty()) {
                createText += ",\n  Primary Key(" + keyList + ")";
            }
            createText += "\n);";
        }
    } else {
        for (const std::string& column : missing) {
            const std::string type = definition(column, args_->notNullInAlter);
            if (!type.empty()) {
                alterText += "ALTER TABLE " + QuoteIdentifier(table) + " ADD " +
                             QuoteIdentifier(column) + " " + type + ";\n";
            }
        }
    }
    if (args_->html) {
        const std::string colour = RowColour(alterRowCounter_, common, extra);
        // Escaping comes first and the line breaks second; the other way round the <BR> tags would
        // be shown as text. COLSPAN=2 fits the wide last heading that WriteSchemaHead writes for
        // A.
        out_ << FormatText("<TR BGCOLOR=%s><TD>%s</TD><TD>%s</TD><TD COLSPAN=2>%s</TD></TR>\n",
                           colour.c_str(), EscapeHtml(table).c_str(),
                           EscapeHtml(JoinNames(common, "", ", ")).c_str(),
                           LineBreaksToHtml(EscapeHtml(notes + createText + alterText)).c_str());
        return;
    }
    out_ << notes << createText << alterText << "\n";
}

// Gives the type as a declaration writes it, with NOT NULL where it applies and is allowed. The
// statement must be prepared from kTypeQuery, whose column numbers are used below.
std::string FBCopy::TypeDefinition(IBPP::Statement& typeStatement, const std::string& table,
                                   const std::string& column, bool notNullAllowed) {
    typeStatement->Set(1, table);
    typeStatement->Set(2, column);
    typeStatement->Execute();
    // No row means that the table has no such column; callers treat the empty text like a type
    // that cannot be written.
    if (!typeStatement->Fetch()) {
        return std::string();
    }
    const int code = IntOrZero(typeStatement, 1);
    const int subtype = IntOrZero(typeStatement, 2);
    const int scale = IntOrZero(typeStatement, 5);
    const int precision = IntOrZero(typeStatement, 4);
    // Text lengths in characters, as a declaration gives them; the stored
    // field length counts bytes (four per character in UTF8).
    const int length =
        typeStatement->IsNull(7) ? IntOrZero(typeStatement, 3) : IntOrZero(typeStatement, 7);
    // Column 6 is null when neither the column nor its domain has a null flag, and then no NOT
    // NULL is written.
    const std::string suffix =
        !typeStatement->IsNull(6) && notNullAllowed ? " NOT NULL" : std::string();
    const std::string type = TypeText(code, subtype, length, precision, scale);
    // The suffix is not added to an empty type: a bare " NOT NULL" would pass AlterTable's test
    // for an empty text and end up in the script.
    return type.empty() ? type : type + suffix;
}

// The stored scale is negative, so its sign is turned for the declaration: code 8 with precision 9
// and scale -2 gives "Numeric(9,2)". Codes 7, 8 and 16 are the exact numbers; what is left goes to
// NamedType.
std::string TypeText(int code, int subtype, int length, int precision, int scale) {
    const bool exact = code == 7 || code == 8 || code == 16;
    // A double with a scale is a Numeric stored as floating point: scale -2 gives "Numeric(15,2)".
    // With scale 0 the code falls through to NamedType and becomes "Double precision".
    if (code == 27 && scale < 0) {
        return "Numeric(15," + std::to_string(-scale) + ")";
    }
    if (exact && scale == 0) {
        return code == 7 ? "Smallint" : code == 8 ? "Integer" : "Numeric(18,0)";
    }
    if (exact) {
        // A null precision arrives as 0, and any value outside 1 to 18 is replaced by 18, so that
        // the declaration stays valid.
        return (subtype == 2 ? "Decimal(" : "Numeric(") +
               std::to_string(precision >= 1 && precision <= 18 ? precision : 18) + "," +
               std::to_string(-scale) + ")";
    }
    return NamedType(code, subtype, length);
}

// Leaves the table open: the rows of DefineTable or AlterTable follow, and WriteSchemaSummary
// closes it. User, host and database are escaped, and the passwords are not written.
void FBCopy::WriteSchemaHead() {
    const DatabaseInfo& s = args_->source;
    const DatabaseInfo& d = args_->destination;
    out_ << "<HTML>\n<HEAD>\n<TITLE>FBCopy database comparison table</TITLE>\n</HEAD>\n"
         << FormatText("<BODY>\n<B>Source database:</B> %s@%s:%s<BR><B>Destination "
                       "database:</B> %s@%s:%s<BR><BR>",
                       EscapeHtml(s.user).c_str(), EscapeHtml(s.host).c_str(),
                       EscapeHtml(s.database).c_str(), EscapeHtml(d.user).c_str(),
                       EscapeHtml(d.host).c_str(), EscapeHtml(d.database).c_str())
         << "<STYLE>\nTD { font-family: Tahoma, Helvetica; font-size: 9px }\n</STYLE>\n"
         << "<TABLE BGCOLOR=BLACK BORDER=0 CELLSPACING=1 CELLPADDING=4 width=100%>\n<TR>\n"
         << "<TD><FONT COLOR=WHITE><B>Table</B></FONT></TD>\n"
         << "<TD><FONT COLOR=WHITE><B>Mutual columns</B></FONT></TD>\n";
    // A has one wide last column for its SQL, while D has two for the missing and the extra
    // columns; the rows must keep to the same layout.
    if (args_->operation == OpAlter) {
        out_ << "<TD colspan=2><FONT COLOR=WHITE><B>Missing tables and "
                "columns</B></FONT></TD>\n</TR>\n";
    } else {
        out_ << "<TD><FONT COLOR=WHITE><B>Missing in destination</B></FONT></TD>\n"
             << "<TD><FONT COLOR=WHITE><B>Missing in source</B></FONT></TD>\n</TR>\n";
    }
}

// Closes what WriteSchemaHead opened, so it must come after the last row. The pieces with a bare
// percent sign, such as WIDTH=99%, are streamed directly, because FormatText would read the sign
// as the start of a placeholder.
void FBCopy::WriteSchemaSummary(int tables, int generators) {
    out_ << FormatText("<TR><TD COLSPAN=3><FONT COLOR=WHITE><B>Inspected %d tables and %d "
                       "generators in source database.</B></FONT></TD></TR>\n",
                       tables, generators)
         << "</TABLE>\n<BR>\n<TABLE WIDTH=99% BORDER=0 CELLSPACING=1 CELLPADDING=2>"
         << "\n<TR><TD align=right>"
         << "<TABLE BGCOLOR=BLACK BORDER=0 CELLSPACING=1 CELLPADDING=0 width=30 height=10>\n"
         << "<TR BGCOLOR=#FFFFCC><TD width=28>&nbsp; </TD></TR></TABLE></TD><TD align=left>\n"
         << "This color represents the objects not found in destination database.</TD>\n<TD "
            "align=right>"
         << FormatText(kCreditCell, HomePage) << "\n</TR></TABLE>\n<BR></BODY>\n</HTML>\n";
}

} // namespace fbcopy
