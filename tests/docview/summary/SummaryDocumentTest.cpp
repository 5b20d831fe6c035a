// Summary documents and their data markers: numbering and colours, the
// saved state and its question, narrative, properties, the marker limit
// setting, and the combo box filler of stored titles.

#include "docview/DataDocument.h"
#include "docview/DataMarker.h"
#include "docview/SummaryDocument.h"
#include "docview/SweepView.h"
#include "tests/docview/core/TestRecordings.h"

#include "platform/owl/ComboBoxData.h"
#include "platform/owl/DocView.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Registry.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

using OWL::TColor;

namespace {

// Relative to HKEY_CURRENT_USER. Tests that touch it, directly or by building a summary, hold a
// UserRegistryScope, so the user's real settings stay as they are.
constexpr const char* kProgramKey = "Software\\Halvorstead\\Calyra";

// The smallest kind of summary: plain markers, a fixed narrative.
class TestSummary : public TSummaryDocument {
public:
    using TSummaryDocument::Mark;
    explicit TestSummary(OWL::TDocument* parent) : TSummaryDocument(parent) {}

    // Loads nothing and merely counts, which lets the tests tell a revert that reloads from one
    // that clears.
    bool Open(int, const char*) override {
        ++Opens;
        return true;
    }
    bool Close() override { return true; }
    bool CanClose() override { return true; }
    // Makes a marker with number 0 and hands it to the base class, which gives it its number,
    // label and colour. If the base refuses, the marker still belongs to this function and is
    // deleted. The using declaration above is needed, because this override would otherwise hide
    // the overload that takes a marker.
    bool Mark(unsigned start, unsigned length) override {
        auto* marker = new TDataMarker(start, length, 0);
        if (!Mark(marker)) {
            delete marker;
            return false;
        }
        return true;
    }
    // GetNarrative calls this when the text is empty, so the counter shows how often a text had to
    // be written.
    void GenerateNarrative() override {
        ++Generated;
        Narrative = "Generated narrative";
    }
    // Opens the protected limit to the tests, which need more markers than there are colours.
    void SetMaxMarkers(int max) { MaxMarkers = max; }

    int Opens = 0;
    int Generated = 0;
};

// A view that counts the document events it hears.
class EventSpy : public OWL::TView {
public:
    // A spy hears only what is announced after it has been attached, so it is created once the
    // setup is finished.
    explicit EventSpy(OWL::TDocument& doc) : OWL::TView(doc) {}
    static const OWL::TResponseTable<EventSpy> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }
    const char* GetViewName() override { return "Spy"; }
    bool Changed(LPARAM) {
        ++Changes;
        return true;
    }
    bool NarrativeChanged(LPARAM) {
        ++Narratives;
        return true;
    }
    int Changes = 0;
    int Narratives = 0;
};

// Ties the two notifications to their counters; other events pass without being counted.
const OWL::TResponseTable<EventSpy> EventSpy::ResponseTable{
    {}, {OWL::OnViewNotify(vnDataChanged, &EventSpy::Changed),
         OWL::OnViewNotify(vnNarrativeChanged, &EventSpy::NarrativeChanged)}};

// A trace document with a recording, a summary under it, and a spy on each.
class SummaryTest : public ::testing::Test {
protected:
    SummaryTest() {
        Trace.AttachData(docviewtest::MakeRecording().release());
        // Attaching data may leave the trace marked as changed, so the flag is cleared to give
        // each test the same start.
        Trace.SetDirty(false);
        Summary = new TestSummary(&Trace); // a child document: the trace deletes it
        // Like other views, each spy belongs to the document it is attached to, so the fixture
        // deletes neither.
        TraceSpy = new EventSpy(Trace);
        SummarySpy = new EventSpy(*Summary);
    }
    ~SummaryTest() override = default;

