// The trace information view: the recording's facts and channel table,
// drawn on grey on the screen and printed on white; right clicks correct
// the sample rate or maximum opening, or ask the program to add a view.

#include "tests/docview/core/TestApplication.h"
#include "tests/docview/text/TextTestSupport.h"

#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "docview/DocViewModule.h"
#include "docview/TraceInfoView.h"
#include "platform/owl/Controls.h"
#include "platform/owl/InputDialog.h"
#include "platform/owl/Scroller.h"
#include "platform/win/MessageBox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

using docviewtest::RecordingOptions;

// The application that receives the view's "Add View" command.
class AddViewApp : public OWL::TApplication {
public:
    AddViewApp() : OWL::TApplication("Calyra") {}
    static const OWL::TResponseTable<AddViewApp> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }
    // Counts the command where a real program would open another view, so a test can see that it
    // arrived.
    void CmAddView() { ++AddViews; }
    int AddViews = 0;
};

// The base class's table is chained in, so commands other than CM_ADDVIEW still find
// TApplication's handlers.
const OWL::TResponseTable<AddViewApp> AddViewApp::ResponseTable{
    {&OWL::TApplication::ResponseTable},
    {OWL::OnCommand(clydocvw::CM_ADDVIEW, &AddViewApp::CmAddView)}};

using InfoTemplate = OWL::TDocTemplateT<TDataDocument, TTraceInfoView>;

// Answers input dialogs with the queued texts, pressing OK.
class InputDriver {
public:
    // Installs a callback for dialogs and keeps the one it replaces. The callback captures this
    // object, so it must not stay installed after the object is gone; the destructor puts the
    // previous one back.
    explicit InputDriver(std::vector<std::string> answers) : Answers(std::move(answers)) {
        Previous = OWL::SetDialogDriver([this](OWL::TDialog& dialog) {
            // The title is noted before anything is checked, so a dialog that gets no answer is
            // still seen.
            Titles.push_back(dialog.GetCaption());
            auto* input = dynamic_cast<OWL::TInputDialog*>(&dialog);
            // Returning without a click leaves the dialog unconfirmed, which is how a test
            // cancels.
            if (!input || Answers.empty()) {
                return;
            }
            // Notes the value the dialog offers before the answer replaces it.
            Shown.push_back(input->GetEdit()->GetText());
            input->GetEdit()->SetText(Answers.front().c_str());
            Answers.erase(Answers.begin());
            dynamic_cast<OWL::TButton*>(dialog.GetDlgItemWindow(IDOK))->Click();
        });
    }
    ~InputDriver() { OWL::SetDialogDriver(Previous); }

    // Used up from the front, one for each input dialog that is answered.
    std::vector<std::string> Answers;
    std::vector<std::string> Titles;
    // Holds entries only for answered dialogs, so it can be shorter than Titles.
    std::vector<std::string> Shown;
    OWL::TDialogDriver Previous;
};

