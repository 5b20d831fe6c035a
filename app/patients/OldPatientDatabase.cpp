/*
 * Opens an old flat-file patient database and rebuilds its index from the patient folders. The
 * constructor settles the folder and the index path and tests whether the index can be opened;
 * RebuildPatientIndex then works from those two paths. A rebuild reads the patient file in each
 * numbered folder, corrects its number and birth date, writes it back and gathers the records into
 * a new index. That index replaces the old one in a single step at the end. If the read-only marks
 * cannot be cleared, the rebuild only counts patients and writes nothing.
 */
#include "app/patients/OldPatientDatabase.h"

#include "app/patients/DosTraceFolder.h"
#include "database/TOldPatientRecord.h"
#include "platform/win/AtomicFile.h"
#include "platform/win/Focus.h"
#include "platform/win/MessageBox.h"
#include "platform/win/RegularFile.h"
#include "platform/win/Resources.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <istream>

namespace calyra {

namespace {

constexpr const char* kIndexName = "PATIENTS.DB";

std::string LoadText(HINSTANCE strings, UINT id, int size) {
    std::string buffer(static_cast<std::size_t>(size), '\0');
    // LoadString counts the terminating zero in `size` but not in its result, so at most size - 1
    // characters arrive. A missing module or string gives an empty text.
    const int length = strings ? ::LoadString(strings, id, buffer.data(), size) : 0;
    buffer.resize(static_cast<std::size_t>(length > 0 ? length : 0));
    return buffer;
}

// `text` with its first "%s" replaced by `argument`.
std::string Substitute(const std::string& text, const char* argument) {
    const std::size_t at = text.find("%s");
    // Without an argument or a placeholder the text is returned unchanged, so callers can pass
    // null for messages that take none.
    if (!argument || at == std::string::npos) {
        return text;
    }
    return text.substr(0, at) + argument + text.substr(at + 2);
}

bool IsFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A real sub-folder (not a link to one elsewhere).
bool IsRealFolder(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The sub-folders of the data folder whose name begins with a digit, in
// the order of their names.
std::vector<std::string> PatientFolders(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) {
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        // The names are joined directly, so `folder` must already end with a separator.
        if (!name.empty() && std::isdigit(static_cast<unsigned char>(name[0])) &&
            IsRealFolder(folder + name)) {
            names.push_back(name);
        }
    }
    ::closedir(dir);
    // readdir gives entries in no fixed order. Sorting decides the order of the records in the
    // rebuilt index, and it goes by characters: "10" comes before "9".
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

int ShowDatabaseMessage(HINSTANCE strings, UINT textId, UINT captionId, UINT type,
                        const char* argument) {
    // The limits of 120 and 30 apply to the loaded strings, terminator included; the argument is
    // inserted afterwards, so a long path is not cut.
    const std::string text = Substitute(LoadText(strings, textId, 120), argument);
    const std::string caption = LoadText(strings, captionId, 30);
    return ::MessageBox(::GetFocus(), text.c_str(), caption.c_str(), type);
}

// A path that cannot be examined counts as success, as does one its owner can already write.
// Otherwise only the owner's write bit is added: mode 0444 becomes 0644.
bool ClearReadOnly(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || (info.st_mode & S_IWUSR) != 0) {
        return true;
    }
    return ::chmod(path.c_str(), (info.st_mode & 07777) | S_IWUSR) == 0;
}

// Stops at the first file that cannot be changed and returns -1; files handled before it stay
// writable.
int ClearReadOnlyInFolder(const std::string& folder) {
    const std::string base = WithSeparator(folder);
    for (const std::string& name : ListFolderFiles(folder)) {
        if (!ClearReadOnly(base + name)) {
            return -1;
        }
    }
    return 0;
}

bool ReadOldPatientRecord(std::istream& in, TOldPatientRecord& record) {
    char bytes[TOldPatientRecord::Size] = {};
    in.read(bytes, sizeof bytes);
    const std::streamsize got = in.gcount();
    // A short file passes on just the bytes that were read. The result is false only when there
    // were none.
    record.Assign(bytes, static_cast<std::size_t>(got > 0 ? got : 0));
    NormaliseBirthDate(record);
    return got > 0;
}

// Rewrites the date as month, day and four-character year, working from the last slash backwards.
// "3/7/58" splits into 3, 7 and 58 and becomes "03/07/1958". Text with fewer than two slashes is
// not reformatted.
void NormaliseBirthDate(TOldPatientRecord& record) {
    std::string text(record.DOB().substr(0, 13));
    // A full field without its terminating zero keeps its first 13
    // characters, whatever follows.
    if (record.DOB().size() > text.size()) {
        record.DOB(text.c_str());
    }
    const std::size_t yearSlash = text.rfind('/');
    if (yearSlash == std::string::npos) {
        return;
    }
    const std::string yearText = text.substr(yearSlash + 1);
    long year = std::strtol(yearText.c_str(), nullptr, 10);
    if (yearText.size() == 2) {
        // Two-character years below 10 fall in the 2000s and the rest in the 1900s: "09" gives
        // 2009, "10" gives 1910. Years of any other length are taken as written.
        year += year < 10 ? 2000 : 1900;
    }
    text.erase(yearSlash);
    const std::size_t daySlash = text.rfind('/');
    if (daySlash == std::string::npos) {
        return;
    }
    const long day = std::strtol(text.c_str() + daySlash + 1, nullptr, 10);
    const long month = std::strtol(text.c_str(), nullptr, 10);
    // Numbers that do not fit "mm/dd/yyyy" leave the text as it was: the
    // field holds 13 characters.
    if (month < 0 || month > 99 || day < 0 || day > 99 || year < 0 || year > 9999) {
        return;
    }
    char normalised[64];
    // The limits above keep this at ten characters, which fits the field. A year below 1000 is
    // padded with blanks, not zeros.
    std::snprintf(normalised, sizeof normalised, "%02ld/%02ld/%4ld", month, day, year);
    record.DOB(normalised);
}

TClyDataBase::TClyDataBase(const std::string& folder, bool allowCreate, bool warnReadOnly,
                           HINSTANCE strings)
    : Strings(strings) {
    // An empty folder name leaves the object unopened, without a message.
    if (folder.empty()) {
        return;
    }
    DataFolder = WithSeparator(folder);
    if (!IsFolder(DataFolder)) {
        if (!allowCreate) {
            ShowDatabaseMessage(Strings, IDS_OLD_DATABASE_NOT_OPENED, IDS_OLD_DATABASE_CAPTION,
                                MB_ICONSTOP, DataFolder.c_str());
            return;
        }
        if (ShowDatabaseMessage(Strings, IDS_OLD_DATABASE_CREATE, IDS_OLD_DATABASE_CAPTION,
                                MB_YESNO, DataFolder.c_str()) != IDYES) {
            return;
        }
        if (::mkdir(DataFolder.c_str(), 0777) != 0) {
            ShowDatabaseMessage(Strings, IDS_OLD_DATABASE_NOT_OPENED, IDS_OLD_DATABASE_CAPTION,
                                MB_ICONSTOP, DataFolder.c_str());
            return;
        }
    }
    // File names are case-sensitive here, so the spelling found on disk is used. Otherwise an
    // existing "patients.db" would be missed and a second index could be created beside it.
    const std::string onDisk = FindFileNoCase(DataFolder, kIndexName);
    IndexPath = DataFolder + (onDisk.empty() ? kIndexName : onDisk);

    // O_NONBLOCK keeps the open from waiting if the name belongs to a pipe. The index is created
    // only when the caller allows it.
    const int writeFlags = O_RDWR | O_NONBLOCK | O_CLOEXEC | (allowCreate ? O_CREAT : 0);
    int fd = ::open(IndexPath.c_str(), writeFlags, 0666);
    if (fd >= 0) {
        ::close(fd);
        // The descriptor was just a test of access and is already closed; later work goes through
        // IndexPath.
        Open = true;
        return;
    }
    // An index that can be read but not written still counts as open; the caller decides whether
    // the user is warned.
    fd = ::open(IndexPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        if (warnReadOnly) {
            MessageBeep(MB_ICONEXCLAMATION);
            ShowDatabaseMessage(Strings, IDS_OLD_DATABASE_READ_ONLY, IDS_OLD_DATABASE_CAPTION,
                                MB_ICONEXCLAMATION);
        }
        Open = true;
        return;
    }
    MessageBeep(MB_ICONSTOP);
    ShowDatabaseMessage(Strings, IDS_OLD_DATABASE_NOT_OPENED, IDS_OLD_DATABASE_CAPTION, MB_ICONSTOP,
                        DataFolder.c_str());
}

TClyDataBase::~TClyDataBase() = default;

bool TClyDataBase::RebuildPatientIndex(int& count) {
    count = 0;
    Skipped.clear();
    // Search permission is needed as well, because the files inside the folder are reached by
    // path.
    if (!IsFolder(DataFolder) || ::access(DataFolder.c_str(), X_OK) != 0) {
        ShowDatabaseMessage(Strings, IDS_OLD_DATABASE_NOT_OPENED, IDS_OLD_DATABASE_CAPTION,
                            MB_ICONSTOP, DataFolder.c_str());
        return false;
    }
    // One file in the data folder that stays read-only turns the whole run into a count, so no
    // patient file is rewritten without the index following.
    const bool writable = ClearReadOnlyInFolder(DataFolder) == 0;
    std::string index;
    for (const std::string& entry : PatientFolders(DataFolder)) {
        const std::string patientFolder = DataFolder + entry + "/";
        if (writable) {
            ClearReadOnly(patientFolder);
            ClearReadOnlyInFolder(patientFolder);
        }
        const std::string infoName = FindFileNoCase(patientFolder, kOldPatientFile);
        std::ifstream in;
        if (infoName.empty() || !win::OpenRegularFile(patientFolder + infoName, in)) {
            // The folder name is recorded in Skipped and the run goes on, so one missing patient
            // file does not stop the rebuild.
            Skipped.push_back(entry);
            continue;
        }
        if (writable) {
            TOldPatientRecord record;
            ReadOldPatientRecord(in, record);
            in.close();
            // The folder name is taken as the patient number, replacing whatever the file held, so
            // that an index entry leads back to its folder.
            record.ClyPatientNumber(entry.c_str());
            // The full fixed size is taken even if the file was shorter, which keeps each index
            // entry the same length.
            const std::string bytes(record.Bytes(), TOldPatientRecord::Size);
            index += bytes;
            // The record goes back in its place whole or not at all, with
            // the permissions the user's umask gives the folder's files.
            win::WriteFileAtomically(patientFolder + infoName, bytes, 0666);
        }
        ++count;
    }
    if (!writable) {
        // True here means the patients were counted; the index on disk has not been touched.
        return true;
    }
    return ReplaceIndex(index);
}

bool TClyDataBase::ReplaceIndex(const std::string& bytes) {
    // The new index is written whole beside the old one and renamed over
    // it; until then the old index stays in place, and a failure leaves
    // it (and no half-written file) behind. The folder may be shared, so
    // the index takes the permissions the user's umask gives.
    return win::WriteFileAtomically(IndexPath, bytes, 0666) == 0;
}

} // namespace calyra
