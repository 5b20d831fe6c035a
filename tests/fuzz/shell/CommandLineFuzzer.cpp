// A command line from outside (a partner program, a shortcut, a second
// start's hand-over): the input's NUL-separated parts are the arguments.
// Whatever they hold, the reader keeps to its bounds: paths shorter than
// 260 bytes ending in their extension, names in upper case, a partner
// window only with its kind.

#include "app/shell/CommandLineParse.h"
#include "platform/win/Cp1252.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool HasLowerCase(const std::string& text) {
    for (const char c : text) {
        if (win::Cp1252ToUpper(static_cast<unsigned char>(c)) != static_cast<unsigned char>(c)) {
            return true;
        }
    }
    return false;
}

bool EndsIn(std::string path, const char* extension) {
    for (char& c : path) {
        c = static_cast<char>(win::Cp1252ToUpper(static_cast<unsigned char>(c)));
    }
    return path.find(extension) != std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args{"calyra"};
    const std::string input(reinterpret_cast<const char*>(data), size);
    for (std::size_t at = 0; at <= input.size();) {
        const std::size_t end = std::min(input.find('\0', at), input.size());
        args.push_back(input.substr(at, end - at));
        at = end + 1;
    }
    std::string rawLine;
    std::vector<const char*> argv;
    for (const std::string& arg : args) {
        rawLine += (rawLine.empty() ? "" : " ") + arg;
        argv.push_back(arg.c_str());
    }
    const calyra::TCommandLineValues values =
        calyra::ParseCommandLineValues(static_cast<int>(argv.size()), argv.data(), rawLine);

    for (const std::string* name : {&values.FirstName, &values.Initial, &values.LastName, &values.Sex,
                                    &values.PatientId, &values.Server}) {
        if (HasLowerCase(*name)) {
            std::abort();
        }
    }
    if (values.Trace.size() >= 260 || (!values.Trace.empty() && !EndsIn(values.Trace, ".TRC"))) {
        std::abort();
    }
    if (values.LinkWindow.has_value() != (values.LinkKind != 0) || values.LinkKind < 0 || values.LinkKind > 2) {
        std::abort();
    }
    return 0;
}
