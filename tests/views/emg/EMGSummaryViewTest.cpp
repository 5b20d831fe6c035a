// The EMG summary view on a recording with two clench bursts: the table
// read back from a printout against the summary's numbers, the columns
// that the number of windows and the display mode add, the range colours
// and the balance brackets on screen, the clipboard texts, the commands
// and enablers of its menu, the threshold dialogs, the narrative view, and
// recordings the summary can hardly measure.

#include "tests/docview/core/Canvas.h"
#include "tests/docview/core/WindowPictures.h"
#include "tests/docview/core/TestRecordings.h"
#include "tests/views/emg/EmgTestRecordings.h"
#include "tests/views/emg/EmgViewTestSupport.h"

#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "platform/owl/Controls.h"
#include "platform/owl/DC.h"
#include "platform/owl/Dialog.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Resources.h"
#include "views/emg/EMGNarrativeView.h"
#include "views/emg/EMGSummaryDocument.h"
#include "views/emg/EMGSummaryResources.h"
#include "views/emg/EMGSummaryView.h"
#include "views/emg/EMGThresholdDialogs.h"
#include "views/emg/EMGViewModule.h"
#include "image/WindowButton.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace clyemgvw;
using emgtest::OutputFolder;
using emgtest::PdfText;

namespace {

// Drives the EMG summary view through printing, painting, menu commands and dialogs, and compares
// what it shows with the numbers of its document. Summary() builds a trace document, a summary on
// it and a view on that summary, and Clench() adds the mode and a number of windows. Printout()
// then gives the text of a printed page and Screen() a painted image. Dialog tests install a
// driver function that acts as the user while the command runs. The fixture holds one set of these
// objects at a time, so building a new set ends the old references.
const QRgb kGreen = qRgb(0, 160, 0);
// In these tests green stands for a value below its low limit and amber for one between the
// limits. The tests count pixels of these colours in the painted view.
const QRgb kAmber = qRgb(235, 192, 0);

using docviewtest::Trimmed;

// Types a text into an edit control of a dialog.
void Type(OWL::TDialog& dialog, int id, const char* text) {
    // The cast gives null when the control is absent or is no edit field. The assertion then
    // leaves just this helper, and the dialog driver that called it runs on.
    auto* edit = dynamic_cast<OWL::TEdit*>(dialog.GetDlgItemWindow(id));
    ASSERT_NE(edit, nullptr) << id;
    edit->SetText(text);
}

// The order of the members matters at the end of a test: view_ is declared last and goes first,
// then data_ with the summary that the view refers to, and the scopes after them.
class EMGSummaryViewTest : public ::testing::Test {
protected:
    void SetUp() override { docviewtest::EnsureQtApp(); }

    // A summary of the recording (owned by its trace document) with the
    // given windows marked, and a view on it.
    TEMGSummaryDocument& Summary(std::unique_ptr<RawDataFile> recording) {
        // The old view refers to a summary owned by the old data_, so it must go before data_ is
        // replaced.
        view_.reset();
        data_ = std::make_unique<TDataDocument>();
        data_->AttachData(recording.release());
        summary_ = new TEMGSummaryDocument(data_.get());
        view_ = std::make_unique<TEMGSummaryView>(*summary_);
        return *summary_;
    }
    // Sets the mode before it marks the windows. A second call within a test destroys the summary
    // that the first one returned.
    TEMGSummaryDocument& Clench(int windows, EMGType mode) {
        TEMGSummaryDocument& s = Summary(emgtest::ClenchRecording());
        s.SetDisplayMode(mode);
        // Windows of 200 frames, alternately in the first and the second burst.
        for (int w = 0; w < windows; ++w) {
            const unsigned burst = w % 2 == 0 ? emgtest::kFirstBurst : emgtest::kSecondBurst;
            // w / 2 moves on by 300 frames after each pair: windows 0 and 1 start at the two
            // bursts, 2 and 3 at 300 frames into them, 4 at 600 into the first. The check is an
            // EXPECT because an ASSERT cannot be used in a function that returns a value.
            EXPECT_NE(s.MarkWindow(burst + 300u * static_cast<unsigned>(w / 2), 200), nullptr) << w;
        }
        return s;
    }
    // Prints the current view to a PDF in the output folder and returns the text read back from
    // it. The name is also the file name, so each printout needs its own.
    std::string Printout(const std::string& name) {
        const std::filesystem::path pdf = OutputFolder() / (name + ".pdf");
        EXPECT_TRUE(docviewtest::PrintWindow(*view_, pdf, "EMG Summary", 150,
                                             OWL::TRect(0, 0, 1600, 1200)));
        return PdfText(pdf);
    }
    // Paints the view on white at the given size, saves the picture and returns it for pixel
    // checks.
    QImage Screen(const std::string& png, int width = 1100, int height = 420) {
        const QImage image = docviewtest::PaintedOnWhite(*view_, width, height);
        emgtest::SavePng(image, png);
        return image;
    }

