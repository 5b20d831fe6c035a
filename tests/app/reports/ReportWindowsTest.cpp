// The report windows of the program: a report's text in its view, printed
// page by page through the text printout (to PDF, rasterised and probed);
// the PDF report window (navigation, zoom, printing, files it cannot
// read); where the viewer places the page; the database report's text.

#include "app/reports/DatabaseReport.h"
#include "app/reports/PDFForm.h"
#include "app/reports/PDFLayout.h"
#include "app/reports/PDFView.h"
#include "app/reports/ReportDocument.h"
#include "app/reports/ReportView.h"
#include "app/reports/TxtPrintout.h"
#include "app/shell/CALYRAApp.h"
#include "app/shell/MDIClient.h"
#include "app/shell/MDIFrame.h"
#include "data/RawDataFile.h"
#include "database/FirebirdDatabase.h"
#include "docview/DataDocument.h"
#include "platform/ibpp/ibpp.h"
#include "platform/owl/Frame.h"
#include "platform/pdf/PdfView.h"
#include "platform/win/MessageBox.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/docview/core/TestRecordings.h"
#include "tests/support/BlobStatement.h"
#include "tests/support/PdfPages.h"

#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>

namespace {

namespace fs = std::filesystem;

fs::path OutputFolder() {
    const fs::path folder = fs::path(CALYRA_TEST_OUTPUT_DIR) / "printing";
    fs::create_directories(folder);
    return folder;
}

// A PDF of `pages` pages, each with a black bar at its top left and its
// number written large, portrait or landscape.
void WritePdf(const fs::path& path, int pages, bool landscape = false) {
    QPdfWriter writer(QString::fromStdString(path.string()));
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    QPainter painter(&writer);
    for (int p = 1; p <= pages; ++p) {
        if (p > 1) {
            writer.newPage();
        }
        painter.fillRect(QRect(20, 20, 200, 40), Qt::black);
        QFont font("Liberation Sans");
        font.setPixelSize(60);
        painter.setFont(font);
        painter.drawText(QRect(20, 100, 300, 100), Qt::AlignLeft, QString("Page %1").arg(p));
    }
}

class ReportWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        docviewtest::EnsureQtApp();
        app = std::make_unique<CALYRAApp>(shelltest::Arguments());
        app->InitInstance();
        docviewtest::ProcessEvents();
    }
    void TearDown() override {
        app->PrintingAll = false;
        EXPECT_TRUE(app->CanClose());
        app.reset();
    }

    // A report document with `text` in a view from the "REPORT" template.
    TReportView* OpenReport(const std::string& text) {
        OWL::TDocTemplate* tpl = app->GetClyDocManager()->MatchKey("REPORT");
        EXPECT_NE(tpl, nullptr);
        auto* doc = new TReportDocument(nullptr);
        doc->SetText(text);
        doc->SetTitle("Database Report");
        doc->SetTemplate(tpl);
        auto* view = dynamic_cast<TReportView*>(app->GetDocManager()->CreateView(*doc, tpl));
        docviewtest::ProcessEvents();
        return view;
    }

    TPDFView* OpenPdf(const fs::path& path) {
        OWL::TDocTemplate* tpl = app->GetClyDocManager()->MatchKey("PDF");
        EXPECT_NE(tpl, nullptr);
        auto* doc = new TPDFDocument(nullptr);
        doc->Open(0, path.c_str());
        doc->SetTemplate(tpl);
        auto* view = dynamic_cast<TPDFView*>(app->GetDocManager()->CreateView(*doc, tpl));
        docviewtest::ProcessEvents();
        return view;
    }

    shelltest::ProgramEnvironment environment{"report-windows"};
    win::MessageBoxRecorder boxes;
    std::unique_ptr<CALYRAApp> app;
};

TEST_F(ReportWindowsTest, AReportDocumentIsOpenWithTextAndKeepsTheEditsOfItsClosingView) {
    TReportView* view = OpenReport("first line\r\n");
    ASSERT_NE(view, nullptr);
    TReportDocument* doc = view->GetReportDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(doc->IsOpen());
    EXPECT_FALSE(doc->IsDirty());
    EXPECT_STREQ(view->GetViewName(), "Report");

    // Not typed into: committing leaves the document alone.
    doc->SetText("changed elsewhere");
    EXPECT_TRUE(view->VnCommit(false));
    EXPECT_STREQ(doc->GetText(), "changed elsewhere");

    // Typed into: closing the view keeps the edits in the document.
    auto* edit = qobject_cast<QPlainTextEdit*>(view->GetWidget());
    ASSERT_NE(edit, nullptr);
    edit->moveCursor(QTextCursor::End);
    edit->insertPlainText("added");
    EXPECT_TRUE(view->CanClose());
    EXPECT_EQ(std::string(doc->GetText()), "first line\r\nadded");
    EXPECT_FALSE(view->IsModified());

    TReportDocument empty(nullptr);
    EXPECT_FALSE(empty.IsOpen());
}

