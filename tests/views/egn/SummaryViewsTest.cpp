// The summary views: the X-Y summary's lines and clipboard texts, the EGN
// summary's table on screen and on paper (text read back from the PDF),
// its directions and clipboard texts.

#include "tests/support/PdfPages.h"
#include "tests/views/egn/EgnTestSupport.h"

#include "data/RecordingHeader.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "platform/owl/DC.h"
#include "platform/win/MessageBox.h"
#include "views/egn/EGNNarrative.h"
#include "views/egn/EGNSummaryDocument.h"
#include "views/egn/EGNSummaryView.h"
#include "views/egn/XYSummaryDocument.h"
#include "views/egn/XYSummaryView.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

using namespace egntest;
using H = RecordingHeader;

namespace {

// The text of a PDF's pages (pdftotext, layout kept).
std::string PdfText(const std::filesystem::path& pdf) {
    // The text goes beside the PDF, with .txt added to its full name.
    const std::filesystem::path txt = pdf.string() + ".txt";
    const std::string command = "pdftotext -layout '" + pdf.string() + "' '" + txt.string() + "'";
    // A failed conversion gives an empty string, which the caller must check before searching the
    // text.
    if (std::system(command.c_str()) != 0) {
        return {};
    }
    std::ifstream in(txt);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Restores the X-Y display options a test changes.
struct DisplayOptions {
    // Sets every option to true rather than to an earlier value, so the tests count on all three
    // being on at the start. As a fixture member it also runs when an assertion ends a test early.
    ~DisplayOptions() {
        DisplayXYVelocity(true);
        DisplayXYHorizontal(true);
        DisplayXYRotations(true);
    }
};

class SummaryViewsTest : public ::testing::Test {
protected:
    void SetUp() override { docviewtest::EnsureQtApp(); }
    TDataDocument& Data(std::unique_ptr<RawDataFile> recording) {
        data_ = std::make_unique<TDataDocument>();
        // The document takes over the released recording. A second call replaces data_ and leaves
        // the reference returned before dangling.
        data_->AttachData(recording.release());
        return *data_;
    }

    docviewtest::AppStringsScope strings_;
    win::MessageBoxRecorder boxes_;
    DisplayOptions options_;
    // Declared last, so it is destroyed first, while the strings, the message recorder and the
    // display options still exist.
    std::unique_ptr<TDataDocument> data_;
};

// Fills the results with values that differ from field to field, apart from the velocities' shared
// size, so a mixed-up line shows in the expected text. The argument decides whether the recording
// has rotation data.
std::unique_ptr<RawDataFile> XYRecording(bool rotations) {
    auto r = MakeJawRecording(true, rotations, 20);
    // A half on purpose: the summary shows 13 and -13, so velocities round away from zero, where
    // printf rounding to even would give 12.
    SetFloat(*r, H::MaxOpeningVelocity, 12.5f);
    SetFloat(*r, H::MaxClosingVelocity, -12.5f);
    SetPosition(*r, H::MaxOpenPosition, 41.0f, 3.5f, -0.5f);
    SetFloat(*r, H::MaximumSlant, 41.2f);
    SetFloat(*r, H::LateralToLeft, 8.0f);
    SetFloat(*r, H::LateralToRight, 7.5f);
    SetFloat(*r, H::MinimumFrontalRotation, -2.0f);
    SetFloat(*r, H::MaximumFrontalRotation, 3.0f);
    SetFloat(*r, H::MinimumHorizontalRotation, -1.0f);
    SetFloat(*r, H::MaximumHorizontalRotation, 4.0f);
    SetFloat(*r, H::MinimumSagittalRotation, -5.0f);
    SetFloat(*r, H::MaximumSagittalRotation, 6.0f);
    r->Description("Open and close");
    return r;
}

TEST_F(SummaryViewsTest, TheXYSummaryListsTheRecordingsResults) {
    auto r = XYRecording(true);
    // Label and value are parted by a tab, and values are padded to four characters, as in " 3.5"
    // beside "41.0". The degree sign is the single byte B0 here, not UTF-8.
    const std::vector<std::string> expected = {
        "Max. Opening Velocity\t13 mm/sec", "Max. Closing Velocity\t-13 mm/sec",
        "Max. Open Position",              "   Vertical\t41.0 mm",
        "   A/P\t 3.5 mm",                  "   Lateral\t-0.5 mm",
        "Max. Slant\t41.2 mm",              "Lateral to Left\t 8.0 mm",
        "Lateral to Right\t 7.5 mm",        "Frontal Rotation",
        "   Minimum\t-2.0\xB0 RU",          "   Maximum\t 3.0\xB0 LU",
        "Horizontal Rotation",             "   Minimum\t-1.0\xB0 LF",
        "   Maximum\t 4.0\xB0 RF",          "Sagittal Rotation",
        "   CW\t-5.0\xB0",                  "   CCW\t 6.0\xB0",
        "",                                "[Note: All measurements are relative to CO]",
        "Open and close"};
    EXPECT_EQ(XYSummaryLines(*r), expected);
    // The same 14 results as the lines, without units or headings. A tab follows each value, the
    // last one too, and the labels below have the same order and number, so the two texts line up
    // as columns.
    EXPECT_EQ(XYSummaryValues(*r), "13\t-13\t41.0\t 3.5\t-0.5\t41.2\t 8.0\t 7.5\t-2.0\t 3.0\t-1.0\t 4.0\t-5.0\t 6.0\t");
    EXPECT_EQ(XYSummaryLabels(*r),
              "Max. Opening Velocity\tMax. Closing Velocity\tMax. Open Vert\tMax. Open AP\tMax. Open Lat\t"
              "Max. Slant\tLateral to Left\tLateral to Right\tMin. Frontal Rotation\tMax. Frontal Rotation\t"
              "Min. Horizontal Rotation\tMax. Horizontal Rotation\tMin. Sagittal Rotation\tMax. Sagittal "
              "Rotation\t");
}

TEST_F(SummaryViewsTest, TheXYDisplayOptionsLeaveOutTheirLines) {
    auto r = XYRecording(true);
    // These options are global, not part of the recording; the fixture's options_ member turns
    // them on again afterwards.
    DisplayXYVelocity(false);
    DisplayXYHorizontal(false);
    DisplayXYRotations(false);
    EXPECT_EQ(XYSummaryValues(*r), "41.0\t 3.5\t-0.5\t41.2\t");
    const auto lines = XYSummaryLines(*r);
    EXPECT_EQ(lines.front(), "Max. Open Position");
    // Of the full 21 lines, 2 velocity, 2 lateral movement and 9 rotation lines drop out. The open
    // position block, the slant, the blank line, the note and the description remain.
    EXPECT_EQ(lines.size(), 8u);
}

TEST_F(SummaryViewsTest, TheRestingBlockShowsSetPositionsOnly) {
    // The rotation option is on, but the recording has no rotation data, so the heading must be
    // missing as well.
    auto r = XYRecording(false);
    SetFlag(*r, H::RestingEGN, true);
    SetFlag(*r, H::TENSPulsePresent, true);
    // Whole degrees with halves rounded away from zero: -2.5 is listed as -3 and 2.5 as 3.
    SetFloat(*r, H::PulseTapFrontalAngle, -2.5f);
    SetFloat(*r, H::PulseTapSagittalAngle, 2.5f);
    SetPosition(*r, H::MarkedOpenPosition, 0.2f, 0.2f, 0.1f); // 0.5: not shown
    // The parts add up to 0.6, just over the open position's 0.5, so this block is listed.
    SetPosition(*r, H::MarkedClosePosition, 0.3f, 0.2f, 0.1f);
    const auto lines = XYSummaryLines(*r);
    auto has = [&lines](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_FALSE(has("Frontal Rotation"));
    EXPECT_TRUE(has("Ave. Pulse Position"));
    EXPECT_TRUE(has("   -3\xB0"));
    EXPECT_TRUE(has("   3\xB0"));
    EXPECT_FALSE(has("Open Position"));
    EXPECT_TRUE(has("Close Position"));
}

TEST_F(SummaryViewsTest, RotationDirectionsFollowSignAndMovement) {
    // A velocity of 0 counts with the positive ones and gives Dwn and Fwd; a negative one gives Up
    // and Bk and swaps the side. A rotation of 0 goes with the negative side for the frontal
    // direction (R-Dwn, L-Up) but with the positive side for the horizontal one (R-Fwd, L-Bk).
    struct Case {
        float rotation;
        float velocity;
        const char* frontal;
        const char* horizontal;
    } cases[] = {
        {2.0f, 10.0f, "L-Dwn", "R-Fwd"}, {-2.0f, 10.0f, "R-Dwn", "L-Fwd"}, {0.0f, 0.0f, "R-Dwn", "R-Fwd"},
        {2.0f, -10.0f, "R-Up", "L-Bk"},  {-2.0f, -10.0f, "L-Up", "R-Bk"},  {0.0f, -1.0f, "L-Up", "L-Bk"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FrontalDirection(c.rotation, c.velocity), c.frontal) << c.rotation << " " << c.velocity;
        EXPECT_EQ(HorizontalDirection(c.rotation, c.velocity), c.horizontal) << c.rotation << " " << c.velocity;
    }
}

// An EGN summary with two windows on a recording with both kinds of data.
class EGNSummaryViewTest : public SummaryViewsTest {
protected:
    void SetUp() override {
        SummaryViewsTest::SetUp();
        auto r = MakeJawRecording(true, true, 200, 30000);
        r->Description("Lateral test");
        TDataDocument& data = Data(std::move(r));
        summary_ = new TEGNSummaryDocument(&data);
        // The windows are marked first and their measurements overwritten afterwards, so the
        // expected texts do not depend on the recording's samples.
        summary_->Mark(10, 20);
        summary_->Mark(100, 20);
        // Window 1 measured with a frontal rotation of 3 degrees, lateral 0.
        auto* first = dynamic_cast<TEGNRecord*>(summary_->GetMark(static_cast<short>(0)));
        first->FrontalRotation = 3.0f;
        first->HorizontalRotation = -1.5f;
        first->Lateral = 0.0f;
        // Exactly halfway in binary, and shown as 12.2: one-decimal values round to even, unlike
        // the whole-number velocities.
        first->Vertical = 12.25f;
        first->AP = 0.0f;
        first->Slant = 12.25f;
        // Negative, so this window's directions read Up and Bk: a frontal 3.0 becomes R-Up and a
        // horizontal -1.5 becomes R-Bk.
        first->Velocity = -40.0f;
        auto* second = dynamic_cast<TEGNRecord*>(summary_->GetMark(static_cast<short>(1)));
        // A positive lateral value is printed with the letter L, as "1.5 mm L".
        second->Lateral = 1.5f;
        second->Velocity = 25.0f;
        view_ = std::make_unique<TEGNSummaryView>(*summary_);
    }
    void TearDown() override {
        // The view was built on *summary_, so it goes before the document that summary belongs to.
        view_.reset();
        SummaryViewsTest::TearDown();
    }
    TEGNSummaryDocument* summary_ = nullptr;
    std::unique_ptr<TEGNSummaryView> view_;
};

TEST_F(EGNSummaryViewTest, TheTableReadsBackFromAPrintout) {
    const std::filesystem::path pdf = OutputFolder() / "egn-summary.pdf";
    {
        // The inner block ends the printing context before the PDF is read back.
        OWL::TPrintDC dc(pdf.string(), 150);
        ASSERT_GT(dc.StartDoc("EGN Summary"), 0);
        ASSERT_GT(dc.StartPage(), 0);
        OWL::TRect rect(0, 0, 1200, 1600);
        // Painted with false, where the screen test passes true; the page's corner must then stay
        // white.
        view_->Paint(dc, false, rect);
        dc.EndPage();
        dc.EndDoc();
    }
    const std::string text = PdfText(pdf);
    // Stops here if the conversion failed, instead of reporting every expected text as missing.
    ASSERT_FALSE(text.empty());
    // The table prints sizes without a sign and leaves the direction to the letters, so -1.5
    // appears as 1.5 with R-Bk. The degree sign is two bytes here because pdftotext writes UTF-8.
    for (const char* expected : {"Window 1", "Window 2", "Diff. Vertical", "Diff. A/P", "Sag. Rot.", "Lateral test",
                                 "12.2 mm", "0.0 mm", "1.5 mm L", "3.0 \xC2\xB0 R-Up", "2.6 mm R-Up", "-40 mm/sec",
                                 "1.5 \xC2\xB0 R-Bk"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }
    // A lateral value of exactly 0 has no side letter.
    EXPECT_EQ(text.find("0.0 mm L"), std::string::npos);
    EXPECT_EQ(text.find("0.0 mm R"), std::string::npos);
    const auto pages = calytest::RasterisePdf(pdf, 50, OutputFolder() / "egn-summary-page");
    ASSERT_EQ(pages.size(), 1u);
    // No summary colour fill on paper.
    EXPECT_EQ(pages[0].pixel(pages[0].width() - 5, pages[0].height() - 5), qRgb(255, 255, 255));
}

TEST_F(EGNSummaryViewTest, OnScreenTheTableSitsOnTheSummaryColour) {
    // The canvas starts white, so the colour found near the bottom right corner must come from the
    // view's own fill.
    docviewtest::Canvas canvas(900, 500, OWL::TColor(255, 255, 255));
    OWL::TRect rect = canvas.Rect();
    view_->Paint(canvas.DC(), true, rect);
    SavePng(canvas, "egn-summary-view.png");
    EXPECT_EQ(canvas.At(890, 490), GetSummaryColor());
    // Ink of the first row label near the top-left, below the header line.
    EXPECT_GT(canvas.CountOther(GetSummaryColor(), QRect(0, 30, 150, 40)), 20);
    EXPECT_GT(view_->GetContentWidth(), 0);
    EXPECT_GT(view_->GetContentHeight(), 0);
}

TEST_F(EGNSummaryViewTest, ClipboardTextsCarryTheFirstWindowAndTheLabels) {
    // Only the first window is copied: the second one's lateral 1.5 and velocity 25 do not appear.
    // Signs are kept here, so the horizontal rotation reads -1.5 and its A/P difference -1.3,
    // where the table prints a direction instead.
    EXPECT_EQ(view_->ValuesText(),
              " 12.2\t 12.2\t 0.0\t 0.0\t -40\t 3.0\t 2.6\t-1.5\t-1.3\t");
    EXPECT_EQ(view_->LabelsText(),
              "Slant\tVertical\tAnt./Post.\tLateral\tVelocity\tFrontal Rotations\tDiff. Vertical\tHorizontal "
              "Rotations\tDiff. A/P\t");
    // Without a first window the labels are empty too, so no heading row is copied without values.
    summary_->UnMarkAll();
    EXPECT_EQ(view_->ValuesText(), "");
    EXPECT_EQ(view_->LabelsText(), "");
}

TEST_F(EGNSummaryViewTest, TheViewNameCarriesTheTitle) {
    EXPECT_STREQ(view_->GetViewName(), "EGN Summary");
    summary_->SetTitle(std::string(200, 'x').c_str());
    // A title of 200 characters does not fit: the name is cut to 119.
    EXPECT_EQ(std::string(view_->GetViewName()).size(), 119u);
    EXPECT_STREQ(TEGNNarrativeView::StaticName(), "EGN Narrative");
}

} // namespace
