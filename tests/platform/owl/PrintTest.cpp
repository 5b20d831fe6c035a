// Printing: a printer DC writes a PDF, which is rendered back to pixels;
// a window printout puts a window on the page the right way up.

#include "TestSupport.h"

#include "platform/owl/DC.h"
#include "platform/owl/Printer.h"
#include "platform/owl/Window.h"
#include "tests/support/EnvironmentScope.h"
#include "tests/support/PdfPages.h"
#include "tests/support/RegistryScope.h"
#include "tests/support/ScratchFolder.h"

#include <QApplication>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QPageLayout>
#include <QPdfDocument>
#include <QPrinter>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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

namespace {

// A window that paints the way the graph views do: a y-up mapping from
// its client size on the screen, and on a printer the page mapping it
// finds turned over in place. It draws a black box in its lower-left
// quarter and a red line of text along its top edge.
class YUpWindow : public TWindow {
public:
    YUpWindow() : TWindow(nullptr, "Printed window") {
        Attr.X = 0;
        Attr.Y = 0;
        Attr.W = 400;
        Attr.H = 200;
    }
    void Paint(TDC& dc, bool, TRect& rect) override {
        ++Paints;
        LastRect = rect;
        const TRect client = GetClientRect();
        dc.SetMapMode(MM_ANISOTROPIC);
        if (dc.GetDeviceCaps(TECHNOLOGY) == DT_RASPRINTER) {
            const TSize ext = dc.GetWindowExt();
            dc.SetWindowOrg(TPoint(0, ext.cy));
            dc.SetWindowExt(TSize(ext.cx, -ext.cy));
        } else {
            dc.SetWindowExt(TSize(client.right, client.bottom));
            dc.SetWindowOrg(TPoint(0, client.bottom));
            dc.SetViewportExt(TSize(client.right, -client.bottom));
        }
        TBrush black(TColor::Black);
        dc.FillRect(TRect(10, 10, client.right / 2, client.bottom / 2), black);
        TFont font("Arial", -20);
        dc.SelectObject(font);
        dc.SetTextColor(TColor(220, 0, 0));
        dc.SetBkMode(TRANSPARENT);
        dc.TextOut(10, client.bottom - 4, "Top line");
        dc.RestoreFont();
    }
    int Paints = 0;
    TRect LastRect;
};

// Prints the same window on every page, as a multi-page printout would.
class RepeatingPrintout : public TWindowPrintout {
public:
    RepeatingPrintout(TWindow* window, int pages) : TWindowPrintout("Repeated \x80", window), Pages(pages) {}
    void GetDialogInfo(int& minPage, int& maxPage, int& fromPage, int& toPage) override {
        minPage = fromPage = 1;
        maxPage = toPage = Pages;
    }
    bool HasPage(int page) override { return page <= Pages; }
    int Pages;
};

bool RedIn(const QImage& page, const QRect& area) {
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = page.pixel(x, y);
            if (qRed(p) > 150 && qGreen(p) < 90 && qBlue(p) < 90) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

TEST(PrintTest, AWindowPrintoutMapsTheClientAreaOntoEveryPageTheRightWayUp) {
    YUpWindow window;
    ASSERT_TRUE(window.Create());
    const auto pdf = owltest::OutputDir() / "owl-window-printout.pdf";
    TPrinter printer;
    printer.SetOutputFile(pdf.string());
    printer.SetPage(210.0, 297.0, 150); // A4 at 150 dots per inch: 1240 x 1754
    RepeatingPrintout printout(&window, 2);
    ASSERT_TRUE(printer.Print(nullptr, printout));
    {
        // The document is titled after the printout; the title is code page 1252.
        QPdfDocument document;
        ASSERT_EQ(document.load(QString::fromStdString(pdf.string())), QPdfDocument::Error::None);
        EXPECT_EQ(document.metaData(QPdfDocument::MetaDataField::Title).toString(), QString::fromUtf8("Repeated \u20ac"));
    }
    EXPECT_EQ(printer.GetError(), 0);
    EXPECT_EQ(window.Paints, 2);
    // Paint gets the page's area in the window's units: 400 wide, and the
    // page's 1754 rows at 3.1 dots per unit.
    EXPECT_EQ(window.LastRect, TRect(0, 0, 400, 566));

    // At 30 dots per inch a page is 248 x 351; the window (2:1) fills the
    // width and the top 124 rows.
    const auto pages = calytest::RasterisePdf(pdf, 30, owltest::OutputDir() / "owl-window-printout");
    ASSERT_EQ(pages.size(), 2u);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const QImage& page = pages[i];
        SCOPED_TRACE(i);
        // The box fills the lower-left quarter of the window's area...
        EXPECT_GT(calytest::InkIn(page, QRect(20, 70, 80, 40)), 2800);
        EXPECT_EQ(calytest::InkIn(page, QRect(10, 20, 100, 35)), 0) << "upper-left quarter, under the text";
        EXPECT_EQ(calytest::InkIn(page, QRect(140, 70, 100, 40)), 0) << "lower-right quarter";
        // ...the text runs along its top edge...
        EXPECT_TRUE(RedIn(page, QRect(5, 0, 60, 12)));
        // ...and nothing lies below it on the page.
        EXPECT_EQ(calytest::InkIn(page, QRect(0, 130, 248, 221)), 0);
    }
}

TEST(PrintTest, PrintingNeedsAnOutputFile) {
    YUpWindow window;
    ASSERT_TRUE(window.Create());
    TPrinter printer;
    TWindowPrintout printout("Nowhere", &window);
    EXPECT_FALSE(printer.Print(nullptr, printout));
    EXPECT_EQ(printer.GetError(), TPrinter::NoOutput);
    EXPECT_EQ(window.Paints, 0);
}

namespace {

// Turns every second page to landscape before it starts, as a printout
// with pages of their own orientation does.
class TurningPrintout : public RepeatingPrintout {
public:
    using RepeatingPrintout::RepeatingPrintout;
    bool HasPage(int page) override {
        if (page > Pages) {
            return false;
        }
        DEVMODE mode;
        mode.dmOrientation = page % 2 == 0 ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
        EXPECT_TRUE(GetDC()->ResetDC(mode));
        Sizes.push_back(TSize(GetDC()->GetDeviceCaps(HORZRES), GetDC()->GetDeviceCaps(VERTRES)));
        return true;
    }
    std::vector<TSize> Sizes;
};

} // namespace

TEST(PrintTest, EachPageTakesTheOrientationTheDcWasResetToBeforeIt) {
    YUpWindow window;
    ASSERT_TRUE(window.Create());
    const auto pdf = owltest::OutputDir() / "owl-turning-printout.pdf";
    TPrinter printer;
    printer.SetOutputFile(pdf.string());
    printer.SetPage(210.0, 297.0, 100);
    TurningPrintout printout(&window, 3);
    ASSERT_TRUE(printer.Print(nullptr, printout));
    ASSERT_EQ(printout.Sizes.size(), 3u);
    EXPECT_EQ(printout.Sizes[0], TSize(827, 1169));
    EXPECT_EQ(printout.Sizes[1], TSize(1169, 827));
    EXPECT_EQ(printout.Sizes[2], TSize(827, 1169));

    QPdfDocument document;
    ASSERT_EQ(document.load(QString::fromStdString(pdf.string())), QPdfDocument::Error::None);
    ASSERT_EQ(document.pageCount(), 3);
    EXPECT_LT(document.pagePointSize(0).width(), document.pagePointSize(0).height());
    EXPECT_GT(document.pagePointSize(1).width(), document.pagePointSize(1).height());
    EXPECT_LT(document.pagePointSize(2).width(), document.pagePointSize(2).height());
    // The landscape page is drawn upright: its box is in the lower-left
    // quarter of the window's area, which spans the page's width.
    const auto pages = calytest::RasterisePdf(pdf, 30, owltest::OutputDir() / "owl-turning-printout");
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_GT(pages[1].width(), pages[1].height());
    EXPECT_GT(calytest::InkIn(pages[1], QRect(20, 70, 90, 40)), 3400);
    EXPECT_EQ(calytest::InkIn(pages[1], QRect(200, 70, 100, 40)), 0);
}

TEST(PrintTest, AFileThatCannotBeWrittenIsReportedAndLeavesNothingBehind) {
    YUpWindow window;
    ASSERT_TRUE(window.Create());
    const auto folder = owltest::OutputDir() / "no-such-folder";
    std::filesystem::remove_all(folder);
    const auto pdf = folder / "printout.pdf";
    TPrinter printer;
    printer.SetOutputFile(pdf.string());
    TWindowPrintout printout("Unwritable", &window);
    EXPECT_FALSE(printer.Print(nullptr, printout));
    EXPECT_EQ(printer.GetError(), TPrinter::StartFailed);
    EXPECT_NE(printer.GetErrorText().find(pdf.string()), std::string::npos) << printer.GetErrorText();
    EXPECT_EQ(window.Paints, 0);
    EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST(PrintTest, AnAbortedDocumentLeavesNoFileAndDoesNotReplaceAnOldOne) {
    const auto pdf = owltest::OutputDir() / "owl-aborted.pdf";
    {
        std::ofstream old(pdf, std::ios::binary);
        old << "previous";
    }
    {
        TPrintDC dc(pdf.string(), 72);
        ASSERT_GT(dc.StartDoc("Aborted"), 0);
        ASSERT_GT(dc.StartPage(), 0);
        TBrush black(TColor::Black);
        dc.FillRect(TRect(0, 0, 100, 100), black);
        ASSERT_GT(dc.EndPage(), 0);
        ASSERT_GT(dc.AbortDoc(), 0);
    }
    std::ifstream back(pdf, std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(back)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "previous");
    for (const auto& entry : std::filesystem::directory_iterator(owltest::OutputDir())) {
        EXPECT_EQ(entry.path().filename().string().find("owl-aborted.pdf."), std::string::npos)
            << "temporary file left: " << entry.path();
    }
}

TEST(PrintTest, ThePrintDialogChoosesTheFileAndThePagesOrCancelsTheJob) {
    YUpWindow window;
    ASSERT_TRUE(window.Create());
    const auto pdf = owltest::OutputDir() / "owl-dialog-printout.pdf";
    std::filesystem::remove(pdf);
    TPrinter printer;
    printer.SetPage(210.0, 297.0, 50);
    std::vector<std::pair<int, int>> offered;
    auto previous = TPrinter::SetPrintDialogHook([&](TPrintDialogData& data) {
        offered.emplace_back(data.MinPage, data.MaxPage);
        data.FromPage = data.ToPage = 2;
        data.OutputFile = pdf.string();
        return true;
    });
    RepeatingPrintout printout(&window, 3);
    EXPECT_TRUE(printer.Print(nullptr, printout, true));
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0], std::make_pair(1, 3));
    EXPECT_EQ(window.Paints, 1);
    QPdfDocument document;
    ASSERT_EQ(document.load(QString::fromStdString(pdf.string())), QPdfDocument::Error::None);
    EXPECT_EQ(document.pageCount(), 1);

