/*
 * Stores named settings in two forms, as values below a registry key or as lines of a text file,
 * with numbers converted to and from text by shared helpers. In the registry form every read goes
 * through Query and every value write through Set, which open the section's sub-key for that one
 * call. The file form parses its text once into lines and answers reads from them. A write there
 * edits a copy of the lines, saves it, and only then makes it the current state, so memory and
 * disk agree even when saving throws.
 */
#include "platform/vcl/IniFiles.h"

#include "platform/win/AtomicFile.h"
#include "platform/win/Cp1252.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/stat.h>

namespace VCL {

namespace {

// Strips spaces and tabs only. The result is a view into the caller's text, so it must not outlive
// that text.
std::string_view Trim(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// A leading "+" is accepted; from_chars takes only "-".
std::string_view NumberText(std::string_view text) {
    text = Trim(text);
    // The sign is dropped only when something other than "-" follows: "+5" becomes "5", while
    // "+-5" and a lone "+" keep their plus and are then refused by from_chars.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-') {
        text.remove_prefix(1);
    }
    return text;
}

// The whole text (blanks around it aside) as a decimal number; false when
// it is something else or out of range.
bool ParseInteger(std::string_view text, int& value) {
    text = NumberText(text);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Requiring the parse to end at the end of the text refuses "12abc", for which from_chars
    // itself reports success after "12". In that case `value` has already been set to 12, so
    // callers may use it only when the result is true.
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// Likewise for a finite floating-point number ("nan" and "inf" are no numbers here).
bool ParseFloat(std::string_view text, double& value) {
    text = NumberText(text);
    double parsed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        !std::isfinite(parsed)) {
        return false;
    }
    // Assigned only after all checks, so a refused text leaves the caller's variable as it was.
    value = parsed;
    return true;
}

// The shortest decimal text that reads back as the same double.
std::string FormatFloat(double value) {
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : std::string("0");
}

// Names a setting in error messages, for example "[Main] Width".
std::string Where(const std::string& section, const std::string& ident) {
    return "[" + section + "] " + ident;
}

// Lines end at a line feed (a carriage return before it belongs to the
// line end): only a line feed can break a key or value apart.
bool HasLineBreak(const std::string& text) { return text.find('\n') != std::string::npos; }

// A NUL would cut a section or key name short in the registry's C strings:
// such a name would read or write another key than the one asked for.
bool HasNul(const std::string& text) { return text.find('\0') != std::string::npos; }

} // namespace

// ---------------------------------------------------------------------------
// TCustomIniFile: numbers through their text.

int TCustomIniFile::ReadInteger(const std::string& section, const std::string& ident,
                                int defaultValue) {
    int value = 0;
    // The empty default makes a missing key look like an empty text. ParseInteger refuses that, so
    // missing, empty and malformed values all lead to `defaultValue`.
    return ParseInteger(ReadString(section, ident, std::string()), value) ? value : defaultValue;
}

double TCustomIniFile::ReadFloat(const std::string& section, const std::string& ident,
                                 double defaultValue) {
    double value = 0;
    // Works as ReadInteger does: an empty text stands for a missing key and fails to parse.
    return ParseFloat(ReadString(section, ident, std::string()), value) ? value : defaultValue;
}

void TCustomIniFile::WriteInteger(const std::string& section, const std::string& ident, int value) {
    WriteString(section, ident, std::to_string(value));
}

void TCustomIniFile::WriteFloat(const std::string& section, const std::string& ident, double value) {
    WriteString(section, ident, FormatFloat(value));
}

// ---------------------------------------------------------------------------
// TRegistryIniFile

TRegistryIniFile::TRegistryIniFile(const std::string& keyPath, REGSAM access, HKEY root)
    : TCustomIniFile(keyPath) {
    // Either right is enough to choose creation. RegCreateKeyEx opens the key when it already
    // exists, so nothing stored in it is lost.
    const bool write = (access & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY)) != 0;
    HKEY key = nullptr;
    const LONG result =
        write ? RegCreateKeyEx(root, keyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access,
                               nullptr, &key, nullptr)
              : RegOpenKeyEx(root, keyPath.c_str(), 0, access, &key);
    // On failure Key stays null instead of an exception being thrown; the other methods test it
    // before using the key.
    if (result == ERROR_SUCCESS) {
        Key = key;
    }
}

