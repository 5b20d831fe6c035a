// The patient-list and trace-list reports printed to PDF from a real
// embedded database, rendered back with pdftoppm and probed where the
// title, the headings and the rows are; page breaks of a long list; a
// folder that cannot be written.

#include "app/patients/PatientReport.h"
#include "app/patients/TraceReport.h"
#include "platform/owl/Printer.h"
#include "platform/win/MessageBox.h"
#include "platform/win/TempFile.h"
#include "tests/app/patients/PatientsTestSupport.h"
#include "tests/docview/core/TestRecordings.h"
#include "tests/support/BlobStatement.h"
#include "tests/support/PdfPages.h"

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QPrintPreviewWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using calyra::TDatabaseLogin;
using calyra::TPatientReport;
using calyra::TReportOutput;
using calyra::TTraceReport;

// Dots per inch, used both for rendering the pages and for placing the probes, so the two agree. A
// height of 0.45 inches is 45 pixels.
constexpr int kDpi = 100;

fs::path OutputFolder() {
    const fs::path folder = fs::path(CALYRA_TEST_OUTPUT_DIR) / "patients";
    fs::create_directories(folder);
    return folder;
}

// A rectangle of the page in inches, at kDpi.
QRect Inches(double left, double top, double width, double height) {
    // The casts cut off the fraction, so a box can start a pixel early: 2.3 * 100 comes out just
    // under 230 as a double and gives 229. The probes leave enough room around the text for that.
    return QRect(static_cast<int>(left * kDpi), static_cast<int>(top * kDpi),
                 static_cast<int>(width * kDpi), static_cast<int>(height * kDpi));
}

IBPP::Date DateOf(const std::string& text) {
    // The digits are taken by position, so the text must be ten characters with two-digit months
    // and days: "2020-03-04" gives 2020, 3 and 4.
    return IBPP::Date(std::stoi(text.substr(0, 4)), std::stoi(text.substr(5, 2)),
                      std::stoi(text.substr(8, 2)));
}

// Each test has a copy of the made database and holds one connection to it from SetUp to TearDown.
// The reports are given only the login, so AddPatient commits its row at once to make it visible
// to them.
class ReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        docviewtest::EnsureQtApp();
        database = folder.Path() / "reports.fdb";
        fs::copy_file(patientstest::MadeDatabase(), database);
        login.DatabasePath = database.string();
        login.UserName = "SYSDBA";
        login.Password = "masterkey";
        db = IBPP::DatabaseFactory("", database.string(), "SYSDBA", "masterkey", "", "UTF8", "");
        db->Connect();
    }
    void TearDown() override { db->Disconnect(); }

    void AddPatient(int patnum, const std::string& last, const std::string& first,
                    const std::string& birth, int inactive = 0,
                    const std::string& userDefined = "") {
        IBPP::Transaction tr = IBPP::TransactionFactory(db);
        tr->Start();
        // Parameters count the question marks, not the columns. Gender 'F' and initial 'Q' are
        // fixed in the text, so number 4 is LNAME, the fifth column. The fixed initial is why a
        // trace list is titled "LEE, ANN Q".
        IBPP::Statement st = IBPP::StatementFactory(
            db, tr,
            "insert into PATIENT (PATNUM, BIRTHDATE, FNAME, GENDER, LNAME, INITIAL, PATIENTID, "
            "PATINACTIVE, PATUSERDEFINED) values (?, ?, ?, 'F', ?, 'Q', ?, ?, ?)");
        st->Set(1, static_cast<int32_t>(patnum));
        st->Set(2, DateOf(birth));
        st->Set(3, first);
        st->Set(4, last);
        st->Set(5, "ID" + std::to_string(patnum));
        st->Set(6, static_cast<int16_t>(inactive));
        st->Set(7, userDefined);
        st->Execute();
        tr->Commit();
    }
    void AddTrace(int tracenum, int patnum, const std::string& date, const std::string& comment,
                  bool tscan = false) {
        // A trace is written with DATAEGN filled and DATAEMG null; `tscan` is the one data mark a
        // test can choose. The blob must be bound as number 4, where TRACEDATA stands among the
        // question marks.
        calytest::ExecuteWithBlob(
            db,
            "insert into TRACE (TRACENUM, DATAEGN, DATAEMG, RECORDDATE, TRACECOMMENT, TRACEDATA, "
            "TRACEID, PATNUM, DATATSCAN) values (?, 'X', NULL, ?, ?, ?, ?, ?, ?)",
            "trace", [&](IBPP::Statement& st, IBPP::Blob& blob) {
                st->Set(1, static_cast<int32_t>(tracenum));
                st->Set(2, DateOf(date));
                st->Set(3, comment);
                st->Set(4, blob);
                st->Set(5, "T" + std::to_string(tracenum));
                st->Set(6, static_cast<int32_t>(patnum));
                st->Set(7, static_cast<int16_t>(tscan ? 1 : 0));
            });
    }
    // Gathers one column over all the report's rows, whatever page they fall on. Columns count
    // from 0, and the index must exist in the rows.
    std::vector<std::string> Column(const calyra::TTabularReport& report, std::size_t column) {
        std::vector<std::string> values;
        for (const auto& row : report.Rows) {
            values.push_back(row[column]);
        }
        return values;
    }

    patientstest::RegistryScope registry;
    patientstest::ScratchFolder folder;
    win::MessageBoxRecorder boxes;
    fs::path database;
    TDatabaseLogin login;
    IBPP::Database db;
};

