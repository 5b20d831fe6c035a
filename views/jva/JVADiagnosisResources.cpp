// The resources of the doctor's diagnosis dialog and of the mean-frequency
// view: the dialog, the view's menu and interval dialog, and their texts.

#include "docview/InputDialogs.h"
#include "platform/win/Resources.h"
#include "platform/win/WinMessages.h"
#include "views/jva/JVAViewModule.h"

#include <utility>
#include <vector>

namespace clyjvavw {
namespace {

using win::DialogItemTemplate;
using win::DialogTemplate;
using win::MenuItemTemplate;

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kLabel = kChild | SS_LEFT;
// Windows clears the other auto radio buttons of the same group on a click, so which controls
// carry WS_GROUP decides what excludes what.
constexpr DWORD kRadio = kChild | BS_AUTORADIOBUTTON;

// The dialog's lines, top to bottom: a classification row (with its two
// buttons) or a heading. Rows under a heading are indented.
struct DiagnosisLine {
    const char* text;
    bool row;
    // Moves only the caption, from x 8 to 22; the buttons stay in their columns.
    bool indented;
};

// Order matters: the entries with row set take consecutive button ids from top to bottom. There
// are 12 of them, matching the 12 left and 12 right entries of TJVADiagnosisTransfer, so adding,
// removing or reordering a row also affects that buffer and whatever reads the ids.
constexpr DiagnosisLine kLines[] = {
    {"Unclassified", true, false},
    {"Mirror Image Vibration", true, false},
    {"NORMAL DISK/CONDYLE RELATION", false, false},
    {"Quiet", true, true},
    {"Eminence Click", true, true},
    {"DISK MOVEMENT", true, false},
    {"DISPLACED DISK WITH REDUCTION", false, false},
    {"without DJD", true, true},
    {"with DJD", true, true},
    {"DISPLACED DISK WITHOUT REDUCTION", false, false},
    {"Quiet", true, true},
    {"with Vibration", true, true},
    {"with DJD", true, true},
    {"DEGENERATIVE JOINT DISEASE", false, false},
    {"Early", true, true},
    {"Advanced", true, true},
};

// Entry n sits at y = 28 + 8n in dialog units. The last of the 16 entries starts at 148 and ends
// at 156, exactly where the quality-control box begins, so another line would run into that box.
constexpr int kFirstLineY = 28;
constexpr int kLineHeight = 8;
constexpr int kLeftButtonX = 202;
constexpr int kRightButtonX = 244;

// The two radio-button columns. Each column is one group (it starts with
// WS_GROUP and ends where the next group starts); its group box is
// invisible and only marks the column.
void AddButtonColumn(std::vector<DialogItemTemplate>& items, int groupId, int firstButton, int x) {
    // The 16 in the height is the number of entries in kLines, headings included, and has to
    // follow it.
    items.push_back({"BUTTON", "", groupId, x - 4, kFirstLineY - 2, 18, 16 * kLineHeight + 4,
                     kChild | BS_GROUPBOX | WS_GROUP});
    // The id advances only on rows but the line on every entry, so headings leave a vertical gap
    // and no gap in the ids. The first "Quiet" is entry 3 but the third row: it gets firstButton +
    // 2 at y = 28 + 3 * 8 = 52.
    int button = firstButton;
    int line = 0;
    for (const DiagnosisLine& l : kLines) {
        if (l.row) {
            DWORD style = kRadio;
            // One tab stop serves the column, and the arrow keys move inside it. WS_GROUP on a
            // later button would split the column and let two of its classifications be selected
            // together.
            if (button == firstButton) {
                style |= WS_GROUP | WS_TABSTOP;
            }
            items.push_back(
                {"BUTTON", "", button, x, kFirstLineY + line * kLineHeight, 10, 8, style});
            ++button;
        }
        ++line;
    }
}

// The order of the items is also the tab order and sets the group limits, so both button columns
// are added before any label.
void AddDiagnosisDialog(win::ResourceModule& r) {
    DialogTemplate d;
    d.caption = "Doctor's Diagnosis";
    d.cx = 280;
    d.cy = 213;
    // A child window: the dialog lives in its view's frame.
    d.style = WS_CHILD | WS_VISIBLE;
    d.fontName = "MS Sans Serif";
    d.fontPointSize = 8;
    std::vector<DialogItemTemplate>& items = d.items;
    AddButtonColumn(items, IDC_LEFT_CLASSIFICATION_GROUP, IDC_LEFT_CLASSIFICATION, kLeftButtonX);
    AddButtonColumn(items, IDC_RIGHT_CLASSIFICATION_GROUP, IDC_RIGHT_CLASSIFICATION, kRightButtonX);
    // WS_GROUP here ends the right column's group, which would otherwise run on through the
    // controls that follow.
    items.push_back({"STATIC", "Instructions: ", -1, 8, 4, 50, 8, kLabel | WS_GROUP});
    items.push_back(
        {"STATIC", "Select a joint classification for each side", -1, 58, 4, 200, 8, kLabel});
    items.push_back({"STATIC", "Classifications", -1, 8, 16, 100, 8, kLabel});
    items.push_back({"STATIC", "Left TMJ", -1, kLeftButtonX - 10, 16, 36, 8, kLabel});
    items.push_back({"STATIC", "Right TMJ", -1, kRightButtonX - 12, 16, 40, 8, kLabel});
    // Uses the same line formula as AddButtonColumn and counts headings too, which keeps each
    // caption level with its buttons.
    int line = 0;
    for (const DiagnosisLine& l : kLines) {
        const int x = l.indented ? 22 : 8;
        // The width shrinks with the indent, so every caption ends at x = 194, 8 units before the
        // left buttons: 22 + (202 - 8 - 22) = 194.
        items.push_back({"STATIC", l.text, -1, x, kFirstLineY + line * kLineHeight,
                         kLeftButtonX - 8 - x, 8, kLabel});
        ++line;
    }
    items.push_back(
        {"BUTTON", "Quality Control Messages", -1, 6, 156, 268, 42, kChild | BS_GROUPBOX});
    // The two message areas start out empty and lie side by side inside the box above, each 32
    // units high.
    items.push_back({"STATIC", "", IDC_LEFT_QC_MESSAGE, 10, 165, 130, 32, kLabel});
    items.push_back({"STATIC", "", IDC_RIGHT_QC_MESSAGE, 142, 165, 130, 32, kLabel});
    items.push_back({"BUTTON", "&Quality Control Function", IDC_QUALITY_CONTROL, 8, 200, 120, 10,
                     kChild | BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP});
    items.push_back({"BUTTON", "Help", IDC_DIAGNOSIS_HELP, 224, 197, 50, 14,
                     kChild | BS_PUSHBUTTON | WS_TABSTOP});
    // The reference items points into d, so nothing may be added through it after this move.
    r.AddDialog(kDiagnosisDialog, std::move(d));
}

void AddMeanFrequencyResources(win::ResourceModule& r) {
    r.AddMenu(kMeanFrequencyMenu,
              {{MenuItemTemplate::Popup(
                  "&Options",
                  {MenuItemTemplate::Item("&Copy to Clipboard", CM_MEANFREQUENCYCOPY),
                   MenuItemTemplate::Item("Copy &Labels to Clipboard", CM_MEANFREQUENCYCOPYLABELS),
                   MenuItemTemplate::Item("Set Average Interval", CM_MEANFREQUENCYINTERVAL)})}});
    // One whole number; the caller's caption.
    DialogTemplate d;
    d.cx = 150;
    d.cy = 62;
    d.style = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    // BS_DEFPUSHBUTTON lets Enter press OK from the edit field.
    d.items = {
        {"EDIT", "", kNumberEditId, 12, 12, 60, 12,
         ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
        {"BUTTON", "OK", IDOK, 12, 38, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
        {"BUTTON", "Cancel", IDCANCEL, 80, 38, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
    };
    r.AddDialog(kMeanFrequencyIntervalDialog, std::move(d));
}

} // namespace

void AddDiagnosisResources(win::ResourceModule& r) {
    // Several texts are fragments to be joined, hence the line breaks at the end of headings. The
    // high-integral text is a printf format that needs exactly one int: 300 gives "integral > 300
    // Hz".
    r.AddStrings({
        {IDS_DIAGNOSIS_LEFT_SIDE, "Left Side\n"},
        {IDS_DIAGNOSIS_RIGHT_SIDE, "Right Side\n"},
        {IDS_DIAGNOSIS_LIMITED, "*** LIMITED ***\n"},
        {IDS_DIAGNOSIS_VIEW_NAME, "Doctor's Diagnosis"},
        {IDS_DIAGNOSIS_UNCLASSIFIED, "UNCLASSIFIED\n"},
        {IDS_CHECK_RANGE_OF_MOTION, "range of motion"},
        {IDS_CHECK_SEPARATOR, ", "},
        {IDS_CHECK_TOTAL_INTEGRAL, "total integral"},
        {IDS_CHECK_HIGH_INTEGRAL, "integral > %d Hz"},
        {IDS_CHECK_PEAK_AMPLITUDE, "peak amplitude"},
        {IDS_CHECK_NEAR_MAXIMUM_OPENING, "vibration near maximum opening"},
        {IDS_CHECK_MEDIAN_FREQUENCY, "median frequency"},
        {IDS_CHECK_MIRROR_IMAGE, "Check for a mirror image vibration."},
        {IDS_CHECK_THE_FOLLOWING, "Check the following:\n"},
    });
    AddDiagnosisDialog(r);
    AddMeanFrequencyResources(r);
}

} // namespace clyjvavw