TRegistryIniFile::~TRegistryIniFile() {
    if (Key) {
        RegCloseKey(Key);
    }
}

TRegistryIniFile::RawValue TRegistryIniFile::Query(const std::string& section,
                                                   const std::string& ident) const {
    // `found` stays false on every early exit, which the read methods turn into their default.
    RawValue raw;
    HKEY sectionKey = nullptr;
    if (HasNul(section) || HasNul(ident)) {
        return raw;
    }
    if (!Key || RegOpenKeyEx(Key, section.c_str(), 0, KEY_READ, &sectionKey) != ERROR_SUCCESS) {
        return raw;
    }
    // The value may change size between the two calls when another process
    // writes it: ask again until it fits.
    for (int attempt = 0; attempt < 4; ++attempt) {
        DWORD size = 0;
        // Called without a buffer, this only reports the type and the size in bytes, and it ends
        // the loop when the value does not exist.
        if (RegQueryValueEx(sectionKey, ident.c_str(), nullptr, &raw.type, nullptr, &size) !=
            ERROR_SUCCESS) {
            break;
        }
        raw.data.resize(size);
        // `size` goes in as the room in the buffer and comes back as the bytes delivered. A value
        // that grew since the first call gives ERROR_MORE_DATA and starts another round; after
        // four such rounds it counts as not found.
        const LONG result = RegQueryValueEx(sectionKey, ident.c_str(), nullptr, &raw.type,
                                            raw.data.data(), &size);
        if (result == ERROR_SUCCESS) {
            // The value may have shrunk between the calls, so the buffer is cut to what was really
            // delivered.
            raw.data.resize(size);
            raw.found = true;
            break;
        }
        if (result != ERROR_MORE_DATA) {
            break;
        }
    }
    RegCloseKey(sectionKey);
    return raw;
}

void TRegistryIniFile::Set(const std::string& section, const std::string& ident, DWORD type,
                           const BYTE* data, DWORD size) {
    if (HasNul(section) || HasNul(ident)) {
        throw EIniFileException("The setting " + Where(section, ident) +
                                " has a name that cannot be stored");
    }
    HKEY sectionKey = nullptr;
    // Creates the section's sub-key when it is missing and opens it otherwise, so a first write
    // needs no separate step to make the section.
    if (!Key || RegCreateKeyEx(Key, section.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                               KEY_ALL_ACCESS, nullptr, &sectionKey, nullptr) != ERROR_SUCCESS) {
        throw EIniFileException("Unable to create the settings section " + Where(section, ident));
    }
    const LONG result = RegSetValueEx(sectionKey, ident.c_str(), 0, type, data, size);
    // Closed before the result is examined, so that the throw below cannot leave the handle open.
    RegCloseKey(sectionKey);
    if (result != ERROR_SUCCESS) {
        throw EIniFileException("Unable to store the setting " + Where(section, ident));
    }
}

std::string TRegistryIniFile::ReadString(const std::string& section, const std::string& ident,
                                         const std::string& defaultValue) {
    const RawValue raw = Query(section, ident);
    if (!raw.found) {
        return defaultValue;
    }
    if (raw.type == REG_SZ || raw.type == REG_EXPAND_SZ) {
        // The text ends at its first NUL, as a C string read from it would.
        const char* text = reinterpret_cast<const char*>(raw.data.data());
        // Registry text need not be stored with an ending NUL, so the search for one is bounded by
        // the size of the data. REG_EXPAND_SZ text comes back with its environment references
        // unexpanded.
        return std::string(text, strnlen(text, raw.data.size()));
    }
    if (raw.type == REG_DWORD && raw.data.size() == sizeof(DWORD)) {
        DWORD value = 0;
        std::memcpy(&value, raw.data.data(), sizeof value);
        // Going through int restores the sign that WriteInteger stored: 0xFFFFFFFF reads as "-1",
        // not as "4294967295".
        return std::to_string(static_cast<int>(value));
    }
    return defaultValue;
}

