// Resources by number, menus, the cursor and the clipboard.

#include "TestSupport.h"

#include "platform/owl/Clipboard.h"
#include "platform/owl/Cursor.h"
#include "platform/owl/DC.h"
#include "platform/owl/Menu.h"
#include "platform/owl/Module.h"
#include "platform/owl/Window.h"
#include "platform/win/Cp1252.h"

#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace OWL;

namespace {

// A bitmap file of width x 1 pixels: 24 bits with the given colours, or 1 bit.
std::vector<BYTE> BitmapFile(const std::vector<COLORREF>& pixels, bool mono = false) {
    const int width = static_cast<int>(pixels.size());
    BITMAPINFOHEADER info;
    info.biSize = sizeof info;
    info.biWidth = width;
    info.biHeight = 1;
    info.biPlanes = 1;
    info.biBitCount = mono ? 1 : 24;
    const DWORD table = mono ? 8 : 0;
    // DIB rows are padded to a multiple of four bytes, so three pixels take 12 bytes at 24 bits (9
    // used) and 4 bytes at 1 bit (1 used).
    const DWORD row = DibRowBytes(width, info.biBitCount);
    BITMAPFILEHEADER file;
    file.bfType = kBitmapFileType;
    // The pixels start after both headers and, for a mono file, the two four-byte colour entries.
    file.bfOffBits = static_cast<DWORD>(kBitmapFileHeaderSize + sizeof info + table);
    // The zero fill covers the row padding and the clear bits of a mono row, so the loops below
    // write just the pixel data.
    std::vector<BYTE> bytes(file.bfOffBits + row, 0);
    file.bfSize = static_cast<DWORD>(bytes.size());
    WriteBitmapFileHeader(file, bytes.data());
    std::memcpy(bytes.data() + kBitmapFileHeaderSize, &info, sizeof info);
    BYTE* bits = bytes.data() + file.bfOffBits;
    if (mono) {
        // Entry 0 is black and entry 1 is white, so a set bit in a mono file reads back as white.
        const RGBQUAD colors[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
        std::memcpy(bytes.data() + kBitmapFileHeaderSize + sizeof info, colors, sizeof colors);
        for (int x = 0; x < width; ++x) {
            if (pixels[x] != 0) {
                // The leftmost pixel is the high bit: {1, 0, 1} sets 0x80 and 0x20, giving the
                // byte 0xA0.
                bits[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
            }
        }
    } else {
        for (int x = 0; x < width; ++x) {
            // A 24-bit DIB stores blue, green, red, so RGB(1, 2, 3) becomes the bytes 3, 2, 1.
            bits[3 * x] = GetBValue(pixels[x]);
            bits[3 * x + 1] = GetGValue(pixels[x]);
            bits[3 * x + 2] = GetRValue(pixels[x]);
        }
    }
    return bytes;
}

// Built on the first call and then shared by the tests that use it. They rely on the resource
// numbers below, so a changed number has to be changed in them as well.
TModule& TestModule() {
    static TModule module("OWLTEST", [](win::ResourceModule& r) {
        r.AddStrings({{32208, "Image Error"}, {1178, "\xB5V"}});
        // The last pixel has three different channel values, so a swap of any two channels shows
        // up when it is read back.
        const auto colour = BitmapFile({RGB(255, 0, 0), RGB(0, 0, 255), RGB(1, 2, 3)});
        r.AddBitmapFile(100, colour.data(), colour.size());
        // In a mono file the values are bits rather than colours: anything non-zero sets the
        // pixel.
        const auto mask = BitmapFile({1, 0, 1}, true);
        r.AddBitmapFile(101, mask.data(), mask.size());
        // MenuOwner handles commands 24323 and 501 but not 503, which gives the popup test an item
        // that nobody answers. The separator counts as an item, so "&Restore" has index 3.
        r.AddMenu(500, {{win::MenuItemTemplate::Popup(
                           "&Options", {win::MenuItemTemplate::Item("&Copy\tCtrl+C", 24323),
                                        win::MenuItemTemplate::Item("&Properties", 503),
                                        win::MenuItemTemplate::Separator(),
                                        win::MenuItemTemplate::Item("&Restore\tCtrl+R", 501)})}});
    });
    return module;
}

TEST(ModuleTest, StringsLoadByNumberAndUnknownOnesAreEmpty) {
    TModule& module = TestModule();
    EXPECT_EQ(module.LoadString(32208), "Image Error");
    EXPECT_EQ(module.LoadString(1178), "\xB5V");
    EXPECT_TRUE(module.HasString(32208));
    EXPECT_FALSE(module.HasString(4711));
    EXPECT_EQ(module.LoadString(4711), "");
    // The buffer starts out non-empty, so the check below proves that a failed load still writes
    // an empty string.
    char buffer[32] = "x";
    EXPECT_EQ(module.LoadString(4711, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
    // The returned length leaves out the terminating zero: "Image Error" has 11 characters.
    EXPECT_EQ(::LoadString(module, 32208, buffer, sizeof buffer), 11);
}

TEST(ModuleTest, BitmapsLoadByNumberAsDeviceBitmaps) {
    TModule& module = TestModule();
    TBitmap colour(module, 100);
    ASSERT_TRUE(colour.IsValid());
    EXPECT_EQ(colour.Size(), TSize(3, 1));
    // The resource has 24 bits per pixel, but the loaded bitmap has 32.
    EXPECT_EQ(colour.BitsPixel(), 32);
    TMemoryDC dc(colour);
    EXPECT_EQ(dc.GetPixel(0, 0), TColor(255, 0, 0));
    EXPECT_EQ(dc.GetPixel(1, 0), TColor(0, 0, 255));
    EXPECT_EQ(dc.GetPixel(2, 0), TColor(1, 2, 3));
    // A monochrome resource stays monochrome (a mask).
    TBitmap mask(module, 101);
    EXPECT_EQ(mask.BitsPixel(), 1);
    TMemoryDC maskDc(mask);
    EXPECT_EQ(maskDc.GetPixel(0, 0), TColor::White);
    EXPECT_EQ(maskDc.GetPixel(1, 0), TColor::Black);
    TBitmap missing(module, 999);
    EXPECT_FALSE(missing.IsValid());
}

// A window that counts the commands it receives and whose answer to the Copy enabler can be
// switched by the test through CanCopy.
class MenuOwner : public TWindow {
public:
    using TWindow::TWindow;
    static const TResponseTable<MenuOwner> ResponseTable;
    // Hands out this class's own table, so that the entries for the handlers below are the ones
    // looked up for a MenuOwner.
    const TResponseTableBase& GetResponseTable() const override { return ResponseTable; }
    void CmCopy() { ++Copies; }
    void CeCopy(TCommandEnabler& ce) { ce.Enable(CanCopy); }
    void CmRestore() { ++Restores; }
    bool CanCopy = false;
    int Copies = 0;
    int Restores = 0;
};

// Command 24323 has both a handler and an enabler, so CanCopy decides its state. Command 501 has a
// handler and no enabler, which is enough for its item to show enabled.
const TResponseTable<MenuOwner> MenuOwner::ResponseTable{
    {&TWindow::ResponseTable},
    {OnCommand(24323, &MenuOwner::CmCopy), OnCommandEnable(24323, &MenuOwner::CeCopy),
     OnCommand(501, &MenuOwner::CmRestore)}};

TEST(MenuTest, APopupShowsWhatTheOwnerCanDoAndPostsTheChoice) {
    MenuOwner owner(nullptr, "Owner", &TestModule());
    ASSERT_TRUE(owner.Create());
    TMenu menu(TestModule(), 500);
    ASSERT_TRUE(menu.IsValid());
    TPopupMenu options(menu.GetSubMenu(0));
    TPopupMenuRecorder recorder;
    // The recorder plays the user's part, so the choice has to be queued before the menu is
    // tracked.
    recorder.QueueChoice(501);
    EXPECT_TRUE(options.TrackPopupMenu(TPM_RIGHTBUTTON, TPoint(40, 50), 0, owner));
    ASSERT_EQ(recorder.Count(), 1u);
    // Kept as a copy, so these checks don't depend on the recorder, which is used again for the
    // second popup below.
    const TPopupMenuRequest shown = recorder.Menus()[0];
    EXPECT_EQ(shown.ScreenPoint, TPoint(40, 50));
    EXPECT_EQ(shown.Flags, TPM_RIGHTBUTTON);
    ASSERT_EQ(shown.Items.size(), 4u);
    EXPECT_EQ(shown.Items[0].Text, "&Copy\tCtrl+C");
    EXPECT_FALSE(shown.Items[0].Enabled); // the owner's enabler says no
    EXPECT_FALSE(shown.Items[1].Enabled); // nobody handles Properties
    EXPECT_TRUE(shown.Items[2].Separator);
    EXPECT_TRUE(shown.Items[3].Enabled);
    EXPECT_EQ(owner.Restores, 0); // the command is posted
    owltest::Drain();
    EXPECT_EQ(owner.Restores, 1);
    // The enabler is asked again when the popup is next shown, so this change turns the Copy item
    // on without rebuilding the menu.
    owner.CanCopy = true;
    recorder.QueueChoice(24323);
    // With TPM_RETURNCMD the result is the chosen command's number, where the call above just
    // reported success.
    EXPECT_EQ(options.TrackPopupMenu(TPM_RETURNCMD, TPoint(0, 0), 0, owner), 24323);
    EXPECT_TRUE(recorder.Menus()[1].Items[0].Enabled);
    owltest::Drain();
    EXPECT_EQ(owner.Copies, 0); // TPM_RETURNCMD only returns it
}

TEST(CursorTest, TheWaitCursorCoversTheApplicationUntilReplaced) {
    HCURSOR arrow = ::LoadCursor(nullptr, IDC_ARROW);
    HCURSOR wait = ::LoadCursor(nullptr, IDC_WAIT);
    ASSERT_NE(wait, nullptr);
    // The pointer carries a resource number rather than an address, and 1 names no system cursor.
    EXPECT_EQ(::LoadCursor(nullptr, reinterpret_cast<const char*>(1)), nullptr);
    // The previous cursor may be null, in which case the arrow is set at the end. The override
    // belongs to the whole application, so it must not outlast this test.
    HCURSOR previous = ::SetCursor(wait);
    EXPECT_EQ(win::CursorId(::GetCursor()), 32514);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // ShowCursor moves a counter, here from 0 to -1, and the cursor is hidden while it is below
    // zero. The TRUE call below brings it back to 0, and the wait cursor is still the one set.
    EXPECT_EQ(::ShowCursor(FALSE), -1);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BlankCursor);
    EXPECT_EQ(::ShowCursor(TRUE), 0);
    ::SetCursor(previous ? previous : arrow);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(ClipboardTest, TextAndPicturesGoThroughTheClipboard) {
    ASSERT_TRUE(::OpenClipboard(nullptr));
    EXPECT_FALSE(::OpenClipboard(nullptr)); // already open
    ASSERT_TRUE(::EmptyClipboard());
    // The text needs 6 bytes: five characters and the zero. GHND also clears the block.
    HGLOBAL text = GlobalAlloc(GHND, 8);
    std::strcpy(static_cast<char*>(GlobalLock(text)), "12 \xB5V");
    GlobalUnlock(text);
    // Success returns the same handle and passes ownership to the clipboard, so the test does not
    // free it.
    EXPECT_EQ(::SetClipboardData(CF_TEXT, text), text);
    ::CloseClipboard();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("12 \xC2\xB5V"));

    // A bitmap: 2 x 1, red and blue, back as a packed DIB.
    HBITMAP bitmap = ::CreateBitmap(2, 1, 1, 32, nullptr);
    {
        // The inner scope ends the DC before the bitmap is handed to the clipboard.
        TMemoryDC dc{TBitmap(bitmap)};
        dc.SetPixel(0, 0, TColor(255, 0, 0));
        dc.SetPixel(1, 0, TColor(0, 0, 255));
    }
    // The constructor opens the clipboard, which works because the first half of the test has
    // closed it.
    TClipboard clipboard(nullptr);
    ASSERT_TRUE(clipboard.IsOpen());
    clipboard.EmptyClipboard();
    EXPECT_EQ(clipboard.SetClipboardData(CF_BITMAP, bitmap), bitmap); // the clipboard owns it now
    // Just CF_BITMAP was set; the DIB is offered as a conversion of it. The text from the first
    // half went with EmptyClipboard.
    EXPECT_TRUE(clipboard.IsClipboardFormatAvailable(CF_DIB));
    EXPECT_FALSE(clipboard.IsClipboardFormatAvailable(CF_TEXT));
    auto dibBlock = static_cast<HGLOBAL>(clipboard.GetClipboardData(CF_DIB));
    ASSERT_NE(dibBlock, nullptr);
    const auto* dib = static_cast<const BYTE*>(GlobalLock(dibBlock));
    BITMAPINFOHEADER header;
    std::memcpy(&header, dib, sizeof header);
    EXPECT_EQ(header.biWidth, 2);
    EXPECT_EQ(header.biBitCount, 24);
    // At 24 bits there is no colour table, so the pixels follow the header directly. Pixel 0 takes
    // bytes 0 to 2 and pixel 1 starts at byte 3, both in blue, green, red order.
    const BYTE* bits = dib + header.biSize;
    EXPECT_EQ(bits[2], 255); // red pixel's red byte
    EXPECT_EQ(bits[3], 255); // blue pixel's blue byte
    GlobalUnlock(dibBlock);
    clipboard.CloseClipboard();
}

// A packed DIB block as another program puts it on the clipboard: header,
// colour table or masks, bits.
struct DibBlockCase {
    const char* name;
    LONG width;
    // Positive heights mean that the rows in bits run from the bottom up, so the first row stored
    // is the picture's last.
    LONG height;
    WORD bitCount;
    DWORD compression;
    // A colour entry reads as 0x00RRGGBB: 0x00FF0000 is red.
    std::vector<DWORD> table; // colour entries, or the three masks
    std::vector<BYTE> bits;
    bool accepted;
    std::vector<QRgb> topRow; // the picture's top row when accepted
};

// Returns an unlocked block that belongs to the caller until the clipboard accepts it.
HGLOBAL DibBlock(const DibBlockCase& c) {
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = c.width;
    header.biHeight = c.height;
    header.biPlanes = 1;
    header.biBitCount = c.bitCount;
    header.biCompression = c.compression;
    header.biSizeImage = static_cast<DWORD>(c.bits.size());
    // Masks are not colour entries, so a bit-fields header reports none, whether or not the masks
    // are there.
    header.biClrUsed = c.compression == BI_BITFIELDS ? 0 : static_cast<DWORD>(c.table.size());
    const std::size_t tableBytes = c.table.size() * 4;
    // The block is exactly as long as its contents, because the rejected cases depend on data that
    // ends too early.
    HGLOBAL block = GlobalAlloc(GHND, sizeof header + tableBytes + c.bits.size());
    auto* bytes = static_cast<BYTE*>(GlobalLock(block));
    std::memcpy(bytes, &header, sizeof header);
    // An empty table or bit array has no data pointer to copy from.
    if (tableBytes != 0) {
        std::memcpy(bytes + sizeof header, c.table.data(), tableBytes);
    }
    if (!c.bits.empty()) {
        std::memcpy(bytes + sizeof header + tableBytes, c.bits.data(), c.bits.size());
    }
    GlobalUnlock(block);
    return block;
}

TEST(ClipboardTest, PackedDibsAreReadOnlyWithinTheirBlockAndSize) {
    const QRgb red = qRgb(255, 0, 0);
    const QRgb blue = qRgb(0, 0, 255);
    // In the RLE4 case a run of 3 with byte 0x01 alternates the indexes 0, 1, 0: red, blue, red.
    // The 565 pixel is 0xF800, low byte first, plus two bytes of row padding. The case cut short
    // has 4 bytes after its header where three masks need 12. The last case needs 4 rows of 12
    // bytes, 48 in all, and has 47.
    const DibBlockCase cases[] = {
        // Bottom row two reds, top row blue then red; end of bitmap.
        {"run-length 8", 2, 2, 8, BI_RLE8, {0x00FF0000, 0x000000FF}, {2, 0, 0, 0, 1, 1, 1, 0, 0, 1}, true, {blue, red}},
        {"run-length 4", 3, 1, 4, BI_RLE4, {0x00FF0000, 0x000000FF}, {3, 0x01, 0, 1}, true, {red, blue, red}},
        {"bit fields 565", 1, 1, 16, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F}, {0x00, 0xF8, 0, 0}, true, {red}},
        // Masks that the block does not hold.
        {"bit fields cut short", 1, 1, 16, BI_BITFIELDS, {}, {0x00, 0xF8, 0, 0}, false, {}},
        // Ten bytes of runs for 72 million pixels (288 MB).
        {"runs for a huge picture", 9000, 8000, 8, BI_RLE8, {0x00FF0000}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, false, {}},
        {"pixels past the block", 4, 4, 24, BI_RGB, {}, std::vector<BYTE>(47, 0), false, {}},
    };
    for (const DibBlockCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(::OpenClipboard(nullptr));
        ASSERT_TRUE(::EmptyClipboard());
        // Clears Qt's clipboard too, so that a picture from an earlier case cannot pass for this
        // one's result.
        QGuiApplication::clipboard()->clear();
        HGLOBAL block = DibBlock(c);
        const HANDLE taken = ::SetClipboardData(CF_DIB, block);
        ::CloseClipboard();
        if (!c.accepted) {
            EXPECT_EQ(taken, nullptr);
            EXPECT_TRUE(QGuiApplication::clipboard()->image().isNull());
            // A refused block was never taken over, so it is still the test's to free. An accepted
            // one must not be freed here.
            GlobalFree(block);
            continue;
        }
        ASSERT_EQ(taken, block); // the clipboard owns it now
        const QImage image = QGuiApplication::clipboard()->image();
        ASSERT_EQ(image.size(), QSize(c.width, c.height));
        // Compares row 0 of the image without the alpha byte, which qRgb sets to 255.
        for (int x = 0; x < c.width; ++x)
            EXPECT_EQ(image.pixel(x, 0) & 0xFFFFFF, c.topRow[static_cast<std::size_t>(x)] & 0xFFFFFF) << x;
    }
}

// Text another program put on the clipboard reads as Qt's clipboard reads
// it (UTF-8), in code page 1252 with its terminating zero; a character
// outside the code page or a byte that is no UTF-8 becomes '?', and a
// clipboard without plain text gives no text.
TEST(ClipboardTest, PastedTextReadsAsTheClipboardDecodesIt) {
    struct Case {
        const char* name;
        const char* format;
        QByteArray bytes;
        bool available;
        std::string text; // code page 1252
    };
    // The curly quotes become 0x93 and 0x94 and the euro sign 0x80, while the Greek capital omega
    // has no place in code page 1252 and turns into '?'.
    const Case cases[] = {
        {"UTF-8", "text/plain", QByteArray("12 \xC2\xB5V \xE2\x80\x9Cquoted\xE2\x80\x9D"), true,
         "12 \xB5V \x93quoted\x94"},
        {"not UTF-8", "text/plain", QByteArray("a\xFFz"), true, "a?z"},
        {"outside the code page", "text/plain", QByteArray("\xCE\xA9 \xE2\x82\xAC"), true, "? \x80"},
        {"only HTML", "text/html", QByteArray("<b>x</b>"), false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Qt's clipboard takes ownership of the object in setMimeData, so there is no delete.
        auto* mime = new QMimeData;
        mime->setData(QString::fromLatin1(c.format), c.bytes);
        QGuiApplication::clipboard()->setMimeData(mime);
        // Opened after the data is in place. No call closes it, so the next round's IsOpen check
        // relies on the destructor, also after the continue below.
        TClipboard clipboard(nullptr);
        ASSERT_TRUE(clipboard.IsOpen());
        EXPECT_EQ(clipboard.IsClipboardFormatAvailable(CF_TEXT), c.available);
        auto block = static_cast<HGLOBAL>(clipboard.GetClipboardData(CF_TEXT));
        if (!c.available) {
            EXPECT_EQ(block, nullptr);
            continue;
        }
        ASSERT_NE(block, nullptr);
        const auto* text = static_cast<const char*>(GlobalLock(block));
        // The size is exact, with one byte for the terminating zero: "a?z" gives 4.
        EXPECT_EQ(GlobalSize(block), c.text.size() + 1);
        EXPECT_EQ(std::string(text), c.text);
        // Compares with Qt's own decoding as well, so the expected text in the table cannot drift
        // from what Qt reads.
        EXPECT_EQ(std::string(text), win::Utf8ToCp1252(QGuiApplication::clipboard()->text().toStdString()))
            << "as the Qt clipboard decodes it";
        GlobalUnlock(block);
    }
}

} // namespace
