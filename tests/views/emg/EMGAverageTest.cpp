// The EMG average document and view: envelopes of known bursts, the points
// and their spacing, the window-length setting, the values written along
// the channels and copied as text, and recordings with nothing to average.

#include "views/emg/EMGAverageDocument.h"
#include "views/emg/EMGAverageView.h"
#include "views/emg/EMGViewModule.h"

#include "tests/docview/views/ViewTestSteps.h"
#include "tests/docview/views/ViewTestSupport.h"
#include "tests/views/emg/EmgTestRecordings.h"
#include "tests/views/emg/EmgViewPictures.h"

#include "data/RawDataFile.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "docview/InputDialogs.h"
#include "docview/SweepGraph.h"
#include "platform/owl/Controls.h"
#include "platform/owl/Dialog.h"
#include "shared/RegistryPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

using namespace viewtest;

namespace {

using viewtest::TraceDocument;
using AverageTemplate = OWL::TDocTemplateT<TEMGAverageDocument, TEMGAverageView>;

constexpr unsigned short kMiddle = 32768;

// Channel m (0-based) bursts with a square wave of ±amplitude(m) over
// frames [2000, 4000); quiet (the middle value) elsewhere.
unsigned short Burst(int m, unsigned frame) {
    const int amplitude = 100 * (m + 1);
    if (frame < 2000 || frame >= 4000)
        return kMiddle;
    return static_cast<unsigned short>(frame % 2 ? kMiddle + amplitude : kMiddle - amplitude);
}

void WriteFilterSetting(const char* text) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(RegistryRoot, (RegistryRootKey + "\\EMG\\Filter").c_str(), 0, nullptr, 0,
                             KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueEx(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                  static_cast<DWORD>(std::strlen(text) + 1));
    RegCloseKey(key);
}

class EMGAverageTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        app_->GetDocManager()->AttachTemplate(averageTemplate_);
    }

    // A trace document holding the recording.
    TDataDocument* Trace(std::unique_ptr<RawDataFile> recording) {
        auto* trace = TraceDocument(std::move(recording), sweepTemplate_);
        return trace;
    }
    TDataDocument* BurstTrace(unsigned frames = 10000, unsigned short rate = 1000) {
        return Trace(emgtest::MakeEmgRecording(emgtest::StandardMuscles(), frames, rate, Burst));
    }

    // The average document of a trace shown in its view at the given size.
    TEMGAverageView* OpenView(TDataDocument* trace, int width = 1000, int height = 700) {
        auto* average = new TEMGAverageDocument(trace);
        average->SetTemplate(&averageTemplate_);
        return viewtest::OpenView<TEMGAverageView>(*app_, *average, averageTemplate_, width, height);
    }

    static void ShowRange(TEMGAverageView& view, unsigned first, unsigned width) {
        TSweepView::TZoomRequest request;
        request.FirstSample = first;
        request.Width = width;
        view.HandleMessage(clydocvw::WM_MOVEZOOM, 0, reinterpret_cast<LPARAM>(&request));
        view.Invalidate(true);
        Repaint(view);
    }

    AverageTemplate averageTemplate_{"EMG Average", "EMGAVE", nullptr, nullptr, OWL::dtHidden};
};

TEST_F(EMGAverageTest, TheEnvelopeOfABurstIsItsLevel) {
    auto* average = new TEMGAverageDocument(BurstTrace());
    ASSERT_EQ(average->GetFilterWidthMs(), 32);
    // 10 000 frames at 1000 Hz and 32 ms: 312 points at 0, 32, ..., 9952.
    ASSERT_EQ(average->GetPointCount(), 312u);
    EXPECT_EQ(average->GetPointSamples()[0], 0u);
    EXPECT_EQ(average->GetPointSamples()[1], 32u);
    EXPECT_EQ(average->GetPointSamples()[311], 9952u);
    RawDataFile* averaged = average->GetAveragedData();
    ASSERT_NE(averaged, nullptr);
    EXPECT_EQ(averaged->SampleCount(), 9953u);
    for (int m = 0; m < 8; ++m) {
        const std::vector<double>& values = average->GetPointValues(4 + m);
        ASSERT_EQ(values.size(), 312u);
        // Inside the burst (once the window is past its start) the mean
        // rectified deviation is the amplitude; before and after it 0.
        for (unsigned p = 0; p < 312; ++p) {
            const unsigned frame = average->GetPointSamples()[p];
            if (frame >= 2032 && frame < 4000) {
                EXPECT_EQ(values[p], 100.0 * (m + 1)) << m << " " << frame;
            } else if (frame < 2000 || frame >= 4032) {
                EXPECT_EQ(values[p], 0.0) << m << " " << frame;
            }
        }
        // The smoothed recording holds the envelope as samples.
        EXPECT_EQ((*averaged)[3000u * 8 + m], 100u * (m + 1));
    }
}

