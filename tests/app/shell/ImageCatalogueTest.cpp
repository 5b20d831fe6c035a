// The reference-image catalogue reader against a table of good, damaged
// and hostile catalogues, and the names it lets through.

#include "app/shell/ImageCatalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using calyra::TCatalogueKind;
using calyra::TImageRecord;

namespace {

using Records = std::vector<std::pair<std::string, std::string>>; // name, description

// Turns the records into plain string pairs, which gtest can compare and print without any
// operators of TImageRecord's own. Vectors compare element by element, so the order of the
// pictures and repeated ones count too.
Records Read(const std::string& bytes, TCatalogueKind kind) {
    Records records;
    for (const TImageRecord& record : calyra::ReadImageCatalogue(bytes, kind)) {
        records.emplace_back(record.FileName, record.Description);
    }
    return records;
}

struct CatalogueCase {
    const char* what;
    // Not a C string: one case holds a NUL byte and gives its length, 30, so that the text behind
    // the NUL reaches the reader.
    std::string bytes;
    TCatalogueKind kind;
    Records expected;
};

// The name and its blank take 9 characters and the 245 letters fill the line to exactly 254, so
// the cut falls right before NEXT.JPG. Another length would move the cut.
const std::string kLongLine = "LONG.JPG " + std::string(245, 'd') + "NEXT.JPG rest";

class CatalogueTest : public ::testing::TestWithParam<CatalogueCase> {};

TEST_P(CatalogueTest, ReadsTheRecordsOfTheLinesItTakes) {
    const CatalogueCase& c = GetParam();
    // By default gtest tells the cases apart by index only, so the message says which row failed.
    EXPECT_EQ(Read(c.bytes, c.kind), c.expected) << c.what;
}

const TCatalogueKind kRef = TCatalogueKind::Reference;
const TCatalogueKind kCmp = TCatalogueKind::ComparableViews;

// A line with nothing before its line feed ends the catalogue; under CRLF the blank line still
// holds a carriage return, which is white space, so it is only skipped and C.JPG is listed. The
// cut at 13 characters turns ABCDEFGHIJ.JPG into ABCDEFGHIJ.JP and leaves the G to open the
// description. In CMP/./X/../C.JPG the single dot drops out and the double dot removes X, while
// CMP/../../x.jpg steps above the image folder and is refused.
INSTANTIATE_TEST_SUITE_P(
    Lines, CatalogueTest,
    ::testing::Values(
        CatalogueCase{"line feeds: the empty third line ends the catalogue",
                      "A.JPG First\nB.JPG Second\n\nC.JPG Third\n", kRef,
                      {{"A.JPG", "First"}, {"B.JPG", "Second"}}},
        CatalogueCase{"CRLF: a line of a carriage return alone is skipped, the rest is read",
                      "A.JPG First\r\nB.JPG Second\r\n\r\nC.JPG Third\r\n", kRef,
                      {{"A.JPG", "First"}, {"B.JPG", "Second"}, {"C.JPG", "Third"}}},
        CatalogueCase{"a line feed at the start: no pictures", "\nA.JPG First\n", kRef, {}},
        CatalogueCase{"empty file", "", kRef, {}},
        CatalogueCase{"last line without a line feed, white space around",
                      " \tA.JPG \t Spaced  out\nB.JPG\nC.JPG Last", kRef,
                      {{"A.JPG", "Spaced  out"}, {"B.JPG", ""}, {"C.JPG", "Last"}}},
        CatalogueCase{"a line of white space names no picture", "   \t \nA.JPG Kept\n", kRef,
                      {{"A.JPG", "Kept"}}},
        CatalogueCase{"the same description twice is listed twice", "A.JPG Same\nB.JPG Same\n", kRef,
                      {{"A.JPG", "Same"}, {"B.JPG", "Same"}}},
        CatalogueCase{"a reference name of 14 characters is cut at 13, the rest starts the description",
                      "ABCDEFGHIJ.JPG Fourteen\n", kRef, {{"ABCDEFGHIJ.JP", "G Fourteen"}}},
        CatalogueCase{"a comparable-views name keeps every character",
                      "CMPDIAG/ABCDEFGHIJ.JPG Long\n", kCmp, {{"CMPDIAG/ABCDEFGHIJ.JPG", "Long"}}},
        CatalogueCase{"a line of more than 254 characters goes on as the next line", kLongLine + "\n", kRef,
                      {{"LONG.JPG", std::string(245, 'd')}, {"NEXT.JPG", "rest"}}},
        CatalogueCase{"a NUL byte ends its line's text", std::string("A.JPG Shown\0hidden\nB.JPG Next\n", 30),
                      kRef, {{"A.JPG", "Shown"}, {"B.JPG", "Next"}}},
        CatalogueCase{"hostile reference names are not listed",
                      "../UP.JPG Up\n/etc/passwd Absolute\nSUB/A.JPG Sub\nSUB\\A.JPG Back\n.. Dots\n. Dot\n"
                      "OK.JPG Kept\n",
                      kRef, {{"OK.JPG", "Kept"}}},
        CatalogueCase{"comparable views: the sub-folder with either separator, resolved inside the root",
                      "CMP/A.JPG A\r\nCMP\\B.JPG B\r\nCMP/./X/../C.JPG C\r\n", kCmp,
                      {{"CMP/A.JPG", "A"}, {"CMP/B.JPG", "B"}, {"CMP/C.JPG", "C"}}},
        CatalogueCase{"comparable views: nothing that escapes the image folder",
                      "../x.jpg Up\nCMP/../../x.jpg Up twice\n/etc/x.jpg Absolute\n\\x.jpg Backslash root\n"
                      "CMP/ Folder only\nCMP/OK.JPG Kept\n",
                      kCmp, {{"CMP/OK.JPG", "Kept"}}},
        CatalogueCase{"a control character in a name is refused", "A\x01.JPG Control\nB.JPG Kept\n", kRef,
                      {{"B.JPG", "Kept"}}}));

TEST(CatalogueNames, SafeNamesStayBelowTheirRoot) {
    struct Case {
        const char* name;
        TCatalogueKind kind;
        const char* expected;
    };
    // A reference name is refused for either separator or for being just two dots; ..JPG passes
    // because the dots are only part of it. For comparable views a backslash becomes a slash,
    // doubled separators collapse and a double dot removes one folder: LIB/../IMG.JPG ends as
    // IMG.JPG, LIB/../../IMG.JPG climbs out of the root, and LIB/.. leaves no file to name.
    const Case cases[] = {
        {"IMAGE.JPG", kRef, "IMAGE.JPG"},  {"..", kRef, ""},         {"A/B", kRef, ""},
        {"A\\B", kRef, ""},                 {"", kRef, ""},           {"..JPG", kRef, "..JPG"},
        {"LIB/IMG.JPG", kCmp, "LIB/IMG.JPG"}, {"LIB\\IMG.JPG", kCmp, "LIB/IMG.JPG"},
        {"LIB//IMG.JPG", kCmp, "LIB/IMG.JPG"}, {"LIB/../IMG.JPG", kCmp, "IMG.JPG"},
        {"../IMG.JPG", kCmp, ""},           {"LIB/../../IMG.JPG", kCmp, ""},
        {"/IMG.JPG", kCmp, ""},             {"..", kCmp, ""},         {"LIB/..", kCmp, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(calyra::SafeCatalogueName(c.name, c.kind), c.expected) << c.name;
    }
}

TEST(CatalogueNames, TheDescriptionTextLiesBesideThePicture) {
    // Only what follows the last dot is replaced, so A.B.JPG keeps its A.B.
    EXPECT_EQ(calyra::DescriptionTextPath("/img/LIB/A.JPG"), "/img/LIB/A.txt");
    EXPECT_EQ(calyra::DescriptionTextPath("/img/LIB/A.B.JPG"), "/img/LIB/A.B.txt");
    // A dot in a folder's name is not the picture's extension.
    EXPECT_EQ(calyra::DescriptionTextPath("/img/LIB.D/PICTURE"), "/img/LIB.D/PICTURE.txt");
    // The separator is added only where the folder lacks one, so both spellings give the same
    // path.
    EXPECT_EQ(calyra::JoinPath("/img/", "A.JPG"), "/img/A.JPG");
    EXPECT_EQ(calyra::JoinPath("/img", "A.JPG"), "/img/A.JPG");
}

} // namespace
