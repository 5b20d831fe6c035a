// The copy engine's definition lists (what operations C and X read), the
// text helpers of the comparison report and the command line of
// calyra-fbcopy: no database needed.

#include "database/fbcopy/DefinitionLine.h"
#include "database/fbcopy/FBCopy.h"
#include "database/fbcopy/tool/CommandLine.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using fbcopy::DefinitionLine;
using fbcopy::DefinitionListParser;
using Kind = DefinitionLine::Kind;

// What one line of a definition list should give. For a generator line, `columns` holds the name
// of the second generator. The condition of a table line starts with a space, so that it can
// follow a table name directly: an empty one is " ", and "where TRACENUM > 3" becomes " where
// TRACENUM > 3" with its line end removed. In the new format it is everything after the fifth
// colon, which is why the time 12:30:00 in the VISIT case stays whole.
struct LineCase {
    const char* line;
    Kind kind;
    const char* object;
    const char* columns;
    const char* condition;
    const char* message;
};

// Every case is the first line of its list, so it also decides the format.
const LineCase LineCases[] = {
    {"#T:PATIENT:\"PATNUM\",\"NAME\":\"OLD\":\"NEW\":", Kind::Table, "PATIENT",
     "\"PATNUM\",\"NAME\"", " ", "New format detected.\n"},
    {"#T:TRACE:\"TRACENUM\":::where TRACENUM > 3\n", Kind::Table, "TRACE", "\"TRACENUM\"",
     " where TRACENUM > 3", "New format detected.\n"},
    // A condition that holds colons of its own stays whole.
    {"#T:VISIT:\"A\":::where AT > '12:30:00'", Kind::Table, "VISIT", "\"A\"",
     " where AT > '12:30:00'", "New format detected.\n"},
    {"#G:PATNUM_GEN:NEW_GEN:", Kind::Generator, "PATNUM_GEN", "NEW_GEN", "",
     "New format detected.\n"},
    {"#T:GONE::\"A\"::", Kind::Skip, "", "", "",
     "New format detected.\nObject GONE does not exist in destination db, skipping.\n"},
    {"#T:", Kind::Skip, "", "", "",
     "New format detected.\nReceived line without object name, ignoring.\n"},
    {"#T::\"A\":::", Kind::Skip, "", "", "",
     "New format detected.\nReceived line without object name, ignoring.\n"},
    {"#T:TRACE:", Kind::Skip, "", "", "",
     "New format detected.\nColumn list for TRACE not terminated, ignoring.\n"},
    {"#G:PATNUM_GEN:", Kind::Skip, "", "", "",
     "New format detected.\nGenerator for PATNUM_GEN not terminated, ignoring.\n"},
    {"no colon here", Kind::Skip, "", "", "", "Received line without colon, ignoring.\n"},
    {"", Kind::Skip, "", "", "", "Received line without colon, ignoring.\n"},
    // The old format: no tag, the table name first; a hand-shortened line
    // has its condition after its last colon.
    {"PATIENT:\"PATNUM\":::\r\n", Kind::Table, "PATIENT", "\"PATNUM\"", " ",
     "Old format detected.\n"},
    {"PATIENT:\"PATNUM\":where PATNUM = 1", Kind::Table, "PATIENT", "\"PATNUM\"",
     " where PATNUM = 1", "Old format detected.\n"},
    // The old format has no generator lines, whatever the second letter.
    {"AGENDA:\"A\"", Kind::Skip, "", "", "",
     "Old format detected.\nColumn list for AGENDA not terminated, ignoring.\n"},
    {"AGENDA:\"A\":::", Kind::Table, "AGENDA", "\"A\"", " ", "Old format detected.\n"},
};

TEST(DefinitionLineTest, EachLineKindGivesItsPartsOrItsMessage) {
    for (const LineCase& c : LineCases) {
        SCOPED_TRACE(c.line);
        // The parser remembers the format it has detected, so each case needs a new one; with a
        // shared parser only the first case with a colon would print the format message.
        DefinitionListParser parser;
        std::ostringstream err;
        const DefinitionLine parsed = parser.Parse(c.line, err);
        EXPECT_EQ(parsed.kind, c.kind);
        EXPECT_EQ(err.str(), c.message);
        // For a skipped line only the kind and the message are checked; the empty strings in the
        // table are placeholders and say nothing about the parsed parts.
        if (c.kind != Kind::Skip) {
            EXPECT_EQ(parsed.object, c.object);
            EXPECT_EQ(parsed.columns, c.columns);
            EXPECT_EQ(parsed.condition, c.condition);
        }
    }
}

TEST(DefinitionLineTest, TheFirstLineWithAColonDecidesTheFormatOfTheWholeList) {
    DefinitionListParser parser;
    std::ostringstream err;
    // This line has no colon, so it is skipped with a message and leaves the format open. The next
    // line then settles it as the old one.
    EXPECT_EQ(parser.Parse("a heading without colon", err).kind, Kind::Skip);
    EXPECT_EQ(parser.Parse("PATIENT:\"PATNUM\":::", err).kind, Kind::Table);
    // In an old-format list a tagged line is a table named by its tag.
    const DefinitionLine tagged = parser.Parse("#G:PATNUM_GEN:NEW_GEN:", err);
    // In the old format the name runs up to the first colon and the columns up to the second, so
    // "#G" becomes the table and PATNUM_GEN its column list. The message text below shows that the
    // format is announced only once.
    EXPECT_EQ(tagged.kind, Kind::Table);
    EXPECT_EQ(tagged.object, "#G");
    EXPECT_EQ(tagged.columns, "PATNUM_GEN");
    EXPECT_EQ(err.str(), "Received line without colon, ignoring.\nOld format detected.\n");

    DefinitionListParser tagged2;
    std::ostringstream err2;
    // The tag "#T:" at the start of the first line fixes the new format for this parser.
    tagged2.Parse("#T:A:\"X\":::", err2);
    EXPECT_TRUE(tagged2.NewFormat());
    // A later untagged line loses its first three characters like any other.
    const DefinitionLine untagged = tagged2.Parse("XYZPATIENT:\"PATNUM\":::", err2);
    // Cutting three characters off XYZPATIENT leaves PATIENT; the parser doesn't check that they
    // form a tag.
    EXPECT_EQ(untagged.object, "PATIENT");
    EXPECT_EQ(err2.str(), "New format detected.\n");
}