TEST_F(ReportTest, PatientListFirstPageHasTitleHeadingsAndRows) {
    AddPatient(1, "LEE", "ANN", "1960-01-01", 0, "Ortho");
    AddPatient(2, "KAY", "BOB", "1970-05-05");
    AddPatient(3, "OLD", "OTTO", "1930-02-02", 1);
    AddTrace(10, 2, "2020-03-04", "first visit");

    const fs::path pdf = OutputFolder() / "patient-list.pdf";
    // The output folder outlasts a run, so an old file is removed first; otherwise it could pass
    // for the one printed now.
    fs::remove(pdf);
    {
        TPatientReport report(login, 1, false, "Referral");
        ASSERT_TRUE(report.Run(TReportOutput::ToPdf(pdf.string())));
    }
    EXPECT_EQ(boxes.Count(), 0u);
    const auto pages = calytest::RasterisePdf(pdf, kDpi, OutputFolder() / "patient-list");
    ASSERT_EQ(pages.size(), 1u);
    const QImage& page = pages[0];
    // The program's paper (the printer's or the locale's), as every printout.
    const QSizeF paper = calyra::DefaultPaperInches();
    EXPECT_NEAR(page.width(), paper.width() * kDpi, 1.0);
    EXPECT_NEAR(page.height(), paper.height() * kDpi, 1.0);

    // The title centred in its box from 2.0 to 6.2 inches of the region.
    EXPECT_GT(calytest::InkIn(page, Inches(2.3, 1.1, 4.2, 0.45)), 200);
    // The region starts 0.3 inches from the paper's edge, so the title box lies from 2.3 to 6.5
    // inches on the page. The strip from 0.3 to 2.2 must be blank; a title set at the left would
    // leave ink there.
    EXPECT_EQ(calytest::InkIn(page, Inches(0.3, 1.1, 1.9, 0.45)), 0);
    // The heading "Gender" and the user's heading over the last column.
    EXPECT_GT(calytest::InkIn(page, Inches(0.3 + 2.891, 1.55, 0.5, 0.25)), 20);
    EXPECT_GT(calytest::InkIn(page, Inches(0.3 + 6.8, 1.55, 0.8, 0.25)), 20);
    // The line under the headings runs 8.1 inches from the region's left.
    EXPECT_GT(calytest::InkIn(page, Inches(7.0, 1.8, 1.3, 0.05)), 50);
    // Two active patients, ordered by last name; no third line.
    const double firstRow = 1.1 + 0.45 + 0.3;
    // The region begins at 1.1 inches, the title takes 0.45 and the headings 0.3, so the rows
    // start at 1.85. At 0.2 each, the two patients stand at 1.85 and 2.05, and the page is blank
    // from 2.25.
    EXPECT_GT(calytest::InkIn(page, Inches(0.3, firstRow, 1.2, 0.2)), 20);
    EXPECT_GT(calytest::InkIn(page, Inches(0.3, firstRow + 0.2, 1.2, 0.2)), 20);
    EXPECT_EQ(calytest::InkIn(page, Inches(0.3, firstRow + 0.4, 7.9, 0.6)), 0);
    // The page lines above the region.
    EXPECT_GT(calytest::InkIn(page, Inches(0.3, 0.8, 2.0, 0.2)), 20);
    EXPECT_GT(calytest::InkIn(page, Inches(7.2, 0.8, 1.0, 0.2)), 20);

    const std::string text = calytest::PdfText(pdf);
    EXPECT_NE(text.find("Calyra Patient List"), std::string::npos) << text;
    EXPECT_NE(text.find("Printed on "), std::string::npos);
    EXPECT_NE(text.find("Page 1 of 1"), std::string::npos);
    EXPECT_NE(text.find("Referral"), std::string::npos);
    EXPECT_LT(text.find("KAY"), text.find("LEE"));
    // OTTO is the inactive patient, left out because the report was not asked to show all.
    EXPECT_EQ(text.find("OTTO"), std::string::npos);
}

