// The JVA X-Y view on a real window: the plot of a summary's recording with
// a dot for each marked vibration and the arrow of their mean opening, the
// cursors the sweep view moves, the grid setting, the scale, Show Slant,
// quick scans, and slow redraws paced by the event loop and ended by
// Escape. Pictures go to test-output/jva/.

#include "tests/docview/views/ViewTestSteps.h"
#include "tests/docview/views/ViewTestSupport.h"
#include "tests/views/jva/XYTestSupport.h"

#include "docview/DataMarker.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "docview/ViewGridSetting.h"
#include "views/jva/JVASummaryDocument.h"
#include "views/jva/JVAViewModule.h"
#include "views/jva/JVA_XYDataSet.h"
#include "views/jva/JVA_XYGraph.h"
#include "views/jva/JVA_XYView.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using viewtest::OpenView;
using viewtest::TraceDocument;
using jvaxytest::OpeningSpec;
using OWL::TColor;
using OWL::TPoint;

// The pixel margins in the tests, such as 240 to either side of an origin, are fixed numbers that
// don't follow this size, so a smaller view could push the searched boxes off the panels.
constexpr int kWidth = 1000;
constexpr int kHeight = 500;

// Compares the three channels only, so anything else a TColor carries does not make two colours
// differ.
bool SameColour(TColor a, TColor b) {
    return a.Red() == b.Red() && a.Green() == b.Green() && a.Blue() == b.Blue();
}

// Adds nothing but a constructor taking the document and the parent window; the template below is
// instantiated with this type, so Open hands back this class.
class XYViewProbe : public TJVA_XYView {
public:
    explicit XYViewProbe(TJVASummaryDocument& doc, OWL::TWindow* parent = nullptr)
        : TJVA_XYView(doc, parent) {}
};

// Each test builds a summary, adds its marks, and only then opens the view, so the first painting
// already contains them. Results are read partly from the view's data set and partly by counting
// pixels of a colour in its back buffer.
class JVAXYViewTest : public viewtest::ViewTest {
protected:
    void SetUp() override {
        viewtest::ViewTest::SetUp();
        FacesOn(false);
        SpecialLicense(true); // the vertical opening, not the slant
        // Pixels are counted by colour, so the background is pinned to a known colour.
        SetBackgroundColor(TColor::Black);
        app_->GetDocManager()->AttachTemplate(xyTemplate_);
    }
    void TearDown() override {
        // The option lives outside the view, and the tests leave it in different states: true as
        // set above, or false after Show Slant. It is put back to false here whichever it was.
        SpecialLicense(false);
        viewtest::ViewTest::TearDown();
    }

