#include "app/shell/CommandLineParse.h"

#include "platform/win/Cp1252.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

namespace calyra {

namespace {

// The longest path the parser takes, terminating zero included.
constexpr std::size_t kMaxPath = 260;

void ToUpper(std::string& text) {
    for (char& c : text) {
        c = static_cast<char>(win::Cp1252ToUpper(static_cast<unsigned char>(c)));
    }
}

// The value of -R: two 8-digit hexadecimal numbers, high word first; a
// number that cannot be read counts as 0.
unsigned long long ParseLinkTime(const std::string& value) {
    unsigned int high = 0;
    unsigned int low = 0;
    std::sscanf(value.c_str(), "%08X%08X", &high, &low);
    return (static_cast<unsigned long long>(high) << 32) | low;
}

// The extension of a path (from the last '.' of its file name), empty
// when it has none.
std::string Extension(const std::string& path) {
    const std::size_t name = path.find_last_of("/\\");
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (name != std::string::npos && dot < name)) {
        return {};
    }
    return path.substr(dot);
}

// One switch with its value (upper case) into `values`.
void TakeSwitch(char letter, std::string value, TCommandLineValues& values) {
    // Names come in the locale's character set; the program's text is
    // code page 1252. Paths stay the file system's.
    if (letter != '\0' && std::strchr("FILSN", letter) != nullptr) {
        value = win::LocaleTextToCp1252(value);
    }
    ToUpper(value);
    switch (letter) {
    case 'A':
    case 'H':
        values.LinkWindow = static_cast<std::intptr_t>(std::strtol(value.c_str(), nullptr, 0));
        values.LinkKind = letter == 'A' ? 2 : 1;
        break;
    case 'D': values.Day = std::atol(value.c_str()); break;
    case 'M': values.Month = std::atol(value.c_str()); break;
    case 'Y': values.Year = std::atol(value.c_str()); break;
    case 'F': values.FirstName = value; break;
    case 'I': values.Initial = value; break;
    case 'L': values.LastName = value; break;
    case 'S': values.Sex = value; break;
    case 'N':
        value.erase(value.find_last_not_of(' ') + 1);
        values.PatientId = value;
        break;
    case 'R': values.LinkTime = ParseLinkTime(value); break;
    case 'O': values.Server = value; break;
    case 'P': values.Database = value; break;
    default: break; // other letters are accepted and not used
    }
}

bool IsSwitch(const std::string& arg) { return !arg.empty() && arg[0] == '-'; }

// A switch and its value: what follows its letter, else the next argument
// unless that is a switch of its own, which drops this letter. `i` moves
// past an argument taken as value.
struct TSwitch {
    bool Dropped = false;
    std::optional<std::string> Value;
};

TSwitch ReadSwitch(int argc, const char* const* argv, int& i) {
    const std::string arg = argv[i] ? argv[i] : "";
    if (arg.size() > 2) {
        return {false, arg.substr(2)};
    }
    if (i + 1 >= argc) {
        return {}; // a switch at the end of the line has no value
    }
    const char* next = argv[i + 1] ? argv[i + 1] : "";
    if (next[0] == '-') {
        return {true, std::nullopt};
    }
    ++i;
    return {false, std::string(next)};
}

// The index of the argument where a path on the line starts: the first one
// that is neither a switch nor a switch's value.
std::optional<std::size_t> PathArgumentIndex(const std::vector<std::string>& arguments) {
    std::vector<const char*> argv;
    for (const std::string& arg : arguments) {
        argv.push_back(arg.c_str());
    }
    const int argc = static_cast<int>(argv.size());
    for (int i = 1; i < argc; ++i) {
        if (IsSwitch(arguments[static_cast<std::size_t>(i)])) {
            ReadSwitch(argc, argv.data(), i);
            continue;
        }
        return static_cast<std::size_t>(i);
    }
    return std::nullopt;
}

} // namespace

TCommandLineValues ParseCommandLineValues(int argc, const char* const* argv, const std::string& rawLine) {
    TCommandLineValues values;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i] ? argv[i] : "";
        if (IsSwitch(arg)) {
            const char letter =
                static_cast<char>(win::Cp1252ToUpper(static_cast<unsigned char>(arg.size() > 1 ? arg[1] : 0)));
            TSwitch read = ReadSwitch(argc, argv, i);
            if (read.Dropped) {
                continue;
            }
            if (letter == 'Z') {
                values.Minimized = true;
            } else if (read.Value) {
                TakeSwitch(letter, std::move(*read.Value), values);
            }
            continue;
        }

        // A path: the shell may have split one with blanks into several
        // arguments, so it is taken from the whole line from where it starts.
        const std::size_t at = rawLine.find(arg);
        std::string text = (at != std::string::npos && !arg.empty()) ? rawLine.substr(at) : arg;
        if (text.size() >= kMaxPath) {
            text.resize(kMaxPath - 1);
        }
        std::string extension = Extension(text);
        if (extension.empty()) {
            continue;
        }
        ToUpper(extension);
        // The path ends with its ".TRC" or ".FDB": what the whole line has
        // after it belongs to other arguments.
        auto pathUpTo = [&](std::size_t mark) {
            std::string path = text.substr(0, text.size() - extension.size() + mark + 4);
            if (!path.empty() && path.back() == '"') {
                path.pop_back();
            }
            if (!path.empty() && path.front() == '"') {
                path.erase(0, 1);
            }
            return path;
        };
        if (const std::size_t trc = extension.find(".TRC"); trc != std::string::npos) {
            values.Trace = pathUpTo(trc);
            break;
        }
        if (const std::size_t fdb = extension.find(".FDB"); fdb != std::string::npos) {
            values.Database = pathUpTo(fdb);
            break;
        }
    }
    return values;
}

std::string MakeHandOverBlock(const std::vector<std::string>& arguments) {
    std::string block;
    for (const std::string& arg : arguments) {
        block.append(arg.c_str()); // up to an embedded NUL, as the C string it is
        block.push_back('\0');
    }
    block.push_back('\0');
    // A line that does not fit is not handed over, rather than cut.
    return block.size() > kHandOverBlockBytes ? std::string() : block;
}

std::vector<std::string> SplitHandOverBlock(const std::string& block, std::size_t count) {
    const std::size_t size = std::min(block.size(), kHandOverBlockBytes);
    std::vector<std::string> args;
    for (std::size_t at = 0; args.size() < count && at < size;) {
        const std::size_t end = block.find('\0', at);
        if (end == std::string::npos || end >= size) {
            break; // an unterminated last string is dropped
        }
        args.push_back(block.substr(at, end - at));
        at = end + 1;
    }
    return args;
}

void AnchorRelativePath(std::vector<std::string>& arguments, const std::string& workingFolder) {
    const std::optional<std::size_t> at = PathArgumentIndex(arguments);
    if (!at || workingFolder.empty()) {
        return;
    }
    std::vector<const char*> argv;
    for (const std::string& arg : arguments) {
        argv.push_back(arg.c_str());
    }
    std::string line;
    for (const std::string& arg : arguments) {
        line += line.empty() ? "" : " ";
        line += arg;
    }
    const TCommandLineValues values = ParseCommandLineValues(static_cast<int>(argv.size()), argv.data(), line);
    const std::string& path = values.Trace.empty() ? values.Database : values.Trace;
    if (path.empty() || path.front() == '/') {
        return;
    }
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::path(workingFolder) / path, error)) {
        return; // not a file here (a server's database, say): the line stays as given
    }
    std::string& first = arguments[*at];
    first.insert(0, workingFolder.back() == '/' ? workingFolder : workingFolder + "/");
}

} // namespace calyra
