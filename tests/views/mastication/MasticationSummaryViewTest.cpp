// The mastication summary page on an analysis with a known pattern: the
// values it shows (whole, with the lateral means read towards the chewing
// side), the donut of the phase shares on screen and on paper, the
// classification line and the Narrative button, the help, the clipboard
// texts, and an analysis without a pattern.

#include "tests/docview/views/ViewTestSteps.h"
#include "tests/docview/views/ViewTestSupport.h"
#include "tests/support/PdfPages.h"
#include "tests/views/mastication/ChewingRecording.h"
#include "tests/views/mastication/AnalysisViewSupport.h"
#include "tests/views/mastication/MasticationTestSupport.h"
#include "tests/views/mastication/PatternTestAnalysis.h"

#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "docview/NarrativeView.h"
#include "image/WindowButton.h"
#include "platform/help/Help.h"
#include "platform/owl/DC.h"
#include "platform/win/MessageBox.h"
#include "views/mastication/MasticationSummaryView.h"
#include "views/mastication/MasticationViewModule.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace {

using viewtest::OpenView;
using viewtest::Redraw;
using viewtest::Enabled;
using chewtest::PatternValues;
using chewtest::TestAnalysis;
using OWL::TColor;
using namespace clychwvw;

// The donut is recognised by these three colours. Red marks the opening phase: its share of the
// coloured pixels is later compared with the mean opening time over the mean cycle time.
const TColor kRed(255, 0, 0);
const TColor kGreen(0, 255, 0);
const TColor kCyan(0, 255, 255);
// SetUp installs this as the summary colour. As it differs from plain white, a pixel of exactly
// this value shows that the setting was used for the page or for the hole of the donut.
const TColor kSummary(255, 250, 205);