    // A trace document holding the recording, with a summary under it.
    TJVASummaryDocument* NewSummary(const OpeningSpec& spec) {
        auto* trace = TraceDocument(jvaxytest::MakeOpeningRecording(spec), sweepTemplate_);
        // The trace document is passed to the summary's constructor; the tests use the summary
        // through a raw pointer and never delete it themselves.
        return new TJVASummaryDocument(trace);
    }
    // Marks a vibration the way the summary keeps any marked window.
    static TDataMarker* AddMark(TJVASummaryDocument& summary, unsigned start, unsigned length) {
        auto* marker = new TDataMarker(start, length, 0);
        // The cast makes the call resolve among the base class's Mark functions. EXPECT is used
        // because the ASSERT macros return without a value and would not compile in a function
        // that returns a pointer.
        EXPECT_TRUE(static_cast<TSummaryDocument&>(summary).Mark(marker));
        return marker;
    }
    XYViewProbe* Open(TJVASummaryDocument* summary, int width = kWidth, int height = kHeight) {
        return OpenView<XYViewProbe>(*app_, *summary, xyTemplate_, width, height);
    }
    // Returned by value: QImage shares its pixels copy-on-write, so a picture kept from an earlier
    // moment does not change when the view paints again.
    static QImage Picture(const OWL::TWindow& window) { return *window.GetBackBuffer(); }
    // Pixels of the colour within r of a logical point (y up) of the view.
    static int Near(const OWL::TWindow& window, TColor colour, TPoint p, int r = 2) {
        // Image rows count downwards, so y is flipped against the client height. With a height of
        // 500, p = (100, 300) and r = 2 give columns 98 to 102 and rows 198 to 202: a QRect made
        // from two points includes both, hence 25 pixels.
        const int h = window.GetClientRect().Height();
        return Count(window, colour,
                     QRect(QPoint(p.x - r, h - p.y - r), QPoint(p.x + r, h - p.y + r)));
    }
    static int InBox(const OWL::TWindow& window, TColor colour, int left, int bottom, int right,
                     int top) {
        // Here top is the larger logical y and becomes the smaller image row. Both edges are
        // included, so left equal to right searches a single pixel column.
        const int h = window.GetClientRect().Height();
        return Count(window, colour, QRect(QPoint(left, h - top), QPoint(right, h - bottom)));
    }
    static void Command(OWL::TWindow& window, UINT id) {
        window.SendMessage(WM_COMMAND, id, 0);
        // The repaint makes the back buffer show the command's effect before the caller looks at
        // it.
        Repaint(window);
    }
    // Asks the view for a command's state directly, as a menu would, and returns the filled-in
    // enabler with its check mark and enabled flag.
    static OWL::TCommandEnabler Enabler(XYViewProbe& view, UINT id) {
        OWL::TCommandEnabler ce(id);
        view.EvCommandEnable(ce);
        return ce;
    }

    using XYTemplate = OWL::TDocTemplateT<TJVASummaryDocument, XYViewProbe>;
    // As a fixture member it is destroyed only after TearDown has returned, so it still exists
    // while the base class takes its things down.
    XYTemplate xyTemplate_{"JVA XY", "JVA_XY", nullptr, nullptr, OWL::dtHidden};
};

TEST_F(JVAXYViewTest, MarkedVibrationsAreDotsAtTheirCentresWithTheMeanOpeningArrow) {
    const OpeningSpec spec;
    TJVASummaryDocument* summary = NewSummary(spec);
    // One vibration while opening (centre at 1.05 s, 15 mm), one while
    // closing (centre at 1.95 s, 15 mm).
    TDataMarker* opening = AddMark(*summary, 1000, 100);
    TDataMarker* closing = AddMark(*summary, 1900, 100);
    XYViewProbe* view = Open(summary);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->GetGraph(), nullptr);
    docviewtest::SavePngIn("jva", Picture(*view), "xy_view.png");
    EXPECT_STREQ(view->GetViewName(), "X-Y");

    RawDataFile& recording = *summary->GetData();
    TJVA_XYDataSet& data = *view->GetGraph()->GetDataSet();
    TDataChannel* velocity = data.VelocityChannel();
    TDataChannel* frontal = data.FrontalChannel();
    ASSERT_NE(frontal, nullptr);
    double sum = 0.0;
    for (TDataMarker* marker : {opening, closing}) {
        // Half the length past the start: 1000 + 100 / 2 = 1050 and 1900 + 100 / 2 = 1950.
        const unsigned c = marker->GetStart() + marker->GetLength() / 2;
        const double vc = recording.GetEGNChannelValue(1, c);
        EXPECT_NEAR(vc, jvaxytest::OpeningAt(spec, c), 0.05);
        sum += vc;
        // Logical y grows upwards while the opening is plotted downwards, so the millimetres are
        // subtracted from the origin. Both panels share this y, because the opening is the
        // vertical axis of each.
        const int y = static_cast<int>(velocity->Origin().y - velocity->VerticalScale() * vc);
        const TPoint onVelocity(
            static_cast<int>(velocity->Origin().x +
                             recording.Velocity(c, 6) * velocity->HorizontalScale()),
            y);
        const TPoint onFrontal(
            static_cast<int>(frontal->Origin().x +
                             recording.GetEGNChannelValue(3, c) * frontal->HorizontalScale()),
            y);
        // A filled dot 9 pixels across in the vibration's colour.
        EXPECT_GE(Near(*view, marker->GetColor(), onVelocity, 3), 40) << c;
        EXPECT_GE(Near(*view, marker->GetColor(), onFrontal, 3), 40) << c;
    }
    EXPECT_FALSE(SameColour(opening->GetColor(), closing->GetColor()));

    // The mean opening (15 mm) as an arrow at 400 mm/s on the velocity panel.
    const double mean = sum / 2;
    const TPoint vo = velocity->Origin();
    const int x = static_cast<int>(vo.x + 400.0 * velocity->HorizontalScale());
    const int ym = static_cast<int>(vo.y - mean * velocity->VerticalScale());
    // A single column, with 6 pixels left out at either end, must be about 80% arrow. For an arrow
    // 150 pixels long that is (150 - 12) * 8 / 10 = 110 pixels, far more than the grid's dots
    // alone put there.
    EXPECT_GT(InBox(*view, GetGridColor(), x, ym + 6, x, vo.y - 6), (vo.y - ym - 12) * 8 / 10);
    // Its value beside it in the velocity colour.
    EXPECT_GT(InBox(*view, velocity->PlotColor(), x + 2, ym, x + 60, vo.y), 20);
}

