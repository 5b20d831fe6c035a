// The resources of the JVA sweep view: its menu, keys and status-line hints.

#include "views/jva/JVAViewModule.h"

#include "views/jva/JVASweepView.h"

#include "docview/DocViewModule.h"
#include "docview/ViewResources.h"
#include "platform/win/Resources.h"
#include "platform/win/WinMessages.h"

namespace clyjvavw {

// Registers under fixed ids what TJVASweepView asks for later: its constructor names
// kJVASweepViewMenu and its SetupWindow loads kJVASweepViewAccelerators, both from
// clyjvavw::Module(). The resources must therefore be in that module before the first sweep view
// is made.
void AddSweepViewResources(win::ResourceModule& r) {
    using win::MenuItemTemplate;
    using namespace clydocvw;
    // The command ids tie the items to the response table of TJVASweepView and to that of its base
    // class, so an item added here needs a handler there. The key name after the tab is only text:
    // changing it does not change the key. Zoom Width starts grayed, and the view's NeverEnable
    // keeps it so.
    r.AddMenu(
        kJVASweepViewMenu,
        {{MenuItemTemplate::Popup(
            "&Options",
            {MenuItemTemplate::Item("&Comments...", CM_COMMENTS),
             MenuItemTemplate::Item("&Grid", CM_GRID),
             MenuItemTemplate::Popup("Screen Layout",
                                     {MenuItemTemplate::Item("Delete", CM_DELETESCREENLAYOUT),
                                      MenuItemTemplate::Item("Save", CM_SAVESCREENLAYOUT)}),
             MenuItemTemplate::Item("Show Slant", CM_SHOWSLANT),
             MenuItemTemplate::Popup("Vertical &Scale",
                                     {MenuItemTemplate::Item("&0.5X", CM_VERTICALSCALEPOINT5),
                                      MenuItemTemplate::Item("&1X", CM_VERTICALSCALE1),
                                      MenuItemTemplate::Item("&2X", CM_VERTICALSCALE2),
                                      MenuItemTemplate::Item("&5X", CM_VERTICALSCALE5),
                                      MenuItemTemplate::Item("&10X", CM_VERTICALSCALE10),
                                      MenuItemTemplate::Item("20X", CM_VERTICALSCALE20)}),
             clydocvw::SlowRedrawPopup(),
             MenuItemTemplate::Separator(),
             MenuItemTemplate::GrayedItem("Zoom &Width", CM_ZOOMWIDTH),
             MenuItemTemplate::Item("&Zoom\tF6", CM_ZOOM),
             MenuItemTemplate::Item("&Mark Window\tF7", CM_MARKWINDOW),
             MenuItemTemplate::Item("Mark Tooth Contact\tShift F7", CM_MARKTOOTHCONTACT),
             MenuItemTemplate::Item("&Unmark Window\tF8", CM_UNMARKWINDOW),
             MenuItemTemplate::Item("Unmark &All", CM_UNMARKALL),
             MenuItemTemplate::Item("&End Zoom\tF9", CM_ENDZOOM),
             MenuItemTemplate::Item("Measure &Noise", CM_MEASURENOISE),
             MenuItemTemplate::Item("Auto Measure Noise", CM_AUTOMEASURENOISE),
             MenuItemTemplate::Item("E&dit ROM/Deflection...", CM_EDITROMDEFLECTION),
             MenuItemTemplate::Item("&Reduce Amplitude\tF5", CM_REDUCEAMPLITUDE),
             MenuItemTemplate::Separator(),
             MenuItemTemplate::Item("Find &Vibration\tF4", CM_FINDVIBRATION),
             MenuItemTemplate::Item("&Frequency Spectra\tF3", CM_FREQUENCYSPECTRA),
             MenuItemTemplate::Item("Ma&rk Similar Vibrations \tF11", CM_MARKSIMILARVIBRATIONS),
             MenuItemTemplate::Item("3D Jaw Tracker\tF12", CM_3DJAWTRACKER),
             MenuItemTemplate::Item("Wavelet &Transform", CM_WAVELETTRANSFORM),
             MenuItemTemplate::Item("&Play JVA Sounds", CM_PLAYJVASOUNDS)})}});
    // FVIRTKEY alone matches a key pressed without Shift, Ctrl or Alt. Shift F7 is thus not taken
    // by the F7 entry, and TJVASweepView::MarkWindow looks at the Shift key itself to tell a tooth
    // contact from a window. F3, F4, F11 and F12 are also handled in TJVASweepView::EvKeyDown, so
    // a change of these keys has to be made in both places.
    r.AddAccelerators(kJVASweepViewAccelerators,
                      {{FVIRTKEY, VK_F3, static_cast<WORD>(CM_FREQUENCYSPECTRA)},
                       {FVIRTKEY, VK_F4, static_cast<WORD>(CM_FINDVIBRATION)},
                       {FVIRTKEY, VK_F5, static_cast<WORD>(CM_ZOOMWIDTH)},
                       {FVIRTKEY, VK_F6, static_cast<WORD>(CM_ZOOM)},
                       {FVIRTKEY, VK_F7, static_cast<WORD>(CM_MARKWINDOW)},
                       {FVIRTKEY, VK_F8, static_cast<WORD>(CM_UNMARKWINDOW)},
                       {FVIRTKEY, VK_F9, static_cast<WORD>(CM_ENDZOOM)},
                       {FVIRTKEY, VK_F11, static_cast<WORD>(CM_MARKSIMILARVIBRATIONS)},
                       {FVIRTKEY, VK_F12, static_cast<WORD>(CM_3DJAWTRACKER)}});
    // Each hint is stored under the id of its command, which is how the status line finds the text
    // for a highlighted menu item. The list does not cover the whole menu: CM_FINDVIBRATION, for
    // one, has no text here.
    r.AddStrings({
        {CM_MARKTOOTHCONTACT, "Add a tooth contact marker"},
        {CM_SHOWSLANT, "Show Slant measurement instead of Vertical + A/P"},
        {CM_REDUCEAMPLITUDE, "Reduce the magnification for large vibrations"},
        {CM_AUTOMEASURENOISE, "Automatically mark noise level (requires JVA/JT recording)"},
        {CM_MEASURENOISE, "Measure noise level at cursor (will be subtracted from marked windows)"},
        {CM_EDITROMDEFLECTION, "Change the Max. Opening/Deflection entered during recording"},
        {CM_3DJAWTRACKER, "Toggle between a Jawtracker X-Y View and a 3D View"},
        {CM_SAVESCREENLAYOUT, "Save the screen layout"},
        {CM_DELETESCREENLAYOUT, "Delete the saved screen layout"},
        {CM_PLAYJVASOUNDS, "Play JVA sounds through your speakers"},
    });
    // The scale commands belong to the shared clydocvw module, so their hints come from its helper
    // instead of being repeated in the list above.
    clydocvw::AddVerticalScaleHints(r);
}

} // namespace clyjvavw
