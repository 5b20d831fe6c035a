// The zoom view: the window it shows, the 4X magnification, the measuring
// cursor, the time readout and printing of both views.

#include "tests/docview/views/ViewTestSupport.h"

#include "docview/DataSet.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "docview/SweepGraph.h"
#include "platform/owl/DC.h"
#include "platform/win/MessageBox.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

using namespace viewtest;
using docviewtest::RecordingOptions;
using OWL::TColor;

namespace {

class ZoomViewTest : public ViewTest {
protected:
    // A sweep view with its zoom open; the zoom's client is `width` wide.
    ZoomProbe* OpenZoom(int width = 600, int height = 400) {
        sweep_ = OpenSweep();
        if (!sweep_ || !sweep_->BeginZoom(true)) {
            return nullptr;
        }
        docviewtest::ProcessEvents();
        ZoomProbe* zoom = Zoom(*sweep_);
        SizeClient(*zoom, width, height);
        Repaint(*zoom);
        return zoom;
    }
    static void Show(ZoomProbe& zoom, unsigned first, unsigned width) {
        TSweepView::TZoomRequest request{first, width};
        zoom.EvMoveZoom(0, reinterpret_cast<LPARAM>(&request));
    }
    // Pixels in the column at x that differ from `before`'s.
    static int Changed(const QImage& before, const OWL::TWindow& window, int x) {
        int changed = 0;
        const QImage* now = window.GetBackBuffer();
        for (int y = 0; y < before.height(); ++y) {
            changed += before.pixel(x, y) != now->pixel(x, y) ? 1 : 0;
        }
        return changed;
    }
    SweepProbe* sweep_ = nullptr;
};

TEST_F(ZoomViewTest, ShowsTheWindowItIsSent) {
    ZoomProbe* zoom = OpenZoom();
    ASSERT_NE(zoom, nullptr);
    EXPECT_STREQ(zoom->GetViewName(), "Zoomed View");
    EXPECT_EQ(zoom->ShownFirstSample, 0u);
    EXPECT_EQ(zoom->ShownWidth, 256u);
    Show(*zoom, 1000, 512);
    EXPECT_EQ(zoom->ShownFirstSample, 1000u);
    EXPECT_EQ(zoom->RequestedWidth, 512u);
    EXPECT_EQ(zoom->CursorX, 70 + (600 - 70) / 2);
    Repaint(*zoom);
    ASSERT_NE(zoom->Graph, nullptr);
    EXPECT_EQ(zoom->Graph->GetDataSet()->DataOffset(), 1000u);
    EXPECT_DOUBLE_EQ(zoom->Graph->DataFactor(), 512.0 / 530.0);
    docviewtest::SaveWindowPng(*zoom, "zoom_view_window.png");

    // The centre line, dotted in the grid colour.
    const int centre = zoom->CursorX;
    EXPECT_GT(Count(*zoom, GetGridColor(), QRect(centre, 10, 1, 350)), 100);
    // The zoom never asks the document before closing.
    Document().SetDirty(true);
    win::MessageBoxRecorder boxes;
    EXPECT_TRUE(zoom->CanClose());
    EXPECT_EQ(boxes.Count(), 0u);
    Document().SetDirty(false);
}

TEST_F(ZoomViewTest, FourTimesShowsTheCentralQuarter) {
    ZoomProbe* zoom = OpenZoom();
    ASSERT_NE(zoom, nullptr);
    Show(*zoom, 1000, 256);
    zoom->SendMessage(WM_COMMAND, clydocvw::CM_HORIZONTALSCALE);
    EXPECT_TRUE(zoom->Horizontal4X);
    EXPECT_EQ(zoom->ShownFirstSample, 1096u);
    EXPECT_EQ(zoom->ShownWidth, 64u);
    EXPECT_EQ(zoom->Graph->GetDataSet()->DataOffset(), 1096u);
    EXPECT_EQ(zoom->Graph->GetDataSet()->TotalSampleLength(), 64u);
    OWL::TCommandEnabler ce(clydocvw::CM_HORIZONTALSCALE);
    zoom->DispatchCommandEnable(ce);
    EXPECT_TRUE(ce.GetEnabled());
    EXPECT_EQ(ce.GetCheck(), OWL::TCommandEnabler::Checked);

    // A new window under 4X: its central quarter; below 4 samples the graph keeps its limits.
    Show(*zoom, 2000, 512);
    EXPECT_EQ(zoom->ShownFirstSample, 2192u);
    EXPECT_EQ(zoom->ShownWidth, 128u);
    Show(*zoom, 3000, 3);
    EXPECT_EQ(zoom->ShownWidth, 0u);
    EXPECT_EQ(zoom->Graph->GetDataSet()->DataOffset(), 2192u);

    Show(*zoom, 1000, 256);
    zoom->CmHorizontalScale();
    EXPECT_FALSE(zoom->Horizontal4X);
    EXPECT_EQ(zoom->ShownFirstSample, 1000u);
    EXPECT_EQ(zoom->ShownWidth, 256u);
    EXPECT_EQ(zoom->Graph->GetDataSet()->DataOffset(), 1000u);
}

TEST_F(ZoomViewTest, TheMeasuringCursorIsAnXorLineKeptInsideTheGraph) {
    ZoomProbe* zoom = OpenZoom(600, 400);
    ASSERT_NE(zoom, nullptr);
    const QImage before = zoom->GetBackBuffer()->copy();
    Mouse(*zoom, QEvent::MouseButtonPress, Qt::LeftButton, 200, 150);
    EXPECT_EQ(zoom->CursorX, 200);
    EXPECT_TRUE(zoom->CursorDrawn);
    EXPECT_GT(Changed(before, *zoom, 200), 100); // a dotted line over the graph
    Mouse(*zoom, QEvent::MouseMove, Qt::LeftButton, 900, 150);
    EXPECT_EQ(zoom->CursorX, 600);
    EXPECT_EQ(Changed(before, *zoom, 200), 0); // the old line is gone
    Mouse(*zoom, QEvent::MouseMove, Qt::LeftButton, -40, 150);
    EXPECT_EQ(zoom->CursorX, 70);
    Mouse(*zoom, QEvent::MouseButtonRelease, Qt::LeftButton, -40, 150);
    Mouse(*zoom, QEvent::MouseMove, Qt::NoButton, 300, 150);
    EXPECT_EQ(zoom->CursorX, 70);

    PressKey(*zoom, Qt::Key_Right);
    PressKey(*zoom, Qt::Key_Right);
    EXPECT_EQ(zoom->CursorX, 72);
    PressKey(*zoom, Qt::Key_Left);
    EXPECT_EQ(zoom->CursorX, 71);

    // A resize keeps the cursor at the same place of the graph.
    Show(*zoom, 0, 256);
    zoom->EvLButtonDown(0, OWL::TPoint(200, 100));
    zoom->EvLButtonUp(0, OWL::TPoint(200, 100));
    SizeClient(*zoom, 1130, 400);
    EXPECT_EQ(zoom->CursorX, 70 + (200 - 70) * 2);
}

TEST_F(ZoomViewTest, TheReadoutMeasuresFromTheReference) {
    // 256 samples over 256 pixels: one sample per pixel.
    ZoomProbe* zoom = OpenZoom(70 + 256, 400);
    ASSERT_NE(zoom, nullptr);
    ASSERT_DOUBLE_EQ(zoom->Graph->DataFactor(), 1.0);
    Mouse(*zoom, QEvent::MouseButtonRelease, Qt::RightButton, 80, 150);
    EXPECT_TRUE(zoom->ReadoutOn);
    EXPECT_EQ(zoom->ReferenceSample, 10u);
    zoom->EvLButtonDown(0, OWL::TPoint(330, 150)); // clamped to the edge, 326
    zoom->EvLButtonUp(0, OWL::TPoint(330, 150));
    EXPECT_EQ(zoom->CursorX, 326);
    EXPECT_EQ(zoom->ReadoutText(), " 246 mS");
    zoom->EvLButtonDown(0, OWL::TPoint(330 - 250 + 0, 150));
    zoom->EvLButtonUp(0, OWL::TPoint(80, 150));
    EXPECT_EQ(zoom->ReadoutText(), "   0 mS");

    // A cursor 250 samples left of the reference.
    zoom->CursorX = 320;
    zoom->CmStartTime();
    EXPECT_EQ(zoom->ReferenceSample, 250u);
    zoom->EvLButtonDown(0, OWL::TPoint(70, 150));
    zoom->EvLButtonUp(0, OWL::TPoint(70, 150));
    char expected[32];
    std::snprintf(expected, sizeof expected, "%4.0f mS", 250.0);
    EXPECT_EQ(zoom->ReadoutText(), expected);

    Repaint(*zoom);
    docviewtest::SaveWindowPng(*zoom, "zoom_view_readout.png");
    // The reference line is dotted red; the readout sits beside it on the cursor's side.
    EXPECT_GT(Count(*zoom, TColor(255, 0, 0), QRect(320, 10, 1, 340)), 100);
    const OWL::TRect readout = zoom->ReadoutRegion.GetRgnBox();
    EXPECT_FALSE(readout.IsEmpty());
    EXPECT_EQ(readout.right, 320);

    // The same window keeps the readout; another one ends it.
    Show(*zoom, zoom->RequestedFirstSample, zoom->RequestedWidth);
    EXPECT_TRUE(zoom->ReadoutOn);
    Show(*zoom, zoom->RequestedFirstSample + 1, zoom->RequestedWidth);
    EXPECT_FALSE(zoom->ReadoutOn);
    PressKey(*zoom, Qt::Key_F2);
    EXPECT_TRUE(zoom->ReadoutOn);
}

TEST_F(ZoomViewTest, BothViewsPrintWithoutTheirXorCursors) {
    ZoomProbe* zoom = OpenZoom();
    ASSERT_NE(zoom, nullptr);
    zoom->CursorX = 300;
    zoom->CmStartTime();
    zoom->CursorX = 400;
    const std::filesystem::path pdf = docviewtest::OutputFolder() / "sweep_and_zoom_print.pdf";
    std::filesystem::remove(pdf);
    {
        OWL::TPrintDC dc(pdf.string(), 150);
        ASSERT_GT(dc.StartDoc("Sweep"), 0);
        for (OWL::TWindow* view : {static_cast<OWL::TWindow*>(sweep_), static_cast<OWL::TWindow*>(zoom)}) {
            ASSERT_GT(dc.StartPage(), 0);
            OWL::TRect rect = view->GetClientRect();
            view->Paint(dc, false, rect);
            ASSERT_GT(dc.EndPage(), 0);
        }
        ASSERT_GT(dc.EndDoc(), 0);
    }
    EXPECT_GT(std::filesystem::file_size(pdf), 1000u);
}

} // namespace
