#pragma once

// The settings store with the Windows registry's shape and semantics.
//
// Two hives: HKEY_CURRENT_USER in the user's configuration folder
// ($XDG_CONFIG_HOME/calyra, else ~/.config/calyra) and HKEY_LOCAL_MACHINE
// in the machine's settings folder (CALYRA_MACHINE_SETTINGS_DIR of the
// build, /var/lib/calyra by default). The environment variables
// CALYRA_USER_REGISTRY_DIR and CALYRA_MACHINE_REGISTRY_DIR redirect them.
//
// Keys have case-insensitive names (code page 1252 letters), hold typed
// values (REG_SZ, REG_DWORD, REG_BINARY; other type numbers are kept as
// given) and a default value (the value with the empty name). Subkeys
// enumerate in case-insensitive name order, values in the order they were
// first set. Every change is written at once: the hive file is replaced
// atomically (temporary file, flush, rename) while an exclusive lock on a
// companion lock file keeps other processes out, and every read first
// picks up changes another process saved. A damaged hive file is reported
// on standard error, set aside under a dated name of its own
// ("<file>.damaged-YYYYMMDD-HHMMSS", never over an earlier one), and
// replaced by an empty store; win::TakeDamagedHiveReport tells the program once.

#include "platform/win/FileTime.h"
#include "platform/win/WinErrors.h"
#include "platform/win/WinTypes.h"
#include "shared/Export.h"

#include <string>

struct HKEY__;
using HKEY = HKEY__*;
using PHKEY = HKEY*;
using REGSAM = DWORD;

inline HKEY const HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000000u));
inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000001u));
inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000002u));

// Value types.
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;

// Access rights (accepted; the store checks only write access to the hive).
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Result codes: ERROR_SUCCESS and the others of WinErrors.h.

// Longest key and value name in characters, as on Windows.
constexpr DWORD kMaxRegistryKeyName = 255;
constexpr DWORD kMaxRegistryValueName = 16383;

namespace win {
// The hive files the store uses now (after environment redirection).
CLY_EXPORT std::string UserRegistryFile();
CLY_EXPORT std::string MachineRegistryFile();

// Groups the changes of this thread to the hive of `root`
// (HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE): while the object lives this
// thread holds the hive's exclusive lock, other threads and processes wait,
// and the changes are saved together, in one atomic replacement of the
// file, when it ends (or at Commit). Batches nest. Without the lock the
// changes are saved one by one, as outside a batch.
class CLY_EXPORT RegistryBatch {
public:
    explicit RegistryBatch(HKEY root);
    ~RegistryBatch();
    RegistryBatch(const RegistryBatch&) = delete;
    RegistryBatch& operator=(const RegistryBatch&) = delete;
    // Ends the batch now; false when its changes could not be saved.
    bool Commit();
    // Ends the batch now without saving: its changes (and those of the
    // batches it is nested in) are dropped, and the store reads its file
    // again.
    void Abandon();

private:
    void* hive_ = nullptr;
    bool committed_ = true;
};

// True once after the hive of `root` (HKEY_CURRENT_USER or
// HKEY_LOCAL_MACHINE) was found damaged and set aside, so the program can
// tell the user that it starts from an empty store; false until that
// happens again. Loads the hive first when it was not read yet.
CLY_EXPORT bool TakeDamagedHiveReport(HKEY root);
} // namespace win

// Creates (or opens, when it exists) the key `subKey` (backslash-separated
// path) below `key`. `disposition` (may be null) tells which happened.
CLY_EXPORT LONG RegCreateKeyEx(HKEY key, const char* subKey, DWORD reserved, char* keyClass,
                               DWORD options, REGSAM access, void* security, PHKEY result,
                               DWORD* disposition);
// Opens an existing key; ERROR_FILE_NOT_FOUND when it does not exist. A
// null or empty `subKey` opens a new handle to `key` itself.
CLY_EXPORT LONG RegOpenKeyEx(HKEY key, const char* subKey, DWORD options, REGSAM access,
                             PHKEY result);
CLY_EXPORT LONG RegCloseKey(HKEY key);

// Stores `size` bytes as value `name` (null or "" is the key's default value).
CLY_EXPORT LONG RegSetValueEx(HKEY key, const char* name, DWORD reserved, DWORD type,
                              const BYTE* data, DWORD size);
// Reads value `name`. `type` and `data` may be null; `size` holds the buffer
// size on entry and the value's size on return. ERROR_MORE_DATA when the
// buffer is too small (nothing is copied), ERROR_FILE_NOT_FOUND when there
// is no such value.
CLY_EXPORT LONG RegQueryValueEx(HKEY key, const char* name, DWORD* reserved, DWORD* type,
                                BYTE* data, DWORD* size);
CLY_EXPORT LONG RegDeleteValue(HKEY key, const char* name);

// Subkey `index` (0-based) of `key`: its name into `name` (`nameSize` holds
// the buffer size in characters including the terminating zero on entry,
// the name's length on return). ERROR_NO_MORE_ITEMS past the last one.
CLY_EXPORT LONG RegEnumKeyEx(HKEY key, DWORD index, char* name, DWORD* nameSize,
                             DWORD* reserved, char* keyClass, DWORD* classSize,
                             FILETIME* lastWriteTime);
// Value `index` of `key`, in the order values were first set.
CLY_EXPORT LONG RegEnumValue(HKEY key, DWORD index, char* name, DWORD* nameSize,
                             DWORD* reserved, DWORD* type, BYTE* data, DWORD* dataSize);
// Counts and longest lengths of a key's subkeys and values (any pointer may be null).
CLY_EXPORT LONG RegQueryInfoKey(HKEY key, char* keyClass, DWORD* classSize, DWORD* reserved,
                                DWORD* subKeys, DWORD* maxSubKeyLength, DWORD* maxClassLength,
                                DWORD* values, DWORD* maxValueNameLength,
                                DWORD* maxValueLength, DWORD* securityDescriptor,
                                FILETIME* lastWriteTime);

// Deletes the subkey `subKey` of `key`, which must have no subkeys of its
// own (ERROR_ACCESS_DENIED otherwise), as on Windows.
CLY_EXPORT LONG RegDeleteKey(HKEY key, const char* subKey);
// Deletes `subKey` with all its subkeys and values; with a null `subKey`,
// deletes every subkey and value of `key` itself.
CLY_EXPORT LONG RegDeleteTree(HKEY key, const char* subKey);
// Changes are already on disk; kept for callers that flush explicitly.
CLY_EXPORT LONG RegFlushKey(HKEY key);
