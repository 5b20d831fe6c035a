/*
 * Builds menus, accelerator tables, a dialog and bitmaps in memory and registers them under
 * resource ids, and offers helpers for the main program's strings and error boxes. Module() owns
 * the library's module object and gives it a callback that adds the resources group by group.
 * Bitmaps are drawn into byte arrays, wrapped by BitmapFile() as complete bitmap files and then
 * registered. Texts take another path: LoadAppString() reads from the module set with
 * SetClyModule(), not from Module(). A static initialiser also ties the background of masked
 * buttons to the display settings.
 */
#include "docview/DocViewModule.h"

#include "docview/DisplaySettings.h"
#include "docview/ViewResources.h"
#include "image/BitmapButton.h"
#include "platform/owl/Application.h"
#include "platform/owl/EditView.h"
#include "platform/win/Focus.h"
#include "platform/win/Resources.h"
#include "platform/win/WinGdiTypes.h"
#include "platform/win/WinMessages.h"

#include <cstring>
#include <vector>

namespace clydocvw {
namespace {

using win::DialogTemplate;
using win::MenuItemTemplate;

// ---- Bitmap files built in code ---------------------------------------------------

void PutU16(std::vector<BYTE>& out, std::size_t at, unsigned value) {
    // Low byte first, as bitmap files require, whatever the byte order of the machine. The vector
    // is not grown, so it must already reach past at + 1.
    out[at] = static_cast<BYTE>(value & 0xFF);
    out[at + 1] = static_cast<BYTE>((value >> 8) & 0xFF);
}

// Two little-endian halves, low half first: 0x12345678 is stored as 78 56 34 12.
void PutU32(std::vector<BYTE>& out, std::size_t at, unsigned value) {
    PutU16(out, at, value & 0xFFFF);
    PutU16(out, at + 2, value >> 16);
}

// The bytes of a bitmap file: 14-byte file header, info header, colour
// table and bottom-up rows padded to whole words.
std::vector<BYTE> BitmapFile(int width, int height, int bitCount, const std::vector<RGBQUAD>& table,
                             const std::vector<BYTE>& bits) {
    const std::size_t tableBytes = table.size() * sizeof(RGBQUAD);
    // The pixel data starts after both headers and the colour table. For a two-colour pattern that
    // is 14 + 40 + 8 = 62, and for a 24-bit image without a table 54.
    const std::size_t offBits = kBitmapFileHeaderSize + sizeof(BITMAPINFOHEADER) + tableBytes;
    std::vector<BYTE> file(offBits + bits.size());
    // The file header is written by byte offset because its 32-bit size sits at offset 2, where an
    // ordinary struct would have padding. The reserved bytes 6 to 9 keep the zeros the vector was
    // created with.
    PutU16(file, 0, kBitmapFileType);
    PutU32(file, 2, static_cast<unsigned>(file.size()));
    PutU32(file, 10, static_cast<unsigned>(offBits));
    BITMAPINFOHEADER info;
    info.biSize = sizeof(BITMAPINFOHEADER);
    info.biWidth = width;
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = static_cast<WORD>(bitCount);
    info.biCompression = BI_RGB;
    info.biSizeImage = static_cast<DWORD>(bits.size());
    // This is 0 for an empty table, which is right for a 24-bit image because its pixels hold
    // their colours directly.
    info.biClrUsed = static_cast<DWORD>(table.size());
    std::memcpy(file.data() + kBitmapFileHeaderSize, &info, sizeof info);
    // An empty vector may return null from data(), and memcpy must not be given null even for zero
    // bytes.
    if (tableBytes) {
        std::memcpy(file.data() + kBitmapFileHeaderSize + sizeof info, table.data(), tableBytes);
    }
    std::memcpy(file.data() + offBits, bits.data(), bits.size());
    return file;
}

// An 8 x 8 monochrome pattern: one set pixel per row, one column further
// on each row (a diagonal line), or its inverse.
std::vector<BYTE> PatternFile(bool inverse) {
    // Eight one-bit pixels need one byte, but bitmap rows are padded to four. Only the first byte
    // of each row is set below; the other three stay zero, and the pixel data takes 32 bytes.
    const DWORD rowBytes = DibRowBytes(8, 1);
    std::vector<BYTE> bits(rowBytes * 8, 0);
    for (int row = 0; row < 8; ++row) {
        // Bottom-up rows: file row r is picture row 7 - r.
        const int pictureRow = 7 - row;
        // The highest bit is the leftmost pixel. File row 0 is picture row 7 and gets 0x01, the
        // last column; file row 7 is the top row and gets 0x80. The line therefore runs from top
        // left to bottom right.
        BYTE line = static_cast<BYTE>(0x80u >> pictureRow);
        // The complement is computed as an int, so the cast cuts it back to one byte: 0x80 becomes
        // 0x7F.
        bits[static_cast<std::size_t>(row) * rowBytes] = inverse ? static_cast<BYTE>(~line) : line;
    }
    RGBQUAD black{};
    RGBQUAD white{};
    white.rgbRed = white.rgbGreen = white.rgbBlue = 255;
    // The table order gives the bits their meaning: 0 is black and 1 is white.
    return BitmapFile(8, 8, 1, {black, white}, bits);
}

// A 20 x 20 push-button face with three text lines on it: raised when
// normal, sunk (bevel reversed, lines one pixel down and right) when pressed.
std::vector<BYTE> LabelButtonFile(bool pressed) {
    constexpr int size = 20;
    // Twenty pixels of three bytes make 60, already a multiple of four, so these rows have no
    // padding and the pixel data takes 1200 bytes.
    const DWORD rowBytes = DibRowBytes(size, 24);
    std::vector<BYTE> bits(rowBytes * size, 0);
    // Takes picture coordinates with y counted from the top, turns them into bottom-up rows and
    // stores blue, green, red. The top left pixel lands at 19 * 60 = 1140. There is no range
    // check, so x and y must stay within 0 to 19.
    auto put = [&](int x, int y, BYTE r, BYTE g, BYTE b) {
        const std::size_t at = static_cast<std::size_t>(size - 1 - y) * rowBytes + static_cast<std::size_t>(x) * 3;
        bits[at] = b;
        bits[at + 1] = g;
        bits[at + 2] = r;
    };
    // The grey face has to come first, because the bevel and the text lines are painted over it.
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            put(x, y, 192, 192, 192);
        }
    }
    const BYTE light = pressed ? 128 : 255;
    const BYTE dark = pressed ? 255 : 128;
    // The order of the four calls settles the corners. At i = 19 the two light calls write the top
    // right and bottom left corners last, so these end up light; the bottom right corner ends up
    // dark.
    for (int i = 0; i < size; ++i) {
        put(i, 0, light, light, light);
        put(0, i, light, light, light);
        put(i, size - 1, dark, dark, dark);
        put(size - 1, i, dark, dark, dark);
    }
    const int shift = pressed ? 1 : 0;
    const int lines[3][2] = {{5, 14}, {5, 12}, {5, 9}}; // start x and length
    for (int l = 0; l < 3; ++l) {
        // The lines lie at y = 6, 10 and 14, or 7, 11 and 15 when pressed. The longest covers x =
        // 5 to 18 and, when pressed, 6 to 19, the last column. A longer line would run on into the
        // bytes of a neighbouring row.
        const int y = 6 + 4 * l + shift;
        for (int x = lines[l][0]; x < lines[l][0] + lines[l][1]; ++x) {
            put(x + shift, y, 0, 0, 0);
        }
    }
    return BitmapFile(size, size, 24, {}, bits);
}

