/*
 * Converts a PatientRecord to the text of the patient file and back. Format decides once for the
 * whole record whether its text fields are escaped. Parse splits the text into items, finds the
 * optional blocks and the escape mark behind the six fixed fields, and only then decodes the
 * fields, because the mark that tells how to read them comes last. The marks and the order of the
 * blocks must stay the same in both directions.
 */
#include "database/PatientInfoFile.h"

#include "database/BirthDateText.h"
#include "database/ShortDate.h"

#include <charconv>
#include <vector>

namespace {

const std::string_view EmptyMark = "*";
const std::string_view UserDefinedMark = "%uD";
const std::string_view BirthDateMark = "%doB";
const std::string_view EscapedMark = "%esc";

// The six fixed fields up to the Patient Id.
constexpr std::size_t FixedFields = 6;

// A line feed would split the field in two, and a carriage return at its end would be dropped by
// Lines as part of the line end.
bool NeedsEscape(std::string_view field) {
    return field.find_first_of("\n\r\\") != std::string_view::npos;
}

std::string Escape(std::string_view field) {
    // Only a field that is nothing but a star is changed; "A*" cannot be taken for the empty mark
    // and stays as it is.
    if (field == EmptyMark)
        return "\\*";
    std::string out;
    out.reserve(field.size());
    for (const char c : field) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Undoes Escape by taking each backslash together with the character after it. A backslash
// followed by the letter n in the original text is stored as two backslashes and an n: the pair
// gives one backslash, and the n is then copied as a plain letter.
std::string Unescape(std::string_view field) {
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        // A lone backslash at the very end has no partner and is kept as it stands.
        if (field[i] != '\\' || i + 1 == field.size()) {
            out += field[i];
            continue;
        }
        const char next = field[++i];
        out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return out;
}

// The lines of the text: split at line feeds, one carriage return before
// each line feed dropped, no empty piece after the last line feed.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        const bool last = end == std::string_view::npos;
        if (last)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!last && !line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Empty lines are kept, because fields are found by position: an empty last name is
        // written as an empty line, and dropping it would shift every later field.
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// The words of a text written on one line.
std::vector<std::string_view> Words(std::string_view text) {
    std::vector<std::string_view> words;
    const std::string_view blanks = " \t\r\n\v\f";
    std::size_t start = text.find_first_not_of(blanks);
    while (start != std::string_view::npos) {
        std::size_t end = text.find_first_of(blanks, start);
        if (end == std::string_view::npos)
            end = text.size();
        words.push_back(text.substr(start, end - start));
        start = text.find_first_not_of(blanks, end);
    }
    return words;
}

// Accepts blanks around the number but nothing else: " 12 " gives 12, "12a" fails because parsing
// stops before the end, and "70000" fails because it does not fit an unsigned short.
bool ReadNumber(std::string_view text, unsigned short& value) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return !text.empty() && result.ec == std::errc() && result.ptr == end;
}

SYSTEMTIME DateOnly(unsigned short year, unsigned short month, unsigned short day) {
    SYSTEMTIME date{};
    date.wYear = year;
    date.wMonth = month;
    date.wDay = day;
    return date;
}

} // namespace

std::string PatientInfoFile::Format(const PatientRecord& record) {
    // One flag serves the whole file, since a single line at its end announces it: a line feed in
    // the last name also doubles the backslashes in all other text fields. A lone star matters
    // only for the initial and the Patient Id, the two fields that use it for empty.
    const bool escaped = NeedsEscape(record.FirstName) || NeedsEscape(record.Initial) ||
                         NeedsEscape(record.LastName) || NeedsEscape(record.Sex) ||
                         NeedsEscape(record.DOB) || NeedsEscape(record.PatientId) ||
                         NeedsEscape(record.UserDefined) || record.Initial == EmptyMark ||
                         record.PatientId == EmptyMark;
    const auto field = [escaped](const std::string& text) {
        return escaped ? Escape(text) : text;
    };
    // The star for an empty field is written bare, without going through Escape, so it stays
    // different from a real star, which is written with a backslash before it.
    const auto markedField = [&field](const std::string& text) {
        return text.empty() ? std::string(EmptyMark) : field(text);
    };

    std::string out;
    out += field(record.FirstName) + '\n';
    out += markedField(record.Initial) + '\n';
    out += field(record.LastName) + '\n';
    out += field(record.Sex) + '\n';
    out += field(record.DOB) + '\n';
    out += markedField(record.PatientId) + '\n';
    if (!record.UserDefined.empty()) {
        out += std::string(UserDefinedMark) + '\n';
        out += field(record.UserDefined) + '\n';
    }
    out += std::string(BirthDateMark) + '\n';
    out += std::to_string(record.BirthDate.wYear) + '\n';
    out += std::to_string(record.BirthDate.wMonth) + '\n';
    out += std::to_string(record.BirthDate.wDay) + '\n';
    // Has to follow the birth-date block, as Parse looks for the mark only at that place.
    if (escaped)
        out += std::string(EscapedMark) + '\n';
    return out;
}

