/*
 * Builds the live modes' menus, key tables, filter dialogs and texts as templates in code and
 * registers them by id, then edits menus that are already on screen. The templates flow one way,
 * from the small builders into AddLiveModeResources. The three editing functions share one
 * recursive search by command id, so a caller needs to know neither the popup nor the position of
 * an item, and each returns false without touching the menu when the id is not found.
 */
#include "app/acquisition/LiveModeResources.h"

#include "platform/owl/Menu.h"
#include "platform/win/MessageBox.h"

namespace calyra {

namespace {

using Item = win::MenuItemTemplate;

// Both bite registration menus take their Scale popup from here, so the ids stay the same in
// either mode.
std::vector<Item> ScaleItems() {
    return {Item::Item("&1X", 18890), Item::Item("&2X", 18891), Item::Item("&5X", 18892),
            Item::Item("&10X", 18893)};
}

Item HelpMenu() {
    return Item::Popup("&Help", {Item::Item("&Contents", 7001), Item::Item("&Using help", 7002)});
}

// EMG activity.
win::MenuTemplate EMGActivityMenu() {
    // The text after \t is only shown beside the item. The key itself works through the
    // accelerator table in AddLiveModeResources, so a changed key has to be changed in both
    // places.
    return {{
        Item::Popup("&File", {Item::Item("&Quit", CM_QUIT)}),
        Item::Popup("&EMG Activity",
                    {Item::Item("&Start", CM_EMG_ACTIVITY_START),
                     Item::Item("&Move EMG Indicators\tF5", CM_MOVE_EMG_INDICATORS),
                     Item::Item("&Edit Preset...\tF4", CM_EDIT_EMG_ACTIVITY_PRESET),
                     Item::Item("&Thresholds...", CM_THRESHOLDS)}),
        HelpMenu(),
    }};
}

// Bite registration.
win::MenuTemplate BiteRegistrationMenu() {
    return {{
        Item::Popup("&File",
                    {Item::Item("&Quit", CM_QUIT), Item::Item("&Print\tCtrl+P", CM_PRINT)}),
        Item::Popup("&Bite Registration",
                    {Item::Item("&Start", CM_BITEREG_START),
                     Item::Item("&Edit Preset...\tF6", CM_EDIT_BITEREG_PRESET), Item::Separator(),
                     Item::Item("&Mark EGN Position\tF5", CM_MARK_EGN_POSITION),
                     Item::Item("Mark &Open Position", CM_MARK_OPEN),
                     Item::Item("Mark &Close Position", CM_MARK_CLOSE),
                     Item::Item("Mark &Forward Position", CM_MARK_FORWARD), Item::Separator(),
                     Item::Item("Draw &Target\tF4", CM_DRAW_TARGET),
                     Item::Item("&Zero to Target\tF7", CM_ZERO_TO_TARGET),
                     Item::Item("&ReDraw", CM_BITEREG_REDRAW),
                     Item::Item("&Align EGN", CM_ALIGN_EGN), Item::Separator(),
                     Item::Item("&Filters...", CM_BITEREG_FILTERS),
                     Item::Item("Change Cursor", CM_CHANGE_CURSOR)}),
        Item::Popup("&Scale", ScaleItems()),
        HelpMenu(),
    }};
}

// Bite registration in ZQV mode.
win::MenuTemplate ZQVBiteRegistrationMenu() {
    // Items shared with the plain bite registration menu keep the same command ids, so one handler
    // can serve both modes. This menu has no Start item, but it adds Save and the ZQV popup.
    return {{
        Item::Popup("&File", {Item::Item("&Quit", CM_QUIT), Item::Item("Sa&ve", CM_SAVE),
                              Item::Item("&Print\tCtrl+P", CM_PRINT)}),
        Item::Popup("&Scale", ScaleItems()),
        Item::Popup("&Bite Registration",
                    {Item::Item("&Align EGN", CM_ALIGN_EGN),
                     Item::Item("&Filters...", CM_BITEREG_FILTERS),
                     Item::Item("&ReDraw", CM_BITEREG_REDRAW),
                     Item::Item("&Edit Preset...\tF6", CM_EDIT_BITEREG_PRESET),
                     Item::Item("Change Cursor", CM_CHANGE_CURSOR)}),
        Item::Popup("&ZQV", {Item::Item("Shimbashi Number", CM_SHIMBASHI),
                             Item::Item("Golden Triangle", CM_GOLDEN_TRIANGLE),
                             Item::Item("Draw &Target\tF4", CM_DRAW_TARGET),
                             Item::Item("&Mark EGN Position\tF5", CM_MARK_EGN_POSITION),
                             Item::Item("Mark Edge-to-edge", CM_MARK_EDGE_TO_EDGE),
                             Item::Item("Zero to Edge-to-edge", CM_ZERO_TO_EDGE_TO_EDGE),
                             Item::Item("Mark Muscle Levels", CM_MARK_MUSCLE_LEVELS),
                             Item::Item("Show All Markers", CM_SHOW_ZQV_MARKERS),
                             Item::Item("Clear Markings...", CM_CLEAR_MARKINGS)}),
        HelpMenu(),
    }};
}

// The 3D jaw-tracker set-up: Quit alone; the tutorial drives the rest.
win::MenuTemplate Calibration3DMenu() {
    return {{Item::Popup("&File", {Item::Item("&Quit", CM_QUIT)})}};
}

// Positions and sizes are dialog units. With `both` set, a second row of label and edit is added
// 20 units below the first, and the height (58 to 78) and the buttons (34 to 54) move by the same
// 20.
win::DialogTemplate FilterDialog(const char* caption, bool both) {
    win::DialogTemplate dialog;
    dialog.caption = caption;
    dialog.cx = 170;
    dialog.cy = both ? 78 : 58;
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    const DWORD label = WS_CHILD | WS_VISIBLE;
    const DWORD edit = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    dialog.items.push_back(
        {"STATIC", both ? "EGN Filter Width" : "Filter Width", -1, 8, 10, 90, 10, label});
    // Edit 1811 is present in both forms of the dialog, while 1812 exists only with `both`, so
    // code that reads 1812 must know which dialog it has.
    dialog.items.push_back({"EDIT", "", 1811, 104, 8, 40, 12, edit});
    if (both) {
        dialog.items.push_back({"STATIC", "EMG Filter Width", -1, 8, 30, 90, 10, label});
        dialog.items.push_back({"EDIT", "", 1812, 104, 28, 40, 12, edit});
    }
    const int buttons = both ? 54 : 34;
    // The items' order is also the Tab order, which is why the buttons follow the edits.
    // BS_DEFPUSHBUTTON makes OK the button that Enter presses.
    dialog.items.push_back({"BUTTON", "OK", IDOK, 30, buttons, 50, 14,
                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON});
    dialog.items.push_back({"BUTTON", "Cancel", IDCANCEL, 90, buttons, 50, 14,
                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON});
    return dialog;
}

} // namespace

void AddLiveModeResources(win::ResourceModule& resources) {
    resources.AddMenu(IDM_EMG_ACTIVITY, EMGActivityMenu());
    resources.AddMenu(IDM_BITE_REGISTRATION, BiteRegistrationMenu());
    resources.AddMenu(IDM_BITE_REGISTRATION_ZQV, ZQVBiteRegistrationMenu());
    resources.AddMenu(IDM_CALIBRATION_3D, Calibration3DMenu());
    // A key table is registered under the id of the menu it belongs to. F6 sends a command that
    // has no item in the EMG activity menu, so the key is the only way to it among these
    // resources.
    resources.AddAccelerators(IDM_EMG_ACTIVITY, {{FVIRTKEY, VK_F5, CM_MOVE_EMG_INDICATORS},
                                                 {FVIRTKEY, VK_F4, CM_EDIT_EMG_ACTIVITY_PRESET},
                                                 {FVIRTKEY, VK_F6, CM_EMG_ACTIVITY_F6}});
    // VK_SUBTRACT and VK_ADD are the keys of the numeric keypad, not the minus and plus of the
    // main keyboard. With FVIRTKEY the 'P' is a key code, so Ctrl+P works whatever the state of
    // Caps Lock.
    const std::vector<win::AcceleratorTemplate> biteKeys = {
        {FVIRTKEY, VK_F4, CM_DRAW_TARGET},          {FVIRTKEY, VK_F5, CM_MARK_EGN_POSITION},
        {FVIRTKEY, VK_F6, CM_EDIT_BITEREG_PRESET},  {FVIRTKEY, VK_F7, CM_ZERO_TO_TARGET},
        {FVIRTKEY, VK_SUBTRACT, CM_BITEREG_REDRAW}, {FVIRTKEY, VK_ADD, CM_ALIGN_EGN},
        {FVIRTKEY | FCONTROL, 'P', CM_PRINT}};
    resources.AddAccelerators(IDM_BITE_REGISTRATION, biteKeys);
    // The ZQV menu gets the same keys, so a key added for one mode is added for the other too.
    resources.AddAccelerators(IDM_BITE_REGISTRATION_ZQV, biteKeys);
    resources.AddDialog(1810, FilterDialog("Bite Registration Filter Values", true));
    resources.AddDialog(1809, FilterDialog("Jaw Tracker Filter", false));
    resources.AddStrings({
        {IDS_SELECT_EGN_TRACE, "Select an EGN trace for use in the Bite Registration display."},
        {IDS_TRACE_NEEDS_EGN, "The selected trace must contain EGN data."},
        {IDS_STOP, "&Stop"},
        {IDS_BITE_REGISTRATION, "Bite Registration"},
        {IDS_EMG_ACTIVITY, "EMG Activity"},
        {IDS_UNPLUG_VIBREL, "Please unplug the Vibrel and try again."},
    });
}

} // namespace calyra

