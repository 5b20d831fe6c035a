// What print-all prints and how: the order of the windows on the page,
// the header line and stamp, the template that fits the open views, the
// commands that open the views it needs, and the page-layout record.

#include "app/shell/PrintLayout.h"

#include "app/shell/PageLayout.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/docview/core/TestRecordings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace {

using OWL::TRect;

// PrintOrderPosition gives the index at which a new window goes into a list already in print
// order. Tops are compared exactly, so one pixel decides; for equal tops the new window goes
// behind a listed one when its left edge is more than 10 further right. With 100 listed, 110 gives
// 0 and 111 gives 1.
TEST(PrintLayoutTest, WindowsAreOrderedTopToBottomThenLeftToRight) {
    struct Case {
        const char* name;
        std::vector<TRect> listed;
        TRect rect;
        std::size_t position;
    };
    const Case cases[] = {
        {"first window", {}, TRect(0, 0, 10, 10), 0},
        {"same top, further right", {TRect(0, 50, 100, 100)}, TRect(200, 50, 300, 100), 1},
        {"same top, further left", {TRect(200, 50, 300, 100)}, TRect(0, 50, 100, 100), 0},
        {"same top, 5 to the right: within the tolerance", {TRect(100, 50, 200, 100)}, TRect(105, 50, 200, 100), 0},
        {"same top, 10 to the right: still within", {TRect(100, 50, 200, 100)}, TRect(110, 50, 200, 100), 0},
        {"same top, 11 to the right", {TRect(100, 50, 200, 100)}, TRect(111, 50, 200, 100), 1},
        {"one pixel higher, far right", {TRect(0, 50, 100, 100)}, TRect(500, 49, 600, 100), 0},
        {"one pixel lower, far left", {TRect(500, 50, 600, 100)}, TRect(0, 51, 100, 100), 1},
        {"between two rows", {TRect(0, 0, 10, 10), TRect(0, 100, 10, 110)}, TRect(50, 50, 60, 60), 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(calyra::PrintOrderPosition(c.listed, c.rect), c.position) << c.name;
    }
}

// The gaps are part of the expected text. Four spaces follow the doctor's name even when nothing
// comes after; a patient without a recording gets four more, eight in all.
TEST(PrintLayoutTest, TheHeaderNamesDoctorPatientAndRecording) {
    const OWL::TModule& strings = shelltest::ProgramModule();
    const std::string date = "05/07/2026";
    struct Case {
        const char* name;
        std::string doctor;
        std::string patient;
        // Null means no recording; otherwise it points at the local date, which outlives the
        // table.
        const std::string* recording;
        std::string header;
    };
    const Case cases[] = {
        {"recording and patient", "Dr. Lee", "SMITH, JOHN", &date,
         "Printed by Dr. Lee    Patient: SMITH, JOHN  Recorded on 05/07/2026"},
        {"recording without a patient name", "Dr. Lee", "", &date, "Printed by Dr. Lee    Recorded on 05/07/2026"},
        {"patient without a recording", "Dr. Lee", "SMITH, JOHN", nullptr,
         "Printed by Dr. Lee        Patient: SMITH, JOHN"},
        {"neither", "Dr. Lee", "", nullptr, "Printed by Dr. Lee    "},
        {"only the first && is one &", "Lee && Lee && Co", "", nullptr, "Printed by Lee & Lee && Co    "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(calyra::PrintHeaderLine(strings, c.doctor, c.patient, c.recording), c.header) << c.name;
    }
}

TEST(PrintLayoutTest, TheStampIsTheTimeOfDayWhenSequenceNumbersAreOn) {
    std::tm now{};
    // All three numbers are below ten, so 090507 also shows the padding to two digits; unpadded it
    // would be 957.
    now.tm_hour = 9;
    now.tm_min = 5;
    now.tm_sec = 7;
    EXPECT_EQ(calyra::PrintStamp(true, now), "090507");
    EXPECT_EQ(calyra::PrintStamp(false, now), "");
}

// Builds a template whose regions stand in rows 1, 2, 3 and so on, in the order of the names.
// Their number matters where templates are scored, because each region costs a point.
TPrintTemplate Template(const std::string& name, const std::vector<std::string>& regions) {
    TPrintTemplate tpl(name);
    int row = 0;
    for (const std::string& region : regions) {
        tpl.AddRegion(TPrintRegion(region, 1, ++row, 1));
    }
    return tpl;
}

// A template earns 2 for a region that names an open window, 1 if that window is minimized, and 10
// more in the cases where a sweep is matched. Its number of regions is then taken off, so of two
// templates with the same matches the smaller one wins.
TEST(PrintLayoutTest, TheBestScoringMatchedTemplateIsChosen) {
    // Large has 13 regions, 12 of which match no window in the cases. It fits the EMG sweep as
    // well as EMG does and still falls below 0.
    const std::vector<TPrintTemplate> templates = {
        Template("EMG", {"Muscles (EMG Sweep)", "EMG Narrative", "Average EMG Activity"}),
        Template("EGN", {"Jaw Tracker (EGN Sweep)", "3D Jaw Tracker"}),
        Template("Large", {"Muscles (EMG Sweep)", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L"}),
    };
    struct Case {
        const char* name;
        std::vector<calyra::TPrintedWindow> windows;
        const char* chosen; // null: none
    };
    const Case cases[] = {
        // EMG: 2 + 10 + 2 - 3 = 11; EGN: unmatched; Large: 12 - 13 = -1.
        {"the EMG views", {{"Muscles (EMG Sweep)", false}, {"EMG Narrative", false}}, "EMG"},
        // EGN: 2 + 10 + 2 - 2 = 12 beats EMG's 12 - 3 = 9.
        {"the jaw-tracker views",
         {{"Jaw Tracker (EGN Sweep)", false}, {"3D Jaw Tracker", false}, {"Muscles (EMG Sweep)", false}},
         "EGN"},
        // A minimized window counts 1: EMG 1 + 10 - 3 = 8 still wins.
        {"a minimized sweep", {{"Muscles (EMG Sweep)", true}}, "EMG"},
        // EMG: 2 - 3 = -1 below 0: no template.
        {"one narrative only", {{"EMG Narrative", false}}, nullptr},
        {"no window names a region", {{"Zoomed View", false}}, nullptr},
        {"no windows", {}, nullptr},
    };
    for (const Case& c : cases) {
        const TPrintTemplate* chosen = calyra::ChooseBestTemplate(templates, c.windows);
        if (c.chosen) {
            // ASSERT, since the next line reads through the pointer; a null ends the test and
            // leaves the remaining cases unchecked.
            ASSERT_NE(chosen, nullptr) << c.name;
            EXPECT_EQ(chosen->GetName(), c.chosen) << c.name;
        } else {
            EXPECT_EQ(chosen, nullptr) << c.name;
        }
    }
}

TEST(PrintLayoutTest, EqualScoresKeepTheFirstTemplate) {
    // The two differ in name alone, so the list order decides. A search that replaced its best on
    // an equal score would return Second.
    const std::vector<TPrintTemplate> templates = {Template("First", {"X-Y"}), Template("Second", {"X-Y"})};
    const TPrintTemplate* chosen = calyra::ChooseBestTemplate(templates, {{"X-Y", false}});
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->GetName(), "First");
}

// The commands do not follow the order of the regions: in the muscle activity case the narrative
// is named second, yet 213, which turns up in the cases with a narrative, comes first. A region
// may give two commands or none.
TEST(PrintLayoutTest, ATemplateOpensTheViewsItNeeds) {
    const OWL::TModule& strings = shelltest::ProgramModule();
    struct Case {
        const char* name;
        std::vector<std::string> regions;
        // Compared as a whole, so order and repeats count: the two 349 must not be merged into
        // one.
        std::vector<UINT> commands;
    };
    const Case cases[] = {
        {"the 3D jaw tracker is in two groups", {"3D Jaw Tracker"}, {349, 349}},
        {"joint vibrations", {"Frequency Spectra", "JVA Narrative", "Wavelet Transform View"}, {23559, 213, 23580}},
        {"mastication",
         {"X-Y", "Mastication Narrative", "3D Skull Animation", "3D Average Chewing Pattern",
          "Average Chewing Pattern Sweep"},
         {213, 354, 357, 326, 327}},
        {"muscle activity", {"Average EMG Activity", "EMG Narrative"}, {213, 311}},
        {"views that open themselves", {"Muscles (EMG Sweep)"}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(calyra::TemplateViewCommands(strings, Template("T", c.regions)), c.commands) << c.name;
    }
}

// The pattern view is known by its whole name, so the longer sweep name is not taken for it. The
// summary may carry a suffix after a dash, as in "ACP Summary - Left side, gum", but "ACP Summary
// of sorts" does not count.
TEST(PrintLayoutTest, ThePatternAndSummaryViewsAreKnownByTheirNames) {
    const OWL::TModule& strings = shelltest::ProgramModule();
    using Kind = calyra::TMasticationPrintKind;
    const std::pair<const char*, Kind> cases[] = {
        {"Average Chewing Pattern", Kind::Pattern},
        {"ACP Summary", Kind::Summary},
        {"ACP Summary - Left side, gum", Kind::Summary},
        {"Average Chewing Pattern Sweep", Kind::None},
        {"ACP Summary of sorts", Kind::None},
        {"Mastication Narrative", Kind::None},
        {"", Kind::None},
    };
    for (const auto& [name, kind] : cases) {
        EXPECT_EQ(calyra::MasticationPrintKind(strings, name), kind) << name;
    }
}

// A window at a place of the screen, as the MDI children of the four views.
class PlacedWindow : public OWL::TWindow {
public:
    // Attr has to be filled before Create, which makes the window from it, and Qt needs its
    // application object before that.
    explicit PlacedWindow(const TRect& r) : OWL::TWindow(nullptr, "View") {
        docviewtest::EnsureQtApp();
        Attr.X = r.left;
        Attr.Y = r.top;
        // Attr takes a size, not the far edges: TRect(400, 0, 700, 200) becomes X 400, W 300, H
        // 200.
        Attr.W = r.Width();
        Attr.H = r.Height();
        Create();
    }
};

// FourMasticationViews gives left pattern, right pattern, left summary, right summary, whatever
// order they are listed in, and passes over Kind::None. With one of the four missing or doubled
// the result is empty, not a partial list.
TEST(PrintLayoutTest, ExactlyOneOfEachOfTheFourMasticationViewsPrintsTogether) {
    using Kind = calyra::TMasticationPrintKind;
    PlacedWindow leftPattern(TRect(0, 0, 300, 200));
    PlacedWindow rightPattern(TRect(400, 0, 700, 200));
    PlacedWindow leftSummary(TRect(0, 300, 300, 500));
    PlacedWindow rightSummary(TRect(400, 300, 700, 500));
    PlacedWindow extra(TRect(0, 600, 300, 800));
    // Listed in another order than they stand on the screen.
    std::vector<calyra::TMasticationPrintView> views = {
        {Kind::Summary, false, &rightSummary},
        {Kind::Pattern, true, &leftPattern},
        {Kind::None, true, &extra},
        {Kind::Summary, true, &leftSummary},
        {Kind::Pattern, false, &rightPattern},
    };
    const std::vector<OWL::TWindow*> four = calyra::FourMasticationViews(views);
    EXPECT_EQ(four, (std::vector<OWL::TWindow*>{&leftPattern, &rightPattern, &leftSummary, &rightSummary}));

    // A second right pattern, or a missing left summary: no four.
    std::vector<calyra::TMasticationPrintView> twice = views;
    // All four views are still present here; the doubled right pattern alone makes the result
    // empty.
    twice.push_back({Kind::Pattern, false, &extra});
    EXPECT_TRUE(calyra::FourMasticationViews(twice).empty());
    std::vector<calyra::TMasticationPrintView> three = views;
    // Index 3 is the left summary. Four entries remain, one of them Kind::None, so counting
    // entries would not notice the gap.
    three.erase(three.begin() + 3);
    EXPECT_TRUE(calyra::FourMasticationViews(three).empty());
}

// The name has to match whole: Mastication Plus stands earlier in the list and is passed over.
// Without a match the result is null, not some other template.
TEST(PrintLayoutTest, AChewingRecordingTakesTheTemplateNamedMastication) {
    const std::vector<TPrintTemplate> templates = {Template("EGN", {"X-Y"}), Template("Mastication Plus", {"X-Y"}),
                                                   Template("Mastication", {"Mastication Narrative"})};
    const TPrintTemplate* chosen = calyra::MasticationTemplate(templates);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->GetName(), "Mastication");
    EXPECT_EQ(calyra::MasticationTemplate({Template("EGN", {"X-Y"})}), nullptr);
}

} // namespace

namespace {

TEST(PageLayoutTest, TheRecordCarriesThePrintSettingsThereAndBack) {
    calyra::TPrintSettings settings;
    // The order is left, right, top, bottom, separation, as the record's fields below show.
    settings.Margins = {0.5f, 0.75f, 1.0f, 1.25f, 0.1f};
    settings.Tile = 6;
    settings.Sequence = true;
    settings.SinglePage = false;
    settings.UseTemplates = true;
    settings.Orientation = 1;

    // The record holds the numbers as text, the margins with two decimals, so 1.0 becomes 1.00.
    // The orientation becomes a pair of check states: 1 checks Portrait and clears Landscape.
    const TPageLayoutRecord record = calyra::MakePageLayoutRecord(settings);
    EXPECT_STREQ(record.LeftMargin, "0.50");
    EXPECT_STREQ(record.RightMargin, "0.75");
    EXPECT_STREQ(record.TopMargin, "1.00");
    EXPECT_STREQ(record.BottomMargin, "1.25");
    EXPECT_STREQ(record.Separation, "0.10");
    EXPECT_STREQ(record.ViewsPerPage, "6");
    EXPECT_EQ(record.Sequence, BST_CHECKED);
    EXPECT_EQ(record.SinglePage, BST_UNCHECKED);
    EXPECT_EQ(record.UseTemplates, BST_CHECKED);
    EXPECT_EQ(record.Portrait, BST_CHECKED);
    EXPECT_EQ(record.Landscape, BST_UNCHECKED);

    const calyra::TPrintSettings back = calyra::ReadPageLayoutRecord(record);
    // Exact comparison works because the five values have at most two decimals and lose nothing in
    // the text.
    EXPECT_EQ(back.Margins, settings.Margins);
    EXPECT_EQ(back.Tile, 6);
    EXPECT_TRUE(back.Sequence);
    EXPECT_FALSE(back.SinglePage);
    EXPECT_TRUE(back.UseTemplates);
    EXPECT_EQ(back.Orientation, 1);
}

TEST(PageLayoutTest, ValuesOutsideTheFieldsStayInside) {
    calyra::TPrintSettings settings;
    // Margins out of range move to the nearest end of 0.00 to 9.99: 12.5 and 100 become 9.99, -1
    // becomes 0.00.
    settings.Margins = {12.5f, -1.0f, 9.99f, 0.0f, 100.0f};
    settings.Tile = 0;
    settings.Orientation = 2;
    TPageLayoutRecord record = calyra::MakePageLayoutRecord(settings);
    EXPECT_STREQ(record.LeftMargin, "9.99");
    EXPECT_STREQ(record.RightMargin, "0.00");
    EXPECT_STREQ(record.Separation, "9.99");
    EXPECT_STREQ(record.ViewsPerPage, "1");
    EXPECT_EQ(record.Landscape, BST_CHECKED);

    // What the dialog gives back: no views per page means one; a field
    // without an end mark is read no further than itself.
    std::snprintf(record.ViewsPerPage, sizeof record.ViewsPerPage, "0");
    // Five characters replace the four of 9.99 and its end mark.
    std::memcpy(record.TopMargin, "12345", 5);
    record.Portrait = BST_UNCHECKED;
    const calyra::TPrintSettings back = calyra::ReadPageLayoutRecord(record);
    EXPECT_EQ(back.Tile, 1);
    // Index 2 is the top margin. It comes back as 12345: the limit of 9.99 is applied when the
    // record is made, not when it is read.
    EXPECT_FLOAT_EQ(back.Margins[2], 12345.0f);
    EXPECT_EQ(back.Orientation, 2);
}

} // namespace
