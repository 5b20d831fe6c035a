// The resources of the zoom view, the superimposed view, the mirror dialog,
// the face animation and the metronome window.

#include "views/jva/FaceArtwork.h"
#include "views/jva/JVAViewModule.h"
#include "views/jva/MirrorDialog.h"

#include "docview/DocViewModule.h"
#include "platform/win/Resources.h"
#include "platform/win/WinGdiTypes.h"

namespace clyjvavw {

using win::AcceleratorTemplate;
using win::DialogItemTemplate;
using win::DialogTemplate;
using win::MenuItemTemplate;

namespace {

// Style shared by the dialog's items; a control without WS_VISIBLE would exist but not appear.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// In a menu text, & marks the letter that selects the item, and the part after the tab is only
// displayed. Keys take effect through the accelerator table.
void AddZoomMenus(win::ResourceModule& r) {
    r.AddMenu(
        kJVAZoomViewMenu,
        {{MenuItemTemplate::Popup(
            "&Options",
            {MenuItemTemplate::Popup(
                 "Vertical &Scale", {MenuItemTemplate::Item("&1X", clydocvw::CM_VERTICALSCALE1),
                                     MenuItemTemplate::Item("&2X", clydocvw::CM_VERTICALSCALE2),
                                     MenuItemTemplate::Item("&5X", clydocvw::CM_VERTICALSCALE5),
                                     MenuItemTemplate::Item("&10X", clydocvw::CM_VERTICALSCALE10)}),
             MenuItemTemplate::Item("4X &Horizontal Scale", clydocvw::CM_HORIZONTALSCALE),
             MenuItemTemplate::Item("&Grid", clydocvw::CM_GRID),
             MenuItemTemplate::Item("&Mask\tF2", CM_MASK),
             MenuItemTemplate::Item("Mask To &Edge\tF3", CM_MASKTOEDGE),
             MenuItemTemplate::Item("&Unmask\tF4", CM_UNMASK),
             MenuItemTemplate::Item("&Reduce Amplitude\tF5", clydocvw::CM_REDUCEAMPLITUDE)})}});
    // FVIRTKEY makes the second field a virtual-key code. Without it the number would be read as a
    // character, and VK_F2 (0x71) would answer to the letter q.
    r.AddAccelerators(kJVAZoomViewAccelerators, {AcceleratorTemplate{FVIRTKEY, VK_F2, CM_MASK},
                                                 AcceleratorTemplate{FVIRTKEY, VK_F3, CM_MASKEND},
                                                 AcceleratorTemplate{FVIRTKEY, VK_F4, CM_UNMASK}});
    r.AddMenu(kJVASuperSweepViewMenu,
              {{MenuItemTemplate::Popup("&Options",
                                        {MenuItemTemplate::Item("&Reduce Amplitude\tF5",
                                                                clydocvw::CM_REDUCEAMPLITUDE)})}});
    // Each text is stored under the number of its command, so a renumbered command takes its text
    // along.
    r.AddStrings({
        {CM_MASK, "Mark the start of a masked area"},
        {CM_MASKEND, "Mark the end of a masked area"},
        {CM_UNMASK, "Remove the masked area at the cursor position"},
        {CM_MASKTOEDGE, "Mask from cursor to edge of window"},
        {clydocvw::CM_HORIZONTALSCALE, "Changes the horizontal scale"},
    });
}

void AddMirrorDialog(win::ResourceModule& r) {
    DialogTemplate d;
    d.caption = "Lateral (Mirror) Vibration";
    // Positions and sizes are dialog units, which follow the dialog font, not pixels.
    d.cx = 186;
    d.cy = 132;
    d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    constexpr DWORD radio = kChild | WS_TABSTOP | BS_AUTORADIOBUTTON;
    constexpr DWORD button = kChild | WS_TABSTOP | BS_PUSHBUTTON;
    // The order of the items is also the tab order, and it forms the radio groups: WS_GROUP opens
    // a group that lasts until the next item with that style. No and Yes form one, Left and Right
    // another, and OK closes the second. Without the flag on Left, choosing a side would clear the
    // Yes or No answer. The three buttons at 10, 68 and 126 are 50 wide, so they end at 176 like
    // the frames above.
    d.items = {
        DialogItemTemplate{"STATIC", "Is there a mirror image vibration?", -1, 10, 8, 166, 10,
                           kChild},
        DialogItemTemplate{"BUTTON", "", TMirrorDialog::AnswerGroupId, 10, 18, 166, 24,
                           kChild | BS_GROUPBOX},
        DialogItemTemplate{"BUTTON", "&No", TMirrorDialog::NoId, 24, 27, 50, 12, radio | WS_GROUP},
        DialogItemTemplate{"BUTTON", "&Yes", TMirrorDialog::YesId, 100, 27, 50, 12, radio},
        DialogItemTemplate{"STATIC", "If Yes, which side appears to be the originator?", -1, 10, 50,
                           166, 10, kChild},
        DialogItemTemplate{"BUTTON", "", TMirrorDialog::SideGroupId, 10, 60, 166, 24,
                           kChild | BS_GROUPBOX},
        DialogItemTemplate{"BUTTON", "&Left", TMirrorDialog::LeftId, 24, 69, 50, 12,
                           radio | WS_GROUP},
        DialogItemTemplate{"BUTTON", "&Right", TMirrorDialog::RightId, 100, 69, 50, 12, radio},
        DialogItemTemplate{"BUTTON", "&OK", IDOK, 10, 108, 50, 14,
                           kChild | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON},
        DialogItemTemplate{"BUTTON", "&Cancel", IDCANCEL, 68, 108, 50, 14, button},
        DialogItemTemplate{"BUTTON", "Help", TMirrorDialog::HelpId, 126, 108, 50, 14, button},
    };
    // The template is moved from and must not be used after this call.
    r.AddDialog(kMirrorDialog, std::move(d));
}

void AddFacesAndMetronome(win::ResourceModule& r) {
    for (int frame = 0; frame < kFaceFrameCount; ++frame) {
        for (const bool female : {false, true}) {
            const std::vector<BYTE> file = FacePictureFile(female, frame);
            // A picture's id is its sex's first id plus the frame number, so female frame 3 is
            // kFemaleFaceFirst + 3. Each of the two ranges therefore needs kFaceFrameCount
            // consecutive ids that nothing else uses for a bitmap.
            r.AddBitmapFile(static_cast<UINT>((female ? kFemaleFaceFirst : kMaleFaceFirst) + frame),
                            file.data(), file.size());
        }
    }
    r.AddStrings({
        {IDS_METRONOME_CLOSED, "Closed"},
        {IDS_METRONOME_OPENED, "Opened"},
    });
}

} // namespace

// The one function here that other files can call. The three helpers add to the module passed in,
// so its menus, dialog and pictures can be loaded from it only afterwards.
void AddZoomResources(win::ResourceModule& r) {
    AddZoomMenus(r);
    AddMirrorDialog(r);
    AddFacesAndMetronome(r);
}

} // namespace clyjvavw
