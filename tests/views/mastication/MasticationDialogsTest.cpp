// The parameter dialog, the chewing-side and bolus dialog, and the cycle
// cursor of the mastication main view.

#include "views/mastication/MasticationDialogs.h"
#include "views/mastication/ChewCursor.h"
#include "views/mastication/MasticationViewModule.h"

#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "platform/help/Help.h"
#include "platform/owl/CheckBox.h"
#include "platform/owl/Controls.h"
#include "platform/owl/Module.h"
#include "platform/owl/Window.h"
#include "platform/win/MessageBox.h"
#include "tests/support/DialogDriver.h"
#include "tests/docview/core/Canvas.h"
#include "tests/docview/core/TestRecordings.h"
#include "tests/views/mastication/ChewingRecording.h"
#include "tests/views/mastication/MasticationTestSupport.h"
#include "views/mastication/analysis/MasticationDocument.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <functional>
#include <string>

namespace {

// The main program's module as the dialogs see it: dialog 3000 is added
// to it by the chewing-side dialog.
OWL::TModule& ProgramModule() {
    // The static is built on the first call and then shared by each Parent, so what a dialog adds
    // to the module in one test is still there in the next. It outlives the windows that keep a
    // pointer to it.
    static OWL::TModule module("CALYRA-dialog-test");
    return module;
}

// A top-level window created in its own constructor, so a dialog gets a real parent with a module
// and a known rectangle as soon as the object exists. The module and the Attr fields are set
// before Create, which builds the window from them.
class Parent : public OWL::TWindow {
public:
    explicit Parent(OWL::TRect where = OWL::TRect(100, 80, 900, 680))
        : OWL::TWindow(nullptr, "Main") {
        SetModule(&ProgramModule());
        Attr.X = where.left;
        Attr.Y = where.top;
        Attr.W = where.Width();
        Attr.H = where.Height();
        Create();
    }
};

using calytest::RunDialog;

// Grabs the dialog's widget as it looks at that moment, so it must be called from inside the
// driver callback, while the dialog is open and before the test changes the fields.
void SavePicture(OWL::TDialog& dialog, const std::string& name) {
    chewtest::SavePng(dialog.GetWidget()->grab().toImage(), name);
}

// Values that the dialog accepts as they stand: start 2 of 5 cycles, 15 cycles within 10 to 30,
// threshold 0.3 within 0 to 5, limit 2 within 1 to 3. A test that changes one field therefore
// knows which field caused a refusal.
TParameterTransfer ValidTransfer() {
    TAnalysisParameters p;
    p.StartingCycle = 2;
    p.MaxCycles = 15;
    p.OcclusalThreshold = 0.3;
    p.StandardDeviationLimit = 2.0;
    return MakeParameterTransfer(p, 5);
}

class MasticationDialogsTest : public ::testing::Test {
protected:
    // Widgets need an application object before the first one is built, so this runs ahead of each
    // test body.
    void SetUp() override { docviewtest::EnsureQtApp(); }
    // A recording of chewing gum on the left.
    static TChewInfoStruct GumOnTheLeft() {
        // Right is left at its initial value. CancelLeavesTheRecordAsItWas relies on that being 0.
        TChewInfoStruct info;
        info.BolusType = "Gum";
        info.Left = 1;
        return info;
    }
};

} // namespace

// ---- Parameter dialog ----------------------------------------------------------------------

TEST_F(MasticationDialogsTest, TheParameterBufferProposesAStartingCycleWithinTheCycles) {
    struct Case {
        int Start;
        int Cycles;
        const char* Expected;
    };
    // The proposal is the stored start held between 1 and the number of cycles: 7 of 3 gives 3,
    // and 0 of 8 gives 1. With 0 cycles the lower bound wins, so 2 of 0 gives 1 and not 0.
    const Case cases[] = {{2, 8, "2"}, {7, 3, "3"}, {2, 0, "1"}, {0, 8, "1"}};
    for (const Case& c : cases) {
        TAnalysisParameters p;
        p.StartingCycle = c.Start;
        const TParameterTransfer t = MakeParameterTransfer(p, c.Cycles);
        EXPECT_STREQ(t.StartingCycle, c.Expected) << c.Start << " of " << c.Cycles;
    }
}

