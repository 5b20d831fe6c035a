// The printing commands of the MDI client: print-all of the open views to
// a PDF file (rendered back and probed), the print error, and the page
// layout dialog over the print settings.

#include "tests/app/shell/MDIProgramTest.h"

#include "docview/DisplaySettings.h"
#include "app/reports/PageSetupDialog.h"
#include "app/reports/PrintTemplate.h"
#include "app/shell/CALYRAApp.h"
#include "app/shell/MDIClient.h"
#include "app/shell/MDIFrame.h"
#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "platform/owl/DocView.h"
#include "views/mastication/analysis/MasticationDocument.h"
#include "platform/owl/Printer.h"
#include "platform/win/MessageBox.h"
#include "tests/docview/core/TestRecordings.h"
#include "tests/support/PdfPages.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

std::filesystem::path OutputDir() {
    const auto dir = std::filesystem::path(CALYRA_TEST_OUTPUT_DIR) / "printing";
    std::filesystem::create_directories(dir);
    return dir;
}

// Paints the upper half of `client` red and its lower half blue.
void PaintHalves(OWL::TDC& dc, const OWL::TRect& client) {
    OWL::TBrush red(OWL::TColor(255, 0, 0));
    OWL::TBrush blue(OWL::TColor(0, 0, 255));
    dc.FillRect(OWL::TRect(0, 0, client.right, client.bottom / 2), red);
    dc.FillRect(OWL::TRect(0, client.bottom / 2, client.right, client.bottom), blue);
}

// A view that paints its upper half red and its lower half blue.
class HalvesView : public OWL::TWindow {
public:
    HalvesView() : OWL::TWindow(nullptr) {}
    void Paint(OWL::TDC& dc, bool, OWL::TRect&) override {
        PaintHalves(dc, GetClientRect());
        ++Paints;
    }
    int Paints = 0;
};

int RedIn(const QImage& page, const QRect& area) {
    int count = 0;
    const QRect r = area.intersected(page.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = page.pixel(x, y);
            count += qRed(p) > 200 && qGreen(p) < 80 && qBlue(p) < 80 ? 1 : 0;
        }
    }
    return count;
}

class PrintAllTest : public shelltest::MDIProgramTest {
protected:
    PrintAllTest() : MDIProgramTest("print-all") {}
    void SetUp() override {
        MDIProgramTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        app->UseTemplates = false;
        app->PrintOrientation = 1;
        app->PrintTile = 4;
        app->PrintMargins = {0.5f, 0.5f, 0.5f, 0.5f, 0.2f};
        ::DoctorName(std::string("Dr. Example"));
    }
    void TearDown() override {
        OWL::TPrinter::SetPrintDialogHook(nullptr);
        ::DoctorName(std::string());
        // The program goes while the message box recorder still listens.
        app.reset();
    }

    HalvesView* AddChild(const char* title, int x, int y) {
        auto* view = new HalvesView;
        auto* child = new CALYRAMDIChild(*client, title, view, false, app.get());
        EXPECT_TRUE(child->Create());
        child->MoveWindow(x, y, 300, 200, true);
        docviewtest::ProcessEvents();
        Children.push_back(child);
        return view;
    }

    void PrintTo(const std::filesystem::path& pdf) {
        OWL::TPrinter::SetPrintDialogHook([pdf](OWL::TPrintDialogData& data) {
            data.OutputFile = pdf.string();
            return true;
        });
        if (!app->Printer) {
            app->Printer = std::make_unique<OWL::TPrinter>();
        }
        app->Printer->SetPage(210.0, 297.0, 100);
        client->CmPrintAll();
    }

    // Prints all to a fresh "<name>.pdf" in the output folder, which shows
    // no message; its pages as pictures.
    std::vector<QImage> PrintedPages(const std::string& name) {
        const auto pdf = OutputDir() / (name + ".pdf");
        std::filesystem::remove(pdf);
        PrintTo(pdf);
        EXPECT_TRUE(boxes.Boxes().empty());
        return calytest::RasterisePdf(pdf, 50, OutputDir() / name);
    }

    win::MessageBoxRecorder boxes;
    std::vector<CALYRAMDIChild*> Children;
};

} // namespace

TEST_F(PrintAllTest, TheOpenViewsPrintInScreenOrderAndMinimizedOnesAreLeftOut) {
    HalvesView* right = AddChild("Zoomed View", 310, 0);
    HalvesView* left = AddChild("EMG Sweep", 0, 0);
    HalvesView* below = AddChild("Muscle Levels", 0, 220);
    HalvesView* minimized = AddChild("EMG Frequency Spectra", 310, 220);
    Children.back()->ShowWindow(SW_MINIMIZE);
    docviewtest::ProcessEvents();
    const auto pages = PrintedPages("print-all");
    EXPECT_FALSE(app->PrintingAll);
    (void)left;
    (void)right;
    (void)below;
    (void)minimized;
    ASSERT_EQ(pages.size(), 1u);
    // Three views: the first above across the page (the second lies lower
    // on the screen than the first), then the other two side by side.
    const QImage& page = pages[0];
    EXPECT_GT(RedIn(page, QRect(30, 45, 330, 60)), 15000);
    EXPECT_GT(RedIn(page, QRect(30, 310, 150, 60)), 7000);
    EXPECT_GT(RedIn(page, QRect(215, 310, 150, 60)), 7000);
    EXPECT_GT(calytest::InkIn(page, QRect(25, 25, 150, 12)), 30) << "header line";
}

