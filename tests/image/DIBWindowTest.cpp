/*
 * Drives a TDIBWindow under a real host window and checks how it sizes itself, fits and paints its
 * picture, handles palettes and copies to the clipboard. PictureFile writes BMP files whose
 * colours follow Picture, so the colour expected at a point can be worked out from its
 * coordinates. The painting tests create a MarkedDIBWindow, give EvSize a client size, call
 * UpdateWindow and then read the back buffer. That order matters, since the buffer shows a fit
 * only once it has been set and painted.
 */
#include "image/DIBWindow.h"
#include "image/ImageModule.h"
#include "platform/owl/Clipboard.h"
#include "platform/owl/Gdi.h"
#include "platform/win/MessageBox.h"
#include "tests/image/ImageTestSupport.h"
#include "tests/image/TestBitmaps.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace testbmp;
using imagetest::HostWindow;
using imagetest::Surface;

namespace {

// A bitmap window as the activity picture uses it: it paints a marker over
// the picture at a place that follows the fitted size.
class MarkedDIBWindow : public TDIBWindow {
public:
    using TDIBWindow::TDIBWindow;
    OWL::TSize FittedSize() const { return Fitted; }
    UINT LastSizeType() const { return SizeType; }
    OWL::TSize LastClientSize() const { return ClientSize; }
    bool HasPalette() const { return Palette != nullptr; }
    bool Marker = false;

    // The base class paints first, so the marker lies on top of the picture. Its place is worked
    // out from Fitted at the time of painting: at 20 x 15 it is centred on (10, 7), at 40 x 30 on
    // (20, 15). The copy test uses this to tell which size was in force.
    void Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) override {
        TDIBWindow::Paint(dc, erase, rect);
        if (Marker) { // a 2 x 2 white square at the middle of the drawn picture
            const int x = Fitted.cx / 2;
            const int y = Fitted.cy / 2;
            // Right and bottom edges are exclusive, so a centre of (20, 15) fills x 19 to 20 and y
            // 14 to 15, and the centre pixel itself is white.
            dc.FillRect(OWL::TRect(x - 1, y - 1, x + 1, y + 1), OWL::TBrush(OWL::TColor::White));
        }
    }
};

// The picture: left half red, right half blue, a green top row.
std::uint32_t Picture(int x, int y, int w) {
    // Tested before the halves, so the top row is green over its full width. Being unlike the
    // bottom row, it also shows up a picture drawn upside down.
    if (y == 0) {
        return Rgb(0, 255, 0);
    }
    return x < w / 2 ? Rgb(255, 0, 0) : Rgb(0, 0, 255);
}

class DIBWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The Qt application has to exist before a window is created. If Create then fails, the
        // fatal assertion keeps the test body from running without a host.
        imagetest::EnsureQtApp();
        host_ = std::make_unique<HostWindow>(900, 700);
        ASSERT_TRUE(host_->Create());
    }
    void TearDown() override { host_.reset(); }

    // Expects 8 or 24 bits, because whatever is not 8 gets 24-bit rows. Size and depth form the
    // file name, so calls with equal arguments rewrite the same file.
    static std::string PictureFile(int w, int h, WORD bits = 24) {
        BmpLayout layout;
        layout.width = w;
        layout.height = h;
        layout.bitCount = bits;
        if (bits == 8) {
            layout.palette = {Quad(0, 255, 0), Quad(255, 0, 0), Quad(0, 0, 255)};
            layout.clrUsed = 3;
            // BMP rows are stored bottom up: with h = 30, stored row 29 is y = 0 and gets index 0,
            // green. Indices 1 and 2 give the same red and blue halves as Picture.
            layout.bits = PackRows(w, h, 8, [w, h](int x, int row) -> std::uint32_t {
                const int y = h - 1 - row;
                return y == 0 ? 0 : (x < w / 2 ? 1 : 2);
            });
        } else {
            layout.bits =
                PackRows(w, h, 24, [w, h](int x, int row) { return Picture(x, h - 1 - row, w); });
        }
        const std::string path = TempFolder() + "window-" + std::to_string(w) + "x" +
                                 std::to_string(h) + "-" + std::to_string(bits) + ".bmp";
        WriteFile(path, MakeBmpFile(layout));
        return path;
    }

    std::unique_ptr<HostWindow> host_;
};