TEST_F(ReportTest, PatientListFollowsShowAllAndTheGridsOrdering) {
    AddPatient(1, "LEE", "ANN", "1960-01-01", 0, "b");
    AddPatient(2, "KAY", "BOB", "1970-05-05", 0, "a");
    AddPatient(3, "OLD", "OTTO", "1930-02-02", 1, "c");
    AddTrace(10, 1, "2021-01-01", "");
    AddTrace(11, 2, "2019-01-01", "");
    AddTrace(12, 3, "2020-01-01", "");
    // The number picks the column to sort by and a minus sign turns the order round. With -6 the
    // latest traces decide: LEE 2021, OLD 2020, KAY 2019. The inactive OLD appears only where
    // showAll is set.
    const struct {
        int ordering;
        bool showAll;
        std::vector<std::string> lastNames;
    } cases[] = {
        {1, false, {"KAY", "LEE"}},        {1, true, {"KAY", "LEE", "OLD"}},
        {-1, true, {"OLD", "LEE", "KAY"}}, {-6, true, {"LEE", "OLD", "KAY"}}, // latest trace first
        {3, true, {"OLD", "LEE", "KAY"}},                                     // birth date
        {7, false, {"KAY", "LEE"}},                                           // user-defined column
    };
    for (const auto& c : cases) {
        TPatientReport report(login, c.ordering, c.showAll, "");
        // MakeReport reads the rows without printing, so the order can be checked directly. Column
        // 0 is the last name.
        EXPECT_EQ(Column(report.MakeReport(), 0), c.lastNames) << c.ordering << " " << c.showAll;
    }
    // Without a label the user-defined column has no heading.
    TPatientReport report(login, 1, false, "");
    EXPECT_EQ(report.MakeReport().Layout().Headings.back().Text, "");
}

