// Named parameters and master-link conditions in statement texts.

#include "platform/ibo/IB_SqlText.h"

#include <gtest/gtest.h>

namespace {

using IBO::detail::AddCondition;
using IBO::detail::ParseParameters;

// Pins down two rewrites of SQL text that work on strings alone: one turns named parameters into
// plain markers and lists their upper-cased names in marker order, the other adds a condition to
// the outermost where clause. A bare ? is listed with an empty name, so names and markers stay in
// step.
TEST(IboSqlText, NamedParametersBecomeMarkersOutsideQuotesAndComments) {
    struct Case {
        const char* sql;
        const char* text;
        std::vector<std::string> params;
    };
    const Case cases[] = {
        {"select * from P where A = :a and B = ?Bee",
         "select * from P where A = ? and B = ?",
         {"A", "BEE"}},
        {"select ':no', \"?NO\" from P where X = ?",
         "select ':no', \"?NO\" from P where X = ?",
         {""}},
        {"select 'it''s :x' from P -- :y\n where Z = :OLD_Z /* :w */",
         "select 'it''s :x' from P -- :y\n where Z = ? /* :w */",
         {"OLD_Z"}},
    };
    for (const Case& c : cases) {
        const auto parsed = ParseParameters(c.sql);
        EXPECT_EQ(parsed.text, c.text);
        EXPECT_EQ(parsed.params, c.params);
    }
}

TEST(IboSqlText, ConditionsJoinTheTopLevelWhereClause) {
    EXPECT_EQ(AddCondition("select A from T", "T.K = ?"), "select A from T WHERE T.K = ? ");
    // Without the added parentheses AND would bind tighter than OR, and rows with A = 1 would pass
    // whatever K is.
    EXPECT_EQ(AddCondition("select A from T where A = 1 or B = 2 group by A", "K = ?"),
              "select A from T where ( A = 1 or B = 2 ) AND (K = ?) group by A");
    EXPECT_EQ(
        AddCondition("select (select max(X) from U where U.A = T.A) from T GROUP BY A", "K = ?"),
        "select (select max(X) from U where U.A = T.A) from T  WHERE K = ? GROUP BY A");
}

} // namespace