std::optional<PatientRecord> PatientInfoFile::Parse(std::string_view text) {
    if (text.size() > MaxBytes)
        return std::nullopt;

    // One line (ignoring line ends after it): the fields are words.
    const std::size_t firstBreak = text.find('\n');
    const bool oneLine = firstBreak == std::string_view::npos ||
                         text.find_first_not_of("\r\n", firstBreak) == std::string_view::npos;
    // The items are views into the text and not copies, so the text has to live until the record's
    // strings have been built from them.
    const std::vector<std::string_view> items = oneLine ? Words(text) : Lines(text);
    if (items.size() < FixedFields)
        return std::nullopt;
    for (const std::string_view item : items) {
        // This measures the raw item; unescaping never makes a field longer, so the bound holds
        // for the decoded field too.
        if (item.size() > MaxField)
            return std::nullopt;
    }

    // The optional blocks after the Patient Id, in their order.
    std::size_t next = FixedFields;
    // Past the last item this gives an empty view, which equals no mark, so a file that ends early
    // needs no check of its own.
    const auto at = [&items](std::size_t i) {
        return i < items.size() ? items[i] : std::string_view();
    };
    std::optional<std::string_view> userDefined;
    // The mark counts only with an item behind it. A first name or other fixed field that reads
    // "%uD" is no danger, since the search starts after the six fixed fields.
    if (next + 1 < items.size() && items[next] == UserDefinedMark) {
        userDefined = items[next + 1];
        next += 2;
    }
    bool dateBlock = false;
    unsigned short year = 0;
    unsigned short month = 0;
    unsigned short day = 0;
    if (at(next) == BirthDateMark) {
        dateBlock = next + 3 < items.size() && ReadNumber(items[next + 1], year) &&
                    ReadNumber(items[next + 2], month) && ReadNumber(items[next + 3], day);
        // The block is stepped over even when its numbers are bad, so the escape mark is still
        // found. With a user-defined block the birth-date mark is item 8, its numbers are items 9
        // to 11, and the escape mark is expected at item 12.
        next += 4;
    }
    // In a file read as words a backslash is always an ordinary character.
    const bool escaped = !oneLine && at(next) == EscapedMark;

    const auto field = [escaped](std::string_view raw) {
        return escaped ? Unescape(raw) : std::string(raw);
    };
    // The star is compared before unescaping; an escaped star therefore fails the test and comes
    // back as a real star.
    const auto markedField = [&field](std::string_view raw) {
        return raw == EmptyMark ? std::string() : field(raw);
    };

    PatientRecord record;
    record.FirstName = field(items[0]);
    record.Initial = markedField(items[1]);
    record.LastName = field(items[2]);
    record.Sex = field(items[3]);
    record.DOB = field(items[4]);
    record.PatientId = markedField(items[5]);
    if (userDefined)
        record.UserDefined = field(*userDefined);

    bool dateTextSet = false;
    if (dateBlock) {
        record.BirthDate = DateOnly(year, month, day);
        // The birth-date text is made anew from the numbers. If that fails, the block is given up
        // and the date is taken from the text below.
        dateTextSet = FormatShortDate(record.BirthDate, record.DOB);
    }
    if (!dateTextSet) {
        const clyrdb::BirthDateParts parts = clyrdb::ReadBirthDateText(record.DOB);
        // Sets both the date and its text, so the two agree in this case as well.
        record.SetBirthDate(static_cast<unsigned short>(parts.year),
                            static_cast<unsigned short>(parts.month),
                            static_cast<unsigned short>(parts.day));
    }
    return record;
}