// Has its own application instead of the shared fixture's, because AddViewApp must be the one to
// receive the view's command. The tests build recordings in memory, so no data file is read.
class TraceInfoViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The expected lines contain a clock time. Fixing the zone to UTC, with tzset to apply it,
        // makes that time the same on every machine.
        setenv("TZ", "UTC", 1);
        tzset();
        docviewtest::EnsureQtApp();
        app_ = std::make_unique<AddViewApp>();
        frame_ = new OWL::TMDIFrame("Calyra", 0);
        docviewtest::SetMainFrame(*app_, frame_, 1200, 900);
        ASSERT_TRUE(frame_->Create());
    }
    void TearDown() override {
        // The documents go while the application they belong to still exists.
        docviewtest::DeleteDocuments(*app_);
        app_.reset();
        docviewtest::ProcessEvents();
    }
    // Opens a view on a newly made recording and makes doc_ point to its document. A second call
    // in the same test replaces doc_; the earlier document stays until TearDown.
    TTraceInfoView* Open(const RecordingOptions& options, int width = 500, int height = 500) {
        doc_ = new TDataDocument(nullptr);
        // After release() this code no longer owns the recording; the document is handed the bare
        // pointer.
        doc_->AttachData(docviewtest::MakeRecording(options).release());
        doc_->SetTemplate(&template_);
        // Clears the flag after the setup, so that a dirty document later on is the work of the
        // action under test.
        doc_->SetDirty(false);
        auto* view =
            dynamic_cast<TTraceInfoView*>(app_->GetDocManager()->CreateView(*doc_, &template_));
        if (view) {
            texttest::SizeClient(*view, width, height);
            // Paints at once, so that a test can read the back buffer straight after opening.
            view->UpdateWindow();
        }
        return view;
    }
    // The usual recording of these tests: 2000 frames, which at 1000 Hertz last 2.0 seconds, and a
    // gain code of 32, which the channel table shows as "5X".
    static RecordingOptions EightBit() {
        RecordingOptions options;
        options.width = 8;
        options.gainCode = 32;
        options.frames = 2000;
        return options;
    }

    std::unique_ptr<AddViewApp> app_;
    OWL::TMDIFrame* frame_ = nullptr;
    InfoTemplate template_{"Trace Information", "INFO", nullptr, "TRC", 0};
    TDataDocument* doc_ = nullptr;
    docviewtest::AppStringsScope strings_;
};

TEST_F(TraceInfoViewTest, ListsTheRecordingsFactsInOrder) {
    RecordingOptions options = EightBit();
    auto recording = docviewtest::MakeRecording(options);
    recording->DoctorName("Dr. Vance");
    // Side 1 is written as left; the second recording below uses 2 for right.
    recording->ChewingSide(1);
    char bolus[] = "gum";
    recording->BolusType(bolus);
    const std::vector<std::string> expected = {
        "Patient: Test Patient",
        "Recorded on Tuesday, May 14, 2024 at 09:30:00.0 AM",
        "Recorded by Dr. Vance.",
        "Preset: Test trace",
        "Sampled at 1000 Hertz for  2.0 seconds",
        "8-bit data",
        "Description: Clench and open-close test",
        "Mastication: left side chewing , bolus: gum",
    };
    // The order counts as well as the wording, since whole vectors are compared. The two blanks
    // before "2.0" are part of the text.
    EXPECT_EQ(TTraceInfoView::HeaderLines(*recording), expected);

    // Without a doctor, preset, description or chewing side those lines go;
    // without a time stamp the stored date text stands in.
    options.startTime = false;
    options.description = "";
    options.name = "";
    auto bare = docviewtest::MakeRecording(options);
    bare->ChewingSide(2);
    const std::vector<std::string> fewer = {
        "Patient: Test Patient",
        "Recorded on 05/14/2024",
        "Sampled at 1000 Hertz for  2.0 seconds",
        "8-bit data",
        "Mastication: right side chewing , bolus: ",
    };
    // The bolus label stays even when nothing follows it, as long as a chewing side is given.
    EXPECT_EQ(TTraceInfoView::HeaderLines(*bare), fewer);
}

TEST_F(TraceInfoViewTest, TheChannelTableShowsGainsFor8BitDataAndMagnificationsOtherwise) {
    struct Case {
        int width;
        unsigned char gainCode;
        unsigned char magnification;
        const char* header;
        const char* gain;
    };
    // The 8-bit case takes its factor from the gain code and the other two from the magnification.
    // A gain code of 32 gives "5X", a magnification of 4 gives "4X".
    for (const Case& c : {Case{8, 32, 1, "Channel\tAmplification", "5X"},
                          Case{12, 0, 4, "Channel\tMagnification", "4X"},
                          Case{16, 0, 1, "Channel\tMagnification", "1X"}}) {
        RecordingOptions options;
        options.width = c.width;
        options.gainCode = c.gainCode;
        options.magnification = c.magnification;
        options.frames = 500;
        auto recording = docviewtest::MakeRecording(options);
        const std::vector<std::string> lines = TTraceInfoView::ChannelLines(*recording);
        // One heading and one row per channel. This must hold before the rows are indexed below.
        ASSERT_EQ(lines.size(), 1u + recording->NumberOfChannels()) << c.width;
        EXPECT_EQ(lines[0], c.header);
        EXPECT_EQ(lines[1], std::string(recording->ChannelLabel(0)) + "\t" + c.gain);
        // Including the tab in the comparison makes sure that the label ends there.
        EXPECT_EQ(lines.back().substr(0, 5), "RSCM\t");
    }
}

