// The resources of the wavelet view: its menu, keys and the two dialogs
// that ask for the number of scales and the vertical scale.

#include "views/wavelet/WaveletModule.h"

#include "platform/win/MessageBox.h"
#include "platform/win/Resources.h"
#include "platform/win/WinMessages.h"

namespace clywave {
namespace {

using win::DialogTemplate;
using win::MenuItemTemplate;

// Menu items of a run of wavelet type commands, `first` upward.
std::vector<MenuItemTemplate> TypeItems(std::initializer_list<const char*> texts, UINT first) {
    // Ids are handed out by position: each text takes the next id after the one before, so
    // inserting or reordering a text shifts the command of every later item in its run. With first
    // = CM_WAVELETTYPE_FIRST + 14, the third text gets CM_WAVELETTYPE_FIRST + 16.
    std::vector<MenuItemTemplate> items;
    for (const char* text : texts) {
        items.push_back(MenuItemTemplate::Item(text, first++));
    }
    return items;
}

// One number: a prompt, the edit, OK and Cancel.
DialogTemplate NumberDialog(const char* prompt, int editId) {
    DialogTemplate d;
    d.cx = 180;
    d.cy = 70;
    d.style = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    // Positions are in dialog units. The prompt is 18 high, room for two text lines of 8, so a
    // long prompt can wrap. The buttons cover 30 to 80 and 100 to 150, which leaves 30 free on
    // either side of the 180 width. The prompt's id is -1 because nothing needs to look it up,
    // while IDOK and IDCANCEL are the ids the dialog manager sends for Enter and Esc.
    d.items = {
        {"STATIC", prompt, -1, 8, 8, 164, 18, SS_LEFT | WS_CHILD | WS_VISIBLE},
        {"EDIT", "", editId, 8, 28, 50, 12, ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
        {"BUTTON", "OK", IDOK, 30, 48, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
        {"BUTTON", "Cancel", IDCANCEL, 100, 48, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
    };
    return d;
}

} // namespace

void AddViewResources(win::ResourceModule& r) {
    // The type list comes from a lambda called on the spot, because the single items and the
    // family submenus go into one vector before the popup takes it.
    r.AddMenu(
        kWaveletViewMenu,
        {{MenuItemTemplate::Popup(
            "&Options",
            {MenuItemTemplate::Popup(
                 "Wavelet &Types",
                 [] {
                     // Haar, Meyer, Morlet and Mexican Hat, then the families.
                     std::vector<MenuItemTemplate> items = TypeItems(
                         {"Haar", "Meyer", "Morlet", "Mexican Hat"}, CM_WAVELETTYPE_FIRST);
                     // The offset of each family must equal the number of types listed before it.
                     // Four single items put the ten Daubechies at 4 to 13.
                     items.push_back(MenuItemTemplate::Popup(
                         "Daubechies",
                         TypeItems({"Daubechies 1", "Daubechies 2", "Daubechies 3", "Daubechies 4",
                                    "Daubechies 5", "Daubechies 6", "Daubechies 7", "Daubechies 8",
                                    "Daubechies 9", "Daubechies 10"},
                                   CM_WAVELETTYPE_FIRST + 4)));
                     // Five Coiflets take offsets 14 to 18.
                     items.push_back(MenuItemTemplate::Popup(
                         "Coiflets", TypeItems({"Coiflet 1", "Coiflet 2", "Coiflet 3", "Coiflet 4",
                                                "Coiflet 5"},
                                               CM_WAVELETTYPE_FIRST + 14)));
                     // Seven Symlets take offsets 19 to 25; they start at order 2.
                     items.push_back(MenuItemTemplate::Popup(
                         "Symlets", TypeItems({"Symlet 2", "Symlet 3", "Symlet 4", "Symlet 5",
                                               "Symlet 6", "Symlet 7", "Symlet 8"},
                                              CM_WAVELETTYPE_FIRST + 19)));
                     // Fifteen spline pairs take offsets 26 to 40, the end of the range of type
                     // commands.
                     items.push_back(MenuItemTemplate::Popup(
                         "Biorthogonal Splines",
                         TypeItems({"1x1", "1x3", "1x5", "2x2", "2x4", "2x6", "2x8", "3x1", "3x3",
                                    "3x5", "3x7", "3x9", "4x4", "5x5", "6x8"},
                                   CM_WAVELETTYPE_FIRST + 26)));
                     return items;
                 }()),
             MenuItemTemplate::Item("Wavelet &Scales...", CM_WAVELETSCALES),
             MenuItemTemplate::Item("&Vertical Scale...", CM_WAVELETVERTICALSCALE),
             MenuItemTemplate::Item("A&nimate\tF7", CM_WAVELETANIMATE),
             MenuItemTemplate::Item("S&top Animation\tEsc", CM_WAVELETSTOPANIMATION)})}});
    // The key names after the tab in the menu texts are display only; these entries make the keys
    // work, so the two must be changed together.
    r.AddAccelerators(kWaveletViewAccelerators,
                      {{FVIRTKEY, VK_F7, static_cast<WORD>(CM_WAVELETANIMATE)},
                       {FVIRTKEY, VK_ESCAPE, static_cast<WORD>(CM_WAVELETSTOPANIMATION)}});
    r.AddDialog(kWaveletScalesDialog,
                NumberDialog("Enter the number of scales for the wavelet transformation:",
                             IDC_WAVELET_SCALES));
    r.AddDialog(
        kVerticalScaleDialog,
        NumberDialog("Enter the vertical scale for the wavelet graph:", IDC_VERTICAL_SCALE));
}

} // namespace clywave
