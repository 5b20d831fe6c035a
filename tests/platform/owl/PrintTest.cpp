// Printing: a printer DC writes a PDF, which is rendered back to pixels.

#include "TestSupport.h"

#include "platform/owl/DC.h"

#include <QPdfDocument>

#include <gtest/gtest.h>

using namespace OWL;

TEST(PrintTest, APrinterDcWritesAPdfThatRendersBackAsDrawn) {
    const auto path = owltest::OutputDir() / "owl-print.pdf";
    {
        TPrintDC dc(path.string(), 300);
        EXPECT_EQ(dc.GetDeviceCaps(TECHNOLOGY), DT_RASPRINTER);
        const int width = dc.GetDeviceCaps(HORZRES);
        const int height = dc.GetDeviceCaps(VERTRES);
        EXPECT_EQ(width, 2480); // A4 at 300 dots per inch
        EXPECT_EQ(height, 3508);
        EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSX), 300);
        ASSERT_GT(dc.StartDoc("Calyra print test"), 0);
        ASSERT_GT(dc.StartPage(), 0);
        // The graph views' printer set-up: one unit per dot, then y upward
        // from the bottom edge with the window extent turned over.
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowExt(TSize(width, height));
        dc.SetViewportExt(TSize(width, height));
        const TSize ext = dc.GetWindowExt();
        dc.SetWindowOrg(TPoint(0, ext.cy));
        dc.SetWindowExt(TSize(ext.cx, -ext.cy));
        // A black box in the lower-left quarter of the page, in device units.
        TBrush black(TColor::Black);
        dc.FillRect(TRect(100, 100, width / 2, height / 2), black);
        TFont font("Times New Roman", -120);
        dc.SelectObject(font);
        dc.SetTextColor(TColor(200, 0, 0));
        dc.SetBkMode(TRANSPARENT);
        dc.TextOut(200, height - 200, "Patient: Example");
        dc.RestoreFont();
        ASSERT_GT(dc.EndPage(), 0);
        ASSERT_GT(dc.StartPage(), 0);
        dc.FillRect(TRect(0, 0, 10, 10), black);
        ASSERT_GT(dc.EndPage(), 0);
        ASSERT_GT(dc.EndDoc(), 0);
    }
    QPdfDocument pdf;
    ASSERT_EQ(pdf.load(QString::fromStdString(path.string())), QPdfDocument::Error::None);
    ASSERT_EQ(pdf.pageCount(), 2);
    const QImage page = pdf.render(0, QSize(248, 351)); // a tenth of the device size
    ASSERT_FALSE(page.isNull());
    page.save(QString::fromStdString((owltest::OutputDir() / "owl-print-page1.png").string()));
    // Unpainted parts of the page render transparent.
    auto dark = [&](int x, int y) { return qAlpha(page.pixel(x, y)) > 200 && qGray(page.pixel(x, y)) < 60; };
    // Lower-left quarter is black (y was turned upward), upper half is not.
    EXPECT_TRUE(dark(60, 300));
    EXPECT_FALSE(dark(60, 100));
    EXPECT_FALSE(dark(200, 300));
    // The red text sits near the top, upright and left to right.
    bool red = false;
    for (int y = 10; y < 40 && !red; ++y) {
        for (int x = 15; x < 150 && !red; ++x) {
            const QRgb p = page.pixel(x, y);
            red = qAlpha(p) > 100 && qRed(p) > 100 && qGreen(p) < 60;
        }
    }
    EXPECT_TRUE(red);
}