TEST_F(JVAXYViewTest, ASummaryWithoutMarksDrawsNoDotsAndNoMeanArrow) {
    TJVASummaryDocument* summary = NewSummary(OpeningSpec{});
    XYViewProbe* view = Open(summary);
    ASSERT_NE(view, nullptr);
    TDataChannel* velocity = view->GetGraph()->GetDataSet()->VelocityChannel();
    const TPoint vo = velocity->Origin();
    const int x = static_cast<int>(vo.x + 400.0 * velocity->HorizontalScale());
    // Only the grid's dots, no arrow, in the arrow's column.
    EXPECT_LT(InBox(*view, GetGridColor(), x, vo.y - 150, x, vo.y - 12), 20);
    // Marker colours that the curves or the grid also use are skipped, since their pixels would be
    // counted without any dot being drawn.
    for (const TColor& colour : TSummaryDocument::MarkerColors) {
        if (!SameColour(colour, velocity->PlotColor()) &&
            !SameColour(colour, GlobalGraphColors()[kColorXYFrontalOpening]) &&
            !SameColour(colour, GlobalGraphColors()[kColorXYFrontalClosing]) &&
            !SameColour(colour, GetGridColor())) {
            // A dot would be at least 40 pixels of its colour.
            EXPECT_LT(Count(*view, colour, QRect(0, 0, kWidth, kHeight)), 10);
        }
    }
}

TEST_F(JVAXYViewTest, AMarkPastTheRecordingsEndIsDrawnAtItsLastSample) {
    // A stored analysis may hold a window beyond a shorter recording.
    const OpeningSpec spec;
    TJVASummaryDocument* summary = NewSummary(spec);
    // The centre would be sample frames + 550, where the recording has nothing to read.
    TDataMarker* mark = AddMark(*summary, spec.frames + 500, 100);
    XYViewProbe* view = Open(summary);
    ASSERT_NE(view, nullptr);
    TDataChannel* velocity = view->GetGraph()->GetDataSet()->VelocityChannel();
    // At the last sample the jaw is closed: the dot sits on the origin.
    EXPECT_GE(Near(*view, mark->GetColor(), velocity->Origin(), 3), 30);
}

