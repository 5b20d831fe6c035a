// A definition list of any bytes, read line by line: every line gives a
// skip or a well-formed table or generator line. Names and column lists
// never hold a colon, a table's condition starts with its blank and is the
// end of its line, and nothing throws.

#include "database/fbcopy/DefinitionLine.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

void CheckLine(std::string_view line, const fbcopy::DefinitionLine& parsed) {
    using Kind = fbcopy::DefinitionLine::Kind;
    if (parsed.kind == Kind::Skip)
        return;
    Check(!parsed.object.empty() && parsed.object.find(':') == std::string::npos);
    Check(!parsed.columns.empty() && parsed.columns.find(':') == std::string::npos);
    Check(line.find(parsed.object) != std::string_view::npos);
    if (parsed.kind == Kind::Table) {
        Check(!parsed.condition.empty() && parsed.condition[0] == ' ');
        const std::string_view tail = std::string_view(parsed.condition).substr(1);
        std::string_view text = line;
        if (!text.empty() && text.back() == '\r')
            text.remove_suffix(1);
        Check(text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail);
    } else {
        Check(parsed.condition.empty());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::istringstream in(input);
    std::ostringstream messages;
    fbcopy::DefinitionListParser parser;
    std::string line;
    while (std::getline(in, line)) {
        CheckLine(line, parser.Parse(line, messages));
    }
    return 0;
}