// The mask drops the alpha byte of Qt's 0xAARRGGBB so the result compares with Rgb values. The
// buffer pointer is used directly, so the window must have been painted before.
std::uint32_t BufferPixel(const OWL::TWindow& window, int x, int y) {
    return window.GetBackBuffer()->pixel(x, y) & 0xFFFFFF;
}

} // namespace

TEST_F(DIBWindowTest, ShowsThePictureAtItsSizeInTheParentsCorner) {
    auto* window = new MarkedDIBWindow(host_.get(), "Picture", PictureFile(400, 300).c_str());
    ASSERT_TRUE(window->Create());
    EXPECT_EQ(window->GetWindowRect().Size(), OWL::TSize(400, 300));
    // GetWindowRect gives screen coordinates; converting them to the host's client area makes (0,
    // 0) mean the parent's corner wherever the host stands.
    OWL::TPoint corner = window->GetWindowRect().TopLeft();
    host_->ScreenToClient(corner);
    EXPECT_EQ(corner, OWL::TPoint(0, 0));
    // A 24-bit file carries its colours in the pixels, so no palette is expected.
    EXPECT_TRUE(window->HasPalette() == false);

    window->EvSize(SIZE_RESTORED, OWL::TSize(400, 300));
    window->UpdateWindow();
    EXPECT_EQ(BufferPixel(*window, 10, 0), Rgb(0, 255, 0));
    EXPECT_EQ(BufferPixel(*window, 10, 150), Rgb(255, 0, 0));
    EXPECT_EQ(BufferPixel(*window, 390, 299), Rgb(0, 0, 255));

    // Moved away and restored by message 0x800B.
    window->MoveWindow(30, 40, 100, 80, true);
    // The move changed both the corner and the size, so the checks below need the message to bring
    // back each of them.
    EXPECT_EQ(window->SendMessage(clydib::WM_RESTOREIMAGE), 0);
    corner = window->GetWindowRect().TopLeft();
    host_->ScreenToClient(corner);
    EXPECT_EQ(corner, OWL::TPoint(0, 0));
    EXPECT_EQ(window->GetWindowRect().Size(), OWL::TSize(400, 300));
}

TEST_F(DIBWindowTest, FitsThePictureWithItsAspectRatio) {
    auto* window = new MarkedDIBWindow(host_.get(), "Picture", PictureFile(400, 300).c_str());
    ASSERT_TRUE(window->Create());
    struct Case {
        UINT type;
        OWL::TSize client;
        OWL::TSize fitted;
    };
    // The tighter side decides. For 400 x 300 in 200 x 200 the width limits, giving 200 * 300 /
    // 400 = 150; in 800 x 300 the height does. Maximised to 900 x 600 the picture grows to 600 *
    // 400 / 300 = 800 wide. A minimised window takes the client size as it is, without the ratio.
    const std::vector<Case> cases = {
        {SIZE_RESTORED, {200, 200}, {200, 150}}, {SIZE_RESTORED, {800, 300}, {400, 300}},
        {SIZE_RESTORED, {400, 300}, {400, 300}}, {SIZE_MAXIMIZED, {900, 600}, {800, 600}},
        {SIZE_MINIMIZED, {160, 24}, {160, 24}},
    };
    for (const auto& c : cases) {
        window->EvSize(c.type, c.client);
        EXPECT_EQ(window->FittedSize(), c.fitted) << c.client.cx << "x" << c.client.cy;
        EXPECT_EQ(window->LastSizeType(), c.type);
        EXPECT_EQ(window->LastClientSize(), c.client);
    }
}