    // Marker i covers 50 samples from i * 100, so the ranges never touch: for i = 2 it is [200,
    // 250). The summary owns the markers, and a returned pointer is good only until that marker is
    // removed.
    std::vector<TDataMarker*> MarkWindows(int count) {
        std::vector<TDataMarker*> markers;
        for (int i = 0; i < count; ++i) {
            auto* m = new TDataMarker(static_cast<unsigned>(i) * 100, 50, 0);
            EXPECT_TRUE(Summary->Mark(m));
            markers.push_back(m);
        }
        return markers;
    }

    // Declared first, so the registry is redirected before the summary is built, which reads and
    // writes its marker limit there, and until the documents are gone.
    docviewtest::UserRegistryScope Registry;
    win::MessageBoxRecorder Boxes;
    TDataDocument Trace;
    // A plain pointer, since the trace deletes its child documents; deleting it here as well would
    // free it twice.
    TestSummary* Summary;
    EventSpy* TraceSpy;
    EventSpy* SummarySpy;
};

} // namespace

// ---------------------------------------------------------------------------
// TDataMarker

TEST(DataMarkerTest, ConstructionLeavesTheLabelAndColourAndNumberSetsTheLabel) {
    TDataMarker marker(500, 250, 3);
    EXPECT_EQ(marker.GetStart(), 500u);
    EXPECT_EQ(marker.GetLength(), 250u);
    EXPECT_EQ(marker.GetNumber(), 3);
    EXPECT_STREQ(marker.GetIdentifier(), ""); // the constructor does not print the number
    EXPECT_EQ(marker.GetColor(), TColor::Black);

    // Number sets the label along with the number, but only for a positive value. After 7, the
    // values 0 and -2 are stored as numbers while the label still reads "7".
    marker.Number(7);
    EXPECT_EQ(marker.GetNumber(), 7);
    EXPECT_STREQ(marker.GetIdentifier(), "7");
    marker.Number(0); // not positive: the label stays
    EXPECT_EQ(marker.GetNumber(), 0);
    EXPECT_STREQ(marker.GetIdentifier(), "7");
    marker.Number(-2);
    EXPECT_STREQ(marker.GetIdentifier(), "7");

    marker.SetColor(TColor(1, 2, 3));
    // The copy takes over start, length and number, but not the label or the colour: it begins
    // with an empty label and black, although the source has "7" and a colour of its own.
    const TDataMarker copy(marker);
    EXPECT_EQ(copy.GetStart(), 500u);
    EXPECT_EQ(copy.GetLength(), 250u);
    EXPECT_EQ(copy.GetNumber(), -2);
    EXPECT_EQ(copy.GetLabel(), "");
    EXPECT_EQ(copy.GetColor(), TColor::Black);
}

// Ranges are half open, so two that merely touch do not overlap. {90, 11} ends before 101 and
// holds sample 100, while {90, 10} ends before 100 and misses it. An empty range counts when its
// start lies inside the marker: 140 and 100 do, 150 does not.
TEST(DataMarkerTest, OverlapsWhenEitherStartLiesInTheOther) {
    struct Case {
        unsigned start, length; // the other range
        bool overlaps;
    };
    const TDataMarker marker(100, 50, 1); // [100, 150)
    const Case cases[] = {
        {100, 50, true}, {90, 11, true},   {90, 10, false},  {149, 1, true}, {150, 10, false},
        {120, 5, true},  {0, 1000, true},  {140, 0, true},   {100, 0, true},  {150, 0, false},
        {UINT_MAX - 10, 20, false}, // the other's end wraps past the sample range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + "+" + std::to_string(c.length));
        EXPECT_EQ(marker.Overlaps(c.start, c.length), c.overlaps);
        const TDataMarker other(c.start, c.length, 2);
        // Each case runs through both overloads, with the bare range and with a marker, which must
        // agree.
        EXPECT_EQ(marker.Overlaps(&other), c.overlaps);
    }
    // With a 32-bit unsigned int, start + length would wrap round to 94. Contains(UINT_MAX) would
    // then be false, so the end must not be worked out that way.
    const TDataMarker last(UINT_MAX - 5, 100, 3); // its end lies beyond the sample range
    EXPECT_TRUE(last.Contains(UINT_MAX));
    EXPECT_TRUE(last.Overlaps(UINT_MAX - 1, 1));
    EXPECT_FALSE(last.Contains(4));
    EXPECT_FALSE(marker.Overlaps(nullptr));
}

