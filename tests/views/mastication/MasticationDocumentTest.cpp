// The mastication document: what it takes from the recording and the
// process-wide defaults, cycle access and the current cycle, accepting and
// rejecting (an accepted cycle stays accepted), boundary edits kept inside
// their neighbours, the pattern accessors without a pattern, classes,
// properties and help.

#include "tests/views/mastication/AnalysisSpy.h"
#include "tests/docview/core/TestRecordings.h"
#include "tests/views/egn/EgnTestSupport.h"

#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "platform/help/Help.h"
#include "platform/owl/DocView.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Resources.h"
#include "views/mastication/MasticationViewModule.h"
#include "views/mastication/analysis/MasticationDocument.h"
#include "views/mastication/analysis/NormalPattern.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The length of the fixture's recording. Frames run from 0 to 2999, so kFrames itself is the first
// frame past the end.
constexpr unsigned kFrames = 3000;

// The document with its stored state open to the test.
class DocumentProbe : public TMasticationDocument {
public:
    explicit DocumentProbe(OWL::TDocument* parent) : TMasticationDocument(parent) {}
    using TMasticationDocument::AnalysisType;
    using TMasticationDocument::Pattern;
};

// Three cycles with gaps between them:
// 1: 100..400 (turning point 200, occlusion 300), 2: 500..800, 3: 1000..1301.
std::vector<TCycle> ThreeCycles() {
    // The arguments are not in order of time: start, occlusion start, turning point, number, end,
    // and one more frame. Swapping the second and third would put the turning point after the
    // occlusion.
    return {TCycle(100, 300, 200, 1, 400, 350), TCycle(500, 700, 600, 2, 800, 750),
            TCycle(1000, 1300, 1200, 3, 1301, 1301)};
}

class MasticationDocumentTest : public ::testing::Test {
protected:
    // The recording needs its data before a document or the spy is attached to it. Its changed
    // state is cleared after that, so later changes come from the test itself.
    MasticationDocumentTest() {
        Recording.AttachData(
            egntest::MakeJawRecording(true, false, kFrames, 30000, 1000).release());
        Recording.SetDirty(false);
        Spy = new chewtest::AnalysisSpy(Recording);
    }

    // A document under the recording document (which deletes it).
    DocumentProbe* NewDocument() { return new DocumentProbe(&Recording); }

    // Declared before Recording, so it is built first and destroyed last and still records boxes
    // while the documents are being deleted.
    win::MessageBoxRecorder Boxes;
    TDataDocument Recording;
    chewtest::AnalysisSpy* Spy;
};

TEST_F(MasticationDocumentTest, ANewDocumentTakesTheDefaultsAndTheNormalPatternAndHasNoCycles) {
    const int starting = GlobalStartingCycleNumber();
    const int cycles = GlobalDefaultNumberOfCycles();
    const double sd = GlobalStandardDeviationThreshold();
    const double occlusal = GlobalOcclusalThreshold();
    GlobalStartingCycleNumber(3);
    GlobalDefaultNumberOfCycles(12);
    GlobalStandardDeviationThreshold(1.5);
    GlobalOcclusalThreshold(0.4);
    DocumentProbe* doc = NewDocument();
    // The defaults are put back before the first check. A failing check then leaves nothing
    // changed for other tests, and the checks show that the document took its own copies when it
    // was built.
    GlobalStartingCycleNumber(starting);
    GlobalDefaultNumberOfCycles(cycles);
    GlobalStandardDeviationThreshold(sd);
    GlobalOcclusalThreshold(occlusal);

    EXPECT_EQ(doc->StartingCycle(), 3);
    EXPECT_EQ(doc->MaxCycles(), 12);
    EXPECT_EQ(doc->StandardDeviationLimit(), 1.5);
    EXPECT_EQ(doc->OcclusalThreshold(), 0.4);
    EXPECT_EQ(doc->AnalysisType, "MAST");
    EXPECT_EQ(doc->GetDataDocument(), &Recording);
    EXPECT_EQ(doc->GetData(), Recording.GetData());
    EXPECT_FALSE(doc->AnalysisDisabled());
    EXPECT_FALSE(doc->IsDirty());

    EXPECT_EQ(doc->NumberOfCycles(), 0);
    EXPECT_EQ(doc->NumberValid(), 0);
    EXPECT_TRUE(doc->CurrentCycle().IsEmpty());
    EXPECT_EQ(doc->OpeningDirection(), Vec());
    // Indexes 0 to 4 are the five classes: frontal, sagittal, horizontal, opening velocity and
    // closing velocity. None has been assigned yet.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(doc->PatternClass(i), ClassNone);
    }
    EXPECT_EQ(doc->StartVertical(), nullptr);
    EXPECT_EQ(doc->MaxLateralWidths(), nullptr);

    ASSERT_TRUE(doc->HasNormalPattern());
    EXPECT_EQ(doc->GetNormalACP()->NumberOfPoints(), 20);
    ASSERT_NE(doc->NormalVelocity(), nullptr);
    EXPECT_FLOAT_EQ(doc->NormalVelocity()->Mean(20), -21.2f);
    ASSERT_NE(doc->NormalTCPVertical(), nullptr);
    EXPECT_FLOAT_EQ(doc->NormalTCPVertical()->Mean(0), 0.18f);
}

