/*
 * Wraps registry handles in an owning object that closes them, reads and writes text and integer
 * values through it, and copies whole key trees. Open and Create report failure by returning an
 * object without a handle; reads on it then give no value and writes give ERROR_INVALID_HANDLE.
 * CopyKeyContents works on raw handles and uses the wrapper to walk the subkeys.
 */
#include "app/patients/RegistryKey.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace calyra {

RegistryKey::~RegistryKey() {
    if (key_)
        RegCloseKey(key_);
}

// The source is left without a handle, so only one of the two objects closes it.
RegistryKey::RegistryKey(RegistryKey&& other) noexcept : key_(std::exchange(other.key_, nullptr)) {}

RegistryKey& RegistryKey::operator=(RegistryKey&& other) noexcept {
    // Without this test, a self-move would close the handle and then keep it.
    if (this != &other) {
        if (key_)
            RegCloseKey(key_);
        key_ = std::exchange(other.key_, nullptr);
    }
    return *this;
}

RegistryKey RegistryKey::Open(HKEY root, const std::string& path, bool writable) {
    HKEY key = nullptr;
    const REGSAM access = writable ? (KEY_READ | KEY_WRITE) : KEY_READ;
    if (RegOpenKeyEx(root, path.c_str(), 0, access, &key) != ERROR_SUCCESS)
        return RegistryKey();
    return RegistryKey(key);
}

RegistryKey RegistryKey::Create(HKEY root, const std::string& path) {
    HKEY key = nullptr;
    if (RegCreateKeyEx(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                       KEY_READ | KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return RegistryKey();
    return RegistryKey(key);
}

std::optional<std::string> RegistryKey::ReadString(const char* name) const {
    if (!key_)
        return std::nullopt;
    DWORD type = 0;
    DWORD size = 0;
    // The first call passes no buffer and only asks for type and size; values of another type than
    // REG_SZ count as absent.
    if (RegQueryValueEx(key_, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        return std::nullopt;
    std::string text(size, '\0');
    if (size > 0 && RegQueryValueEx(key_, name, nullptr, &type,
                                    reinterpret_cast<BYTE*>(text.data()), &size) != ERROR_SUCCESS)
        return std::nullopt;
    // The second call may report fewer bytes than the first if the value changed in between.
    text.resize(std::min<std::size_t>(size, text.size()));
    // Stored texts carry their terminating zero.
    const std::size_t end = text.find('\0');
    // "abc" is stored as 4 bytes and comes back with length 3; anything after the first zero is
    // dropped.
    if (end != std::string::npos)
        text.resize(end);
    return text;
}

std::optional<int> RegistryKey::ReadInteger(const char* name) const {
    if (!key_)
        return std::nullopt;
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof value;
    if (RegQueryValueEx(key_, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof value)
        return std::nullopt;
    // Values above the int range come back negative, 0xFFFFFFFF as -1, which mirrors the cast in
    // WriteInteger.
    return static_cast<int>(value);
}

LONG RegistryKey::WriteString(const char* name, const std::string& value) const {
    if (!key_)
        return ERROR_INVALID_HANDLE;
    // The extra byte is the terminating zero, which belongs to the stored size of a REG_SZ value.
    return RegSetValueEx(key_, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                         static_cast<DWORD>(value.size() + 1));
}

LONG RegistryKey::WriteInteger(const char* name, int value) const {
    if (!key_)
        return ERROR_INVALID_HANDLE;
    const DWORD data = static_cast<DWORD>(value);
    return RegSetValueEx(key_, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data),
                         sizeof data);
}

bool RegistryKey::HasSubKey(const std::string& name) const {
    return key_ && Open(key_, name, false).IsOpen();
}

std::vector<std::string> RegistryKey::SubKeyNames() const {
    std::vector<std::string> names;
    if (!key_)
        return names;
    char name[kMaxRegistryKeyName + 1];
    for (DWORD index = 0;; ++index) {
        // Reset in each round, because the call replaces the buffer size with the length of the
        // name it found.
        DWORD size = sizeof name;
        if (RegEnumKeyEx(key_, index, name, &size, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        names.emplace_back(name, size);
    }
    return names;
}

// Copies the values first, then each subkey by recursion. A failed item makes the result false but
// does not undo what was copied, and the remaining items are still tried where possible. Values
// already in `to` under other names stay.
bool CopyKeyContents(HKEY from, HKEY to) {
    bool ok = true;
    std::vector<char> name(kMaxRegistryValueName + 1);
    std::vector<BYTE> data;
    for (DWORD index = 0;; ++index) {
        DWORD nameSize = static_cast<DWORD>(name.size());
        DWORD type = 0;
        DWORD dataSize = 0;
        // This pass only learns the data size, so that the buffer can be fitted before the same
        // index is read again.
        LONG result = RegEnumValue(from, index, name.data(), &nameSize, nullptr, &type, nullptr,
                                   &dataSize);
        if (result == ERROR_NO_MORE_ITEMS)
            break;
        if (result != ERROR_SUCCESS && result != ERROR_MORE_DATA) {
            ok = false;
            break;
        }
        data.assign(dataSize, 0);
        // The sizing call overwrote the name size, so the full capacity is restored for the second
        // read.
        nameSize = static_cast<DWORD>(name.size());
        result = RegEnumValue(from, index, name.data(), &nameSize, nullptr, &type, data.data(),
                              &dataSize);
        if (result != ERROR_SUCCESS ||
            RegSetValueEx(to, name.data(), 0, type, data.data(), dataSize) != ERROR_SUCCESS)
            ok = false;
    }
    // The empty path opens `from` itself again, giving `source` a handle to own while the caller
    // keeps its own.
    const RegistryKey source = RegistryKey::Open(from, "", false);
    for (const std::string& sub : source.SubKeyNames()) {
        const RegistryKey child = RegistryKey::Open(from, sub, false);
        const RegistryKey target = RegistryKey::Create(to, sub);
        if (!child.IsOpen() || !target.IsOpen() ||
            !CopyKeyContents(child.Handle(), target.Handle()))
            ok = false;
    }
    return ok;
}

std::string RegistryErrorText(LONG error) {
    switch (error) {
    case ERROR_ACCESS_DENIED:
        return "Access is denied.";
    case ERROR_FILE_NOT_FOUND:
        return "The system cannot find the file specified.";
    case ERROR_CANTWRITE:
        return "The configuration registry key could not be written.";
    case ERROR_BADDB:
        return "The configuration registry database is corrupt.";
    default:
        // Other codes show as their number: ERROR_INVALID_HANDLE, returned for writes without an
        // open key, reads "Registry error 6."
        return "Registry error " + std::to_string(error) + ".";
    }
}

} // namespace calyra
