// A trace gathered into polylines on paper: the printer gets each run of
// lines as one polyline, and the printed page shows the lines drawn one by
// one.

#include "tests/docview/core/TestRecordings.h"

#include "docview/DataChannel.h"
#include "platform/owl/DC.h"
#include "platform/owl/GdiObjects.h"
#include "tests/support/PdfPages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using OWL::TColor;
using OWL::TPoint;

namespace {

constexpr int kPoints = 240;

// The trace's points in logical units: a zigzag with peaks of every
// height, as a sweep's columns of low and high values.
std::vector<TPoint> Zigzag() {
    std::vector<TPoint> points;
    for (int i = 0; i < kPoints; ++i) {
        const int swing = 20 + (i * 37) % 180;
        points.emplace_back(20 + 3 * i, i % 2 ? 400 - swing : 400 + swing);
    }
    return points;
}

// Prints the trace on an A4 page at 300 dots per inch with a view's
// mapping of three dots a unit, gathered or line by line; returns the page
// rendered at 100 dots per inch (one pixel a unit).
QImage PrintTrace(bool gathered) {
    const auto dir = docviewtest::OutputFolder();
    const std::string name = gathered ? "paper-trace-gathered" : "paper-trace-single";
    const auto pdf = dir / (name + ".pdf");
    {
        OWL::TPrintDC dc(pdf.string(), 300);
        EXPECT_GT(dc.StartDoc("Paper trace"), 0);
        EXPECT_GT(dc.StartPage(), 0);
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowExt(OWL::TSize(800, 1000));
        dc.SetViewportExt(OWL::TSize(2400, 3000));
        TDataChannel channel(1, TPoint(0, 0), TPoint(800, 0), TPoint(0, 0), nullptr, TColor(255, 0, 0), 1.0,
                             1.0, false);
        channel.StartDisplay(dc);
        if (gathered) {
            channel.BeginBatch();
        }
        for (const TPoint& p : Zigzag()) {
            channel.DisplayPoint(dc, p.x, p.y, nullptr);
        }
        channel.EndBatch();
        EXPECT_GT(dc.EndPage(), 0);
        EXPECT_GT(dc.EndDoc(), 0);
    }
    const auto pages = calytest::RasterisePdf(pdf, 100, dir / name);
    return pages.empty() ? QImage() : pages.front();
}

TEST(PaperTraceTest, AGatheredTraceOnPaperShowsTheLinesDrawnOneByOne) {
    docviewtest::EnsureQtApp();
    const QImage single = PrintTrace(false);
    const QImage gathered = PrintTrace(true);
    ASSERT_FALSE(single.isNull());
    ASSERT_EQ(single.size(), gathered.size());
    // Ink at the middle of every line.
    const std::vector<TPoint> points = Zigzag();
    for (int i = 1; i < kPoints; ++i) {
        const int x = (points[i - 1].x + points[i].x) / 2;
        const int y = (points[i - 1].y + points[i].y) / 2;
        EXPECT_GT(calytest::InkIn(gathered, QRect(x - 1, y - 1, 3, 3)), 0) << "line " << i;
    }
    // The same inked pixels, but for a few at the edges of the lines.
    int inked = 0;
    int differing = 0;
    for (int y = 0; y < single.height(); ++y) {
        for (int x = 0; x < single.width(); ++x) {
            const bool a = calytest::IsInk(single.pixel(x, y));
            const bool b = calytest::IsInk(gathered.pixel(x, y));
            inked += a;
            differing += a != b;
        }
    }
    EXPECT_GT(inked, 10000);
    EXPECT_LE(differing, inked / 100);
}

} // namespace