TEST_F(MasticationDialogsTest, TheParameterBufferCutsEachTextToItsField) {
    TAnalysisParameters p;
    p.StartingCycle = 2;
    p.MaxCycles = 15;
    p.OcclusalThreshold = 1.0 / 3.0; // "%g": 0.333333
    // "2.25" has four characters and the field holds three, so its text ends as "2.2". The
    // threshold field holds four and keeps "0.33".
    p.StandardDeviationLimit = 2.25;
    const TParameterTransfer t = MakeParameterTransfer(p, 20);
    EXPECT_STREQ(t.MaxCycles, "15");
    EXPECT_STREQ(t.OcclusalThreshold, "0.33");
    EXPECT_STREQ(t.SDLimit, "2.2");
    EXPECT_EQ(static_cast<int>(t.MakeDefault), 0); // a packed field, read by value

    // Reading back parses the shortened texts, so the way through the buffer loses digits: 1/3
    // returns as 0.33 and 2.25 as 2.2. The two whole numbers fit their fields and return
    // unchanged.
    const TAnalysisParameters back = ReadParameterTransfer(t);
    EXPECT_EQ(back.StartingCycle, 2);
    EXPECT_EQ(back.MaxCycles, 15);
    EXPECT_DOUBLE_EQ(back.OcclusalThreshold, 0.33);
    EXPECT_DOUBLE_EQ(back.StandardDeviationLimit, 2.2);
}

TEST_F(MasticationDialogsTest, TheParameterDialogShowsTheValuesAndTakesTheChangedOnes) {
    Parent parent;
    TParameterTransfer transfer = ValidTransfer();
    // The dialog works on the caller's buffer through the pointer, so the buffer must outlive the
    // dialog. The last argument is the number of cycles, the upper bound for the starting cycle.
    TParameterDialog dialog(&parent, &transfer, 5);
    const int result = RunDialog(dialog, [](OWL::TDialog& d) {
        // The driver hands over the base class. The cast holds because this test passes its own
        // TParameterDialog to RunDialog.
        auto& p = static_cast<TParameterDialog&>(d);
        EXPECT_EQ(p.GetCaption(), std::string("Mastication Analysis Parameters"));
        EXPECT_EQ(p.Edit(TParameterDialog::kStartingCycleId)->GetText(), "2");
        EXPECT_EQ(p.Edit(TParameterDialog::kMaxCyclesId)->GetText(), "15");
        EXPECT_EQ(p.Edit(TParameterDialog::kOcclusalThresholdId)->GetText(), "0.3");
        EXPECT_EQ(p.Edit(TParameterDialog::kSDLimitId)->GetText(), "2");
        // At most 2, 2, 4 and 3 characters.
        EXPECT_EQ(p.Edit(TParameterDialog::kStartingCycleId)->GetTextLimit(), 3u);
        // The limit counts the terminating null as well, so 3 leaves room for two characters,
        // enough for the largest value, 30.
        EXPECT_EQ(p.Edit(TParameterDialog::kMaxCyclesId)->GetTextLimit(), 3u);
        EXPECT_EQ(p.Edit(TParameterDialog::kOcclusalThresholdId)->GetTextLimit(), 5u);
        EXPECT_EQ(p.Edit(TParameterDialog::kSDLimitId)->GetTextLimit(), 4u);
        SavePicture(p, "parameter_dialog.png");
        p.Edit(TParameterDialog::kMaxCyclesId)->SetText("20");
        p.Edit(TParameterDialog::kOcclusalThresholdId)->SetText("0.5");
        p.MakeDefaultBox()->Check();
        p.CloseWindow(IDOK);
    });
    EXPECT_EQ(result, IDOK);
    // OK has copied the controls into the buffer by now, so the result is read from there and not
    // from the closed dialog. The starting cycle was not edited and must come back as 2.
    const TAnalysisParameters chosen = ReadParameterTransfer(transfer);
    EXPECT_EQ(chosen.StartingCycle, 2);
    EXPECT_EQ(chosen.MaxCycles, 20);
    EXPECT_DOUBLE_EQ(chosen.OcclusalThreshold, 0.5);
    EXPECT_NE(static_cast<int>(transfer.MakeDefault), 0);
}

