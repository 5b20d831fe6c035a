/*
 * Keeps lists of colours under a name in the current user's registry, next to the built-in default
 * colours and item texts. A scheme built from a name loads itself at once; Save writes the same
 * layout back, and Delete removes it and leaves the object blank. Count and Colors belong together
 * and change only through SetCount, which Load, Delete and assignment all use. ReadCurrentName and
 * WriteCurrentName handle one separate value and touch no scheme object.
 */
#include "app/settings/ClyColorScheme.h"

#include "platform/win/Registry.h"
#include "shared/RegistryPaths.h"

#include <cstdio>

namespace {

// Value names count from 1: index 0 gives "Color1" and index 26 gives "Color27".
std::string ColorValueName(int i) {
    return "Color" + std::to_string(i + 1);
}

// Opens `path` below HKEY_CURRENT_USER; null when it cannot be opened.
HKEY OpenKey(const std::string& path, bool create) {
    // With `create` an existing key is opened and a missing one is made, parents included. The
    // caller closes any key it gets with RegCloseKey.
    HKEY key = nullptr;
    const LONG result =
        create ? RegCreateKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, nullptr,
                                REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr)
               : RegOpenKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key);
    return result == ERROR_SUCCESS ? key : nullptr;
}

bool ReadDword(HKEY key, const std::string& name, DWORD& value) {
    DWORD type = REG_NONE;
    // RegQueryValueEx takes the buffer size here and puts the stored size back, so both it and the
    // type are checked afterwards. `value` counts only when the result is true.
    DWORD size = sizeof value;
    return RegQueryValueEx(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value),
                           &size) == ERROR_SUCCESS &&
           type == REG_DWORD && size == sizeof value;
}

void WriteDword(HKEY key, const std::string& name, DWORD value) {
    RegSetValueEx(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                  sizeof value);
}

} // namespace

const std::array<OWL::TColor, kSchemeColorCount>& ClyDefaultColors() {
    // The order matches ClyColorItemNames: entry 21, black, belongs to "Background" and entry 22,
    // white, to "Graph Components". Reordering one table means reordering the other, and saved
    // schemes use the same positions.
    static const std::array<OWL::TColor, kSchemeColorCount> colors = {{
        {255, 0, 0},   {0, 255, 0},   {0, 0, 255},     {255, 255, 0},   {176, 0, 0},
        {55, 140, 20}, {0, 192, 0},   {255, 0, 0},     {164, 0, 148},   {0, 0, 192},
        {20, 60, 192}, {192, 0, 192}, {128, 128, 255}, {128, 255, 255}, {255, 0, 255},
        {0, 255, 255}, {0, 0, 255},   {0, 255, 255},   {0, 255, 0},     {255, 0, 0},
        {255, 255, 0}, {0, 0, 0},     {255, 255, 255}, {216, 216, 216}, {255, 0, 0},
        {0, 255, 255}, {0, 255, 0},
    }};
    return colors;
}

const std::array<const char*, kSchemeColorCount>& ClyColorItemNames() {
    static const std::array<const char*, kSchemeColorCount> names = {
        "Ant./Post.",
        "Vertical/Slant",
        "Horizontal Rotations",
        "Lateral",
        "Muscle 1",
        "Muscle 2",
        "Muscle 3",
        "Muscle 4",
        "Muscle 5/TMJ-R",
        "Muscle 6",
        "Muscle 7",
        "Muscle 8/TMJ-L",
        "Frontal Rotations",
        "Sag. Rot.",
        "X/Y Sagittal Closing",
        "X/Y Frontal Closing",
        "X/Y Horizontal Closing",
        "X/Y Velocity",
        "X/Y Sagittal Opening",
        "X/Y Frontal Opening",
        "X/Y Horizontal Opening",
        "Background",
        "Graph Components",
        "Summary View",
        "Mastication Opening",
        "Mastication Closing",
        "Mastication Occlusion",
    };
    return names;
}

