// The order in which the copy engine visits tables: a tree of the tables
// each table refers to through foreign keys and CHECK constraints, walked
// so that every table comes after the tables it depends on.

#include "database/fbcopy/FBCopy.h"

#include <algorithm>
#include <utility>

namespace fbcopy {

namespace {

// For each foreign key of a table, the table that holds the referenced key.
constexpr const char* kForeignKeyQuery =
    "select r2.rdb$relation_name from rdb$relation_constraints r1 join rdb$ref_constraints c "
    "ON r1.rdb$constraint_name = c.rdb$constraint_name join rdb$relation_constraints r2 on "
    "c.RDB$CONST_NAME_UQ  = r2.rdb$constraint_name where r1.rdb$relation_name=?  and "
    "(r1.rdb$constraint_type='FOREIGN KEY') ";

// Each table that a CHECK constraint of a table reads.
constexpr const char* kCheckQuery =
    "select distinct d.RDB$DEPENDED_ON_NAME from rdb$relation_constraints r  join "
    "rdb$check_constraints c on r.rdb$constraint_name=c.rdb$constraint_name       and "
    "r.rdb$constraint_type = 'CHECK'  join rdb$dependencies d on d.RDB$DEPENDENT_NAME = "
    "c.rdb$trigger_name and d.RDB$DEPENDED_ON_TYPE = 0       and d.rdb$DEPENDENT_TYPE = 2 "
    "and d.rdb$field_name is null  where r.rdb$relation_name= ? ";

} // namespace

TableDependency::TableDependency() = default;

TableDependency::TableDependency(std::string name_) : name(std::move(name_)) {}

std::unique_ptr<TableDependency> TableDependency::MakeRoot() {
    auto root = std::make_unique<TableDependency>("root");
    root->root_ = true;
    return root;
}

bool TableDependency::Contains(const std::string& table) const {
    if (!root_ && name == table) {
        return true;
    }
    return std::any_of(children.begin(), children.end(),
                       [&](const auto& child) { return child->Contains(table); });
}

void FBCopy::BuildTableOrder(std::vector<std::string> names) {
    root_ = TableDependency::MakeRoot();
    dependencyTr_ = IBPP::TransactionFactory(sourceDb_, IBPP::amRead);
    dependencyTr_->Start();
    foreignKeyStatement_ = IBPP::StatementFactory(sourceDb_, dependencyTr_, kForeignKeyQuery);
    checkStatement_ = IBPP::StatementFactory(sourceDb_, dependencyTr_, kCheckQuery);
    for (const std::string& name : names) {
        if (root_->Contains(name)) {
            continue;
        }
        root_->children.push_back(std::make_unique<TableDependency>(name));
        AddDependencies(*root_->children.back(), name);
    }
}

void FBCopy::AddDependencies(TableDependency& node, const std::string& table) {
    std::vector<std::string> names;
    ReadDependencies(names, table, foreignKeyStatement_);
    ReadDependencies(names, table, checkStatement_);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        // Tested at this name's turn against the whole tree: the first
        // placement wins, and a reference back to an ancestor (a cycle) is
        // cut here.
        if (root_->Contains(name)) {
            continue;
        }
        node.children.push_back(std::make_unique<TableDependency>(name));
        AddDependencies(*node.children.back(), name);
    }
}

void FBCopy::ReadDependencies(std::vector<std::string>& list, const std::string& table,
                              IBPP::Statement& statement) {
    statement->Set(1, table);
    statement->Execute();
    while (statement->Fetch()) {
        std::string name;
        statement->Get(1, name);
        name = TrimRight(name);
        if (name == table) {
            err_ << "WARNING: self referencing table: " << table << ".\n";
        } else {
            list.push_back(name);
        }
    }
}

void FBCopy::WalkTables(const TableDependency& node, IBPP::Statement& sourceFields,
                        IBPP::Statement& destinationFields, IBPP::Transaction& sourceRead) {
    for (const auto& child : node.children) {
        WalkTables(*child, sourceFields, destinationFields, sourceRead);
    }
    if (!node.IsRoot()) {
        ProcessTable(node.name, sourceFields, destinationFields, sourceRead);
    }
}

} // namespace fbcopy
