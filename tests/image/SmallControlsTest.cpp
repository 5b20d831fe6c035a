/*
 * Tests a text tag, a bitmap button and a window button, along with the wrapping of tag text.
 * Messages go in through SendMessage, while painting is checked by giving DrawItem a surface and
 * reading pixels back. Controls are made with new under a parent that owns them, as is the rule in
 * OWL, so no test deletes them. Tests with windows call EnsureQtApp before they create one. The
 * button background source and the dialog driver are global, and a test that replaces one puts the
 * previous one back.
 */
#include "image/BitmapButton.h"
#include "image/TagWindow.h"
#include "image/WindowButton.h"
#include "platform/owl/Dialog.h"
#include "platform/owl/Gdi.h"
#include "tests/image/ImageTestSupport.h"
#include "tests/image/TestBitmaps.h"

#include <gtest/gtest.h>

using imagetest::HostWindow;
using imagetest::Surface;
using testbmp::Rgb;

namespace {

// Every character 10 pixels wide.
int TenEach(const std::string& s) {
    return static_cast<int>(s.size()) * 10;
}

class SmallControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        imagetest::EnsureQtApp();
        host_ = std::make_unique<HostWindow>(400, 300);
        // A fatal failure here makes gtest skip the test body, so tests can use host_ without
        // checking it.
        ASSERT_TRUE(host_->Create());
    }
    void TearDown() override { host_.reset(); }
    std::unique_ptr<HostWindow> host_;
};

// A host that records the keys and mouse moves it is sent.
class RecordingHost : public HostWindow {
public:
    using HostWindow::HostWindow;
    std::vector<UINT> Keys;
    std::vector<OWL::TPoint> Moves;
    void EvKeyDown(UINT key, UINT, UINT) override { Keys.push_back(key); }
    void EvMouseMove(UINT, const OWL::TPoint& point) override { Moves.push_back(point); }
};

// A solid bitmap of one colour.
OWL::TBitmap* Solid(int w, int h, OWL::TColor colour) {
    OWL::TScreenDC screen;
    auto* bitmap = new OWL::TBitmap(screen, w, h);
    OWL::TMemoryDC dc(screen);
    dc.SelectObject(*bitmap);
    dc.FillRect(OWL::TRect(0, 0, w, h), OWL::TBrush(colour));
    // GDI lets a bitmap be selected into only one DC at a time, so it has to leave this one before
    // a user of the result can select it.
    dc.RestoreBitmap();
    return bitmap;
}

// A monochrome mask, set (1) in its left half.
OWL::TBitmap* LeftHalfMask(int w, int h) {
    // Rows are padded to whole 16-bit words: a width of 8 gives (8 + 15) / 16 = 1 word, so 2
    // bytes, of which the second stays 0.
    const int stride = ((w + 15) / 16) * 2;
    std::vector<BYTE> bits(static_cast<std::size_t>(stride * h), 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w / 2; ++x) {
            // The leftmost pixel is the highest bit of its byte. For w = 8 the loop sets x = 0 to
            // 3, which gives 0xF0.
            bits[static_cast<std::size_t>(y * stride + x / 8)] |=
                static_cast<BYTE>(0x80 >> (x % 8));
        }
    }
    return new OWL::TBitmap(w, h, 1, 1, bits.data());
}

} // namespace

