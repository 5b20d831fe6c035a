// The copy engine's request as its command line gives it: an operation and
// two connection texts "[user:password@][host:]database[?charset]", with or
// without the account in the environment, then a definition list read line
// by line as operations C and X read it. A request that parses holds
// fields that give the same request again when written back as a text;
// a list of any lines is read without harm.
//
// Input: a byte choosing the operation and whether ISC_USER and
// ISC_PASSWORD are set, then the source text, a line end, the destination
// text, a line end and the definition list.

#include "database/fbcopy/DefinitionLine.h"
#include "database/fbcopy/FBCopy.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

// The text that names `info` with its account.
std::string TextOf(const fbcopy::DatabaseInfo& info) {
    std::string text = info.user + ":" + info.password + "@";
    if (!info.host.empty())
        text += info.host + ":";
    text += info.database;
    if (!info.charset.empty())
        text += "?" + info.charset;
    return text;
}

bool Same(const fbcopy::DatabaseInfo& a, const fbcopy::DatabaseInfo& b) {
    return a.user == b.user && a.password == b.password && a.host == b.host && a.database == b.database &&
           a.charset == b.charset;
}

std::string NextLine(const std::string& input, std::size_t& at) {
    const std::size_t end = input.find('\n', at);
    const std::string line = input.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? input.size() : end + 1;
    return line;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const int operation = data[0] % 6;
    if (data[0] & 0x80) {
        setenv("ISC_USER", "SYSDBA", 1);
        setenv("ISC_PASSWORD", "masterkey", 1);
    } else {
        unsetenv("ISC_USER");
        unsetenv("ISC_PASSWORD");
    }
    const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::size_t at = 0;
    const std::string source = NextLine(input, at);
    const std::string destination = NextLine(input, at);

    const fbcopy::Args args(operation, source, destination);
    if (args.error == "OK") {
        Check(operation != fbcopy::OpNone);
        Check(args.source.host.find(':') == std::string::npos);
        Check(args.source.database.find('?') == std::string::npos);
        const fbcopy::Args again(operation, TextOf(args.source), TextOf(args.destination));
        Check(again.error == "OK" && Same(again.source, args.source) && Same(again.destination, args.destination));
    }

    std::istringstream list(input.substr(at));
    std::ostringstream messages;
    fbcopy::DefinitionListParser parser;
    std::string line;
    while (std::getline(list, line)) {
        const fbcopy::DefinitionLine definition = parser.Parse(line, messages);
        if (definition.kind != fbcopy::DefinitionLine::Kind::Skip)
            Check(!definition.object.empty() && !definition.columns.empty());
    }
    return 0;
}
