#pragma once

// Reading the trace folders of old installations and of the DOS program:
// the file names they hold (matched without regard to case, as the old
// disks wrote them in any case), the list lines the import offers, the
// descriptions kept in the companion files of the DOS recordings and the
// DOS date stamp of a file. Nothing here shows a window or touches the
// database, so the readers run alike in the program, the tests and the
// fuzz targets.

#include "platform/win/FileTime.h"

#include <memory>
#include <string>
#include <vector>

class FileFilter;
class RawDataFile;

namespace calyra {

// The marker and patient files of the trace folders.
inline constexpr const char* kDosMarkerFile = "PAT.FIL";
inline constexpr const char* kOldPatientFile = "PATIENT.INF";
inline constexpr const char* kPatientInfoFile = "PATINFO.CLY";

// One row of the DOS program's recording kinds: the recording file's
// extension, its companion's extension and the kind of its import filter
// (1 sonography, 2 rotation, 3 the program's own text-header format).
struct TLegacyExtension {
    const char* Recording;
    const char* Companion;
    int Kind;
};
inline constexpr int kLegacyExtensionCount = 12;
extern const TLegacyExtension LegacyExtensions[kLegacyExtensionCount];

// The row of a file name's extension (compared without regard to case), or
// -1 when the name has none of the table.
int FindLegacyExtension(const std::string& fileName);
// A new import filter for the row's kind.
std::unique_ptr<FileFilter> CreateLegacyFilter(int row);
// The companion file name of a recording file name of row `row`.
std::string CompanionName(const std::string& fileName, int row);

// The folder's entries that are regular files, sorted by name without
// regard to case (an order that stays the same from one listing to the
// next). Hidden names and names holding a path separator are left out.
std::vector<std::string> ListFolderFiles(const std::string& folder);
// The name under which `name` exists as a regular file in `folder`,
// compared without regard to case; empty when there is none.
std::string FindFileNoCase(const std::string& folder, const std::string& name);
// Whether `name` is a plain file name that stays inside the folder it is
// joined to: not empty, not "." or "..", no '/' or '\\', no NUL.
bool IsPlainFileName(const std::string& name);
// `folder` with exactly one trailing '/'.
std::string WithSeparator(std::string folder);

// "  %02u/%02u/%u    " of the month, day and year of the file's DOS date
// stamp (its last change, in local time; a date before 1980 reads as the
// DOS stamp's first day, 1/1/1980). `text` stays unchanged when the file
// cannot be opened.
void GetDosFileDateText(const std::string& path, std::string& text);
// The description of a kind-3 recording: the companion's first line (at
// most 254 characters, without its line end). False only on a hard read
// error; a missing or empty companion gives an empty description.
bool ReadDescriptionLine(const std::string& companionPath, std::string& description);
// The description of a kind-1 or kind-2 recording: a length byte and up to
// 255 bytes, of which the first `length` are the description. False only on
// a hard read error; a short companion gives a shortened description.
bool ReadDescriptionString(const std::string& companionPath, std::string& description);
// Appends the trace-type label of a kind-3 file name (its seventh
// character) and two blanks to `line`; false, with nothing appended, for
// type I, which is never listed.
bool AppendTraceTypeLabel(std::string& line, const std::string& fileName);

// The list lines hold at most this many characters.
inline constexpr std::size_t kMaxListLine = 254;

// A recording of the DOS program found in a folder: its file and its
// companion file (names only).
struct TDOSFileRecord {
    std::string RecordingFile;
    std::string CompanionFile;
};

// The recordings of a DOS program folder as the import list offers them:
// parallel lists of list lines and records, in the folder's order.
struct TLegacyListing {
    std::vector<std::string> Lines;
    std::vector<TDOSFileRecord> Records;
};
TLegacyListing ListLegacyRecordings(const std::string& folder);

// A recording file of an old installation's trace folder: the list text
// (its date text and the line), its start time, its file name and its
// date as eight digits, year, month and day, for sorting.
struct TFileRecord {
    std::string ListText;
    FILETIME Time{};
    std::string FileName;
    std::string SortDate;
};
// "yyyymmdd" of a date text "mm/dd/yyyy" (characters 7-10, 1-2 and 4-5);
// a character the text does not have reads as '0'.
std::string SortDateOf(const std::string& dateText);
// Texts of the kinds in the list lines (from the program's strings).
struct TTraceKindTexts {
    std::string Jva = "JVA";
    std::string Emg = "EMG";
    std::string Egn = "EGN";
};
// The list line of a recording: kinds present and its description.
std::string TraceListLine(RawDataFile& recording, const TTraceKindTexts& kinds);

// The "*.TRC" files of an old installation's trace folder, each read as a
// whole recording. Files that cannot be read as one are not listed; their
// names go to `unreadable`.
std::vector<TFileRecord> ListTraceFiles(const std::string& folder, const TTraceKindTexts& kinds,
                                        std::vector<std::string>& unreadable);
// The whole recording in file `path`; null unless it is a complete one.
std::unique_ptr<RawDataFile> ReadTraceFile(const std::string& path);

} // namespace calyra
