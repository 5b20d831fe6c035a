/*
 * Turns registry keys into the text of a registry script and back, and copies keys within the
 * registry. Export walks a key tree depth first, writes each value as text, dword or hex bytes,
 * and converts the line ends once at the end. Import has two stages: ParseRegistryScript uses
 * ScriptReader to turn the whole text into a list of keys, and ImportRegistryScript checks every
 * key and then stores them in one batch. ImportUpdateFile joins both stages for the update file in
 * the user's runtime folder and removes that file after success.
 */
#include "app/settings/RegistryScript.h"
#include "shared/HexDigit.h"

#include "platform/win/Cp1252.h"
#include "platform/win/RuntimeFolder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using calyra::HexDigitValue;

// The reader compares the first line with this exactly, after the line end is removed. The export
// functions below do not write it, so their text needs it in front before ParseRegistryScript
// accepts it.
constexpr const char* kScriptHeader = "Windows Registry Editor Version 5.00";
// Past this a byte list continues on the next line.
constexpr std::size_t kLineWidth = 75;
// An update file is a few settings; anything this large is no such file.
constexpr off_t kLargestUpdateFile = 16 * 1024 * 1024;

struct RootName {
    HKEY root;
    const char* name;
};
const RootName kRootNames[] = {
    {HKEY_CLASSES_ROOT, "HKEY_CLASSES_ROOT"},
    {HKEY_CURRENT_USER, "HKEY_CURRENT_USER"},
    {HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE"},
};

const char* NameOfRoot(HKEY root) {
    for (const RootName& r : kRootNames) {
        if (r.root == root) {
            return r.name;
        }
    }
    return nullptr;
}

// Backslashes doubled, double quotes after a backslash.
void AppendEscaped(std::string& text, const std::string& raw) {
    // C:\Data becomes C:\\Data. ReadQuoted undoes this and refuses a backslash before any other
    // character.
    for (char c : raw) {
        if (c == '\\' || c == '"') {
            text += '\\';
        }
        text += c;
    }
}

// A REG_SZ whose data is its text and one terminating NUL, on one line:
// the only kind a quoted text gives back when read. Other data of that
// type goes as hex(1), byte for byte.
bool IsPlainText(const std::vector<BYTE>& data) {
    // The last byte must be the only NUL, as the reader adds exactly one back, and a line feed
    // would split the quoted text over two script lines. The text "ab" followed by two NULs
    // therefore goes as hex(1).
    return !data.empty() && data.back() == 0 &&
           std::memchr(data.data(), 0, data.size() - 1) == nullptr &&
           std::memchr(data.data(), '\n', data.size()) == nullptr;
}

void AppendBytes(std::string& text, std::size_t lineStart, const std::vector<BYTE>& data) {
    // The width counts from the start of the line, name and type prefix included. With "A"=hex: as
    // the first 8 columns and 3 columns per byte, the 23rd byte reaches 77 and breaks the line.
    // Continued lines start at 2 and hold 25 bytes, since 2 + 75 is 77 again.
    std::size_t running = text.size() - lineStart;
    char buffer[4];
    for (std::size_t i = 0; i < data.size(); ++i) {
        const bool last = i + 1 == data.size();
        std::snprintf(buffer, sizeof buffer, last ? "%02x" : "%02x,", data[i]);
        text += buffer;
        running += last ? 2 : 3;
        if (running > kLineWidth) {
            running = 2;
            // The backslash directly follows the byte's comma and the next line begins with two
            // spaces, exactly what ReadBytes demands. After the last byte there is no break, since
            // nothing would follow it.
            if (!last) {
                text += "\\\n  ";
            }
        }
    }
    text += '\n';
}

void AppendValue(std::string& text, const std::string& name, DWORD type,
                 const std::vector<BYTE>& data) {
    const std::size_t lineStart = text.size();
    if (name.empty()) {
        text += "@=";
    } else {
        // The name is escaped like text data, so that the line reads back.
        text += '"';
        AppendEscaped(text, name);
        text += "\"=";
    }
    char prefix[32];
    if (type == REG_SZ && IsPlainText(data)) {
        text += '"';
        AppendEscaped(text, std::string(data.begin(), data.end() - 1));
        text += "\"\n";
    } else if (type == REG_DWORD && data.size() == 4) {
        // The four bytes are taken as a number in the machine's byte order, and the reader copies
        // them back the same way; 31 is written as dword:0000001f. A REG_DWORD of any other size
        // takes the hex(4) form below.
        DWORD value = 0;
        std::memcpy(&value, data.data(), 4);
        std::snprintf(prefix, sizeof prefix, "dword:%08x\n", value);
        text += prefix;
    } else {
        if (type == REG_BINARY) {
            text += "hex:";
        } else {
            std::snprintf(prefix, sizeof prefix, "hex(%x):", type);
            text += prefix;
        }
        AppendBytes(text, lineStart, data);
    }
}

// Leaves the text before `from` alone. It must run only once over the same lines, because a second
// pass would put another CR before each line feed; the recursive export therefore writes bare line
// feeds and its caller converts them.
void ToCrLf(std::string& text, std::size_t from) {
    std::string converted = text.substr(0, from);
    for (std::size_t i = from; i < text.size(); ++i) {
        if (text[i] == '\n') {
            converted += '\r';
        }
        converted += text[i];
    }
    text = std::move(converted);
}

// ---------------------------------------------------------------------------
// The reader.

class ScriptReader {
public:
    ScriptReader(const std::string& text, std::vector<calyra::TRegistryScriptKey>& keys,
                 calyra::TRegistryScriptError& error)
        : text_(text), keys_(keys), error_(error) {}

    // Reads the script line by line and stops at the first problem, which is left in error_ with
    // its line. Each value goes to the last key read, so a key must come first. Keys read before a
    // failure stay in keys_ until ParseRegistryScript clears them.
    bool Read() {
        if (std::memchr(text_.data(), 0, text_.size())) {
            return Fail(LineOf(text_.find('\0')), "a NUL byte");
        }
        std::string line;
        if (!NextLine(line) || line != kScriptHeader) {
            return Fail(1, "the first line is not \"" + std::string(kScriptHeader) + "\"");
        }
        while (NextLine(line)) {
            if (line.empty()) {
                continue;
            }
            if (line.front() == '[') {
                if (!ReadKeyLine(line)) {
                    return false;
                }
            } else if (line.front() == '"' || line.front() == '@') {
                if (keys_.empty()) {
                    return Fail(lineNumber_, "a value before the first key");
                }
                if (!ReadValueLine(line)) {
                    return false;
                }
            } else {
                // Comment lines that begin with a semicolon end up here too, and refuse the whole
                // script.
                return Fail(lineNumber_, "not a key, a value or an empty line");
            }
        }
        return true;
    }

private:
    bool Fail(int line, const std::string& problem) {
        error_.Line = line;
        error_.Problem = problem;
        return false;
    }

    int LineOf(std::size_t offset) const {
        int line = 1;
        for (std::size_t i = 0; i < offset && i < text_.size(); ++i) {
            line += text_[i] == '\n';
        }
        return line;
    }

    // The next line without its CR LF (or LF); false at the end.
    bool NextLine(std::string& line) {
        // A line feed at the very end of the text does not give an extra empty line. The line
        // number grows only when a line is handed out, so a byte list cut off by the end of the
        // text is reported on the last line read.
        if (pos_ >= text_.size()) {
            return false;
        }
        std::size_t end = text_.find('\n', pos_);
        if (end == std::string::npos) {
            end = text_.size();
        }
        line = text_.substr(pos_, end - pos_);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        pos_ = end + 1;
        ++lineNumber_;
        return true;
    }

    bool ReadKeyLine(const std::string& line) {
        if (line.size() < 2 || line.back() != ']') {
            return Fail(lineNumber_, "a key line without its closing bracket");
        }
        const std::string inside = line.substr(1, line.size() - 2);
        // For [HKEY_CURRENT_USER\Software\App] the root name is HKEY_CURRENT_USER and the path is
        // Software\App. Without a backslash the whole text becomes the root name and the test
        // below refuses it, so a root alone cannot be a key.
        const std::size_t slash = inside.find('\\');
        calyra::TRegistryScriptKey key;
        key.RootName = inside.substr(0, slash);
        key.Line = lineNumber_;
        bool knownRoot = false;
        for (const RootName& r : kRootNames) {
            knownRoot = knownRoot || key.RootName == r.name;
        }
        if (!knownRoot || slash == std::string::npos) {
            return Fail(lineNumber_, "a key outside the known roots");
        }
        key.Path = inside.substr(slash + 1);
        // Checks each part between backslashes; a doubled, leading or trailing backslash leaves a
        // part of length 0 and is refused. Nothing is unescaped here, as the export writes paths
        // as they are.
        std::size_t start = 0;
        while (true) {
            const std::size_t end = key.Path.find('\\', start);
            const std::size_t length = (end == std::string::npos ? key.Path.size() : end) - start;
            if (length == 0 || length > kMaxRegistryKeyName) {
                return Fail(lineNumber_, "a key name that is empty or too long");
            }
            if (end == std::string::npos) {
                break;
            }
            start = end + 1;
        }
        keys_.push_back(std::move(key));
        return true;
    }

    // A quoted text from `at` (just past the opening quote) to its closing
    // quote; `at` ends past it.
    bool ReadQuoted(const std::string& line, std::size_t& at, std::string& out) {
        // An escaped quote is taken together with its backslash and so cannot end the text. On
        // success `at` tells the caller where to go on, which is how it finds the equals sign or
        // text left over.
        while (at < line.size()) {
            const char c = line[at++];
            if (c == '"') {
                return true;
            }
            if (c == '\\') {
                if (at >= line.size() || (line[at] != '\\' && line[at] != '"')) {
                    return Fail(lineNumber_, "a backslash that escapes neither \\ nor \"");
                }
                out += line[at++];
            } else {
                out += c;
            }
        }
        return Fail(lineNumber_, "a text without its closing quote");
    }

    bool ReadValueLine(const std::string& line) {
        calyra::TRegistryScriptValue value;
        // Position 1 is past the opening quote or past the @, whose value keeps an empty name and
        // so becomes the key's default value.
        std::size_t at = 1;
        if (line.front() == '"') {
            if (!ReadQuoted(line, at, value.Name)) {
                return false;
            }
            // An empty quoted name would also mean the default value, for which the script has
            // only the @ form.
            if (value.Name.empty() || value.Name.size() > kMaxRegistryValueName) {
                return Fail(lineNumber_, "a value name that is empty or too long");
            }
        }
        if (at >= line.size() || line[at] != '=') {
            return Fail(lineNumber_, "a value without \"=\"");
        }
        const std::string data = line.substr(at + 1);
        if (!data.empty() && data.front() == '"') {
            std::size_t q = 1;
            std::string text;
            if (!ReadQuoted(data, q, text)) {
                return false;
            }
            if (q != data.size()) {
                return Fail(lineNumber_, "text after the closing quote");
            }
            value.Type = REG_SZ;
            value.Data.assign(text.begin(), text.end());
            value.Data.push_back(0);
        } else if (data.rfind("dword:", 0) == 0) {
            // Six characters of "dword:" and eight digits make 14. Shorter numbers are refused,
            // not padded, and eight digits fill the 32 bits without overflow: 0000001f gives 1 *
            // 16 + 15 = 31.
            if (data.size() != 14) {
                return Fail(lineNumber_, "a dword that is not eight hexadecimal digits");
            }
            DWORD number = 0;
            for (std::size_t i = 6; i < 14; ++i) {
                const int digit = HexDigitValue(data[i]);
                if (digit < 0) {
                    return Fail(lineNumber_, "a dword that is not eight hexadecimal digits");
                }
                number = number * 16 + static_cast<DWORD>(digit);
            }
            value.Type = REG_DWORD;
            value.Data.resize(4);
            std::memcpy(value.Data.data(), &number, 4);
        } else if (data.rfind("hex", 0) == 0) {
            if (!ReadBytes(data, value)) {
                return false;
            }
        } else {
            return Fail(lineNumber_, "a value that is neither text, dword nor hex");
        }
        keys_.back().Values.push_back(std::move(value));
        return true;
    }

    // Reads "hex:" as REG_BINARY and "hex(2):" as type 2, then the bytes, fetching further lines
    // through NextLine while a line ends in a backslash. "hex:01,\" followed by "  02" gives the
    // bytes 01 and 02.
    bool ReadBytes(const std::string& data, calyra::TRegistryScriptValue& value) {
        std::size_t at = 3;
        if (data.compare(at, 1, ":") == 0) {
            value.Type = REG_BINARY;
            at += 1;
        } else if (data.compare(at, 1, "(") == 0) {
            const std::size_t close = data.find("):", at);
            // The type needs one to eight digits, so that it fits a DWORD.
            if (close == std::string::npos || close == at + 1 || close - at - 1 > 8) {
                return Fail(lineNumber_, "a hex type that is not a hexadecimal number");
            }
            DWORD type = 0;
            for (std::size_t i = at + 1; i < close; ++i) {
                const int digit = HexDigitValue(data[i]);
                if (digit < 0) {
                    return Fail(lineNumber_, "a hex type that is not a hexadecimal number");
                }
                type = type * 16 + static_cast<DWORD>(digit);
            }
            value.Type = type;
            at = close + 2;
        } else {
            return Fail(lineNumber_, "a value that is neither text, dword nor hex");
        }
        std::string rest = data.substr(at);
        while (true) {
            std::size_t i = 0;
            while (i < rest.size()) {
                if (rest.compare(i, 2, "\\") == 0 && i + 1 == rest.size()) {
                    break;
                }
                if (i + 2 > rest.size() || HexDigitValue(rest[i]) < 0 || HexDigitValue(rest[i + 1]) < 0) {
                    return Fail(lineNumber_, "a byte that is not two hexadecimal digits");
                }
                value.Data.push_back(
                    static_cast<BYTE>(HexDigitValue(rest[i]) * 16 + HexDigitValue(rest[i + 1])));
                i += 2;
                if (i == rest.size()) {
                    break;
                }
                if (rest[i] != ',') {
                    return Fail(lineNumber_, "bytes not separated by commas");
                }
                ++i;
                if (i == rest.size()) {
                    return Fail(lineNumber_, "a byte list that ends in a comma");
                }
            }
            // A list that goes on ends its line with ",\" (the comma is
            // consumed above, the backslash is left).
            if (rest.empty() || rest.back() != '\\' || i != rest.size() - 1) {
                // The list is complete. An empty one counts too, so "hex:" is a value with no
                // data, which is how AppendBytes leaves it.
                return true;
            }
            // This refuses "hex:\", where no byte and comma stand before the backslash.
            if (rest.size() < 2 || rest[rest.size() - 2] != ',') {
                return Fail(lineNumber_, "a continued byte list without its comma");
            }
            // The next line needs the two-space indent and at least one character more. Only those
            // two spaces are taken off, so a deeper indent fails as a byte.
            if (!NextLine(rest) || rest.compare(0, 2, "  ") != 0 || rest.size() == 2) {
                return Fail(lineNumber_, "a byte list that does not go on on the next line");
            }
            rest = rest.substr(2);
        }
    }

    const std::string& text_;
    std::vector<calyra::TRegistryScriptKey>& keys_;
    calyra::TRegistryScriptError& error_;
    std::size_t pos_ = 0;
    // The line last handed out by NextLine, counted from 1; 0 before the first.
    int lineNumber_ = 0;
};

// Compares without regard to case and only up to a whole key name: with Software\App as the key,
// Software\App\View matches and Software\Apple does not.
bool StartsWithKey(const std::string& path, const std::string& key) {
    if (path.size() < key.size() || !win::Cp1252EqualNoCase(path.substr(0, key.size()), key)) {
        return false;
    }
    return path.size() == key.size() || path[key.size()] == '\\';
}

} // namespace

