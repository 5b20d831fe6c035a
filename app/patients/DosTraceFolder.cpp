/*
 * Lists the recordings of a folder in two families. ListLegacyRecordings recognises old files by
 * extension and reads each description from a companion file, while ListTraceFiles opens each
 * ".TRC" file and takes date, kinds and description from the recording itself. Both start from
 * ListFolderFiles and so share its order and its choice of files. The row that FindLegacyExtension
 * returns is the key into LegacyExtensions for the companion's name, the filter and the layout of
 * the description.
 */
#include "app/patients/DosTraceFolder.h"

#include "app/shell/RecordingStream.h"
#include "data/CalyraFilter.h"
#include "data/QuelmarFilter.h"
#include "data/RawDataFile.h"
#include "data/RotateFilter.h"
#include "platform/win/RegularFile.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <fstream>

namespace calyra {

// The number in each row picks the filter in CreateLegacyFilter and the companion's layout: with 1
// and 2 a length byte precedes the text, with 3 it is a text line. The extensions must stay in
// upper case, since FindLegacyExtension compares them with an upper-cased one.
const TLegacyExtension LegacyExtensions[kLegacyExtensionCount] = {
    {".SON", ".DES", 1}, {".SOR", ".DER", 2}, {".SOB", ".DEB", 2}, {".CLY", ".DAT", 3},
    {".CLB", ".DB", 3},  {".CLD", ".DD", 3},  {".CLT", ".DT", 3},  {".CLC", ".DC", 3},
    {".CLR", ".DR", 3},  {".CL1", ".D1", 3},  {".CL2", ".D2", 3},  {".CL3", ".D3", 3},
};

namespace {

std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// The extension of a file name with its dot ("" when it has none).
std::string ExtensionOf(const std::string& fileName) {
    const std::size_t dot = fileName.rfind('.');
    return dot == std::string::npos ? std::string() : fileName.substr(dot);
}

bool IsRegularFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

void CutLine(std::string& line) {
    if (line.size() > kMaxListLine) {
        line.resize(kMaxListLine);
    }
}

} // namespace

// Ignores case: "t1.clb" gives ".CLB" and row 4. The result is -1 for a name without an extension
// or with one not in the table.
int FindLegacyExtension(const std::string& fileName) {
    const std::string extension = Upper(ExtensionOf(fileName));
    for (int row = 0; row < kLegacyExtensionCount; ++row) {
        if (extension == LegacyExtensions[row].Recording) {
            return row;
        }
    }
    return -1;
}

std::unique_ptr<FileFilter> CreateLegacyFilter(int row) {
    if (row < 0 || row >= kLegacyExtensionCount) {
        return nullptr;
    }
    switch (LegacyExtensions[row].Kind) {
    case 1:
        return std::make_unique<QuelmarFilter>();
    case 2:
        return std::make_unique<RotateFilter>();
    default:
        return std::make_unique<CalyraFilter>();
    }
}

// The row is used unchecked, so -1 from FindLegacyExtension must be sorted out first. "T1.CLY"
// with row 3 gives "T1.DAT".
std::string CompanionName(const std::string& fileName, int row) {
    const std::size_t dot = fileName.rfind('.');
    const std::string stem = dot == std::string::npos ? fileName : fileName.substr(0, dot);
    return stem + LegacyExtensions[row].Companion;
}

bool IsPlainFileName(const std::string& name) {
    // The explicit length 3 keeps the NUL in the set of refused characters; without it the string
    // would end after the backslash.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

// Leaves exactly one slash at the end, so names can be appended directly: "/a//" and "/a" both
// give "/a/", and "/" stays as it is.
std::string WithSeparator(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    if (folder.empty() || folder.back() != '/') {
        folder += '/';
    }
    return folder;
}

std::vector<std::string> ListFolderFiles(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) {
        return names;
    }
    const std::string base = WithSeparator(folder);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.empty() || name[0] == '.' || !IsPlainFileName(name)) {
            continue;
        }
        if (IsRegularFile(base + name)) {
            names.push_back(name);
        }
    }
    ::closedir(dir);
    // readdir gives no fixed order. Names sort without regard to case, and those that differ only
    // in case sort by their bytes, so the order is repeatable and FindFileNoCase picks "A.DAT"
    // before "a.dat".
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const std::string ua = Upper(a);
        const std::string ub = Upper(b);
        return ua != ub ? ua < ub : a < b;
    });
    return names;
}