namespace calyra {

namespace {

// The popup of `bar` (or of its popups) that holds command `id`, and its position there.
bool FindMenuCommand(HMENU bar, UINT id, HMENU& popup, int& position) {
    if (!bar) {
        return false;
    }
    const int count = ::GetMenuItemCount(bar);
    for (int i = 0; i < count; ++i) {
        // An item that opens a popup has no command id of its own, so it is searched inside and
        // only plain items are compared. The search goes depth first and the first match wins;
        // without a match `popup` and `position` stay as they were.
        if (HMENU sub = ::GetSubMenu(bar, i)) {
            if (FindMenuCommand(sub, id, popup, position)) {
                return true;
            }
        } else if (::GetMenuItemID(bar, i) == id) {
            popup = bar;
            position = i;
            return true;
        }
    }
    return false;
}

} // namespace

bool ReplaceMenuCommand(HMENU bar, UINT id, UINT newId, const std::string& text) {
    HMENU popup = nullptr;
    int position = 0;
    if (!FindMenuCommand(bar, id, popup, position)) {
        return false;
    }
    ::DeleteMenu(popup, static_cast<UINT>(position), MF_BYPOSITION);
    // Deleting moves the following items up by one, so inserting at the same position puts the new
    // item exactly where the old one was: a Start at position 0 becomes a Stop at position 0. The
    // new item starts out enabled, even when the old one was grayed.
    return ::InsertMenu(popup, static_cast<UINT>(position), MF_BYPOSITION | MF_STRING, newId,
                        text.c_str()) != 0;
}

bool RemoveMenuCommand(HMENU bar, UINT id) {
    HMENU popup = nullptr;
    int position = 0;
    if (!FindMenuCommand(bar, id, popup, position)) {
        return false;
    }
    // The position counts within the popup that was found, not within `bar`, so both values of the
    // search have to be used together.
    return ::DeleteMenu(popup, static_cast<UINT>(position), MF_BYPOSITION) != 0;
}

bool GrayMenuCommand(HMENU bar, UINT id, bool gray) {
    HMENU popup = nullptr;
    int position = 0;
    if (!FindMenuCommand(bar, id, popup, position)) {
        return false;
    }
    ::EnableMenuItem(popup, id, MF_BYCOMMAND | (gray ? MF_GRAYED : MF_ENABLED));
    // The result tells only that the command was found. EnableMenuItem returns the former state,
    // which is not passed on.
    return true;
}

} // namespace calyra