// ---------------------------------------------------------------------------
// Writing.

LONG ExportRegistryKey(HKEY root, const std::string& path, std::string& text) {
    HKEY key = nullptr;
    const LONG opened = RegOpenKeyEx(root, path.c_str(), 0, KEY_READ, &key);
    if (opened != ERROR_SUCCESS) {
        return opened;
    }
    // The key was opened only to learn whether it can be read; ExportRegistryKeyTree opens it
    // again itself.
    RegCloseKey(key);
    const char* rootName = NameOfRoot(root);
    if (!rootName) {
        return ERROR_SUCCESS;
    }
    // Marks where this export begins, so that only its own lines are converted and a failure
    // removes only them, leaving the caller's earlier text.
    const std::size_t from = text.size();
    const LONG result = ExportRegistryKeyTree(root, rootName, path, text);
    if (result == ERROR_SUCCESS) {
        ToCrLf(text, from);
    } else {
        text.resize(from);
    }
    return result;
}

LONG ExportRegistryKeyTree(HKEY root, const std::string& rootName, const std::string& path,
                           std::string& text) {
    HKEY key = nullptr;
    LONG result = RegOpenKeyEx(root, path.c_str(), 0, KEY_READ, &key);
    if (result != ERROR_SUCCESS) {
        return result;
    }
    text += "[" + rootName + "\\" + path + "]\n";
    DWORD valueCount = 0;
    DWORD longestName = 0;
    DWORD longestData = 0;
    result = RegQueryInfoKey(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &valueCount,
                             &longestName, &longestData, nullptr, nullptr);
    if (result != ERROR_SUCCESS) {
        RegCloseKey(key);
        return result;
    }
    std::vector<char> name(longestName + 1);
    std::vector<BYTE> data(longestData);
    for (DWORD i = 0;; ++i) {
        // Both sizes are set again in each round, because RegEnumValue replaces them with the
        // lengths it found.
        DWORD nameSize = static_cast<DWORD>(name.size());
        DWORD dataSize = static_cast<DWORD>(data.size());
        DWORD type = REG_NONE;
        std::fill(data.begin(), data.end(), 0);
        const LONG rc =
            RegEnumValue(key, i, name.data(), &nameSize, nullptr, &type, data.data(), &dataSize);
        if (rc != ERROR_SUCCESS && rc != ERROR_MORE_DATA) {
            break;
        }
        // With ERROR_MORE_DATA the size is the one needed, not the one filled, so it is limited to
        // the buffer.
        AppendValue(text, std::string(name.data(), nameSize), type,
                    std::vector<BYTE>(data.begin(),
                                      data.begin() + std::min<std::size_t>(dataSize, data.size())));
    }
    text += '\n';
    result = ERROR_SUCCESS;
    for (DWORD i = 0;; ++i) {
        char sub[1024];
        DWORD subSize = sizeof sub;
        const LONG rc = RegEnumKeyEx(key, i, sub, &subSize, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_NO_MORE_ITEMS) {
            break;
        }
        if (rc != ERROR_SUCCESS && rc != ERROR_MORE_DATA) {
            result = rc;
            break;
        }
        ExportRegistryKeyTree(root, rootName, path + "\\" + std::string(sub, subSize), text);
    }
    RegCloseKey(key);
    return result;
}