// ---------------------------------------------------------------------------
// Numbering, colours and the limit

TEST_F(SummaryTest, TwelveMarkersGetNumbersLabelsAndTheColoursInTableOrder) {
    // Written out here and not taken from MarkerColors, so that a change to the table's order or
    // values is noticed.
    const TColor expected[12] = {{255, 0, 255}, {0, 255, 0},   {235, 192, 0}, {0, 255, 255},
                                 {255, 0, 0},   {0, 0, 255},   {128, 0, 255}, {0, 170, 0},
                                 {255, 150, 0}, {0, 128, 255}, {170, 0, 0},   {0, 0, 170}};
    const auto markers = MarkWindows(12);
    ASSERT_EQ(Summary->NumberOfMarkers(), 12);
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(markers[i]->GetNumber(), i + 1);
        EXPECT_EQ(std::string(markers[i]->GetIdentifier()), std::to_string(i + 1));
        EXPECT_EQ(markers[i]->GetColor(), expected[i]);
        // The cast picks the overload: a short is a position in the list, counted from 0, while an
        // unsigned is a sample index in the recording.
        EXPECT_EQ(Summary->GetMark(static_cast<short>(i)), markers[i]);
    }
    // One announcement for each marker. The refused ones below must not add to it.
    EXPECT_EQ(TraceSpy->Changes, 12); // the trace's views draw the markers
    EXPECT_TRUE(Summary->IsDirty());

    // Held in a unique_ptr because a refused marker stays with the caller. Its number remains 0,
    // so the refusal comes before any numbering.
    auto thirteenth = std::make_unique<TDataMarker>(5000, 10, 0);
    EXPECT_FALSE(Summary->Mark(thirteenth.get())); // refused: the caller keeps it
    EXPECT_EQ(Summary->NumberOfMarkers(), 12);
    EXPECT_EQ(thirteenth->GetNumber(), 0);
    EXPECT_EQ(TraceSpy->Changes, 12);
    EXPECT_FALSE(Summary->Mark(5000, 10));
    EXPECT_FALSE(Summary->Mark(nullptr));
    EXPECT_FALSE(Summary->Mark(markers[0])); // already held
}

TEST_F(SummaryTest, RemovingAMarkerRenumbersAndFreesItsColourForTheNext) {
    const auto markers = MarkWindows(3);
    // Read before the removal, since markers[1] points to a destroyed object afterwards.
    const TColor second = markers[1]->GetColor();
    Summary->UnMark(markers[1]); // destroys it
    ASSERT_EQ(Summary->NumberOfMarkers(), 2);
    EXPECT_EQ(markers[0]->GetNumber(), 1);
    EXPECT_EQ(markers[2]->GetNumber(), 2);
    EXPECT_STREQ(markers[2]->GetIdentifier(), "2");
    EXPECT_EQ(markers[2]->GetColor(), TColor(235, 192, 0)); // colours stay

    ASSERT_TRUE(Summary->Mark(900, 20));
    TDataMarker* added = Summary->GetMark(static_cast<short>(2));
    EXPECT_EQ(added->GetNumber(), 3);
    // The new marker takes the first colour that is free, not the one for its number: it is number
    // 3 but gets the second colour, which the removed marker gave up.
    EXPECT_EQ(added->GetColor(), second);
    // Three markers set, one removed and one more set make 5 announcements.
    EXPECT_EQ(TraceSpy->Changes, 5);

    // A marker the summary does not hold changes nothing but is still announced.
    TDataMarker stranger(0, 1, 9);
    // The stranger lives on the stack, so UnMark must not destroy a marker that the summary does
    // not hold.
    Summary->UnMark(&stranger);
    EXPECT_EQ(Summary->NumberOfMarkers(), 3);
    EXPECT_EQ(TraceSpy->Changes, 6);
}

