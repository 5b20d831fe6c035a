// A recording in ZQV mode on the simulated board (manual clock): the live
// EMG monitor samples its own 250 Hz file whenever a preset with muscles is
// armed and no recording samples; the recording takes the interface from it
// at the start and on resuming, and gives it back at a pause and at the
// end. A ZQV TENS recording asks the Shimbashi measurements first and draws
// the jaw as a TENS sweep beside an X-Y picture.

#include "tests/app/acquisition/RecordingTestSupport.h"

#include "tests/app/acquisition/AcquisitionTestSupport.h"

#include "app/acquisition/RealTimeWindow.h"
#include "app/acquisition/ToothWidthForm.h"
#include "app/settings/Preset.h"
#include "app/settings/PresetEditor.h"
#include "app/shell/MDIFrame.h"
#include "app/shell/MessageDialogs.h"
#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "docview/SweepGraph.h"
#include "platform/owl/Dialog.h"
#include "platform/owl/Frame.h"
#include "platform/owl/PropertySheet.h"
#include "views/egn/XYGraph.h"
#include "views/emg/LiveEMGView.h"

#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using namespace rectest;

class ZQVRecordingTest : public RecordingTest {
protected:
    void SetUp() override {
        RecordingTest::SetUp();
        App->ZQVMode = true;
    }

    // Arms a 1000 Hz EMG preset: the monitor runs on its own file.
    TPreset& ArmMusclePreset() {
        TPreset& preset = AddPreset(151, "Clench");
        SelectPatient();
        Arm(preset);
        EXPECT_EQ(App->Mode, CALYRAApp::mdRealTime);
        EXPECT_TRUE(App->LiveEMGRunning);
        return preset;
    }

    // The open data documents other than the live views' own.
    std::vector<TDataDocument*> KeptDocuments() const {
        std::vector<TDataDocument*> kept;
        for (TDataDocument* doc : DataDocuments()) {
            if (doc != App->LiveEMGDocument && doc != App->RecordingLiveEMGDocument) {
                kept.push_back(doc);
            }
        }
        return kept;
    }

    // The board samples the monitor's file at 250 Hz.
    void ExpectMonitorSamples() {
        EXPECT_TRUE(App->LiveEMGRunning);
        ASSERT_NE(App->LiveEMGFile, nullptr);
        EXPECT_TRUE(Board->IsAcquiring());
        EXPECT_EQ(Board->ConfiguredRate(), 250);
        EXPECT_EQ(App->LiveEMGFile->NumberOfChannels(), App->ChannelCount);
        const unsigned before = App->LiveEMGFile->DataEnd();
        const unsigned recorded = App->RecordingFile ? App->RecordingFile->SampleCount() : 0;
        Board->AdvanceFrames(50);
        EXPECT_EQ(App->LiveEMGFile->DataEnd(),
                  before + 50 * static_cast<unsigned>(App->ChannelCount))
            << "the monitor's own file fills";
        if (App->RecordingFile) {
            EXPECT_EQ(App->RecordingFile->SampleCount(), recorded) << "the recording waits";
        }
    }

    // A ZQV TENS preset: jaw channels 1, 0 and 3 with TENS beside the
    // muscles of group B.
    TPreset& AddTENSPreset() {
        return AddPreset(154, "JT/TENS", [](TPreset& preset) {
            preset.SetMusclesA(false);
            preset.SetMusclesB(true);
            preset.SetChannel(4, ChannelRecord(1, 0, 1, "Vert"));
            preset.SetChannel(5, ChannelRecord(0, 0, 1, "A/P"));
            preset.SetChannel(6, ChannelRecord(3, 0, 1, "Lat"));
            preset.SetTranslationData(true);
            preset.SetJTTENS(true);
            preset.SetDisplayType('T');
            preset.SetSampleLength(4000);
        });
    }

    // The board samples the recording at its own rate, from its end.
    void ExpectRecordingSamples() {
        EXPECT_FALSE(App->LiveEMGRunning);
        ASSERT_NE(App->LiveEMGView, nullptr) << "the monitor's window stays";
        ExpectBoardFillsTheRecording(1000, 200);
    }
};