TEST_F(ReportTest, LongPatientListBreaksPagesAndRepeatsTheHeadings) {
    for (int p = 1; p <= 100; ++p) {
        char last[16];
        // Three digits keep the order of the texts the same as that of the numbers. Unpadded,
        // PAT10 would sort before PAT2 and the page-break checks below would name the wrong
        // patients.
        std::snprintf(last, sizeof last, "PAT%03d", p);
        AddPatient(p, last, "ANN", "1960-01-01");
    }
    const fs::path pdf = OutputFolder() / "patient-list-long.pdf";
    fs::remove(pdf);
    TPatientReport report(login, 1, false, "");
    const calyra::TTabularReport layout = report.MakeReport();
    ASSERT_EQ(layout.PageCount(), 3);
    ASSERT_TRUE(report.Run(TReportOutput::ToPdf(pdf.string())));
    const auto pages = calytest::RasterisePdf(pdf, kDpi, OutputFolder() / "patient-list-long");
    ASSERT_EQ(pages.size(), 3u);
    const std::string text = calytest::PdfText(pdf);
    for (const char* pageLine : {"Page 1 of 3", "Page 2 of 3", "Page 3 of 3"}) {
        EXPECT_NE(text.find(pageLine), std::string::npos) << pageLine;
    }
    // The last patient of page 1, the first of page 2.
    const int first = layout.RowsOnFirstPage();
    char lastOfFirst[16];
    std::snprintf(lastOfFirst, sizeof lastOfFirst, "PAT%03d", first);
    EXPECT_NE(text.find(lastOfFirst), std::string::npos);
    // The extracted text has a form feed where a page ends, so the first one divides page 1 from
    // page 2.
    const std::size_t pageBreak = text.find('\f');
    ASSERT_NE(pageBreak, std::string::npos);
    EXPECT_LT(text.find(lastOfFirst), pageBreak);
    char firstOfSecond[16];
    std::snprintf(firstOfSecond, sizeof firstOfSecond, "PAT%03d", first + 1);
    EXPECT_GT(text.find(firstOfSecond), pageBreak);

    // Page 2: no title, the headings at the region's top, rows right under them.
    const QImage& second = pages[1];
    // Without the 0.45 inch title the headings move up to 1.1 inches and the rows to 1.4.
    EXPECT_GT(calytest::InkIn(second, Inches(0.3 + 2.891, 1.1, 0.5, 0.25)), 20);
    EXPECT_GT(calytest::InkIn(second, Inches(0.3, 1.4, 1.2, 0.2)), 20);
    EXPECT_EQ(calytest::InkIn(second, Inches(2.3, 0.0, 4.0, 0.75)), 0);
    // The last page holds the remaining rows only.
    const int lastRows = 100 - first - layout.RowsPerPage();
    // Pages count from 0, so this is the third one. It holds what is left of the 100 patients
    // after the first page, which has fewer rows because of its title, and one full page.
    EXPECT_EQ(layout.RowsOn(2), lastRows);
    // The probe starts 0.05 inches below the last row's box, so that letters reaching to the lower
    // edge are not taken for another row.
    EXPECT_EQ(calytest::InkIn(pages[2], Inches(0.3, 1.4 + 0.2 * lastRows + 0.05, 7.9, 0.5)), 0);
}