ClyColorScheme::ClyColorScheme(const std::string& name) : Name(name) {
    Load();
}

ClyColorScheme& ClyColorScheme::operator=(const ClyColorScheme& other) {
    if (this == &other) {
        return *this;
    }
    Name = other.Name;
    // Sizes the array before the copy loop; each scheme owns its own array, so later changes to
    // one do not reach the other.
    SetCount(other.Count);
    for (int i = 0; i < Count; ++i) {
        Colors[static_cast<std::size_t>(i)] = other.Colors[static_cast<std::size_t>(i)];
    }
    return *this;
}

void ClyColorScheme::SetCount(int count) {
    if (count == Count) {
        return;
    }
    // A negative count is treated as 0, which releases the array.
    Count = count > 0 ? count : 0;
    Colors = Count ? std::make_unique<OWL::TColor[]>(static_cast<std::size_t>(Count)) : nullptr;
}

std::string ClyColorScheme::SchemesKey() {
    return RegistryRootKey + ColorSchemesSubKey;
}

bool ClyColorScheme::Load() {
    SetCount(0);
    HKEY key = Name.empty() ? nullptr : OpenKey(SchemesKey() + "\\" + Name, false);
    if (!key) {
        return true;
    }
    bool complete = false;
    DWORD count = 0;
    // A count beyond any sensible table is a damaged entry, not an
    // allocation to attempt.
    if (ReadDword(key, "Count", count) && count <= 4096) {
        SetCount(static_cast<int>(count));
        complete = true;
        for (int i = 0; i < Count; ++i) {
            DWORD value = 0;
            // One unreadable value ends the loop but keeps Count. With a count of 27 and "Color5"
            // missing, items 0 to 3 are loaded, items 4 to 26 stay black and the result is false.
            if (!ReadDword(key, ColorValueName(i), value)) {
                complete = false;
                break;
            }
            Colors[static_cast<std::size_t>(i)] = OWL::TColor(static_cast<COLORREF>(value));
        }
    }
    RegCloseKey(key);
    return complete;
}

void ClyColorScheme::Save() const {
    if (Name.empty()) {
        return;
    }
    HKEY key = OpenKey(SchemesKey() + "\\" + Name, true);
    if (!key) {
        return;
    }
    // Values left from an earlier, longer save stay in the subkey, but Load reads no further than
    // this count.
    WriteDword(key, "Count", static_cast<DWORD>(Count));
    for (int i = 0; i < Count; ++i) {
        WriteDword(key, ColorValueName(i), Colors[static_cast<std::size_t>(i)].GetValue());
    }
    RegCloseKey(key);
}

void ClyColorScheme::Delete() {
    // Without a name the path would be the ColorSchemes key itself, and the tree deletion must not
    // be aimed at that.
    if (!Name.empty()) {
        RegDeleteTree(HKEY_CURRENT_USER, (SchemesKey() + "\\" + Name).c_str());
    }
    Name.clear();
    SetCount(0);
}

std::string ClyColorScheme::ReadCurrentName() {
    HKEY key = OpenKey(SchemesKey(), false);
    if (!key) {
        return {};
    }
    char buffer[261] = {};
    // One byte of the zeroed buffer is held back, because a registry string may be stored without
    // its terminator. A name longer than 260 bytes fails to read and gives "".
    DWORD size = sizeof buffer - 1;
    DWORD type = REG_NONE;
    const LONG result =
        RegQueryValueEx(key, "Current", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    return result == ERROR_SUCCESS && type == REG_SZ ? std::string(buffer) : std::string();
}

void ClyColorScheme::WriteCurrentName(const std::string& name) {
    HKEY key = OpenKey(SchemesKey(), true);
    if (!key) {
        return;
    }
    // The size of a REG_SZ value includes the terminating null, hence the + 1.
    RegSetValueEx(key, "Current", 0, REG_SZ, reinterpret_cast<const BYTE*>(name.c_str()),
                  static_cast<DWORD>(name.size() + 1));
    RegCloseKey(key);
}
