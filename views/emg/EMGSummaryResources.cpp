/*
 * Builds the menus, the accelerator, the hint texts and the dialogs of the EMG views in code and
 * adds them to a resource module the caller hands in. AddSummaryViewResources runs three helpers.
 * One adds menus, the accelerator and strings; the other two fill dialog templates as lists of
 * controls and move them into the module. The input fields carry plain numbers as ids, so code
 * that reads a dialog must use the same numbers. Menu entries and hint texts are tied together by
 * the command id they share.
 */
#include "views/emg/EMGSummaryResources.h"

#include "platform/win/MessageBox.h"
#include "platform/win/Resources.h"
#include "platform/win/WinMessages.h"

namespace clyemgvw {
namespace {

using win::AcceleratorTemplate;
using win::DialogItemTemplate;
using win::DialogTemplate;
using win::MenuItemTemplate;

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// ES_AUTOHSCROLL lets a value longer than the narrow box be typed; without it input stops at the
// right border.
constexpr DWORD kEdit = kChild | WS_TABSTOP | WS_BORDER | ES_LEFT | ES_AUTOHSCROLL;
constexpr DWORD kLabel = kChild | SS_LEFT;
// A group box is just a drawn frame here: without WS_TABSTOP the Tab key passes it by, and the
// controls inside are its siblings in the item list, not its children.
constexpr DWORD kGroup = kChild | BS_GROUPBOX;
constexpr DWORD kCheck = kChild | WS_TABSTOP | BS_AUTOCHECKBOX;

// WS_GROUP starts a new group at this button, so the arrow keys move between the buttons and do
// not run back into the fields listed before it. BS_DEFPUSHBUTTON makes Enter press it.
DialogItemTemplate Ok(int x, int y) {
    return {"BUTTON", "OK", IDOK, x, y, 50, 14, kChild | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON};
}
// Has no WS_GROUP of its own, so it must be listed directly after Ok to share that button's group.
// IDCANCEL is also what Windows sends for Esc and for the caption's close box.
DialogItemTemplate Cancel(int x, int y) {
    return {"BUTTON", "Cancel", IDCANCEL, x, y, 50, 14, kChild | WS_TABSTOP | BS_PUSHBUTTON};
}

// Sets the frame and leaves the item list for the caller to fill. Sizes are dialog units, which
// grow with the dialog's font, not pixels.
DialogTemplate Dialog(const char* caption, int cx, int cy) {
    DialogTemplate d;
    d.caption = caption;
    d.cx = cx;
    d.cy = cy;
    d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    return d;
}

void AddMenus(win::ResourceModule& r) {
    r.AddMenu(kSummaryViewMenu,
              {{MenuItemTemplate::Popup(
                  "&Options", {MenuItemTemplate::Item("&Copy to Clipboard", CM_COPYVALUES),
                               MenuItemTemplate::Item("Copy &Labels to Clipboard", CM_COPYLABELS),
                               MenuItemTemplate::Item("&Narrative", CM_NARRATIVE),
                               MenuItemTemplate::Separator(),
                               MenuItemTemplate::Item("None", CM_EMGNONE),
                               MenuItemTemplate::Item("&Functional", CM_FUNCTIONAL),
                               MenuItemTemplate::Item("&Resting", CM_RESTING),
                               MenuItemTemplate::Separator(),
                               MenuItemTemplate::Item("&Select Type", CM_SELECTTYPE),
                               MenuItemTemplate::Item("&Thresholds...", CM_THRESHOLDS),
                               MenuItemTemplate::Item("Reverse Percentages...", CM_REVERSEPERCENTAGES),
                               MenuItemTemplate::Item("ZQV Thresholds...", CM_ZQVTHRESHOLDS)})}});
    // FVIRTKEY makes VK_INSERT a key code; read as a character, its value 45 would mean the minus
    // sign. The table may share the number 320 with the menu because Windows keeps ids apart by
    // resource type.
    r.AddAccelerators(kSummaryViewAccelerators, {{FVIRTKEY | FCONTROL, VK_INSERT, CM_COPYVALUES}});
    r.AddMenu(kFrequencyViewMenu,
              {{MenuItemTemplate::Popup("&Options",
                                        {MenuItemTemplate::Item("&Expand Range", CM_EXPANDRANGE),
                                         MenuItemTemplate::Item("&Frequency Means", CM_FREQUENCYMEANS)})}});
    r.AddMenu(kActivityViewMenu,
              {{MenuItemTemplate::Popup("&Options",
                                        {MenuItemTemplate::Item("Move &Indicators", CM_MOVEINDICATORS),
                                         MenuItemTemplate::Item("&Muscles...", CM_MUSCLES),
                                         MenuItemTemplate::Item("&Thresholds...", CM_ACTIVITYTHRESHOLDS),
                                         MenuItemTemplate::Item("&Resting", CM_ACTIVITYRESTING)})}});
    // The texts are keyed by command id, so a renumbered command takes its hint along.
    // IDS_ACTIVITY_DISPLAY is the one entry that belongs to no menu command.
    r.AddStrings({
        {CM_COPYVALUES, "Copy window contents to the clipboard."},
        {CM_COPYLABELS, "Copy labels to clipboard"},
        {CM_NARRATIVE, "Open the narrative text view"},
        {CM_FUNCTIONAL, "Designate recording as a functional EMG"},
        {CM_RESTING, "Designate recording as a resting EMG"},
        {CM_SELECTTYPE, "Select the type of EMG recording"},
        {CM_THRESHOLDS, "Change the EMG balance thresholds"},
        {CM_EXPANDRANGE, "Display the entire frequency range"},
        {CM_FREQUENCYMEANS, "Open a view showing mean frequency information"},
        {IDS_ACTIVITY_DISPLAY, "EMG Activity Display"},
    });
}

void AddThresholdDialogs(win::ResourceModule& r) {
    DialogTemplate d = Dialog("EMG Threshold Values", 230, 196);
    // The order of this list is the Tab order, whatever the ids: the swallow fields 400 and 401
    // come before the clench fields 398 and 399. Labels carry -1 because they need no lookup, and
    // sit 2 units below the top of their field to line up with its text. In "\xB5V" the escape
    // ends at V because V is no hex digit; a unit beginning with A to F would be swallowed into
    // it.
    d.items = {
        {"BUTTON", "Resting", -1, 7, 5, 216, 38, kGroup},
        {"BUTTON", "Enable", 396, 14, 18, 40, 12, kCheck},
        {"STATIC", "Low", -1, 62, 20, 18, 9, kLabel},
        {"EDIT", "", 391, 82, 18, 30, 12, kEdit},
        {"STATIC", "\xB5V", -1, 114, 20, 12, 9, kLabel},
        {"STATIC", "High", -1, 134, 20, 20, 9, kLabel},
        {"EDIT", "", 392, 156, 18, 30, 12, kEdit},
        {"STATIC", "\xB5V", -1, 188, 20, 12, 9, kLabel},
        {"BUTTON", "Functional", -1, 7, 48, 216, 120, kGroup},
        {"BUTTON", "Enable", 397, 14, 60, 40, 12, kCheck},
        {"BUTTON", "Elevator Muscles", 103, 14, 76, 202, 52, kGroup},
        {"STATIC", "Swallow Low", -1, 20, 90, 46, 9, kLabel},
        {"EDIT", "", 400, 68, 88, 26, 12, kEdit},
        {"STATIC", "\xB5V", -1, 96, 90, 12, 9, kLabel},
        {"STATIC", "Swallow High", -1, 114, 90, 48, 9, kLabel},
        {"EDIT", "", 401, 164, 88, 26, 12, kEdit},
        {"STATIC", "\xB5V", -1, 192, 90, 12, 9, kLabel},
        {"STATIC", "Clench Low", -1, 20, 108, 46, 9, kLabel},
        {"EDIT", "", 398, 68, 106, 26, 12, kEdit},
        {"STATIC", "\xB5V", -1, 96, 108, 12, 9, kLabel},
        {"STATIC", "Clench High", -1, 114, 108, 48, 9, kLabel},
        {"EDIT", "", 399, 164, 106, 26, 12, kEdit},
        {"STATIC", "\xB5V", -1, 192, 108, 12, 9, kLabel},
        {"STATIC", "Symmetry/Synergy", -1, 14, 136, 70, 9, kLabel},
        {"STATIC", "Low", -1, 86, 136, 18, 9, kLabel},
        {"EDIT", "", 393, 106, 134, 30, 12, kEdit},
        {"STATIC", "%", -1, 138, 136, 10, 9, kLabel},
        {"STATIC", "High", -1, 150, 136, 20, 9, kLabel},
        {"EDIT", "", 394, 172, 134, 30, 12, kEdit},
        {"STATIC", "%", -1, 204, 136, 10, 9, kLabel},
        Ok(58, 176),
        Cancel(122, 176),
    };
    r.AddDialog(kEMGThresholdDialog, std::move(d));

    DialogTemplate z = Dialog("ZQV Thresholds", 170, 100);
    // Fields step down by 16 units, from 8 to 56. The median frequency pair, 420 and 421, stands
    // above the muscle percentage pair, 418 and 419.
    z.items = {
        {"STATIC", "Median Frequency Low", -1, 8, 10, 90, 9, kLabel},
        {"EDIT", "", 420, 110, 8, 40, 12, kEdit},
        {"STATIC", "Median Frequency High", -1, 8, 26, 90, 9, kLabel},
        {"EDIT", "", 421, 110, 24, 40, 12, kEdit},
        {"STATIC", "Muscle % Low", -1, 8, 42, 90, 9, kLabel},
        {"EDIT", "", 418, 110, 40, 40, 12, kEdit},
        {"STATIC", "Muscle % High", -1, 8, 58, 90, 9, kLabel},
        {"EDIT", "", 419, 110, 56, 40, 12, kEdit},
        Ok(28, 78),
        Cancel(92, 78),
    };
    r.AddDialog(kZQVThresholdDialog, std::move(z));
}

void AddActivityDialogs(win::ResourceModule& r) {
    DialogTemplate d = Dialog("EMG Activity Threshold Values", 200, 118);
    // Makes label, field and unit for one line of the left group; the x positions are fixed, so
    // the right group needs its own. row(20, 411, "Low") puts the label at y 22 and the field at y
    // 20.
    auto row = [](int y, int id, const char* label) {
        return std::vector<DialogItemTemplate>{
            {"STATIC", label, -1, 16, y + 2, 30, 9, kLabel},
            {"EDIT", "", id, 50, y, 36, 12, kEdit},
            {"STATIC", "\xB5V", -1, 88, y + 2, 12, 9, kLabel},
        };
    };
    d.items = {{"BUTTON", "Resting", -1, 7, 5, 92, 84, kGroup}};
    // Appends to d by reference, so it may be called only until d is moved into the module below.
    auto add = [&d](std::vector<DialogItemTemplate> items) {
        d.items.insert(d.items.end(), items.begin(), items.end());
    };
    add(row(20, 411, "Low"));
    add(row(40, 412, "Medium"));
    add(row(60, 413, "High"));
    d.items.push_back({"BUTTON", "Functional", -1, 103, 5, 92, 84, kGroup});
    for (auto& item : std::vector<std::pair<int, const char*>>{{414, "Low"}, {415, "Medium"}, {416, "High"}}) {
        // The line is worked out from the id, so the three ids must stay consecutive: 415 gives 20
        // + 20 * 1 = 40, level with "Medium" on the left.
        const int y = 20 + 20 * (item.first - 414);
        add({{"STATIC", item.second, -1, 110, y + 2, 30, 9, kLabel},
             {"EDIT", "", item.first, 144, y, 32, 12, kEdit},
             {"STATIC", "\xB5V", -1, 178, y + 2, 12, 9, kLabel}});
    }
    d.items.push_back(Ok(40, 98));
    d.items.push_back(Cancel(110, 98));
    r.AddDialog(kActivityThresholdDialog, std::move(d));

    DialogTemplate c = Dialog("EMG Frequency Display", 190, 96);
    constexpr DWORD box = kCheck | WS_DISABLED;
    // Each box names its pair by the channels' default labels; a pair the
    // recording has gets its own labels and is enabled by the dialog.
    c.items = {
        {"BUTTON", "Select channels to display", 105, 7, 5, 176, 62, kGroup},
        {"BUTTON", "TA-R\\TA-L", 106, 16, 18, 76, 12, box},
        {"BUTTON", "MM-R\\MM-L", 107, 100, 18, 76, 12, box},
        {"BUTTON", "SCM-R\\SCM-L", 108, 16, 42, 76, 12, box},
        {"BUTTON", "DA-R\\DA-L", 109, 100, 42, 76, 12, box},
        Ok(36, 76),
        Cancel(104, 76),
    };
    r.AddDialog(kChannelDialog, std::move(c));
}

} // namespace

// The helpers share no state, so their order is free, but this must run before a view loads a menu
// or opens a dialog from the module.
void AddSummaryViewResources(win::ResourceModule& resources) {
    AddMenus(resources);
    AddThresholdDialogs(resources);
    AddActivityDialogs(resources);
}

} // namespace clyemgvw