    TPrinter::SetPrintDialogHook([](TPrintDialogData&) { return false; });
    EXPECT_FALSE(printer.Print(nullptr, printout, true));
    EXPECT_EQ(printer.GetError(), TPrinter::NoError);
    EXPECT_EQ(window.Paints, 1);
    TPrinter::SetPrintDialogHook(std::move(previous));
}

// A printer cannot reach the edges of its sheet: its DC's origin is the
// printable area's corner and HORZRES/VERTRES are that area, so nothing
// drawn from (0, 0) is lost at the edges. A PDF printer with margins
// stands in for a real printer's unprintable edges.
TEST(PrintTest, APrinterDcMapsThePrintableAreaNotTheWholeSheet) {
    const auto pdf = owltest::OutputDir() / "owl-printable-area.pdf";
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf.string()));
    printer.setResolution(300);
    ASSERT_TRUE(printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                                  QMarginsF(20, 15, 10, 25),
                                                  QPageLayout::Millimeter)));
    {
        TPrintDC dc(printer);
        auto dots = [](double mm) { return static_cast<int>(std::lround(mm / 25.4 * 300)); };
        EXPECT_NEAR(dc.GetDeviceCaps(HORZRES), dots(210 - 30), 2);
        EXPECT_NEAR(dc.GetDeviceCaps(VERTRES), dots(297 - 40), 2);
        EXPECT_NEAR(dc.GetDeviceCaps(PHYSICALWIDTH), dots(210), 2);
        EXPECT_NEAR(dc.GetDeviceCaps(PHYSICALHEIGHT), dots(297), 2);
        EXPECT_NEAR(dc.GetDeviceCaps(PHYSICALOFFSETX), dots(20), 2);
        EXPECT_NEAR(dc.GetDeviceCaps(PHYSICALOFFSETY), dots(15), 2);
        ASSERT_GT(dc.StartDoc("Printable area"), 0);
        ASSERT_GT(dc.StartPage(), 0);
        // A box at the DC's origin and one at its far corner.
        TBrush black(TColor::Black);
        const int width = dc.GetDeviceCaps(HORZRES);
        const int height = dc.GetDeviceCaps(VERTRES);
        dc.FillRect(TRect(0, 0, 300, 300), black);
        dc.FillRect(TRect(width - 300, height - 300, width, height), black);
        ASSERT_GT(dc.EndPage(), 0);
        ASSERT_GT(dc.EndDoc(), 0);
    }
    // At 100 dots per inch a millimetre is about 3.94 pixels.
    const auto pages = calytest::RasterisePdf(pdf, 100, owltest::OutputDir() / "owl-printable-area");
    ASSERT_EQ(pages.size(), 1u);
    const QImage& page = pages[0];
    auto px = [](double mm) { return static_cast<int>(mm / 25.4 * 100); };
    // No ink in the unprintable edges; the first box starts at the
    // printable area's corner and the second ends at its far corner.
    EXPECT_EQ(calytest::InkIn(page, QRect(0, 0, page.width(), px(15) - 2)), 0);
    EXPECT_EQ(calytest::InkIn(page, QRect(0, 0, px(20) - 2, page.height())), 0);
    EXPECT_EQ(calytest::InkIn(page, QRect(px(200) + 2, 0, page.width(), page.height())), 0);
    EXPECT_EQ(calytest::InkIn(page, QRect(0, px(272) + 2, page.width(), page.height())), 0);
    EXPECT_GT(calytest::InkIn(page, QRect(px(20) + 2, px(15) + 2, 20, 20)), 380);
    EXPECT_GT(calytest::InkIn(page, QRect(px(200) - 22, px(272) - 22, 20, 20)), 380);
}