TEST_F(JVAXYViewTest, MoveCursorsPutsBothCursorsOnTheSampleAndTakesThemAway) {
    const OpeningSpec spec;
    TJVASummaryDocument* summary = NewSummary(spec);
    XYViewProbe* view = Open(summary);
    ASSERT_NE(view, nullptr);
    TJVA_XYDataSet& data = *view->GetGraph()->GetDataSet();
    // Taken before any cursor is shown; both later comparisons go back to it.
    const QImage before = Picture(*view);

    // At the widest frame the opening equals spec.maxOpening, so the expected y comes from the
    // spec and not from the view's own reading.
    const unsigned widest = jvaxytest::WidestFrame(spec);
    view->MoveCursors(widest);
    TDataChannel* velocity = data.VelocityChannel();
    const int y =
        static_cast<int>(velocity->Origin().y - velocity->VerticalScale() * spec.maxOpening);
    // One pixel of tolerance covers a difference in rounding to whole pixels.
    EXPECT_LE(std::abs(data.VelocityCursor().y - y), 1);
    EXPECT_EQ(data.FrontalCursor().y, data.VelocityCursor().y);
    docviewtest::SavePngIn("jva", Picture(*view), "xy_view_cursors.png");
    const QImage with = Picture(*view);
    const int h = view->GetClientRect().Height();
    // Counts differing pixels in a 25 by 25 window around a logical point, with y flipped as in
    // Near. The point must lie at least 12 pixels inside the picture, or pixel() would be asked
    // for coordinates outside it.
    auto changed = [&](const QImage& a, const QImage& b, TPoint at) {
        int n = 0;
        for (int dx = -12; dx <= 12; ++dx)
            for (int dy = -12; dy <= 12; ++dy)
                n += a.pixel(at.x + dx, h - at.y + dy) != b.pixel(at.x + dx, h - at.y + dy) ? 1 : 0;
        return n;
    };
    // The positions are copied because the next MoveCursors gives the data set new ones, while the
    // old places are still to be checked.
    const TPoint frontalAt = data.FrontalCursor();
    const TPoint velocityAt = data.VelocityCursor();
    EXPECT_GT(changed(before, with, frontalAt), 40);
    EXPECT_GT(changed(before, with, velocityAt), 40);

    // Sample 100 has to plot far enough from the widest point for its cursors to stay out of both
    // windows. Zero changed pixels then means that the curve and grid under the old cursors were
    // restored exactly.
    view->MoveCursors(100);
    const QImage after = Picture(*view);
    EXPECT_EQ(changed(before, after, frontalAt), 0);
    EXPECT_EQ(changed(before, after, velocityAt), 0);
}

TEST_F(JVAXYViewTest, TheGridSettingIsKeptUnderTheViewName) {
    EXPECT_TRUE(clydocvw::ReadViewGridSetting("X-Y", true)); // nothing stored yet
    XYViewProbe* view = Open(NewSummary(OpeningSpec{}));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->GridShown());
    EXPECT_EQ(Enabler(*view, clyjvavw::CM_JVAXY_GRID).GetCheck(), OWL::TCommandEnabler::Checked);
    Command(*view, clyjvavw::CM_JVAXY_GRID);
    EXPECT_FALSE(view->GridShown());
    EXPECT_EQ(Enabler(*view, clyjvavw::CM_JVAXY_GRID).GetCheck(), OWL::TCommandEnabler::Unchecked);
    view->SaveGridSetting();
    // The fallback passed in is true, so a false result can only come from the stored setting.
    EXPECT_FALSE(clydocvw::ReadViewGridSetting("X-Y", true));

    // A second view on a different document starts without the grid, which shows that the setting
    // belongs to the view name and not to the document.
    XYViewProbe* next = Open(NewSummary(OpeningSpec{}));
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(next->GridShown());
}