TEST_F(MasticationDocumentTest, SideAndSpeechComeFromTheRecording) {
    RawDataFile* data = Recording.GetData();
    data->ChewingSide(1);
    EXPECT_TRUE(NewDocument()->LeftSide());
    data->ChewingSide(2);
    EXPECT_FALSE(NewDocument()->LeftSide());
    // An unset side is not left either: of the three values only 1 makes LeftSide() true. A new
    // document is made for each value.
    data->ChewingSide(0);
    EXPECT_FALSE(NewDocument()->LeftSide());

    data->TraceType('O');
    DocumentProbe* speech = NewDocument();
    EXPECT_TRUE(speech->AnalysisDisabled());
    // The cycles are put in by hand so that the skipped analysis can be seen: Analyze must leave
    // these three alone instead of replacing them with its own.
    speech->SetCycles(ThreeCycles());
    speech->Analyze(); // a speech recording is never analysed
    EXPECT_EQ(speech->NumberOfCycles(), 3);
}

TEST_F(MasticationDocumentTest, WithADamagedNormalTableTheDocumentHasNoNormalPattern) {
    win::ResourceModule& resources =
        *win::ResourceModule::FromHandle(clychwvw::Module().GetHandle());
    const std::string damaged = "101\n1 1 2 2\n";
    // Replaces the table under the same resource name for the whole process. The shipped table
    // must go back right after the document is built, before a check can fail.
    resources.AddData(10, clychwvw::kNormalPatternResource, damaged.data(), damaged.size());
    DocumentProbe* doc = NewDocument();
    const std::string_view shipped = ShippedNormalPatternTable();
    resources.AddData(10, clychwvw::kNormalPatternResource, shipped.data(), shipped.size());

    EXPECT_FALSE(doc->HasNormalPattern());
    EXPECT_EQ(doc->GetNormalACP(), nullptr);
    EXPECT_EQ(doc->NormalVertical(), nullptr);
    EXPECT_EQ(doc->NormalTCPLateral(), nullptr);
    // A document built after the exchange has its pattern again, which shows that the table is
    // read for each new document and that the shipped one is back in place.
    EXPECT_TRUE(NewDocument()->HasNormalPattern());
}

