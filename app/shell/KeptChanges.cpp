/*
 * Keeps edits to traces as small text files, one for each trace number, and reads them back.
 * KeepChange merges a new edit into the file already there, so the file holds the latest value of
 * each edited field. KeptChangeFiles picks files by name alone; whether the content is sound is
 * decided when ReadKeptChange passes it to ParseKeptChange. The parser is strict: one unknown,
 * repeated or out-of-range field refuses the whole text.
 */
#include "app/shell/KeptChanges.h"

#include "app/shell/RecoveredFiles.h"
#include "app/settings/SettingsPaths.h"
#include "platform/win/AtomicFile.h"
#include "shared/HexDigit.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string_view>
#include <system_error>
#include <utility>

namespace calyra {

namespace {

// The parser compares this whole line, so changing it makes files already written unreadable.
constexpr const char* kFirstLine = "CALYRA KEPT CHANGE 1";
constexpr const char* kPrefix = "stored-";
constexpr const char* kExtension = ".change";
// The longest comment and name a recording or a file name holds.
constexpr std::size_t kMaxComment = 126;
constexpr std::size_t kMaxName = 255;
// Ample for what is written: a name takes at most 510 hex digits and a comment 252.
constexpr std::size_t kMaxText = 4096;

// Two digits stand for each byte, so a line break inside a comment cannot split its line in the
// file.
std::string Hex(const std::string& bytes) {
    std::string text;
    for (const unsigned char c : bytes) {
        text += HexDigitChar(c >> 4);
        text += HexDigitChar(c);
    }
    return text;
}

// An empty text succeeds and gives no bytes, so a comment edited to nothing stays distinct from
// one not edited. After a failure `bytes` may hold a decoded part; use it only on success.
bool FromHex(const std::string& text, std::size_t maxBytes, std::string& bytes) {
    if (text.size() % 2 != 0 || text.size() / 2 > maxBytes) {
        return false;
    }
    bytes.clear();
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = HexDigitValue(text[i]);
        const int low = HexDigitValue(text[i + 1]);
        if (high < 0 || low < 0 || (high == 0 && low == 0)) {
            return false; // a zero byte would end the text early
        }
        bytes += static_cast<char>(high * 16 + low);
    }
    return true;
}

// A whole decimal number within [least, most], nothing else.
bool Number(std::string_view text, long long least, long long most, long long& value) {
    // from_chars takes a minus sign but no leading blank or plus, and the test against `end`
    // refuses trailing text such as "12x". `value` may be changed even when the result is false.
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end && !text.empty() && value >= least && value <= most;
}

bool ParseMarks(const std::string& text, TJawMarks& marks) {
    std::string_view rest(text);
    int fields[12] = {};
    for (int i = 0; i < 12; ++i) {
        const std::size_t space = rest.find(' ');
        const std::string_view item = rest.substr(0, space);
        long long value = 0;
        // The first eleven items must be followed by a space and the twelfth must not, so too few
        // or too many numbers fail. A double space gives an empty item, which Number refuses.
        if (!Number(item, INT_MIN, INT_MAX, value) || (i < 11) == (space == std::string_view::npos)) {
            return false;
        }
        fields[i] = static_cast<int>(value);
        rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
    }
    for (std::size_t m = 0; m < marks.size(); ++m) {
        // Each mark takes three fields in a row: mark 2 gets fields 6, 7 and 8.
        marks[m] = {fields[3 * m], fields[3 * m + 1], fields[3 * m + 2]};
    }
    return true;
}

std::string PathOf(unsigned traceNumber) {
    return RecoveredFolder() + "/" + kPrefix + std::to_string(traceNumber) + kExtension;
}

} // namespace

// A field that was not edited gets no line, which is how the reader tells it from an edited one.
// Name and comment are cut to the lengths the parser accepts.
std::string KeptChangeText(const TKeptChange& change) {
    std::ostringstream text;
    text << kFirstLine << '\n';
    text << "Trace=" << change.TraceNumber << '\n';
    text << "Name=" << Hex(change.TraceName.substr(0, kMaxName)) << '\n';
    const TTraceEdits& edits = change.Edits;
    if (edits.Comment) {
        text << "Comment=" << Hex(edits.Comment->substr(0, kMaxComment)) << '\n';
    }
    if (edits.EMGType) {
        text << "EMGType=" << *edits.EMGType << '\n';
    }
    if (edits.JawMarks) {
        text << "JawMarks=";
        const char* separator = "";
        for (const TJawMark& mark : *edits.JawMarks) {
            text << separator << mark.Vertical << ' ' << mark.AP << ' ' << mark.Lateral;
            separator = " ";
        }
        text << '\n';
    }
    return text.str();
}