TEST_F(EMGAverageTest, WindowLengthsInFramesFollowTheSampleRate) {
    struct Case {
        unsigned short rate;
        int ms;
        unsigned frames;
        unsigned points; // frames / window
    } cases[] = {{1000, 30, 3000, 100}, {250, 1, 1000, 500}, {2000, 32, 6400, 100}};
    for (const Case& c : cases) {
        WriteFilterSetting(std::to_string(c.ms).c_str());
        auto* average = new TEMGAverageDocument(BurstTrace(c.frames, c.rate));
        EXPECT_EQ(average->GetPointCount(), c.points) << c.rate << " " << c.ms;
    }
}

TEST_F(EMGAverageTest, BadSettingsGiveThirtyTwoMillisecondsAndANewWidthIsKept) {
    for (const char* text : {"", "abc", "0", "-5"}) {
        WriteFilterSetting(text);
        EXPECT_EQ(TEMGAverageDocument::ReadFilterWidthSetting(), 32) << '"' << text << '"';
    }
    auto* average = new TEMGAverageDocument(BurstTrace());
    average->FilterWidth(64);
    EXPECT_EQ(average->GetFilterWidthMs(), 64);
    EXPECT_EQ(average->GetPointCount(), 10000u / 64);
    EXPECT_EQ(TEMGAverageDocument::ReadFilterWidthSetting(), 64);
    // The same width again changes and writes nothing.
    WriteFilterSetting("40");
    average->FilterWidth(64);
    EXPECT_EQ(TEMGAverageDocument::ReadFilterWidthSetting(), 40);
    EXPECT_FALSE(average->IsDirty());
}

TEST_F(EMGAverageTest, TheFilterWidthIsAskedInTheNumberDialog) {
    WriteFilterSetting("32");
    TEMGAverageView* view = OpenView(BurstTrace());
    ASSERT_NE(view, nullptr);
    int resource = 0;
    std::string caption, shown;
    OWL::TDialogDriver previous = OWL::SetDialogDriver([&](OWL::TDialog& dialog) {
        resource = dialog.GetResId().GetInt();
        caption = dialog.GetCaption();
        auto* edit = dynamic_cast<OWL::TEdit*>(dialog.ChildWithId(kNumberEditId));
        ASSERT_NE(edit, nullptr);
        shown = edit->GetText();
        edit->SetText("50");
        dialog.CloseWindow(IDOK);
    });
    view->SendMessage(WM_COMMAND, clyemgvw::CM_FILTERWIDTH);
    OWL::SetDialogDriver(previous);
    // The library's one-number dialog (the trigger threshold's too), with
    // the prompt as its caption.
    EXPECT_EQ(resource, 24400);
    EXPECT_EQ(caption, "Enter the filter width (in milliseconds)");
    EXPECT_EQ(shown, "32");
    EXPECT_EQ(dynamic_cast<TEMGAverageDocument&>(view->GetDocument()).GetFilterWidthMs(), 50);
}