TEST_F(ReportTest, AFolderThatCannotBeWrittenIsReportedAndGetsNoFile) {
    AddPatient(1, "LEE", "ANN", "1960-01-01");
    // A folder that is a file, one that does not exist and (for users other
    // than root, whom modes do not stop) one without write permission.
    const fs::path notAFolder = folder.Path() / "plain";
    // The unnamed stream is closed at the end of the statement, leaving an ordinary file where the
    // target path needs a folder.
    std::ofstream(notAFolder) << "x";
    const fs::path locked = folder.Path() / "locked";
    fs::create_directory(locked);
    ::chmod(locked.c_str(), 0500);
    std::vector<fs::path> targets = {notAFolder / "list.pdf", folder.Path() / "none" / "list.pdf"};
    if (::geteuid() != 0) {
        targets.push_back(locked / "list.pdf");
    }
    // A temporary folder of the test's own, so only this report's files count.
    fs::create_directory(folder.Path() / "tmp");
    const patientstest::EnvironmentScope tmpdir("TMPDIR", (folder.Path() / "tmp").string());
    const fs::path temp = win::UserTempFolder();
    // Shows that TMPDIR is in effect: the user's folder lies two levels below the one made for
    // this test. Otherwise the counts below could include files of other programs.
    ASSERT_EQ(temp.parent_path().parent_path(), folder.Path() / "tmp");
    const auto tempFiles = [&temp] {
        return std::distance(fs::directory_iterator(temp), fs::directory_iterator());
    };
    const auto tempBefore = tempFiles();
    TPatientReport report(login, 1, false, "");
    for (const fs::path& target : targets) {
        // Cleared for each target, so the count of 1 belongs to this run alone.
        boxes.Clear();
        EXPECT_FALSE(report.Run(TReportOutput::ToPdf(target.string()))) << target;
        ASSERT_EQ(boxes.Count(), 1u) << target;
        EXPECT_EQ(boxes.Boxes()[0].caption, "Print Error");
        EXPECT_NE(boxes.Boxes()[0].text.find(target.string()), std::string::npos)
            << boxes.Boxes()[0].text;
        // Mode 0500 still allows reading and searching, so the check can look into the locked
        // folder; only making a file there is refused.
        EXPECT_FALSE(fs::exists(target));
    }
    ::chmod(locked.c_str(), 0700);
    // Looks for anything left behind, whatever its name, where the check above asks only for the
    // target itself.
    EXPECT_TRUE(fs::is_empty(locked));
    EXPECT_EQ(tempFiles(), tempBefore);
}

TEST_F(ReportTest, TraceListShowsThePatientHeadingsAndTracesByDate) {
    AddPatient(1, "LEE", "ANN", "1960-01-01");
    AddPatient(2, "KAY", "BOB", "1970-05-05");
    AddTrace(10, 1, "2020-03-04", "middle");
    AddTrace(11, 1, "2019-01-02", "oldest", true);
    AddTrace(12, 1, "2021-07-08", "newest");
    // Another patient's trace with the earliest date of all. If the list were not limited to
    // patient 1, this one would come first in ascending order.
    AddTrace(13, 2, "2018-01-01", "not hers");
    {
        TTraceReport ascending(1, true, login);
        EXPECT_EQ(Column(ascending.MakeReport(), 7),
                  (std::vector<std::string>{"oldest", "middle", "newest"}));
        TTraceReport descending(1, false, login);
        const calyra::TTabularReport report = descending.MakeReport();
        EXPECT_EQ(Column(report, 7), (std::vector<std::string>{"newest", "middle", "oldest"}));
        EXPECT_EQ(report.Layout().Title.Text, "LEE, ANN Q");
        EXPECT_EQ(Column(report, 3), (std::vector<std::string>{"X", "X", "X"}));
        // Only the trace called "oldest" was added with the T-scan mark, and in descending order
        // it is the third row.
        EXPECT_EQ(Column(report, 5), (std::vector<std::string>{"", "", "X"}));
    }

    const fs::path pdf = OutputFolder() / "trace-list.pdf";
    fs::remove(pdf);
    ASSERT_TRUE(calyra::PrintTraceList(1, true, login, TReportOutput::ToPdf(pdf.string())));
    EXPECT_EQ(boxes.Count(), 0u);
    const auto pages = calytest::RasterisePdf(pdf, kDpi, OutputFolder() / "trace-list");
    ASSERT_EQ(pages.size(), 1u);
    const QImage& page = pages[0];
    // The name at the region's top left, the headings under it, three rows.
    EXPECT_GT(calytest::InkIn(page, Inches(0.3, 1.1, 1.5, 0.35)), 20);
    EXPECT_GT(calytest::InkIn(page, Inches(0.3, 1.45, 1.0, 0.25)), 20);
    const double firstRow = 1.1 + 0.35 + 0.3;
    // The patient's name takes 0.35 inches here, not the 0.45 of the patient list, so the rows
    // start at 1.1 + 0.35 + 0.3 = 1.75. The third ends at 2.35, and below it the page is blank.
    for (int r = 0; r < 3; ++r) {
        EXPECT_GT(calytest::InkIn(page, Inches(0.3, firstRow + 0.2 * r, 1.0, 0.2)), 20) << r;
    }
    EXPECT_EQ(calytest::InkIn(page, Inches(0.3, firstRow + 0.6, 7.9, 1.0)), 0);
    const std::string text = calytest::PdfText(pdf);
    for (const char* word : {"LEE, ANN Q", "Date Recorded", "MatScan", "Comment", "oldest"}) {
        EXPECT_NE(text.find(word), std::string::npos) << word << "\n" << text;
    }
    EXPECT_LT(text.find("oldest"), text.find("newest"));
    EXPECT_EQ(text.find("not hers"), std::string::npos);
}

