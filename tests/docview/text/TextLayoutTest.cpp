// The word-wrapping layouts of the text views, drawn on a memory bitmap.

#include "tests/docview/core/Canvas.h"
#include "tests/docview/core/TestRecordings.h"
#include "tests/docview/text/TextTestSupport.h"

#include "docview/TextLayout.h"
#include "platform/owl/GdiObjects.h"

#include <gtest/gtest.h>

namespace {

using docviewtest::Canvas;

// Gives each test a 400 by 300 canvas with a Times New Roman font selected, so that a layout's
// result can be judged by the pixels it draws.
class TextLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        docviewtest::EnsureQtApp();
        canvas_ = std::make_unique<Canvas>(400, 300);
        font_ = std::make_unique<OWL::TFont>("Times New Roman", -14);
        canvas_->DC().SelectObject(*font_);
    }
    void TearDown() override {
        // The font leaves the DC while both still exist. The canvas goes next, and font_ is
        // released last, with the fixture itself.
        canvas_->DC().RestoreFont();
        canvas_.reset();
    }
    // Counts runs of inked rows, so a blank line of text adds nothing to the number.
    int Lines() const { return texttest::InkLines(canvas_->Image(), QRect(0, 0, 400, 300)); }

    std::unique_ptr<Canvas> canvas_;
    std::unique_ptr<OWL::TFont> font_;
};

// One text and the number of inked lines it should give. The name also becomes the test's suffix
// and part of the PNG's name, so it must be unique and use only letters, digits and underscores.
struct BreakCase {
    const char* name;
    const char* text;
    bool narrative; // the narrative layout, else the text window's
    int lines;
};

class LineBreaks : public TextLayoutTest, public ::testing::WithParamInterface<BreakCase> {};

TEST_P(LineBreaks, BreakWhereTheirLayoutSays) {
    const BreakCase& c = GetParam();
    const OWL::TRect rect(0, 0, 400, 300);
    if (c.narrative) {
        // True means that the text fitted into the rectangle; the last argument asks for drawing
        // and not just measuring.
        EXPECT_TRUE(FormatNarrativeText(canvas_->DC(), c.text, rect, true));
    } else {
        FormatTextWindowText(canvas_->DC(), c.text, rect);
    }
    canvas_->SavePng(std::string("layout_") + c.name + ".png");
    EXPECT_EQ(Lines(), c.lines);
}

// The narrative layout breaks at CRLF, while a lone line feed leaves the text on one line. The
// text window breaks at '^' and at neither CRLF nor a lone line feed. "Opening.\r\n\r\nClosing."
// takes three lines but only two have ink.
INSTANTIATE_TEST_SUITE_P(
    Texts, LineBreaks,
    ::testing::Values(BreakCase{"narrative_crlf", "Normal opening.\r\nNo deviation.", true, 2},
                      BreakCase{"narrative_lone_lf", "Normal opening.\nNo deviation.", true, 1},
                      BreakCase{"narrative_tab", "Normal\topening.", true, 1},
                      BreakCase{"narrative_blank_line", "Opening.\r\n\r\nClosing.", true, 2},
                      BreakCase{"window_caret", "Hello^World", false, 2},
                      BreakCase{"window_lone_lf", "Hello\nWorld", false, 1},
                      BreakCase{"window_crlf", "Hello\r\nWorld", false, 1}),
    [](const ::testing::TestParamInfo<BreakCase>& param) { return param.param.name; });

TEST_F(TextLayoutTest, LongTextWrapsInsideTheMargins) {
    const std::string text =
        "The maximum opening was within normal limits and the path of the jaw showed no deviation "
        "to either side during the opening and closing movements that were recorded.";
    const OWL::TRect rect(0, 0, 400, 300);
    ASSERT_TRUE(FormatNarrativeText(canvas_->DC(), text.c_str(), rect, true));
    canvas_->SavePng("layout_wrapped.png");
    // A lower bound is used because the exact number of lines depends on the metrics of the font
    // that is found.
    EXPECT_GE(Lines(), 3);
    // The margin on either side is the width of "TEXT".
    const int margin = canvas_->DC().GetTextExtent("TEXT").cx;
    const QImage image = canvas_->Image();
    // One column is left out beside each margin as tolerance for glyph edges. With a margin of 40
    // the strips checked are x = 0 to 38 and x = 361 to 399.
    EXPECT_EQ(texttest::DarkPixels(image, QRect(0, 0, margin - 1, 300)), 0);
    EXPECT_EQ(texttest::DarkPixels(image, QRect(400 - margin + 1, 0, margin - 1, 300)), 0);
}

TEST_F(TextLayoutTest, FitsOnlyWhenTheLastLineEndsInsideTheRectangle) {
    // Integer arithmetic has to round as the layout does: a text height of 15 gives 45 / 2 = 22,
    // and three lines then end at 10 + 66 = 76.
    const int lineHeight = (3 * canvas_->DC().GetTextExtent("TEXT").cy) / 2;
    const char* text = "One\r\nTwo\r\nThree";
    // Three lines from y = 10 end at 10 + 3 line heights.
    const int bottom = 10 + 3 * lineHeight;
    // The limit is inclusive. With that line height a bottom of 76 still fits and 75 does not.
    EXPECT_TRUE(FormatNarrativeText(canvas_->DC(), text, OWL::TRect(0, 0, 400, bottom), false));
    EXPECT_FALSE(
        FormatNarrativeText(canvas_->DC(), text, OWL::TRect(0, 0, 400, bottom - 1), false));
    // Measuring draws nothing.
    EXPECT_EQ(texttest::DarkPixels(canvas_->Image(), QRect(0, 0, 400, 300)), 0);
}

TEST_F(TextLayoutTest, TextWindowReportsTheLaidOutSize) {
    const int lineHeight = (3 * canvas_->DC().GetTextExtent("SOMETEXT").cy) / 2;
    const OWL::TSize size =
        FormatTextWindowText(canvas_->DC(), "First^Second^Third", OWL::TRect(0, 0, 400, 300));
    // The width reported is the rectangle's, however short the lines are.
    EXPECT_EQ(size.cx, 400);
    EXPECT_EQ(size.cy, 10 + 3 * lineHeight);
    const OWL::TSize empty = FormatTextWindowText(canvas_->DC(), "", OWL::TRect(0, 0, 400, 300));
    // Empty text has no line at all, so only the 10 units above the first line remain.
    EXPECT_EQ(empty.cy, 10);
}

TEST_F(TextLayoutTest, AWordWiderThanTheLineStandsOnItsOwnLine) {
    // A chunk ends after 62 characters: a long word is split there and each
    // piece that does not fit starts a new line.
    const std::string word(100, 'W');
    // Pieces of at most 62 characters cut the 100 letters at least once. "Short" and two pieces
    // then already make three lines.
    const std::string text = "Short " + word + " end";
    // The rectangle is 40 high, too low for three lines, so the result is false. Drawing still
    // goes on below its bottom edge, which is why the count over the whole canvas finds them.
    ASSERT_FALSE(FormatNarrativeText(canvas_->DC(), text.c_str(), OWL::TRect(0, 0, 400, 40), true));
    canvas_->SavePng("layout_long_word.png");
    EXPECT_GE(Lines(), 3);
}

} // namespace