TEST_F(ReportWindowsTest, TheTextPrintoutPrintsEveryPageOfTheReportAndRestoresTheWindow) {
    std::string text;
    for (int line = 1; line <= 150; ++line) {
        text += "Line " + std::to_string(line) + "\tcolumn\r\n";
    }
    TReportView* view = OpenReport(text);
    ASSERT_NE(view, nullptr);
    const OWL::TRect frameBefore = view->GetWindowRect();

    const fs::path pdf = OutputFolder() / "report-text.pdf";
    fs::remove(pdf);
    app->Printer = std::make_unique<OWL::TPrinter>();
    app->Printer->SetOutputFile(pdf.string());
    app->PrintingAll = true;
    TTxtPrintout printout(app->Printer.get(), "Calyra Printout", view, true);
    ASSERT_TRUE(app->Printer->Print(app->GetMainWindow(), printout));
    app->PrintingAll = false;

    // The view's count of pages governed the job.
    const OWL::TPrintDialogData& data = app->Printer->GetSetup();
    EXPECT_GE(data.MaxPage, 2);
    EXPECT_LT(data.MaxPage, 10);
    const auto pages = calytest::RasterisePdf(pdf, 50, OutputFolder() / "report-text");
    ASSERT_EQ(static_cast<int>(pages.size()), data.MaxPage);
    // Text starts at the page's top left; nothing beyond the page.
    EXPECT_GT(calytest::InkIn(pages[0], QRect(0, 0, 100, 30)), 20);
    const std::string printed = calytest::PdfText(pdf);
    EXPECT_NE(printed.find("Line 1 "), std::string::npos) << printed.substr(0, 400);
    EXPECT_NE(printed.find("Line 150"), std::string::npos);
    EXPECT_LT(printed.find("Line 1 "), printed.find('\f'));
    EXPECT_GT(printed.find("Line 150"), printed.rfind('\f', printed.find("Line 150")) - 1);
    // The tab made a gap before the second column.
    EXPECT_NE(printed.find("column"), std::string::npos);

    EXPECT_EQ(view->GetWindowRect().Width(), frameBefore.Width());
    EXPECT_EQ(view->GetWindowRect().Height(), frameBefore.Height());
}

TEST_F(ReportWindowsTest, OutsidePrintingTheReportViewPrintsNothing) {
    TReportView* view = OpenReport("text\r\n");
    ASSERT_NE(view, nullptr);
    app->Printer = std::make_unique<OWL::TPrinter>();
    OWL::TPrintDialogData& range = app->Printer->GetSetup();
    range.MinPage = 1;
    range.MaxPage = 7;
    range.FromPage = range.ToPage = 3;
    OWL::TMemoryDC dc;
    OWL::TRect page(0, 0, 600, 800);
    view->Paint(dc, false, page); // not printing: the range stays
    EXPECT_EQ(app->Printer->GetSetup().MaxPage, 7);
}

