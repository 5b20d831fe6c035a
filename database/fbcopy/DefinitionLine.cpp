#include "database/fbcopy/DefinitionLine.h"

#include <algorithm>
#include <ostream>

namespace fbcopy {
namespace {

// The fields that follow a table's column list: missing columns, extra
// columns, then the condition. The condition starts after the third colon
// of `rest` (the text after the table name), so that a condition holding a
// colon of its own (a time literal) stays whole; a hand-shortened line with
// fewer fields has its condition after its last colon.
std::string_view ConditionOf(std::string_view rest) {
    size_t position = std::string_view::npos;
    size_t from = 0;
    for (int field = 0; field < 3; ++field) {
        const size_t colon = rest.find(':', from);
        if (colon == std::string_view::npos) {
            return rest.substr(rest.rfind(':') + 1);
        }
        position = colon;
        from = colon + 1;
    }
    return rest.substr(position + 1);
}

} // namespace

DefinitionLine DefinitionListParser::Parse(std::string_view line, std::ostream& err) {
    DefinitionLine result;
    const size_t lineEnd = line.rfind('\n');
    if (lineEnd != std::string_view::npos) {
        line = line.substr(0, lineEnd);
    }
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }

    const size_t firstColon = line.find(':');
    if (firstColon == std::string_view::npos) {
        err << "Received line without colon, ignoring.\n";
        return result;
    }
    if (!formatKnown_) {
        newFormat_ = firstColon == 2 && line[0] == '#';
        formatKnown_ = true;
        err << (newFormat_ ? "New" : "Old") << " format detected.\n";
    }

    // Only the new format has generator lines ("#G:").
    const bool generator = newFormat_ && line.size() > 1 && line[1] == 'G';
    const std::string_view body = newFormat_ ? line.substr(std::min<size_t>(3, line.size())) : line;
    const size_t nameEnd = body.find(':');
    if (nameEnd == std::string_view::npos || nameEnd == 0) {
        err << "Received line without object name, ignoring.\n";
        return result;
    }
    result.object = body.substr(0, nameEnd);

    const std::string_view rest = body.substr(nameEnd + 1);
    const size_t columnsEnd = rest.find(':');
    if (columnsEnd == std::string_view::npos) {
        err << (generator ? "Generator" : "Column list") << " for " << result.object
            << " not terminated, ignoring.\n";
        return result;
    }
    result.columns = rest.substr(0, columnsEnd);
    if (result.columns.empty()) {
        // Operation D leaves the list empty for a table the destination lacks.
        err << "Object " << result.object << " does not exist in destination db, skipping.\n";
        return result;
    }
    result.kind = generator ? DefinitionLine::Kind::Generator : DefinitionLine::Kind::Table;
    if (!generator) {
        result.condition = " ";
        result.condition += ConditionOf(rest);
    }
    return result;
}

} // namespace fbcopy
