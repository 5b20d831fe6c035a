// The configuration pieces that need no application object: character
// sets, server names by connection kind and the status text.

#include "app/patients/DatabaseConfig.h"
#include "app/shell/ProgramStrings.h"
#include "platform/owl/Module.h"

#include <gtest/gtest.h>

using namespace calyra;

namespace {

// The rows sit on both sides of the gaps: 1250 and 1258 have WIN sets of their own while 1249 and
// 1259, just outside, fall back to UTF8. So does 28600, which lies between the known 28599 and
// 28603.
TEST(DefaultCharSet, CodePageTable) {
    const struct {
        int codePage;
        const char* charSet;
    } cases[] = {
        {874, "TIS620"},       {932, "SJIS_0208"},     {936, "GB_2312"},
        {949, "KSC_5601"},     {950, "BIG5"},          {1250, "WIN1250"},
        {1251, "WIN1251"},     {1258, "WIN1258"},      {28591, "ISO8859_1"},
        {28599, "ISO8859_9"},  {28603, "ISO8859_13"},  {65001, "UTF8"},
        {1249, "UTF8"},        {1259, "UTF8"},         {28600, "UTF8"},
        {437, "UTF8"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CharSetForCodePage(c.codePage), c.charSet) << c.codePage;
}

// The codeset name is turned into a code page number, and names without a match end at 65001, as
// KOI8-R and ISO-8859-15 do. For ISO-8859-9 the sum is 28591 + 8 = 28599, a page the table above
// knows.
TEST(DefaultCharSet, LocaleCodesets) {
    const struct {
        const char* codeset;
        int codePage;
    } cases[] = {
        {"UTF-8", 65001},       {"ANSI_X3.4-1968", 65001}, {"ISO-8859-1", 28591},
        {"ISO-8859-9", 28591 + 8}, {"ISO-8859-13", 28603}, {"ISO-8859-15", 65001},
        {"CP1251", 1251},       {"WINDOWS-1250", 1250},    {"TIS-620", 874},
        {"EUC-KR", 949},        {"BIG5", 950},             {"GB2312", 936},
        {"SHIFT_JIS", 932},     {"KOI8-R", 65001},         {"", 65001},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CodePageForCodeset(c.codeset), c.codePage) << c.codeset;
}

// The result depends on the locale of the computer running the test, so only its form is checked.
TEST(DefaultCharSet, IsOneOfTheTableNames) {
    const std::string charSet = GetDefaultCharSet();
    EXPECT_FALSE(charSet.empty());
    EXPECT_EQ(charSet.find(' '), std::string::npos);
}

TEST(ServerForKind, LocalKindsIgnoreTheStoredServer) {
    EXPECT_EQ(ServerForKind(LocalServerDatabase, "otherhost"), "localhost");
    EXPECT_EQ(ServerForKind(LocalServerDatabase, ""), "localhost");
    EXPECT_EQ(ServerForKind(LocalFileDatabase, "otherhost"), "");
    EXPECT_EQ(ServerForKind(NetworkServerDatabase, "otherhost"), "otherhost");
}

// Being connected is looked at first: without a connection even "dbhost" gives NONE. An empty
// server name counts as local, just like "localhost".
TEST(DatabaseStatus, TextByConnection) {
    const OWL::TModule strings("test", calyra::AddProgramStrings);
    EXPECT_EQ(DatabaseStatusText(strings, true, "localhost"), "Database connection: LOCAL");
    EXPECT_EQ(DatabaseStatusText(strings, true, ""), "Database connection: LOCAL");
    EXPECT_EQ(DatabaseStatusText(strings, true, "dbhost"), "Database connection: SERVER");
    EXPECT_EQ(DatabaseStatusText(strings, false, "dbhost"), "Database connection: NONE");
}

} // namespace
