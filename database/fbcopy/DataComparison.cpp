// Operation X of the copy engine: the rows of the tables named in a
// definition list, compared between source and destination by primary key
// in one merge pass over both tables sorted alike on the server, and the
// report of it, in plain text or HTML.

#include "database/ErrorBox.h"
#include "database/fbcopy/FBCopy.h"
#include "database/fbcopy/PrimaryKey.h"

#include <zlib.h>

#include <array>
#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace fbcopy {
namespace {

using clyrdb::FormatText;

// "user@host:database" of one side, for the report's head and legend.
std::string Where(const DatabaseInfo& info) {
    // Escaped part by part because the result goes straight into HTML. The password is left out.
    return EscapeHtml(info.user) + "@" + EscapeHtml(info.host) + ":" + EscapeHtml(info.database);
}

// Only the sign of what memcmp and compare return is defined, so this brings it to -1, 0 or 1, the
// same values Order gives.
int Sign(int64_t difference) {
    return difference < 0 ? -1 : (difference > 0 ? 1 : 0);
}

// Needs nothing but `<` from the type, so numbers, bools, dates and times can share it. Two values
// of which neither is less count as equal.
template <class T> int Order(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Ties the `rowsToShow` bit that lets a class of rows be listed to the background colour of its
// lines.
struct ClassLook {
    int bit;
    const char* colour;
};

ClassLook LookOf(RowClass rowClass) {
    switch (rowClass) {
    case RowClass::Same:
        return {ShowSame, "#CCFFCC"};
    case RowClass::Missing:
        return {ShowMissing, "#FFCCCC"};
    case RowClass::Extra:
        return {ShowExtra, "#CCCCFF"};
    case RowClass::Different:
        // Leaves the switch for the return below it, so that the function ends in a return on
        // every path.
        break;
    }
    return {ShowDifferent, "#FFFFCC"};
}

// The types that CompareValues and FormatValue read with GetUnscaled, as an integer and a scale,
// so that their digits never pass through a double.
bool IsExactNumber(IBPP::SDT type) {
    return type == IBPP::sdSmallint || type == IBPP::sdInteger || type == IBPP::sdLargeint;
}

bool IsNumber(IBPP::SDT type) {
    return IsExactNumber(type) || type == IBPP::sdFloat || type == IBPP::sdDouble;
}

// Two exact numbers given as stored integers with their scales, compared
// exactly: the one with fewer digits after the point is brought to the
// other's scale in 128 bits, where no NUMERIC(18) value can overflow.
__extension__ typedef __int128 Wide;

// At most one of the two loops runs. For 1.5 stored as 15 with scale 1 against 1.50 stored as 150
// with scale 2, the first loop turns 15 into 150 and the result is 0; against 1.51, stored as 151,
// it is -1.
int CompareScaled(int64_t a, int aScale, int64_t b, int bScale) {
    Wide x = a;
    Wide y = b;
    for (; aScale < bScale; ++aScale) {
        x *= 10;
    }
    for (; bScale < aScale; ++bScale) {
        y *= 10;
    }
    return x < y ? -1 : (x > y ? 1 : 0);
}

// Fills `buffer` from an open blob as far as the blob goes; the number of
// bytes read.
int ReadBlock(IBPP::Blob& blob, std::array<char, 8192>& buffer) {
    int filled = 0;
    // One Read may return less than was asked for, so reading goes on until the buffer is full or
    // nothing more comes. A short count therefore means the end of the blob, which both callers
    // use to stop, and CompareBlobs gets blocks cut at the same offsets on both sides.
    while (filled < static_cast<int>(buffer.size())) {
        const int read =
            blob->Read(buffer.data() + filled, static_cast<int>(buffer.size()) - filled);
        if (read < 1) {
            break;
        }
        filled += read;
    }
    return filled;
}

// The bytes of two blob columns compared in order, a block at a time: the
// first differing byte decides (as unsigned), else the shorter blob sorts
// first.
int CompareBlobs(IBPP::Statement& a, IBPP::Statement& b, int column) {
    IBPP::Blob first;
    IBPP::Blob second;
    a->Get(column, first);
    b->Get(column, second);
    first->Open();
    second->Open();
    std::array<char, 8192> left{};
    std::array<char, 8192> right{};
    int result = 0;
    for (;;) {
        const int n = ReadBlock(first, left);
        const int m = ReadBlock(second, right);
        // Only the part both blocks have is compared; when it is equal, the block lengths decide.
        // "abc" against "abcd" compares three equal bytes, then 3 against 4, and gives -1.
        result = std::memcmp(left.data(), right.data(), static_cast<size_t>(std::min(n, m)));
        result = result != 0 ? Sign(result) : Order(n, m);
        // With no difference so far n equals m, so testing n covers both blobs. Two equal blobs of
        // exactly 8192 bytes take a second round, which reads 0 bytes on each side and ends the
        // loop.
        if (result != 0 || n < static_cast<int>(left.size())) {
            break;
        }
    }
    first->Close();
    second->Close();
    return result;
}

// What a blob cell of the row listing shows: its size and a checksum of its
// bytes, so that two blobs that differ show differently.
std::string DescribeBlob(IBPP::Statement& statement, int column) {
    IBPP::Blob blob;
    statement->Get(column, blob);
    blob->Open();
    std::array<char, 8192> block{};
    int64_t size = 0;
    // With a null buffer crc32 returns its starting value, which the running checksum has to begin
    // from. An empty blob keeps it and is shown with size 0.
    uLong crc = crc32(0L, Z_NULL, 0);
    for (;;) {
        const int n = ReadBlock(blob, block);
        crc = crc32(crc, reinterpret_cast<const Bytef*>(block.data()), static_cast<uInt>(n));
        size += n;
        if (n < static_cast<int>(block.size())) {
            break;
        }
    }
    blob->Close();
    return FormatText("BLOB %" PRId64 " bytes, CRC32 %08lX", size, static_cast<unsigned long>(crc));
}

} // namespace

// Works on the digits alone and puts the sign back at the end. "12345" with scale 2 becomes
// "123.45". "-5" with scale 2 is first padded to "005" and then becomes "-0.05".
std::string InsertDecimalPoint(const std::string& text, int scale) {
    if (scale <= 0) {
        return text;
    }
    const bool negative = !text.empty() && text[0] == '-';
    std::string digits = negative ? text.substr(1) : text;
    const auto places = static_cast<size_t>(scale);
    // Equal length needs padding too: "12" with scale 2 becomes "012", so that a zero stands
    // before the point in "0.12".
    if (digits.size() <= places) {
        digits.insert(0, places + 1 - digits.size(), '0');
    }
    digits.insert(digits.size() - places, 1, '.');
    return negative ? "-" + digits : digits;
}

void FBCopy::WriteComparisonHead() {
    if (args_->html) {
        out_ << "<HTML>\n<HEAD>\n<TITLE>FBCopy data comparison table</TITLE>\n</HEAD>\n"
             << "<BODY>\n<B>Source database:</B> " << Where(args_->source)
             << "<BR><B>Destination database:</B> " << Where(args_->destination) << "<BR><BR>"
             << "<STYLE>\nTD { font-family: Tahoma, Helvetica; font-size: 9px }\n</STYLE>\n";
        // Without a row listing the whole report is one HTML table, opened here, to which
        // CompareData adds one line per compared table. With a listing, CompareData opens and
        // closes a table of its own on each call.
        if (args_->rowsToShow == 0) {
            out_ << "<TABLE BGCOLOR=BLACK BORDER=0 CELLSPACING=1 CELLPADDING=4>\n<TR>\n"
                 << "<TD><FONT COLOR=WHITE><B>Table</B></FONT></TD>\n"
                 << "<TD><FONT COLOR=WHITE><B>Same rows</B></FONT></TD>\n"
                 << "<TD><FONT COLOR=WHITE><B>Different rows</B></FONT></TD>\n"
                 << "<TD><FONT COLOR=WHITE><B>Missing rows</B></FONT></TD>\n"
                 << "<TD><FONT COLOR=WHITE><B>Extra rows</B></FONT></TD>\n</tr>";
        }
    } else if (args_->rowsToShow == 0) {
        // The widths, 32 for the name and 9 for each count, have to match the formats CompareData
        // prints with, or the columns no longer line up.
        out_ << FormatText("%-32s%9s%9s%9s%9s\n", "TABLE NAME", "SAME", "DIFFER", "MISSING",
                           "EXTRA")
             << "-------------------------------- -------- -------- -------- --------\n";
    }
}

void FBCopy::WriteComparisonTail() {
    if (!args_->html) {
        return;
    }
    if (args_->rowsToShow != 0) {
        // Leaves its row open, so that the first legend line can take one more cell, which spans
        // all four lines, before it is closed. The other rows end where the next row or the
        // table's end follows, as HTML allows.
        const auto entry = [this](const char* colour, const std::string& text) {
            out_ << "  <TR>"
                 << "    <TD align=right>"
                 << "      <TABLE BGCOLOR=BLACK BORDER=0 CELLSPACING=1 CELLPADDING=0 width=30 "
                    "height=10>\n"
                 << "      <TR BGCOLOR=" << colour << "><TD width=28>&nbsp; </TD></TR></TABLE>"
                 << "    </TD>"
                 << "    <TD align=left>" << text << "</TD>";
        };
        out_ << "<TABLE WIDTH=99% BORDER=0 CELLSPACING=1 CELLPADDING=2>";
        entry("#CCFFCC", "Same records.");
        out_ << "<TD align=right rowspan=4 valign=bottom>"
             << "This document was generated with <A HREF=\"" << HomePage << "\">FBCopy</A> tool."
             << "\n</TD></TR>";
        // The legend colours repeat those LookOf and ReportRow paint with, so a change there has
        // to be made here too. A different row uses two of them: #FFFFCC for the source's value
        // and #DDDD99 for the destination's below it.
        entry("#FFFFCC", "Different records, value found in " + Where(args_->source) + ".");
        entry("#DDDD99", "Different records, value found in " + Where(args_->destination) + ".");
        entry("#FFCCCC", "Missing - Records not found in " + Where(args_->destination) + ".");
        entry("#CCCCFF", "Extra - Records not found in " + Where(args_->source) + ".");
        out_ << "</TABLE>";
    }
    out_ << "</TABLE>\n<BR></BODY>\n</HTML>\n";
}

// Runs the same query on both sides and walks the two sorted results together, holding one row of
// each at a time, so memory use does not grow with the number of rows. Each row, or matched pair
// of rows, goes once through ReportRow, which counts it and may list it.
void FBCopy::CompareData(const std::string& table, const std::string& columnList,
                         const std::string& condition) {
    const bool html = args_->html;
    const bool listRows = html && args_->rowsToShow != 0;
    if (listRows) {
        out_ << "<TABLE border=0 bgcolor=black cellspacing=1 cellpadding=3>\n";
    }
    std::string keyList;
    std::ostringstream positions;
    const int keyCount = PrimaryKeyColumns(table, keyList, positions);
    // Without a key there is nothing to pair rows by, so the table is skipped before any query
    // runs. In a listing the HTML table opened above still has to be closed.
    if (keyCount == 0) {
        if (!html) {
            err_ << "Table " << table << " doesn't have primary key. Skipping.\n";
        } else {
            out_ << "<TR bgcolor=#FFBBBB><TD COLSPAN=5>Table " << EscapeHtml(table)
                 << " doesn't have primary key. Skipping.</TD></TR>\n";
            if (listRows) {
                out_ << "</TABLE><br><BR>\n";
            }
        }
        return;
    }
    if (!html) {
        // Flushed so that the name can be seen while the comparison runs; the counts complete the
        // line at the end.
        out_ << FormatText("%-32s", table.c_str()) << std::flush;
    }

    // One read-only transaction for each side, kept open for the whole pass because the rows are
    // fetched through it until the end.
    IBPP::Transaction sourceTr = IBPP::TransactionFactory(sourceDb_, IBPP::amRead);
    IBPP::Transaction destinationTr = IBPP::TransactionFactory(destinationDb_, IBPP::amRead);
    sourceTr->Start();
    destinationTr->Start();
    IBPP::Statement source = IBPP::StatementFactory(sourceDb_, sourceTr);
    IBPP::Statement destination = IBPP::StatementFactory(destinationDb_, destinationTr);
    // The key columns come first, and everything below counts on it: columns 1 to keyCount pair
    // the rows, and those from keyCount + 1 on are compared and listed. With two key columns and
    // three others, the key is 1 and 2, and 3 to 5 are compared. The merge also depends on the
    // sort by key.
    const std::string query = "select " + keyList + "," + columnList + " from " +
                              QuoteIdentifier(table) + " " + condition + " order by " +
                              positions.str();
    source->Execute(query);
    destination->Execute(query);
    // Taken from the source alone, as both sides ran the same select list.
    const int columns = source->Columns();

    if (html && !listRows) {
        // The counter outlives the call, so the shading alternates from one table's line to the
        // next. A table skipped for want of a key does not advance it.
        const char* colour = (compareRowCounter_++ % 2 == 1) ? "#CCCCCC" : "silver";
        out_ << "<TR BGCOLOR=" << colour << "><TD>" << EscapeHtml(table) << "</TD>";
    } else if (listRows) {
        out_ << "<TR><TD colspan=" << columns << "><font size=+1 color=white><B>" << EscapeHtml(table)
             << "</B></font></TD></TR>\n<tr bgcolor=#666699>\n";
        // The key columns in front serve to pair the rows and get no heading; a key column shows
        // in the listing only if `columnList` names it as well.
        for (int j = keyCount + 1; j <= columns; ++j) {
            out_ << "<td nowrap><font color=white>" << EscapeHtml(source->ColumnAlias(j))
                 << "</font></td>";
        }
        out_ << "</tr>";
    }

    int same = 0;
    int different = 0;
    int missing = 0;
    int extra = 0;
    // A set flag means that this side's current row is still unmatched and must be compared again
    // instead of being fetched over. At most one is set at a time, since both are cleared before
    // each comparison and only the side that is ahead is held.
    bool holdSource = false;
    bool holdDestination = false;
    for (;;) {
        // The source is tried first. If it has ended, no destination row was fetched in this
        // round, so a held one is the only row to report before the rest is read.
        if (!holdSource && !source->Fetch()) {
            // Source exhausted: a waiting destination row and all after it
            // are extra.
            if (holdDestination) {
                ReportRow(extra, RowClass::Extra, destination, keyCount, source);
            }
            while (destination->Fetch()) {
                ReportRow(extra, RowClass::Extra, destination, keyCount, source);
            }
            break;
        }
        if (!holdDestination && !destination->Fetch()) {
            // Destination exhausted: the current source row and all after
            // it are missing.
            ReportRow(missing, RowClass::Missing, source, keyCount, destination);
            while (source->Fetch()) {
                ReportRow(missing, RowClass::Missing, source, keyCount, destination);
            }
            break;
        }
        holdSource = false;
        holdDestination = false;
        int order = 0;
        // Key columns are compared from the left, and the first that differs decides. With a
        // two-column key, (1, 9) comes before (2, 1).
        for (int k = 1; k <= keyCount && order == 0; ++k) {
            order = CompareValues(source, destination, k);
        }
        // With source keys 1, 2, 4 and destination keys 1, 3, 4, the 1s pair up. Then 2 meets 3,
        // so 2 is missing and 3 is held; 4 meets 3, so 3 is extra and 4 is held; then the 4s pair
        // up.
        if (order < 0) {
            ReportRow(missing, RowClass::Missing, source, keyCount, destination);
            holdDestination = true;
        } else if (order > 0) {
            ReportRow(extra, RowClass::Extra, destination, keyCount, source);
            holdSource = true;
        } else {
            // Stops at the first difference, so `column` runs past `columns` only when all the
            // compared columns are equal.
            int column = keyCount + 1;
            while (column <= columns && CompareValues(source, destination, column) == 0) {
                ++column;
            }
            if (column <= columns) {
                // The source goes in as the main statement, so its values land on the upper line
                // of the pair, as the legend says.
                ReportRow(different, RowClass::Different, source, keyCount, destination);
            } else {
                ReportRow(same, RowClass::Same, source, keyCount, destination);
            }
        }
    }

    if (!html) {
        out_ << FormatText("%9d%9d%9d%9d\n", same, different, missing, extra);
    } else if (!listRows) {
        out_ << FormatText("<TD align=right>%d</TD><TD align=right>%d</TD><TD align=right>%d</TD>"
                           "<TD align=right>%d</TD></TR>\n",
                           same, different, missing, extra);
    } else {
        out_ << FormatText(
            "<TR bgcolor=black><TD nowrap><font color=white>Same: %d, Different: %d, "
            "Missing: %d, Extra: %d.</font></TD></TR>\n</TABLE>\n<BR><BR>",
            same, different, missing, extra);
    }
    // Both read transactions end without commit when their handles go.
}

void FBCopy::CompareGenerator(const std::string& sourceName, const std::string& destinationName) {
    const auto value = [](IBPP::Database& db, const std::string& name) {
        IBPP::Transaction tr = IBPP::TransactionFactory(db, IBPP::amRead);
        tr->Start();
        IBPP::Statement st = IBPP::StatementFactory(db, tr);
        // An increment of 0 returns the generator's current value without moving it. The table
        // rdb$database holds a single row, so one Fetch is enough.
        st->Execute("select gen_id(" + QuoteIdentifier(name) + ", 0) from rdb$database");
        int64_t current = 0;
        st->Fetch();
        st->Get(1, current);
        return current;
    };
    const int64_t source = value(sourceDb_, sourceName);
    const int64_t destination = value(destinationDb_, destinationName);
    // Only the text report gets a line for a generator; in HTML mode nothing is written.
    if (!args_->html) {
        out_ << FormatText("%-32s%9" PRId64 "%9" PRId64 "\n", sourceName.c_str(), source,
                           destination);
    }
}

// Returns -1, 0 or 1. CompareData uses it both to order keys and to find differing columns, and
// ReportRow to choose the cells to mark, so a change here affects the pairing of rows as well as
// the listing.
int FBCopy::CompareValues(IBPP::Statement& a, IBPP::Statement& b, int column) {
    const bool aNull = a->IsNull(column);
    const bool bNull = b->IsNull(column);
    if (aNull || bNull) {
        // Two NULLs count as equal, unlike in SQL, so a column empty on both sides is no
        // difference. A single NULL ranks above any value.
        return aNull == bNull ? 0 : (aNull ? 1 : -1);
    }
    const IBPP::SDT type = a->ColumnType(column);
    const IBPP::SDT otherType = b->ColumnType(column);
    // The scale is asked of each side separately, because the column may be declared with
    // different scales in the two databases.
    if (IsExactNumber(type) && IsExactNumber(otherType)) {
        int64_t x = 0;
        int64_t y = 0;
        a->GetUnscaled(column, x);
        b->GetUnscaled(column, y);
        return CompareScaled(x, a->ColumnScale(column), y, b->ColumnScale(column));
    }
    if (IsNumber(type) && IsNumber(otherType)) {
        // An exact number against a floating one (the column's type differs
        // between the databases): as double precision.
        double x = 0;
        double y = 0;
        a->Get(column, x);
        b->Get(column, y);
        return Order(x, y);
    }
    // From here on the type on side `a` picks the branch, and both sides are read as that type.
    switch (type) {
    case IBPP::sdDate:
    case IBPP::sdTimestamp: {
        // Plain dates are read as Timestamp too, so that one comparison serves both types.
        IBPP::Timestamp x;
        IBPP::Timestamp y;
        a->Get(column, x);
        b->Get(column, y);
        return Order(x, y);
    }
    case IBPP::sdTime: {
        IBPP::Time x;
        IBPP::Time y;
        a->Get(column, x);
        b->Get(column, y);
        return Order(x, y);
    }
    case IBPP::sdString: {
        std::string x;
        std::string y;
        a->Get(column, x);
        b->Get(column, y);
        return Sign(x.compare(y));
    }
    case IBPP::sdBoolean: {
        bool x = false;
        bool y = false;
        a->Get(column, x);
        b->Get(column, y);
        return Order(x, y);
    }
    case IBPP::sdBlob:
        return CompareBlobs(a, b, column);
    default:
        // Also reached when a number on side `a` meets a column that is not a number. The result 0
        // lets the column pass as equal, so it cannot make a row different by itself; the warning
        // is written for each pair compared.
        err_ << "WARNING: Datatype not supported! Column: " << a->ColumnName(column) << "\n";
        return 0;
    }
}

void FBCopy::ReportRow(int& counter, RowClass rowClass, IBPP::Statement& statement, int keyCount,
                       IBPP::Statement& other) {
    // Counted before the filter below, so the totals include the rows that are not listed.
    ++counter;
    const ClassLook look = LookOf(rowClass);
    // `rowsToShow` is a set of bits, one for each class, and a row is listed only if the bit of
    // its class is set.
    if (!args_->html || (args_->rowsToShow & look.bit) == 0) {
        return;
    }
    const int columns = statement->Columns();
    const bool different = rowClass == RowClass::Different;
    // Which columns differ, for a different row: its equal cells span both
    // lines of the row, its differing ones get the other side's value below.
    std::vector<bool> differs(static_cast<size_t>(columns) + 1, false);
    out_ << "<TR BGCOLOR=" << look.colour << ">";
    for (int j = keyCount + 1; j <= columns; ++j) {
        bool right = false;
        const std::string text = EscapeHtml(FormatValue(statement, j, right));
        const char* align = right ? " align=right" : "";
        if (!different) {
            // For a missing or extra row `other` is not read at all, as it stands on a row with
            // another key or has no row left.
            out_ << "<TD" << align << ">" << text << "</TD>";
        } else if (CompareValues(statement, other, j) == 0) {
            out_ << "<TD rowspan=2 bgcolor=#CCFFCC" << align << ">" << text << "</TD>";
        } else {
            // Remembered for the second line, so that the values, blobs among them, are not read
            // and compared again. The vector has one element more than there are columns, so the
            // column number, which starts at 1, serves as the index.
            differs[static_cast<size_t>(j)] = true;
            out_ << "<TD bgcolor=#FFFFCC" << align << ">" << text << "</TD>";
        }
    }
    out_ << "</TR>\n";
    if (!different) {
        return;
    }
    out_ << "<TR>";
    for (int j = keyCount + 1; j <= columns; ++j) {
        // Only differing cells are written, since the equal ones above reach down into this line.
        // If of columns 3, 4 and 5 only 4 differs, the single cell here falls into the gap under
        // column 4.
        if (differs[static_cast<size_t>(j)]) {
            bool right = false;
            const std::string text = EscapeHtml(FormatValue(other, j, right));
            out_ << "<TD bgcolor=#DDDD99" << (right ? " align=right" : "") << ">" << text
                 << "</TD>";
        }
    }
    out_ << "</TR>\n";
}

// Returns plain text, which ReportRow escapes before writing it. `rightAlign` is reset on each
// call and set only for numbers that are not NULL.
std::string FBCopy::FormatValue(IBPP::Statement& statement, int column, bool& rightAlign) {
    rightAlign = false;
    if (statement->IsNull(column)) {
        return "NULL";
    }
    const IBPP::SDT type = statement->ColumnType(column);
    if (IsExactNumber(type)) {
        int64_t value = 0;
        statement->GetUnscaled(column, value);
        rightAlign = true;
        // The stored integer is printed first and the point put in as text, so no digit is lost:
        // 12345 with scale 2 shows as 123.45.
        return InsertDecimalPoint(FormatText("%" PRId64, value), statement->ColumnScale(column));
    }
    switch (type) {
    case IBPP::sdDate: {
        IBPP::Date date;
        statement->Get(column, date);
        if (!date.IsValid()) {
            return "";
        }
        int year = 0;
        int month = 0;
        int day = 0;
        date.GetDate(year, month, day);
        // Day, month and the last two digits of the year: 5 March 2024 shows as 05.03.24.
        return FormatText("%02d.%02d.%02d", day, month, year % 100);
    }
    case IBPP::sdTime: {
        IBPP::Time time;
        statement->Get(column, time);
        int hour = 0;
        int minute = 0;
        int second = 0;
        time.GetTime(hour, minute, second);
        return FormatText("%02d:%02d:%02d", hour, minute, second);
    }
    case IBPP::sdTimestamp: {
        // The whole year, and the fraction of a second when there is one, so
        // that two stamps that differ never show alike.
        IBPP::Timestamp stamp;
        statement->Get(column, stamp);
        int year = 0;
        int month = 0;
        int day = 0;
        int hour = 0;
        int minute = 0;
        int second = 0;
        int fraction = 0;
        stamp.GetDate(year, month, day);
        stamp.GetTime(hour, minute, second, fraction);
        std::string text =
            FormatText("%02d.%02d.%04d %02d:%02d:%02d", day, month, year, hour, minute, second);
        if (fraction != 0) {
            // The fraction counts ten-thousandths of a second, so it is padded to four digits: 50
            // shows as .0050.
            text += FormatText(".%04d", fraction);
        }
        return text;
    }
    case IBPP::sdString: {
        std::string text;
        statement->Get(column, text);
        return TrimRight(text);
    }
    case IBPP::sdFloat:
    case IBPP::sdDouble: {
        double value = 0;
        statement->Get(column, value);
        rightAlign = true;
        // Seventeen significant digits are enough to tell any two doubles apart, so with 19
        // unequal values show differently. The price is that 0.1 shows as 0.1000000000000000056.
        return FormatText("%.19g", value);
    }
    case IBPP::sdBoolean: {
        bool value = false;
        statement->Get(column, value);
        return value ? "TRUE" : "FALSE";
    }
    case IBPP::sdBlob:
        return DescribeBlob(statement, column);
    default:
        err_ << "WARNING: Datatype not supported! Column: " << statement->ColumnName(column)
             << "\n";
        // A type not handled above leaves its cell empty, and the row is listed all the same.
        return "";
    }
}

} // namespace fbcopy
