#pragma once

// The primary-key columns of a source table, for operations C and X.

#include "platform/ibpp/ibpp.h"

#include <string>
#include <vector>

namespace fbcopy {

// The primary-key columns of `table` in the database `db`, in the key's own
// order, trailing blanks removed; empty when the table has no primary key.
// Runs in a read-only transaction of its own.
std::vector<std::string> ReadPrimaryKey(IBPP::Database& db, const std::string& table);

} // namespace fbcopy