TEST_F(ReportTest, TheUserChoosesWhereTheReportGoes) {
    AddPatient(1, "LEE", "ANN", "1960-01-01");
    AddTrace(10, 1, "2020-03-04", "visit");
    const fs::path pdf = folder.Path() / "chosen.pdf";
    std::vector<std::string> suggested;
    bool answer = false;
    calyra::TReportOutputChooser previous =
        calyra::SetReportOutputChooser([&](const std::string& name, TReportOutput& output) {
            suggested.push_back(name);
            // The output is filled in even when the answer is false, so it is the returned value
            // alone that has to stop the printing.
            output = TReportOutput::ToPdf(pdf.string());
            return answer;
        });
    // Cancelled: nothing is printed and nothing is said.
    TPatientReport report(login, 1, false, "");
    EXPECT_FALSE(report.Run());
    EXPECT_FALSE(calyra::PrintTraceList(1, true, login));
    EXPECT_FALSE(fs::exists(pdf));
    EXPECT_EQ(boxes.Count(), 0u);
    answer = true;
    EXPECT_TRUE(report.Run());
    EXPECT_NE(calytest::PdfText(pdf).find("Calyra Patient List"), std::string::npos);
    // Writes over the patient list printed just before, so the text read next can only be the
    // trace list's.
    EXPECT_TRUE(calyra::PrintTraceList(1, true, login));
    EXPECT_NE(calytest::PdfText(pdf).find("LEE, ANN Q"), std::string::npos);
    // The chooser refers to local variables and must not stay installed after the test. The checks
    // above are EXPECTs, which do not leave the test when they fail, so this line is still
    // reached.
    calyra::SetReportOutputChooser(previous);
    // Four names for four calls: the user is asked in the cancelled rounds as well.
    EXPECT_EQ(suggested, (std::vector<std::string>{"PatientList.pdf", "TraceList.pdf",
                                                   "PatientList.pdf", "TraceList.pdf"}));
}

TEST_F(ReportTest, TraceListOfAMissingDatabaseSaysSo) {
    // A copy, so that only the path differs and user and password stay right.
    TDatabaseLogin missing = login;
    missing.DatabasePath = (folder.Path() / "missing.fdb").string();
    const fs::path pdf = folder.Path() / "never.pdf";
    EXPECT_FALSE(calyra::PrintTraceList(1, true, missing, TReportOutput::ToPdf(pdf.string())));
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Database Connect Error");
    EXPECT_FALSE(fs::exists(pdf));
}

} // namespace

