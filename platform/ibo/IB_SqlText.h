#pragma once

// The statement text of a data-aware query: named parameters (":NAME" or
// "?NAME") become the engine's "?" markers, conditions of master links join
// the WHERE clause, and the ordering goes at the end. Quoted texts, quoted
// names and comments are never touched, and values never enter the text.

#include "shared/Export.h"

#include <string>
#include <vector>

namespace IBO::detail {

struct ParsedSql {
    std::string text;                // with "?" markers
    std::vector<std::string> params; // marker names in order, upper case; "" for a bare "?"
};

CLY_EXPORT ParsedSql ParseParameters(const std::string& sql);

// Adds `condition` to the statement's top-level WHERE clause (made when
// there is none), before GROUP BY, HAVING, ORDER BY, PLAN or ROWS.
CLY_EXPORT std::string AddCondition(const std::string& sql, const std::string& condition);

// Upper case of ASCII letters (names of columns and parameters).
CLY_EXPORT std::string UpperName(std::string name);

} // namespace IBO::detail