// Copies the key with what lies below it: first the subkeys through CopyRegistrySubKeys, which
// calls back here for each one, then the values. An existing destination is opened and keeps the
// values the source does not name. After a false result, parts already copied remain.
bool CopyRegistryKey(HKEY sourceRoot, const std::string& sourcePath, HKEY destinationRoot,
                     const std::string& destinationPath) {
    HKEY source = nullptr;
    if (RegOpenKeyEx(sourceRoot, sourcePath.c_str(), 0, KEY_READ, &source) != ERROR_SUCCESS) {
        return false;
    }
    HKEY destination = nullptr;
    if (RegCreateKeyEx(destinationRoot, destinationPath.c_str(), 0, nullptr,
                       REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &destination,
                       nullptr) != ERROR_SUCCESS) {
        RegCloseKey(source);
        return false;
    }
    const bool copied =
        CopyRegistrySubKeys(source, destination) && CopyRegistryValues(source, destination);
    RegCloseKey(source);
    RegCloseKey(destination);
    return copied;
}

bool CopyRegistrySubKeys(HKEY source, HKEY destination) {
    for (DWORD i = 0;; ++i) {
        char name[kMaxRegistryKeyName + 1];
        DWORD nameSize = sizeof name;
        const LONG rc =
            RegEnumKeyEx(source, i, name, &nameSize, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_NO_MORE_ITEMS) {
            return true;
        }
        if (rc != ERROR_SUCCESS) {
            return false;
        }
        HKEY created = nullptr;
        if (RegCreateKeyEx(destination, name, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                           nullptr, &created, nullptr) != ERROR_SUCCESS) {
            return false;
        }
        RegCloseKey(created);
        // The open handles serve as roots here and the name as the path, so each level works
        // relative to its parent.
        if (!CopyRegistryKey(source, name, destination, name)) {
            return false;
        }
    }
}