TEST_F(MasticationDocumentTest, CyclesAreFoundByNumberAndByFrame) {
    DocumentProbe* doc = NewDocument();
    doc->SetCycles(ThreeCycles());
    EXPECT_EQ(doc->NumberOfCycles(), 3);
    EXPECT_EQ(doc->NumberValid(), 3);

    // Numbers count from 1. A number outside the list, up to the largest short, gives the empty
    // cycle with number 0 rather than an error.
    const struct {
        short number;
        short expected;
    } byNumber[] = {{1, 1}, {3, 3}, {0, 0}, {-1, 0}, {4, 0}, {32767, 0}};
    for (const auto& c : byNumber) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(doc->GetCycle(c.number).Number(), c.expected);
        EXPECT_EQ(doc->GetACPCycle(c.number).Number(), 0); // nothing averaged yet
    }
    EXPECT_EQ(doc->GetCycle(2).TurningPoint(), 600u);

    // Both ends belong to a cycle: 100 and 400 find cycle 1, while 99 and 401 lie in gaps and give
    // 0. Cycle 3 likewise includes its end, 1301.
    const struct {
        std::uint32_t frame;
        short expected;
    } byFrame[] = {{0, 0},   {99, 0},  {100, 1},  {400, 1},  {401, 0},
                   {800, 2}, {999, 0}, {1301, 3}, {1302, 0}, {kFrames, 0}};
    for (const auto& c : byFrame) {
        SCOPED_TRACE(c.frame);
        EXPECT_EQ(doc->FindCycle(c.frame).Number(), c.expected);
    }

    // A new list: the current cycle takes its listed frames, or is gone.
    doc->CurrentCycle(doc->GetCycle(2));
    std::vector<TCycle> withRejected = ThreeCycles();
    withRejected[1].SetRejected(1);
    withRejected[1].SetStart(550);
    // The current cycle is matched by its number and takes over the new data: its start moves from
    // 500 to 550 and it becomes invalid. Only two of the three cycles then count as valid.
    doc->SetCycles(withRejected);
    EXPECT_EQ(doc->NumberValid(), 2);
    EXPECT_EQ(doc->CurrentCycle().Start(), 550u);
    EXPECT_EQ(doc->CurrentCycle().Valid(), 0);
    // This list no longer has a cycle 2, so the current cycle falls back to the empty one instead
    // of keeping old frames.
    doc->SetCycles({ThreeCycles()[0]});
    EXPECT_TRUE(doc->CurrentCycle().IsEmpty());
}

TEST_F(MasticationDocumentTest, SettingTheCurrentCycleTellsTheRecordingsViews) {
    DocumentProbe* doc = NewDocument();
    doc->SetCycles(ThreeCycles());
    doc->CurrentCycle(doc->GetCycle(2));
    EXPECT_EQ(doc->CurrentCycle().Number(), 2);
    // One call sends one notification, and it carries the whole cycle, with its frames as well as
    // its number.
    ASSERT_EQ(Spy->CurrentCycles.size(), 1u);
    EXPECT_EQ(Spy->CurrentCycles[0].Number(), 2);
    EXPECT_EQ(Spy->CurrentCycles[0].Start(), 500u);
}

TEST_F(MasticationDocumentTest, RejectingThenAcceptingACycleLeavesItAcceptedForGood) {
    DocumentProbe* doc = NewDocument();
    doc->SetCycles(ThreeCycles());
    doc->CurrentCycle(doc->GetCycle(2));

    // The toggle changes the listed cycle and the current one together, clears Valid and sets
    // Rejected. The spy then receives the cycle as it is after the change.
    doc->ToggleCurrentCycle();
    EXPECT_EQ(doc->GetCycle(2).Valid(), 0);
    EXPECT_EQ(doc->GetCycle(2).Rejected(), 1);
    EXPECT_EQ(doc->CurrentCycle().Valid(), 0);
    ASSERT_EQ(Spy->ToggledCycles.size(), 1u);
    EXPECT_EQ(Spy->ToggledCycles[0].Number(), 2);
    EXPECT_EQ(Spy->ToggledCycles[0].Rejected(), 1);
    EXPECT_EQ(doc->NumberValid(), 2);

    doc->ToggleCurrentCycle();
    EXPECT_EQ(doc->GetCycle(2).Valid(), 1);
    // The rejection is withdrawn, so validation does not reject it again.
    EXPECT_EQ(doc->GetCycle(2).Rejected(), 0);
    ASSERT_EQ(Spy->ToggledCycles.size(), 2u);
    EXPECT_EQ(Spy->ToggledCycles[1].Valid(), 1);

    // A copy, so applying the rejection here does not touch the list. Valid stays 1 because the
    // Rejected mark was cleared by the second toggle.
    TCycle again = doc->GetCycle(2);
    again.ApplyRejection();
    EXPECT_EQ(again.Valid(), 1);
    // Three cycles can never lie two deviations from their mean, so the
    // next validation keeps the re-accepted one; only the last, cut by the
    // recording's end, is not averaged.
    doc->ProcessCycles();
    // Among three values none can lie further from the mean than 2 / sqrt(3), about 1.15 sample
    // deviations, which is below two.
    EXPECT_EQ(doc->GetCycle(2).Valid(), 1);
    EXPECT_EQ(doc->GetCycle(3).Valid(), 0);
    EXPECT_EQ(doc->NumberValid(), 2);
    // Neither toggling nor validation marks the document as changed.
    EXPECT_FALSE(doc->IsDirty());
}