TEST_F(MasticationDialogsTest, TheParameterDialogRefusesValuesOutsideTheirRanges) {
    struct Case {
        int Field;
        const char* Text;
        bool Accepted;
    };
    // Each row puts one text into an otherwise valid set. The rows sit on both sides of the
    // bounds: with 5 cycles a start of 5 passes and 6 fails, 9 and 31 fall just outside 10 to 30,
    // and 5.1 and 3.1 just above their upper bounds. An empty threshold is refused although 0 is
    // accepted, so a missing number is not read as zero.
    const Case cases[] = {
        {TParameterDialog::kStartingCycleId, "1", true},
        {TParameterDialog::kStartingCycleId, "5", true},
        {TParameterDialog::kStartingCycleId, "6", false},
        {TParameterDialog::kStartingCycleId, "0", false},
        {TParameterDialog::kMaxCyclesId, "9", false},
        {TParameterDialog::kMaxCyclesId, "10", true},
        {TParameterDialog::kMaxCyclesId, "30", true},
        {TParameterDialog::kMaxCyclesId, "31", false},
        {TParameterDialog::kOcclusalThresholdId, "5", true},
        {TParameterDialog::kOcclusalThresholdId, "5.1", false},
        {TParameterDialog::kOcclusalThresholdId, "0", true},
        {TParameterDialog::kOcclusalThresholdId, "", false},
        {TParameterDialog::kSDLimitId, "0.9", false},
        {TParameterDialog::kSDLimitId, "1", true},
        {TParameterDialog::kSDLimitId, "3", true},
        {TParameterDialog::kSDLimitId, "3.1", false},
    };
    for (const Case& c : cases) {
        Parent parent;
        // A new recorder for each row starts its count at zero, so the check below sees just the
        // boxes of this row.
        win::MessageBoxRecorder boxes;
        TParameterTransfer transfer = ValidTransfer();
        TParameterDialog dialog(&parent, &transfer, 5);
        bool closed = false;
        const int result = RunDialog(dialog, [&](OWL::TDialog& d) {
            auto& p = static_cast<TParameterDialog&>(d);
            p.Edit(c.Field)->SetText(c.Text);
            p.CloseWindow(IDOK);
            // After a refused OK the window still exists, and this tells the two outcomes apart.
            // The dialog then has to be cancelled, or it would stay open and the run would have no
            // result.
            closed = !p.IsWindow();
            if (!closed) {
                p.CloseWindow(IDCANCEL);
            }
        });
        EXPECT_EQ(closed, c.Accepted) << c.Field << " '" << c.Text << "'";
        EXPECT_EQ(result, c.Accepted ? IDOK : IDCANCEL) << c.Field << " '" << c.Text << "'";
        // A refused value is reported.
        EXPECT_EQ(boxes.Count() > 0, !c.Accepted) << c.Field << " '" << c.Text << "'";
    }
}

TEST_F(MasticationDialogsTest, TheHelpButtonShowsTheMasticationHelpAtItsTopic) {
    ChewHelpPath("/opt/calyra/mhelp/clychew.htm");
    Parent parent;
    // The recorder has to be in place before the button is pressed. It keeps the request with its
    // file, command and topic for the checks below.
    HelpRecorder help;
    TParameterTransfer transfer = ValidTransfer();
    TParameterDialog dialog(&parent, &transfer, 5);
    RunDialog(dialog, [](OWL::TDialog& d) {
        // Sends the command that a click on the button would send, so the test goes through the
        // dialog's own command handling instead of calling the handler directly.
        d.SendMessage(WM_COMMAND, TParameterDialog::kHelpId, 0);
        d.CloseWindow(IDCANCEL);
    });
    const auto requests = help.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].File, "/opt/calyra/mhelp/clychew.htm");
    EXPECT_EQ(requests[0].Command, HH_HELP_CONTEXT);
    EXPECT_EQ(requests[0].Data, 361u);
}

