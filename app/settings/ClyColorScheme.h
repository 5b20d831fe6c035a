#pragma once

// Named colour schemes of the 27 graph colours, kept per user below the
// program key's "\ColorSchemes": one subkey per scheme with "Count" and
// "Color1" ... "Color<Count>" (REG_DWORD COLORREF values, item 0 first).
// The value "Current" of that key names the scheme in use.

#include "platform/win/WinGdiTypes.h"

#include <array>
#include <memory>
#include <string>

constexpr int kSchemeColorCount = 27;

// The program's default colour table ("Classic") and the texts of the 27
// colour items as the colour dialog lists them.
const std::array<OWL::TColor, kSchemeColorCount>& ClyDefaultColors();
const std::array<const char*, kSchemeColorCount>& ClyColorItemNames();

class ClyColorScheme {
public:
    // An empty scheme: no name, no colours.
    ClyColorScheme() = default;
    // The scheme `name` as stored (no colours when there is none).
    explicit ClyColorScheme(const std::string& name);
    virtual ~ClyColorScheme() = default;
    ClyColorScheme(const ClyColorScheme& other) { *this = other; }
    // Copies the name and the colours; the array is made anew only when
    // the counts differ.
    ClyColorScheme& operator=(const ClyColorScheme& other);

    const std::string& GetName() const { return Name; }
    void SetName(const std::string& name) { Name = name; }
    int GetCount() const { return Count; }
    // A different count drops the colours and makes `count` new (black) ones.
    void SetCount(int count);
    // Colour i, 0 <= i < GetCount().
    OWL::TColor& Color(int i) { return Colors[static_cast<std::size_t>(i)]; }
    OWL::TColor Color(int i) const { return Colors[static_cast<std::size_t>(i)]; }
    // The array itself, for tests that tell whether it was made anew.
    const OWL::TColor* Data() const { return Colors.get(); }

    // Reads the scheme's subkey. False when a value is missing or of
    // another type (the colours read so far stay); true otherwise, also
    // when there is no such subkey (the scheme then has no colours).
    bool Load();
    // Writes "Count" and the colours; a scheme without a name is not saved.
    // Errors are not reported.
    void Save() const;
    // Removes the subkey and empties the scheme.
    void Delete();

    // The ColorSchemes key below HKEY_CURRENT_USER.
    static std::string SchemesKey();
    // The "Current" value of the ColorSchemes key ("" when there is none);
    // WriteCurrentName creates the key when missing.
    static std::string ReadCurrentName();
    static void WriteCurrentName(const std::string& name);

private:
    std::string Name;
    int Count = 0;
    std::unique_ptr<OWL::TColor[]> Colors;
};