TEST(TagTextTest, WrapsAtTheWidthAndAtCarets) {
    // At 10 pixels a character, "aaaa " takes 50 and "bbbb " would bring the line to 100, which is
    // not below 96, so the break falls before it; "ccc" then brings the second line to 80 and
    // fits. A chunk of 63 characters is 630 wide and fits nowhere, so a break comes before it even
    // on the empty first line.
    struct Case {
        const char* name;
        std::string text;
        std::string wrapped;
        // The first line counts 10 and each break adds the 14 passed in, so empty text is still 10
        // high.
        int height;
    };
    // Width 100: a line holds chunks while their widths stay below 96.
    const std::vector<Case> cases = {
        {"one short line", "abc def", "abc def", 10},
        {"caret breaks", "abc^def", "abc\ndef", 10 + 14},
        {"two carets", "a^b^c", "a\nb\nc", 10 + 28},
        {"wraps before the chunk that does not fit", "aaaa bbbb ccc", "aaaa \nbbbb ccc", 24},
        {"line feed is dropped without a break", "ab\ncd", "abcd", 10},
        {"tab becomes a space", "ab\tcd", "ab cd", 10},
        {"chunks are at most 63 characters", std::string(70, 'x'),
         "\n" + std::string(63, 'x') + "\n" + std::string(7, 'x'), 10 + 28},
        {"empty", "", "", 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto out = clydib::WrapTagText(c.text, 100, 14, TenEach);
        EXPECT_EQ(out.text, c.wrapped);
        EXPECT_EQ(out.size, OWL::TSize(100, c.height));
    }
}

TEST_F(SmallControlsTest, ShortTagIsAsWideAsItsTextAndOneLineHigh) {
    // Tags sit on child windows (views, picture windows).
    auto* parent = new OWL::TWindow(host_.get(), "Picture");
    parent->Attr.X = 15;
    parent->Attr.Y = 25;
    parent->Attr.W = 300;
    parent->Attr.H = 200;
    ASSERT_TRUE(parent->Create());
    OWL::TPoint at(30, 40);
    auto* tag = new TTagWindow(parent, "Left molar", at);
    EXPECT_EQ(tag->Attr.Style & (WS_POPUP | WS_DISABLED), WS_POPUP | WS_DISABLED);
    ASSERT_TRUE(tag->Create());
    EXPECT_FALSE(tag->Attr.Style & WS_DISABLED);
    tag->UpdateWindow();
    imagetest::ProcessEvents();
    tag->UpdateWindow();

    OWL::TScreenDC dc;
    OWL::TFont font("Arial", -12, 0, 0, 0, FW_NORMAL);
    dc.SelectObject(font);
    const int textWidth = dc.GetTextExtent("Left molar").cx;
    const int lineHeight = dc.GetTextExtent("SOMETEXT").cy;
    // font is declared after dc and so destroyed first; it has to leave the DC before that.
    dc.RestoreFont();

    EXPECT_EQ(tag->GetClientRect().Size(), OWL::TSize(textWidth + 10, 22));
    EXPECT_EQ(tag->GetWindowRect().TopLeft(), parent->GetWindowRect().TopLeft() + at);
    imagetest::SaveWindowPng(*tag, "tag.png");

    OWL::TPoint at2(0, 0);
    auto* twoLines = new TTagWindow(parent, "Left^molar", at2);
    ASSERT_TRUE(twoLines->Create());
    twoLines->UpdateWindow();
    imagetest::ProcessEvents();
    twoLines->UpdateWindow();
    // The first line has the fixed height of 22, and the caret adds one measured line height.
    EXPECT_EQ(twoLines->GetClientRect().Height(), 22 + lineHeight);
}

TEST(TagMouseTest, MovesBeyondTheCornerGoToTheParent) {
    imagetest::EnsureQtApp();
    RecordingHost host(400, 300);
    ASSERT_TRUE(host.Create());
    OWL::TPoint at(50, 60);
    auto* tag = new TTagWindow(&host, "Tag", at);
    ASSERT_TRUE(tag->Create());
    tag->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(3, 4));
    imagetest::ProcessEvents();
    EXPECT_TRUE(host.Moves.empty());
    tag->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 2));
    imagetest::ProcessEvents();
    ASSERT_EQ(host.Moves.size(), 1u);
    // In the parent's client coordinates: the tag sits at the point.
    OWL::TPoint expected(5, 2);
    // Converts the point in place, from the tag's client area to the host's.
    tag->MapWindowPoints(host.GetHandle(), &expected, 1);
    EXPECT_EQ(host.Moves[0], expected);
}