int TRegistryIniFile::ReadInteger(const std::string& section, const std::string& ident,
                                  int defaultValue) {
    const RawValue raw = Query(section, ident);
    if (!raw.found) {
        return defaultValue;
    }
    // A REG_DWORD of another length than four bytes is treated as unreadable, because the copy
    // below reads exactly that many.
    if (raw.type == REG_DWORD && raw.data.size() == sizeof(DWORD)) {
        DWORD value = 0;
        std::memcpy(&value, raw.data.data(), sizeof value);
        return static_cast<int>(value);
    }
    // Numbers kept as text are accepted too, under the same rules as in the file form: " +12 "
    // gives 12, "12px" the default.
    if (raw.type == REG_SZ || raw.type == REG_EXPAND_SZ) {
        const char* text = reinterpret_cast<const char*>(raw.data.data());
        int value = 0;
        return ParseInteger(std::string_view(text, strnlen(text, raw.data.size())), value)
                   ? value
                   : defaultValue;
    }
    return defaultValue;
}

double TRegistryIniFile::ReadFloat(const std::string& section, const std::string& ident,
                                   double defaultValue) {
    const RawValue raw = Query(section, ident);
    if (!raw.found) {
        return defaultValue;
    }
    // Eight bytes of any content form some double, so the type and length are checked first and
    // infinities and NaN are turned into the default afterwards.
    if (raw.type == REG_BINARY && raw.data.size() == sizeof(double)) {
        double value = 0;
        std::memcpy(&value, raw.data.data(), sizeof value);
        return std::isfinite(value) ? value : defaultValue;
    }
    if (raw.type == REG_SZ || raw.type == REG_EXPAND_SZ) {
        const char* text = reinterpret_cast<const char*>(raw.data.data());
        double value = 0;
        return ParseFloat(std::string_view(text, strnlen(text, raw.data.size())), value)
                   ? value
                   : defaultValue;
    }
    return defaultValue;
}

void TRegistryIniFile::WriteString(const std::string& section, const std::string& ident,
                                   const std::string& value) {
    // The ending NUL is counted in the stored size, as REG_SZ expects: "abc" is stored as four
    // bytes.
    Set(section, ident, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
        static_cast<DWORD>(value.size() + 1));
}

void TRegistryIniFile::WriteInteger(const std::string& section, const std::string& ident,
                                    int value) {
    // The bit pattern is kept, so -1 is stored as 0xFFFFFFFF and ReadInteger's cast gives -1 back.
    const DWORD data = static_cast<DWORD>(value);
    Set(section, ident, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data);
}

void TRegistryIniFile::WriteFloat(const std::string& section, const std::string& ident,
                                  double value) {
    // The double's bytes are stored as they lie in memory, which avoids rounding through text;
    // ReadFloat copies them back unchanged.
    Set(section, ident, REG_BINARY, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

void TRegistryIniFile::EraseSection(const std::string& section) {
    if (!Key || HasNul(section)) {
        throw EIniFileException("Unable to erase the settings section [" + section + "]");
    }
    // Deletes the sub-key with everything below it. Not finding it counts as success, since the
    // section is gone either way.
    const LONG result = RegDeleteTree(Key, section.c_str());
    if (result != ERROR_SUCCESS && result != ERROR_FILE_NOT_FOUND) {
        throw EIniFileException("Unable to erase the settings section [" + section + "]");
    }
}

// ---------------------------------------------------------------------------
// TIniFile

namespace {

// The section name of a header line ("[name]", blanks allowed around it),
// or false when the line is no header. A header without its "]" runs to
// the end of the line.
bool HeaderName(std::string_view line, std::string_view& name) {
    line = Trim(line);
    if (line.empty() || line.front() != '[') {
        return false;
    }
    line.remove_prefix(1);
    const auto close = line.find(']');
    // Text after the "]" is ignored and blanks inside the brackets are dropped, so "[ Main ] note"
    // gives "Main". "[]" is still a header, with an empty name, and therefore ends the section
    // before it.
    name = Trim(close == std::string_view::npos ? line : line.substr(0, close));
    return true;
}

// The key of a "key=value" line, or false for a line without "=" and for
// comments.
bool KeyName(std::string_view line, std::string_view& key) {
    const std::string_view trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() == ';') {
        return false;
    }
    // The first "=" divides the line: "Path=a=b" has the key "Path" and the value "a=b". A line
    // such as "=b" returns true with an empty key, which callers that list keys must skip.
    const auto equals = trimmed.find('=');
    if (equals == std::string_view::npos) {
        return false;
    }
    key = Trim(trimmed.substr(0, equals));
    return true;
}

// Meant for a line that KeyName has accepted. Without an "=", find gives npos, adding 1 wraps it
// to 0, and the whole line would come back as the value.
std::string_view ValueOf(std::string_view line) {
    return Trim(line.substr(line.find('=') + 1));
}

} // namespace

TIniFile::TIniFile(const std::string& fileName) : TCustomIniFile(fileName) {
    // Binary mode hands over the bytes unchanged; line ends are taken off below.
    std::ifstream in(fileName, std::ios::binary);
    if (!in) {
        return;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t start = 0;
    // A UTF-8 byte order mark written by an editor is not part of the first line.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        start = 3;
    }
    // A line feed at the very end adds no empty line, because `start` then equals the size:
    // "a\nb\n" gives two lines. Empty lines in between are kept, so that Save can write them back.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        // Only the one carriage return of the line end is removed. Save ends each line with
        // "\r\n", so a file with bare line feeds gets the other line ends at its first write.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        Lines.push_back(std::move(line));
        start = end + 1;
    }
}