TEST_F(SummaryTest, AMarkerIsFoundByItsNumberFirstOrLast) {
    std::vector<TDataMarker*> markers = MarkWindows(3);
    Summary->UnMark(markers[0]);
    // Renumbered 1 and 2: the number finds the marker, not the list position.
    EXPECT_EQ(NumberedMarker(Summary, 1), markers[1]);
    EXPECT_EQ(NumberedMarker(Summary, 2), markers[2]);
    // Two markers are left, numbered 1 and 2, so the number 3 that was in use before the removal
    // finds nothing.
    EXPECT_EQ(NumberedMarker(Summary, 3), nullptr);
    EXPECT_EQ(NumberedMarker(nullptr, 1), nullptr);
    // Should two markers share a number, the first or the last is asked for.
    markers[2]->Number(1);
    EXPECT_EQ(NumberedMarker(Summary, 1), markers[1]);
    // Both remaining markers now carry number 1, and the third argument asks for the last of them.
    EXPECT_EQ(NumberedMarker(Summary, 1, true), markers[2]);
}

TEST_F(SummaryTest, RemovingTheLastMarkerOrAllOfThemLeavesACleanSummary) {
    auto markers = MarkWindows(1);
    ASSERT_TRUE(Summary->IsDirty());
    Summary->UnMark(markers[0]);
    EXPECT_EQ(Summary->NumberOfMarkers(), 0);
    // Without any markers there is nothing left to store, so removing the last one clears the
    // dirty flag, although removal is itself a change.
    EXPECT_FALSE(Summary->IsDirty());
    ASSERT_TRUE(Summary->Mark(10, 10));
    EXPECT_EQ(Summary->GetMark(static_cast<short>(0))->GetNumber(), 1);

    // Makes five markers together with the one at 10. That one lies inside the new [0, 50), so
    // marking allows ranges that overlap.
    MarkWindows(4);
    Summary->SetNarrativeText("Five windows.");
    // The counts so far are kept, so the checks below see just what UnMarkAll announces: one
    // change of the data and one of the narrative, however many markers go.
    const int narratives = SummarySpy->Narratives;
    const int changes = TraceSpy->Changes;
    Summary->UnMarkAll();
    EXPECT_EQ(Summary->NumberOfMarkers(), 0);
    EXPECT_FALSE(Summary->IsDirty());
    EXPECT_EQ(SummarySpy->Narratives, narratives + 1);
    EXPECT_EQ(TraceSpy->Changes, changes + 1);
    // All colours are free again and numbering starts over.
    ASSERT_TRUE(Summary->Mark(10, 10));
    EXPECT_EQ(Summary->GetMark(static_cast<short>(0))->GetNumber(), 1);
    EXPECT_EQ(Summary->GetMark(static_cast<short>(0))->GetColor(), TSummaryDocument::MarkerColors[0]);
    // UnMarkAll also emptied the text "Five windows.", so asking for the narrative writes it anew.
    EXPECT_EQ(Summary->GetNarrative(), "Generated narrative");
}

// The table has 12 colours. Once all are in use, the number decides and the table starts over:
// number 13 takes entry 0 and number 14 entry 1. Two markers can then share a colour.
TEST_F(SummaryTest, NumbersBeyondTheColourCountTakeColoursByNumber) {
    Summary->SetMaxMarkers(30); // a kind of summary that allows more windows
    const auto markers = MarkWindows(14);
    EXPECT_EQ(markers[12]->GetNumber(), 13);
    EXPECT_EQ(markers[12]->GetColor(), TSummaryDocument::MarkerColors[0]);
    EXPECT_EQ(markers[13]->GetColor(), TSummaryDocument::MarkerColors[1]);
    EXPECT_EQ(Summary->GetMaxMarkers(), 30);
}