bool CopyRegistryValues(HKEY source, HKEY destination) {
    DWORD longestName = 0;
    DWORD longestData = 0;
    if (RegQueryInfoKey(source, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                        &longestName, &longestData, nullptr, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    // Buffers sized by the key itself: a value is copied in full, however long.
    std::vector<char> name(longestName + 1);
    std::vector<BYTE> data(std::max<DWORD>(longestData, 1));
    for (DWORD i = 0;; ++i) {
        DWORD nameSize = static_cast<DWORD>(name.size());
        DWORD dataSize = static_cast<DWORD>(data.size());
        DWORD type = REG_NONE;
        const LONG rc =
            RegEnumValue(source, i, name.data(), &nameSize, nullptr, &type, data.data(), &dataSize);
        if (rc == ERROR_NO_MORE_ITEMS) {
            return true;
        }
        // dataSize is now the value's real length. A value that no longer fits the buffers gives
        // ERROR_MORE_DATA and ends the copy with false, so no shortened value is stored.
        if (rc != ERROR_SUCCESS || RegSetValueEx(destination, name.data(), 0, type, data.data(),
                                                 dataSize) != ERROR_SUCCESS) {
            return false;
        }
    }
}

namespace calyra {

bool ParseRegistryScript(const std::string& text, std::vector<TRegistryScriptKey>& keys,
                         TRegistryScriptError& error) {
    // The caller gets the complete script or no keys: the list is emptied before reading and again
    // after a failure.
    keys.clear();
    ScriptReader reader(text, keys, error);
    if (!reader.Read()) {
        keys.clear();
        return false;
    }
    return true;
}

bool ImportRegistryScript(const std::vector<TRegistryScriptKey>& keys,
                          const std::string& allowedKey, TRegistryScriptError& error) {
    for (const TRegistryScriptKey& key : keys) {
        // All keys are checked before the first one is written. The reader also accepts two other
        // roots, which are refused here. A path may be allowedKey itself or a key below it.
        if (key.RootName != "HKEY_CURRENT_USER" || !StartsWithKey(key.Path, allowedKey)) {
            error.Line = key.Line;
            error.Problem = "a key outside the program's settings";
            return false;
        }
    }
    // All of it reaches the settings file together, or nothing does: a
    // failure part-way drops what was already written.
    win::RegistryBatch batch(HKEY_CURRENT_USER);
    for (const TRegistryScriptKey& key : keys) {
        HKEY handle = nullptr;
        // Opens the key or creates it, so a script adds and replaces values but removes none.
        if (RegCreateKeyEx(HKEY_CURRENT_USER, key.Path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                           KEY_ALL_ACCESS, nullptr, &handle, nullptr) != ERROR_SUCCESS) {
            batch.Abandon();
            error.Line = key.Line;
            error.Problem = "the key could not be stored";
            return false;
        }
        for (const TRegistryScriptValue& value : key.Values) {
            if (RegSetValueEx(handle, value.Name.c_str(), 0, value.Type, value.Data.data(),
                              static_cast<DWORD>(value.Data.size())) != ERROR_SUCCESS) {
                RegCloseKey(handle);
                batch.Abandon();
                error.Line = key.Line;
                error.Problem = "a value could not be stored";
                return false;
            }
        }
        RegCloseKey(handle);
    }
    if (!batch.Commit()) {
        error.Line = 0;
        error.Problem = "the settings could not be stored";
        return false;
    }
    return true;
}

std::string UpdateFilePath() {
    const std::string folder = win::UserRuntimeFolder();
    return folder.empty() ? std::string() : folder + "clyregupdate.reg";
}

// Returns true only after the whole file was stored. False with the message untouched means there
// is no runtime folder or no update file; the other failures set the message.
bool ImportUpdateFile(const std::string& allowedKey, std::string& message) {
    const std::string path = UpdateFilePath();
    if (path.empty()) {
        return false;
    }
    // O_NOFOLLOW refuses a symbolic link as the last part of the path, and O_NONBLOCK keeps the
    // open from waiting when the name belongs to a FIFO.
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT) {
            message =
                "The settings update " + path + " could not be read: " + std::strerror(errno) + ".";
        }
        return false;
    }
    struct stat info {};
    std::string text;
    // The checks use the open descriptor, so the file examined is the one read. It must be a
    // regular file owned by the effective user, not writable by group or others (mode 0644 passes,
    // 0664 does not), and at most 16 MiB.
    bool refused = fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid() ||
                   (info.st_mode & 022) != 0 || info.st_size > kLargestUpdateFile;
    if (!refused) {
        char buffer[8192];
        ssize_t n = 0;
        while ((n = read(fd, buffer, sizeof buffer)) > 0) {
            text.append(buffer, static_cast<std::size_t>(n));
        }
        // A read error refuses the file, so a text read only in part is not parsed.
        refused = n < 0;
    }
    close(fd);
    if (refused) {
        message =
            "The settings update " + path +
            " was not imported: it is not a private file of this user. Nothing of it was imported.";
        return false;
    }
    std::vector<TRegistryScriptKey> keys;
    TRegistryScriptError error;
    // Parsing must succeed before the import starts, so a syntax error on the last line leaves the
    // settings as they were.
    if (!ParseRegistryScript(text, keys, error) || !ImportRegistryScript(keys, allowedKey, error)) {
        message = "The settings update " + path + " was not imported: line " +
                  std::to_string(error.Line) + ": " + error.Problem +
                  ". Nothing of it was imported.";
        return false;
    }
    // Removed only after a successful import; a refused file stays and is examined again at the
    // next call.
    unlink(path.c_str());
    return true;
}

} // namespace calyra
