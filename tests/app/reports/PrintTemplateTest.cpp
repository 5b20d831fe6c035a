// Print templates: the order of their regions, their page bookkeeping and
// their stored form in a settings section.

#include "app/reports/PrintTemplate.h"

#include "platform/vcl/IniFiles.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// A settings section in memory.
class MemoryIni : public VCL::TCustomIniFile {
public:
    MemoryIni() : VCL::TCustomIniFile("memory") {}
    // The default comes back only for an absent key; a key stored with an empty value returns that
    // empty value. Section and key are joined by a backslash, the form in which the tests index
    // Values directly.
    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& defaultValue) override {
        const auto it = Values.find(section + "\\" + key);
        return it == Values.end() ? defaultValue : it->second;
    }
    // Values keeps the last value of a key, while Order gains an entry for each call, so a key
    // written twice would show up twice there.
    void WriteString(const std::string& section, const std::string& key, const std::string& value) override {
        Values[section + "\\" + key] = value;
        Order.push_back(key);
    }
    // The backslash belongs to the prefix: erasing "S" leaves the keys of a section "S1" alone.
    // Order is not touched, so it stays a record of the writes.
    void EraseSection(const std::string& section) override {
        std::erase_if(Values, [&](const auto& entry) { return entry.first.starts_with(section + "\\"); });
    }
    std::map<std::string, std::string> Values;
    std::vector<std::string> Order;
};

// Flattens the regions into tuples of name, page, row and column in index order, so that one
// comparison checks both the contents and the sorting.
std::vector<std::tuple<std::string, int, int, int>> RegionsOf(const TPrintTemplate& tpl) {
    std::vector<std::tuple<std::string, int, int, int>> regions;
    for (int i = 0; i < tpl.GetRegionCount(); ++i) {
        const TPrintRegion& r = tpl.GetRegion(i);
        regions.emplace_back(r.GetName(), r.GetPage(), r.GetRow(), r.GetColumn());
    }
    return regions;
}

} // namespace

TEST(PrintTemplateTest, WritingAndReadingGiveTheSameTemplate) {
    TPrintTemplate emg("EMG");
    // Orientations and regions are added in descending order on purpose; the stored text below
    // must come out ascending by page, then row, then column.
    emg.AddPageOrientation(TPageOrientation(2, 2));
    emg.AddPageOrientation(TPageOrientation(1, 1));
    emg.AddRegion(TPrintRegion("EMG Narrative", 2, 1, 1));
    emg.AddRegion(TPrintRegion("EMG Summary", 1, 2, 1));
    emg.AddRegion(TPrintRegion("EMG Sweep", 1, 1, 1));
    MemoryIni store;
    EXPECT_TRUE(emg.Write(store, "PrintTemplate1"));
    EXPECT_EQ(store.Values["PrintTemplate1\\Name"], "EMG");
    // An orientation of 1 is stored as P and 2 as L, and a comma closes each entry, the last one
    // included.
    EXPECT_EQ(store.Values["PrintTemplate1\\PageOrientations"], "1P,2L,");
    EXPECT_EQ(store.Values["PrintTemplate1\\Region1"], "EMG Sweep,1,1,1");
    EXPECT_EQ(store.Values["PrintTemplate1\\Region2"], "EMG Summary,1,2,1");
    EXPECT_EQ(store.Values["PrintTemplate1\\Region3"], "EMG Narrative,2,1,1");
    // Checks the sequence of the writes, which the sorted map cannot show, and that no key was
    // written twice.
    EXPECT_EQ(store.Order, (std::vector<std::string>{"Name", "PageOrientations", "Region1", "Region2", "Region3"}));

    TPrintTemplate back("EMG");
    back.Read(store, "PrintTemplate1");
    EXPECT_EQ(back, emg);
}