TEST_F(DIBWindowTest, WindowWithoutAPictureOnlyPaintsItsBackground) {
    // The recorder must be in place before the constructor runs, since the missing file is already
    // reported there, before Create.
    win::MessageBoxRecorder boxes;
    auto* window = new MarkedDIBWindow(host_.get(), "Picture", "/nonexistent/face.bmp");
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Could not find the image file /nonexistent/face.bmp.");
    // Set between construction and Create, which takes the size from Attr. With no picture to
    // impose its own size, 120 x 90 stays.
    window->Attr.W = 120;
    window->Attr.H = 90;
    ASSERT_TRUE(window->Create());
    EXPECT_EQ(window->GetWindowRect().Size(), OWL::TSize(120, 90));
    window->EvSize(SIZE_RESTORED, OWL::TSize(60, 60));
    // No picture gives a fit of 0 x 0, while the client size is still recorded.
    EXPECT_EQ(window->FittedSize(), OWL::TSize(0, 0));
    EXPECT_EQ(window->LastClientSize(), OWL::TSize(60, 60));
    window->Invalidate(true);
    window->UpdateWindow();
    EXPECT_EQ(BufferPixel(*window, 5, 5), Rgb(216, 216, 216));

    OWL::TCommandEnabler copy(clydib::CM_EDITCOPY);
    window->EvCommandEnable(copy);
    EXPECT_FALSE(copy.GetEnabled());
    EXPECT_EQ(window->SendMessage(WM_PALETTECHANGED, 0, 0), 0);
}

TEST_F(DIBWindowTest, RightButtonAsksTheParent) {
    auto* window = new MarkedDIBWindow(host_.get(), "Picture", PictureFile(40, 30).c_str());
    ASSERT_TRUE(window->Create());
    window->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(5, 5));
    // Lets a command that is still queued arrive before the host's list is read.
    imagetest::ProcessEvents();
    ASSERT_EQ(host_->Commands.size(), 1u);
    EXPECT_EQ(host_->Commands[0], clydib::CM_PICTUREPARENT);
}

TEST_F(DIBWindowTest, PaletteMessagesRealiseTheBitmapsPalette) {
    auto* paletted = new MarkedDIBWindow(host_.get(), "Paletted", PictureFile(40, 30, 8).c_str());
    ASSERT_TRUE(paletted->Create());
    EXPECT_TRUE(paletted->HasPalette());
    // The wParam of WM_PALETTECHANGED names the window that caused the change. Both the window's
    // own handle and a foreign one are sent, as a window customarily ignores its own change to
    // avoid realising in a loop.
    auto self = reinterpret_cast<WPARAM>(paletted->GetHandle());
    auto other = reinterpret_cast<WPARAM>(host_->GetHandle());
    EXPECT_EQ(paletted->SendMessage(WM_PALETTECHANGED, self, 0), 0);
    EXPECT_EQ(paletted->SendMessage(WM_PALETTECHANGED, other, 0), 0);
    EXPECT_EQ(paletted->SendMessage(clydib::WM_MYQUERYNEWPALETTE, self, 0), 0);
    paletted->EvSize(SIZE_RESTORED, OWL::TSize(40, 30));
    paletted->UpdateWindow();
    EXPECT_EQ(BufferPixel(*paletted, 35, 20), Rgb(0, 0, 255));
}

