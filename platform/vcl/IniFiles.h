#pragma once

// The ini-style settings store: sections of named keys, read with a default
// that answers for a missing key, written one key at a time.
//
// TCustomIniFile is the interface the settings, presets and print templates
// read and write themselves through. Two forms implement it:
//   TRegistryIniFile  a registry key that stands for an INI file: each
//                     section is a sub-key, each key a named value
//                     (integers REG_DWORD, texts REG_SZ, floating-point
//                     numbers 8-byte IEEE doubles in REG_BINARY);
//   TIniFile          a text file of "key=value" lines under "[section]"
//                     headers, numbers as decimal text.
// Section and key names compare without regard to case in both forms.
// Texts are narrow code page 1252 bytes, stored as given.
//
// Reads never fail: a missing or unreadable key answers its default.
// Writes that cannot be stored throw EIniFileException; its message names
// the section and key, never the value (settings hold passwords).

#include "platform/win/Registry.h"
#include "shared/Export.h"

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace VCL {

class CLY_EXPORT EIniFileException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CLY_EXPORT TCustomIniFile {
public:
    explicit TCustomIniFile(std::string fileName) : FileName(std::move(fileName)) {}
    virtual ~TCustomIniFile() = default;
    TCustomIniFile(const TCustomIniFile&) = delete;
    TCustomIniFile& operator=(const TCustomIniFile&) = delete;

    // The file or registry key path the store stands for.
    const std::string& GetFileName() const { return FileName; }

    virtual std::string ReadString(const std::string& section, const std::string& ident,
                                   const std::string& defaultValue) = 0;
    // A value that is not a whole decimal number in range answers the default.
    virtual int ReadInteger(const std::string& section, const std::string& ident, int defaultValue);
    // A value that is not a decimal number answers the default.
    virtual double ReadFloat(const std::string& section, const std::string& ident,
                             double defaultValue);

    virtual void WriteString(const std::string& section, const std::string& ident,
                             const std::string& value) = 0;
    virtual void WriteInteger(const std::string& section, const std::string& ident, int value);
    virtual void WriteFloat(const std::string& section, const std::string& ident, double value);

    // Removes the section with all its keys; a missing section is no error.
    virtual void EraseSection(const std::string& section) = 0;

private:
    std::string FileName;
};

// The registry form: the key `keyPath` below `root`.
class CLY_EXPORT TRegistryIniFile : public TCustomIniFile {
public:
    // With write access in `access` (KEY_WRITE, KEY_ALL_ACCESS) the key is
    // created when missing; otherwise only an existing key is opened. When
    // the key cannot be opened every read answers its default and every
    // write throws.
    explicit TRegistryIniFile(const std::string& keyPath, REGSAM access = KEY_ALL_ACCESS,
                              HKEY root = HKEY_CURRENT_USER);
    ~TRegistryIniFile() override;

    // Whether the key was opened.
    bool IsOpen() const { return Key != nullptr; }

    // Section and key names holding a NUL are refused: reads answer the
    // default, writes throw.

    // REG_SZ as stored; a REG_DWORD as its decimal text.
    std::string ReadString(const std::string& section, const std::string& ident,
                           const std::string& defaultValue) override;
    // REG_DWORD as stored; REG_SZ as decimal text.
    int ReadInteger(const std::string& section, const std::string& ident, int defaultValue) override;
    // An 8-byte REG_BINARY as a double; REG_SZ as decimal text.
    double ReadFloat(const std::string& section, const std::string& ident,
                     double defaultValue) override;

    void WriteString(const std::string& section, const std::string& ident,
                     const std::string& value) override;
    void WriteInteger(const std::string& section, const std::string& ident, int value) override;
    void WriteFloat(const std::string& section, const std::string& ident, double value) override;

    void EraseSection(const std::string& section) override;

private:
    struct RawValue {
        bool found = false;
        DWORD type = REG_NONE;
        std::vector<BYTE> data;
    };
    RawValue Query(const std::string& section, const std::string& ident) const;
    void Set(const std::string& section, const std::string& ident, DWORD type, const BYTE* data,
             DWORD size);

    HKEY Key = nullptr;
};

// The file form. The file is read when the object is made; a missing or
// unreadable file reads as empty, and lines that are not a section header
// or a "key=value" pair are skipped. Each write rewrites the whole file
// atomically (a temporary file in the same folder, flushed, then renamed
// over it), keeping its other lines, comments included, as they were.
class CLY_EXPORT TIniFile : public TCustomIniFile {
public:
    explicit TIniFile(const std::string& fileName);

    std::string ReadString(const std::string& section, const std::string& ident,
                           const std::string& defaultValue) override;
    // A line feed in a section, key or value, "=" in a key and "]" in a
    // section name would change the file's structure: they throw.
    void WriteString(const std::string& section, const std::string& ident,
                     const std::string& value) override;
    void EraseSection(const std::string& section) override;

    // The file's section names in file order, each once (the first
    // spelling), and the key names of one section likewise. A section
    // without a name ("[]") and a key without one ("=value") are left out:
    // no write could make them.
    std::vector<std::string> ReadSections() const;
    std::vector<std::string> ReadSection(const std::string& section) const;

private:
    // Index of the header line of `section`, or Lines.size() when missing.
    std::size_t FindSection(const std::string& section) const;
    // One past the last line that belongs to the section whose header is at `header`.
    std::size_t SectionEnd(std::size_t header) const;
    // Index of the line of `ident` inside the section at `header`, or Lines.size().
    std::size_t FindKey(std::size_t header, const std::string& ident) const;
    void Save(const std::vector<std::string>& lines) const;

    std::vector<std::string> Lines;
};

} // namespace VCL