TEST_F(ZQVRecordingTest, TheRecordingTakesTheInterfaceFromTheMonitorAndGivesItBack) {
    ArmMusclePreset();
    ExpectMonitorSamples();

    Command(kStart);
    ASSERT_TRUE(App->RealTimeRunning);
    ExpectRecordingSamples();
    EXPECT_EQ(App->LiveEMGFile->DataEnd(), 0u) << "the stopped monitor's file is emptied";
    ASSERT_NE(App->RecordingLiveEMGView, nullptr) << "the recording's own levels";
    EXPECT_EQ(App->SampleRate, 1000);

    // A pause gives the interface back to the monitor; the recording keeps
    // its 200 frames.
    Send(kPause);
    EXPECT_TRUE(App->Paused);
    ExpectMonitorSamples();
    EXPECT_EQ(App->RecordingFile->SampleCount(), 200u);

    // Resuming takes it again: the recording goes on from its end, with a
    // pause mark where it stopped.
    Send(kResume);
    EXPECT_FALSE(App->Paused);
    ExpectRecordingSamples();
    EXPECT_EQ(App->RecordingFile->SampleCount(), 400u);
    ASSERT_EQ(App->RecordingFile->NumberOfPauses(), 1);
    EXPECT_EQ(App->RecordingFile->GetPause(0), 200);
    ASSERT_NE(App->RecordingLiveEMGView, nullptr);

    // Kept: a document of the 400 frames, and the monitor samples again.
    Send(kFinish);
    EXPECT_FALSE(App->RealTimeRunning);
    EXPECT_EQ(App->RecordingLiveEMGView, nullptr);
    EXPECT_EQ(App->RecordingLiveEMGDocument, nullptr);
    ASSERT_EQ(KeptDocuments().size(), 1u);
    EXPECT_EQ(KeptDocuments().front()->GetData()->SampleCount(), 400u);
    ExpectMonitorSamples();
}

TEST_F(ZQVRecordingTest, TheKeptRecordingsViewFillsTheUpperThreeQuartersOfTheClient) {
    ArmMusclePreset();
    Command(kStart);
    ASSERT_TRUE(App->RealTimeRunning);
    Board->AdvanceFrames(300);
    Send(kFinish);
    ASSERT_EQ(KeptDocuments().size(), 1u);
    OWL::TView* view = KeptDocuments().front()->GetViewList();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->GetWindow(), nullptr);
    OWL::TWindow* child = view->GetWindow()->GetParentO();
    ASSERT_NE(child, nullptr);

    auto* frame = dynamic_cast<OWL::TMDIFrame*>(App->GetMainWindow());
    OWL::TMDIClient* client = frame->GetClientWindow();
    const OWL::TRect area = client->GetClientRect();
    const OWL::TRect placed = child->GetWindowRect();
    OWL::TPoint topLeft(placed.left, placed.top);
    client->ScreenToClient(topLeft);
    EXPECT_EQ(topLeft.x, 0);
    EXPECT_EQ(topLeft.y, 0);
    EXPECT_EQ(placed.Width(), area.Width());
    EXPECT_EQ(placed.Height(), area.Height() - area.Height() / 4);
}

struct EndCase {
    const char* name;
    bool pauseFirst;
    UINT message;
    bool monitorAfter;   // the monitor samples again
    bool recordingAfter; // the recording samples again
};

TEST_F(ZQVRecordingTest, EveryEndAndRestartLeavesTheInterfaceWithTheRightOwner) {
    const EndCase cases[] = {
        {"abandoned while recording", false, kAbandon, true, false},
        {"abandoned while paused", true, kAbandon, true, false},
        {"kept while paused", true, kFinish, true, false},
        {"restarted while recording", false, kRestart, false, true},
        {"restarted while paused", true, kRestart, true, false},
    };
    ArmMusclePreset();
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        Command(kStart);
        ASSERT_TRUE(App->RealTimeRunning);
        Board->AdvanceFrames(300);
        if (c.pauseFirst) {
            Send(kPause);
            ASSERT_TRUE(App->LiveEMGRunning);
        }
        Send(c.message);
        if (c.monitorAfter) {
            ExpectMonitorSamples();
        } else {
            EXPECT_FALSE(App->LiveEMGRunning);
        }
        if (c.message == kRestart) {
            ASSERT_NE(App->RecordingFile, nullptr);
            EXPECT_EQ(App->RecordingFile->NumberOfPauses(), 0);
            if (c.recordingAfter) {
                EXPECT_EQ(App->RecordingFile->SampleCount(), 0u) << "written again from the start";
                ExpectRecordingSamples();
            } else {
                EXPECT_EQ(App->RecordingFile->SampleCount(), 0u);
                EXPECT_TRUE(App->Paused);
            }
            Send(kAbandon);
        } else {
            EXPECT_FALSE(App->RealTimeRunning);
            EXPECT_EQ(App->RecordingLiveEMGView, nullptr);
        }
        ASSERT_TRUE(App->LiveEMGRunning);
        for (TDataDocument* doc : KeptDocuments()) {
            doc->SetDirty(false);
            App->GetClyDocManager()->CloseDocument(doc);
        }
    }
}