std::vector<std::string> TIniFile::ReadSections() const {
    std::vector<std::string> names;
    for (const auto& line : Lines) {
        std::string_view name;
        if (!HeaderName(line, name) || name.empty()) {
            continue;
        }
        // A header may occur again in another case: "[Main]" followed by "[MAIN]" lists only
        // "Main".
        const bool known = std::any_of(names.begin(), names.end(), [&](const std::string& n) {
            return win::Cp1252EqualNoCase(n, name);
        });
        if (!known) {
            names.emplace_back(name);
        }
    }
    return names;
}

std::vector<std::string> TIniFile::ReadSection(const std::string& section) const {
    std::vector<std::string> keys;
    const std::size_t header = FindSection(section);
    if (header == Lines.size()) {
        return keys;
    }
    const std::size_t end = SectionEnd(header);
    // Lists the first block with that name only, the same one ReadString looks in, so a key that
    // appears only in a later block of the same name is not listed.
    for (std::size_t i = header + 1; i < end; ++i) {
        std::string_view key;
        if (!KeyName(Lines[i], key) || key.empty()) {
            continue;
        }
        const bool known = std::any_of(keys.begin(), keys.end(), [&](const std::string& k) {
            return win::Cp1252EqualNoCase(k, key);
        });
        if (!known) {
            keys.emplace_back(key);
        }
    }
    return keys;
}

// The first matching header wins, and blanks around the name asked for do not count.
std::size_t TIniFile::FindSection(const std::string& section) const {
    for (std::size_t i = 0; i < Lines.size(); ++i) {
        std::string_view name;
        if (HeaderName(Lines[i], name) && win::Cp1252EqualNoCase(name, Trim(section))) {
            return i;
        }
    }
    return Lines.size();
}

std::size_t TIniFile::SectionEnd(std::size_t header) const {
    std::size_t i = header + 1;
    std::string_view name;
    // Any header ends the section, even one that repeats its name; the last section runs to the
    // end of the lines.
    while (i < Lines.size() && !HeaderName(Lines[i], name)) {
        ++i;
    }
    return i;
}

std::size_t TIniFile::FindKey(std::size_t header, const std::string& ident) const {
    const std::size_t end = SectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i) {
        std::string_view key;
        // With a key given twice, the first line answers. Failure is reported as Lines.size(), not
        // as the section's end, so callers compare with that.
        if (KeyName(Lines[i], key) && win::Cp1252EqualNoCase(key, Trim(ident))) {
            return i;
        }
    }
    return Lines.size();
}