// Builds an expected text with the same kind of format the page is compared against. The buffer
// holds 63 characters and longer results would be cut; the longest one used here, 1.5e30 with one
// decimal, has 33.
std::string Fixed(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Splits a text in which every field, the last one too, is closed by a tab. "a\tb\t" gives two
// fields and an empty text gives none. "a\tb" gives just "a", and the check below the loop then
// fails because one character is left over.
std::vector<std::string> Fields(const std::string& text) {
    std::vector<std::string> fields;
    std::size_t from = 0;
    // The body moves `from` past the tab before the loop expression searches again, so two tabs in
    // a row give an empty field and the positions of the later fields stay right.
    for (std::size_t tab = text.find('\t'); tab != std::string::npos; tab = text.find('\t', from)) {
        fields.push_back(text.substr(from, tab - from));
        from = tab + 1;
    }
    EXPECT_EQ(from, text.size()) << "the last field ends with a tab";
    return fields;
}

// Compares for exact equality, so a pixel blended with its neighbour at the edge of a slice does
// not count. The size and share checks allow a small tolerance for this reason.
bool IsChartColour(QRgb p) {
    const TColor c(qRed(p), qGreen(p), qBlue(p));
    return c == kRed || c == kGreen || c == kCyan;
}

// The box around the donut's slice colours in an image.
QRect ChartBox(const QImage& image) {
    // A default QRect is null, and uniting it with a pixel's rectangle gives that rectangle, so
    // the first hit starts the box. Without a hit it stays empty, which is how the tests recognise
    // a missing chart. The scan covers the whole image, so a stray pixel in one of the three
    // colours would widen the box.
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (IsChartColour(image.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// Reads a pixel without its alpha part, so that it can be compared with the TColor constants. The
// coordinates must lie within the image.
TColor At(const QImage& image, int x, int y) {
    const QRgb p = image.pixel(x, y);
    return TColor(qRed(p), qGreen(p), qBlue(p));
}

// Fixture for the page tests. Analysis() has to run before Open(), because Open() dereferences
// analysis_, which is null until then. Screen() and Printout() afterwards turn the open view into
// an image, and Printout() can also give the text of the page.
class MasticationSummaryViewTest : public viewtest::ViewTest {
protected:
    void SetUp() override {
        viewtest::ViewTest::SetUp();
        // Set before a view is opened, so that whatever is painted later can be checked against
        // it.
        SetSummaryColor(kSummary);
        // The narrative template is left unattached here. The narrative test first relies on its
        // absence and then attaches it itself.
        app_->GetDocManager()->AttachTemplate(summaryTemplate_);
    }

    // An analysis of a generated chewing recording on this side (1 left, 2
    // right), with the pattern of `values` unless told otherwise.
    TestAnalysis& Analysis(short side, const PatternValues& values = {}, bool withPattern = true) {
        // Six cycles are generated, and the side is the one setting that differs between callers.
        // The analysis itself is not run: the pattern is put in directly by SetPattern, so the
        // expected numbers come from `values`.
        chewrec::ChewingOptions options;
        options.chewingSide = side;
        options.cycles = 6;
        auto chewing = chewrec::MakeChewingRecording(options);
        char bolus[] = "Gum";
        chewing.recording->BolusType(bolus);
        // The text is the same for both sides. The side shown on the page follows
        // options.chewingSide: an analysis made with side 1 reads "Left" although its description
        // says "right side".
        chewing.recording->Description("Chewing gum, right side");
        // The recording is moved into the document here, so bolus and description have to be set
        // before this line; chewing.recording is empty afterwards.
        recordingDoc_ = docviewtest::NewTraceDocument(std::move(chewing.recording));
        // Each call makes a new document and a new analysis and points the two members at them. A
        // reference returned by an earlier call therefore no longer names the analysis that Open()
        // will show.
        analysis_ = new TestAnalysis(recordingDoc_);
        if (withPattern)
            analysis_->SetPattern(values);
        return *analysis_;
    }

    // Shows the analysis made last by Analysis(). The default size leaves room for the whole
    // donut; callers check the result for null before they use it.
    TMasticationSummaryView* Open(int width = 1000, int height = 700) {
        return OpenView<TMasticationSummaryView>(*app_, *analysis_, summaryTemplate_, width, height);
    }

    // The image is saved before it is returned, so the picture is there to look at even when a
    // later check on it fails.
    QImage Screen(TMasticationSummaryView& view, const std::string& png) {
        const QImage image = Redraw(view);
        chewtest::SavePng(image, png);
        return image;
    }

    // Prints the page under the view's title and returns its image. When `text` is given it
    // receives the words of the page, which lets a test search for values without reading pixels.
    QImage Printout(TMasticationSummaryView& view, const std::string& name, std::string* text = nullptr) {
        return chewtest::Printout(view, "ACP Summary", name, text);
    }

    using SummaryTemplate = OWL::TDocTemplateT<TMasticationDocument, TMasticationSummaryView>;
    // Both templates are handed to the document manager by reference, so they are members and live
    // as long as the fixture rather than as long as one function.
    SummaryTemplate summaryTemplate_{"ACP Summary", "ACPSUM", nullptr, nullptr, OWL::dtHidden};
    OWL::TDocTemplateT<TMasticationDocument, TNarrativeView> narrativeTemplate_{
        "Mastication Narrative", "CHWNAR", nullptr, nullptr, OWL::dtHidden};
    // Plain pointers that Analysis() overwrites; the fixture itself does not delete what they
    // point to.
    TDataDocument* recordingDoc_ = nullptr;
    TestAnalysis* analysis_ = nullptr;
    // Records message boxes from the start of a test to its end, so the count runs on across
    // steps: the help test expects 1, then 2, then still 2.
    win::MessageBoxRecorder boxes_;
};

// Runs the same values once for each chewing side, so that only the sign of the lateral means may
// change. The five lateral positions average -12.34: the left side shows "-12.3", the right side,
// with the sign turned, "12.3". Expected texts are formatted from the analysis and compared as
// strings, so rounding and width are checked as well.
TEST_F(MasticationSummaryViewTest, ValuesAreShownWholeAndLateralMeansReadTowardsTheChewingSide) {
    PatternValues values;
    // Means that need five characters or more: they are never cut.
    values.tcpLateral = {-12.3, -12.4, -12.35, -12.3, -12.35};
    // "%4.1f" asks for at least four characters and does not limit the length, so this comes out
    // as the five characters "263.5".
    values.frontalOpening = 263.5;
    values.horizontalClosing = 1.5e30; // far longer than any fixed field
    struct Case {
        short side;
        const char* name;
        double lateralSign;
    };
    // Every pass makes a fresh analysis and view; `c.name` tells in a failure message which side
    // was being checked.
    for (const Case& c : {Case{1, "left", 1.0}, Case{2, "right", -1.0}}) {
        TestAnalysis& a = Analysis(c.side, values);
        ASSERT_EQ(a.LeftSide(), c.side == 1);
        TMasticationSummaryView* view = Open();
        ASSERT_NE(view, nullptr);
        const auto& t = view->Values();
        const double tcpMean = a.TCPLateral()->Mean();
        // Index 2 is the lateral row and column 0 its mean. The sign factor is applied before
        // formatting, because a minus sign also takes one of the characters of the field.
        EXPECT_EQ(t.TerminalPosition[2][0], Fixed("%4.1f", c.lateralSign * tcpMean)) << c.name;
        // A standard deviation is a spread and has no direction, so the sign factor must not reach
        // it on either side.
        EXPECT_EQ(t.TerminalPosition[2][1], Fixed("%4.1f", a.TCPLateral()->StandardDeviation()))
            << c.name;
        if (c.side == 1)
            EXPECT_EQ(t.TerminalPosition[2][0], "-12.3");
        else
            EXPECT_EQ(t.TerminalPosition[2][0], "12.3");
        // The turning point is the pattern's middle point.
        const int tp = a.ACPLateral()->NumberOfPoints() / 2;
        EXPECT_EQ(t.TurningPoint[2][0], Fixed("%4.1f", c.lateralSign * a.ACPLateral()->Mean(tp)))
            << c.name;
        EXPECT_EQ(t.TurningPoint[2][1], Fixed("%4.1f", a.ACPLateral()->SD(tp))) << c.name;
        // Index 0 is the vertical row. It is compared without the sign factor: turning it for the
        // right side too would mix up opening and closing.
        EXPECT_EQ(t.TurningPoint[0][0], Fixed("%4.1f", a.ACPVertical()->Mean(tp))) << c.name;
        // Timing, angles and velocities as the document gives them.
        EXPECT_EQ(t.Timing[0][0], Fixed("%4.1f", a.OpeningTimes()->Mean()));
        // In the timing table the first index is the row, with the opening phase at 0 and the
        // whole cycle at 3; the second is 0 for the mean and 1 for the standard deviation.
        EXPECT_EQ(t.Timing[3][1], Fixed("%4.1f", a.CycleTimes()->StandardDeviation()));
        EXPECT_EQ(t.Angles[0], "263.5");
        // The order of the angles is frontal opening, horizontal opening, frontal closing,
        // horizontal closing, so frontal and horizontal values alternate.
        EXPECT_EQ(t.Angles[1], Fixed("%4.1f", values.horizontalOpening));
        EXPECT_EQ(t.Angles[2], Fixed("%4.1f", values.frontalClosing));
        EXPECT_EQ(t.Angles[3], Fixed("%4.1f", 1.5e30));
        // 1.5e30 written out has 31 digits before the point; the point and one decimal make 33
        // characters. A shorter text would mean that the value had been cut.
        EXPECT_EQ(t.Angles[3].size(), 33u);
        // Velocities use a wider field than the other values: 98.7 becomes six characters with two
        // leading blanks, so the comparison also depends on the padding.
        EXPECT_EQ(t.Velocities[1], Fixed("%6.1f", a.MaxClosingVelocity()));
        // The list names cycle 8 although the recording was generated with six, so it comes from
        // the pattern that was put in and not from a count of the recorded cycles.
        EXPECT_EQ(t.SelectedCycles, "2,3,5,6,8");
        EXPECT_EQ(t.ChewingSide, c.side == 1 ? "Left" : "Right");
        EXPECT_EQ(t.BolusType, "Gum");

        // The printed page says the same.
        std::string text;
        // The side is part of the name, so the printout of the second pass does not replace that
        // of the first.
        Printout(*view, std::string("acp-summary-values-") + c.name, &text);
        for (const std::string& expected :
             {t.TerminalPosition[2][0], std::string("263.5"), std::string("2,3,5,6,8"),
              std::string("Chewing gum, right side"),
              std::string("See References for Normal Values")}) {
            EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
        }
        // A mean or deviation that could not be computed would be printed as "nan"; searching the
        // whole page finds it in whichever field it stands.
        EXPECT_EQ(text.find("nan"), std::string::npos);
    }
}

// Finds the donut by its colours, then checks its size, its hole, the slice at the bottom and the
// share of red. The phase times are the same for both sides; what differs is the slice that starts
// at the bottom: red for the right side and cyan for the left.
TEST_F(MasticationSummaryViewTest, TheDonutSharesTheCycleFromTheChewingSide) {
    struct Case {
        short side;
        const char* png;
        TColor first; // the slice that starts straight down
    };
    for (const Case& c :
         {Case{2, "acp-summary-right.png", kRed}, Case{1, "acp-summary-left.png", kCyan}}) {
        Analysis(c.side);
        TMasticationSummaryView* view = Open();
        ASSERT_NE(view, nullptr);
        const QImage image = Screen(*view, c.png);
        const QRect box = ChartBox(image);
        ASSERT_FALSE(box.isEmpty()) << c.png;
        // Width and height have the same target, so an oval fails as well as a wrong size. The
        // tolerance of 3 pixels accepts 122 to 128.
        EXPECT_NEAR(box.width(), 125, 3) << c.png;
        EXPECT_NEAR(box.height(), 125, 3) << c.png;
        const QPoint centre = box.center();
        // The hole in the summary colour; the page around it too.
        EXPECT_EQ(At(image, centre.x(), centre.y()), kSummary) << c.png;
        EXPECT_EQ(At(image, image.width() - 3, image.height() - 3), kSummary) << c.png;
        // The first slice starts straight down and runs towards the right.
        EXPECT_EQ(At(image, centre.x() + 6, box.bottom() - 8), c.first) << c.png;
        // Each slice's share of the ring is its phase's share of the cycle.
        const double opening = analysis_->OpeningTimes()->Mean();
        const double cycle = analysis_->CycleTimes()->Mean();
        // Counts pixels instead of measuring angles: in a ring of even width the area of a slice
        // is proportional to its angle. With an opening of 300 ms in a cycle of 750 ms the share
        // is 0.4, and 0.37 to 0.43 is accepted.
        int red = 0;
        int ring = 0;
        for (int y = box.top(); y <= box.bottom(); ++y) {
            for (int x = box.left(); x <= box.right(); ++x) {
                const QRgb p = image.pixel(x, y);
                ring += IsChartColour(p) ? 1 : 0;
                red += At(image, x, y) == kRed ? 1 : 0;
            }
        }
        // The cast keeps the division from being done in integers, where it would give 0. `ring`
        // cannot be 0 here, because the box was found to hold at least one pixel in a chart
        // colour.
        EXPECT_NEAR(static_cast<double>(red) / ring, opening / cycle, 0.03) << c.png;
    }
}

// Printing differs from the screen in two ways that are checked here: the page has no coloured
// background, and the strip kept free for the buttons is left out. The height of the Help button
// serves as the measure of that strip.
TEST_F(MasticationSummaryViewTest, OnPaperThePageStartsAtTheTopWithoutBackground) {
    Analysis(2);
    TMasticationSummaryView* view = Open();
    ASSERT_NE(view, nullptr);
    const QImage page = Printout(*view, "acp-summary-paper");
    // No background: the page is white away from the text and the chart.
    // No room for the buttons: the first line of text lies within the top
    // few units, where the screen keeps the buttons.
    ASSERT_NO_FATAL_FAILURE(chewtest::ExpectPageStartsAtTheTop(
        page, view->GetHelpButton()->GetWindowRect().Height()));
    // The chart is printed, its hole in the summary colour.
    const QRect box = ChartBox(page);
    ASSERT_FALSE(box.isEmpty());
    const QRgb hole = page.pixel(box.center());
    // On screen the colour has to match exactly; on paper each part may differ by 3, so a blue
    // part of 205 accepts 202 to 208.
    EXPECT_NEAR(qRed(hole), kSummary.Red(), 3);
    EXPECT_NEAR(qGreen(hole), kSummary.Green(), 3);
    EXPECT_NEAR(qBlue(hole), kSummary.Blue(), 3);
}

// The page of an analysis without a pattern keeps its labels and leaves the values empty. The
// printed text must hold the message and still hold "Opening Time", while Values() returns empty
// strings and no chart colour appears.
TEST_F(MasticationSummaryViewTest, WithoutAPatternThePageSaysSoAndOffersNothingToCopy) {
    // The third argument skips SetPattern, so the analysis has its recording but no pattern. The
    // values given as the second argument are not used then.
    Analysis(2, {}, false);
    TMasticationSummaryView* view = Open();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->HasPattern());
    EXPECT_TRUE(view->Values().SelectedCycles.empty());
    EXPECT_TRUE(view->Values().Timing[0][0].empty());
    const QImage image = Screen(*view, "acp-summary-empty.png");
    EXPECT_TRUE(ChartBox(image).isEmpty());
    std::string text;
    Printout(*view, "acp-summary-empty", &text);
    EXPECT_NE(text.find("No average chewing pattern"), std::string::npos) << text;
    EXPECT_NE(text.find("Opening Time"), std::string::npos);
    EXPECT_EQ(text.find("nan"), std::string::npos);
    // All three copy commands have to be disabled, the labels too, although the labels themselves
    // are still on the page.
    for (UINT id : {CM_ACPSUM_COPYLABELS, CM_ACPSUM_COPYVALUES, clydocvw::CM_EDITCOPY})
        EXPECT_FALSE(Enabled(*view, id)) << id;
    // The message can reach the view without going through a command, so the disabled commands
    // alone would not stop it. The view has to answer 0 by itself.
    EXPECT_EQ(view->SendMessage(clydocvw::WM_COPYVIEW, 0, 0), 0);
}

// The view is already open and filled when the pattern goes. It must not go on showing values it
// computed earlier, so values, commands and chart are checked before and after.
TEST_F(MasticationSummaryViewTest, APatternRemovedElsewhereEmptiesThePage) {
    Analysis(2);
    TMasticationSummaryView* view = Open();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->Values().Timing[0][0].empty());
    EXPECT_TRUE(Enabled(*view, CM_ACPSUM_COPYVALUES));
    analysis_->DropPattern();
    // DropPattern changes the analysis and the test sends the notification itself; what follows
    // checks the state of the view after it.
    analysis_->NotifyViews(TMasticationDocument::kAnalysisChanged, 0);
    EXPECT_TRUE(view->Values().Timing[0][0].empty());
    EXPECT_FALSE(Enabled(*view, CM_ACPSUM_COPYVALUES));
    EXPECT_TRUE(ChartBox(Screen(*view, "acp-summary-dropped.png")).isEmpty());
}

TEST_F(MasticationSummaryViewTest, PhaseTimesOfZeroDrawAnEmptyCircle) {
    Analysis(2);
    // The series are replaced after SetPattern has filled them and before the view opens, so the
    // view meets zero times from its first computation on. With all three phases at 0 a share
    // would be 0 divided by 0.
    analysis_->OpeningTimesSeries = TestAnalysis::Series({0.0, 0.0});
    analysis_->ClosingTimesSeries = TestAnalysis::Series({0.0, 0.0});
    analysis_->OcclusalTimesSeries = TestAnalysis::Series({0.0, 0.0});
    TMasticationSummaryView* view = Open();
    ASSERT_NE(view, nullptr);
    const QImage image = Screen(*view, "acp-summary-zero-times.png");
    EXPECT_TRUE(ChartBox(image).isEmpty());
    std::string text;
    Printout(*view, "acp-summary-zero-times", &text);
    // In floating-point arithmetic 0/0 gives nan and any other number divided by 0 gives inf. Both
    // words are searched for, since either could come from a share of a cycle without length.
    EXPECT_EQ(text.find("nan"), std::string::npos) << text;
    EXPECT_EQ(text.find("inf"), std::string::npos) << text;
}

// Compares the page before and after classes are set on the analysis. Before, the Narrative
// command and its button are disabled; afterwards both are enabled and a new line pushes the donut
// down. That shift is seen by comparing the top of the two chart boxes.
TEST_F(MasticationSummaryViewTest, ClassifyingAddsItsLineAndEnablesTheNarrativeButton) {
    TestAnalysis& a = Analysis(2);
    TMasticationSummaryView* view = Open();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->IsClassified());
    EXPECT_FALSE(Enabled(*view, CM_ACPSUM_NARRATIVE));
    EXPECT_FALSE(view->GetNarrativeButton()->IsWindowEnabled());
    const QRect before = ChartBox(Screen(*view, "acp-summary-unclassified.png"));

    a.FrontalClass(ClassF2);
    // Two of the five classes are set, and that is enough for the view to count as classified. The
    // three unset ones lie between them in the text, so "F-2" and "CV-1" end up four blanks apart.
    a.ClosingVelocityClass(ClassCV1);
    a.NotifyViews(TMasticationDocument::kAnalysisChanged, 0);
    EXPECT_TRUE(view->IsClassified());
    // Unset classes give empty names between single blanks.
    EXPECT_EQ(view->GetClassificationText(), "F-2    CV-1");
    EXPECT_TRUE(Enabled(*view, CM_ACPSUM_NARRATIVE));
    EXPECT_TRUE(view->GetNarrativeButton()->IsWindowEnabled());
    const QRect after = ChartBox(Screen(*view, "acp-summary-classified.png"));
    // The window as the screen shows it: the Help and Narrative buttons in
    // the room kept above the page.
    const QImage window = view->GetWidget()->grab().toImage();
    chewtest::SavePng(window, "acp-summary-window.png");
    const int buttonHeight = view->GetHelpButton()->GetWindowRect().Height();
    // Both points lie at half the height of a button, one 3 pixels from the left edge and the
    // other 3 pixels past the width of one button. With the two buttons side by side each point
    // falls on one of them; an empty strip would show the summary colour.
    EXPECT_NE(At(window, 3, buttonHeight / 2), kSummary);
    EXPECT_NE(At(window, view->GetNarrativeButton()->GetWindowRect().Width() + 3, buttonHeight / 2),
              kSummary);
    // Everything below the header moved down by the new line.
    EXPECT_GT(after.top(), before.top());
    std::string text;
    Printout(*view, "acp-summary-classified", &text);
    EXPECT_NE(text.find("ACP Classification:"), std::string::npos) << text;
    EXPECT_NE(text.find("F-2"), std::string::npos) << text;
}

// Sets the classes step by step and asks for help after each step. As long as a class is missing a
// message names the graph to click; once all five are set the help opens instead. The order of
// asking is fixed: frontal comes before opening velocity.
TEST_F(MasticationSummaryViewTest, HelpAsksForTheFirstMissingClassThenOpensTheFrontalTopic) {
    TestAnalysis& a = Analysis(2);
    TMasticationSummaryView* view = Open();
    ASSERT_NE(view, nullptr);
    // Collects help requests during the whole test, so the later check can show that neither of
    // the first two calls opened the help.
    HelpRecorder help;
    // Sagittal and horizontal are set first, which leaves frontal as the first gap although both
    // velocity classes are missing as well.
    a.SagittalClass(ClassS1);
    a.HorizontalClass(ClassH2);
    view->CmHelp();
    ASSERT_EQ(boxes_.Count(), 1u);
    EXPECT_EQ(boxes_.Boxes()[0].text, "Click on ACP Frontal graph to classify Frontal Pattern.");
    EXPECT_EQ(boxes_.Boxes()[0].caption, "ACP Pattern Classification");

    // With frontal set, opening and closing velocity are both still missing. The message names
    // opening velocity, the first of the two.
    a.FrontalClass(ClassF3);
    view->CmHelp();
    ASSERT_EQ(boxes_.Count(), 2u);
    EXPECT_EQ(boxes_.Boxes()[1].text,
              "Click on ACP Velocity graph to classify Opening Velocity Pattern.");
    EXPECT_TRUE(help.Requests().empty());

    a.OpeningVelocityClass(ClassOV1);
    a.ClosingVelocityClass(ClassCV2);
    view->CmHelp();
    // The count stays at 2: the call that opens the help shows no message.
    EXPECT_EQ(boxes_.Count(), 2u);
    ASSERT_EQ(help.Requests().size(), 1u);
    EXPECT_EQ(help.Requests()[0].Command, HH_HELP_CONTEXT);
    EXPECT_EQ(help.Requests()[0].Data, 4063u);
}

// Labels and values are two separate texts that belong together by position, so the field at index
// n of one describes the field at index n of the other. Both are split and a choice of positions
// is compared from start to end.
TEST_F(MasticationSummaryViewTest, ClipboardTextsAreThirtySixTabEndedFields) {
    Analysis(1);
    TMasticationSummaryView* view = Open();
    ASSERT_NE(view, nullptr);
    const std::string labels = view->LabelsText();
    const std::string values = view->ValuesText();
    // Without a line break the text pastes as a single row, and the number of fields is then the
    // number of columns.
    EXPECT_EQ(labels.find('\n'), std::string::npos);
    EXPECT_EQ(values.find('\n'), std::string::npos);
    const auto l = Fields(labels);
    const auto v = Fields(values);
    ASSERT_EQ(l.size(), 36u);
    ASSERT_EQ(v.size(), 36u);
    struct Pair {
        std::size_t index;
        const char* label;
        std::string value;
    };
    // The positions follow from the sizes of the tables. Two header fields come first, then four
    // timing rows of two, so the cycle time is at 2 + 3 * 2 = 8. The turning point starts at 10
    // and the terminal position at 16, which puts their lateral means at 14 and 20. Velocities
    // start at 24, angles at 28 and jerk at 32, and its last field is 35.
    const auto& t = view->Values();
    for (const Pair& p :
         {Pair{0, "Chewing Side: ", "Left"}, Pair{1, "Bolus Type: ", "Gum"},
          Pair{2, "Opening", t.Timing[0][0]}, Pair{3, "Opening SD", t.Timing[0][1]},
          Pair{8, "Cycle Time", t.Timing[3][0]}, Pair{14, "TP-LAT", t.TurningPoint[2][0]},
          Pair{20, "TCP-LAT", t.TerminalPosition[2][0]},
          Pair{23, "Max. Lateral Width SD", t.MaxLateralWidth[1]},
          Pair{24, "Max. Open Vel.", t.Velocities[0]},
          Pair{29, "Opening Angle (Horizontal)", t.Angles[1]},
          Pair{35, "Closing Jerk SD", t.Jerk[3]}}) {
        EXPECT_EQ(l[p.index], p.label) << p.index;
        EXPECT_EQ(v[p.index], p.value) << p.index;
    }
}

// Follows the pointer to the narrative view through its whole life: null without a template, set
// by the first click, unchanged by the second, null again once the window closed, and set anew by
// the next click. The number of views on the analysis shows that no second one was made behind the
// pointer.
TEST_F(MasticationSummaryViewTest, TheNarrativeButtonOpensOneNarrativeViewAtATime) {
    TestAnalysis& a = Analysis(2);
    TMasticationSummaryView* view = Open();
    ASSERT_NE(view, nullptr);
    // No template: nothing opens.
    view->OpenNarrativeView();
    EXPECT_EQ(view->GetNarrativeView(), nullptr);

    app_->GetDocManager()->AttachTemplate(narrativeTemplate_);
    const std::size_t before = static_cast<std::size_t>(a.GetViewCount());
    view->SendMessage(WM_COMMAND, CM_ACPSUM_NARRATIVE, 0);
    OWL::TView* narrative = view->GetNarrativeView();
    ASSERT_NE(narrative, nullptr);
    EXPECT_EQ(static_cast<std::size_t>(a.GetViewCount()), before + 1);
    // A second click while it is open does nothing.
    view->SendMessage(WM_COMMAND, CM_ACPSUM_NARRATIVE, 0);
    EXPECT_EQ(view->GetNarrativeView(), narrative);
    EXPECT_EQ(static_cast<std::size_t>(a.GetViewCount()), before + 1);
    // Once it closed, the next click opens a new one.
    auto* window = dynamic_cast<OWL::TWindow*>(narrative);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->GetParentO(), nullptr);
    // The message goes to the parent window and not to the narrative view, so the whole window
    // closes as if the user had closed it.
    window->GetParentO()->SendMessage(WM_CLOSE);
    // Lets a closing that is put off to the event loop finish before the pointer is read.
    docviewtest::ProcessEvents();
    // The summary view has to let go of its pointer here. If it kept it, it would point to a view
    // that is gone, and the next click would be taken for a second click on an open one.
    EXPECT_EQ(view->GetNarrativeView(), nullptr);
    view->SendMessage(WM_COMMAND, CM_ACPSUM_NARRATIVE, 0);
    EXPECT_NE(view->GetNarrativeView(), nullptr);
    a.SetDirty(false);
}