TEST(PrintTemplateTest, EveryOrientationAReaderTakesBackIsWrittenAndNoneIsCut) {
    // Pages 1 to 9 take 3 characters each, pages 10 to 99 take 4: 25 pages
    // make 91 characters, 32 pages exactly the 119 a reader takes.
    struct Case {
        int pages;
        // What Write must return: false once an orientation entry had to be left out.
        bool whole;
        // How many orientation entries survive the round trip, which may be fewer than the pages
        // written.
        int pagesBack;
    };
    // The limit falls between 32 and 33 pages: 9 * 3 + 23 * 4 = 119 characters still fit, while a
    // 33rd entry would make 123. From there on the text stays at 32 entries, however many pages
    // follow.
    const Case cases[] = {{9, true, 9}, {25, true, 25}, {32, true, 32}, {33, false, 32}, {40, false, 32}};
    for (const Case& c : cases) {
        TPrintTemplate tpl("Long");
        for (int page = 1; page <= c.pages; ++page) {
            // Odd pages get orientation 1 and even pages 2, so an entry that slipped to a
            // neighbouring page would show as a wrong letter.
            tpl.AddPageOrientation(TPageOrientation(page, page % 2 == 1 ? 1 : 2));
            tpl.AddRegion(TPrintRegion("EMG Sweep", page, 1, 1));
        }
        MemoryIni store;
        EXPECT_EQ(tpl.Write(store, "S"), c.whole) << c.pages;
        const std::string& text = store.Values["S\\PageOrientations"];
        EXPECT_LE(text.size(), 119u) << c.pages;
        // The text has to end in a complete entry. With 33 pages that is "32L,", not a piece of
        // "33P,".
        EXPECT_TRUE(text.ends_with(std::to_string(c.pagesBack) + (c.pagesBack % 2 == 1 ? "P," : "L,"))) << text;

        TPrintTemplate back("Long");
        back.Read(store, "S");
        // The length limit concerns the orientations alone: with 40 pages, 40 regions come back
        // although only 32 orientations do.
        EXPECT_EQ(back.GetRegionCount(), c.pages) << c.pages;
        std::vector<std::pair<int, short>> entries;
        for (const TPageOrientation& e : back.GetPageOrientations()) {
            entries.emplace_back(e.Page, e.Orientation);
        }
        ASSERT_EQ(entries.size(), static_cast<std::size_t>(c.pagesBack)) << c.pages;
        for (int page = 1; page <= c.pagesBack; ++page) {
            EXPECT_EQ(entries[static_cast<std::size_t>(page - 1)], std::make_pair(page, short(page % 2 == 1 ? 1 : 2)));
        }
        // A shortened orientation list cannot compare equal to the original, so equality is asked
        // only of the whole ones.
        if (c.whole) {
            EXPECT_EQ(back, tpl) << c.pages;
        }
    }
}

TEST(PrintTemplateTest, ReadingSortsRegionsLetsTheLastOfACellWinAndStopsAtAGap) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> values;
        std::vector<std::tuple<std::string, int, int, int>> regions;
    };
    // Regions are read from Region1 upwards until a number is missing, so a lone Region2 yields
    // nothing. In "A,x,1," the unreadable page and the empty column both become 0, and a name of
    // 45 characters keeps its first 39.
    const Case cases[] = {
        {"out of order", {{"Region1", "B,2,1,1"}, {"Region2", "A,1,1,1"}}, {{"A", 1, 1, 1}, {"B", 2, 1, 1}}},
        {"one cell twice", {{"Region1", "A,1,1,1"}, {"Region2", "B,1,1,1"}}, {{"B", 1, 1, 1}}},
        {"row before column", {{"Region1", "C,1,2,1"}, {"Region2", "B,1,1,2"}, {"Region3", "A,1,1,1"}},
         {{"A", 1, 1, 1}, {"B", 1, 1, 2}, {"C", 1, 2, 1}}},
        {"Region1 missing", {{"Region2", "A,1,1,1"}}, {}},
        {"numbers that are none", {{"Region1", "A,x,1,"}}, {{"A", 0, 1, 0}}},
        {"a long name is cut", {{"Region1", std::string(45, 'n') + ",1,1,1"}}, {{std::string(39, 'n'), 1, 1, 1}}},
    };
    for (const Case& c : cases) {
        MemoryIni store;
        for (const auto& [key, value] : c.values) {
            // The values go straight into the map, so malformed text that Write would not produce
            // reaches the reader.
            store.Values["S\\" + key] = value;
        }
        TPrintTemplate tpl("T");
        tpl.Read(store, "S");
        EXPECT_EQ(RegionsOf(tpl), c.regions) << c.name;
    }
}