// The report's text on the program's own database, opened in a report
// window titled "Database Report".
class DatabaseReportWindowTest : public ReportWindowsTest {
protected:
    void SetUp() override {
        ReportWindowsTest::SetUp();
        // The first start makes and connects the local database.
        app->ConnectDatabase();
        ASSERT_NE(app->Database, nullptr);
        db = app->Database->GetDatabase();
    }
    void Run(const std::string& sql, const std::function<void(IBPP::Statement&)>& bind) {
        IBPP::Transaction tr = IBPP::TransactionFactory(db);
        tr->Start();
        IBPP::Statement st = IBPP::StatementFactory(db, tr, sql);
        bind(st);
        st->Execute();
        tr->Commit();
    }
    void AddPatient(int patnum, const std::string& last, const std::string& first,
                    const std::string& id) {
        Run("insert into PATIENT (PATNUM, BIRTHDATE, FNAME, GENDER, LNAME, INITIAL, PATIENTID) "
            "values (?, ?, ?, 'F', ?, 'Q', ?)",
            [&](IBPP::Statement& st) {
                st->Set(1, static_cast<int32_t>(patnum));
                st->Set(2, IBPP::Date(1960, 1, 1));
                st->Set(3, first);
                st->Set(4, last);
                st->Set(5, id);
            });
    }
    void AddTrace(int tracenum, int patnum, int day, const std::string& egn,
                  const std::string& mast, const std::string& comment) {
        calytest::ExecuteWithBlob(
            db,
            "insert into TRACE (TRACENUM, DATAEGN, DATAMAST, RECORDDATE, TRACECOMMENT, TRACEDATA, "
            "TRACEID, PATNUM, DATATSCAN) values (?, ?, ?, ?, ?, ?, ?, ?, 0)",
            "trace", [&](IBPP::Statement& st, IBPP::Blob& blob) {
                st->Set(1, static_cast<int32_t>(tracenum));
                // Kinds a trace does not have are NULL, as the program stores them.
                egn.empty() ? st->SetNull(2) : st->Set(2, egn);
                mast.empty() ? st->SetNull(3) : st->Set(3, mast);
                st->Set(4, IBPP::Date(2024, 3, day));
                st->Set(5, comment);
                st->Set(6, blob);
                st->Set(7, "T" + std::to_string(tracenum));
                st->Set(8, static_cast<int32_t>(patnum));
            });
    }
    // The text of the report window that the request opened.
    std::string ShowReport(int kind, const std::string& patientId, bool useDates, int fromDay,
                           int toDay) {
        SYSTEMTIME from{};
        from.wYear = 2024;
        from.wMonth = 3;
        from.wDay = static_cast<WORD>(fromDay);
        SYSTEMTIME to = from;
        to.wDay = static_cast<WORD>(toDay);
        app->ShowDatabaseReport(kind, patientId, 0, useDates, from, to);
        docviewtest::ProcessEvents();
        // The newest report document is the one just opened.
        TReportDocument* newest = nullptr;
        for (OWL::TDocument* doc : app->GetDocManager()->GetDocList()) {
            if (auto* report = dynamic_cast<TReportDocument*>(doc)) {
                newest = report;
            }
        }
        if (!newest || newest == last) {
            ADD_FAILURE() << "no new report window";
            return {};
        }
        last = newest;
        EXPECT_STREQ(newest->GetTitle(), "Database Report");
        return newest->GetText();
    }

    IBPP::Database db;
    TReportDocument* last = nullptr;
};

