#pragma once

// TClyDataBase: the flat-file patient database of the DOS era. A data
// folder holds the index "PATIENTS.DB" (78-byte legacy patient records, one
// after the other) and one sub-folder per patient, named by the patient's
// number, with its "PATIENT.INF" record and recordings. Before a
// conversion the index is rebuilt from the patient folders so that it
// matches them.
//
// Old disks wrote names in any case: the index and each "PATIENT.INF" are
// found without regard to case and rewritten under the name found. Only
// real sub-folders count as patient folders (a link could lead the rewrite
// outside the data folder). Every rewrite replaces its file whole, so a
// failure leaves the old file as it was.

#include "platform/win/WinTypes.h"

#include <iosfwd>
#include <string>
#include <vector>

class TOldPatientRecord;

namespace calyra {

// String ids of the old database's messages.
inline constexpr UINT IDS_OLD_DATABASE_NOT_OPENED = 1053; // "Could not open patient database in %s."
inline constexpr UINT IDS_OLD_DATABASE_CREATE = 1205;     // "The patient database was not found in %s. ..."
inline constexpr UINT IDS_OLD_DATABASE_READ_ONLY = 1241;  // "Warning: the patient database is write protected. ..."
inline constexpr UINT IDS_OLD_DATABASE_CAPTION = 1054;    // the product name

class TClyDataBase {
public:
    // Opens the data folder `folder`. `allowCreate` lets it make a missing
    // folder and index (after asking); `warnReadOnly` warns about an index
    // that can only be read. Texts come from `strings` (the program's
    // string table; without one the boxes are empty).
    TClyDataBase(const std::string& folder, bool allowCreate, bool warnReadOnly,
                 HINSTANCE strings = nullptr);
    ~TClyDataBase();
    TClyDataBase(const TClyDataBase&) = delete;
    TClyDataBase& operator=(const TClyDataBase&) = delete;

    bool IsOpen() const { return Open; }
    // The data folder, always ending with '/'.
    const std::string& GetFolder() const { return DataFolder; }
    const std::string& GetIndexPath() const { return IndexPath; }

    // Rewrites the index from the patient folders, in the folders' order:
    // each readable "PATIENT.INF" gets its folder's name as patient number
    // and its birth date normalised, and is appended to the new index.
    // `count` receives the number of patient folders with a readable
    // "PATIENT.INF". A folder whose files cannot be made writable changes
    // nothing and reports success.
    bool RebuildPatientIndex(int& count);
    // The patient folders the last rebuild skipped (no readable
    // "PATIENT.INF" in them), by name.
    const std::vector<std::string>& SkippedFolders() const { return Skipped; }

private:
    // Puts the rebuilt index `bytes` in the old one's place; true when the
    // new index is in place.
    bool ReplaceIndex(const std::string& bytes);

    std::string DataFolder;
    std::string IndexPath;
    bool Open = false;
    HINSTANCE Strings = nullptr;
    std::vector<std::string> Skipped;
};

// The message box of the old database: text `textId` (formatted with
// `argument` when one is given), caption `captionId`, on the window with
// the keyboard focus. Returns the button pressed.
int ShowDatabaseMessage(HINSTANCE strings, UINT textId, UINT captionId, UINT type,
                        const char* argument = nullptr);
// Makes the file or folder writable for its owner when it is not; false
// only when that fails.
bool ClearReadOnly(const std::string& path);
// ClearReadOnly for every file of the folder: 0, or -1 at the first failure.
int ClearReadOnlyInFolder(const std::string& folder);
// Clears the record and reads one stored record (a short file leaves the
// rest zero), then normalises its birth date. False when nothing at all
// could be read.
bool ReadOldPatientRecord(std::istream& in, TOldPatientRecord& record);
// Rewrites the birth date text "m/d/y" as "%02d/%02d/%4d"; a two-digit
// year below 10 is taken as 20xx, another two-digit year as 19xx. A text
// without two slashes stays as it is.
void NormaliseBirthDate(TOldPatientRecord& record);

} // namespace calyra