TEST_F(DIBWindowTest, CopyPutsTheFullSizePictureWithTheOverlayOnTheClipboard) {
    auto* window = new MarkedDIBWindow(host_.get(), "Picture", PictureFile(40, 30).c_str());
    window->Marker = true;
    ASSERT_TRUE(window->Create());
    window->EvSize(SIZE_RESTORED, OWL::TSize(20, 20)); // drawn at 20 x 15
    OWL::TCommandEnabler copy(clydib::CM_EDITCOPY);
    window->EvCommandEnable(copy);
    ASSERT_TRUE(copy.GetEnabled());
    window->SendMessage(WM_COMMAND, clydib::CM_EDITCOPY, 0);
    // The copy is made at 40 x 30, so the fit for the screen has to be back in place afterwards.
    EXPECT_EQ(window->FittedSize(), OWL::TSize(20, 15)); // unchanged by the copy

    ASSERT_TRUE(OpenClipboard(nullptr));
    // The handle belongs to the clipboard: it is used before CloseClipboard and not deleted here.
    auto bitmap = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
    ASSERT_NE(bitmap, nullptr);
    BITMAP info;
    ASSERT_GT(GetObject(bitmap, sizeof info, &info), 0);
    EXPECT_EQ(info.bmWidth, 40);
    EXPECT_EQ(info.bmHeight, 30);
    Surface surface(40, 30);
    HDC memory = CreateCompatibleDC(surface.Handle());
    HBITMAP previous = SelectObject(memory, bitmap);
    BitBlt(surface.Handle(), 0, 0, 40, 30, memory, 0, 0, SRCCOPY);
    // The bitmap is deselected before its DC goes, which leaves the clipboard's handle free of it.
    SelectObject(memory, previous);
    DeleteDC(memory);
    CloseClipboard();
    // The whole picture at its own size, the marker at its middle.
    EXPECT_EQ(surface.Pixel(5, 0), Rgb(0, 255, 0));
    EXPECT_EQ(surface.Pixel(5, 25), Rgb(255, 0, 0));
    EXPECT_EQ(surface.Pixel(35, 25), Rgb(0, 0, 255));
    EXPECT_EQ(surface.Pixel(20, 15), Rgb(255, 255, 255));
    // (10, 7) is where the marker sits in the 20 x 15 view. Red here shows that the overlay was
    // painted anew for the full size.
    EXPECT_EQ(surface.Pixel(10, 7), Rgb(255, 0, 0));
}

TEST_F(DIBWindowTest, LoadingAnotherFileReplacesThePicture) {
    auto* window = new MarkedDIBWindow(host_.get(), "Picture", PictureFile(40, 30).c_str());
    ASSERT_TRUE(window->Create());
    window->LoadBitmapFile(PictureFile(60, 20, 8).c_str());
    EXPECT_TRUE(window->HasPalette());
    EXPECT_EQ(window->GetWindowRect().Size(), OWL::TSize(60, 20));

    // Created after the successful load, so the count covers the failing one alone. That failure
    // also drops the earlier picture, with its palette and the copy command.
    win::MessageBoxRecorder boxes;
    window->LoadBitmapFile("/nonexistent.bmp");
    EXPECT_EQ(boxes.Count(), 1u);
    EXPECT_FALSE(window->HasPalette());
    OWL::TCommandEnabler copy(clydib::CM_EDITCOPY);
    window->EvCommandEnable(copy);
    EXPECT_FALSE(copy.GetEnabled());
}

TEST_F(DIBWindowTest, PictureOfTheWindowForInspection) {
    auto* window = new MarkedDIBWindow(host_.get(), "Picture", PictureFile(160, 120).c_str());
    window->Marker = true;
    ASSERT_TRUE(window->Create());
    window->MoveWindow(0, 0, 200, 100, true); // wider than the picture's ratio
    window->EvSize(SIZE_RESTORED, OWL::TSize(200, 100));
    // The height limits: 100 * 160 / 120 = 133.3, cut to 133. Red therefore ends near x = 66 and
    // the background starts at 133, so the probes at 10, 120 and 180 keep clear of the borders and
    // the marker.
    EXPECT_EQ(window->FittedSize(), OWL::TSize(133, 100));
    window->Invalidate(true);
    window->UpdateWindow();
    const std::string path = imagetest::SaveWindowPng(*window, "dibwindow.png");
    QImage saved(QString::fromStdString(path));
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.width(), 200);
    EXPECT_EQ(saved.pixel(10, 50) & 0xFFFFFF, Rgb(255, 0, 0));
    EXPECT_EQ(saved.pixel(120, 50) & 0xFFFFFF, Rgb(0, 0, 255));
    EXPECT_EQ(saved.pixel(180, 50) & 0xFFFFFF, Rgb(216, 216, 216)); // background beside it
}
