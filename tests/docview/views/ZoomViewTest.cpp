// The zoom view: the window it shows, the 4X magnification, the measuring
// cursor, the time readout and printing of both views.

#include "tests/docview/views/ViewTestSupport.h"

#include "docview/DataSet.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "docview/SweepGraph.h"
#include "platform/owl/DC.h"
#include "platform/owl/Printer.h"
#include "platform/win/MessageBox.h"
#include "tests/support/PdfPages.h"

#include <gtest/gtest.h>

#include <algorithm>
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

    // Under 4X the window shown (its central quarter) is what a new window
    // is compared with, not the one asked for.
    zoom->CmHorizontalScale();
    Show(*zoom, 1000, 256);
    ASSERT_EQ(zoom->ShownFirstSample, 1096u);
    zoom->CmStartTime();
    Show(*zoom, 1000, 256);
    EXPECT_FALSE(zoom->ReadoutOn);
}

// The sweep view on page 1 and its zoom view on page 2, each through a
// window printout, as the program prints a view.
class ViewsPrintout : public OWL::TPrintout {
public:
    ViewsPrintout(OWL::TWindow* first, OWL::TWindow* second)
        : OWL::TPrintout("Sweep and zoom"), Pages{{"Sweep", first}, {"Zoom", second}} {}
    void SetPrintParams(OWL::TPrintDC* dc, OWL::TSize pageSize) override {
        OWL::TPrintout::SetPrintParams(dc, pageSize);
        for (auto& page : Pages) {
            page.SetPrintParams(dc, pageSize);
        }
    }
    void GetDialogInfo(int& minPage, int& maxPage, int& fromPage, int& toPage) override {
        minPage = fromPage = 1;
        maxPage = toPage = 2;
    }
    bool HasPage(int page) override { return page >= 1 && page <= 2; }
    void PrintPage(int page, OWL::TRect& rect, unsigned flags) override {
        Pages[page - 1].PrintPage(1, rect, flags);
    }
    OWL::TWindowPrintout Pages[2];
};

// A printed view: its page, and a view rectangle (client pixels, y down)
// as page pixels. The view fills the page's width from its top edge.
struct PrintedView {
    const QImage& page;
    double scale; // page pixels per view pixel
    QRect At(int x, int y, int width, int height) const {
        return QRect(static_cast<int>(x * scale), static_cast<int>(y * scale),
                     std::max(1, static_cast<int>(width * scale)), std::max(1, static_cast<int>(height * scale)));
    }
    int Ink(int x, int y, int width, int height) const { return calytest::InkIn(page, At(x, y, width, height)); }
};

// What every printed sweep picture shows, the right way up: the
// description at the top left, the date (and nothing of the description)
// at the bottom left, the time axis with its labels along the bottom, and
// traces across the whole width of the graph.
void ExpectSweepPicture(const PrintedView& view, int width, int height) {
    EXPECT_GT(view.Ink(5, 0, 170, 16), 20) << "description at the top left";
    EXPECT_EQ(view.Ink(100, height - 14, 60, 14), 0) << "no text under the axis labels";
    EXPECT_GT(view.Ink(0, height - 12, 55, 12), 5) << "date at the bottom left";
    for (int x = 60; x < width - 60; x += 100) {
        EXPECT_GT(view.Ink(x, height - 33, 100, 20), 2) << "time labels under the axis at x " << x;
    }
    EXPECT_EQ(calytest::InkIn(view.page, QRect(0, view.At(0, height + 4, 1, 1).y(), view.page.width(),
                                               view.page.height())),
              0)
        << "nothing below the view's picture";
    const int columns = 8;
    for (int c = 0; c < columns; ++c) {
        const int x = 80 + c * (width - 90) / (columns - 1);
        EXPECT_GT(view.Ink(x, 20, 2, height - 60), 5) << "traces in the column at x " << x;
    }
}

TEST_F(ZoomViewTest, BothViewsPrintRightWayUpWithoutTheirXorCursors) {
    ZoomProbe* zoom = OpenZoom();
    ASSERT_NE(zoom, nullptr);
    zoom->CursorX = 300;
    zoom->CmStartTime();
    zoom->CursorX = 400;
    const std::filesystem::path pdf = docviewtest::OutputFolder() / "sweep_and_zoom_print.pdf";
    OWL::TPrinter printer;
    printer.SetOutputFile(pdf.string());
    printer.SetPage(210.0, 297.0, 150);
    ViewsPrintout printout(sweep_, zoom);
    ASSERT_TRUE(printer.Print(sweep_, printout));

    const int dpi = 60; // A4: 496 x 702
    const auto pages = calytest::RasterisePdf(pdf, dpi, docviewtest::OutputFolder() / "sweep_and_zoom_print");
    ASSERT_EQ(pages.size(), 2u);
    const OWL::TRect sweepClient = sweep_->GetClientRect();
    const OWL::TRect zoomClient = zoom->GetClientRect();
    {
        SCOPED_TRACE("sweep page");
        const PrintedView view{pages[0], pages[0].width() / static_cast<double>(sweepClient.right)};
        ExpectSweepPicture(view, sweepClient.right, sweepClient.bottom);
    }
    {
        SCOPED_TRACE("zoom page");
        const PrintedView view{pages[1], pages[1].width() / static_cast<double>(zoomClient.right)};
        ExpectSweepPicture(view, zoomClient.right, zoomClient.bottom);
        // The reference line is printed; the measuring cursor is not, so
        // the arrow under the graph shows the measured span instead.
        const int reference = static_cast<int>(zoom->CursorPositionFromSample(zoom->ReferenceSample));
        EXPECT_GT(view.Ink(reference, 40, 1, zoomClient.bottom - 80), 10) << "reference line";
    }
}

} // namespace