void AddBitmap(win::ResourceModule& r, UINT id, const std::vector<BYTE>& file) {
    r.AddBitmapFile(id, file.data(), file.size());
}

// ---- Menus, accelerators, dialog ------------------------------------------------------


void AddMenus(win::ResourceModule& r) {
    // The text after a tab in an item is only a label; the key itself works through the
    // accelerator table registered next. Change both together. The zoom and mark commands start
    // out grayed, while the others start enabled.
    r.AddMenu(kSweepViewMenu,
              {{MenuItemTemplate::Popup(
                  "&Options",
                  {MenuItemTemplate::Item("&Comments...", CM_COMMENTS),
                   MenuItemTemplate::Item("&Grid", CM_GRID), VerticalScalePopup(true),
                   SlowRedrawPopup(),
                   MenuItemTemplate::Separator(),
                   MenuItemTemplate::GrayedItem("Zoom &Width\tF5", CM_ZOOMWIDTH),
                   MenuItemTemplate::GrayedItem("&Zoom\tF6", CM_ZOOM),
                   MenuItemTemplate::GrayedItem("&Mark Window\tF7", CM_MARKWINDOW),
                   MenuItemTemplate::GrayedItem("&Unmark Window\tF8", CM_UNMARKWINDOW),
                   MenuItemTemplate::GrayedItem("Unmark &All", CM_UNMARKALL),
                   MenuItemTemplate::GrayedItem("&End Zoom\tF9", CM_ENDZOOM)})}});
    r.AddAccelerators(kSweepViewAccelerators, {{FVIRTKEY, VK_F5, CM_ZOOMWIDTH},
                                               {FVIRTKEY, VK_F6, CM_ZOOM},
                                               {FVIRTKEY, VK_F7, CM_MARKWINDOW},
                                               {FVIRTKEY, VK_F8, CM_UNMARKWINDOW},
                                               {FVIRTKEY, VK_F9, CM_ENDZOOM}});
    r.AddMenu(kEMGLevelViewMenu,
              {{MenuItemTemplate::Popup("&Options", {MenuItemTemplate::Item("&Copy to Clipboard", CM_EDITCOPY)})}});
    // With FVIRTKEY the 'C' is a virtual key code, so Ctrl+C matches whatever the state of Caps
    // Lock.
    r.AddAccelerators(kEMGLevelViewAccelerators, {{FVIRTKEY | FCONTROL, 'C', CM_EDITCOPY}});
    // These items carry the OWL edit and search command ids, not the library's own. The shortcuts
    // in their texts are labels, and no accelerator table is registered here for this menu.
    r.AddMenu(kEditViewMenu,
              {{MenuItemTemplate::Popup("&Edit", {MenuItemTemplate::Item("&Undo\tCtrl+Z", OWL::CM_EDITUNDO),
                                                  MenuItemTemplate::Separator(),
                                                  MenuItemTemplate::Item("Cu&t\tCtrl+X", OWL::CM_EDITCUT),
                                                  MenuItemTemplate::Item("&Copy\tCtrl+C", OWL::CM_EDITCOPY),
                                                  MenuItemTemplate::Item("&Paste\tCtrl+V", OWL::CM_EDITPASTE),
                                                  MenuItemTemplate::Item("&Delete\tDel", OWL::CM_EDITDELETE),
                                                  MenuItemTemplate::Item("C&lear All", OWL::CM_EDITCLEAR)}),
                MenuItemTemplate::Popup("&Search", {MenuItemTemplate::Item("&Find...", OWL::CM_EDITFIND),
                                                    MenuItemTemplate::Item("Find &Next\tF3", OWL::CM_EDITFINDNEXT)})}});
    // The scale items reuse the vertical scale command ids, so VerticalScaleOfCommand() can decode
    // them too. The choice is smaller here, without 0.5X and 20X.
    r.AddMenu(kEGN3DViewMenu,
              {{MenuItemTemplate::Popup(
                  "&Options",
                  {MenuItemTemplate::Item("&Comments...", CM_COMMENTS),
                   MenuItemTemplate::Item("&Grid", CM_EGN3DGRID),
                   MenuItemTemplate::Popup("&Scale",
                                           {MenuItemTemplate::Item("&1X", CM_VERTICALSCALE1),
                                            MenuItemTemplate::Item("&2X", CM_VERTICALSCALE2),
                                            MenuItemTemplate::Item("&5X", CM_VERTICALSCALE5),
                                            MenuItemTemplate::Item("&10X", CM_VERTICALSCALE10)}),
                   MenuItemTemplate::Item("A&nimate\tF7", CM_ANIMATE),
                   MenuItemTemplate::Item("S&top Animation\tEsc", CM_STOPANIMATION)})}});
    r.AddMenu(kZoomViewMenu,
              {{MenuItemTemplate::Popup(
                  "&Options", {VerticalScalePopup(false),
                               MenuItemTemplate::Item("4X &Horizontal Scale", CM_HORIZONTALSCALE),
                               MenuItemTemplate::Item("&Grid", CM_GRID)})}});
}

