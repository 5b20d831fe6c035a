/*
 * Builds the menus of the two linked modes and registers them, with three texts, in the resource
 * module passed in.
 */
#include "app/acquisition/TScanRecordingResources.h"

#include "app/acquisition/RecordingResources.h"

namespace calyra {

namespace {

using Item = win::MenuItemTemplate;

Item HelpMenu() {
    return Item::Popup("&Help", {Item::Item("&Contents", 7001), Item::Item("&Using help", 7002)});
}

// Menu 59: the T-Scan mode saves one or all recordings.
win::MenuTemplate TScanModeMenu() {
    // Only Start is listed: ShowTScanRecordingItems puts Stop in its place during a recording and
    // finds the item by CM_TSCAN_START.
    return {{
        Item::Popup("&File", {Item::Item("&Quit", kCmQuit), Item::Item("&Save", kCmSave),
                              Item::Item("Save &All", 24343)}),
        Item::Popup("&T-Scan", {Item::Item("S&tart", CM_TSCAN_START),
                                Item::Item("&Edit", CM_EDIT_TSCAN_PRESET), Item::Separator()}),
        HelpMenu(),
    }};
}

// Menu 60: the MatScan mode.
win::MenuTemplate MatScanModeMenu() {
    // MatScan shares CM_TSCAN_START with the T-Scan menu, so the same swap works here; only the
    // edit command differs, as each mode has its own preset.
    return {{
        Item::Popup("&File", {Item::Item("&Quit", kCmQuit), Item::Item("&Save", kCmSave)}),
        Item::Popup("&MatScan", {Item::Item("S&tart", CM_TSCAN_START),
                                 Item::Item("&Edit", CM_EDIT_MATSCAN_PRESET), Item::Separator()}),
        HelpMenu(),
    }};
}

} // namespace

void AddTScanRecordingResources(win::ResourceModule& resources) {
    resources.AddMenu(IDM_TSCAN_MODE, TScanModeMenu());
    resources.AddMenu(IDM_MATSCAN_MODE, MatScanModeMenu());
    resources.AddStrings({
        {IDS_MATSCAN, "MatScan"},
        {IDS_CLOSE_LINK, "Close the Tekscan link?"},
        {IDS_CLOSE_LINK_CAPTION, "Confirm"},
    });
}

} // namespace calyra
