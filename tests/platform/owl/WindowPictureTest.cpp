// PrintWindow: a window's picture with its child windows, into a DC.

#include "TestSupport.h"

#include "platform/owl/DC.h"
#include "platform/owl/Window.h"
#include "platform/owl/WindowPicture.h"

#include <gtest/gtest.h>

using namespace OWL;

namespace {

// Each Filled window paints its client area in one colour, so a single pixel read from the canvas
// tells whether parent or child drew there.
class Filled : public TWindow {
public:
    Filled(TWindow* parent, TColor colour, int x, int y, int w, int h) : TWindow(parent), Colour(colour) {
        Attr.X = x;
        Attr.Y = y;
        Attr.W = w;
        Attr.H = h;
    }
    void Paint(TDC& dc, bool, TRect&) override {
        TBrush brush(Colour);
        dc.FillRect(GetClientRect(), brush);
    }
    TColor Colour;
};

} // namespace

TEST(WindowPictureTest, PrintWindowCopiesTheWindowAndItsChildren) {
    Filled window(nullptr, TColor(0, 160, 0), 0, 0, 50, 30);
    // The child covers x 30 to 39 and y 10 to 19, so (35, 15) is yellow, while (49, 29) is the
    // parent's last pixel.
    new Filled(&window, TColor(255, 255, 0), 30, 10, 10, 10);
    ASSERT_TRUE(window.Create());
    // Ten pixels wider and higher than the window, which leaves a white margin to show where the
    // copy stops.
    owltest::Canvas canvas(60, 40);
    ASSERT_TRUE(PrintWindow(window.GetHandle(), canvas.Dc, 0));
    EXPECT_EQ(canvas.At(1, 1), RGB(0, 160, 0));
    EXPECT_EQ(canvas.At(35, 15), RGB(255, 255, 0));
    EXPECT_EQ(canvas.At(49, 29), RGB(0, 160, 0));
    EXPECT_EQ(canvas.At(55, 35), RGB(255, 255, 255)); // outside the window: untouched

    EXPECT_FALSE(PrintWindow(nullptr, canvas.Dc, 0));
    EXPECT_FALSE(PrintWindow(window.GetHandle(), nullptr, 0));
}