TEST_F(SummaryTest, MarkersAreFoundBySampleIndexAndRange) {
    MarkWindows(3); // [0, 50), [100, 150), [200, 250)
    // The suffix u picks the lookup by sample. A cast to short, as further down, would ask for a
    // position in the list.
    EXPECT_EQ(Summary->GetMark(100u)->GetNumber(), 2);     // the start is inside
    EXPECT_EQ(Summary->GetMark(149u)->GetNumber(), 2);
    EXPECT_EQ(Summary->GetMark(150u), nullptr);            // start + length is not
    // Positions before the first and after the last of the three markers give null.
    EXPECT_EQ(Summary->GetMark(static_cast<short>(-1)), nullptr);
    EXPECT_EQ(Summary->GetMark(static_cast<short>(3)), nullptr);
    // [40, 140) meets both the first and the second marker, and the one earlier in the list wins.
    EXPECT_EQ(Summary->GetMark(40u, 100u)->GetNumber(), 1); // first in list order
    EXPECT_EQ(Summary->GetMark(160u, 30u), nullptr);
    // [160, 201) just reaches sample 200, the start of the third marker; a length of 40 would end
    // before it. The range above, [160, 190), lies wholly in the gap.
    EXPECT_EQ(Summary->GetMark(160u, 41u)->GetNumber(), 3);
}

TEST_F(SummaryTest, MarkingNeedNotMakeTheSummaryDirty) {
    // Has to be set before the markers are, since the flag is consulted as each one is added.
    Summary->MarkingMakesDirty(false);
    MarkWindows(2);
    EXPECT_FALSE(Summary->IsDirty());
    EXPECT_FALSE(Summary->GetMarkingMakesDirty());
}

// ---------------------------------------------------------------------------
// Saved summaries

TEST_F(SummaryTest, CommitKeepsTheDirtyFlagAndMakesTheSummarySaved) {
    MarkWindows(1);
    ASSERT_TRUE(Summary->IsDirty());
    // Saved and dirty are two separate states: a commit sets the first and leaves the second as it
    // was.
    EXPECT_TRUE(Summary->Commit(false));
    EXPECT_TRUE(Summary->IsSaved());
    EXPECT_TRUE(Summary->IsDirty());
}