TEST_F(ZQVRecordingTest, AutoPauseStartsOnTheMonitorAndShowsNoRecordingLevelsYet) {
    App->AutoPause = true;
    ArmMusclePreset();
    Command(kStart);
    ASSERT_TRUE(App->RealTimeRunning);
    EXPECT_TRUE(App->Paused);
    EXPECT_EQ(App->RecordingLiveEMGView, nullptr);
    ExpectMonitorSamples();
    EXPECT_EQ(App->RecordingFile->SampleCount(), 0u);
    Send(kResume);
    ASSERT_NE(App->RecordingLiveEMGView, nullptr);
    ExpectRecordingSamples();
}

TEST_F(ZQVRecordingTest, ArmingAnotherPresetMakesTheMonitorAgainAndACancelledStartKeepsItRunning) {
    ArmMusclePreset();
    ASSERT_NE(App->LiveEMGFile, nullptr);
    ASSERT_NE(App->LiveEMGFile->NumberOfChannels(), 2) << "the first monitor records more channels";
    TPreset& two = AddPreset(152, "Two channels", [](TPreset& preset) {
        preset.RemoveChannel(6);
        preset.RemoveChannel(7);
    });
    Arm(two);
    EXPECT_EQ(App->CurrentPreset->GetName(), "Two channels");
    ASSERT_NE(App->LiveEMGFile, nullptr);
    EXPECT_EQ(App->LiveEMGFile->NumberOfChannels(), 2) << "a monitor of the new preset's channels";
    EXPECT_TRUE(App->LiveEMGRunning);

    // A start whose measurement form is cancelled records nothing, and the
    // monitor goes on.
    TPreset& joint = AddPreset(153, "Joint", [](TPreset& preset) {
        preset.SetChannel(4, ChannelRecord(1, 0, 1, "Vert"));
        preset.SetChannel(5, ChannelRecord(8, 0, 1, "LJ"));
        preset.SetJointVibrations(true);
        preset.SetTranslationData(true);
    });
    Arm(joint);
    ASSERT_TRUE(App->LiveEMGRunning);
    const OWL::TDialogDriver previous =
        OWL::SetDialogDriver([](OWL::TDialog& dialog) { dialog.CloseWindow(IDCANCEL); });
    Command(kStart); // the maximum-opening dialog is cancelled
    OWL::SetDialogDriver(previous);
    EXPECT_FALSE(App->RealTimeRunning);
    EXPECT_FALSE(App->RecordingStarting);
    EXPECT_TRUE(App->LiveEMGRunning);
    EXPECT_EQ(Board->ConfiguredRate(), 250);
}

TEST_F(ZQVRecordingTest, EditingTheArmedPresetRestartsTheMonitorWhateverTheAnswer) {
    ArmMusclePreset();
    RawDataFile* before = App->LiveEMGFile;
    // Cancelled: the monitor samples again, on the same file.
    OWL::TDialogDriver previous = OWL::SetDialogDriver([](OWL::TDialog& dialog) {
        dynamic_cast<TPresetEditor&>(dialog).PressButton(OWL::PSBTN_CANCEL);
    });
    Command(kEditPreset);
    OWL::SetDialogDriver(previous);
    EXPECT_EQ(App->LiveEMGFile, before);
    ExpectMonitorSamples();

    // Accepted: the edited copy is armed and the monitor made again for
    // its channels (the sheet keeps only the EMG pairs it offers, two of the
    // test preset's four channels).
    previous = OWL::SetDialogDriver([](OWL::TDialog& dialog) {
        dynamic_cast<TPresetEditor&>(dialog).PressButton(OWL::PSBTN_OK);
    });
    Command(kEditPreset);
    OWL::SetDialogDriver(previous);
    ASSERT_NE(App->LiveEMGFile, nullptr);
    EXPECT_EQ(App->LiveEMGFile->NumberOfChannels(), App->ChannelCount);
    EXPECT_NE(App->ChannelCount, 4);
    ExpectMonitorSamples();
}

