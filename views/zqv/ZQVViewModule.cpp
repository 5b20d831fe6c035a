/*
 * Builds the resource set of the CLYZQVVW module in code: two view menus, one string table and a
 * number dialog template. Module() owns the single module object and hands its constructor a
 * callback, which passes one ResourceModule through the three adding functions in turn. Menu items
 * and hint strings are tied together only by the command constant they share. The two views'
 * strings land in the same module, so an id added for one view must not clash with an id used by
 * the other.
 */
#include "views/zqv/ZQVViewModule.h"

#include "views/emg/EMGSweepView.h"
#include "views/zqv/MultiSweepView.h"

#include "docview/DocViewModule.h"
#include "docview/InputDialogs.h"
#include "docview/ViewResources.h"
#include "platform/win/Resources.h"
#include "platform/win/WinMessages.h"

namespace clyzqvvw {

using win::MenuItemTemplate;

// The using directive makes clydocvw's names visible but does not override this namespace:
// CM_COMMENTS, CM_FILTERWIDTH and CM_AVERAGED still resolve to the constants in this library's
// header. CM_NOISETEST is qualified because clyemgvw is not opened here.
void AddZQVSweepViewResources(win::ResourceModule& r) {
    using namespace clydocvw;
    r.AddMenu(kZQVSweepViewMenu,
              {{MenuItemTemplate::Popup(
                  "&Options", {MenuItemTemplate::Item("&Comments...", CM_COMMENTS),
                               MenuItemTemplate::Item("&Grid", CM_GRID),
                               MenuItemTemplate::Item("&Noise Test...", clyemgvw::CM_NOISETEST),
                               clydocvw::VerticalScalePopup(false), clydocvw::SlowRedrawPopup(),
                               MenuItemTemplate::Separator(),
                               MenuItemTemplate::Item("&Filter Width", CM_FILTERWIDTH),
                               MenuItemTemplate::Item("Averaged", CM_AVERAGED),
                               MenuItemTemplate::Item("&Zoom", CM_ZOOM)})}});
    // A hint is stored under the number of its command. For example, 511 is both the "&Filter
    // Width" item and the string describing it, so renumbering the constant moves both together.
    // The prompt, 385, is the one entry here that belongs to no command and needs a number of its
    // own. The scale and speed hints have no items spelled out in the menu above, which takes
    // those two popups from clydocvw helpers.
    r.AddStrings({
        {IDS_FILTER_WIDTH_PROMPT, "Enter the filter width (in milliseconds)"},
        {CM_COMMENTS, "Add or edit the comments of the trace"},
        {CM_GRID, "Show or hide the grid"},
        {clyemgvw::CM_NOISETEST, "Estimate amount of 60 Hertz noise in each channel"},
        {CM_VERTICALSCALE1, "Change vertical display scale to 1X"},
        {CM_VERTICALSCALE2, "Change vertical display scale to 2X"},
        {CM_VERTICALSCALE5, "Change vertical display scale to 5X"},
        {CM_VERTICALSCALE10, "Change vertical display scale to 10X"},
        {CM_VERTICALSCALEPOINT5, "Change vertical display scale to 0.5X"},
        {CM_SLOW1, "Redraw the trace at normal speed"},
        {CM_SLOW2, "Redraw the trace at 1/2 speed"},
        {CM_SLOW4, "Redraw the trace at 1/4 speed"},
        {CM_SLOW8, "Redraw the trace at 1/8 speed"},
        {CM_FILTERWIDTH, "Change the amount of EMG filtering"},
        {CM_AVERAGED, "Show the averaged or the raw EMG"},
        {CM_ZOOM, "Open the zoomed views of the trace"},
    });
}

// ---- The multi-sweep view: its menu 308 and the hints of its own commands.
void AddMultiSweepResources(win::ResourceModule& r) {
    using namespace clydocvw;
    using namespace clyemgvw;
    // The text after \t is only the shortcut label shown at the right of the item; it binds no
    // key, so changing a shortcut means changing its handling as well as this label.
    r.AddMenu(kMultiSweepViewMenu,
              {{MenuItemTemplate::Popup(
                  "&Options",
                  {MenuItemTemplate::Item("&Comments...", CM_COMMENTS),
                   MenuItemTemplate::Item("&Grid", CM_GRID),
                   MenuItemTemplate::Item("&Noise Test...", CM_NOISETEST),
                   clydocvw::VerticalScalePopup(false),
                   clydocvw::SlowRedrawPopup(),
                   MenuItemTemplate::Separator(),
                   MenuItemTemplate::Item("&Filter Width", CM_FILTERWIDTH),
                   MenuItemTemplate::Item("Averaged\tA", CM_AVERAGED),
                   MenuItemTemplate::Separator(),
                   MenuItemTemplate::GrayedItem("EM&G Activity\tF2", CM_EMGACTIVITY),
                   MenuItemTemplate::GrayedItem("A&nimate Activity\tF3", CM_ANIMATEEMGACTIVITY),
                   MenuItemTemplate::GrayedItem("S&top Animation\tEsc", CM_STOPANIMATEEMGACTIVITY),
                   MenuItemTemplate::Separator(),
                   MenuItemTemplate::GrayedItem("Zoom &Width\tF5", CM_ZOOMWIDTH),
                   MenuItemTemplate::Item("&Zoom\tF6", CM_ZOOM),
                   MenuItemTemplate::GrayedItem("&Mark Window\tF7", CM_MARKWINDOW),
                   MenuItemTemplate::GrayedItem("Mark Window/&FFTs", CM_MARKFFTS),
                   MenuItemTemplate::Item("Channels\tF8", CM_CHANNELS),
                   MenuItemTemplate::GrayedItem("Unmark &All", CM_UNMARKALL),
                   MenuItemTemplate::GrayedItem("&End Zoom\tF9", CM_ENDZOOM),
                   MenuItemTemplate::Separator(),
                   MenuItemTemplate::Item("Trigger Threshold", CM_TRIGGERTHRESHOLD)})}});
    // Commands shared with the other menu, such as CM_GRID and CM_ZOOM, are left out because
    // AddZQVSweepViewResources already puts their hints into the same module. Dropping that call
    // from Module() would take those hints away from this view too.
    r.AddStrings({
        {CM_EMGACTIVITY, "Display the EMG Activity image"},
        {CM_ANIMATEEMGACTIVITY, "Animate EMG activity indicators"},
        {CM_STOPANIMATEEMGACTIVITY, "Stop the EMG activity animation"},
        {CM_MARKFFTS, "Mark a window and display EMG frequency spectra"},
        {CM_SAVESCREENLAYOUT, "Save the screen layout"},
        {CM_DELETESCREENLAYOUT, "Delete the saved screen layout"},
    });
}

// The function-local static is constructed once, on the first call, and every later call returns a
// reference to that same object. Callers must not delete it.
OWL::TModule& Module() {
    static OWL::TModule module("CLYZQVVW", [](win::ResourceModule& r) {
        // Registers the number dialog in this module under 24400, the id the main program uses for
        // it.
        AddNumberDialogTemplate(r, kIntegerDialog);
        AddZQVSweepViewResources(r);
        AddMultiSweepResources(r);
    });
    return module;
}

} // namespace clyzqvvw
