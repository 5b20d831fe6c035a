// Operations C (copy) and X (compare) of the copy engine: the definition
// list read from the engine's input, and what C does with each of its
// lines. The list is the operator's: its column lists and conditions are
// used as SQL text as they stand, so the engine must never be handed a list
// that came from anyone but the operator (the program itself only ever runs
// operation S). Table and generator names are identifiers, written in the
// list exactly as the system tables hold them (operation D writes them so),
// and are quoted.

#include "database/fbcopy/DefinitionLine.h"
#include "database/fbcopy/FBCopy.h"
#include "database/fbcopy/PrimaryKey.h"

#include <string>

namespace fbcopy {
namespace {

// The texts of one table line's copy (operation C).
struct TableCopyStatements {
    std::string select;
    std::string insert;
};

TableCopyStatements CopyStatements(const std::string& table, const std::string& columnList,
                                   const std::string& condition) {
    const std::string name = QuoteIdentifier(table);
    TableCopyStatements statements;
    statements.select = "SELECT " + columnList + " FROM " + name + condition;
    statements.insert =
        "INSERT INTO " + name + " (" + columnList + ") VALUES (" + ParameterList(columnList) + ")";
    return statements;
}

} // namespace

std::vector<std::string> SplitList(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(separator, start);
        if (end == std::string::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

void FBCopy::ReadDefinitions(bool compare) {
    if (compare) {
        WriteComparisonHead();
    }
    DefinitionListParser parser;
    std::string line;
    while (std::getline(in_, line)) {
        const DefinitionLine definition = parser.Parse(line, err_);
        switch (definition.kind) {
        case DefinitionLine::Kind::Skip:
            break;
        case DefinitionLine::Kind::Generator:
            if (compare) {
                CompareGenerator(definition.object, definition.columns);
            } else {
                CopyGenerator(definition.object, definition.columns);
            }
            break;
        case DefinitionLine::Kind::Table:
            if (compare) {
                CompareData(definition.object, definition.columns, definition.condition);
            } else {
                const TableCopyStatements statements =
                    CopyStatements(definition.object, definition.columns, definition.condition);
                std::set<std::string> keyColumns;
                const std::string update =
                    BuildUpdateStatement(definition.object, definition.columns, keyColumns);
                out_ << "Copying table: " << definition.object << "\n";
                CopyData(statements.select, statements.insert, update, keyColumns);
            }
            break;
        }
    }
    if (compare) {
        WriteComparisonTail();
    }
}

int FBCopy::PrimaryKeyColumns(const std::string& table, std::string& keyList,
                              std::ostringstream& positions) {
    const std::vector<std::string> keys = ReadPrimaryKey(sourceDb_, table);
    for (size_t i = 0; i < keys.size(); ++i) {
        if (!keyList.empty()) {
            keyList += ",";
            positions << ",";
        }
        keyList += QuoteIdentifier(keys[i]);
        positions << i + 1;
    }
    return static_cast<int>(keys.size());
}

std::string FBCopy::BuildUpdateStatement(const std::string& table, const std::string& columnList,
                                         std::set<std::string>& keyColumns) {
    std::string assignments;
    for (const std::string& column : SplitList(columnList, ',')) {
        if (!assignments.empty()) {
            assignments += ",";
        }
        assignments += column + " = ? ";
    }
    for (const std::string& key : ReadPrimaryKey(sourceDb_, table)) {
        keyColumns.insert(key);
    }
    // CopyData fills the key parameters in the set's (ascending) order.
    std::string conditions;
    for (const std::string& key : keyColumns) {
        if (!conditions.empty()) {
            conditions += " and ";
        }
        conditions += QuoteIdentifier(key) + " = ? ";
    }
    if (conditions.empty()) {
        // Without a key no row can be found again: the update cannot be
        // prepared, and under U the run ends with the engine's message.
        conditions = " = ? ";
    }
    return "UPDATE " + QuoteIdentifier(table) + " SET " + assignments + " WHERE " + conditions;
}

} // namespace fbcopy
