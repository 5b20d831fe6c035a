#include "app/shell/CommandLineParse.h"

#include "platform/win/Cp1252.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

} // namespace

TCommandLineValues ParseCommandLineValues(int argc, const char* const* argv, const std::string& rawLine) {
    TCommandLineValues values;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i] ? argv[i] : "";
        if (!arg.empty() && arg[0] == '-') {
            const char letter =
                static_cast<char>(win::Cp1252ToUpper(static_cast<unsigned char>(arg.size() > 1 ? arg[1] : 0)));
            std::string value = arg.size() > 2 ? arg.substr(2) : std::string();
            bool hasValue = !value.empty();
            if (!hasValue && i + 1 < argc) {
                const char* next = argv[i + 1] ? argv[i + 1] : "";
                if (next[0] == '-') {
                    continue; // the next argument is a switch of its own: this letter is dropped
                }
                value = next;
                hasValue = true;
                ++i;
            }
            if (letter == 'Z') {
                values.Minimized = true;
                continue;
            }
            if (hasValue) {
                TakeSwitch(letter, std::move(value), values);
            }
            continue; // a switch at the end of the line sets nothing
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

} // namespace calyra