void AddDialogs(win::ResourceModule& r) {
    // The label bar: a visible bordered child dialog across the top of the
    // sweep view; it sizes itself over the sections when it is set up.
    DialogTemplate d;
    d.x = 0;
    d.y = 0;
    d.cx = 100;
    d.cy = 20;
    // DS_SETFONT has to stay in the style, since a Windows dialog template carries a typeface and
    // point size only when that flag is set.
    d.style = 0x50810040; // WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | DS_SETFONT
    d.fontName = "Ariel";
    d.fontPointSize = 10;
    r.AddDialog(kLabelBarDialog, std::move(d));
}

void AddBitmaps(win::ResourceModule& r) {
    AddBitmap(r, kMaskPatternInverse, PatternFile(true));
    AddBitmap(r, kMaskPatternDiagonal, PatternFile(false));
    AddBitmap(r, kLabelButtonNormal, LabelButtonFile(false));
    AddBitmap(r, kLabelButtonPressed, LabelButtonFile(true));
}

// Masked bitmap buttons paint the graph background of the display
// settings around their images; installed when the library loads.
const bool kButtonBackgroundInstalled = [] {
    // The constant exists so that this call runs during static initialisation. The inner lambda
    // reads the setting each time it is called instead of capturing a colour, so a later
    // SetBackgroundColor() takes effect without installing it again.
    clydib::SetButtonBackgroundSource([] { return GetBackgroundColor(); });
    return true;
}();

} // namespace