TEST_F(SmallControlsTest, BitmapButtonWithoutPressedOrFocusedImagesShowsTheNormalOne) {
    auto* button = new TBitmapButton(host_.get(), 300, Solid(8, 6, OWL::TColor(200, 0, 0)), nullptr,
                                     nullptr, nullptr, nullptr, nullptr, 10, 10, 8, 6);
    EXPECT_EQ(button->Attr.Style & BS_TYPEMASK, BS_OWNERDRAW);
    EXPECT_FALSE(button->Attr.Style & WS_TABSTOP);
    EXPECT_FALSE(button->IsTransferEnabled());
    MEASUREITEMSTRUCT measure;
    button->MeasureItem(measure);
    EXPECT_EQ(measure.itemWidth, 8u);
    EXPECT_EQ(measure.itemHeight, 6u);

    for (UINT action : {ODA_DRAWENTIRE, ODA_FOCUS, ODA_SELECT}) {
        for (UINT state : {0u, ODS_FOCUS, ODS_SELECTED}) {
            Surface surface(20, 20);
            DRAWITEMSTRUCT draw;
            draw.CtlType = ODT_BUTTON;
            draw.itemAction = action;
            draw.itemState = state;
            draw.hDC = surface.Handle();
            // Right and bottom edges are excluded, so this is 8 by 6: (9, 8) is the last painted
            // pixel, and (10, 9) has to keep the surface's own colour.
            draw.rcItem = RECT{2, 3, 10, 9};
            button->DrawItem(draw);
            EXPECT_EQ(surface.Pixel(2, 3), Rgb(200, 0, 0)) << action << "/" << state;
            EXPECT_EQ(surface.Pixel(9, 8), Rgb(200, 0, 0));
            EXPECT_EQ(surface.Pixel(10, 9), Rgb(1, 2, 3));
        }
    }
}

TEST_F(SmallControlsTest, BitmapButtonPicksTheImageByStateAndMasksWithTheBackground) {
    const auto previous = clydib::SetButtonBackgroundSource([] { return OWL::TColor(0, 0, 90); });
    auto* button = new TBitmapButton(
        host_.get(), 301, Solid(8, 4, OWL::TColor(200, 0, 0)), Solid(8, 4, OWL::TColor(0, 200, 0)),
        Solid(8, 4, OWL::TColor(0, 0, 200)), nullptr, LeftHalfMask(8, 4), nullptr, 0, 0, 8, 4);
    // The action counts before the state. Drawing everything shows the normal image even with
    // ODS_SELECTED, a focus action goes by ODS_FOCUS, and a select action without ODS_SELECTED, as
    // on release, shows the focused image.
    struct Case {
        UINT action;
        UINT state;
        std::uint32_t left;
        std::uint32_t right;
    };
    const std::vector<Case> cases = {
        {ODA_DRAWENTIRE, ODS_SELECTED, Rgb(200, 0, 0), Rgb(200, 0, 0)},
        {ODA_FOCUS, ODS_FOCUS, Rgb(0, 0, 200), Rgb(0, 0, 200)},
        {ODA_FOCUS, 0, Rgb(200, 0, 0), Rgb(200, 0, 0)},
        {ODA_SELECT, 0, Rgb(0, 0, 200), Rgb(0, 0, 200)},
        // Pressed has a mask: the image on the left, the background on the right.
        {ODA_SELECT, ODS_SELECTED, Rgb(0, 200, 0), Rgb(0, 0, 90)},
    };
    for (const auto& c : cases) {
        Surface surface(10, 10);
        DRAWITEMSTRUCT draw;
        draw.itemAction = c.action;
        draw.itemState = c.state;
        draw.hDC = surface.Handle();
        // The image starts at x = 1, so surface pixel 2 is image column 1, in the set half of the
        // mask (0 to 3), and pixel 8 is column 7, in the clear half.
        draw.rcItem = RECT{1, 1, 9, 5};
        button->DrawItem(draw);
        EXPECT_EQ(surface.Pixel(2, 2), c.left) << c.action << "/" << c.state;
        EXPECT_EQ(surface.Pixel(8, 2), c.right) << c.action << "/" << c.state;
    }
    // The loop uses EXPECT and not ASSERT, so a mismatch cannot leave the test before this
    // restore.
    clydib::SetButtonBackgroundSource(previous);
    EXPECT_EQ(clydib::ButtonBackgroundColor(), OWL::TColor(0, 0, 0));
}