TEST_F(MasticationDocumentTest, TogglingWithoutAListedCurrentCycleChangesNothing) {
    DocumentProbe* doc = NewDocument();
    doc->SetCycles(ThreeCycles());
    doc->ToggleCurrentCycle(); // the current cycle is the empty cycle
    // Cycle number 9 is not in the list. It can be set as the current cycle, but the toggle finds
    // nothing to change and sends no notification.
    TCycle stale(1, 3, 2, 9, 4, 4);
    doc->CurrentCycle(stale);
    doc->ToggleCurrentCycle();
    EXPECT_EQ(doc->NumberValid(), 3);
    EXPECT_TRUE(Spy->ToggledCycles.empty());
}

TEST_F(MasticationDocumentTest, EditsFindTheirCycleByNumberInAListWithGaps) {
    DocumentProbe* doc = NewDocument();
    // Cycle 2 is missing: cycle 3 sits at list position 2.
    std::vector<TCycle> cycles = ThreeCycles();
    // The list now holds numbers 1 and 3 at indexes 0 and 1. Code that took number - 1 as the
    // index would look for cycle 3 past the end.
    cycles.erase(cycles.begin() + 1);
    doc->SetCycles(cycles);
    doc->CurrentCycle(cycles[1]);
    doc->ToggleCurrentCycle();
    EXPECT_EQ(doc->Cycles()[1].Rejected(), 1);
    EXPECT_EQ(doc->Cycles()[0].Rejected(), 0);

    // Frame 950 is free for cycle 3: it lies after cycle 1's occlusion start, 300, and before its
    // own turning point, 1200.
    ASSERT_TRUE(doc->MoveCycleBoundary(3, TCycleBoundary::Start, 950));
    EXPECT_EQ(doc->Cycles()[1].Start(), 950u);
    EXPECT_EQ(doc->Cycles()[0].Start(), 100u);
    // Number 2 has no entry, so the move is refused instead of falling on the cycle at that place
    // in the list.
    EXPECT_FALSE(doc->MoveCycleBoundary(2, TCycleBoundary::Start, 450));
}

TEST_F(MasticationDocumentTest, ChangingAStoredAnalysisAsksFirstAndDropsThePatternOfANewOne) {
    DocumentProbe* doc = NewDocument();
    doc->SetCycles(ThreeCycles());
    doc->CurrentCycle(doc->GetCycle(1));
    // A pattern is put in by hand, so that dropping it can be seen without running an analysis.
    doc->Pattern = std::make_unique<TACP>(3, 20);
    doc->SetSaved(true);

    // The answer must be queued first, because the question is asked and answered inside the
    // toggle.
    Boxes.QueueAnswer(IDYES);
    doc->ToggleCurrentCycle();
    ASSERT_EQ(Boxes.Boxes().size(), 1u);
    EXPECT_EQ(Boxes.Boxes()[0].text, "Would you like to create a new summary?");
    // Yes turns the stored analysis into a new one: it no longer counts as saved and its pattern
    // is gone, while the toggle itself is still carried out.
    EXPECT_FALSE(doc->IsSaved());
    EXPECT_FALSE(doc->HasACP());
    EXPECT_EQ(doc->GetCycle(1).Rejected(), 1);

    // Not stored: no question, and a pattern stays until it is recomputed.
    doc->Pattern = std::make_unique<TACP>(3, 20);
    doc->ToggleCurrentCycle();
    EXPECT_EQ(Boxes.Boxes().size(), 1u);
    EXPECT_TRUE(doc->HasACP());
}