// The number in each command id is the divisor of the speed, so CM_SLOW4 belongs to the 1/4 label.
win::MenuItemTemplate SlowRedrawPopup() {
    using win::MenuItemTemplate;
    return MenuItemTemplate::Popup("S&low Redraw", {MenuItemTemplate::Item("Normal Speed", CM_SLOW1),
                                                    MenuItemTemplate::Item("1/2 Speed", CM_SLOW2),
                                                    MenuItemTemplate::Item("1/4 Speed", CM_SLOW4),
                                                    MenuItemTemplate::Item("1/8 Speed", CM_SLOW8)});
}

// The sweep menu asks for the 20X item and the zoom menu does not. A scale added here also needs a
// case in VerticalScaleOfCommand() and a text in AddVerticalScaleHints(), or its command decodes
// to 0.0 and has no hint.
win::MenuItemTemplate VerticalScalePopup(bool withTwenty) {
    using win::MenuItemTemplate;
    std::vector<MenuItemTemplate> items = {
        MenuItemTemplate::Item("&0.5X", CM_VERTICALSCALEPOINT5),
        MenuItemTemplate::Item("&1X", CM_VERTICALSCALE1),
        MenuItemTemplate::Item("&2X", CM_VERTICALSCALE2),
        MenuItemTemplate::Item("&5X", CM_VERTICALSCALE5),
        MenuItemTemplate::Item("&10X", CM_VERTICALSCALE10),
    };
    if (withTwenty) {
        items.push_back(MenuItemTemplate::Item("&20X", CM_VERTICALSCALE20));
    }
    return MenuItemTemplate::Popup("Vertical &Scale", std::move(items));
}

// A result of 0.0 means that the id is not a scale command. No real scale is zero, so callers can
// test for it, and they must do so before using the result as a factor.
double VerticalScaleOfCommand(UINT id) {
    switch (id) {
    case CM_VERTICALSCALEPOINT5:
        return 0.5;
    case CM_VERTICALSCALE1:
        return 1.0;
    case CM_VERTICALSCALE2:
        return 2.0;
    case CM_VERTICALSCALE5:
        return 5.0;
    case CM_VERTICALSCALE10:
        return 10.0;
    case CM_VERTICALSCALE20:
        return 20.0;
    default:
        return 0.0;
    }
}

// Each hint is stored under the id of the command it describes. Module() does not add these texts;
// they go into the resource module the caller passes in.
void AddVerticalScaleHints(win::ResourceModule& r) {
    r.AddStrings({
        {CM_VERTICALSCALE1, "Change vertical display scale to 1X"},
        {CM_VERTICALSCALE2, "Change vertical display scale to 2X"},
        {CM_VERTICALSCALE5, "Change vertical display scale to 5X"},
        {CM_VERTICALSCALE10, "Change vertical display scale to 10X"},
        {CM_VERTICALSCALEPOINT5, "Change vertical display scale to 0.5X"},
        {CM_VERTICALSCALE20, "Change vertical display scale to 20X"},
    });
}

// The module is built on the first call and every later call returns the same object. The callback
// captures nothing, so it can run at any time after construction without depending on this
// function's locals.
OWL::TModule& Module() {
    static OWL::TModule module("CLYDOCVW", [](win::ResourceModule& r) {
        AddMenus(r);
        AddDialogs(r);
        AddBitmaps(r);
    });
    return module;
}

// Without a module the result is an empty text, so a message shown before SetClyModule() has run
// appears blank rather than failing.
std::string LoadAppString(UINT id) {
    OWL::TModule* module = GetClyModule();
    return module ? module->LoadString(id) : std::string();
}

int PostDocumentError(UINT id, UINT type) {
    OWL::TApplication* app = OWL::TApplication::Current();
    // Without an application object the caption is an empty string, not null, because MessageBox
    // would show its default error title for null.
    const std::string caption = app ? app->GetName() : std::string();
    // The window with the focus becomes the owner and is disabled while the box is open. The icon
    // bits are combined with type, so type should carry button flags but no icon of its own. The
    // temporary string lives until the call returns, which keeps its c_str() pointer valid. The
    // result is the id of the button pressed.
    return ::MessageBox(::GetFocus(), LoadAppString(id).c_str(), caption.c_str(), type | MB_ICONEXCLAMATION);
}

} // namespace clydocvw