namespace {

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(ReportTest, AViewPrintoutAndTheListReportsTakeTheSamePaper) {
    AddPatient(1, "LEE", "ANN", "1960-01-01");
    const fs::path list = OutputFolder() / "paper-list.pdf";
    const fs::path view = OutputFolder() / "paper-view.pdf";
    fs::remove(list);
    fs::remove(view);
    ASSERT_TRUE(TPatientReport(login, 1, false, "").Run(TReportOutput::ToPdf(list.string())));
    // A view printout of one (blank) page, on the printer's PDF page.
    OWL::TPrinter printer;
    printer.SetOutputFile(view.string());
    OWL::TPrintout blank("Blank");
    ASSERT_TRUE(printer.Print(nullptr, blank)) << printer.GetErrorText();

    const auto listPages = calytest::RasterisePdf(list, kDpi, OutputFolder() / "paper-list");
    const auto viewPages = calytest::RasterisePdf(view, kDpi, OutputFolder() / "paper-view");
    ASSERT_EQ(listPages.size(), 1u);
    ASSERT_EQ(viewPages.size(), 1u);
    EXPECT_EQ(listPages[0].size(), viewPages[0].size());
    const OWL::TPaperSize paper = OWL::DefaultPaperSize();
    // 25.4 millimetres make an inch. A4 paper, 210 mm wide, would come to about 826.8 pixels, so
    // one pixel is allowed for rounding.
    EXPECT_NEAR(viewPages[0].width(), paper.WidthMm / 25.4 * kDpi, 1.0);
    EXPECT_NEAR(viewPages[0].height(), paper.HeightMm / 25.4 * kDpi, 1.0);
}

TEST_F(ReportTest, TheReportIsSavedAsTextRichTextOrAWebPage) {
    // The text is split after \xC5 because a hex escape takes in as many hex digits as follow, and
    // the b and e of "berg" are hex digits. C5 is the A with a ring in code page 1252.
    AddPatient(1, "LEE", "ANN", "1960-01-01", 0, "Dr \xC5" "berg & <Sons>");
    AddPatient(2, "KAY", "BOB", "1970-05-05");
    struct Case {
        const char* name;
        TReportOutput::Kind kind;
    };
    const Case cases[] = {{"list.txt", TReportOutput::Kind::TextFile},
                          {"list.rtf", TReportOutput::Kind::RtfFile},
                          {"list.html", TReportOutput::Kind::HtmlFile}};
    for (const Case& c : cases) {
        EXPECT_EQ(calyra::FileKindOf(c.name), c.kind) << c.name;
        const fs::path file = folder.Path() / c.name;
        ASSERT_TRUE(TPatientReport(login, 1, false, "Referral")
                        .Run(TReportOutput::ToFile(c.kind, file.string())))
            << c.name;
    }
    EXPECT_EQ(calyra::FileKindOf("LIST.HTM"), TReportOutput::Kind::HtmlFile);
    // A name without a suffix counts as PDF.
    EXPECT_EQ(calyra::FileKindOf("list"), TReportOutput::Kind::PdfFile);
    EXPECT_EQ(boxes.Count(), 0u);

    // Plain text at 10 characters and 6 lines to the inch, UTF-8: the
    // headings' line 1.1 + 0.45 inches down, "Gender" 0.3 + 2.891 inches
    // in; the rows under them in the list's order, each column at its place.
    const std::string text = ReadFile(folder.Path() / "list.txt");
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        // On a last line without a line end, `end` is npos; substr then takes the rest and the
        // next start is the text's size, which ends the loop. A final line end adds no empty line.
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    ASSERT_GT(lines.size(), 12u) << text;
    EXPECT_NE(lines[5].find("Printed on "), std::string::npos) << text;
    EXPECT_NE(lines[5].find("Page 1 of 1"), std::string::npos) << text;
    EXPECT_NE(lines[7].find("Calyra Patient List"), std::string::npos) << text;
    EXPECT_EQ(lines[9].find("Gender"), 32u) << text;
    EXPECT_EQ(lines[9].find("Referral"), 71u) << text;
    EXPECT_EQ(lines[11].find("KAY"), 3u) << text;
    EXPECT_EQ(lines[11].find("BOB"), 18u) << text;
    EXPECT_EQ(lines[12].find("LEE"), 3u) << text;
    // The last column runs on over blanks, up to the page's edge.
    EXPECT_EQ(lines[12].find("Dr \xC3\x85" "berg & <"), 69u) << text;

    // Rich text in code page 1252 with escaped specials, one line a row.
    const std::string rtf = ReadFile(folder.Path() / "list.rtf");
    EXPECT_EQ(rtf.rfind("{\\rtf1\\ansi\\ansicpg1252", 0), 0u) << rtf;
    EXPECT_NE(rtf.find("Calyra Patient List"), std::string::npos);
    EXPECT_NE(rtf.find("\\tab KAY\\tab BOB"), std::string::npos) << rtf;
    // Only the backslash and the braces are special in rich text, so & and the angle brackets stay
    // as they are, while the letter outside ASCII becomes an escape with its code page number.
    EXPECT_NE(rtf.find("Dr \\'c5berg & <Sons>"), std::string::npos) << rtf;
    EXPECT_LT(rtf.find("KAY"), rtf.find("LEE"));
    // Each group has to be closed. The patients' texts hold no braces, so the counts must match.
    EXPECT_EQ(std::count(rtf.begin(), rtf.end(), '{'), std::count(rtf.begin(), rtf.end(), '}'));

    // A web page: the headings over their columns, the rows, escaped text.
    const std::string html = ReadFile(folder.Path() / "list.html");
    EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);
    EXPECT_NE(html.find("<h1>Calyra Patient List</h1>"), std::string::npos) << html;
    // One "Name" heading spans three cells, so the last and first names in the row checked next
    // stand under it as two cells of their own.
    EXPECT_NE(html.find("<th colspan=\"3\">Name</th><th>Gender</th><th>Date of Birth</th>"),
              std::string::npos)
        << html;
    EXPECT_NE(html.find("<tr><td>KAY</td><td>BOB</td>"), std::string::npos) << html;
    // Each special character is escaped once. If the ampersand were replaced after the angle
    // brackets, &lt; would turn into &amp;lt;.
    EXPECT_NE(html.find("Dr \xC3\x85" "berg &amp; &lt;Sons&gt;"), std::string::npos) << html;
    EXPECT_LT(html.find("KAY"), html.find("LEE"));
}