TEST_F(EMGAverageTest, NothingToAverageGivesNoPointsAndNoNumbers) {
    // Shorter than the window, a single frame, no EMG channels, full scale
    // everywhere, and an empty recording: no point and nothing undefined.
    std::vector<std::unique_ptr<RawDataFile>> recordings;
    recordings.push_back(emgtest::MakeEmgRecording(emgtest::StandardMuscles(), 20, 1000, Burst));
    recordings.push_back(emgtest::MakeEmgRecording(emgtest::StandardMuscles(), 1, 1000, Burst));
    recordings.push_back(emgtest::MakeEmgRecording({{1, "Vert"}}, 500, 1000, Burst));
    recordings.push_back(emgtest::MakeEmgRecording(emgtest::StandardMuscles(), 500, 1000,
                                                   [](int, unsigned) { return 65535; }));
    recordings.push_back(emgtest::MakeEmgRecording(emgtest::StandardMuscles(), 0, 1000, Burst));
    docviewtest::RecordingOptions paused; // pauses everywhere
    paused.frames = 1000;
    paused.pauses = {100, 200, 300, 400, 500, 600, 700, 800, 900, 950};
    recordings.push_back(docviewtest::MakeRecording(paused));
    const unsigned points[] = {0, 0, 15, 15, 0, 31};
    for (std::size_t i = 0; i < recordings.size(); ++i) {
        TEMGAverageView* view = OpenView(Trace(std::move(recordings[i])));
        ASSERT_NE(view, nullptr);
        auto* average = dynamic_cast<TEMGAverageDocument*>(&view->GetDocument());
        EXPECT_EQ(average->GetPointCount(), points[i]) << i;
        ShowRange(*view, 0, 500);
        const std::string text = view->PointsText();
        EXPECT_EQ(text.find("nan"), std::string::npos) << i;
        if (i == 3) { // full scale against its own average: no deviation
            EXPECT_EQ(average->GetPointValues(4)[3], 0.0);
        }
    }
}

TEST_F(EMGAverageTest, TheViewWritesAtMostFourteenValuesPerChannel) {
    TEMGAverageView* view = OpenView(BurstTrace());
    ASSERT_NE(view, nullptr);
    EXPECT_STREQ(view->GetViewName(), "Averaged EMG");
    // 100 points in range: 14 values at first + trunc(m x 100 / 14).
    ShowRange(*view, 1600, 3200);
    unsigned first = 0, last = 0;
    view->PointsInRange(first, last);
    EXPECT_EQ(first, 50u);
    EXPECT_EQ(last, 150u);
    emgtest::SaveEmgWindowPng(*view, "emg_average_view.png");

    // The burst is drawn between its start and end columns: each band's
    // envelope in the channel's colour above its zero line.
    const int plotLeft = 70, plotWidth = view->GetClientRect().right - plotLeft;
    auto column = [&](unsigned frame) { return plotLeft + static_cast<int>((frame - 1600) * plotWidth / 3200); };
    const OWL::TColor colour = GlobalGraphColors()[4];
    const int height = view->GetClientRect().bottom;
    auto inkIn = [&](unsigned frame) {
        const int x = column(frame);
        return Count(*view, colour, QRect(x - 3, 0, 7, height));
    };
    // Before the burst only the zero line (a pixel or two per column) is in
    // the colour; inside it the envelope fills several pixels more.
    EXPECT_LE(inkIn(1800), 7 * 2);
    EXPECT_GT(inkIn(3000), 7 * 5);

    // A range reaching past the last point takes every point up to it.
    ShowRange(*view, 9000, 5000);
    view->PointsInRange(first, last);
    EXPECT_EQ(last, 312u);
    EXPECT_EQ(first, 282u); // 282 x 32 = 9024
}

TEST_F(EMGAverageTest, TheCopyListsTheLowestChannelFirstInMicrovolts) {
    TEMGAverageView* view = OpenView(BurstTrace());
    ASSERT_NE(view, nullptr);
    ShowRange(*view, 2400, 320); // points 75 .. 84
    auto* average = dynamic_cast<TEMGAverageDocument*>(&view->GetDocument());
    const double scale = average->GetSourceData()->gain_as_float(0) * 1600.0;
    std::istringstream text(view->PointsText());
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(text, line))
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 8u);
    // The sweep draws channel 4 at the top, so channel 11 comes first.
    for (int i = 0; i < 8; ++i) {
        char expected[32];
        std::snprintf(expected, sizeof expected, "%3.0f\t", 100.0 * (8 - i) * scale);
        std::string row;
        for (int p = 0; p < 10; ++p)
            row += expected;
        EXPECT_EQ(lines[i], row) << i;
    }
}

} // namespace
