// The resources of the EMG sweep and zoom views: their menus, keys and
// status-bar hints, and the noise dialogs.

#include "views/emg/EMGViewModule.h"

#include "views/emg/EMGNoiseDialogs.h"
#include "views/emg/EMGSweepView.h"
#include "views/emg/EMGZoomView.h"
#include "views/emg/TScanView.h"

#include "docview/DocViewModule.h"
#include "docview/InputDialogs.h"
#include "docview/ViewResources.h"
#include "platform/win/Resources.h"
#include "platform/win/WinMessages.h"

namespace clyemgvw {

namespace {

using win::MenuItemTemplate;
using namespace clydocvw;

// Shared by the sweep and zoom menus, so both offer the same scale popup. The T-Scan level view's
// menu spells out its own shorter one instead.
MenuItemTemplate VerticalScales() {
    return clydocvw::VerticalScalePopup(false);
}

} // namespace

// Registers the menus, accelerator tables and strings in the module passed in. It has to be the
// module that clyemgvw::Module() returns, because TScanLayout looks up kTScanLayoutMenu there and
// CmTScanFilterWidth loads its prompt from there. Menu items, keys and hints are tied together by
// the command id alone, so a renumbered command must change in all of them.
void AddSweepViewResources(win::ResourceModule& r) {
    // Commands added with GrayedItem start disabled and depend on being enabled at run time, while
    // those added with Item, such as the frequency cutoff, can be chosen from the start. The text
    // after a tab merely displays a key and binds nothing: F11 and F12 work through the
    // accelerator table below, so a changed key has to be edited in both places.
    r.AddMenu(
        kEMGSweepViewMenu,
        {{MenuItemTemplate::Popup(
            "&Options",
            {MenuItemTemplate::Item("&Comments...", CM_COMMENTS),
             MenuItemTemplate::Item("&Grid", CM_GRID),
             VerticalScales(),
             clydocvw::SlowRedrawPopup(),
             MenuItemTemplate::Item("Channels\tF8", CM_CHANNELS),
             MenuItemTemplate::Separator(),
             MenuItemTemplate::GrayedItem("Zoom &Width\tF5", CM_ZOOMWIDTH),
             MenuItemTemplate::GrayedItem("&Zoom\tF6", CM_ZOOM),
             MenuItemTemplate::GrayedItem("&Mark Window\tF7", CM_MARKWINDOW),
             MenuItemTemplate::GrayedItem("Mark Window/&FFTs", CM_MARKFFTS),
             MenuItemTemplate::GrayedItem("Mark Window/Cuto&ff", CM_MARKCUTOFF),
             MenuItemTemplate::GrayedItem("&Mark Entire Trace\tCtrl+F7", CM_MARKENTIREWINDOW),
             MenuItemTemplate::GrayedItem("Unmark &All", CM_UNMARKALL),
             MenuItemTemplate::GrayedItem("&End Zoom\tF9", CM_ENDZOOM),
             MenuItemTemplate::Separator(),
             MenuItemTemplate::GrayedItem("&Average EMG\tF11", CM_EMGAVERAGE),
             MenuItemTemplate::GrayedItem("EM&G Activity\tF2", CM_EMGACTIVITY),
             MenuItemTemplate::GrayedItem("A&nimate Activity\tF3", CM_ANIMATEEMGACTIVITY),
             MenuItemTemplate::GrayedItem("S&top Animation\tEsc", CM_STOPANIMATEEMGACTIVITY),
             MenuItemTemplate::GrayedItem("Average EMG Ac&tivity\tF12", CM_EMGAVERAGEACTIVITY),
             MenuItemTemplate::Separator(),
             MenuItemTemplate::GrayedItem("&Noise Test...", CM_NOISETEST),
             MenuItemTemplate::Item("Set Frequency Cutoff", CM_SETFREQUENCYCUTOFF),
             MenuItemTemplate::Item("Trigger Threshold", CM_TRIGGERTHRESHOLD),
             MenuItemTemplate::Popup(
                 "Screen Layout", {MenuItemTemplate::Item("Save", CM_SAVESCREENLAYOUT),
                                   MenuItemTemplate::Item("Delete", CM_DELETESCREENLAYOUT)})})}});
    // F2 and F3 go through EvKeyDown, which warns when they cannot act.
    r.AddAccelerators(kEMGSweepViewAccelerators,
                      {{FVIRTKEY, 'V', static_cast<WORD>(CM_MARKENTIREWINDOW)},
                       {FVIRTKEY, VK_ESCAPE, static_cast<WORD>(CM_STOPANIMATEEMGACTIVITY)},
                       {FVIRTKEY, VK_F11, static_cast<WORD>(CM_EMGAVERAGE)},
                       {FVIRTKEY, VK_F12, static_cast<WORD>(CM_EMGAVERAGEACTIVITY)}});

    // Grid and the vertical scales carry the same command ids as in the sweep's menu, so the
    // window that receives the command decides which view changes.
    r.AddMenu(kEMGZoomViewMenu,
              {{MenuItemTemplate::Popup(
                  "&Options", {MenuItemTemplate::Item("&Grid", CM_GRID), VerticalScales(),
                               MenuItemTemplate::Item("4X &Horizontal Scale", CM_HORIZONTALSCALE),
                               MenuItemTemplate::Item("Start &Time\tF2", CM_STARTTIME)})}});
    // F2 means Start Time here, whereas the sweep's menu shows it for EMG Activity. The two
    // bindings stay apart because each view has its own accelerator table.
    r.AddAccelerators(kEMGZoomViewAccelerators,
                      {{FVIRTKEY, VK_F2, static_cast<WORD>(CM_STARTTIME)}});

    // An entry keyed by a CM_ id is the hint for that command, and one keyed by an IDS_ id is a
    // dialog prompt. Both kinds share one table, so an IDS_ value must not equal a CM_ value that
    // has a hint.
    r.AddStrings({
        {CM_EMGACTIVITY, "Display the EMG Activity image"},
        {CM_ANIMATEEMGACTIVITY, "Animate EMG activity indicators"},
        {CM_STOPANIMATEEMGACTIVITY, "Stop the EMG activity animation"},
        {CM_EMGAVERAGE, "Display an averaged EMG view"},
        {CM_EMGAVERAGEACTIVITY, "Display EMG averages in an EMG Activity View"},
        {CM_MARKFFTS, "Mark a window and display EMG frequency spectra"},
        {CM_NOISETEST, "Estimate amount of 60 Hertz noise in each channel"},
        {CM_MARKCUTOFF, "Mark a window and zero frequencies below the cutoff value"},
        {CM_SETFREQUENCYCUTOFF, "Enter the frequency cutoff value"},
        {IDS_TRIGGER_THRESHOLD_PROMPT, "Enter a new trigger threshold value in microvolts"},
        {CM_SAVESCREENLAYOUT, "Save the screen layout"},
        {CM_DELETESCREENLAYOUT, "Delete the saved screen layout"},
    });
    // The scale popup of the sweep and zoom menus is built by the clydocvw library, so its hints
    // are taken from there too rather than listed above.
    clydocvw::AddVerticalScaleHints(r);
    // CmNoiseTest and CmSetFrequencyCutoff open their dialogs by resource id from the clyemgvw
    // module, so the templates must be registered before either command runs.
    AddNoiseDialogs(r);

    // The sweep's menu in the T-Scan layout, and the T-Scan level view's.
    r.AddMenu(kTScanLayoutMenu,
              {{MenuItemTemplate::Popup(
                  "T-&Scan", {MenuItemTemplate::Item("&Filter Width...", CM_TSCANFILTERWIDTH),
                              MenuItemTemplate::Item("Switch &Display Mode", CM_SWITCHDISPLAYMODE)})}});
    // The scale items are written out here, giving 1X, 2X, 5X and 10X. No item of this menu starts
    // grayed.
    r.AddMenu(kTScanViewMenu,
              {{MenuItemTemplate::Popup(
                  "&Options",
                  {MenuItemTemplate::Item("&Comments...", CM_COMMENTS),
                   MenuItemTemplate::Popup("Vertical &Scale",
                                           {MenuItemTemplate::Item("&1X", CM_VERTICALSCALE1),
                                            MenuItemTemplate::Item("&2X", CM_VERTICALSCALE2),
                                            MenuItemTemplate::Item("&5X", CM_VERTICALSCALE5),
                                            MenuItemTemplate::Item("&10X", CM_VERTICALSCALE10)}),
                   MenuItemTemplate::Separator(),
                   MenuItemTemplate::Item("Clench &Threshold...", CM_CLENCHTHRESHOLD)})}});
    // The filter prompt is the text CmTScanFilterWidth shows above its number field; the range of
    // 1 to 999 milliseconds is set there, not in the string.
    r.AddStrings({
        {CM_CLENCHTHRESHOLD, "Change the clench threshold value"},
        {IDS_CLENCH_THRESHOLD_PROMPT, "Enter a new clench threshold value in microvolts"},
        {IDS_TSCAN_FILTER_PROMPT, "Enter the averaging filter width in milliseconds"},
    });
}

} // namespace clyemgvw