TEST_F(ReportTest, ThePreviewShowsEveryPageOfTheReport) {
    for (int p = 1; p <= 60; ++p) {
        // Adding 100 gives the names PAT101 to PAT160, all of one length, so they sort in number
        // order.
        AddPatient(p, "PAT" + std::to_string(100 + p), "ANN", "1960-01-01");
    }
    // Stays at -1 if the hook is not called, so the comparison with the page count then fails.
    int shownPages = -1;
    int inked = 0;
    calyra::TTabularReport::TPreviewHook previous =
        calyra::TTabularReport::SetPreviewHook([&](QDialog& dialog) {
            dialog.show();
            auto* preview = dialog.findChild<QPrintPreviewWidget*>();
            ASSERT_NE(preview, nullptr);
            // The pages are laid out now and the waiting events run, so that the page count and
            // the grabbed picture show the finished preview.
            preview->updatePreview();
            QApplication::processEvents();
            shownPages = preview->pageCount();
            const QImage shot = preview->grab().toImage();
            shot.save(QString::fromStdString((OutputFolder() / "patient-list-preview.png").string()));
            for (int y = 0; y < shot.height(); ++y) {
                for (int x = 0; x < shot.width(); ++x) {
                    // Only pixels darker than 64 of 255 count, so white paper and light shades add
                    // nothing and the sum stands for printed text.
                    inked += qGray(shot.pixel(x, y)) < 64 ? 1 : 0;
                }
            }
            // Closes the dialog in the user's place. Run is still expected to report success,
            // since leaving a preview is no failure.
            dialog.reject();
        });
    TPatientReport report(login, 1, false, "");
    EXPECT_TRUE(report.Run(TReportOutput::ToPreview()));
    // The hook refers to this test's local counters, so the earlier one is put back before they
    // go.
    calyra::TTabularReport::SetPreviewHook(previous);
    EXPECT_EQ(shownPages, report.MakeReport().PageCount());
    EXPECT_GT(shownPages, 1);
    EXPECT_GT(inked, 50) << "the pages show their text";
    EXPECT_EQ(boxes.Count(), 0u);
}

} // namespace
