/*
 * Keeps the numbered database lists in the registry up to date and reads and writes single values
 * of the per-user database key. Adding looks for an entry by name, then by path, and otherwise
 * takes the first free number; removing deletes one entry and moves the later ones down. Both work
 * from a copy of the sub-key names taken before the first change, so the keys they create or
 * delete do not disturb their loops. Adding shows registry failures in a box, while removing stays
 * silent.
 */
#include "app/patients/DatabaseLists.h"

#include "app/patients/RegistryKey.h"
#include "app/settings/SettingsPaths.h"
#include "platform/win/Focus.h"
#include "platform/win/MessageBox.h"

#include <algorithm>

namespace calyra {

namespace {

constexpr const char* kNoPrivileges = "This user account doesn't have the necessary privileges.";

void ShowRegistryFailure(const std::string& text) {
    MessageBox(GetFocus(), text.c_str(), RegistryUpdateFailedCaption,
               MB_OK | MB_ICONINFORMATION);
}

// Writes one entry's values; a failure is shown and the caller goes on.
void WriteEntry(HKEY list, const std::string& subKey, const std::string* name,
                const std::string* path) {
    const RegistryKey entry = RegistryKey::Create(list, subKey);
    // A key that cannot be opened counts as access denied. Each write below runs only while the
    // result is still success, so the box shows the first error and Date is stamped only after the
    // other values went in.
    LONG result = entry.IsOpen() ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
    // A null name or path leaves the stored value as it is.
    if (result == ERROR_SUCCESS && name)
        result = entry.WriteString("Name", *name);
    if (result == ERROR_SUCCESS && path)
        result = entry.WriteString("Path", *path);
    if (result == ERROR_SUCCESS)
        result = entry.WriteInteger("Date", TodayDayNumber());
    if (result != ERROR_SUCCESS)
        ShowRegistryFailure(RegistryErrorText(result));
}

// The first entry whose value `field` equals `wanted`.
std::string FindEntry(const RegistryKey& list, const std::vector<std::string>& entries,
                      const char* field, const std::string& wanted) {
    for (const std::string& entry : entries) {
        const RegistryKey key = RegistryKey::Open(list.Handle(), entry, false);
        // A missing value compares as empty text; an entry that cannot be opened is passed over.
        if (key.IsOpen() && key.ReadString(field).value_or("") == wanted)
            return entry;
    }
    return {};
}

std::string EntryName(int number) {
    return "DB" + std::to_string(number);
}

// Moves sub-key `from` of `list` with its values and sub-keys to `to`.
void RenameEntry(HKEY list, const std::string& from, const std::string& to) {
    const RegistryKey source = RegistryKey::Open(list, from, false);
    const RegistryKey target = RegistryKey::Create(list, to);
    // The old key goes only after a successful copy, so a failed copy leaves the entry under its
    // old number.
    if (source.IsOpen() && target.IsOpen() && CopyKeyContents(source.Handle(), target.Handle()))
        RegDeleteTree(list, from.c_str());
}

} // namespace

void AddDatabaseToList(HKEY root, const std::string& key, const std::string& name,
                       const std::string& path, bool makeCurrent, bool addNew) {
    const RegistryKey list = RegistryKey::Create(root, key);
    if (!list.IsOpen()) {
        ShowRegistryFailure(kNoPrivileges);
        return;
    }
    const std::vector<std::string> entries = list.SubKeyNames();
    bool found = false;
    // BackupDatabase passes addNew, so repeated backups of one database each get an entry of their
    // own.
    if (!addNew) {
        const std::string byName = FindEntry(list, entries, "Name", name);
        if (!byName.empty()) {
            WriteEntry(list.Handle(), byName, nullptr, &path);
            found = true;
        } else {
            const std::string byPath = FindEntry(list, entries, "Path", path);
            if (!byPath.empty()) {
                WriteEntry(list.Handle(), byPath, &name, nullptr);
                found = true;
            }
        }
    }
    if (!found) {
        int number = 1;
        // Gaps are filled first: with DB1 and DB3 present the new entry becomes DB2.
        while (list.HasSubKey(EntryName(number)))
            ++number;
        WriteEntry(list.Handle(), EntryName(number), &name, &path);
    }
    if (makeCurrent) {
        const RegistryKey database = RegistryKey::Open(root, DatabaseKey, true);
        database.WriteString("Path", path);
    }
}

void RemoveDatabaseFromList(HKEY root, const std::string& key, const std::string& name) {
    const RegistryKey list = RegistryKey::Create(root, key);
    if (!list.IsOpen())
        return;
    const std::vector<std::string> entries = list.SubKeyNames();
    bool matched = false;
    for (std::size_t position = 0; position < entries.size(); ++position) {
        const std::string& entry = entries[position];
        if (!matched) {
            // The block below ends the candidate key's life before the entry is deleted.
            bool same = false;
            {
                const RegistryKey candidate = RegistryKey::Open(list.Handle(), entry, false);
                same = candidate.IsOpen() && candidate.ReadString("Name").value_or("") == name;
            }
            if (same) {
                RegDeleteTree(list.Handle(), entry.c_str());
                matched = true;
            }
            continue;
        }
        // Positions count from 0 and names from 1, so an entry's position is the number one below
        // its place. With DB1, DB2, DB3 and DB1 removed, DB2 at position 1 becomes DB1, then DB3
        // at position 2 becomes DB2. Going upwards frees each name just before it is needed; a
        // name still taken is left alone.
        const std::string renamed = EntryName(static_cast<int>(position));
        if (!list.HasSubKey(renamed))
            RenameEntry(list.Handle(), entry, renamed);
    }
}

double GetLatestBackupDate() {
    const RegistryKey list = RegistryKey::Open(HKEY_CURRENT_USER, BackupListKey, false);
    int latest = 0;
    for (const std::string& entry : list.SubKeyNames()) {
        const RegistryKey key = RegistryKey::Open(list.Handle(), entry, false);
        // An entry without a Date counts as 0 and so cannot win.
        if (key.IsOpen())
            latest = std::max(latest, key.ReadInteger("Date").value_or(0));
    }
    return latest;
}

// A stored 0 and a missing value look the same to the caller.
int ReadDatabaseInteger(const std::string& name) {
    return RegistryKey::Create(HKEY_CURRENT_USER, DatabaseKey).ReadInteger(name.c_str()).value_or(0);
}

void WriteDatabaseInteger(const std::string& name, int value) {
    RegistryKey::Create(HKEY_CURRENT_USER, DatabaseKey).WriteInteger(name.c_str(), value);
}

void WriteDatabaseString(const std::string& name, const std::string& value) {
    RegistryKey::Create(HKEY_CURRENT_USER, DatabaseKey).WriteString(name.c_str(), value);
}

} // namespace calyra