TEST_F(TraceInfoViewTest, PaintsTheLinesOnGreyWithTheTableInColumns) {
    TTraceInfoView* view = Open(EightBit(), 500, 600);
    ASSERT_NE(view, nullptr);
    EXPECT_STREQ(view->GetViewName(), "Trace Information");
    const QImage* image = view->GetBackBuffer();
    ASSERT_NE(image, nullptr);
    docviewtest::SavePng(*image, "trace_info_view.png");
    EXPECT_EQ(image->pixelColor(3, 3), QColor(192, 192, 192));
    RawDataFile& data = *doc_->GetData();
    // The header lines, one table heading and one row per channel. The view is 600 high so that
    // they are all visible, and the count fails if a line wraps.
    const int lines =
        static_cast<int>(TTraceInfoView::HeaderLines(data).size() + 1 + data.NumberOfChannels());
    EXPECT_EQ(texttest::InkLines(*image, QRect(0, 0, 500, 600)), lines);
    // Labels start at x = 10, the gains at the tab stop 100 further on.
    const OWL::TSize content = view->GetContentSize();
    // Makes sure that there is enough text for the split into an upper and a lower part.
    EXPECT_GT(content.cy, 200);
    // The lower part of the text holds only channel rows.
    const int tableTop = content.cy * 6 / 10;
    // Three strips show the columns: x = 0 to 8 is clear left of the labels, 60 to 108 is the gap
    // between the columns, and 110 to 149 must contain ink from the gains.
    EXPECT_EQ(texttest::DarkPixels(*image, QRect(0, tableTop, 9, content.cy - tableTop)), 0);
    EXPECT_EQ(texttest::DarkPixels(*image, QRect(60, tableTop, 49, content.cy - tableTop)), 0);
    EXPECT_GT(texttest::DarkPixels(*image, QRect(110, tableTop, 40, content.cy - tableTop)), 0);
}

TEST_F(TraceInfoViewTest, ATallTableScrollsAndPrintsOnWhite) {
    TTraceInfoView* view = Open(EightBit(), 300, 150);
    ASSERT_NE(view, nullptr);
    // The text is taller than the 150 units of the client area, so there is something to scroll.
    EXPECT_GT(view->Scroller->YRange, 0);
    const QImage page = texttest::PrintPage(*view, "trace_info_print");
    ASSERT_FALSE(page.isNull());
    // The same corner is grey on the screen; on paper the background stays white.
    EXPECT_EQ(page.pixelColor(3, 3), QColor(255, 255, 255));
    EXPECT_GT(texttest::DarkPixels(page, QRect(10, 0, 300, 40)), 0);
}

TEST_F(TraceInfoViewTest, ShiftRightClickChangesTheSampleRateWhenTheNumberIsUsable) {
    struct Case {
        const char* typed;
        unsigned short rate;
    };
    // "0", "fast" and "70000" leave the old rate of 1000. The last does not fit into 16 bits, and
    // the expected 1000 also rules out a cut-off value of 4464.
    for (const Case& c :
         {Case{"500", 500}, Case{"0", 1000}, Case{"fast", 1000}, Case{"70000", 1000}}) {
        TTraceInfoView* view = Open(EightBit());
        ASSERT_NE(view, nullptr);
        // A new driver in each round starts with empty lists, so the count of one title holds for
        // this dialog alone.
        InputDriver driver({c.typed});
        view->EvRButtonUp(MK_SHIFT, OWL::TPoint(20, 20));
        ASSERT_EQ(driver.Titles.size(), 1u);
        EXPECT_EQ(driver.Titles[0], "Change Sample Rate");
        EXPECT_EQ(driver.Shown[0], "1000");
        EXPECT_EQ(doc_->GetData()->SampleRate(), c.rate) << c.typed;
        // Pressing OK marks the document as changed even when the number was refused.
        EXPECT_TRUE(doc_->IsDirty()) << c.typed;
    }
}

