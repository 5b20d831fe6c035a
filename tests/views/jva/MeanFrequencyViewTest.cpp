// The mean-frequency view: the interval means of two spectra with exact
// figures (intervals that would read past the spectrum, intervals without
// values), the table on screen, the clipboard lines, the interval setting
// and its dialog, and the view on a marked joint-vibration summary.

#include "views/jva/MeanFrequencyView.h"

#include "docview/DisplaySettings.h"
#include "docview/InputDialogs.h"
#include "docview/Spectrum.h"
#include "platform/owl/Clipboard.h"
#include "platform/owl/Controls.h"
#include "platform/owl/Dialog.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Registry.h"
#include "shared/RegistryPaths.h"
#include "tests/docview/core/Canvas.h"
#include "tests/docview/core/TestRecordings.h"
#include "tests/views/jva/JVATestSupport.h"
#include "views/jva/JVASummaryDocument.h"
#include "views/jva/JVAViewModule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

using namespace clyjvavw;

namespace {

// The spectra's scale to the measurements' units (single precision).
const double K = static_cast<double>(static_cast<float>(1.28 / 13.0));

FFT_Results Constant(int n, double value) {
    FFT_Results r(n);
    for (int i = 0; i < n; ++i) {
        r[i] = value;
    }
    return r;
}

// Value i is i itself: a mean tells which values an interval took.
FFT_Results Ramp(int n) {
    FFT_Results r(n);
    for (int i = 0; i < n; ++i) {
        r[i] = i;
    }
    return r;
}

int Fields(const std::string& line) {
    int tabs = 0;
    for (char c : line) {
        tabs += c == '\t';
    }
    return tabs;
}

TEST(FrequencyMeansTest, IntervalsTakeTheValuesBelowTheirBound) {
    // 256 values over 0 to 500 Hz (0.512 values per Hz), 50 Hz intervals:
    // the first (bound 51 Hz, end 26) takes values 0 to 25, the second
    // (bound 101 Hz, end 51) values 26 to 50.
    const FFT_Results ramp = Ramp(256);
    const FFT_Results ones = Constant(256, 1.0);
    const TFrequencyMeans m = ComputeFrequencyMeans(ramp, ones, 1000, 50);
    ASSERT_EQ(m.Count(), 10);
    EXPECT_EQ(m.Counts[0], 26);
    EXPECT_EQ(m.Counts[1], 25);
    const double scale = (500.0 / 256.0) * K;
    EXPECT_NEAR(m.Left[0], (0 + 25) / 2.0 * scale, 1e-12);  // mean of 0..25
    EXPECT_NEAR(m.Left[1], (26 + 50) / 2.0 * scale, 1e-12); // mean of 26..50
    EXPECT_NEAR(m.Right[0], scale, 1e-12);
    EXPECT_NEAR(m.Right[9], scale, 1e-12);
    int taken = 0;
    for (int c : m.Counts) {
        taken += c;
    }
    EXPECT_EQ(taken, 256);
}

TEST(FrequencyMeansTest, RowsFollowTheSampleRateAndTheInterval) {
    const FFT_Results s = Constant(512, 1.0);
    struct {
        int rate;
        int interval;
        int rows;
    } const cases[] = {{1000, 50, 10}, {2000, 50, 20}, {1000, 100, 5},
                       {1000, 501, 0}, {1000, 0, 0},   {1, 10, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz / " + std::to_string(c.interval));
        EXPECT_EQ(ComputeFrequencyMeans(s, s, c.rate, c.interval).Count(), c.rows);
    }
}

TEST(FrequencyMeansTest, TheLastIntervalStopsAtTheSpectrumsEnd) {
    // 512 values at 1000 Hz: the last bound, 501 Hz, gives end index
    // floor(512 / 500 * 501) = 513, one past the spectrum.
    const FFT_Results ramp = Ramp(512);
    const TFrequencyMeans m = ComputeFrequencyMeans(ramp, ramp, 1000, 50);
    ASSERT_EQ(m.Count(), 10);
    // floor(1.024 * 451) = 461: the last interval takes 461 to 511.
    EXPECT_EQ(m.Counts[9], 512 - 461);
    const double scale = (500.0 / 512.0) * K;
    EXPECT_NEAR(m.Left[9], (461 + 511) / 2.0 * scale, 1e-12);
    int taken = 0;
    for (int c : m.Counts) {
        taken += c;
    }
    EXPECT_EQ(taken, 512);
}

TEST(FrequencyMeansTest, AnIntervalWithoutValuesHasNoMean) {
    // 16 values over 500 Hz, 10 Hz intervals: the first bound (11 Hz)
    // ends at index floor(0.032 * 11) = 0, so it takes nothing.
    const FFT_Results s = Constant(16, 2.0);
    const TFrequencyMeans m = ComputeFrequencyMeans(s, s, 1000, 10);
    ASSERT_EQ(m.Count(), 50);
    EXPECT_TRUE(m.Empty(0));
    int empty = 0;
    for (int k = 0; k < m.Count(); ++k) {
        EXPECT_TRUE(std::isfinite(m.Left[static_cast<std::size_t>(k)])) << k;
        EXPECT_TRUE(std::isfinite(m.Right[static_cast<std::size_t>(k)])) << k;
        empty += m.Empty(k);
    }
    EXPECT_GT(empty, 30);
    EXPECT_FALSE(m.Empty(m.Count() - 1));
}

class MeanFrequencyViewTest : public ::testing::Test {
protected:
    void SetUp() override { docviewtest::EnsureQtApp(); }

    // A summary with one marked window (the mirrored burst), so that both
    // average spectra exist, and the view on it.
    TMeanFrequencyView& Open() {
        trace_ = std::make_unique<jvatest::JVATrace>(
            jvatest::MakeJVARecording(jvatest::MirroredBurst()));
        TJVASummaryDocument& summary = trace_->Summary();
        mirror_ = std::make_unique<jvatest::MirrorAnswerView>(trace_->Trace(), summary,
                                                              JVAMirrorFromLeft);
        EXPECT_NE(summary.MarkWindow(4096, 512), nullptr);
        EXPECT_NE(summary.GetLeftAverage(), nullptr);
        view_ = std::make_unique<TMeanFrequencyView>(summary);
        view_->Recompute();
        return *view_;
    }

    std::string Clipboard() {
        std::string text;
        if (::OpenClipboard(nullptr)) {
            if (HANDLE data = ::GetClipboardData(CF_TEXT)) {
                text = static_cast<const char*>(::GlobalLock(static_cast<HGLOBAL>(data)));
                ::GlobalUnlock(static_cast<HGLOBAL>(data));
            }
            ::CloseClipboard();
        }
        return text;
    }

    docviewtest::AppStringsScope strings_;
    docviewtest::UserRegistryScope registry_;
    win::MessageBoxRecorder boxes_;
    std::unique_ptr<jvatest::JVATrace> trace_;
    std::unique_ptr<jvatest::MirrorAnswerView> mirror_;
    std::unique_ptr<TMeanFrequencyView> view_;
};

TEST_F(MeanFrequencyViewTest, TheTableShowsOneRowPerIntervalOnGrey) {
    TMeanFrequencyView& view = Open();
    EXPECT_STREQ(view.GetViewName(), "Frequency Means");
    ASSERT_EQ(view.GetInterval(), 50);
    // 4000 frames per second: 2000 Hz in 40 rows.
    ASSERT_EQ(view.GetMeans().Count(), 40);
    const TFrequencyMeans& m = view.GetMeans();
    // The 250 Hz burst is strongest on the left joint, in the interval
    // from 200 to 250 Hz (row 4) or the next.
    const double burst = std::max(m.Left[4], m.Left[5]);
    for (int k = 10; k < m.Count(); ++k) {
        EXPECT_LT(m.Left[static_cast<std::size_t>(k)], burst / 4) << k;
    }
    // The right joint's burst has half the amplitude.
    EXPECT_NEAR(burst / std::max(m.Right[4], m.Right[5]), 2.0, 0.2);

    docviewtest::Canvas canvas(420, 1000, OWL::TColor::White);
    OWL::TRect rect = canvas.Rect();
    view.Paint(canvas.DC(), true, rect);
    jvatest::SavePng(canvas.Image(), "mean-frequency-view.png");

    // Measures as the view takes them.
    OWL::TFont font(FontName(), FontSize(), 0, 0, 0, FW_BOLD);
    canvas.DC().SelectObject(font);
    const OWL::TSize cell = canvas.DC().GetTextExtent("1200 Hz");
    const int firstRow = 2 * canvas.DC().GetTextExtent("Right").cy;
    canvas.DC().RestoreFont();

    EXPECT_EQ(canvas.At(canvas.Width() - 2, canvas.Height() - 2), OWL::TColor::LtGray);
    // Titles above the two value columns, labels and values on each row.
    const OWL::TColor grey = OWL::TColor::LtGray;
    auto ink = [&](int right, int top, int height) {
        return canvas.CountOther(grey, QRect(right - cell.cx, top, cell.cx, height));
    };
    EXPECT_GT(ink(2 * cell.cx + 4, 4, cell.cy), 10);
    EXPECT_GT(ink(3 * cell.cx + 4, 4, cell.cy), 10);
    for (int k : {0, 5, 39}) {
        const int y = firstRow + k * cell.cy;
        EXPECT_GT(ink(cell.cx + 4, y, cell.cy), 10) << k;
        EXPECT_GT(ink(2 * cell.cx + 4, y, cell.cy), 10) << k;
        EXPECT_GT(ink(3 * cell.cx + 4, y, cell.cy), 10) << k;
    }
    // Nothing below the last row.
    EXPECT_EQ(ink(3 * cell.cx + 4, firstRow + 40 * cell.cy + 2, 20), 0);
    EXPECT_EQ(view.GetContentHeight(), firstRow + 40 * cell.cy + 4);
}

TEST_F(MeanFrequencyViewTest, ClipboardLinesHoldTwoTabTerminatedFieldsPerInterval) {
    TMeanFrequencyView& view = Open();
    view.SetInterval(500);
    ASSERT_EQ(view.GetMeans().Count(), 4);
    const TFrequencyMeans& m = view.GetMeans();

    view.CmCopyLabels();
    EXPECT_EQ(Clipboard(),
              "L500Hz\tL1000Hz\tL1500Hz\tL2000Hz\tR500Hz\tR1000Hz\tR1500Hz\tR2000Hz\t\n");

    view.CmCopy();
    std::string expected;
    for (const auto* side : {&m.Left, &m.Right}) {
        for (double v : *side) {
            char field[32];
            std::snprintf(field, sizeof field, "%6.2f\t", v);
            expected += field;
        }
    }
    expected += "\n";
    const std::string values = Clipboard();
    EXPECT_EQ(values, expected);
    EXPECT_EQ(Fields(values), 8);
}

TEST_F(MeanFrequencyViewTest, EmptyIntervalsShowAndCopyAsEmptyFields) {
    TMeanFrequencyView& view = Open();
    // Spectra of 256 values over 2000 Hz: a step of 7.8 Hz, so 1 Hz
    // intervals mostly get no value.
    view.SetInterval(1);
    const TFrequencyMeans& m = view.GetMeans();
    ASSERT_EQ(m.Count(), 2000);
    ASSERT_TRUE(m.Empty(0));
    const std::string values = view.ValuesText();
    EXPECT_EQ(Fields(values), 4000);
    EXPECT_EQ(values.find("nan"), std::string::npos);
    EXPECT_EQ(values.substr(0, 2), "\t\t");

    docviewtest::Canvas canvas(420, 300, OWL::TColor::White);
    OWL::TRect rect = canvas.Rect();
    view.Paint(canvas.DC(), true, rect);
    jvatest::SavePng(canvas.Image(), "mean-frequency-empty-intervals.png");
    OWL::TFont font(FontName(), FontSize(), 0, 0, 0, FW_BOLD);
    canvas.DC().SelectObject(font);
    const OWL::TSize cell = canvas.DC().GetTextExtent("1200 Hz");
    const int firstRow = 2 * canvas.DC().GetTextExtent("Right").cy;
    canvas.DC().RestoreFont();
    // The first row has its label but no values.
    const QRect label(4, firstRow, cell.cx, cell.cy);
    const QRect values0(cell.cx + 4, firstRow, 2 * cell.cx, cell.cy);
    EXPECT_GT(canvas.CountOther(OWL::TColor::LtGray, label), 10);
    EXPECT_EQ(canvas.CountOther(OWL::TColor::LtGray, values0), 0);
}

TEST_F(MeanFrequencyViewTest, TheIntervalSettingIsReadStoredAndAskedFor) {
    EXPECT_EQ(TMeanFrequencyView::ReadIntervalSetting(), 50);
    TMeanFrequencyView::WriteIntervalSetting(0);
    EXPECT_EQ(TMeanFrequencyView::ReadIntervalSetting(), 50); // below 1: as missing
    TMeanFrequencyView::WriteIntervalSetting(125);
    EXPECT_EQ(TMeanFrequencyView::ReadIntervalSetting(), 125);

    TMeanFrequencyView& view = Open();
    EXPECT_EQ(view.GetInterval(), 125);
    EXPECT_EQ(view.GetMeans().Count(), 16);

    // The dialog: current value shown, a new one accepted and stored.
    std::string shown;
    std::string caption;
    auto answer = [&](const char* text, int button) {
        return OWL::SetDialogDriver([&shown, &caption, text, button](OWL::TDialog& dialog) {
            auto* edit = dynamic_cast<OWL::TEdit*>(dialog.GetDlgItemWindow(kNumberEditId));
            ASSERT_NE(edit, nullptr);
            char current[16] = {};
            edit->GetText(current, sizeof current);
            shown = current;
            caption = dialog.GetCaption();
            edit->SetText(text);
            dialog.CloseWindow(button);
        });
    };
    OWL::TDialogDriver previous = answer("200", IDOK);
    view.DispatchCommand(CM_MEANFREQUENCYINTERVAL);
    EXPECT_EQ(shown, "125");
    EXPECT_EQ(caption, "Set Average Interval (Hz)");
    EXPECT_EQ(view.GetInterval(), 200);
    EXPECT_EQ(view.GetMeans().Count(), 10);
    EXPECT_EQ(TMeanFrequencyView::ReadIntervalSetting(), 200);

    // Cancelled, or outside 10 to 500 Hz: nothing changes.
    answer("100", IDCANCEL);
    view.DispatchCommand(CM_MEANFREQUENCYINTERVAL);
    answer("5", IDOK);
    view.DispatchCommand(CM_MEANFREQUENCYINTERVAL);
    OWL::SetDialogDriver(previous);
    EXPECT_EQ(view.GetInterval(), 200);
    EXPECT_EQ(TMeanFrequencyView::ReadIntervalSetting(), 200);
}

TEST_F(MeanFrequencyViewTest, WithoutAveragesThereAreNoRowsUntilAWindowIsMarked) {
    trace_ =
        std::make_unique<jvatest::JVATrace>(jvatest::MakeJVARecording(jvatest::MirroredBurst()));
    TJVASummaryDocument& summary = trace_->Summary();
    mirror_ = std::make_unique<jvatest::MirrorAnswerView>(trace_->Trace(), summary, JVAMirrorNone);
    ASSERT_EQ(summary.GetLeftAverage(), nullptr);
    view_ = std::make_unique<TMeanFrequencyView>(summary);
    view_->Recompute();
    EXPECT_EQ(view_->GetMeans().Count(), 0);
    // Only the titles.
    docviewtest::Canvas canvas(300, 200, OWL::TColor::White);
    OWL::TRect rect = canvas.Rect();
    view_->Paint(canvas.DC(), true, rect);
    EXPECT_GT(canvas.CountOther(OWL::TColor::LtGray, QRect(0, 0, 300, 40)), 10);
    EXPECT_EQ(canvas.CountOther(OWL::TColor::LtGray, QRect(0, 40, 300, 160)), 0);
    // A marked window notifies the views: the table fills.
    ASSERT_NE(summary.MarkWindow(4096, 512), nullptr);
    summary.NotifyViews(101, 0);
    EXPECT_EQ(view_->GetMeans().Count(), 40);
    EXPECT_GT(view_->GetMeans().Left[5], 0.0);
}

} // namespace