TEST_F(PrintAllTest, AMaximizedViewPrintsAlone) {
    AddChild("EMG Sweep", 0, 0);
    AddChild("Zoomed View", 310, 0);
    client->ActivateChild(Children.back());
    Children.back()->ShowWindow(SW_MAXIMIZE);
    docviewtest::ProcessEvents();
    ASSERT_TRUE(Children.back()->IsZoomed());
    const auto pdf = OutputDir() / "print-maximized.pdf";
    PrintTo(pdf);
    const auto pages = calytest::RasterisePdf(pdf, 50, OutputDir() / "print-maximized");
    ASSERT_EQ(pages.size(), 1u);
    // One view over the whole usable area: red across the upper half.
    EXPECT_GT(RedIn(pages[0], QRect(30, 45, 330, 200)), 60000);
}

TEST_F(PrintAllTest, AFileThatCannotBeWrittenShowsAPrintError) {
    AddChild("EMG Sweep", 0, 0);
    const auto pdf = OutputDir() / "no-such-folder" / "print.pdf";
    std::filesystem::remove_all(pdf.parent_path());
    PrintTo(pdf);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Print Error");
    EXPECT_NE(boxes.Boxes()[0].text.find("cannot be written"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

TEST_F(PrintAllTest, ThePageLayoutDialogStoresItsValuesOnOkOnly) {
    struct Case {
        const char* name;
        const char* left;
        const char* perPage;
        bool templates;
        bool ok;
        const char* message; // null: none
    };
    const Case cases[] = {
        {"accepted", "1.25", "6", false, true, nullptr},
        {"negative margin", "-0.5", "6", false, false, "Margin settings cannot be negative."},
        {"no views per page", "0.5", "0", false, false, "Number of views per printed page must be greater than 0."},
        {"no views per page with templates", "0.5", "0", true, true, nullptr},
    };
    for (const Case& c : cases) {
        app->PrintMargins = {0.5f, 0.5f, 0.5f, 0.5f, 0.2f};
        app->PrintTile = 4;
        app->UseTemplates = false;
        app->PrintOrientation = 2;
        boxes.Clear();
        auto previous = OWL::SetDialogDriver([&](OWL::TDialog& dialog) {
            auto& setup = dynamic_cast<TPageSetupDialog&>(dialog);
            EXPECT_TRUE(setup.ViewsPerPage->IsWindowEnabled()) << c.name;
            EXPECT_FALSE(setup.Templates->IsWindowEnabled()) << c.name;
            dialog.SetDlgItemText(TPageSetupDialog::kLeftId, c.left);
            dialog.SetDlgItemText(TPageSetupDialog::kViewsPerPageId, c.perPage);
            if (c.templates) {
                setup.UseTemplates->Click();
                EXPECT_FALSE(setup.ViewsPerPage->IsWindowEnabled()) << c.name;
                EXPECT_FALSE(setup.Portrait->IsWindowEnabled()) << c.name;
                EXPECT_TRUE(setup.Templates->IsWindowEnabled()) << c.name;
            }
            setup.Portrait->Click();
            dialog.CloseWindow(IDOK); // refused when invalid: the dialog then ends cancelled
        });
        client->CmPageLayout();
        OWL::SetDialogDriver(previous);
        if (c.message) {
            ASSERT_EQ(boxes.Boxes().size(), 1u) << c.name;
            EXPECT_EQ(boxes.Boxes()[0].text, c.message);
            EXPECT_EQ(boxes.Boxes()[0].caption, "Page Layout Error");
        } else {
            EXPECT_TRUE(boxes.Boxes().empty()) << c.name;
        }
        EXPECT_FLOAT_EQ(app->PrintMargins[0], c.ok ? static_cast<float>(std::atof(c.left)) : 0.5f) << c.name;
        // Portrait was clicked; while templates are in use it cannot be.
        EXPECT_EQ(app->PrintOrientation, c.ok && !c.templates ? 1 : 2) << c.name;
        EXPECT_EQ(app->UseTemplates, c.ok && c.templates) << c.name;
        EXPECT_GE(app->PrintTile, 1) << c.name;
    }
}

namespace {

// A view of a mastication analysis that answers to a name, painting its
// upper half red and its lower half blue.
class NamedAnalysisView : public OWL::TWindowView {
public:
    NamedAnalysisView(OWL::TDocument& doc, const char* name) : OWL::TWindowView(doc, nullptr), Name(name) {}
    const char* GetViewName() override { return Name.c_str(); }
    void Paint(OWL::TDC& dc, bool, OWL::TRect&) override { PaintHalves(dc, GetClientRect()); }
    std::string Name;
};

class MasticationPrintAllTest : public PrintAllTest {
protected:
    // A recording of chewing on side `side` (1 left, 2 right) with its
    // analysis.
    TMasticationDocument* Analysis(short side) {
        auto recording = docviewtest::MakeRecording();
        recording->ChewingSide(side);
        auto* doc = new TDataDocument(nullptr);
        doc->AttachData(recording.release());
        return new TMasticationDocument(doc);
    }
    void AddView(TMasticationDocument& analysis, const char* name, int x, int y) {
        auto* view = new NamedAnalysisView(analysis, name);
        auto* child = new CALYRAMDIChild(*client, name, view, false, app.get());
        ASSERT_TRUE(child->Create());
        child->MoveWindow(x, y, 300, 200, true);
        docviewtest::ProcessEvents();
        Children.push_back(child);
    }
};

} // namespace

TEST_F(MasticationPrintAllTest, TheLeftAndRightPatternsAndSummariesPrintFourToAPage) {
    app->PrintTile = 1;
    TMasticationDocument* left = Analysis(1);
    TMasticationDocument* right = Analysis(2);
    ASSERT_TRUE(left->LeftSide());
    ASSERT_FALSE(right->LeftSide());
    // Opened in another order than they stand on the screen.
    AddView(*right, "ACP Summary - Right", 310, 220);
    AddView(*left, "Average Chewing Pattern", 0, 0);
    AddView(*right, "Average Chewing Pattern", 310, 0);
    AddView(*left, "ACP Summary", 0, 220);
    // A view of another kind is not among the four.
    AddView(*left, "Mastication Narrative", 0, 440);

    const auto pages = PrintedPages("print-mastication");
    ASSERT_EQ(pages.size(), 1u);
    const QImage& page = pages[0];
    // Two rows of two, whatever one view per page says.
    EXPECT_GT(RedIn(page, QRect(30, 45, 150, 60)), 5000);
    EXPECT_GT(RedIn(page, QRect(215, 45, 150, 60)), 5000);
    EXPECT_GT(RedIn(page, QRect(30, 310, 150, 60)), 5000);
    EXPECT_GT(RedIn(page, QRect(215, 310, 150, 60)), 5000);

    // Without the right summary the views print as usual, one to a page.
    Children.front()->CloseWindow();
    docviewtest::ProcessEvents();
    const auto plain = OutputDir() / "print-mastication-plain.pdf";
    std::filesystem::remove(plain);
    PrintTo(plain);
    EXPECT_EQ(calytest::RasterisePdf(plain, 50, OutputDir() / "print-mastication-plain").size(), 4u);
}

namespace {

// A view that notes the view-opening commands it is sent.
class CommandLogView : public NamedAnalysisView {
public:
    using NamedAnalysisView::NamedAnalysisView;
    static const OWL::TResponseTable<CommandLogView> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }
    void CmNarrative() { Commands.push_back(213); }
    void Cm3DJawTracker() { Commands.push_back(349); }
    std::vector<UINT> Commands;
};

const OWL::TResponseTable<CommandLogView> CommandLogView::ResponseTable{
    {&OWL::TWindowView::ResponseTable},
    {OWL::OnCommand(213, &CommandLogView::CmNarrative), OWL::OnCommand(349, &CommandLogView::Cm3DJawTracker)}};

TPrintTemplate TemplateOf(const std::string& name, const std::vector<std::string>& regions) {
    TPrintTemplate tpl(name);
    int row = 0;
    for (const std::string& region : regions) {
        tpl.AddRegion(TPrintRegion(region, 1, ++row, 1));
    }
    return tpl;
}

} // namespace

TEST_F(MasticationPrintAllTest, AChewingRecordingPrintsOnTheMasticationTemplate) {
    app->UseTemplates = true;
    // "Jaw" fits the open windows better; a chewing recording still takes
    // the template named "Mastication".
    app->PrintTemplates = {TemplateOf("Jaw", {"Mastication Sweep", "3D Jaw Tracker"}),
                           TemplateOf("Mastication", {"Average Chewing Pattern", "Mastication Narrative"})};
    TMasticationDocument* analysis = Analysis(1);
    auto* sweep = new CommandLogView(*analysis->GetDataDocument(), "Mastication Sweep");
    auto* sweepChild = new CALYRAMDIChild(*client, "Mastication Sweep", sweep, false, app.get());
    ASSERT_TRUE(sweepChild->Create());
    sweepChild->MoveWindow(0, 0, 300, 200, true);
    Children.push_back(sweepChild);
    auto* pattern = new CommandLogView(*analysis, "Average Chewing Pattern");
    auto* patternChild = new CALYRAMDIChild(*client, "Average Chewing Pattern", pattern, false, app.get());
    ASSERT_TRUE(patternChild->Create());
    patternChild->MoveWindow(310, 0, 300, 200, true);
    Children.push_back(patternChild);
    client->ActivateChild(sweepChild);
    docviewtest::ProcessEvents();

    EXPECT_FALSE(PrintedPages("print-mastication-template").empty());
    // The narrative the mastication template needs is asked for (213); the
    // 3D view of the other template (349) is not.
    EXPECT_EQ(sweep->Commands, std::vector<UINT>{213});
    EXPECT_EQ(pattern->Commands, std::vector<UINT>{213});
}