std::string FindFileNoCase(const std::string& folder, const std::string& name) {
    const std::string wanted = Upper(name);
    for (const std::string& entry : ListFolderFiles(folder)) {
        if (Upper(entry) == wanted) {
            return entry;
        }
    }
    return {};
}

// On failure the text stays as the caller passed it, so a caller should start with an empty
// string, as ListLegacyRecordings does; its line then simply has no date.
void GetDosFileDateText(const std::string& path, std::string& text) {
    std::ifstream probe;
    if (!win::OpenRegularFile(path, probe)) {
        return;
    }
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return;
    }
    std::tm local{};
    const std::time_t when = info.st_mtime;
    unsigned year = 1980;
    unsigned month = 1;
    unsigned day = 1;
    // Times before 1980, or ones that cannot be converted, show as 01/01/1980, the earliest date a
    // DOS file can carry.
    if (localtime_r(&when, &local) && local.tm_year + 1900 >= 1980) {
        year = static_cast<unsigned>(local.tm_year + 1900);
        month = static_cast<unsigned>(local.tm_mon + 1);
        day = static_cast<unsigned>(local.tm_mday);
    }
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "  %02u/%02u/%u    ", month, day, year);
    text = buffer;
}

// A companion that cannot be opened is no failure: the result is true with an empty description,
// and the recording is still listed.
bool ReadDescriptionLine(const std::string& companionPath, std::string& description) {
    description.clear();
    std::ifstream in;
    if (!win::OpenRegularFile(companionPath, in)) {
        return true;
    }
    char c = 0;
    // The size is tested before the next character is taken, so a file without line ends is read
    // only up to kMaxListLine.
    while (description.size() < kMaxListLine && in.get(c) && c != '\n') {
        description += c;
    }
    // The companion files were written with CR LF line ends.
    if (!description.empty() && description.back() == '\r') {
        description.pop_back();
    }
    // Reaching the end of the file does not set bad, so a last line without a line end still
    // counts as read.
    return !in.bad();
}

bool ReadDescriptionString(const std::string& companionPath, std::string& description) {
    description.clear();
    std::ifstream in;
    if (!win::OpenRegularFile(companionPath, in)) {
        return true;
    }
    char length = 0;
    if (!in.get(length)) {
        return !in.bad();
    }
    char text[255];
    in.read(text, sizeof text);
    const std::size_t got = static_cast<std::size_t>(in.gcount());
    // The length byte goes through unsigned char, as 200 could otherwise turn negative. The
    // smaller count wins: a length of 80 with 30 bytes left in the file gives 30 characters.
    const std::size_t wanted = static_cast<unsigned char>(length);
    description.assign(text, std::min(got, wanted));
    // The description ends at a NUL within it, as the old text field did.
    if (const std::size_t nul = description.find('\0'); nul != std::string::npos) {
        description.erase(nul);
    }
    return !in.bad();
}

// The seventh character of the file name tells the type: "ABC123F.CLY" gets the EMG label. Other
// letters and shorter names get a blank label. An 'I' returns false before the line is touched,
// and ListLegacyRecordings then leaves the file out.
bool AppendTraceTypeLabel(std::string& line, const std::string& fileName) {
    const char type = fileName.size() >= 7
                          ? static_cast<char>(std::toupper(static_cast<unsigned char>(fileName[6])))
                          : '\0';
    // The labels are eight characters wide, blank one included, so the descriptions behind them
    // line up.
    const char* label = "        ";
    switch (type) {
    case 'B':
    case 'C':
        label = " Sweep  ";
        break;
    case 'F':
        label = "   EMG  ";
        break;
    case 'G':
        label = " Combo  ";
        break;
    case 'H':
        label = " RT EMG ";
        break;
    case 'A':
    case 'D':
    case 'E':
        label = "   XY   ";
        break;
    case 'I':
        return false;
    default:
        break;
    }
    line += label;
    line += "  ";
    return true;
}