TEST(PrintTemplateTest, PageOrientationsParseUntilTheFirstMalformedEntry) {
    struct Case {
        const char* text;
        std::vector<std::pair<int, short>> entries;
    };
    // A letter other than P, such as the X here, reads as orientation 2, and the last entry may
    // lack its comma. An entry that does not start with a number ends the parsing but keeps what
    // came before it: "1P,x2L," leaves page 1 only. Entries given out of order come back sorted by
    // page.
    const Case cases[] = {
        {"1P,2X,", {{1, 1}, {2, 2}}},
        {"1P,2L", {{1, 1}, {2, 2}}},
        {"1P,x2L,", {{1, 1}}},
        {"", {}},
        {"3L,1P,", {{1, 1}, {3, 2}}},
    };
    for (const Case& c : cases) {
        MemoryIni store;
        store.Values["S\\PageOrientations"] = c.text;
        TPrintTemplate tpl("T");
        tpl.Read(store, "S");
        std::vector<std::pair<int, short>> entries;
        for (const TPageOrientation& e : tpl.GetPageOrientations()) {
            entries.emplace_back(e.Page, e.Orientation);
        }
        EXPECT_EQ(entries, c.entries) << c.text;
    }
    TPrintTemplate none("T");
    // A page without an entry reports orientation 2.
    EXPECT_EQ(none.GetPageOrientation(1), 2);
}

TEST(PrintTemplateTest, CountsOfPagesRowsAndColumns) {
    TPrintTemplate tpl("T");
    tpl.AddRegion(TPrintRegion("A", 1, 1, 1));
    tpl.AddRegion(TPrintRegion("B", 1, 2, 1));
    tpl.AddRegion(TPrintRegion("C", 1, 2, 2));
    tpl.AddRegion(TPrintRegion("D", 3, 1, 3));
    // The count is the highest page in use: page 2 is empty, yet D on page 3 makes it 3. In the
    // same way D alone in column 3 gives its page three columns.
    EXPECT_EQ(tpl.GetPageCount(), 3);
    EXPECT_EQ(tpl.GetRowCount(1), 2);
    EXPECT_EQ(tpl.GetRowCount(2), 0);
    EXPECT_EQ(tpl.GetColumnCount(1), 2);
    EXPECT_EQ(tpl.GetColumnCount(3), 3);
    EXPECT_EQ(tpl.GetRowRegionCount(1, 2), 2);
    EXPECT_EQ(tpl.GetPageRegionCount(1), 3);
    EXPECT_EQ(tpl.FindRegion("C")->GetColumn(), 2);
    // Names are compared with regard to case, and a name not found gives a null pointer, which
    // callers must check before use.
    EXPECT_EQ(tpl.FindRegion("c"), nullptr);
    tpl.RemoveRegion(1, 2, 1);
    // Removing from an empty cell changes nothing; only B, in row 2 and column 1, is gone
    // afterwards.
    tpl.RemoveRegion(1, 4, 4);
    EXPECT_EQ(RegionsOf(tpl), (std::vector<std::tuple<std::string, int, int, int>>{
                                  {"A", 1, 1, 1}, {"C", 1, 2, 2}, {"D", 3, 1, 3}}));
}

TEST(PrintTemplateTest, CompactingClosesTheGapsBetweenPages) {
    TPrintTemplate tpl("T");
    // Pages 1, 3 and 5 get orientations, but only pages 1 and 5 get regions. Page 5 alone has
    // orientation 1, so its entry can be recognised after the renumbering.
    for (int page : {1, 3, 5}) {
        tpl.AddPageOrientation(TPageOrientation(page, page == 5 ? 1 : 2));
    }
    tpl.AddRegion(TPrintRegion("A", 1, 1, 1));
    tpl.AddRegion(TPrintRegion("E", 5, 1, 1));
    tpl.AddRegion(TPrintRegion("F", 5, 2, 1));
    tpl.CompactPages();
    EXPECT_EQ(RegionsOf(tpl), (std::vector<std::tuple<std::string, int, int, int>>{
                                  {"A", 1, 1, 1}, {"E", 2, 1, 1}, {"F", 2, 2, 1}}));
    EXPECT_EQ(tpl.GetPageCount(), 2);
    // Page 5 became page 2 and took its orientation along; the entry of page 3, which had no
    // region, was dropped.
    EXPECT_EQ(tpl.GetPageOrientation(2), 1);
    EXPECT_EQ(tpl.GetPageOrientations().size(), 2u);

    // SetPageOrientation changes an entry but makes none.
    tpl.SetPageOrientation(3, 1);
    EXPECT_EQ(tpl.GetPageOrientations().size(), 2u);
    tpl.SetPageOrientation(1, 1);
    EXPECT_EQ(tpl.GetPageOrientation(1), 1);
}