TEST_F(MasticationDocumentTest, AMovedBoundaryStaysBetweenItsNeighbours) {
    // A boundary is held one frame away from its neighbours. For cycle 2 the start stays above the
    // previous occlusion start (300 + 1 = 301) and below its own turning point (600 - 1 = 599).
    // The turning point lies between 501 and 699. The occlusion start lies between 601 and the
    // frame before the next start, 999, so it may pass the cycle's own end, 800. The first cycle
    // may begin at frame 0, and the last occlusion stops at kFrames - 2 = 2998.
    const struct {
        const char* name;
        short number;
        TCycleBoundary boundary;
        std::uint32_t frame;
        std::uint32_t expected;
    } cases[] = {
        {"start inside", 2, TCycleBoundary::Start, 450, 450},
        {"start into the previous cycle", 2, TCycleBoundary::Start, 250, 301},
        {"start past the turning point", 2, TCycleBoundary::Start, 650, 599},
        {"first start to frame 0", 1, TCycleBoundary::Start, 0, 0},
        {"turning point inside", 2, TCycleBoundary::TurningPoint, 650, 650},
        {"turning point before the start", 2, TCycleBoundary::TurningPoint, 100, 501},
        {"turning point past the occlusion", 2, TCycleBoundary::TurningPoint, 900, 699},
        {"occlusion inside", 2, TCycleBoundary::OcclusionStart, 900, 900},
        {"occlusion past the next start", 2, TCycleBoundary::OcclusionStart, 1100, 999},
        {"occlusion before the turning point", 2, TCycleBoundary::OcclusionStart, 550, 601},
        {"last occlusion past the recording", 3, TCycleBoundary::OcclusionStart, 10 * kFrames,
         kFrames - 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new document, so a boundary moved in one case does not narrow the range
        // of the next.
        DocumentProbe* doc = NewDocument();
        doc->SetCycles(ThreeCycles());
        doc->CurrentCycle(doc->GetCycle(c.number));
        ASSERT_TRUE(doc->MoveCycleBoundary(c.number, c.boundary, c.frame));
        const TCycle moved = doc->GetCycle(c.number);
        const std::uint32_t value = c.boundary == TCycleBoundary::Start ? moved.Start()
                                    : c.boundary == TCycleBoundary::TurningPoint
                                        ? moved.TurningPoint()
                                        : moved.OcclusionStart();
        EXPECT_EQ(value, c.expected);
        // The strict order start, turning point, occlusion start must hold for each case, also
        // where the requested frame was far outside.
        EXPECT_LT(moved.Start(), moved.TurningPoint());
        EXPECT_LT(moved.TurningPoint(), moved.OcclusionStart());
        // The current cycle follows the edit.
        EXPECT_EQ(doc->CurrentCycle().Start(), moved.Start());
        EXPECT_EQ(doc->CurrentCycle().OcclusionStart(), moved.OcclusionStart());
    }
}

TEST_F(MasticationDocumentTest, ABoundaryOfAnUnlistedOrSqueezedCycleIsNotMoved) {
    DocumentProbe* doc = NewDocument();
    doc->SetCycles(ThreeCycles());
    EXPECT_FALSE(doc->MoveCycleBoundary(0, TCycleBoundary::Start, 10));
    EXPECT_FALSE(doc->MoveCycleBoundary(4, TCycleBoundary::Start, 10));

    // Between the previous occlusion start and its own turning point the
    // start has one frame left.
    doc->SetCycles({TCycle(10, 99, 50, 1, 99, 99), TCycle(100, 300, 101, 2, 400, 350)});
    // The range is 99 + 1 = 100 up to 101 - 1 = 100. Frame 0 is therefore moved to 100, and the
    // call counts as done although the start was there already.
    EXPECT_TRUE(doc->MoveCycleBoundary(2, TCycleBoundary::Start, 0));
    EXPECT_EQ(doc->GetCycle(2).Start(), 100u);
    // Occlusion start right after the start: no frame for a turning point.
    doc->SetCycles({TCycle(100, 101, 100, 1, 400, 350)});
    // Here the range is empty: the lowest frame would be 100 + 1 = 101 and the highest 101 - 1 =
    // 100. The move is refused and the turning point keeps its old value.
    EXPECT_FALSE(doc->MoveCycleBoundary(1, TCycleBoundary::TurningPoint, 150));
    EXPECT_EQ(doc->GetCycle(1).TurningPoint(), 100u);
}

TEST_F(MasticationDocumentTest, WithoutAPatternItsAccessorsGiveNullAndZero) {
    DocumentProbe* doc = NewDocument();
    EXPECT_FALSE(doc->HasACP());
    EXPECT_EQ(doc->GetACP(), nullptr);
    EXPECT_EQ(doc->ACPVertical(), nullptr);
    EXPECT_EQ(doc->ACPAntPost(), nullptr);
    EXPECT_EQ(doc->ACPLateral(), nullptr);
    EXPECT_EQ(doc->ACPTime(), nullptr);
    EXPECT_EQ(doc->ACPVelocity(), nullptr);
    // Without a pattern the numeric accessors give 0.0, so a caller that must tell this from a
    // measured zero has to ask HasACP() first.
    EXPECT_EQ(doc->FrontalOpeningAngle(), 0.0);
    EXPECT_EQ(doc->MaxClosingVelocity(), 0.0);

    doc->Pattern = std::make_unique<TACP>(2, 20);
    doc->Pattern->FrontalOpeningAngle(53.13);
    ASSERT_NE(doc->ACPVertical(), nullptr);
    // A pattern made with 20 points has curves of 2 * 20 + 1 = 41 points.
    EXPECT_EQ(doc->ACPVertical()->NumberOfPoints(), 41);
    EXPECT_EQ(doc->FrontalOpeningAngle(), 53.13);
}

TEST_F(MasticationDocumentTest, ClassSettersStoreAnyValueAndMakeTheDocumentDirty) {
    DocumentProbe* doc = NewDocument();
    doc->FrontalClass(ClassCV2); // a closing-velocity value, stored unchecked
    EXPECT_TRUE(doc->IsDirty());
    doc->SagittalClass(ClassS2);
    doc->HorizontalClass(ClassH1);
    doc->OpeningVelocityClass(ClassOV3);
    doc->ClosingVelocityClass(ClassCV1);
    // In the order of PatternClass indexes, which is also the order of the setter calls above.
    // Index 0 holds the odd value, as it was stored without a check.
    const TCycleClass expected[] = {ClassCV2, ClassS2, ClassH1, ClassOV3, ClassCV1};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(doc->PatternClass(i), expected[i]);
    }
    EXPECT_EQ(doc->FrontalClass(), ClassCV2);
    // An index on either side of 0 to 4 gives ClassNone instead of reading past the stored
    // classes.
    EXPECT_EQ(doc->PatternClass(5), ClassNone);
    EXPECT_EQ(doc->PatternClass(-1), ClassNone);
}