TEST(ButtonKeysTest, KeysOtherThanTabAndSpaceGoToTheParent) {
    imagetest::EnsureQtApp();
    RecordingHost host(200, 100);
    ASSERT_TRUE(host.Create());
    auto* bitmapButton = new TBitmapButton(&host, 302, Solid(4, 4, OWL::TColor::White), nullptr,
                                           nullptr, nullptr, nullptr, nullptr, 0, 0, 4, 4);
    auto* windowButton = new TWindowButton(&host, 303, "Go", 10, 0, 40, 20);
    ASSERT_TRUE(bitmapButton->Create());
    ASSERT_TRUE(windowButton->Create());
    bitmapButton->SendMessage(WM_KEYDOWN, VK_LEFT, 1);
    bitmapButton->SendMessage(WM_KEYDOWN, VK_TAB, 1);
    bitmapButton->SendMessage(WM_KEYDOWN, VK_SPACE, 1);
    windowButton->SendMessage(WM_KEYDOWN, VK_F5, 1);
    windowButton->SendMessage(WM_KEYDOWN, VK_SPACE, 1);
    // The bitmap button passes on Left but keeps Tab and Space. The window button passes on Space
    // as well as F5, so the VK_SPACE in this list is its own.
    EXPECT_EQ(host.Keys, (std::vector<UINT>{VK_LEFT, VK_F5, VK_SPACE}));
}

TEST_F(SmallControlsTest, WindowButtonSizesItselfToItsCaptionWithTheFont) {
    auto* button = new TWindowButton(host_.get(), 304, "Average", 12, 7, 10, 10);
    ASSERT_TRUE(button->Create());
    EXPECT_STREQ(button->GetClassName(), "BUTTON");
    OWL::TFont font("Arial", -16, 0, 0, 0, FW_BOLD);
    // The new font makes the button resize itself from the 10 by 10 of its constructor. WM_SETFONT
    // does not hand over the font, so font must outlive its use by the button.
    button->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(static_cast<HFONT>(font)), 1);

    OWL::TScreenDC dc;
    dc.SelectObject(font);
    const OWL::TSize caption = dc.GetTextExtent("Average");
    const OWL::TSize margin = dc.GetTextExtent("Oy");
    dc.RestoreFont();
    EXPECT_EQ(button->Attr.X, 12);
    EXPECT_EQ(button->Attr.Y, 7);
    EXPECT_EQ(button->Attr.W, caption.cx + margin.cx);
    // The cast drops the fraction: a caption height of 18 gives 21.6, so 21.
    EXPECT_EQ(button->Attr.H, static_cast<int>(caption.cy * 1.2));
    EXPECT_EQ(button->GetWindowRect().Size(), OWL::TSize(button->Attr.W, button->Attr.H));

    button->ButtonText("Stop");
    EXPECT_STREQ(button->GetCaption(), "Stop");
    button->Size(1, 2, 30, 40);
    OWL::TPoint corner = button->GetWindowRect().TopLeft();
    host_->ScreenToClient(corner);
    EXPECT_EQ(corner, OWL::TPoint(1, 2));
    EXPECT_EQ(button->GetWindowRect().Size(), OWL::TSize(30, 40));
}

TEST_F(SmallControlsTest, BitmapButtonOfADialogTemplateIsOwnerDrawnAndOutOfTheTabOrder) {
    OWL::TModule module("BUTTONTEST", [](win::ResourceModule& r) {
        win::DialogTemplate d;
        d.caption = "Buttons";
        d.cx = 100;
        d.cy = 50;
        // The template asks for a push button that is a tab stop and starts a group, so the style
        // checks pass only if the button object overrides it.
        d.items = {{"BUTTON", "", 100, 5, 5, 20, 20,
                    WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON}};
        r.AddDialog(1, std::move(d));
    });
    OWL::TDialog dialog(host_.get(), 1, &module);
    auto* button = new TBitmapButton(&dialog, 100, Solid(6, 6, OWL::TColor(0, 99, 0)), nullptr,
                                     nullptr, nullptr, nullptr, nullptr);
    DWORD style = 0;
    // Reads the style while the dialog runs, then closes it so that Execute returns. As style
    // starts at 0, the BS_OWNERDRAW check fails if the driver is not called.
    const auto previous = OWL::SetDialogDriver([&](OWL::TDialog& d) {
        style = button->Attr.Style;
        d.CloseWindow(IDOK);
    });
    dialog.Execute();
    OWL::SetDialogDriver(previous);
    EXPECT_EQ(style & BS_TYPEMASK, BS_OWNERDRAW);
    EXPECT_EQ(style & (WS_TABSTOP | WS_GROUP), 0u);
    EXPECT_FALSE(button->IsTransferEnabled());
}