TEST_F(ZQVRecordingTest,
       ATENSRecordingAsksTheShimbashiMeasurementsAndDrawsASweepBesideAnXYPicture) {
    acqtest::ManualClock clock;
    TPreset& tens = AddTENSPreset();
    SelectPatient();
    Arm(tens);
    ASSERT_EQ(App->Mode, CALYRAApp::mdRealTime);
    ASSERT_EQ(App->ShimbashiNumber, 0.0f);

    int formsShown = 0;
    const TShellFormDriver previous = SetShellFormDriver([&](TShellForm& shown) {
        auto& form = dynamic_cast<calyra::TToothWidthForm&>(shown);
        ++formsShown;
        form.ShimbashiEdit->setText("20");
        form.WidthEdit->setText("8.5");
        form.OKButton->click();
    });
    Command(kStart);
    SetShellFormDriver(previous);
    ASSERT_TRUE(App->RealTimeRunning);
    EXPECT_EQ(formsShown, 1);
    EXPECT_FLOAT_EQ(App->ShimbashiNumber, 20.0f);
    EXPECT_FLOAT_EQ(App->ZQVToothWidth, 8.5f);
    // The usual percentage 77.5: golden vertical = 100 / 77.5 x 1.618 x width.
    EXPECT_NEAR(App->ZQVGoldenVertical, 100.0 / 77.5 * 1.618 * 8.5, 1e-3);

    // The recording carries the measurements.
    RawDataFile& file = *App->RecordingFile;
    EXPECT_FLOAT_EQ(file.GetShimbashiNumber(), 20.0f);
    EXPECT_FLOAT_EQ(file.GetZQVToothWidth(), 8.5f);
    EXPECT_FLOAT_EQ(file.GetZQVGoldenVertical(), App->ZQVGoldenVertical);
    EXPECT_GT(file.GetZQVGoldenVertical(), 0.0f);

    // The TENS sweep on the left, the X-Y picture on the right half, both
    // above the live EMG window's bottom quarter.
    ASSERT_NE(App->RealTimeWindow, nullptr);
    ASSERT_NE(App->XYWindow, nullptr);
    ASSERT_NE(App->XYChild, nullptr);
    EXPECT_EQ(App->RealTimeWindow->GetGraphType(), TENSSweepGraphType);
    EXPECT_EQ(App->XYWindow->GetGraphType(), XYGraphType);
    EXPECT_STREQ(App->XYChild->GetCaption(), "X-Y");
    EXPECT_TRUE(App->XYWindow->IsRunning());
    auto* frame = dynamic_cast<OWL::TMDIFrame*>(App->GetMainWindow());
    const OWL::TRect client = frame->GetClientWindow()->GetClientRect();
    const OWL::TRect xy = App->XYChild->GetWindowRect();
    const OWL::TRect sweep = App->RecordChild->GetWindowRect();
    EXPECT_EQ(xy.Width(), client.Width() / 2);
    EXPECT_EQ(sweep.Width(), client.Width() - client.Width() / 2);
    EXPECT_EQ(xy.Height(), client.Height() - client.Height() / 4);
    EXPECT_EQ(sweep.Height(), xy.Height());

    // Three seconds of jaw motion reach both pictures.
    Board->AdvanceFrames(3000);
    acqtest::ManualClock::Advance(3000);
    App->RealTimeWindow->UpdateDisplay();
    App->XYWindow->UpdateDisplay();
    const QImage* sweepPicture = App->RealTimeWindow->GetBackBuffer();
    const QImage* xyPicture = App->XYWindow->GetBackBuffer();
    ASSERT_NE(sweepPicture, nullptr);
    ASSERT_NE(xyPicture, nullptr);
    acqtest::SavePng(*sweepPicture, "zqv-tens-sweep.png");
    acqtest::SavePng(*xyPicture, "zqv-tens-xy.png");
    // Pixels of a colour in a box given as fractions of the picture.
    const auto count = [](const QImage& image, double x0, double x1, double y0, double y1,
                          bool (*colour)(QRgb)) {
        int found = 0;
        for (int x = static_cast<int>(x0 * image.width()); x < x1 * image.width(); ++x) {
            for (int y = static_cast<int>(y0 * image.height()); y < y1 * image.height(); ++y) {
                found += colour(image.pixel(x, y)) ? 1 : 0;
            }
        }
        return found;
    };
    const auto green = [](QRgb p) { return qGreen(p) > 150 && qRed(p) < 100 && qBlue(p) < 100; };
    const auto magenta = [](QRgb p) { return qRed(p) > 150 && qBlue(p) > 150 && qGreen(p) < 100; };
    // The vertical band's trace covers three of the sweep's four seconds.
    EXPECT_GT(count(*sweepPicture, 0.22, 0.72, 0.0, 0.3, green), 50);
    EXPECT_EQ(count(*sweepPicture, 0.80, 0.94, 0.0, 0.3, green), 0);
    // The jaw's path is drawn in the sagittal plot on the left.
    EXPECT_GT(count(*xyPicture, 0.2, 0.6, 0.1, 0.6, magenta), 10);
    EXPECT_EQ(file.SampleCount(), 3000u);

    // The simulated jaw opens to the vertical channel's limit, not zeroed:
    // the recording is kept all the same.
    Boxes->QueueAnswer(IDNO);
    Send(kFinish);
    ASSERT_EQ(KeptDocuments().size(), 1u);
    RawDataFile* kept = KeptDocuments().front()->GetData();
    EXPECT_FLOAT_EQ(kept->GetShimbashiNumber(), 20.0f);
    EXPECT_EQ(kept->TraceType(), 'G') << "a jaw-tracker TENS recording of ZQV mode without pauses";
    EXPECT_EQ(App->XYChild, nullptr);

    // The measurements are known now: the next start does not ask again.
    formsShown = 0;
    const TShellFormDriver again = SetShellFormDriver([&](TShellForm&) { ++formsShown; });
    Command(kStart);
    SetShellFormDriver(again);
    EXPECT_TRUE(App->RealTimeRunning);
    EXPECT_EQ(formsShown, 0);
    Send(kAbandon);
}

