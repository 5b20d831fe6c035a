// The JVA summary table view: the averages and every vibration's values
// read back from a printout against the summary's numbers, the mirror
// side's percentages worked out by hand, missing onsets, empty summaries
// and broken values, the limited mark under the column of its side in
// both side orders, the clipboard texts, the Reverse Sides command with
// its per-user setting, and the narrative view it opens once.

#include "tests/docview/core/Canvas.h"
#include "tests/docview/core/WindowPictures.h"
#include "tests/docview/core/TestRecordings.h"
#include "tests/docview/views/ViewTestSupport.h"
#include "tests/views/jva/JVATestSupport.h"
#include "tests/views/jva/SpectraTestSupport.h"

#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "image/WindowButton.h"
#include "platform/owl/Application.h"
#include "platform/owl/Clipboard.h"
#include "platform/owl/DC.h"
#include "platform/owl/Frame.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Registry.h"
#include "shared/RegistryPaths.h"
#include "views/jva/FrequencyView.h"
#include "views/jva/JVASummaryDocument.h"
#include "views/jva/JVASummaryView.h"
#include "views/jva/JVAViewModule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

using jvatest::Burst;
using jvatest::JVARecordingOptions;
using jvatest::JVATrace;
using spectratest::ColourBounds;
using spectratest::CountColour;
using spectratest::PdfText;

namespace {

// The table tests build a recording, mark windows in its summary and put a view on that summary,
// then read the view back as printed text, as painted pixels or through its copy texts and
// commands. The expected numbers come from the same summary and are formatted here, so the tests
// check how values are shown, not how they are calculated. A second fixture runs a whole
// application with a document manager and templates, which the commands that open further views
// need. The mirror switch is shared by the whole process, so both fixtures set it before a test
// and again afterwards.
constexpr unsigned kWindow = 512;
constexpr unsigned kFirstWindow = 4096;
constexpr unsigned kSecondWindow = 8192;
const QRgb kRed = qRgb(255, 0, 0);

// Gives an opaque pixel value that can be compared directly with the pixels of a painted image.
QRgb Rgb(const OWL::TColor& c) {
    return qRgb(c.Red(), c.Green(), c.Blue());
}

using docviewtest::Trimmed;

// The mirrored burst of the test recordings (window 1: a strong left tone
// with a weak copy on the right, both with onsets while the jaw opens),
// and a second window with a tone on the right joint only (no left onset).
JVARecordingOptions TwoVibrations() {
    JVARecordingOptions options = jvatest::MirroredBurst();
    // The burst starts 128 into the second window and runs for 384, so it ends exactly with the
    // window: 128 + 384 = 512. The two windows, from 4096 and from 8192, do not overlap, so each
    // vibration is measured on its own burst.
    options.Bursts.push_back(Burst{8, kSecondWindow + 128, 384, 343.75, 6000.0});
    return options;
}

class JVASummaryViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        docviewtest::EnsureQtApp();
        // The old state has to be read before the switch is turned off, or TearDown would put back
        // the test's own value.
        mirrorQuery_ = MirrorQuery();
        // The mirror state is set by each test itself.
        MirrorQuery(false);
    }
    void TearDown() override {
        // The view goes first because it was built on the summary that is reached through the
        // trace.
        view_.reset();
        trace_.reset();
        MirrorQuery(mirrorQuery_);
    }
    // Can be called several times in one test. Each call replaces both the trace and the view, so
    // a summary reference from an earlier call must not be used after the next one.
    TJVASummaryDocument& Open(const JVARecordingOptions& options,
                              std::initializer_list<unsigned> windows) {
        // The assignment below destroys the previous trace, so the view on its summary has to be
        // gone by then.
        view_.reset();
        trace_ = std::make_unique<JVATrace>(jvatest::MakeJVARecording(options));
        TJVASummaryDocument& summary = trace_->Summary();
        for (unsigned start : windows)
            EXPECT_NE(summary.MarkWindow(start, kWindow), nullptr) << start;
        // The view is built after the windows are marked, so it starts out with all of them.
        // Building it also loads the stored side order into the summary, so a test that needs a
        // certain order sets it after this call.
        view_ = std::make_unique<TJVASummaryView>(summary);
        return summary;
    }
    // Returns all the text of the printed page as one string. A search in it proves that a value
    // is printed somewhere, not in which cell. A failed print is only recorded here and the test
    // goes on, so callers may first assert that the text is not empty.
    std::string Printout(const std::string& name) {
        const std::filesystem::path pdf = jvatest::OutputFolder() / (name + ".pdf");
        EXPECT_TRUE(docviewtest::PrintWindow(*view_, pdf, "JVA Summary", 150,
                                             OWL::TRect(0, 0, 1600, 1200)));
        return PdfText(pdf);
    }
    // Some callers want only the saved picture; the limited tests also measure the returned image.
    QImage Screen(const std::string& png, int width = 1100, int height = 420) {
        const QImage image = docviewtest::PaintedOnWhite(*view_, width, height);
        jvatest::SavePng(image, png);
        return image;
    }
    // Centre (device x) of the red ink to the right of the first
    // vibration's box: its limited marks; -1 when there is none.
    int LimitedCentre(const QImage& image) {
        // The box is found by the colour of the first mark, so this works only when at least one
        // vibration is marked.
        const OWL::TColor colour = trace_->Summary().GetMark(short{0})->GetColor();
        const QRect box = ColourBounds(image, Rgb(colour), image.rect());
        // -2 means that the box itself was not found, as opposed to -1 for a box without a mark.
        // Callers expect a value above 0, which rejects both.
        if (box.isEmpty())
            return -2;
        // The area starts one pixel after the box's left edge and runs to the right edge of the
        // image. With the box at 40 in an image 1100 wide it covers x from 41 to 1099, a width of
        // 1100 - 40 - 1 = 1059.
        const QRect area(box.left() + 1, 0, image.width() - box.left() - 1, image.height());
        const QRect red = ColourBounds(image, kRed, area);
        return red.isEmpty() ? -1 : red.center().x();
    }

    bool mirrorQuery_ = true;
    docviewtest::AppStringsScope strings_;
    // Lasts for the whole test, so a setting stored through one view can be read by the next view
    // that Open builds.
    docviewtest::UserRegistryScope registry_;
    win::MessageBoxRecorder boxes_;
    std::unique_ptr<JVATrace> trace_;
    std::unique_ptr<TJVASummaryView> view_;
};