TEST_F(DatabaseReportWindowTest, TheReportListsTracesAndTotalsOrSaysThereIsNoData) {
    // An empty database: the totals are 0 and there is no data.
    std::string text = ShowReport(kTotalsReport, "", false, 1, 1);
    EXPECT_EQ(text.rfind("Database report for ", 0), 0u) << text;
    EXPECT_NE(text.find("Patients: 0\r\nRecordings: 0\r\n\n\rNo data.\r\n"), std::string::npos)
        << text;

    AddPatient(1, "LEE", "ANN", "P1");
    AddPatient(2, "KAY", "BOB", "P2");
    AddTrace(10, 1, 4, "X", "", "first");
    AddTrace(11, 1, 5, "", "M", "second");
    AddTrace(12, 2, 5, "X", "", "other");

    // Totals with a patient: the name line, but the whole database's counts.
    text = ShowReport(kTotalsReport, "P1", false, 1, 1);
    EXPECT_NE(text.find("Patient Name: LEE, ANN Q\r\n\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Patients: 2\r\nRecordings: 3\r\n\tEGN: 2  \tMastication: 1  \r\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("No data."), std::string::npos);

    // One patient's traces of one day: the day's heading and its trace.
    text = ShowReport(kTraceReport, "P1", true, 5, 5);
    EXPECT_NE(text.find("Traces recorded on "), std::string::npos) << text;
    EXPECT_NE(text.find("Number\tDate Recorded\tType\t\t\tComment\r\n11\t"), std::string::npos)
        << text;
    EXPECT_EQ(text.find("first"), std::string::npos);

    // All patients over a range: the names come with the lines.
    text = ShowReport(kTraceReport, "", true, 1, 31);
    EXPECT_NE(text.find("Traces recorded from "), std::string::npos) << text;
    EXPECT_NE(text.find("KAY"), std::string::npos) << text;

    // An unknown patient: headings, no name line, and no data.
    text = ShowReport(kTraceReport, "NOBODY", false, 1, 1);
    EXPECT_EQ(text.find("Patient Name"), std::string::npos);
    EXPECT_NE(text.find("\n\rNo data.\r\n"), std::string::npos) << text;

    // No summaries stored: the list comes back empty.
    text = ShowReport(kSummaryReport, "", false, 1, 1);
    EXPECT_NE(text.find("Saved summaries\r\n\r\nNumber\tName"), std::string::npos) << text;
    EXPECT_NE(text.find("No data."), std::string::npos);
}

TEST(PdfLayoutTest, ThePageIsPlacedAsTheZoomItemAsks) {
    // A portrait A4 page (595 x 842 points) at 96 dots per inch.
    TPdfPageBox box;
    box.PageWidth = 595;
    box.PageHeight = 842;
    box.OuterWidth = box.ClientWidth = 1000;
    box.OuterHeight = box.ClientHeight = 600;
    struct Case {
        int item;
        int x, y, width, height;
        bool horz, vert;
        int step;
    };
    const Case cases[] = {
        {2, 301, 19, 396, 561, true, true, 2},         // 50%: centred across, fits down
        {kActualSizeItem, 103, 0, 793, 1122, true, true, 4},
        {-1, 103, 0, 793, 1122, true, true, 4},
        {kZoomToPageItem, 288, 0, 423, 600, false, false, 7}, // keeps the step
        {kFitWidthItem, 0, 0, 1000, 1415, false, true, 7},
    };
    for (const Case& c : cases) {
        const TPdfPagePlace place = LayOutPdfPage(c.item, 7, box);
        EXPECT_EQ(place.X, c.x) << c.item;
        EXPECT_EQ(place.Y, c.y) << c.item;
        EXPECT_EQ(place.Width, c.width) << c.item;
        EXPECT_EQ(place.Height, c.height) << c.item;
        EXPECT_EQ(place.HorzScrollBar, c.horz) << c.item;
        EXPECT_EQ(place.VertScrollBar, c.vert) << c.item;
        EXPECT_EQ(place.ZoomStep, c.step) << c.item;
    }
    // Larger than the box, the page starts at the scroll position.
    box.HorzPos = 50;
    box.VertPos = 70;
    const TPdfPagePlace large = LayOutPdfPage(7, 4, box);
    EXPECT_EQ(large.X, -50);
    EXPECT_EQ(large.Y, -70);
    // A landscape page in a tall box: "Zoom to Page" fits its width and
    // centres it down the box.
    TPdfPageBox tall;
    tall.PageWidth = 842;
    tall.PageHeight = 595;
    tall.OuterWidth = tall.ClientWidth = 400;
    tall.OuterHeight = tall.ClientHeight = 900;
    const TPdfPagePlace fitted = LayOutPdfPage(kZoomToPageItem, 4, tall);
    EXPECT_EQ(fitted.Width, 400);
    EXPECT_EQ(fitted.Height, 282);
    EXPECT_EQ(fitted.Y, 309);
}

TEST_F(ReportWindowsTest, APdfReportNavigatesZoomsAndPrintsEveryPage) {
    const fs::path folder = environment.Folder();
    const fs::path report = folder / "report.pdf";
    WritePdf(report, 3);
    TPDFView* view = OpenPdf(report);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(boxes.Count(), 0u);
    TPDFForm* form = view->GetForm();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->LabelPageNumber->text().toStdString(), "1 of 3");
    EXPECT_FALSE(form->SpeedButtonFirstPage->isEnabled());
    EXPECT_FALSE(form->SpeedButtonPreviousPage->isEnabled());
    EXPECT_TRUE(form->SpeedButtonNextPage->isEnabled());
    EXPECT_TRUE(form->SpeedButtonPrintPage->isEnabled());

    form->SpeedButtonLastPage->click();
    EXPECT_EQ(form->LabelPageNumber->text().toStdString(), "3 of 3");
    EXPECT_FALSE(form->SpeedButtonNextPage->isEnabled());
    EXPECT_TRUE(form->SpeedButtonPreviousPage->isEnabled());
    form->SpeedButtonPreviousPage->click();
    EXPECT_EQ(form->GetPdf().GetPageNumber(), 2);

    // Zoom steps: "800%" then "-" gives "400%"; nothing past either end.
    form->ComboBoxZoom->setCurrentIndex(9);
    form->ComboBoxZoomClick();
    EXPECT_EQ(form->GetZoomStep(), 9);
    form->ZoomInSpeedButtonClick();
    EXPECT_EQ(form->GetZoomStep(), 9);
    form->ZoomOutSpeedButtonClick();
    EXPECT_EQ(form->ComboBoxZoom->currentText().toStdString(), "400%");
    for (int i = 0; i < 12; ++i) {
        form->ZoomOutSpeedButtonClick();
    }
    EXPECT_EQ(form->GetZoomStep(), 0);
    EXPECT_EQ(form->ComboBoxZoom->currentText().toStdString(), "10%");

    // A picture of the window at 50%, the page centred in the box.
    form->ComboBoxZoom->setCurrentIndex(2);
    form->ComboBoxZoomClick();
    docviewtest::ProcessEvents();
    const QImage shot = form->grab().toImage();
    shot.save(QString::fromStdString((OutputFolder() / "pdf-view.png").string()));
    const int centre = form->PdfView->x() + form->PdfView->width() / 2;
    EXPECT_NEAR(centre, form->ScrollBox->viewport()->width() / 2, 1);
    EXPECT_GT(form->PdfView->x(), 0);

    // Printing every page comes back to the page shown.
    const fs::path printed = OutputFolder() / "pdf-report-printed.pdf";
    fs::remove(printed);
    app->Printer = std::make_unique<OWL::TPrinter>();
    app->Printer->SetOutputFile(printed.string());
    // A cancelled print dialog prints nothing and says nothing.
    OWL::TPrinter::TPrintDialogHook previous =
        OWL::TPrinter::SetPrintDialogHook([](OWL::TPrintDialogData&) { return false; });
    view->PrintDocument();
    EXPECT_FALSE(fs::exists(printed));
    OWL::TPrinter::SetPrintDialogHook([](OWL::TPrintDialogData&) { return true; });
    view->PrintDocument();
    OWL::TPrinter::SetPrintDialogHook(previous);
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(form->GetPdf().GetPageNumber(), 2);
    const auto pages = calytest::RasterisePdf(printed, 30, OutputFolder() / "pdf-report-printed");
    ASSERT_EQ(pages.size(), 3u);
    for (const QImage& page : pages) {
        // The black bar at the top left, right side up.
        EXPECT_GT(calytest::InkIn(page, QRect(10, 10, 50, 10)), 100);
        EXPECT_EQ(calytest::InkIn(page, QRect(10, page.height() - 40, 50, 30)), 0);
    }
    const std::string text = calytest::PdfText(printed);
    EXPECT_EQ(text.find("Page 3"), std::string::npos); // printed as pictures
}

TEST_F(ReportWindowsTest, AFileThatIsNoReadablePdfOpensAnEmptyViewWithAClearMessage) {
    const fs::path folder = environment.Folder();
    const fs::path notPdf = folder / "text.pdf";
    std::ofstream(notPdf) << "This is plain text, not a PDF document.\n";
    const fs::path damaged = folder / "damaged.pdf";
    WritePdf(damaged, 2);
    fs::resize_file(damaged, fs::file_size(damaged) / 3);
    const fs::path missing = folder / "missing.pdf";
    // A document of the standard security handler whose empty user
    // password does not open it.
    const fs::path encrypted = folder / "encrypted.pdf";
    {
        const std::string o(32, 'A');
        const std::string u(32, 'B');
        std::ofstream(encrypted, std::ios::binary)
            << "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
               "2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
               "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 100]>>endobj\n"
               "4 0 obj<</Filter/Standard/V 1/R 2/O("
            << o << ")/U(" << u
            << ")/P -4>>endobj\ntrailer<</Root 1 0 R/Encrypt 4 0 R/ID[<0123456789ABCDEF0123456789ABCDEF>"
               "<0123456789ABCDEF0123456789ABCDEF>]>>\n%%EOF\n";
    }
    for (const fs::path& file : {notPdf, damaged, missing, encrypted}) {
        boxes.Clear();
        TPDFView* view = OpenPdf(file);
        ASSERT_NE(view, nullptr) << file;
        ASSERT_EQ(boxes.Count(), 1u) << file;
        EXPECT_EQ(boxes.Boxes()[0].caption, "Error");
        EXPECT_EQ(boxes.Boxes()[0].text.rfind(kUnableToOpenReport, 0), 0u) << boxes.Boxes()[0].text;
        EXPECT_GT(boxes.Boxes()[0].text.size(), std::string(kUnableToOpenReport).size() + 5);
        EXPECT_FALSE(view->GetForm()->SpeedButtonPrintPage->isEnabled());
        EXPECT_TRUE(view->GetForm()->LabelPageNumber->text().isEmpty());
        // Printing an empty viewer does nothing.
        app->Printer = std::make_unique<OWL::TPrinter>();
        app->Printer->SetOutputFile((folder / "never.pdf").string());
        view->PrintDocument();
        EXPECT_FALSE(fs::exists(folder / "never.pdf"));
    }
}

// ---- received reports ----------------------------------------------------------

// The PDF report window that belongs to `doc`, or null.
TPDFView* PdfViewOf(OWL::TDocument& doc) {
    for (OWL::TDocument* child : doc.GetChildDocs()) {
        if (auto* pdf = dynamic_cast<TPDFDocument*>(child)) {
            return dynamic_cast<TPDFView*>(pdf->GetViewList());
        }
    }
    return nullptr;
}

TEST_F(DatabaseReportWindowTest, AReportChosenWithItsTraceOpensBesideItAndGoesWithIt) {
    AddPatient(1, "LEE", "ANN", "ID1");
    auto recording = docviewtest::MakeRecording();
    // A typed jaw-tracking recording: its sweep zooms without asking for
    // the recording type first.
    recording->EGNFunction(1);
    const int trace = app->Database->StoreTrace(recording.get(), 1, "24051401", false, 0);
    ASSERT_GT(trace, 0);
    const fs::path received = environment.Folder() / "received.pdf";
    WritePdf(received, 2);
    ASSERT_GT(app->Database->StoreReportRequest(trace, "LEE, ANN", "REQ-1", false, ""), 0);
    const int report = app->Database->StoreReport(received.string(), "Findings", "REQ-1");
    ASSERT_GT(report, 0);
    ASSERT_EQ(app->Database->GetUnreadReportCount(), 1);
    boxes.Clear();

    CALYRAApp::TTraceChoice choice;
    choice.TraceNumbers = {std::to_string(trace)};
    choice.TraceNames = {"24051401"};
    choice.ReportNumber = std::to_string(report);
    auto* data = dynamic_cast<TDataDocument*>(app->OpenChosenTraces(choice, true, 255, true));
    ASSERT_NE(data, nullptr);
    docviewtest::ProcessEvents();
    EXPECT_EQ(boxes.Count(), 0u) << (boxes.Count() ? boxes.Boxes()[0].text : "");

    // The report opens in its window, titled as the recording, and is read.
    TPDFView* view = PdfViewOf(*data);
    ASSERT_NE(view, nullptr);
    EXPECT_STREQ(view->GetDocument().GetTitle(), data->GetTitle());
    EXPECT_EQ(view->GetForm()->LabelPageNumber->text().toStdString(), "1 of 2");
    EXPECT_NE(view->GetParentO(), nullptr) << "an MDI child of its own";
    EXPECT_EQ(app->Database->GetUnreadReportCount(), 0);
    const std::string extracted = dynamic_cast<TPDFDocument&>(view->GetDocument()).GetPath();
    ASSERT_TRUE(fs::exists(extracted));
    EXPECT_NE(fs::path(extracted), received);

    // Closing the recording closes the report and deletes its file.
    ASSERT_TRUE(app->GetClyDocManager()->CloseDocument(data));
    docviewtest::ProcessEvents();
    EXPECT_FALSE(fs::exists(extracted));

    // No report number, or one that is not stored: the trace alone.
    for (const std::string& number : {std::string(), std::to_string(report + 100)}) {
        choice.ReportNumber = number;
        data = dynamic_cast<TDataDocument*>(app->OpenChosenTraces(choice, true, 255, true));
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(PdfViewOf(*data), nullptr) << number;
        ASSERT_TRUE(app->GetClyDocManager()->CloseDocument(data));
        docviewtest::ProcessEvents();
    }
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(ReportWindowsTest, OpenPdfReportMakesTheReportAChildOfTheRecording) {
    auto* data = new TDataDocument(nullptr);
    data->SetTitle("Clench test");
    const fs::path file = environment.Folder() / "opened.pdf";
    WritePdf(file, 1);
    app->OpenPDFReport(file.string(), data);
    docviewtest::ProcessEvents();
    TPDFView* view = PdfViewOf(*data);
    ASSERT_NE(view, nullptr);
    EXPECT_STREQ(view->GetDocument().GetTitle(), "Clench test");
    EXPECT_EQ(view->GetForm()->LabelPageNumber->text().toStdString(), "1 of 1");
    EXPECT_EQ(boxes.Count(), 0u);
    ASSERT_TRUE(app->GetClyDocManager()->CloseDocument(data));
    docviewtest::ProcessEvents();
    EXPECT_FALSE(fs::exists(file));
}

// ---- print-all of a report window ------------------------------------------------

// The print command of the MDI client on the report windows: the active
// child is made active, then printed to a PDF file chosen in the print
// dialog.
class ReportPrintAllTest : public ReportWindowsTest {
protected:
    void SetUp() override {
        ReportWindowsTest::SetUp();
        auto* frame = dynamic_cast<OWL::TMDIFrame*>(app->GetMainWindow());
        ASSERT_NE(frame, nullptr);
        client = dynamic_cast<CALYRAMDIClient*>(frame->GetClientWindow());
        ASSERT_NE(client, nullptr);
    }
    void TearDown() override {
        OWL::TPrinter::SetPrintDialogHook(nullptr);
        ReportWindowsTest::TearDown();
    }
    OWL::TMDIChild* ChildOf(OWL::TWindow* view) {
        return dynamic_cast<OWL::TMDIChild*>(view->GetParentO());
    }
    // Print-all with `child` active; the dialog picks `pdf`.
    void PrintAllTo(OWL::TMDIChild* child, const fs::path& pdf) {
        client->ActivateChild(child);
        docviewtest::ProcessEvents();
        ASSERT_EQ(client->GetActiveMDIChild(), child);
        fs::remove(pdf);
        OWL::TPrinter::SetPrintDialogHook([pdf, this](OWL::TPrintDialogData& data) {
            data.OutputFile = pdf.string();
            flagWhileDialog = app->PrintingAll;
            ++dialogs;
            return true;
        });
        app->Printer = std::make_unique<OWL::TPrinter>();
        app->Printer->SetPage(210.0, 297.0, 100);
        client->CmPrintAll();
        docviewtest::ProcessEvents();
    }

    CALYRAMDIClient* client = nullptr;
    bool flagWhileDialog = false;
    int dialogs = 0;
};

TEST_F(ReportPrintAllTest, AnActiveReportViewPrintsItsTextPageByPage) {
    std::string text;
    for (int line = 1; line <= 120; ++line) {
        text += "Report line " + std::to_string(line) + "\r\n";
    }
    TReportView* report = OpenReport(text);
    ASSERT_NE(report, nullptr);
    // Another view opened later lies on top; the report is made active.
    TPDFView* other = OpenPdf(environment.Folder() / "missing.pdf");
    ASSERT_NE(other, nullptr);
    boxes.Clear();
    const OWL::TRect frameBefore = report->GetWindowRect();

    const fs::path pdf = OutputFolder() / "print-all-report.pdf";
    PrintAllTo(ChildOf(report), pdf);
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(flagWhileDialog) << "the view prints only under the print-all flag";
    EXPECT_FALSE(app->PrintingAll);
    EXPECT_EQ(client->GetActiveMDIChild(), ChildOf(report));
    EXPECT_EQ(report->GetWindowRect().Width(), frameBefore.Width());
    EXPECT_EQ(report->GetWindowRect().Height(), frameBefore.Height());

    // The report's lines, not a picture of the window: every line, in
    // order, over the pages the view counted.
    const auto pages = calytest::RasterisePdf(pdf, 50, OutputFolder() / "print-all-report");
    ASSERT_EQ(static_cast<int>(pages.size()), app->Printer->GetSetup().MaxPage);
    ASSERT_GE(pages.size(), 2u);
    const std::string printed = calytest::PdfText(pdf);
    EXPECT_LT(printed.find("Report line 1\n"), printed.find("Report line 2\n"));
    EXPECT_NE(printed.find("Report line 120"), std::string::npos);
    EXPECT_GT(printed.find("Report line 120"), printed.find('\f'));
    for (const QImage& page : pages) {
        // Right side up: the lines begin at the top of the page.
        EXPECT_GT(calytest::InkIn(page, QRect(0, 0, 150, 40)), 20);
    }
    // The first line lands at the origin of the printer's page (the whole
    // sheet of a PDF), with no margin: its first letter within three pixels
    // of the left edge and within the first line's height (8 pixels at 50
    // dots per inch) of the top.
    EXPECT_GT(calytest::InkIn(pages[0], QRect(0, 0, 3, 8)), 5);
}

TEST_F(ReportPrintAllTest, LinesThatWrapAtThePageWidthAreAllPrinted) {
    // Each line wraps at the page's width; counting line feeds alone
    // would leave the last lines off.
    std::string text;
    for (int line = 1; line <= 70; ++line) {
        text += "Long line " + std::to_string(line);
        for (int word = 0; word < 40; ++word) {
            text += " wrapping";
        }
        text += " end" + std::to_string(line) + "\r\n";
    }
    TReportView* report = OpenReport(text);
    ASSERT_NE(report, nullptr);
    const fs::path pdf = OutputFolder() / "print-all-wrapped.pdf";
    PrintAllTo(ChildOf(report), pdf);
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_GT(report->CountPrintedLines(), 2 * 70);
    const auto pages = calytest::RasterisePdf(pdf, 50, OutputFolder() / "print-all-wrapped");
    ASSERT_EQ(static_cast<int>(pages.size()), app->Printer->GetSetup().MaxPage);
    EXPECT_GT(calytest::InkIn(pages.back(), QRect(0, 0, 150, 40)), 20);
    const std::string printed = calytest::PdfText(pdf);
    EXPECT_NE(printed.find("end70"), std::string::npos) << printed.substr(printed.size() - 300);
    EXPECT_LT(printed.find("end69"), printed.find("end70"));
}

TEST_F(ReportPrintAllTest, AReportThatCannotBeWrittenShowsThePrintError) {
    TReportView* report = OpenReport("One line\r\n");
    ASSERT_NE(report, nullptr);
    const fs::path pdf = environment.Folder() / "no-such-folder" / "report.pdf";
    PrintAllTo(ChildOf(report), pdf);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Print Error");
    EXPECT_EQ(boxes.Boxes()[0].text, app->Printer->GetErrorText());
    EXPECT_FALSE(boxes.Boxes()[0].text.empty());
    EXPECT_FALSE(fs::exists(pdf));
    EXPECT_FALSE(app->PrintingAll);
}

TEST_F(ReportPrintAllTest, AnActivePdfViewPrintsEveryPageOfItsReport) {
    const fs::path report = environment.Folder() / "received.pdf";
    WritePdf(report, 2);
    TPDFView* view = OpenPdf(report);
    ASSERT_NE(view, nullptr);
    OpenReport("A later window\r\n");
    const fs::path pdf = OutputFolder() / "print-all-pdf-report.pdf";
    PrintAllTo(ChildOf(view), pdf);
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(client->GetActiveMDIChild(), ChildOf(view));
    EXPECT_EQ(view->GetForm()->GetPdf().GetPageNumber(), 1);

    // The report's own pages, whole and right side up: the black bar at
    // the top left of each, nothing at the bottom.
    const auto pages = calytest::RasterisePdf(pdf, 30, OutputFolder() / "print-all-pdf-report");
    ASSERT_EQ(pages.size(), 2u);
    for (const QImage& page : pages) {
        EXPECT_GT(calytest::InkIn(page, QRect(10, 10, 50, 10)), 100);
        EXPECT_EQ(calytest::InkIn(page, QRect(10, page.height() - 40, 50, 30)), 0);
    }
}

TEST(PdfDocumentTest, TheDocumentDeletesItsFileAndOnlyThat) {
    docviewtest::EnsureQtApp();
    const fs::path folder = fs::path(CALYRA_TEST_OUTPUT_DIR) / "printing" / "owned";
    fs::create_directories(folder);
    const fs::path file = folder / "report.pdf";
    std::ofstream(file) << "x";
    {
        TPDFDocument doc(nullptr);
        EXPECT_TRUE(doc.Open(0, file.c_str()));
    }
    EXPECT_FALSE(fs::exists(file));
    {
        TPDFDocument unset(nullptr);
    }
}

TEST(DatabaseReportTest, RecordingsCountInTheFirstKindThatApplies) {
    UsageCounts counts;
    CountRecordingKind(counts, "X", "X", "JT", "M", 1, 1); // mastication first
    CountRecordingKind(counts, "X", "", "ZZ", "", 0, 0);   // another JVA kind with EGN: EGN
    CountRecordingKind(counts, "", "", "QS", "", 0, 0);
    CountRecordingKind(counts, "", "X", "", "", 1, 1);     // T-Scan before MatScan and EMG
    CountRecordingKind(counts, "", "X", "", "", 1, 0);
    CountRecordingKind(counts, "", "X", "", "", 0, 0);
    CountRecordingKind(counts, "", "", "", "", 0, 0);
    EXPECT_EQ(counts.recordings, 7);
    EXPECT_EQ(counts.mastication, 1);
    EXPECT_EQ(counts.egn, 1);
    EXPECT_EQ(counts.jvaQuick, 1);
    EXPECT_EQ(counts.tScan, 1);
    EXPECT_EQ(counts.matScan, 1);
    EXPECT_EQ(counts.emg, 1);
    EXPECT_EQ(counts.jvaJT, 0);
}

} // namespace