// ---- Chewing side and bolus ------------------------------------------------------------------

TEST_F(MasticationDialogsTest, TheChewingSideDialogTransfersTheBolusAndTheSide) {
    Parent parent;
    TChewInfoStruct info = GumOnTheLeft();
    TChewInfoDialog dialog(&parent, TChewInfoDialog::kDialogId, &info);
    const int result = RunDialog(dialog, [](OWL::TDialog& d) {
        auto& chew = static_cast<TChewInfoDialog&>(d);
        EXPECT_EQ(chew.GetWidget()->windowTitle().toStdString(),
                  "Mastication Recording Information");
        EXPECT_EQ(chew.BolusEdit()->GetText(), "Gum");
        EXPECT_EQ(chew.LeftButton()->GetCheck(), static_cast<UINT>(BST_CHECKED));
        EXPECT_EQ(chew.RightButton()->GetCheck(), static_cast<UINT>(BST_UNCHECKED));
        SavePicture(chew, "chewing_side_dialog.png");
        chew.BolusEdit()->SetText("Carrot");
        // Both buttons are set explicitly, so the test does not depend on the group clearing the
        // other one. The record must then show the pair the other way round: Left 0 and Right 1.
        chew.RightButton()->Check();
        chew.LeftButton()->Uncheck();
        chew.CloseWindow(IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(info.BolusType, "Carrot");
    EXPECT_EQ(info.Left, 0);
    EXPECT_EQ(info.Right, 1);
}

TEST_F(MasticationDialogsTest, TheChewingSideDialogNeedsABolusAndKeepsTenCharacters) {
    Parent parent;
    TChewInfoStruct info = GumOnTheLeft();
    TChewInfoDialog dialog(&parent, TChewInfoDialog::kDialogId, &info);
    bool refusedEmpty = false;
    const int result = RunDialog(dialog, [&](OWL::TDialog& d) {
        auto& chew = static_cast<TChewInfoDialog&>(d);
        chew.BolusEdit()->SetText("");
        chew.CloseWindow(IDOK);
        // OK with an empty bolus leaves the window open. The same run can therefore go on to a
        // second attempt, and the final IDOK belongs to that one.
        refusedEmpty = chew.IsWindow();
        // Eleven characters, one more than the field takes: the last is dropped and the text is
        // accepted as "Watermelon", not refused.
        chew.BolusEdit()->SetText("Watermelons");
        chew.CloseWindow(IDOK);
    });
    EXPECT_TRUE(refusedEmpty);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(info.BolusType, "Watermelon");
}

TEST_F(MasticationDialogsTest, CancelLeavesTheRecordAsItWas) {
    Parent parent;
    TChewInfoStruct info = GumOnTheLeft();
    TChewInfoDialog dialog(&parent, TChewInfoDialog::kDialogId, &info);
    const int result = RunDialog(dialog, [](OWL::TDialog& d) {
        auto& chew = static_cast<TChewInfoDialog&>(d);
        // An empty bolus would stop OK. Cancel must get through without that check and without
        // writing the edited controls to the record.
        chew.BolusEdit()->SetText("");
        chew.RightButton()->Check();
        chew.CmCancel();
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(info.BolusType, "Gum");
    EXPECT_EQ(info.Left, 1);
    EXPECT_EQ(info.Right, 0);
}

TEST_F(MasticationDialogsTest, BothDialogsOpenInTheMiddleOfTheirParent) {
    Parent parent(OWL::TRect(100, 80, 900, 680));
    const OWL::TRect p = parent.GetWindowRect();
    TChewInfoStruct info = GumOnTheLeft();
    TChewInfoDialog chew(&parent, TChewInfoDialog::kDialogId, &info);
    TParameterTransfer transfer = ValidTransfer();
    TParameterDialog parameters(&parent, &transfer, 5);
    for (OWL::TDialog* dialog :
         {static_cast<OWL::TDialog*>(&chew), static_cast<OWL::TDialog*>(&parameters)}) {
        RunDialog(*dialog, [&](OWL::TDialog& d) {
            const OWL::TRect r = d.GetWindowRect();
            // Half of the spare width goes to the left. In a parent 800 wide that starts at 100, a
            // dialog 300 wide opens at 100 + (800 - 300) / 2 = 350. The same rule gives the top
            // edge from the heights.
            EXPECT_EQ(r.left, p.left + (p.Width() - r.Width()) / 2);
            EXPECT_EQ(r.top, p.top + (p.Height() - r.Height()) / 2);
            // Ends the dialog directly with a result, as only its position matters here and no
            // values have to pass a check.
            d.Destroy(IDCANCEL);
        });
    }
}

// ---- The main view's two commands ------------------------------------------------------------

namespace {

// An analysed chewing recording, right side, with its pattern.
class AnalysedRecording {
public:
    // The order matters: the recording gets its bolus while this function still owns it, then
    // passes to the document, and the analysis is created on a document that already has data. The
    // cycles must be analysed before the pattern can be averaged from them. Side 2 is the right.
    AnalysedRecording() {
        chewrec::ChewingOptions options;
        options.cycles = 10;
        options.chewingSide = 2;
        chewrec::ChewingRecording chewing = chewrec::MakeChewingRecording(options);
        char bolus[] = "Gum";
        chewing.recording->BolusType(bolus);
        // release() gives up the ownership, so chewing.recording is null from here on and the data
        // is reached through Recording.GetData().
        Recording.AttachData(chewing.recording.release());
        Recording.SetDirty(false);
        Analysis = new TMasticationDocument(&Recording);
        Analysis->Analyze();
        Analysis->CalculateACP();
        // Clean, so that only the dialogs make the recording changed (a
        // document counts as changed while a child document is).
        Analysis->SetDirty(false);
        Recording.SetDirty(false);
    }
    TDataDocument Recording;
    // Created as a child of Recording, which deletes it, so this class has no destructor that does
    // so.
    TMasticationDocument* Analysis;
};

// Restores the process-wide analysis defaults.
class DefaultsScope {
public:
    // Runs on each way out of a test, also when a failed ASSERT returns early, so changed defaults
    // do not reach the tests that follow.
    ~DefaultsScope() {
        GlobalStartingCycleNumber(Start);
        GlobalDefaultNumberOfCycles(Cycles);
        GlobalOcclusalThreshold(Threshold);
        GlobalStandardDeviationThreshold(Limit);
    }
    // These initialisers read the defaults at the moment the object is built. It must therefore be
    // declared before the first change, and its fields then serve as the old values to compare
    // with.
    int Start = GlobalStartingCycleNumber();
    int Cycles = GlobalDefaultNumberOfCycles();
    double Threshold = GlobalOcclusalThreshold();
    double Limit = GlobalStandardDeviationThreshold();
};

// Runs the real command on the document, with a driver that lets the caller edit the fields and
// then presses OK. If OK is refused, the dialog is cancelled so that the call returns and the test
// fails on its checks. The driver is process-wide and holds references to this call's arguments,
// so the previous one is put back before returning.
TParameterChoice ChooseParameters(TMasticationDocument& doc,
                                  const std::function<void(TParameterDialog&)>& type) {
    OWL::TDialogDriver previous = OWL::SetDialogDriver([&](OWL::TDialog& d) {
        auto& p = static_cast<TParameterDialog&>(d);
        type(p);
        p.CloseWindow(IDOK);
        if (p.IsWindow()) {
            p.CloseWindow(IDCANCEL);
        }
    });
    const TParameterChoice choice = RunParameterDialog(nullptr, doc);
    OWL::SetDialogDriver(previous);
    return choice;
}

} // namespace

TEST_F(MasticationDialogsTest, TheParametersGoToTheAnalysisAndOnlyWhenAskedToTheDefaults) {
    AnalysedRecording a;
    DefaultsScope defaults;
    TMasticationDocument& doc = *a.Analysis;

    // Only the threshold and the limit: the cycles shown stay the same.
    TParameterChoice choice = ChooseParameters(doc, [](TParameterDialog& p) {
        p.Edit(TParameterDialog::kOcclusalThresholdId)->SetText("0.5");
        p.Edit(TParameterDialog::kSDLimitId)->SetText("2.5");
    });
    EXPECT_TRUE(choice.Accepted);
    EXPECT_FALSE(choice.CyclesChanged);
    EXPECT_DOUBLE_EQ(doc.OcclusalThreshold(), 0.5);
    EXPECT_DOUBLE_EQ(doc.StandardDeviationLimit(), 2.5);
    // The box was not checked, so the new values stop at the document and the defaults still equal
    // those saved at the start.
    EXPECT_DOUBLE_EQ(GlobalOcclusalThreshold(), defaults.Threshold);
    EXPECT_DOUBLE_EQ(GlobalStandardDeviationThreshold(), defaults.Limit);

    // The number of cycles, made the default.
    choice = ChooseParameters(doc, [](TParameterDialog& p) {
        p.Edit(TParameterDialog::kMaxCyclesId)->SetText("12");
        p.MakeDefaultBox()->Check();
    });
    EXPECT_TRUE(choice.CyclesChanged);
    EXPECT_TRUE(choice.MadeDefault);
    EXPECT_EQ(doc.MaxCycles(), 12);
    EXPECT_EQ(GlobalDefaultNumberOfCycles(), 12);
    // This run edited only the number of cycles, yet the default threshold becomes 0.5 as well:
    // making the default stores the whole set, with the value that the first run left in the
    // document.
    EXPECT_DOUBLE_EQ(GlobalOcclusalThreshold(), 0.5);
    EXPECT_EQ(GlobalStartingCycleNumber(), doc.StartingCycle());

    // Cancel changes nothing.
    OWL::TDialogDriver previous = OWL::SetDialogDriver([](OWL::TDialog& d) {
        static_cast<TParameterDialog&>(d).Edit(TParameterDialog::kMaxCyclesId)->SetText("20");
        d.CloseWindow(IDCANCEL);
    });
    // Called directly because ChooseParameters would press OK. The 20 typed above must be lost,
    // leaving the 12 of the previous run.
    choice = RunParameterDialog(nullptr, doc);
    OWL::SetDialogDriver(previous);
    EXPECT_FALSE(choice.Accepted);
    EXPECT_EQ(doc.MaxCycles(), 12);
}

TEST_F(MasticationDialogsTest, TheChewingSideGoesToTheRecordingAndRecomputesThePattern) {
    AnalysedRecording a;
    TMasticationDocument& doc = *a.Analysis;
    // The starting state is asserted first: a pattern for the right side and a recording without
    // changes. Otherwise the later checks could pass without the dialog having done anything.
    ASSERT_TRUE(doc.HasACP());
    ASSERT_FALSE(doc.LeftSide());
    const double angleBefore = doc.FrontalOpeningAngle();
    ASSERT_FALSE(a.Recording.IsDirty());

    OWL::TDialogDriver previous = OWL::SetDialogDriver([](OWL::TDialog& d) {
        auto& chew = static_cast<TChewInfoDialog&>(d);
        // The recording's side (right) and bolus are proposed.
        EXPECT_EQ(chew.RightButton()->GetCheck(), static_cast<UINT>(BST_CHECKED));
        EXPECT_EQ(chew.BolusEdit()->GetText(), "Gum");
        chew.LeftButton()->Check();
        chew.RightButton()->Uncheck();
        // As many characters as the edit takes: the recording keeps them all.
        chew.BolusEdit()->SetText("Watermelon");
        chew.CloseWindow(IDOK);
    });
    EXPECT_TRUE(RunChewingSideDialog(nullptr, a.Recording, &doc));
    OWL::SetDialogDriver(previous);
    RawDataFile& data = *a.Recording.GetData();
    // Side 1 is the left. The change is checked in three places: in the data, in the recording's
    // changed state and in the analysis.
    EXPECT_EQ(data.ChewingSide(), 1);
    EXPECT_STREQ(data.BolusType(), "Watermelon");
    EXPECT_TRUE(a.Recording.IsDirty());
    EXPECT_TRUE(doc.LeftSide());
    // The pattern is computed again for the left side: its angles are
    // measured from the other side.
    ASSERT_TRUE(doc.HasACP());
    EXPECT_NE(doc.FrontalOpeningAngle(), angleBefore);
}

TEST_F(MasticationDialogsTest, AnUnsetSideProposesLeftAndCancelChangesNothing) {
    AnalysedRecording a;
    RawDataFile& data = *a.Recording.GetData();
    // Side 0 means that none was chosen. It is set on the data itself, and the recording still
    // counts as unchanged at the end.
    data.ChewingSide(0);
    OWL::TDialogDriver previous = OWL::SetDialogDriver([](OWL::TDialog& d) {
        auto& chew = static_cast<TChewInfoDialog&>(d);
        EXPECT_EQ(chew.LeftButton()->GetCheck(), static_cast<UINT>(BST_CHECKED));
        EXPECT_EQ(chew.RightButton()->GetCheck(), static_cast<UINT>(BST_UNCHECKED));
        chew.BolusEdit()->SetText("Bread");
        chew.CmCancel();
    });
    EXPECT_FALSE(RunChewingSideDialog(nullptr, a.Recording, a.Analysis));
    OWL::SetDialogDriver(previous);
    // Left was only proposed on the screen. After Cancel the data still says 0, not 1.
    EXPECT_EQ(data.ChewingSide(), 0);
    EXPECT_STREQ(data.BolusType(), "Gum");
    EXPECT_FALSE(a.Recording.IsDirty());
}

// ---- Cycle cursor ------------------------------------------------------------------------------

TEST_F(MasticationDialogsTest, TheCycleCursorInvertsTheCycleAndDrawingItTwiceRemovesIt) {
    docviewtest::Canvas canvas(200, 100, OWL::TColor::Black);
    // A red stripe across the cycle, to see the inversion of a colour.
    OWL::TBrush red(OWL::TColor(255, 0, 0));
    canvas.DC().FillRect(OWL::TRect(0, 40, 200, 60), red);
    const QImage before = canvas.Image();

    // The width follows from the rectangle: 120 - 50 = 70. The turning point at 90 lies between
    // its edges.
    TChewCursor cursor(OWL::TRect(50, 20, 120, 80), 0, 200, 90);
    EXPECT_EQ(cursor.GetTurningPointX(), 90);
    EXPECT_EQ(cursor.GetWidth(), 70);
    canvas.DC().SelectStockObject(WHITE_BRUSH);
    cursor.Draw(canvas.DC());
    chewtest::SavePng(canvas.Image(), "chew_cursor.png");

    // Inside: black shows white, red shows cyan.
    EXPECT_EQ(canvas.At(80, 30), OWL::TColor::White);
    // Each channel c becomes 255 - c, so (255, 0, 0) turns into (0, 255, 255).
    EXPECT_EQ(canvas.At(80, 50), OWL::TColor(0, 255, 255));
    // The outline reaches one pixel further right and two higher up.
    EXPECT_NE(canvas.At(120, 30), OWL::TColor::Black);
    // The rectangle starts at row 20, so row 18 belongs to the outline and not to the inverted
    // area. Likewise its right edge, 120, is the first column outside it.
    EXPECT_NE(canvas.At(80, 18), OWL::TColor::Black);
    // Outside it nothing changed.
    EXPECT_EQ(canvas.At(30, 30), OWL::TColor::Black);
    // This point lies on the red stripe but to the right of the cycle, so it must keep its colour.
    EXPECT_EQ(canvas.At(150, 50), OWL::TColor(255, 0, 0));
    EXPECT_EQ(canvas.At(80, 90), OWL::TColor::Black);

    // Inverting the same pixels again restores them. Comparing the whole image also proves that
    // the outline leaves no trace, wherever it runs.
    cursor.Draw(canvas.DC());
    EXPECT_EQ(canvas.Image(), before);
}