TEST_F(MasticationDocumentTest, PropertiesAddMasticationAfterTheSummarys) {
    DocumentProbe* doc = NewDocument();
    EXPECT_EQ(TMasticationDocument::kMasticationProperty, 12);
    EXPECT_EQ(doc->PropertyCount(), 12);
    // Properties count from 1, so 0 is free to mean "not found". The name must match in case, and
    // a null name is answered with 0 too.
    EXPECT_EQ(doc->FindProperty("Mastication"), 12);
    EXPECT_EQ(doc->FindProperty("mastication"), 0);
    EXPECT_EQ(doc->FindProperty(nullptr), 0);
    EXPECT_STREQ(doc->PropertyName(12), "Mastication");
    EXPECT_EQ(doc->PropertyFlags(12), 1);
    // One past the last property gives a null name and flags of 0, which marks the end for a
    // caller that walks through them.
    EXPECT_EQ(doc->PropertyName(13), nullptr);
    EXPECT_EQ(doc->PropertyFlags(13), 0);
    // Number 11 still belongs to the base class, so its properties keep their numbers and the new
    // one follows directly after them.
    EXPECT_STREQ(doc->PropertyName(11), "Description");
    EXPECT_FALSE(doc->IsOpen());
    EXPECT_FALSE(doc->Mark(0, 100));
}

TEST_F(MasticationDocumentTest, HelpShowsTheTopicOfTheMasticationHelpFile) {
    // The help path is process-wide. It is kept here and put back before the checks, so a failing
    // check does not leave the test's path behind.
    const std::string previous = ChewHelpPath();
    ChewHelpPath("/opt/calyra/help/mastication.chm");
    HelpRecorder recorder;
    NewDocument()->Help(4021);
    ChewHelpPath(previous);

    const std::vector<HelpRequest> requests = recorder.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].File, "/opt/calyra/help/mastication.chm");
    EXPECT_EQ(requests[0].Command, HH_HELP_CONTEXT);
    EXPECT_EQ(requests[0].Data, 4021u);
    // The document has no window of its own to name as the caller, and the request carries the
    // handle value -1.
    EXPECT_EQ(requests[0].Caller, reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1)));
}

} // namespace