// Lines and Records grow together, so an index into one fits the other; a file that is skipped
// must be skipped before both. When no companion is on the disk, the record keeps the name built
// by CompanionName.
TLegacyListing ListLegacyRecordings(const std::string& folder) {
    TLegacyListing listing;
    const std::string base = WithSeparator(folder);
    const std::vector<std::string> files = ListFolderFiles(folder);
    for (const std::string& file : files) {
        const int row = FindLegacyExtension(file);
        if (row < 0) {
            continue;
        }
        // The companion is found in whatever case the disk holds it.
        std::string companion = CompanionName(file, row);
        if (const std::string onDisk = FindFileNoCase(folder, companion); !onDisk.empty()) {
            companion = onDisk;
        }
        const int kind = LegacyExtensions[row].Kind;
        std::string description;
        const bool read = kind == 3 ? ReadDescriptionLine(base + companion, description)
                                    : ReadDescriptionString(base + companion, description);
        if (!read) {
            continue;
        }
        std::string line;
        GetDosFileDateText(base + file, line);
        if (kind == 1) {
            line += "  Sono    ";
        } else if (kind == 2) {
            line += " Rotate  ";
        } else if (!AppendTraceTypeLabel(line, file)) {
            continue;
        }
        line += description;
        CutLine(line);
        listing.Lines.push_back(line);
        listing.Records.push_back({file, companion});
    }
    return listing;
}

std::string TraceListLine(RawDataFile& recording, const TTraceKindTexts& kinds) {
    std::string line = "    ";
    if (recording.VibrationData()) {
        line += kinds.Jva + " ";
    }
    if (recording.MusclesAData() || recording.MusclesBData() || recording.MusclesCData() ||
        recording.MusclesDData()) {
        line += kinds.Emg + " ";
    }
    if (recording.TranslationData() || recording.RotationData()) {
        line += kinds.Egn;
    }
    line += "    ";
    line += recording.Description();
    return line;
}

std::unique_ptr<RawDataFile> ReadTraceFile(const std::string& path) {
    std::ifstream in;
    if (!win::OpenRegularFile(path, in)) {
        return nullptr;
    }
    return ReadRecordingStream(in);
}

// Moves the year to the front so that plain text comparison gives date order: "03/07/2001" becomes
// "20010307". Missing positions become '0', so an empty date gives "00000000" and sorts first.
std::string SortDateOf(const std::string& dateText) {
    // Positions (from 0) of the year, month and day characters.
    constexpr std::size_t kOrder[] = {6, 7, 8, 9, 0, 1, 3, 4};
    std::string sortDate;
    for (const std::size_t at : kOrder) {
        sortDate += at < dateText.size() ? dateText[at] : '0';
    }
    return sortDate;
}

// The records come in file name order; SortDate is there for a caller that wants them by date.
// Names that cannot be read are added to unreadable, which is not cleared here.
std::vector<TFileRecord> ListTraceFiles(const std::string& folder, const TTraceKindTexts& kinds,
                                        std::vector<std::string>& unreadable) {
    std::vector<TFileRecord> records;
    const std::string base = WithSeparator(folder);
    for (const std::string& file : ListFolderFiles(folder)) {
        if (Upper(ExtensionOf(file)) != ".TRC") {
            continue;
        }
        const std::unique_ptr<RawDataFile> recording = ReadTraceFile(base + file);
        if (!recording) {
            unreadable.push_back(file);
            continue;
        }
        TFileRecord record;
        record.ListText = recording->Date() + TraceListLine(*recording, kinds);
        CutLine(record.ListText);
        recording->GetTime(record.Time);
        record.FileName = file;
        record.SortDate = SortDateOf(recording->Date());
        records.push_back(std::move(record));
    }
    return records;
}

} // namespace calyra
