#pragma once

// Registry scripts (".reg" text) of the settings: the writer that turns a
// registry key with its values and subkeys into script text, the reader
// that takes such text apart again, the import of what it read into the
// user's own store, and the copy of a key to another key.
//
// The reader understands exactly what the writer writes: the header line
// "Windows Registry Editor Version 5.00", key lines "[ROOT\path]",
// "name"="text" and @="text" with the escapes \\ and \", dword:%08x,
// hex: and hex(N): byte lists (continued over lines ending in a
// backslash), and empty lines. Anything else is refused with its line.
//
// Qt-free: the fuzz build compiles it with the registry alone.

#include "platform/win/Registry.h"

#include <string>
#include <vector>

// Appends `root`\`path` with its values and subkeys to `text`, lines ended
// by CR LF. 0, or the error code when the key cannot be opened or listed
// (the text is then left as it was).
LONG ExportRegistryKey(HKEY root, const std::string& path, std::string& text);
// The recursive step: appends with LF line ends.
LONG ExportRegistryKeyTree(HKEY root, const std::string& rootName, const std::string& path,
                           std::string& text);

// Copies every value and subkey of the source key into the destination key
// (created when missing); true when everything was copied.
bool CopyRegistryKey(HKEY sourceRoot, const std::string& sourcePath, HKEY destinationRoot,
                     const std::string& destinationPath);
bool CopyRegistrySubKeys(HKEY source, HKEY destination);
bool CopyRegistryValues(HKEY source, HKEY destination);

namespace calyra {

struct TRegistryScriptValue {
    std::string Name; // empty for the key's default value ("@")
    DWORD Type = REG_SZ;
    std::vector<BYTE> Data;
    bool operator==(const TRegistryScriptValue&) const = default;
};

struct TRegistryScriptKey {
    std::string RootName; // "HKEY_CURRENT_USER", ...
    std::string Path;     // below the root, without a leading backslash
    int Line = 0;         // where the key line stands
    std::vector<TRegistryScriptValue> Values;
    bool operator==(const TRegistryScriptKey& other) const {
        return RootName == other.RootName && Path == other.Path && Values == other.Values;
    }
};

struct TRegistryScriptError {
    int Line = 0;        // 1-based; 0 when the file as a whole is refused
    std::string Problem; // what is wrong there
};

// Takes a script apart. False, with the first problem, when any line is
// not what the writer writes.
bool ParseRegistryScript(const std::string& text, std::vector<TRegistryScriptKey>& keys,
                         TRegistryScriptError& error);

// Writes parsed keys into the store below HKEY_CURRENT_USER. Every key
// must lie below `allowedKey` (case ignored); otherwise nothing is written
// and the error names the key's line.
bool ImportRegistryScript(const std::vector<TRegistryScriptKey>& keys,
                          const std::string& allowedKey, TRegistryScriptError& error);

// The update file an installation leaves for this user: in the user's
// private runtime folder, "clyregupdate.reg". Empty when there is no
// private folder.
std::string UpdateFilePath();

// Imports the update file into the settings below `allowedKey` and
// deletes it. No file: false and no message. A file that is not the
// user's own private regular file, cannot be read or is not a settings
// script: false, nothing imported, the file kept, and `message` says why,
// naming the file (and the line).
bool ImportUpdateFile(const std::string& allowedKey, std::string& message);

} // namespace calyra