TEST(SplitListTest, PiecesBetweenSeparators) {
    using List = std::vector<std::string>;
    // The number of pieces is one more than the number of separators, so empty text gives one
    // empty piece and not an empty list, and ",A," gives three. Quotes around a name are kept.
    EXPECT_EQ(fbcopy::SplitList("", ','), List{""});
    EXPECT_EQ(fbcopy::SplitList("A", ','), List{"A"});
    EXPECT_EQ(fbcopy::SplitList("\"A\",\"B\",C", ','), (List{"\"A\"", "\"B\"", "C"}));
    EXPECT_EQ(fbcopy::SplitList(",A,", ','), (List{"", "A", ""}));
}

// The digits are handled as text, without going through a floating-point number. Short values get
// leading zeros: "5" with scale 2 needs at least three digits, 005, and becomes 0.05. The sign
// stays in front of the added zeros, and scale 0 adds no point. The last case is the smallest
// 64-bit integer, whose absolute value does not fit into the same type.
TEST(InsertDecimalPointTest, ScaledIntegersAsDecimalText) {
    const struct {
        const char* digits;
        int scale;
        const char* text;
    } cases[] = {
        {"12345", 0, "12345"},
        {"12345", 2, "123.45"},
        {"5", 2, "0.05"},
        {"-5", 2, "-0.05"},
        {"0", 4, "0.0000"},
        {"-12", 2, "-0.12"},
        {"999999999999999999", 4, "99999999999999.9999"},
        {"-999999999999999999", 4, "-99999999999999.9999"},
        {"-9223372036854775808", 18, "-9.223372036854775808"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fbcopy::InsertDecimalPoint(c.digits, c.scale), c.text) << c.digits;
    }
}

// The operation is checked along with the error because a failed command line still reports the
// operation it had recognised up to that point.
struct CommandCase {
    std::vector<std::string> arguments;
    int operation;
    const char* error;
};

TEST(CommandLineTest, OperationAndOptionLettersInAnyCase) {
    // The first argument is read letter by letter: x is the operation, h asks for HTML, and 1 and
    // 3 add the same and extra rows. The part of each database argument after the @ becomes the
    // database name.
    const fbcopy::Args args = fbcopy::ArgsFromCommandLine({"xh13", "u:p@a.fdb", "u:p@b.fdb"});
    EXPECT_EQ(args.error, "OK");
    EXPECT_EQ(args.operation, fbcopy::OpCompare);
    EXPECT_TRUE(args.html);
    EXPECT_EQ(args.rowsToShow, fbcopy::ShowSame | fbcopy::ShowExtra);
    EXPECT_FALSE(args.keepGoing);
    EXPECT_EQ(args.source.database, "a.fdb");
    EXPECT_EQ(args.destination.database, "b.fdb");

    // The letters U, E, K, F and V account for the five flags that must be set. N works the other
    // way round: with it, notNullInAlter has to be false. The digits 2 and 4 choose the missing
    // and different rows even though H is absent.
    const fbcopy::Args all = fbcopy::ArgsFromCommandLine({"CUEKNFV24", "u:p@a", "u:p@b"});
    EXPECT_EQ(all.operation, fbcopy::OpCopy);
    EXPECT_TRUE(all.updateOnFail && all.singleTransaction && all.keepGoing && all.fireTriggers &&
                all.verbose);
    EXPECT_FALSE(all.notNullInAlter);
    EXPECT_FALSE(all.html);
    EXPECT_EQ(all.rowsToShow, fbcopy::ShowMissing | fbcopy::ShowDifferent);
}

TEST(CommandLineTest, BadCommandLinesSayWhy) {
    // The number of arguments is checked before the letters are read, so "S" with one database
    // gives OpNone. In "SQ" the S has already been taken when Q is refused, and in "DS" the first
    // operation, D, is kept. "KV" holds valid options only. In the last case the letters are fine,
    // and the part before the @ lacks its colon.
    const CommandCase cases[] = {
        {{"S", "u:p@a"},
         fbcopy::OpNone,
         "Expected three arguments: operation and options, source, destination."},
        {{},
         fbcopy::OpNone,
         "Expected three arguments: operation and options, source, destination."},
        {{"SQ", "u:p@a", "u:p@b"}, fbcopy::OpSingleStep, "Unknown option: Q"},
        {{"S5", "u:p@a", "u:p@b"}, fbcopy::OpSingleStep, "Unknown option: 5"},
        {{"DS", "u:p@a", "u:p@b"}, fbcopy::OpDefine, "Give only one operation: D, A, C, S or X."},
        {{"KV", "u:p@a", "u:p@b"}, fbcopy::OpNone, "You must specify operation: D, A, C, S or X."},
        {{"S", "u@a", "u:p@b"}, fbcopy::OpSingleStep, "Missing : in username:password part"},
    };
    for (const CommandCase& c : cases) {
        const fbcopy::Args args = fbcopy::ArgsFromCommandLine(c.arguments);
        EXPECT_EQ(args.error, c.error) << testing::PrintToString(c.arguments);
        EXPECT_EQ(args.operation, c.operation) << testing::PrintToString(c.arguments);
    }
}

} // namespace
