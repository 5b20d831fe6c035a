/*
 * Supplies the library's resources and the services built on them: error boxes and a nested wait
 * cursor. Module() builds the resource module on its first call and fills it with strings, menus,
 * accelerators and the dialog. ShowImageError gets its texts from there through LoadImageString.
 * The wait cursor keeps a depth count in one shared state, so each switching on needs a matching
 * switching off.
 */
#include "image/ImageModule.h"

#include "image/BitmapFile.h"
#include "platform/owl/Cursor.h"
#include "platform/win/Focus.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Resources.h"
#include "platform/win/WinMessages.h"

namespace clydib {
namespace {

using win::AcceleratorTemplate;
using win::DialogItemTemplate;
using win::DialogTemplate;
using win::MenuItemTemplate;
using win::MenuTemplate;

constexpr std::size_t kMaxStringLength = 255;

void AddStrings(win::ResourceModule& r) {
    r.AddStrings({
        {kUnknownImageFormat, "Attempted to load an unknown image format."},
        {kImageOutOfMemory, "Insufficient memory to load image."},
        {kCannotCreatePalette, "Unable to create image palette."},
        {kCannotCreateImage, "Unable to create image."},
        {kCannotDisplayImage, "An error occurred while attempting to display an image."},
        {kImageFileNotFound, "Could not find the image file %s."},
        {kImageFileReadError, "An error occurred while reading the image file."},
        {kImageErrorCaption, "Image Error"},
        // Menu hints, numbered by their commands.
        {CM_EDITCOPY, "Copies image to the clipboard."},
        {CM_EDITCAPTION, "Edit image title and description"},
    });
}

void AddMenus(win::ResourceModule& r) {
    r.AddMenu(kImageViewMenu,
              MenuTemplate{{MenuItemTemplate::Popup(
                  "&Options", {MenuItemTemplate::Item("&Copy\tCtrl+C", CM_EDITCOPY),
                               MenuItemTemplate::Item("&Properties", CM_EDITCAPTION),
                               MenuItemTemplate::Item("&Restore\tCtrl+R", CM_RESTOREIMAGE)})}});
    r.AddMenu(kImageWindowMenu,
              MenuTemplate{{MenuItemTemplate::Popup(
                  "&Edit", {MenuItemTemplate::Item("&Copy\tCtrl+C", CM_EDITCOPY),
                            MenuItemTemplate::Item("&Library\tCtrl+L", CM_IMAGELIBRARY),
                            MenuItemTemplate::Item("&Restore\tCtrl+R", CM_RESTOREIMAGE)})}});
    r.AddMenu(kBitmapWindowMenu, MenuTemplate{{MenuItemTemplate::Popup(
                                     "&Options", {MenuItemTemplate::Item("&Copy", CM_EDITCOPY)})}});

    constexpr BYTE ctrl = FVIRTKEY | FCONTROL;
    // Each accelerator table carries the same number as its menu, and its keys repeat the
    // shortcuts written in the menu texts. A changed shortcut has to be changed in both places.
    r.AddAccelerators(kImageViewMenu, {{ctrl, 'C', CM_EDITCOPY}, {ctrl, 'R', CM_RESTOREIMAGE}});
    r.AddAccelerators(
        kImageWindowMenu,
        {{ctrl, 'C', CM_EDITCOPY}, {ctrl, 'L', CM_IMAGELIBRARY}, {ctrl, 'R', CM_RESTOREIMAGE}});
    r.AddAccelerators(kBitmapWindowMenu, {{ctrl, VK_INSERT, CM_EDITCOPY}});
}

void AddDialogs(win::ResourceModule& r) {
    DialogTemplate d;
    d.caption = "Image Properties";
    d.x = 100;
    d.y = 100;
    d.cx = 240;
    d.cy = 120;
    d.style = DS_MODALFRAME | DS_CONTEXTHELP | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    d.fontName = "MS Sans Serif";
    d.fontPointSize = 8;
    const DWORD child = WS_CHILD | WS_VISIBLE;
    // The edit controls' numbers, 522 for the title and 521 for the description, must equal
    // kTitleEdit and kDescriptionEdit in TImageDialog, which attaches its controls by them. The
    // labels use -1 because no code refers to them.
    d.items = {
        {"STATIC", "Title", -1, 20, 10, 60, 8, child | SS_LEFT},
        {"EDIT", "", 522, 20, 20, 206, 12, child | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
        {"STATIC", "Description", -1, 20, 42, 60, 8, child | SS_LEFT},
        {"EDIT", "", 521, 20, 52, 206, 34,
         child | WS_BORDER | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL},
        {"BUTTON", "OK", IDOK, 44, 96, 50, 14, child | WS_TABSTOP | BS_DEFPUSHBUTTON},
        {"BUTTON", "Cancel", IDCANCEL, 146, 96, 50, 14, child | WS_TABSTOP | BS_PUSHBUTTON},
    };
    r.AddDialog(kImagePropertiesDialog, std::move(d));
}

// The wait cursor's state. Only the user-interface thread uses it.
struct WaitCursorState {
    int depth = 0;
    HCURSOR previous = nullptr;
};

WaitCursorState& WaitState() {
    static WaitCursorState state;
    return state;
}

} // namespace

OWL::TModule& Module() {
    // As a local static the module is made once, at the first use, so it does not depend on the
    // order in which other files' static objects are initialised.
    static OWL::TModule module("CLYDIB", [](win::ResourceModule& r) {
        AddStrings(r);
        AddMenus(r);
        AddDialogs(r);
    });
    return module;
}

std::string LoadImageString(UINT id) {
    std::string text = Module().LoadString(id);
    // Cuts the text to 255 bytes. ShowImageError puts the file name in after this step, so the
    // finished message can be longer.
    if (text.size() > kMaxStringLength) {
        text.resize(kMaxStringLength);
    }
    return text;
}

void ShowImageError(UINT id, const char* fileName) {
    std::string text = LoadImageString(id);
    const std::size_t at = text.find("%s");
    if (at != std::string::npos) {
        // The name is put in by plain replacement, not by a format function, so a percent sign in
        // a file name is shown as it stands. Only the first %s is replaced, and a null name leaves
        // nothing in its place.
        text.replace(at, 2, fileName ? fileName : "");
    }
    const std::string caption = LoadImageString(kImageErrorCaption);
    MessageBox(GetFocus(), text.c_str(), caption.c_str(), MB_ICONHAND | MB_OK);
}

void WaitCursor(bool on) {
    WaitCursorState& state = WaitState();
    if (on) {
        // Only the outermost call changes the cursor and remembers the old one. With two nested
        // calls the depth goes to 2; a second save would have stored the wait cursor itself as the
        // one to restore.
        if (state.depth == 0) {
            state.previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
            ShowCursor(TRUE);
        }
        ++state.depth;
    } else if (state.depth > 0) {
        // After two nested calls the first switching off leaves depth 1 and the wait cursor in
        // place; the second reaches 0 and restores the old cursor. ShowCursor(FALSE) takes back
        // the one count added at the start. A surplus call at depth 0 does nothing.
        if (--state.depth == 0) {
            SetCursor(state.previous);
            state.previous = nullptr;
            ShowCursor(FALSE);
        }
    }
}

int WaitCursorDepth() {
    return WaitState().depth;
}

} // namespace clydib