TEST_F(TraceInfoViewTest, ControlRightClickChangesTheMaximumOpeningAndCancelChangesNothing) {
    TTraceInfoView* view = Open(EightBit());
    ASSERT_NE(view, nullptr);
    // Sets a known value directly in the recording, so the test can tell that the dialog offers
    // the current one.
    doc_->GetData()->MaximumOpening(42);
    {
        InputDriver driver({"48"});
        view->EvRButtonUp(MK_CONTROL, OWL::TPoint(20, 20));
        ASSERT_EQ(driver.Titles.size(), 1u);
        EXPECT_EQ(driver.Titles[0], "Change Maximum Opening");
        EXPECT_EQ(driver.Shown[0], "42");
    }
    EXPECT_EQ(doc_->GetData()->MaximumOpening(), 48);
    EXPECT_TRUE(doc_->IsDirty());

    // The first dialog left the document dirty. The flag is cleared so that the cancelled one can
    // be judged separately.
    doc_->SetDirty(false);
    {
        InputDriver cancel({}); // the dialog ends without OK
        view->EvRButtonUp(MK_CONTROL, OWL::TPoint(20, 20));
    }
    EXPECT_EQ(doc_->GetData()->MaximumOpening(), 48);
    EXPECT_FALSE(doc_->IsDirty());
}

TEST_F(TraceInfoViewTest, APlainRightClickAsksTheProgramToAddAView) {
    TTraceInfoView* view = Open(EightBit());
    ASSERT_NE(view, nullptr);
    InputDriver driver({});
    view->EvRButtonUp(0, OWL::TPoint(20, 20));
    // The driver notes every dialog's title even with no answers queued, so an empty list means
    // that none was opened.
    EXPECT_TRUE(driver.Titles.empty());
    // The command went from the view to the application exactly once.
    EXPECT_EQ(app_->AddViews, 1);
}

TEST_F(TraceInfoViewTest, ADocumentWithoutARecordingShowsAnEmptyGreyView) {
    // The document says it cannot open its recording; the view stays empty.
    win::MessageBoxRecorder boxes;
    // Made by hand because Open() would attach a recording.
    doc_ = new TDataDocument(nullptr);
    doc_->SetTemplate(&template_);
    auto* view =
        dynamic_cast<TTraceInfoView*>(app_->GetDocManager()->CreateView(*doc_, &template_));
    ASSERT_NE(view, nullptr);
    texttest::SizeClient(*view, 300, 200);
    view->UpdateWindow();
    const QImage* image = view->GetBackBuffer();
    ASSERT_NE(image, nullptr);
    // The grey background lies above the threshold for dark pixels, so 0 means that no text was
    // drawn.
    EXPECT_EQ(texttest::DarkPixels(*image, image->rect()), 0);
    EXPECT_EQ(view->GetContentSize(), OWL::TSize(0, 0));
    // An answer is queued although no dialog is expected; if one did open, its title would show in
    // the list.
    InputDriver driver({"500"});
    view->EvRButtonUp(MK_SHIFT, OWL::TPoint(5, 5));
    EXPECT_TRUE(driver.Titles.empty());
    EXPECT_FALSE(doc_->IsDirty());
    // Stops the test here when there is no box, because the next line reads the first one.
    ASSERT_GT(boxes.Count(), 0u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Unable to open data file.");
}

} // namespace