// Answering No keeps the analysis number and the title, so the summary still stands for the stored
// one. Only its saved state and its narrative are given up.
TEST_F(SummaryTest, ChangingASavedSummaryAnsweredNoEditsTheStoredOne) {
    MarkWindows(2);
    Summary->SetTitle("Clench");
    Summary->SetNarrativeText("Two windows.");
    ASSERT_TRUE(Summary->Commit());
    Summary->AnalysisNumber(42);

    // Queued beforehand, because Mark shows the question and waits for the answer before it
    // returns.
    Boxes.QueueAnswer(IDNO);
    ASSERT_TRUE(Summary->Mark(700, 10));
    ASSERT_EQ(Boxes.Count(), 1u);
    const auto box = Boxes.Boxes()[0];
    EXPECT_EQ(box.text, "Would you like to create a new summary?");
    EXPECT_EQ(box.caption, "Summary Changed");
    EXPECT_EQ(box.type, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(Summary->GetAnalysisNumber(), 42);
    EXPECT_EQ(Summary->GetTitle(), "Clench");
    EXPECT_FALSE(Summary->IsSaved());
    EXPECT_EQ(Summary->NumberOfMarkers(), 3);
    // Marking empties the narrative but does not write a new one; that waits until GetNarrative is
    // called.
    EXPECT_EQ(Summary->Generated, 0);
    EXPECT_EQ(Summary->GetNarrative(), "Generated narrative"); // emptied, so written again
    EXPECT_EQ(Summary->Generated, 1);

    // No longer saved: the next change asks nothing.
    Summary->UnMark(Summary->GetMark(static_cast<short>(0)));
    EXPECT_EQ(Boxes.Count(), 1u);
}

// Answering Yes cuts the tie to the stored summary: the analysis number becomes 0 and the title
// empty, while the markers stay and the new one joins them.
TEST_F(SummaryTest, ChangingASavedSummaryAnsweredYesStartsANewOne) {
    MarkWindows(2);
    Summary->SetTitle("Clench");
    Summary->SetNarrativeText("Two windows.");
    ASSERT_TRUE(Summary->Commit());
    Summary->SetAnalysisNumber(42);
    // The summary has a title of its own besides the document's, so the cast is needed to reach
    // the document's title, which must not change.
    const std::string documentTitle = static_cast<OWL::TDocument*>(Summary)->GetTitle();

    Boxes.QueueAnswer(IDYES);
    ASSERT_TRUE(Summary->Mark(700, 10));
    EXPECT_EQ(Boxes.Count(), 1u);
    EXPECT_EQ(Summary->GetAnalysisNumber(), 0);
    EXPECT_EQ(Summary->GetTitle(), "");
    EXPECT_FALSE(Summary->IsSaved());
    EXPECT_EQ(Summary->NumberOfMarkers(), 3); // the markers stay, the new one is added
    EXPECT_TRUE(Summary->IsDirty());          // by the new marker
    EXPECT_EQ(Summary->Opens, 0);             // a clearing revert reloads nothing
    EXPECT_EQ(static_cast<OWL::TDocument*>(Summary)->GetTitle(), documentTitle);

    ASSERT_TRUE(Summary->Commit());
    // Removing all the markers asks the same question as adding one, because the commit above made
    // the summary saved again.
    Boxes.QueueAnswer(IDYES);
    Summary->UnMarkAll();
    EXPECT_EQ(Boxes.Count(), 2u);
    EXPECT_FALSE(Summary->IsSaved());
}

TEST_F(SummaryTest, RevertReloadsUnlessClearingAndKeepsTheMarkers) {
    MarkWindows(2);
    Summary->SetTitle("Clench");
    Summary->SetNarrativeText("Text");
    // Sets the saved state directly, without a commit, to show that a revert takes it back.
    Summary->Saved(true);
    Summary->AnalysisNumber(7);
    EXPECT_TRUE(Summary->Revert(false));
    // Revert(false) goes through Open, so the counter rises to 1. Revert(true) further down only
    // clears, and the counter stays there.
    EXPECT_EQ(Summary->Opens, 1);
    EXPECT_EQ(Summary->GetAnalysisNumber(), 0);
    EXPECT_FALSE(Summary->IsSaved());
    EXPECT_EQ(Summary->GetTitle(), "");
    EXPECT_FALSE(Summary->IsDirty());
    EXPECT_EQ(Summary->NumberOfMarkers(), 2);
    EXPECT_TRUE(Summary->Revert(true));
    EXPECT_EQ(Summary->Opens, 1);
    // A revert asks nothing, even though the summary was saved.
    EXPECT_EQ(Boxes.Count(), 0u);
}

// ---------------------------------------------------------------------------
// Title and narrative

TEST_F(SummaryTest, TitleAndNarrativeTellTheSummarysViews) {
    const std::string documentTitle = static_cast<OWL::TDocument*>(Summary)->GetTitle();
    Summary->SetTitle("Open-close");
    EXPECT_EQ(Summary->GetTitle(), "Open-close");
    EXPECT_EQ(static_cast<OWL::TDocument*>(Summary)->GetTitle(), documentTitle);
    EXPECT_EQ(SummarySpy->Changes, 1);
    // A title matters to the summary's own views alone, so the trace's views are not told, unlike
    // with markers.
    EXPECT_EQ(TraceSpy->Changes, 0);
    Summary->SetTitle(nullptr);
    EXPECT_EQ(Summary->GetTitle(), "");

    // The views are told even when the text is empty; just the dirty flag depends on there being a
    // text.
    Summary->SetNarrativeText("");
    EXPECT_EQ(SummarySpy->Narratives, 1);
    EXPECT_FALSE(Summary->IsDirty()); // an empty text changes nothing to store
    Summary->SetNarrativeText("Symmetric activity.");
    EXPECT_EQ(SummarySpy->Narratives, 2);
    EXPECT_TRUE(Summary->IsDirty());
}

// The generator runs once, on the first request, and its text is then kept. A text set by hand
// replaces it and is not overwritten by later requests.
TEST_F(SummaryTest, TheNarrativeIsGeneratedOnlyWhenEmpty) {
    EXPECT_EQ(Summary->GetNarrative(), "Generated narrative");
    EXPECT_EQ(Summary->Generated, 1);
    EXPECT_EQ(Summary->GetNarrative(), "Generated narrative");
    EXPECT_EQ(Summary->Generated, 1);
    Summary->SetNarrativeText("Edited.");
    EXPECT_EQ(Summary->GetNarrative(), "Edited.");
    EXPECT_EQ(Summary->Generated, 1);
}

// ---------------------------------------------------------------------------
// Recording, properties

TEST_F(SummaryTest, TheRecordingIsTheTraceDocumentsAndTheDescriptionPropertyNamesTheKind) {
    // The summary has no recording of its own and finds it through its parent, the trace document.
    EXPECT_EQ(Summary->GetData(), Trace.GetData());
    EXPECT_EQ(Summary->GetDataDocument(), &Trace);
    EXPECT_FALSE(Summary->IsOpen());

    EXPECT_EQ(Summary->PropertyCount(), 11);
    // Description comes after the properties of the file document, so its index equals the count,
    // 11. An unknown name gives 0, and names the summary does not add itself, such as StorageSize,
    // still resolve to the file document's index.
    EXPECT_EQ(Summary->FindProperty("Description"), 11);
    EXPECT_EQ(Summary->FindProperty("description"), 0); // exact comparison
    EXPECT_EQ(Summary->FindProperty(nullptr), 0);
    EXPECT_EQ(Summary->FindProperty("StorageSize"), OWL::TFileDocument::StorageSize);
    EXPECT_STREQ(Summary->PropertyName(11), "Description");
    EXPECT_EQ(Summary->PropertyFlags(11), OWL::pfGetText);
    EXPECT_STREQ(Summary->PropertyName(OWL::TFileDocument::CreateTime), "CreateTime");
    EXPECT_EQ(Summary->PropertyName(12), nullptr);
    EXPECT_EQ(Summary->PropertyFlags(12), 0);

    char text[40];
    // The result is the number of characters without the terminating zero: "Summary Document" has
    // 16.
    EXPECT_EQ(Summary->GetProperty(11, text, sizeof text), 16);
    EXPECT_STREQ(text, "Summary Document");
    // A buffer of 10 takes 10 - 2 = 8 characters, so the text stops after the space. With a length
    // of 1 there is room only for the terminating zero.
    EXPECT_EQ(Summary->GetProperty(11, text, 10), 8); // at most length - 2 characters
    EXPECT_STREQ(text, "Summary ");
    EXPECT_EQ(Summary->GetProperty(11, text, 1), 0);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(Summary->GetProperty(11, nullptr, 10), 0);
}

TEST(SummaryPropertiesTest, ASummaryOnAnotherDocumentHasNoDescriptionText) {
    docviewtest::UserRegistryScope registry;
    OWL::TFileDocument notes;
    // Declared after its parent, so it is destroyed first. The other way round, the parent would
    // try to delete a child that lives on the stack.
    TestSummary summary(&notes);
    char text[40] = "untouched";
    EXPECT_EQ(summary.GetProperty(11, text, sizeof text), 0);
    // The parent is a plain file document and not a trace, so there is no recording to be found.
    EXPECT_EQ(summary.GetData(), nullptr);
    summary.UnMarkAll(); // nothing to notify on a document without views
    TestSummary orphan(nullptr);
    EXPECT_TRUE(orphan.Mark(0, 10)); // no parent: nobody to tell, still marked
}

// ---------------------------------------------------------------------------
// Settings

namespace {

// The "MaxMarkers" value of the program key: REG_DWORD value, or -1.
long StoredMaxMarkers() {
    // Gives -1 in each case without a usable setting: the key is missing, the value is missing, or
    // it is not a REG_DWORD.
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, kProgramKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return -1;
    }
    DWORD type = 0;
    DWORD value = 0;
    // Tells the call how large the buffer is and receives the number of bytes stored.
    DWORD size = sizeof value;
    const LONG result = RegQueryValueEx(key, "MaxMarkers", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    return result == ERROR_SUCCESS && type == REG_DWORD ? static_cast<long>(value) : -1;
}

// Returns void because ASSERT_EQ leaves the function with a plain return. A failure here ends this
// helper but not the test that called it.
void StoreMaxMarkers(DWORD value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kProgramKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueEx(key, "MaxMarkers", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
}

} // namespace

TEST(SummarySettingsTest, TheMarkerLimitIsTwelveWhateverIsStored) {
    docviewtest::UserRegistryScope registry;
    {
        TestSummary summary(nullptr);
        EXPECT_EQ(summary.GetMaxMarkers(), 12);
        // Building a summary is enough to write the default limit into the empty registry.
        EXPECT_EQ(StoredMaxMarkers(), 12); // written when missing
    }
    // A value below 12, one above it, and one that does not fit into 16 bits, whose lower half is
    // 5. None of them may change the limit.
    for (DWORD stored : {5u, 20u, 0x10005u}) {
        SCOPED_TRACE(stored);
        StoreMaxMarkers(stored);
        TestSummary summary(nullptr);
        EXPECT_EQ(summary.GetMaxMarkers(), 12);
        // Goes past the getter and checks the limit at work: 12 markers are taken and the 13th is
        // refused.
        for (int i = 0; i < 12; ++i) {
            EXPECT_TRUE(summary.Mark(static_cast<unsigned>(i) * 10, 5));
        }
        EXPECT_FALSE(summary.Mark(500, 5));
        EXPECT_EQ(StoredMaxMarkers(), static_cast<long>(stored)); // a stored value is left alone
    }
}

TEST(SummarySettingsTest, ComboBoxDataIsFilledWithTheKeysTextValuesInOrder) {
    docviewtest::UserRegistryScope registry;
    const std::string key = std::string(kProgramKey) + "\\Summaries";
    HKEY handle = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr),
              ERROR_SUCCESS);
    // Stores the terminating zero along with the text, as REG_SZ values expect; hence the size +
    // 1.
    auto text = [&](const char* name, const std::string& value) {
        RegSetValueEx(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                      static_cast<DWORD>(value.size() + 1));
    };
    // "1" is stored before "0" on purpose: the list must follow the order of the stored values,
    // not that of their names.
    text("1", "Clench");
    text("0", "Open-close");
    const BYTE bytes[] = {'A', 'B', 0, 'C'};
    RegSetValueEx(handle, "2", 0, REG_BINARY, bytes, sizeof bytes); // text up to the first zero
    // One of the five values, but it is left out of the list, which ends up with four strings.
    text("3", std::string(600, 'x'));                                // too long for the buffer
    const std::vector<BYTE> full(512, 'Y'); // fills the buffer, no terminating zero
    RegSetValueEx(handle, "4", 0, REG_BINARY, full.data(), static_cast<DWORD>(full.size()));
    RegCloseKey(handle);

    OWL::TComboBoxData data;
    // Five values are stored, so the result is 5 + 1 = 6. The value that was too long counts here
    // although it adds no string, so the result must not be used as the length of the list.
    EXPECT_EQ(LoadComboBoxFromRegistry(&data, key), 6); // values + 1
    ASSERT_EQ(data.GetStrings().size(), 4u);
    EXPECT_EQ(data.GetStrings()[0], "Clench");
    EXPECT_EQ(data.GetStrings()[1], "Open-close");
    EXPECT_EQ(data.GetStrings()[2], "AB");
    EXPECT_EQ(data.GetStrings()[3], std::string(512, 'Y')); // no terminating zero: the buffer's end
    EXPECT_EQ(data.GetSelIndex(), -1);

    OWL::TComboBoxData empty;
    const std::string missing = std::string(kProgramKey) + "\\Summaries\\ZQV";
    // No values give 0 + 1 = 1 and an empty list. Loading also creates the missing key, which is
    // why opening it for reading succeeds below.
    EXPECT_EQ(LoadComboBoxFromRegistry(&empty, missing), 1);
    EXPECT_TRUE(empty.GetStrings().empty());
    HKEY created = nullptr;
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, missing.c_str(), 0, KEY_READ, &created), ERROR_SUCCESS);
    RegCloseKey(created);
}