std::string TIniFile::ReadString(const std::string& section, const std::string& ident,
                                 const std::string& defaultValue) {
    const std::size_t header = FindSection(section);
    if (header == Lines.size()) {
        return defaultValue;
    }
    const std::size_t line = FindKey(header, ident);
    return line == Lines.size() ? defaultValue : std::string(ValueOf(Lines[line]));
}

void TIniFile::WriteString(const std::string& section, const std::string& ident,
                           const std::string& value) {
    const std::string name(Trim(section));
    const std::string key(Trim(ident));
    // The emptiness tests must come first, since key.front() needs a character. A key starting
    // with ";" would read back as a comment and one starting with "[" as a header.
    if (name.empty() || key.empty() || HasLineBreak(section) || HasLineBreak(ident) ||
        HasLineBreak(value) || section.find(']') != std::string::npos ||
        ident.find('=') != std::string::npos || key.front() == ';' || key.front() == '[') {
        throw EIniFileException("The setting " + Where(section, ident) +
                                " cannot be stored in an INI file");
    }
    std::vector<std::string> lines = Lines;
    const std::string entry = key + "=" + value;
    const std::size_t header = FindSection(name);
    if (header == Lines.size()) {
        // A blank line sets the new section apart, unless the file is empty or already ends with
        // one.
        if (!lines.empty() && !Trim(lines.back()).empty()) {
            lines.emplace_back();
        }
        lines.push_back("[" + name + "]");
        lines.push_back(entry);
    } else if (const std::size_t line = FindKey(header, key); line != Lines.size()) {
        // The whole line is replaced, so the key takes the spelling of this call: writing "WIDTH"
        // over "Width=1" changes the name in the file too.
        lines[line] = entry;
    } else {
        // After the section's last non-blank line, so the blank line that
        // separates it from the next section stays in place.
        std::size_t at = SectionEnd(header);
        // For "[A]", "x=1", "", "[B]" the section ends at index 3; the blank line moves `at` back
        // to 2, and the entry lands right after "x=1". The lower bound keeps it below the header
        // when the section has only blank lines.
        while (at > header + 1 && Trim(lines[at - 1]).empty()) {
            --at;
        }
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), entry);
    }
    // Save throws on failure, and Lines must then still hold the old state, so it is replaced only
    // afterwards.
    Save(lines);
    Lines = std::move(lines);
}

void TIniFile::EraseSection(const std::string& section) {
    std::vector<std::string> lines = Lines;
    bool erased = false;
    // Goes through all headers instead of stopping at the first match: a later block of the same
    // name would otherwise become the first one, and its keys would start to answer reads.
    for (std::size_t header = 0; header < lines.size();) {
        std::string_view name;
        if (HeaderName(lines[header], name) && win::Cp1252EqualNoCase(name, Trim(section))) {
            std::size_t end = header + 1;
            std::string_view next;
            while (end < lines.size() && !HeaderName(lines[end], next)) {
                ++end;
            }
            // The following line slides into position `header`, so the index stays put here and
            // moves on only when nothing was removed.
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(header),
                        lines.begin() + static_cast<std::ptrdiff_t>(end));
            erased = true;
        } else {
            ++header;
        }
    }
    // Without a match the file is left untouched and is not created either.
    if (erased) {
        Save(lines);
        Lines = std::move(lines);
    }
}

// Takes the lines as a parameter, so callers can save an edited copy before adopting it.
void TIniFile::Save(const std::vector<std::string>& lines) const {
    const std::string& path = GetFileName();
    std::string text;
    for (const auto& line : lines) {
        text += line;
        text += "\r\n";
    }
    // An existing file keeps its permissions; a new one is private to the
    // user, since settings can hold passwords.
    struct stat info {};
    // The rename puts a new file in place of the old one, so the old mode has to be carried over
    // explicitly; the mask keeps the permission bits and drops the file type that st_mode also
    // holds. Both functions return 0 or an errno value, which strerror turns into text.
    const int error = stat(path.c_str(), &info) == 0
                          ? win::WriteFileWithExactMode(path, text, info.st_mode & 07777)
                          : win::WriteFileAtomically(path, text, 0600);
    if (error != 0) {
        throw EIniFileException("Unable to write the file " + path + ": " + std::strerror(error));
    }
}

} // namespace VCL