bool ParseKeptChange(const std::string& text, TKeptChange& change) {
    // Cleared first, so nothing of the caller's old value survives; after a failure it may be
    // partly filled.
    change = {};
    if (text.size() > kMaxText) {
        return false;
    }
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kFirstLine) {
        return false;
    }
    bool named = false;
    while (std::getline(in, line)) {
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) {
            return false;
        }
        const std::string key = line.substr(0, equals);
        const std::string value = line.substr(equals + 1);
        long long number = 0;
        std::string bytes;
        // Each branch also tests that its field is not set yet, so a repeated key falls through to
        // the final refusal. For the trace number 0 can mean "not set" because the smallest
        // accepted value is 1.
        if (key == "Trace" && change.TraceNumber == 0 && Number(value, 1, INT32_MAX, number)) {
            change.TraceNumber = static_cast<unsigned>(number);
        } else if (key == "Name" && !named && FromHex(value, kMaxName, bytes)) {
            change.TraceName = bytes;
            named = true;
        } else if (key == "Comment" && !change.Edits.Comment && FromHex(value, kMaxComment, bytes)) {
            change.Edits.Comment = bytes;
        } else if (key == "EMGType" && !change.Edits.EMGType && Number(value, 0, UINT16_MAX, number)) {
            change.Edits.EMGType = static_cast<EMGFunctionType>(number);
        } else if (key == "JawMarks" && !change.Edits.JawMarks) {
            TJawMarks marks{};
            if (!ParseMarks(value, marks)) {
                return false;
            }
            change.Edits.JawMarks = marks;
        } else {
            return false;
        }
    }
    // The name may be missing, but a trace number and at least one edit are required.
    return change.TraceNumber != 0 && !change.Edits.Empty();
}

std::string KeepChange(const TKeptChange& change) {
    if (change.TraceNumber == 0 || change.Edits.Empty() || !CreatePrivateFolder(RecoveredFolder())) {
        return {};
    }
    const std::string path = PathOf(change.TraceNumber);
    TKeptChange kept;
    // The number inside the file must match as well as the one in its name; a missing, damaged or
    // mismatched file is replaced by the new change. Otherwise only the edited fields are
    // overwritten: a kept comment and EMG type, followed by a new comment alone, give the new
    // comment with the old EMG type.
    if (ReadKeptChange(path, kept) && kept.TraceNumber == change.TraceNumber) {
        const TTraceEdits& newer = change.Edits;
        if (newer.Comment) {
            kept.Edits.Comment = newer.Comment;
        }
        if (newer.EMGType) {
            kept.Edits.EMGType = newer.EMGType;
        }
        if (newer.JawMarks) {
            kept.Edits.JawMarks = newer.JawMarks;
        }
        kept.TraceName = change.TraceName;
    } else {
        kept = change;
    }
    // The file is readable and writable by its owner only. The path is returned only when the
    // write succeeded; an empty string means that nothing was kept.
    return win::WriteFileAtomically(path, KeptChangeText(kept), 0600) == 0 ? path : std::string();
}

std::vector<std::string> KeptChangeFiles() {
    std::vector<std::pair<unsigned long, std::string>> found;
    const std::string folder = RecoveredFolder();
    if (DIR* dir = opendir(folder.c_str())) {
        const std::string prefix = kPrefix;
        const std::string extension = kExtension;
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            // The length test leaves at least one character between prefix and extension and keeps
            // the two from overlapping: "stored-12.change" has 16 characters, 7 for each end, and
            // leaves "12".
            if (name.size() <= prefix.size() + extension.size() || name.rfind(prefix, 0) != 0 ||
                name.compare(name.size() - extension.size(), extension.size(), extension) != 0) {
                continue;
            }
            const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - extension.size());
            long long number = 0;
            if (Number(digits, 1, INT32_MAX, number)) {
                found.emplace_back(static_cast<unsigned long>(number), folder + "/" + name);
            }
        }
        closedir(dir);
    }
    // Sorted by number, not by name, so trace 9 comes before trace 10. A folder that cannot be
    // opened gives an empty list.
    std::sort(found.begin(), found.end());
    std::vector<std::string> files;
    for (auto& entry : found) {
        files.push_back(std::move(entry.second));
    }
    return files;
}

bool ReadKeptChange(const std::string& path, TKeptChange& change) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    // One byte more than a change may hold: a longer file is refused.
    std::string text(kMaxText + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // Cut to what was really read; a file that fills all 4097 bytes is then over the parser's
    // limit.
    text.resize(static_cast<std::size_t>(in.gcount()));
    return ParseKeptChange(text, change);
}

} // namespace calyra