TEST_F(JVAXYViewTest, ScaleMagnifiesTheOpeningAndLateralButNotTheVelocity) {
    XYViewProbe* view = Open(NewSummary(OpeningSpec{}));
    ASSERT_NE(view, nullptr);
    TJVA_XYDataSet* data = view->GetGraph()->GetDataSet();
    // The scales are copied as numbers, as the command may replace the graph they were read from.
    const double vertical = data->VelocityChannel()->VerticalScale();
    const double lateral = data->FrontalChannel()->HorizontalScale();
    const double speed = data->VelocityChannel()->HorizontalScale();
    EXPECT_EQ(Enabler(*view, clydocvw::CM_VERTICALSCALE1).GetCheck(),
              OWL::TCommandEnabler::Checked);

    Command(*view, clydocvw::CM_VERTICALSCALE2);
    EXPECT_DOUBLE_EQ(view->ViewScale(), 2.0);
    ASSERT_NE(view->GetGraph(), nullptr);
    // Fetched again after the command; the earlier pointer may belong to a data set that no longer
    // exists.
    data = view->GetGraph()->GetDataSet();
    EXPECT_DOUBLE_EQ(data->VelocityChannel()->VerticalScale(), 2 * vertical);
    EXPECT_DOUBLE_EQ(data->FrontalChannel()->VerticalScale(), 2 * vertical);
    EXPECT_DOUBLE_EQ(data->FrontalChannel()->HorizontalScale(), 2 * lateral);
    // Velocity runs along the horizontal axis of its panel and stays at its old scale, so only
    // that panel's vertical axis is magnified.
    EXPECT_DOUBLE_EQ(data->VelocityChannel()->HorizontalScale(), speed);
    EXPECT_EQ(Enabler(*view, clydocvw::CM_VERTICALSCALE2).GetCheck(),
              OWL::TCommandEnabler::Checked);
    EXPECT_EQ(Enabler(*view, clydocvw::CM_VERTICALSCALE1).GetCheck(),
              OWL::TCommandEnabler::Unchecked);
    docviewtest::SavePngIn("jva", Picture(*view), "xy_view_2x.png");
}

TEST_F(JVAXYViewTest, ShowSlantSwitchesTheOptionAndRebuildsThePlot) {
    XYViewProbe* view = Open(NewSummary(OpeningSpec{}));
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->GetGraph()->GetDataSet()->ShowsSlant());
    OWL::TCommandEnabler before = Enabler(*view, clyjvavw::CM_JVAXY_SHOWSLANT);
    EXPECT_TRUE(before.GetEnabled());
    EXPECT_EQ(before.GetCheck(), OWL::TCommandEnabler::Unchecked);

    Command(*view, clyjvavw::CM_JVAXY_SHOWSLANT);
    // The option and the slant are opposites: true plots the vertical opening, false the slant, so
    // switching the slant on turns the option off.
    EXPECT_FALSE(SpecialLicense());
    ASSERT_NE(view->GetGraph(), nullptr);
    EXPECT_TRUE(view->GetGraph()->GetDataSet()->ShowsSlant());
    EXPECT_EQ(Enabler(*view, clyjvavw::CM_JVAXY_SHOWSLANT).GetCheck(),
              OWL::TCommandEnabler::Checked);
    docviewtest::SavePngIn("jva", Picture(*view), "xy_view_slant.png");
}

TEST_F(JVAXYViewTest, AQuickScanShowsOnlyTheVelocityPanelAndNoSlant) {
    OpeningSpec spec;
    spec.quickScan = true;
    TJVASummaryDocument* summary = NewSummary(spec);
    TDataMarker* mark = AddMark(*summary, 1000, 100);
    XYViewProbe* view = Open(summary);
    ASSERT_NE(view, nullptr);
    docviewtest::SavePngIn("jva", Picture(*view), "xy_view_quickscan.png");
    EXPECT_EQ(view->GetGraph()->GetDataSet()->FrontalChannel(), nullptr);
    EXPECT_FALSE(Enabler(*view, clyjvavw::CM_JVAXY_SHOWSLANT).GetEnabled());
    // One dot only: on the velocity panel.
    EXPECT_GE(Count(*view, mark->GetColor(), QRect(0, 0, kWidth, kHeight)), 40);
    // A dot 9 pixels across covers at most 9 * 9 = 81 pixels, so a second dot would exceed this
    // limit.
    EXPECT_LE(Count(*view, mark->GetColor(), QRect(0, 0, kWidth, kHeight)), 81);
}

