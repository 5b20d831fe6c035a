#pragma once

// An open registry key that closes itself, with the typed reads and writes
// the database settings and lists need. Reads report failure instead of
// throwing: every caller keeps its own default when a value is missing or
// of another type.

#include "platform/win/Registry.h"

#include <optional>
#include <string>
#include <vector>

namespace calyra {

class RegistryKey {
public:
    RegistryKey() = default;
    ~RegistryKey();
    RegistryKey(RegistryKey&& other) noexcept;
    RegistryKey& operator=(RegistryKey&& other) noexcept;
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    // Opens an existing key (read-only or read and write); no key when it
    // does not exist or cannot be opened.
    static RegistryKey Open(HKEY root, const std::string& path, bool writable);
    // Opens the key with read and write access, creating it when missing.
    static RegistryKey Create(HKEY root, const std::string& path);

    bool IsOpen() const { return key_ != nullptr; }
    HKEY Handle() const { return key_; }

    // A REG_SZ value; nothing when it is missing or of another type.
    std::optional<std::string> ReadString(const char* name) const;
    // A REG_DWORD value; nothing when it is missing or of another type.
    std::optional<int> ReadInteger(const char* name) const;
    LONG WriteString(const char* name, const std::string& value) const;
    LONG WriteInteger(const char* name, int value) const;

    bool HasSubKey(const std::string& name) const;
    // Names of the sub-keys in the order the registry enumerates them.
    std::vector<std::string> SubKeyNames() const;

private:
    explicit RegistryKey(HKEY key) : key_(key) {}
    HKEY key_ = nullptr;
};

// Copies every value and sub-key of `from` into `to` (values of the same
// name are replaced). False when anything could not be read or written.
bool CopyKeyContents(HKEY from, HKEY to);

// Describes a registry error code for a message box.
std::string RegistryErrorText(LONG error);

} // namespace calyra