// Restarting a paused ZQV recording starts the TENS sweep and the X-Y
// window again: with a new calibration always erasing ahead (the drawing
// takes its zero lines afresh from the restarted recording), with the zero
// kept as the preset says.
struct ZQVRestartCase {
    const char* name;
    bool presetErasesAhead;
    bool recalibrate;
    bool takesZeroLinesAfresh;
};

TEST_F(ZQVRecordingTest,
       ARestartOfAPausedRecordingRestartsBothWindowsErasingAheadAsTheCommandSays) {
    const ZQVRestartCase cases[] = {
        {"zero kept, preset erases ahead", true, false, true},
        {"zero kept, preset does not", false, false, false},
        {"recalibrated, preset does not", false, true, true},
    };
    acqtest::ManualClock clock;
    TPreset& tens = AddTENSPreset();
    SelectPatient();
    const TShellFormDriver previousForm = SetShellFormDriver([](TShellForm& shown) {
        auto& form = dynamic_cast<calyra::TToothWidthForm&>(shown);
        form.ShimbashiEdit->setText("20");
        form.WidthEdit->setText("8.5");
        form.OKButton->click();
    });
    const auto previousDialog = OWL::SetDialogDriver([](OWL::TDialog& dialog) {
        if (auto* prompt = dynamic_cast<TEGNCalibrationDlg*>(&dialog)) {
            prompt->CloseWindow(IDCANCEL);
        }
    });
    for (const ZQVRestartCase& c : cases) {
        SCOPED_TRACE(c.name);
        tens.SetEraseAhead(c.presetErasesAhead);
        Arm(tens);
        Command(kStart);
        ASSERT_TRUE(App->RealTimeRunning);
        ASSERT_NE(App->RealTimeWindow, nullptr);
        ASSERT_NE(App->XYWindow, nullptr);
        Board->AdvanceFrames(1500);
        acqtest::ManualClock::Advance(1500);
        App->RealTimeWindow->UpdateDisplay();
        App->XYWindow->UpdateDisplay();
        auto* sweep = dynamic_cast<TSweepGraph*>(App->RealTimeWindow->GetGraph());
        auto* xy = dynamic_cast<TXYGraph*>(App->XYWindow->GetGraph());
        ASSERT_NE(sweep, nullptr);
        ASSERT_NE(xy, nullptr);
        ASSERT_TRUE(sweep->GetDataSet()->IsInitialized());
        ASSERT_TRUE(xy->GetDataSet()->IsInitialized());
        Send(kPause);
        ASSERT_TRUE(App->Paused);

        if (c.recalibrate) {
            App->RecalibrateAndRestart();
        } else {
            App->RestartKeepingZero();
        }
        EXPECT_EQ(App->RecordingFile->SampleCount(), 0u);
        EXPECT_EQ(sweep->GetDataSet()->IsInitialized(), !c.takesZeroLinesAfresh);
        EXPECT_EQ(xy->GetDataSet()->IsInitialized(), !c.takesZeroLinesAfresh);
        Send(kAbandon);
        EXPECT_FALSE(App->RealTimeRunning);
    }
    OWL::SetDialogDriver(previousDialog);
    SetShellFormDriver(previousForm);
}

} // namespace