TEST_F(JVASummaryViewTest, TheTableShowsTheAveragesAndEveryVibration) {
    TJVASummaryDocument& s = Open(TwoVibrations(), {kFirstWindow, kSecondWindow});
    trace_->Data().Description("Opening with clicks");
    // With a mirror state set, the table would print dashes and a percentage for one side, and the
    // checks for their absence at the end would fail.
    s.SetMirrorVibration(JVAMirrorNone);
    ASSERT_EQ(s.NumberOfMarks(), 2);
    const std::string text = Printout("jva-summary-table");
    ASSERT_FALSE(text.empty());
    for (const char* expected :
         {"Average", "Window 1", "Window 2", "Left", "Right", "Opening with clicks"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    for (short i = 0; i < s.NumberOfLabels(); ++i)
        EXPECT_NE(text.find(s.GetLabel(i)), std::string::npos) << i;
    // The averages and each vibration's own values, both joints.
    auto expectValues = [&](auto value, const std::string& what) {
        // The value argument is a callable taking side and index, so the same formats serve the
        // summary's averages and each record. The sides are the indices 0 and 1.
        for (int side = 0; side < 2; ++side) {
            const std::string where = what + " side " + std::to_string(side) + "\n" + text;
            // The format pads with blanks and leaves room for a sign, which the search must not
            // depend on: 12.34 gives " 12.3" and is looked up as "12.3".
            EXPECT_NE(text.find(Trimmed("% 4.1lf", value(side, JVATotalIntegral))),
                      std::string::npos)
                << where;
            EXPECT_NE(text.find(Trimmed("% 4.1lf", value(side, JVAHighIntegral))),
                      std::string::npos)
                << where;
            EXPECT_NE(text.find(Trimmed("% 5.2lf", value(side, JVARatio))), std::string::npos)
                << where;
            EXPECT_NE(text.find(Trimmed("% 4.1lf", value(side, JVAPeakAmplitude))),
                      std::string::npos)
                << where;
            // Frequencies are cut to whole numbers, not rounded: 343.75 is expected as 343.
            EXPECT_NE(text.find(Trimmed("% d", static_cast<int>(value(side, JVAPeakFrequency)))),
                      std::string::npos)
                << where;
            EXPECT_NE(text.find(Trimmed("% d", static_cast<int>(value(side, JVAMedianFrequency)))),
                      std::string::npos)
                << where;
        }
    };
    expectValues(
        [&s](int side, int index) { return s.GetMeasurement(side, static_cast<short>(index)); },
        "average");
    for (short m = 0; m < 2; ++m)
        expectValues([r = s.GetRecord(m)](int side, int index) { return r->GetValue(side, index); },
                     "window " + std::to_string(m + 1));
    // The first window's onsets: its distance and velocity on both joints.
    const TJVARecord& first = *s.GetRecord(0);
    // A negative distance stands for a missing onset, so this makes sure there is a real distance
    // to look for.
    ASSERT_GE(first.GetValue(JVALeftSide, JVAOnsetDistance), 0.0);
    EXPECT_NE(text.find(Trimmed("% 4.1lf", first.GetValue(JVALeftSide, JVAOnsetDistance))),
              std::string::npos);
    EXPECT_NE(text.find(Trimmed("% 4.1lf", first.GetValue(JVALeftSide, JVAOnsetVelocity))),
              std::string::npos);
    EXPECT_NE(text.find(Trimmed("% 4.0lf", s.GetMaxOpening())), std::string::npos);
    // No mirror image: no dashes, no percentages.
    EXPECT_EQ(text.find("---"), std::string::npos);
    // The whole page is searched, so a label or description with a percent sign in it would fail
    // here too.
    EXPECT_EQ(text.find('%'), std::string::npos);
    // The second window has no left onset: nothing stands for it.
    EXPECT_LT(s.GetRecord(1)->GetValue(JVALeftSide, JVAOnsetDistance), 0.0);
    // A missing onset is stored as a negative distance, and -1 printed with one decimal would
    // appear as -1.0.
    EXPECT_EQ(text.find("-1.0"), std::string::npos) << text;
    EXPECT_TRUE(view_->GetNarrativeButton()->IsWindowEnabled());
    Screen("jva-summary-table.png");
}

TEST_F(JVASummaryViewTest, TheMirrorSideShowsItsTotalAsAPercentageOfTheOriginator) {
    // The state names the side the vibration comes from, so the mirror image is on the opposite
    // side: from the right means that the left shows the percentage.
    struct Case {
        int state;
        int mirrorSide;
    } cases[] = {{JVAMirrorFromRight, JVALeftSide}, {JVAMirrorFromLeft, JVARightSide}};
    for (const Case& c : cases) {
        TJVASummaryDocument& s = Open(TwoVibrations(), {kFirstWindow});
        s.SetMirrorVibration(c.state);
        const std::string text = Printout("jva-summary-mirror-" + std::to_string(c.state));
        // Works because the two sides are numbered 0 and 1.
        const int other = 1 - c.mirrorSide;
        // The average: rounded to a whole percent.
        const double own = s.GetMeasurement(c.mirrorSide, JVATotalIntegral);
        const double total = s.GetMeasurement(other, JVATotalIntegral);
        // Guards the division that follows; a total of 0 would give no usable percentage.
        ASSERT_GT(total, 0.0);
        // Adding 0.5 before the cast rounds halves up: 30 of 80 is 37.5, which becomes 38. The
        // window's percentage below is rounded by the print format instead, and the two can differ
        // on an exact half: 36.5 gives 37 here, while printf commonly rounds it to the even 36.
        const int percent = static_cast<int>(100.0 * own / total + 0.5);
        EXPECT_NE(text.find(std::to_string(percent) + "%"), std::string::npos) << percent << "\n"
                                                                               << text;
        // The window: printed with no decimals.
        const TJVARecord& r = *s.GetRecord(0);
        const double windowPercent = 100.0 * r.GetValue(c.mirrorSide, JVATotalIntegral) /
                                     r.GetValue(other, JVATotalIntegral);
        EXPECT_NE(text.find(Trimmed("% 4.0lf", windowPercent) + "%"), std::string::npos) << text;
        // The mirror side's other averages are dashes; the window's are not.
        EXPECT_NE(text.find("---"), std::string::npos);
        EXPECT_NE(text.find(Trimmed("% 4.1lf", r.GetValue(c.mirrorSide, JVAHighIntegral))),
                  std::string::npos);
        Screen("jva-summary-mirror-" + std::to_string(c.state) + ".png");
    }
}

TEST_F(JVASummaryViewTest, EmptyAndBrokenValuesShowNoNumbersThatAreNotThere) {
    // No vibrations, a mirror state and totals of 0: no percentage.
    TJVASummaryDocument& s = Open(TwoVibrations(), {});
    s.SetMirrorVibration(JVAMirrorFromRight);
    std::string text = Printout("jva-summary-empty");
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.find("Average"), std::string::npos);
    // Dividing one zero total by another would give nan, and a missing onset would print as -1.0.
    // "Window" must be absent because no vibration has a row.
    for (const char* absent : {"%", "nan", "inf", "-1.0", "Window"})
        EXPECT_EQ(text.find(absent), std::string::npos) << absent << "\n" << text;
    EXPECT_FALSE(view_->GetNarrativeButton()->IsWindowEnabled());

    // A value that is no number shows as "-".
    TJVASummaryDocument& one = Open(TwoVibrations(), {kFirstWindow});
    one.SetMirrorVibration(JVAMirrorNone);
    // The values are overwritten in the record after the view has been built and before it is
    // printed.
    one.GetRecord(0)->Values(JVALeftSide)[JVAPeakAmplitude] =
        std::numeric_limits<double>::quiet_NaN();
    // The infinity goes into a field that is printed as a whole number. Converting infinity to int
    // is undefined in C++, so this is a different case from the amplitude, which is printed as a
    // floating-point number.
    one.GetRecord(0)->Values(JVALeftSide)[JVAPeakFrequency] =
        std::numeric_limits<double>::infinity();
    text = Printout("jva-summary-broken");
    // The search is case-sensitive, so both spellings that printf can produce are listed.
    for (const char* absent : {"nan", "inf", "NAN", "INF"})
        EXPECT_EQ(text.find(absent), std::string::npos) << absent << "\n" << text;
    EXPECT_EQ(view_->ValuesText().find("nan"), std::string::npos);
}

TEST_F(JVASummaryViewTest, LimitedStandsUnderTheColumnOfItsSideInBothOrders) {
    // Centre of the limited mark for each side and order.
    auto centre = [this](int side, bool reversed) {
        // A new recording for each call, so that a limit set on one side by an earlier call does
        // not carry over.
        TJVASummaryDocument& s = Open(TwoVibrations(), {kFirstWindow});
        s.SetMirrorVibration(JVAMirrorNone);
        s.GetRecord(0)->SetLimited(side, true);
        // Set in both cases, because the view has just loaded the stored order into the summary.
        s.ReverseSides(reversed);
        const QImage image = Screen("jva-summary-limited-" + std::to_string(side) +
                                    (reversed ? "-reversed" : "") + ".png");
        return LimitedCentre(image);
    };
    // Each name gives the side and the place of its column: leftFirst is the left side's mark when
    // the left column comes first.
    const int leftFirst = centre(JVALeftSide, false);
    const int rightSecond = centre(JVARightSide, false);
    const int rightFirst = centre(JVARightSide, true);
    const int leftSecond = centre(JVALeftSide, true);
    for (int x : {leftFirst, rightSecond, rightFirst, leftSecond})
        EXPECT_GT(x, 0);
    // The first column holds the first side, the second the other.
    EXPECT_NEAR(leftFirst, rightFirst, 1);
    EXPECT_NEAR(rightSecond, leftSecond, 1);
    // Without a clear gap the two comparisons above would also hold if all the marks stood in one
    // place.
    EXPECT_GT(rightSecond - leftFirst, 20);

    // Both sides limited: a mark under each column.
    TJVASummaryDocument& s = Open(TwoVibrations(), {kFirstWindow});
    s.SetMirrorVibration(JVAMirrorNone);
    s.GetRecord(0)->SetLimited(JVALeftSide, true);
    s.GetRecord(0)->SetLimited(JVARightSide, true);
    const QImage both = Screen("jva-summary-limited-both.png");
    // LimitedCentre is of no use here: one rectangle encloses both marks, and its centre would lie
    // between the columns. The outer edges are measured instead.
    const QRect box = ColourBounds(both, Rgb(s.GetMark(short{0})->GetColor()), both.rect());
    const QRect area(box.left() + 1, 0, both.width() - box.left() - 1, both.height());
    const QRect red = ColourBounds(both, kRed, area);
    // Each outer edge has to lie at least 10 pixels beyond the centre of its column. With centres
    // at 300 and 400 the red must reach from 290 or less to 410 or more, which a single mark under
    // one column would not do.
    EXPECT_LE(red.left(), leftFirst - 10);
    EXPECT_GE(red.right(), rightSecond + 10);
}

TEST_F(JVASummaryViewTest, TheClipboardGetsTheLeftSideFirstInTabTerminatedFields) {
    TJVASummaryDocument& s = Open(TwoVibrations(), {kFirstWindow, kSecondWindow});
    // Unlike in the printout checks, the padding is kept, because the copied text is compared
    // character by character: 5.0 becomes " 5.0" and a tab.
    auto f = [](const char* format, double value) {
        char text[64];
        std::snprintf(text, sizeof text, format, value);
        return std::string(text) + "\t";
    };
    auto d = [](double value) { return std::to_string(static_cast<int>(value)); };
    std::string values;
    // The left side is index 0, so this loop fixes the expected order as left before right.
    for (int side = 0; side < 2; ++side) {
        auto v = [&s, side](int index) {
            return s.GetMeasurement(side, static_cast<short>(index));
        };
        // The maximum opening belongs to neither side but is repeated in both groups, right after
        // the total.
        values += f("% 4.1f", v(0)) + f("% 4.0f", s.GetMaxOpening()) + f("% 4.1f", v(1)) +
                  f("% 4.1f", v(2)) + f("% 5.2f", v(3)) + f("% 4.1f", v(4));
        // Builds by hand what the format "% d" gives: a blank in place of the plus sign, so 343.75
        // becomes " 343" and -1 stays "-1".
        values += (v(5) >= 0 ? " " : "") + d(v(5)) + "\t" + (v(6) >= 0 ? " " : "") + d(v(6)) + "\t";
        // Index 8 comes before index 7, which matches the labels: velocity first, then distance.
        values += f("% 4.1f", v(8)) + f("% 4.1f", v(7));
    }
    values += f("% 4.0f", s.GetLateralDeflection());
    EXPECT_EQ(view_->ValuesText(), values);
    // The first piece has to be a std::string, since two string literals cannot be joined with +.
    const std::string labels =
        std::string(
            "Left Total Integral\tMax. Opening\tLeft Integral <300Hz\tLeft Integral >300Hz\t") +
        "Left >300/<300 Ratio\tLeft Peak Amplitude\tLeft Peak Frequency\tLeft Med. Frequency\tLeft "
        "Velocity\t" +
        "Left Distance to CO\tRight Total Integral\tMax. Opening\tRight Integral <300Hz\tRight "
        "Integral >300Hz\t" +
        "Right >300/<300 Ratio\tRight Peak Amplitude\tRight Peak Frequency\tRight Med. "
        "Frequency\tRight Velocity\t" +
        "Right Distance to CO\tLat. Deflection\t";
    EXPECT_EQ(view_->LabelsText(), labels);
    // 21 fields on one line.
    EXPECT_EQ(std::count(values.begin(), values.end(), '\t'), 21);
    EXPECT_EQ(values.find('\n'), std::string::npos);

    // The copy commands put the texts on the clipboard, whatever the order.
    s.ReverseSides(true);
    // Runs the command first and opens the clipboard afterwards, since Windows lets only one
    // opener hold it at a time. If no text is there the result is empty, which fails the
    // comparison.
    auto clipboardText = [this](UINT command) {
        EXPECT_TRUE(view_->DispatchCommand(command));
        OWL::TClipboard clipboard(nullptr);
        EXPECT_TRUE(clipboard.IsOpen());
        auto block = static_cast<HGLOBAL>(clipboard.GetClipboardData(CF_TEXT));
        if (!block)
            return std::string();
        // The block belongs to the clipboard, so it is copied while locked and is not freed here.
        std::string text(static_cast<const char*>(::GlobalLock(block)));
        ::GlobalUnlock(block);
        return text;
    };
    EXPECT_EQ(clipboardText(clyjvavw::CM_COPYVALUES), values);
    EXPECT_EQ(clipboardText(clyjvavw::CM_COPYLABELS), labels);
}

TEST_F(JVASummaryViewTest, ReverseSidesSwapsTheOrderForEveryViewAndIsKept) {
    TJVASummaryDocument& s = Open(TwoVibrations(), {kFirstWindow});
    ASSERT_FALSE(s.SidesReversed());
    // A second view of the summary (the summary owns it).
    auto* listener = new viewtest::EventListener(s);
    // The command flips the current order and takes no value; the argument is the state expected
    // afterwards. The lambda uses the view_ member, so after another Open it acts on the new view.
    auto reverse = [this](bool checked) {
        ASSERT_TRUE(view_->DispatchCommand(clyjvavw::CM_REVERSESIDES));
        OWL::TCommandEnabler ce(clyjvavw::CM_REVERSESIDES);
        view_->DispatchCommandEnable(ce);
        EXPECT_EQ(ce.GetCheck(), checked ? 1 : 0);
    };
    // Returns 99 if the key cannot be opened and 98 if the value is missing or not a DWORD, so
    // neither can be mistaken for a stored 0 or 1.
    auto stored = [] {
        HKEY key = nullptr;
        DWORD value = 99;
        if (RegOpenKeyEx(RegistryRoot, (RegistryRootKey + "\\JVA").c_str(), 0, KEY_READ, &key) !=
            ERROR_SUCCESS)
            return value;
        DWORD size = sizeof value;
        DWORD type = 0;
        RegQueryValueEx(key, "Reverse", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
        RegCloseKey(key);
        return type == REG_DWORD ? value : 98;
    };
    reverse(true);
    EXPECT_TRUE(s.SidesReversed());
    EXPECT_EQ(stored(), 1u);
    // One command must reach the other view as exactly one notification.
    EXPECT_EQ(listener->Items(101).size(), 1u);
    const std::string reversedText = Printout("jva-summary-reversed");
    const std::size_t right = reversedText.find("Right");
    ASSERT_NE(right, std::string::npos) << reversedText;
    // Compares where each word first occurs in the text, so the side that is printed first
    // decides.
    EXPECT_LT(right, reversedText.find("Left")) << reversedText;
    Screen("jva-summary-reversed.png");

    // A new summary view reads the setting into its summary.
    TJVASummaryDocument& again = Open(TwoVibrations(), {kFirstWindow});
    EXPECT_TRUE(again.SidesReversed());
    reverse(false);
    EXPECT_EQ(stored(), 0u);
    // This view is built after 0 was stored, which shows that switching back is kept as well as
    // switching on.
    Open(TwoVibrations(), {});
    EXPECT_FALSE(trace_->Summary().SidesReversed());
}

TEST_F(JVASummaryViewTest, TheViewNameCarriesTheTitle) {
    TJVASummaryDocument& s = Open(TwoVibrations(), {});
    EXPECT_STREQ(view_->GetViewName(), "JVA Summary");
    s.SetTitle("Before splint");
    // The name is read without any refresh in between, so it has to follow the title by itself.
    EXPECT_STREQ(view_->GetViewName(), "JVA Summary - Before splint");
    OWL::TCommandEnabler narrative(clyjvavw::CM_JVANARRATIVE);
    view_->DispatchCommandEnable(narrative);
    // With no vibrations marked there is nothing to write a narrative about, so the command is
    // off.
    EXPECT_FALSE(narrative.GetEnabled());
}

// A stand-in for the narrative view, opened by its key.
class NarrativeProbe : public OWL::TWindowView {
public:
    // Document and parent window are the arguments a document template passes when it creates a
    // view.
    NarrativeProbe(TJVASummaryDocument& doc, OWL::TWindow* parent = nullptr)
        : OWL::TWindowView(doc, parent) {}
    static const char* StaticName() { return "JVA Narrative"; }
    const char* GetViewName() override { return StaticName(); }
};

// A stand-in for the mean-frequency view.
class MeansProbe : public OWL::TWindowView {
public:
    MeansProbe(TJVASummaryDocument& doc, OWL::TWindow* parent = nullptr)
        : OWL::TWindowView(doc, parent) {}
    static const char* StaticName() { return "Frequency Means"; }
    const char* GetViewName() override { return StaticName(); }
};

// Runs a real main window and document manager, because the commands tested here open their views
// through registered templates.
class JVASummaryNarrativeTest : public ::testing::Test {
protected:
    void SetUp() override {
        docviewtest::EnsureQtApp();
        MirrorQuery(false);
        app_ = std::make_unique<OWL::TApplication>("Calyra");
        frame_ = new OWL::TMDIFrame("Calyra", 0);
        app_->SetMainWindow(frame_);
        app_->SetDocManager(new OWL::TDocManager(1, app_.get()));
        // The narrative and mean-frequency templates must be attached before a command asks for
        // them.
        app_->GetDocManager()->AttachTemplate(summaryTemplate_);
        app_->GetDocManager()->AttachTemplate(narrativeTemplate_);
        app_->GetDocManager()->AttachTemplate(spectraTemplate_);
        app_->GetDocManager()->AttachTemplate(meansTemplate_);
        ASSERT_TRUE(frame_->Create());
        trace_ = new TDataDocument();
        // The document takes over the recording, so the unique_ptr has to let go of it.
        trace_->AttachData(jvatest::MakeJVARecording(TwoVibrations()).release());
    }
    void TearDown() override {
        // Deleting a document changes the manager's list, so the loop runs over a copy.
        for (OWL::TDocument* doc :
             std::vector<OWL::TDocument*>(app_->GetDocManager()->GetDocList())) {
            doc->SetDirty(false);
            // A summary is created as a child of the trace document. It is only marked as
            // unchanged here, because it is deleted along with its parent.
            for (OWL::TDocument* child : doc->GetChildDocs())
                child->SetDirty(false);
            delete doc;
        }
        // The documents have to be gone before the application and its document manager.
        app_.reset();
        docviewtest::ProcessEvents();
        MirrorQuery(true);
    }
    // Walks the document's chain of views and counts those of the given type. The probes are types
    // of their own, so the summary or spectra view that is also open is not counted.
    template <typename View> int Views(OWL::TDocument& doc) {
        int count = 0;
        for (OWL::TView* view = doc.GetViewList(); view; view = doc.NextView(view))
            count += dynamic_cast<View*>(view) ? 1 : 0;
        return count;
    }
    int NarrativeViews(OWL::TDocument& doc) { return Views<NarrativeProbe>(doc); }

    docviewtest::AppStringsScope strings_;
    docviewtest::UserRegistryScope registry_;
    win::MessageBoxRecorder boxes_;
    std::unique_ptr<OWL::TApplication> app_;
    OWL::TMDIFrame* frame_ = nullptr;
    // The templates are members, so they still exist when TearDown destroys the application whose
    // manager refers to them.
    OWL::TDocTemplateT<TJVASummaryDocument, TJVASummaryView> summaryTemplate_{
        "JVA Summary", "JVASUM", nullptr, "JVA", OWL::dtHidden};
    // The probe is registered under the narrative's key, so the summary view's own command opens
    // it.
    OWL::TDocTemplateT<TJVASummaryDocument, NarrativeProbe> narrativeTemplate_{
        "JVA Narrative", "JVANAR", nullptr, "JVA", OWL::dtHidden};
    OWL::TDocTemplateT<TJVASummaryDocument, TFrequencyView> spectraTemplate_{
        "Spectra", "FFT", nullptr, "FFT", OWL::dtHidden};
    OWL::TDocTemplateT<TJVASummaryDocument, MeansProbe> meansTemplate_{
        "Mean Frequencies", "FFTAVE", nullptr, "INT", OWL::dtHidden};
    TDataDocument* trace_ = nullptr;
};

TEST_F(JVASummaryNarrativeTest, TheNarrativeOpensOnceWhileItIsOpen) {
    auto* summary = new TJVASummaryDocument(trace_);
    ASSERT_NE(summary->MarkWindow(kFirstWindow, kWindow), nullptr);
    // The manager creates the view from the template, so it has the application and frame around
    // it that its commands need.
    auto* view = dynamic_cast<TJVASummaryView*>(
        app_->GetDocManager()->CreateView(*summary, &summaryTemplate_));
    ASSERT_NE(view, nullptr);
    // One vibration: not yet.
    OWL::TCommandEnabler one(clyjvavw::CM_JVANARRATIVE);
    view->DispatchCommandEnable(one);
    EXPECT_FALSE(one.GetEnabled());
    ASSERT_NE(summary->MarkWindow(kSecondWindow, kWindow), nullptr);
    // A new enabler, since the first one still holds the answer given for a single vibration.
    OWL::TCommandEnabler two(clyjvavw::CM_JVANARRATIVE);
    view->DispatchCommandEnable(two);
    EXPECT_TRUE(two.GetEnabled());

    view->CmNarrative();
    ASSERT_EQ(NarrativeViews(*summary), 1);
    auto* narrative = dynamic_cast<NarrativeProbe*>(view->GetNarrativeView());
    ASSERT_NE(narrative, nullptr);
    view->CmNarrative();
    EXPECT_EQ(NarrativeViews(*summary), 1);
    // Closing it lets the command open another.
    delete narrative;
    // The summary view must notice that the narrative is gone; a pointer kept here would refer to
    // a deleted view and block the next command.
    EXPECT_EQ(view->GetNarrativeView(), nullptr);
    view->CmNarrative();
    EXPECT_EQ(NarrativeViews(*summary), 1);
    EXPECT_NE(view->GetNarrativeView(), nullptr);
    // The caption follows the title on a refresh.
    summary->SetTitle("After splint");
    view->RefreshCaption();
    EXPECT_STREQ(view->GetViewName(), "JVA Summary - After splint");
}

TEST_F(JVASummaryNarrativeTest, FrequencyMeansOpensAFurtherViewEachTime) {
    auto* summary = new TJVASummaryDocument(trace_);
    // The spectra view is created while the summary is still empty, and the vibration is marked
    // afterwards.
    auto* spectra = dynamic_cast<TFrequencyView*>(
        app_->GetDocManager()->CreateView(*summary, &spectraTemplate_));
    ASSERT_NE(spectra, nullptr);
    ASSERT_NE(summary->MarkWindow(kFirstWindow, kWindow), nullptr);
    spectra->CmFrequencyMeans();
    spectra->CmFrequencyMeans();
    // Unlike the narrative command, this one does not look for a view that is already open: two
    // calls leave two views.
    EXPECT_EQ(Views<MeansProbe>(*summary), 2);
}

} // namespace