TEST_F(MasticationSummaryViewTest, TheViewNameCarriesTheTitle) {
    TestAnalysis& a = Analysis(2);
    TMasticationSummaryView* view = Open();
    ASSERT_NE(view, nullptr);
    EXPECT_STREQ(view->GetViewName(), "ACP Summary");
    // No notification follows the new title, so the view has to put its name together from the
    // document when it is asked.
    a.SetTitle("After splint");
    EXPECT_STREQ(view->GetViewName(), "ACP Summary - After splint");
}

// Uses an analysis computed from twelve generated cycles instead of one filled in by hand. Exact
// numbers are not known beforehand, so the page is compared with what the analysis itself reports.
TEST_F(MasticationSummaryViewTest, ARealAnalysisOfGeneratedChewingIsSummarised) {
    chewrec::ChewingOptions options;
    options.cycles = 12;
    options.chewingSide = 1;
    auto* analysis = chewtest::AnalysedChewing(options, recordingDoc_);
    ASSERT_TRUE(analysis->HasACP());
    auto* view = OpenView<TMasticationSummaryView>(*app_, *analysis, summaryTemplate_, 1000, 700);
    ASSERT_NE(view, nullptr);
    std::string cycles;
    // Builds the expected list with a comma before every entry but the first. k counts from 1
    // through the cycles of the pattern, while Number() is a cycle's own number, so the list may
    // have gaps such as "2,3,5".
    for (int k = 1; k <= analysis->GetACP()->NumberOfCycles(); ++k)
        cycles += (k > 1 ? "," : "") +
                  std::to_string(analysis->GetACPCycle(static_cast<short>(k)).Number());
    EXPECT_EQ(view->Values().SelectedCycles, cycles);
    EXPECT_EQ(view->Values().Timing[3][0], Fixed("%4.1f", analysis->CycleTimes()->Mean()));
    EXPECT_EQ(view->Values().ChewingSide, "Left");
    const QRect box = ChartBox(Screen(*view, "acp-summary-analysis.png"));
    EXPECT_NEAR(box.width(), 125, 3);
    std::string text;
    const QImage page = Printout(*view, "acp-summary-analysis", &text);
    EXPECT_NE(text.find(cycles), std::string::npos) << text;
    EXPECT_FALSE(ChartBox(page).isEmpty());
    EXPECT_EQ(text.find("nan"), std::string::npos) << text;
    analysis->SetDirty(false);
}

} // namespace