TEST_F(JVAXYViewTest, SlowRedrawPacesOneDrawingFromTheTimer) {
    OpeningSpec spec;
    spec.frames = 400; // 0.4 s: 3.2 s at 1/8 speed
    TJVASummaryDocument* summary = NewSummary(spec);
    TDataMarker* mark = AddMark(*summary, 120, 20);
    XYViewProbe* view = Open(summary);
    ASSERT_NE(view, nullptr);
    const TColor closing = GlobalGraphColors()[kColorXYFrontalClosing];
    TDataChannel* frontal = view->GetGraph()->GetDataSet()->FrontalChannel();
    const TPoint fo = frontal->Origin();
    // Counts the closing colour below the frontal origin, leaving out the 12 pixels next to it.
    auto closingInk = [&] { return InBox(*view, closing, fo.x - 240, 40, fo.x + 240, fo.y - 12); };
    // Without this, finding no closing ink later could simply mean that the box or the colour was
    // wrong.
    ASSERT_GT(closingInk(), 20); // a whole drawing

    QElapsedTimer clock;
    clock.start();
    Command(*view, clydocvw::CM_SLOW8);
    // The paint came back with the drawing still running: the rest is the timer's.
    EXPECT_TRUE(view->PacedDrawingRunning());
    // The path is drawn in time order, opening first, so no closing ink can be there yet.
    EXPECT_EQ(closingInk(), 0);
    // The vibration's dots wait for the end of the path.
    EXPECT_LT(Count(*view, mark->GetColor(), QRect(0, 0, kWidth, kHeight)), 10);
    // The drawing advances only while events are processed, so the wait has to run the event loop
    // instead of sleeping.
    EXPECT_TRUE(viewtest::WaitFor([&] { return !view->PacedDrawingRunning(); }));
    // Two dots of at least 40 pixels, one on each panel.
    EXPECT_GE(Count(*view, mark->GetColor(), QRect(0, 0, kWidth, kHeight)), 80);
    // Only a lower bound is checked, well under the nominal 3.2 s, so a slow machine does not fail
    // the test.
    EXPECT_GE(clock.elapsed(), 2000); // the closing starts 2 s (1/8 speed) into the drawing
    EXPECT_GT(closingInk(), 20);
    docviewtest::SavePngIn("jva", Picture(*view), "xy_view_slow.png");

    // The paint after it is at full speed again.
    view->Invalidate(true);
    Repaint(*view);
    EXPECT_FALSE(view->PacedDrawingRunning());
    // The slow speed holds for one drawing only; a slowdown of 0 means full speed.
    EXPECT_EQ(view->Slowdown(), 0);
}

TEST_F(JVAXYViewTest, EscapeEndsAPacedDrawingAtOnce) {
    const OpeningSpec spec; // 3 s: 24 s at 1/8 speed
    TJVASummaryDocument* summary = NewSummary(spec);
    XYViewProbe* view = Open(summary);
    ASSERT_NE(view, nullptr);
    Command(*view, clydocvw::CM_SLOW8);
    ASSERT_TRUE(view->PacedDrawingRunning());
    PressKey(*view, Qt::Key_Escape);
    EXPECT_FALSE(view->PacedDrawingRunning());
    // Taken straight after the key, so that a timer step still arriving during the event
    // processing below would show up as a difference.
    const QImage stopped = Picture(*view);
    // Nothing more is drawn afterwards; the arrows finish the picture.
    docviewtest::ProcessEvents();
    EXPECT_EQ(Picture(*view), stopped);
    TDataChannel* frontal = view->GetGraph()->GetDataSet()->FrontalChannel();
    const TPoint fo = frontal->Origin();
    // Escape came before the path reached its closing part, and ending the drawing must not fill
    // in the rest of the curve.
    EXPECT_EQ(InBox(*view, GlobalGraphColors()[kColorXYFrontalClosing], fo.x - 240, 40, fo.x + 240,
                    fo.y - 12),
              0);
    EXPECT_GT(InBox(*view, GetGridColor(), fo.x + 5, 40, fo.x + 240, fo.y - 12), 50);
}

} // namespace