// Without a printer the pages go to a PDF file the user names: the dialog
// opens in the documents folder, then in the folder chosen last (kept in the
// settings), and the file is written under the name as the file system
// spells it, accents included.
TEST(PrintTest, ThePdfFileKeepsItsNameAndItsFolderIsOfferedNextTime) {
    calytest::ScratchFolder scratch;
    calytest::RegistryScope registry(scratch.Path() / "registry");
    const std::filesystem::path documents = scratch.Path() / "Documents";
    const std::filesystem::path chosen = scratch.Path() / "Zo\xC3\xAB's prints";
    std::filesystem::create_directories(documents);
    std::filesystem::create_directories(chosen);
    const calytest::EnvironmentScope home("HOME", scratch.Path().string());
    const calytest::EnvironmentScope noXdg("XDG_DOCUMENTS_DIR", "");

    std::vector<QString> opened;
    auto answer = [&](const QString& file) {
        QTimer::singleShot(0, [&opened, file] {
            auto* qt = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!qt) {
                if (auto* other = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                    other->reject();
                }
                return;
            }
            opened.push_back(qt->directory().absolutePath());
            qt->selectFile(file);
            static_cast<QDialog*>(qt)->accept();
        });
    };
    TPrinter printer;
    printer.GetSetup().DeviceName.clear(); // no printer: a PDF file
    TPrintout page("Zo\xEB");
    answer(QString::fromUtf8(chosen.string() + "/plain_Zo\xC3\xAB.pdf"));
    ASSERT_TRUE(printer.Print(nullptr, page, true)) << printer.GetErrorText();
    EXPECT_EQ(printer.GetOutputFile(), chosen.string() + "/plain_Zo\xC3\xAB.pdf");
    EXPECT_TRUE(std::filesystem::is_regular_file(chosen / "plain_Zo\xC3\xAB.pdf"));

    printer.SetOutputFile("");
    answer(QString::fromUtf8(chosen.string() + "/again.pdf"));
    ASSERT_TRUE(printer.Print(nullptr, page, true)) << printer.GetErrorText();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], QString::fromStdString(documents.string()));
    EXPECT_EQ(opened[1], QString::fromUtf8(chosen.string()));
    EXPECT_EQ(OutputFolder(), chosen.string());
}

namespace {

// Whether the printing system's plug-in is mapped into this process.
bool PrintingPluginLoaded() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        if (line.find("/printsupport/") != std::string::npos) {
            return true;
        }
    }
    return false;
}

bool PrintingPluginInstalled() {
    const std::filesystem::path folder =
        QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString() + "/printsupport";
    std::error_code error;
    return std::filesystem::is_directory(folder, error) && !std::filesystem::is_empty(folder, error);
}

} // namespace

// Making the printer (as the program does at its start) does not load the
// printing system; the first question that needs the default printer does,
// and gets the same answer the system gives. In a fresh process, where no
// other test has loaded the plug-in yet.
TEST(PrintTest, TheDefaultPrinterIsAskedForWhenFirstNeededNotWhenThePrinterIsMade) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const bool before = PrintingPluginLoaded();
            TPrinter printer;
            const bool made = PrintingPluginLoaded();
            const std::string name = printer.GetDeviceName();
            const bool asked = PrintingPluginLoaded();
            const bool same = name == TPrinter::DefaultPrinterName();
            std::fprintf(stderr, "before %d made %d asked %d same %d\n", before, made, asked, same);
            std::exit(!before && !made && (asked || !PrintingPluginInstalled()) && same ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