    docviewtest::AppStringsScope strings_;
    docviewtest::UserRegistryScope registry_;
    win::MessageBoxRecorder boxes_;
    std::unique_ptr<TDataDocument> data_;
    // Not an owner: data_ deletes the summary, and the pointer is stale once data_ is replaced.
    TEMGSummaryDocument* summary_ = nullptr;
    std::unique_ptr<TEMGSummaryView> view_;
};

TEST_F(EMGSummaryViewTest, TheTableReadsBackFromAPrintoutWithTheSummarysNumbers) {
    TEMGSummaryDocument& s = Clench(2, EMGTypeResting);
    // The description is set before printing because the page must carry it: "Clench test" is
    // among the texts looked for.
    data_->GetData()->Description("Clench test");
    const std::string text = Printout("emg-summary-resting");
    ASSERT_FALSE(text.empty());
    // The bytes C2 B5 are the micro sign in UTF-8. The V after them is no hex digit, so it ends
    // the escape.
    for (const char* expected : {"Window 1", "Window 2", "Ave. \xC2\xB5V", "\xC2\xB5V", "ms", "Hz", "Clench test"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    for (int m = 0; m < s.NumberOfChannels(); ++m) {
        EXPECT_NE(text.find(s.GetLabel(m)), std::string::npos) << m;
        // The mean is formatted here in the same way as in the table, so the comparison is between
        // equally rounded texts and needs no tolerance.
        EXPECT_NE(text.find(Trimmed("% 5.2f ", s.Mean(m))), std::string::npos) << m << "\n" << text;
        for (short w = 0; w < 2; ++w) {
            // GetMark() returns the general mark type. The levels and frequencies are in the EMG
            // record derived from it.
            const auto* r = dynamic_cast<const TEMGRecord*>(s.GetMark(w));
            ASSERT_NE(r, nullptr);
            EXPECT_NE(text.find(Trimmed("% 4.1f", r->Level(m))), std::string::npos) << m << " " << w;
            EXPECT_NE(text.find(Trimmed("% d", r->MedianFrequency(m))), std::string::npos);
        }
    }
    // Two windows: the first as a percentage of the second (twice the
    // amplitude: 200%).
    EXPECT_NE(text.find("200%"), std::string::npos) << text;
    EXPECT_EQ(text.find("nan"), std::string::npos);
    EXPECT_EQ(text.find("inf"), std::string::npos);
    EXPECT_TRUE(view_->GetNarrativeButton()->IsWindowEnabled());
}

TEST_F(EMGSummaryViewTest, TheNumberOfWindowsAndTheModeAddTheirColumns) {
    struct Case {
        int windows;
        EMGType mode;
        bool mean, sd, onsets, percentages;
    };
    // The cases sit on both sides of each switch. Percentages appear with exactly two windows, the
    // deviation with five but not with four, the mean goes away without a mode, and onsets come
    // with the functional mode.
    const Case cases[] = {
        {0, EMGTypeResting, true, false, false, false},   {2, EMGTypeResting, true, false, false, true},
        {3, EMGTypeResting, true, false, false, false},   {4, EMGTypeResting, true, false, false, false},
        {5, EMGTypeResting, true, true, false, false},    {1, EMGTypeNone, false, false, false, false},
        {1, EMGTypeFunctional, true, false, true, false},
    };
    for (const Case& c : cases) {
        // Builds a new document and view in each pass, so no columns or windows carry over from
        // the case before.
        Clench(c.windows, c.mode);
        const std::string name = "emg-summary-columns-" + std::to_string(c.windows) + "-" + std::to_string(c.mode);
        const std::string text = Printout(name);
        ASSERT_FALSE(text.empty());
        const std::string label = name + "\n" + text;
        EXPECT_EQ(text.find("Ave. \xC2\xB5V") != std::string::npos, c.mean) << label;
        EXPECT_EQ(text.find("SD \xC2\xB5V") != std::string::npos, c.sd) << label;
        EXPECT_EQ(text.find("Ave. ms") != std::string::npos, c.onsets) << label;
        // Resting and no-mode tables have no other percent signs.
        if (c.mode != EMGTypeFunctional) {
            // The functional table is left out because its balance and synergy brackets print
            // percentages of their own.
            EXPECT_EQ(text.find('%') != std::string::npos, c.percentages) << label;
        }
        EXPECT_EQ(text.find("Window 1") != std::string::npos, c.windows > 0) << label;
        // Without a window there is nothing to narrate, so the button follows the number of
        // windows.
        EXPECT_EQ(view_->GetNarrativeButton()->IsWindowEnabled(), c.windows > 0) << label;
    }
}

TEST_F(EMGSummaryViewTest, RestingRangesColourTheValues) {
    TEMGSummaryDocument& s = Clench(2, EMGTypeNone);
    TEMGSummaryDocument::Ranges r = s.Normals();
    r.RestingLow = 1e6f; // every level is below: green
    // Kept above the raised low limit, so the pair stays in order.
    r.RestingHigh = 2e6f;
    s.SetNormals(r);
    const QImage none = Screen("emg-summary-none.png");
    // No mean column: the window levels carry the colours.
    EXPECT_GT(emgtest::CountColour(none, kGreen, none.rect()), 50);
    // A point 10 pixels from the right and bottom edges of the 1100 by 420 picture, clear of the
    // table, shows the background. The mask drops the alpha byte, which the summary colour need
    // not share.
    EXPECT_EQ(none.pixel(1090, 410) & 0xFFFFFF, static_cast<QRgb>(GetSummaryColor()) & 0xFFFFFF);

    s.SetDisplayMode(EMGTypeResting);
    const QImage resting = Screen("emg-summary-resting.png");
    EXPECT_GT(emgtest::CountColour(resting, kGreen, resting.rect()), 50);

    r.RestingEnabled = false;
    s.SetNormals(r);
    const QImage off = Screen("emg-summary-resting-off.png");
    // The levels are still below the low limit. Only the switch has changed, so it alone must take
    // the green away.
    EXPECT_EQ(emgtest::CountColour(off, kGreen, off.rect()), 0);
}

TEST_F(EMGSummaryViewTest, AFunctionalClenchShowsBalanceAndSynergyBrackets) {
    TEMGSummaryDocument& s = Summary(emgtest::ClenchRecording());
    data_->GetData()->EMGFunction(1);
    s.SetDisplayMode(EMGTypeFunctional);
    s.MarkWindow(emgtest::kFirstBurst, emgtest::kBurstLength);
    // Every right muscle is stronger than its left partner by 200 counts:
    // ratios between 1.3 and 2.0 are amber with the default limits.
    const double ta = s.BalanceRatios()[0];
    // Index 0 is the right temporalis and its opposite the left one. The ratio is taken from the
    // means, the right side divided by the left.
    ASSERT_NEAR(ta, s.Mean(0) / s.Mean(s.OppositeIndex(0)), 1e-9);
    // These two assertions guard the picture check below: outside 1.3 to 2.0 the bracket would not
    // be amber and the count would fail for the wrong reason.
    ASSERT_GT(ta, 1.3);
    ASSERT_LT(ta, 2.0);
    const QImage image = Screen("emg-summary-functional.png");
    EXPECT_GT(emgtest::CountColour(image, kAmber, image.rect()), 20);
    const std::string text = Printout("emg-summary-functional");
    // The bracket shows the weaker side as a percentage of the stronger, the inverse of the stored
    // ratio: a ratio of 1.6 would print as 63%.
    EXPECT_NE(text.find(Trimmed("%2.0lf", 100.0 / ta) + "%"), std::string::npos) << text;
    // The synergy of the temporalis and the masseter of one side.
    double synergy = 0.0;
    // The weaker muscle of a pair holds 0, so the largest entry is sure to be a real ratio if
    // there is one.
    for (double r : s.SynergyRatios())
        synergy = std::max(synergy, r);
    // Also keeps the division below from dividing by zero.
    ASSERT_GT(synergy, 0.0);
    EXPECT_NE(text.find(Trimmed("%2.0lf", 100.0 / synergy) + "%"), std::string::npos) << text;
    EXPECT_NE(text.find("Ave. ms"), std::string::npos);
}

TEST_F(EMGSummaryViewTest, ClipboardTextsCarryTheMeansAndTheLabels) {
    TEMGSummaryDocument& s = Clench(1, EMGTypeResting);
    std::string means;
    for (int m = 0; m < 8; ++m) {
        char text[32];
        // The blank in the format reserves a place for the sign. A tab follows each value, the
        // last one too, and the labels follow the same pattern, so the two texts line up column by
        // column when pasted.
        std::snprintf(text, sizeof text, "% 4.1f\t", s.Mean(m));
        means += text;
    }
    EXPECT_EQ(view_->MeansText(), means);
    EXPECT_EQ(view_->LabelsText(), "TA-R\tTA-L\tMM-R\tMM-L\tDA-R\tDA-L\tSCM-R\tSCM-L\t");
}

TEST_F(EMGSummaryViewTest, TheViewNameCarriesTheTitle) {
    TEMGSummaryDocument& s = Clench(0, EMGTypeResting);
    EXPECT_STREQ(view_->GetViewName(), "EMG Summary");
    s.SetTitle("Before splint");
    // The same view object gives the new name, so the title is read when the name is asked for and
    // not kept from construction.
    EXPECT_STREQ(view_->GetViewName(), "EMG Summary - Before splint");
}

TEST_F(EMGSummaryViewTest, MenuCommandsAndTheirEnablers) {
    TEMGSummaryDocument& s = Clench(0, EMGTypeResting);
    // The mode commands set the mode and clear the narrative.
    struct ModeCase {
        UINT command;
        EMGType mode;
    };
    // The summary starts in resting mode and the list ends with it, so each command really changes
    // the mode.
    for (const ModeCase& c : {ModeCase{CM_FUNCTIONAL, EMGTypeFunctional}, ModeCase{CM_EMGNONE, EMGTypeNone},
                              ModeCase{CM_RESTING, EMGTypeResting}}) {
        s.SetNarrativeText("old text");
        ASSERT_TRUE(view_->DispatchCommand(c.command)) << c.command;
        EXPECT_EQ(s.DisplayMode(), c.mode);
        // Asks all three mode commands after each change: the chosen one must be checked and the
        // other two not, as with radio buttons.
        for (const ModeCase& other : {ModeCase{CM_FUNCTIONAL, EMGTypeFunctional}, ModeCase{CM_EMGNONE, EMGTypeNone},
                                      ModeCase{CM_RESTING, EMGTypeResting}}) {
            OWL::TCommandEnabler ce(other.command);
            view_->DispatchCommandEnable(ce);
            EXPECT_EQ(ce.GetCheck(), other.mode == c.mode ? 1 : 0) << c.command << " " << other.command;
        }
    }
    struct EnableCase {
        UINT command;
        int windows;
        EMGType mode;
        bool enabled;
    };
    // The narrative needs a window and is off in functional mode even with one. The type selection
    // needs the functional mode but no window. Reversing percentages is possible without either.
    const EnableCase enables[] = {
        {CM_NARRATIVE, 0, EMGTypeResting, false},  {CM_NARRATIVE, 1, EMGTypeResting, true},
        {CM_NARRATIVE, 1, EMGTypeFunctional, false}, {CM_SELECTTYPE, 0, EMGTypeFunctional, true},
        {CM_SELECTTYPE, 0, EMGTypeResting, false},  {CM_REVERSEPERCENTAGES, 0, EMGTypeNone, true},
    };
    for (const EnableCase& c : enables) {
        Clench(c.windows, c.mode);
        OWL::TCommandEnabler ce(c.command);
        ASSERT_TRUE(view_->DispatchCommandEnable(ce));
        EXPECT_EQ(ce.GetEnabled(), c.enabled) << c.command << " " << c.windows << " " << c.mode;
    }
    // Reverse percentages toggles, shows its check mark and persists.
    TEMGSummaryDocument& t = Clench(2, EMGTypeResting);
    // The toggle must start from off, otherwise the next check would prove nothing.
    ASSERT_FALSE(t.Normals().ReversePercentages);
    view_->DispatchCommand(CM_REVERSEPERCENTAGES);
    EXPECT_TRUE(t.Normals().ReversePercentages);
    OWL::TCommandEnabler check(CM_REVERSEPERCENTAGES);
    view_->DispatchCommandEnable(check);
    EXPECT_EQ(check.GetCheck(), 1);
    // The two windows that print 200% in the normal direction now print the inverse, 100 / 2 =
    // 50%.
    EXPECT_NE(Printout("emg-summary-reverse").find("50%"), std::string::npos);
    // Clench() builds a new trace and summary, so the setting can only come from what the command
    // stored. From here on t refers to a destroyed summary.
    TEMGSummaryDocument& fresh = Clench(0, EMGTypeResting);
    EXPECT_TRUE(fresh.Normals().ReversePercentages);
    // The menu resource lists the commands in order.
    const win::MenuTemplate* menu = clyemgvw::Module().GetResources().FindMenu(kSummaryViewMenu);
    ASSERT_NE(menu, nullptr);
    std::vector<UINT> ids;
    for (const auto& item : menu->items.at(0).children)
        ids.push_back(item.separator ? 0 : item.id);
    EXPECT_EQ(ids, (std::vector<UINT>{CM_COPYVALUES, CM_COPYLABELS, CM_NARRATIVE, 0, CM_EMGNONE, CM_FUNCTIONAL,
                                      CM_RESTING, 0, CM_SELECTTYPE, CM_THRESHOLDS, CM_REVERSEPERCENTAGES,
                                      CM_ZQVTHRESHOLDS}));
}

TEST_F(EMGSummaryViewTest, TheThresholdDialogShowsAndTakesTheRanges) {
    TEMGSummaryDocument& s = Clench(1, EMGTypeResting);
    // The dialog shows the functional limits as inverse percentages, so low and high change
    // places: a limit of 2.0 appears as synergy low 50, and 1.3 as synergy high 100 / 1.3 = 77.
    const TEMGThresholdBuffer shown = ThresholdBufferFor(s.Normals());
    EXPECT_STREQ(std::string(shown.SynergyLow, 5).c_str(), " 50");
    EXPECT_STREQ(std::string(shown.SynergyHigh, 5).c_str(), " 77");
    EXPECT_STREQ(std::string(shown.RestingLow, 5).c_str(), "1.5");
    EXPECT_STREQ(std::string(shown.ClenchHigh, 4).c_str(), "300");

    // The user types 50 for the synergy low value and 2.5 resting high, in
    // the library's "EMG Threshold Values" dialog (not the number dialog the
    // sweep view asks the trigger threshold with).
    OWL::TDialogDriver previous = OWL::SetDialogDriver([](OWL::TDialog& dialog) {
        // These checks run inside the command, while the dialog is open.
        EXPECT_EQ(dialog.GetResId().GetInt(), 390);
        EXPECT_EQ(dialog.GetCaption(), std::string("EMG Threshold Values"));
        Type(dialog, 393, "50");
        Type(dialog, 392, "2.5");
        dialog.CloseWindow(IDOK);
    });
    EXPECT_TRUE(view_->DispatchCommand(CM_THRESHOLDS));
    // Puts the former driver back, so a later dialog is not answered by this one.
    OWL::SetDialogDriver(previous);
    // The typed 50 percent comes back as a ratio, 100 / 50 = 2.0, and the synergy low field sets
    // the high limit.
    EXPECT_FLOAT_EQ(s.Normals().FunctionalHigh, 2.0f);
    EXPECT_FLOAT_EQ(s.Normals().RestingHigh, 2.5f);
    // A field the user did not touch must pass through the dialog unchanged.
    EXPECT_FLOAT_EQ(s.Normals().ClenchHigh, 300.0f);

    // A value outside its range keeps the dialog open; cancel changes nothing.
    previous = OWL::SetDialogDriver([](OWL::TDialog& dialog) {
        Type(dialog, 392, "9.0");
        dialog.CloseWindow(IDOK);
        // The dialog still exists after OK because 9.0 was refused. The driver then has to cancel,
        // so that the command can return.
        EXPECT_TRUE(dialog.IsWindow());
        dialog.CloseWindow(IDCANCEL);
    });
    view_->DispatchCommand(CM_THRESHOLDS);
    OWL::SetDialogDriver(previous);
    EXPECT_FLOAT_EQ(s.Normals().RestingHigh, 2.5f);

    // The ZQV limits.
    previous = OWL::SetDialogDriver([](OWL::TDialog& dialog) {
        char text[8] = {};
        // Reads the text the dialog was filled with, before anything is typed.
        dialog.GetDlgItemText(420, text, sizeof text);
        EXPECT_STREQ(text, "180");
        Type(dialog, 419, "250");
        dialog.CloseWindow(IDOK);
    });
    view_->DispatchCommand(CM_ZQVTHRESHOLDS);
    OWL::SetDialogDriver(previous);
    // Field 419 sets PercentageHigh.
    EXPECT_FLOAT_EQ(s.Normals().PercentageHigh, 250.0f);
}

TEST_F(EMGSummaryViewTest, TheNarrativeViewShowsTheSummarysText) {
    TEMGSummaryDocument& s = Clench(1, EMGTypeResting);
    // A local object, so it is gone before the fixture destroys the summary it refers to.
    TEMGNarrativeView narrative(s);
    EXPECT_STREQ(narrative.GetViewName(), "EMG Narrative");
    std::string shown;
    narrative.GetText(shown);
    EXPECT_FALSE(shown.empty());
    EXPECT_EQ(shown, s.GetNarrative());
    // The narrative writes the muscle's name out, where the table has the label TA.
    EXPECT_NE(shown.find("Temporalis"), std::string::npos) << shown;
}

// Recordings the summary can hardly measure still give a table of numbers.
TEST_F(EMGSummaryViewTest, BadRecordingsShowNoNaN) {
    struct Case {
        const char* name;
        std::vector<emgtest::Muscle> muscles;
        unsigned frames;
        unsigned short value;
    };
    const Case cases[] = {
        {"no-emg", {{1, "Vert"}}, 2000, 32768},
        {"one-sample", emgtest::StandardMuscles(), 1, 32768},
        {"zeros", emgtest::StandardMuscles(), 2000, 0},
        {"full-scale", emgtest::StandardMuscles(), 2000, 65535},
    };
    for (const Case& c : cases) {
        // A copy of the sample value, which the generator captures by value and returns for every
        // muscle and frame.
        const unsigned short value = c.value;
        TEMGSummaryDocument& s = Summary(
            emgtest::MakeEmgRecording(c.muscles, c.frames, 1000, [value](int, unsigned) { return value; }));
        s.SetDisplayMode(EMGTypeResting);
        // The maximum keeps the width at 1 or more. With one sample, frames / 2 is 0, so both
        // windows cover frame 0 with width 1.
        s.MarkWindow(0, std::max(1u, c.frames / 2));
        s.MarkWindow(c.frames / 2, std::max(1u, c.frames / 2));
        const std::string text = Printout(std::string("emg-summary-") + c.name);
        EXPECT_EQ(text.find("nan"), std::string::npos) << c.name << "\n" << text;
        EXPECT_EQ(text.find("inf"), std::string::npos) << c.name << "\n" << text;
        // The picture is not examined: the call makes the view paint such a recording on screen as
        // well.
        Screen(std::string("emg-summary-") + c.name + ".png");
    }
    // Pauses everywhere: ten pause marks through the clench recording.
    auto paused = emgtest::ClenchRecording();
    // Pauses at 300, 670 and so on up to 3630. The next would be 4000, which the condition shuts
    // out, so there are ten.
    for (int frame = 300; frame < 4000; frame += 370)
        paused->AddPause(frame);
    // Checked before the move below, after which paused no longer holds the recording.
    ASSERT_EQ(paused->NumberOfPauses(), 10);
    TEMGSummaryDocument& s = Summary(std::move(paused));
    s.SetDisplayMode(EMGTypeFunctional);
    s.MarkWindow(emgtest::kFirstBurst, 300);
    s.MarkWindow(emgtest::kSecondBurst, 300);
    const std::string text = Printout("emg-summary-pauses");
    EXPECT_NE(text.find("Window 2"), std::string::npos) << text;
    EXPECT_EQ(text.find("nan"), std::string::npos) << text;
    EXPECT_EQ(text.find("inf"), std::string::npos) << text;
}

} // namespace
