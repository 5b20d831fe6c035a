/*
 * Runs the print-template editor: a list of view names, a page picture made of cells, and fields
 * for page number, grid size and orientation. CurrentPage, CurrentOrientation and SelectedView are
 * the state the handlers share, and ShowPage rebuilds the controls from the template whenever the
 * page changes. Placing or clearing a view and changing the orientation write to the caller's
 * template at once, together with the picture, while the row and column fields change the picture
 * alone. The constructor readies the template and control objects, SetupWindow fills them, and
 * CanClose renumbers the pages at the end.
 */
#include "app/reports/TemplateDialog.h"

#include "app/reports/OrdinalRangeValidator.h"
#include "docview/DisplaySettings.h"
#include "platform/help/Help.h"
#include "platform/owl/Module.h"
#include "platform/win/Resources.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace OWL;

namespace {

// A view's string-table id and the text used when the table gives nothing for it.
struct TViewName {
    UINT Id;
    const char* Text;
};

// These names are offered by more than one template kind, so they are defined once and copied into
// the lists below.
constexpr TViewName kZoomedView{1086, "Zoomed View"};
constexpr TViewName kTraceInformation{1089, "Trace Information"};
constexpr TViewName kEMGSweep{1031, "EMG Sweep"};
constexpr TViewName kMuscleLevels{5090, "Muscle Levels"};
constexpr TViewName kXY{1085, "X-Y"};
constexpr TViewName kJawTracker{1096, "3D Jaw Tracker"};

// The order here is the order in the list box, which is created without sorting, and the first
// entry is the one selected when the dialog opens.
const std::vector<TViewName> kEMGViews{
    kEMGSweep,
    {1082, "EMG Summary"},
    kZoomedView,
    {1184, "Averaged EMG"},
    {1158, "EMG Activity"},
    {1185, "Average EMG Activity"},
    {1186, "EMG Narrative"},
    {1182, "EMG Frequency Spectra"},
    kTraceInformation,
    kMuscleLevels,
    {1275, "EMG Averaged View"},
};

// The "X-Y" entry has id 1094, while kXY has 1085 with the same text. The string table may name
// the two differently, so they are not interchangeable.
const std::vector<TViewName> kJVAViews{
    {1033, "JVA Sweep"},
    {1095, "Superimposed Vibrations"},
    {1080, "Frequency Spectra"},
    {1094, "X-Y"},
    kJawTracker,
    {1083, "JVA Summary"},
    {1723, "JVA Narrative"},
    {1724, "Wavelet Transform View"},
    kZoomedView,
    kTraceInformation,
};

const std::vector<TViewName> kEGNViews{
    {1032, "EGN Sweep"},   {1081, "EGN Summary"},
    {1098, "X-Y Summary"}, {1187, "EGN Narrative"},
    kZoomedView,           kXY,
    kJawTracker,           kTraceInformation,
};

const std::vector<TViewName> kMasticationViews{
    {1199, "ACP Summary"},
    {1197, "Average Chewing Pattern"},
    {1192, "Mastication Sweep"},
    {1035, "Mastication Narrative"},
    {1194, "Segmented X-Y"},
    {1097, "Chewing Motion"},
    {1195, "3D Skull Animation"},
    {1196, "3D Average Chewing Pattern"},
    {3006, "Average Chewing Pattern Sweep"},
    kXY,
    kTraceInformation,
    {1271, "EMG RMS Sweep"},
    {1273, "ACC Summary"},
    {1200, "Average Chewing Cycle"},
    {1272, "EMG RMS Zoomed View"},
    {1274, "RMS Superimposed View"},
};

const std::vector<TViewName> kTScanViews{kEMGSweep, kMuscleLevels};

// A view name as the string table has it (at most 80 characters), or its
// own text when the table has none.
std::string LoadName(const TModule* strings, const TViewName& name) {
    constexpr std::size_t kMaxName = 80;
    // Without a module the lookup is skipped and the built-in text serves. The name returned here
    // goes into the list box and from there, through EvCell, into the template's regions, so a
    // changed text also changes what newly placed regions are called.
    std::string text = strings ? strings->LoadString(name.Id) : std::string();
    if (text.empty()) {
        text = name.Text;
    }
    return text.substr(0, kMaxName);
}

std::string Number(int value) {
    // Sixteen characters hold any 32-bit int: the longest, -2147483648, takes 11 and the
    // terminating zero one more.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return text;
}

} // namespace

// The two radio buttons share one handler, which reads their state instead of being told which was
// clicked. The edits report every notification code, not just changes of text, so their handlers
// compare the number with the current state and do nothing when it is the same.
const TResponseTable<TTemplateDialog> TTemplateDialog::ResponseTable{
    {&TDialog::ResponseTable},
    {
        OnMessage(TPageControl::kCellMessage, &TTemplateDialog::EvCell),
        OnChildNotify(kPortraitId, BN_CLICKED, &TTemplateDialog::CmOrientation),
        OnChildNotify(kLandscapeId, BN_CLICKED, &TTemplateDialog::CmOrientation),
        OnChildNotifyAllCodes(kPageId, &TTemplateDialog::EvPageEdit),
        OnChildNotifyAllCodes(kRowsId, &TTemplateDialog::EvRowsEdit),
        OnChildNotifyAllCodes(kColumnsId, &TTemplateDialog::EvColumnsEdit),
        OnChildNotifyAllCodes(kPageArrowsId, &TTemplateDialog::EvPageArrows),
        OnChildNotify(kViewListId, LBN_SELCHANGE, &TTemplateDialog::EvViewList),
        OnChildNotify(kHelpId, BN_CLICKED, &TTemplateDialog::CmHelp),
    }};

// Positions and sizes are in dialog units. The ids given to the items must be those the
// constructor uses for its control objects, as that is how the two are matched; labels that no
// code addresses have -1.
void TTemplateDialog::AddDialogResource(win::ResourceModule& resources) {
    win::DialogTemplate dialog;
    dialog.cx = 300;
    dialog.cy = 200;
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    dialog.caption = "Edit Print Template";
    dialog.fontName = "MS Sans Serif";
    dialog.fontPointSize = 10;
    const DWORD label = WS_CHILD | WS_VISIBLE;
    const DWORD edit = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    const DWORD radio = WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON;
    const DWORD button = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
    // LBS_NOTIFY is what makes the list send the LBN_SELCHANGE that EvViewList depends on.
    // Portrait opens a group with WS_GROUP and Landscape, without it, belongs to the same group,
    // so checking one automatically unchecks the other.
    dialog.items = {
        {"STATIC", "Template Name:", -1, 7, 7, 60, 10, label},
        {"STATIC", "", kNameId, 70, 7, 110, 10, label},
        {"STATIC", "Available Views", -1, 7, 24, 110, 10, label},
        {"LISTBOX", "", kViewListId, 7, 35, 110, 140,
         WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY},
        {"STATIC", "Page", -1, 122, 37, 30, 10, label},
        {"EDIT", "1", kPageId, 155, 35, 18, 12, edit},
        {"SCROLLBAR", "ScrollBar1", kPageArrowsId, 174, 35, 8, 12,
         WS_CHILD | WS_VISIBLE | SBS_VERT},
        {"STATIC", "Rows", -1, 122, 53, 30, 10, label},
        {"EDIT", "1", kRowsId, 155, 51, 18, 12, edit},
        {"STATIC", "Columns", -1, 122, 69, 30, 10, label},
        {"EDIT", "1", kColumnsId, 155, 67, 18, 12, edit},
        {"PAGE", "", kPageControlId, 186, 35, 108, 108, WS_CHILD | WS_VISIBLE},
        {"BUTTON", "", kOrientationFrameId, 122, 86, 60, 40, WS_CHILD | WS_VISIBLE | BS_GROUPBOX},
        {"BUTTON", "Portrait", kPortraitId, 127, 95, 52, 10, radio | WS_GROUP | WS_TABSTOP},
        {"BUTTON", "Landscape", kLandscapeId, 127, 110, 52, 10, radio},
        {"BUTTON", "OK", IDOK, 130, 180, 50, 14,
         WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
        {"BUTTON", "Cancel", IDCANCEL, 186, 180, 50, 14, button},
        {"BUTTON", "Help", kHelpId, 243, 180, 50, 14, button},
    };
    resources.AddDialog(kResourceId, dialog);
}

// The template must not be null: its first page's orientation is read already in the initializer
// list. The dialog keeps the pointer and works through it, so the template has to outlive the
// dialog.
TTemplateDialog::TTemplateDialog(TWindow* parent, TResId resId, TPrintTemplate* printTemplate,
                                 TModule* module)
    : TDialog(parent, resId, module), Template(printTemplate),
      CurrentOrientation(printTemplate->GetPageOrientation(1)) {
    PageControl = new TPageControl(this, kPageControlId, CurrentOrientation, 1, 1);
    PageArrows = new TScrollBar(this, kPageArrowsId);
    ViewList = new TListBox(this, kViewListId);
    NameLabel = new TStatic(this, kNameId, 20);
    Portrait = new TRadioButton(this, kPortraitId);
    Landscape = new TRadioButton(this, kLandscapeId);
    PageEdit = new TEdit(this, kPageId);
    RowsEdit = new TEdit(this, kRowsId);
    ColumnsEdit = new TEdit(this, kColumnsId);
    PageEdit->SetValidator(new TOrdinalRangeValidator(1, kMaxPages));
    RowsEdit->SetValidator(new TOrdinalRangeValidator(1, kMaxRows));
    ColumnsEdit->SetValidator(new TOrdinalRangeValidator(1, kMaxColumns));

    // A page whose views came without its orientation (a damaged stored
    // template) gets the orientation it prints with, so that renumbering
    // the pages on OK moves its views together with the others.
    for (int i = 0; i < Template->GetRegionCount(); ++i) {
        const int page = Template->GetRegion(i).GetPage();
        const auto& entries = Template->GetPageOrientations();
        const bool hasEntry =
            std::any_of(entries.begin(), entries.end(),
                        [page](const TPageOrientation& e) { return e.Page == page; });
        // Page numbers below 1 are left alone. A second region on the same page finds the entry
        // added for the first, so a page 3 with four views and no entry gets one entry, not four.
        if (page >= 1 && !hasEntry) {
            Template->AddPageOrientation(
                TPageOrientation(page, Template->GetPageOrientation(page)));
        }
    }
}

std::vector<std::string> TTemplateDialog::ViewsForTemplate(const TModule* strings,
                                                           const std::string& name) {
    // The pointer stays null for an unknown name, which gives an empty list; EvCell then has no
    // view to place. "EGN X-Y" offers the same views as "EGN".
    const std::vector<TViewName>* views = nullptr;
    if (name == "EMG") {
        views = &kEMGViews;
    } else if (name == "JVA") {
        views = &kJVAViews;
    } else if (name == "EGN" || name == "EGN X-Y") {
        views = &kEGNViews;
    } else if (name == "Mastication") {
        views = &kMasticationViews;
    } else if (name == "T-Scan") {
        views = &kTScanViews;
    }
    std::vector<std::string> names;
    if (views) {
        for (const TViewName& view : *views) {
            names.push_back(LoadName(strings, view));
        }
    }
    return names;
}

void TTemplateDialog::SetupWindow() {
    TDialog::SetupWindow();
    NameLabel->SetText(Template->GetName().c_str());
    for (const std::string& view : ViewsForTemplate(GetModule(), Template->GetName())) {
        ViewList->AddString(view.c_str());
    }
    // The first line is selected; a list without lines has no selection.
    ViewList->SetSelIndex(0);
    // Setting the selection from code sends no LBN_SELCHANGE, so EvViewList is not called and the
    // index is read back here. Without this the first click on a cell would place nothing.
    SelectedView = ViewList->GetSelIndex();
    ShowPage();
    MoveDialog(GetParentO(), this, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TTemplateDialog::ShowPage() {
    // The arrows can leave CurrentPage at 0 or 10, and this brings it back to 1 or 9.
    CurrentPage = std::clamp(CurrentPage, 1, kMaxPages);
    const int lastPage = Template->GetPageCount();
    int rows = 1;
    int columns = 1;
    // With two pages in the template, typing 7 opens page 3, so pages are added without a gap. The
    // result cannot pass the limit, since a clamped page above lastPage means lastPage is at most
    // 8. The new page starts with one cell and the orientation of the page shown before it, which
    // is still in CurrentOrientation.
    if (CurrentPage > lastPage) {
        CurrentPage = lastPage + 1;
        Template->AddPageOrientation(TPageOrientation(CurrentPage, CurrentOrientation));
    } else {
        CurrentOrientation = Template->GetPageOrientation(CurrentPage);
        rows = std::clamp(Template->GetRowCount(CurrentPage), 1, kMaxRows);
        columns = std::clamp(Template->GetColumnCount(CurrentPage), 1, kMaxColumns);
    }
    // Setting the text makes the edit notify the dialog, which enters EvPageEdit again.
    // CurrentPage must have its final value by now, so that the handler sees the same number and
    // does not call ShowPage once more.
    PageEdit->SetText(Number(CurrentPage).c_str());
    RowsEdit->SetText(Number(rows).c_str());
    ColumnsEdit->SetText(Number(columns).c_str());
    Portrait->SetCheck(CurrentOrientation == 1 ? BST_CHECKED : BST_UNCHECKED);
    Landscape->SetCheck(CurrentOrientation == 1 ? BST_UNCHECKED : BST_CHECKED);
    // Old texts are cleared before the new grid is filled, so that a cell without a region does
    // not keep the view of the page shown before.
    PageControl->ClearCells();
    PageControl->SetLayout(rows, columns, CurrentOrientation);
    for (int i = 0; i < Template->GetRegionCount(); ++i) {
        const TPrintRegion& region = Template->GetRegion(i);
        if (region.GetPage() == CurrentPage) {
            // Regions count rows and columns from 1, the picture's cells from 0.
            PageControl->SetCellText(region.GetRow() - 1, region.GetColumn() - 1, region.GetName());
        }
    }
}

// "12" gives 12, "3x" gives 3, and an empty or non-numeric text gives 0. The callers ignore
// numbers outside their range, so a field emptied while typing leaves the page or grid as it was.
int TTemplateDialog::EditNumber(const TEdit& edit) {
    const std::string text = edit.GetText().substr(0, 2);
    return std::atoi(text.c_str());
}

LRESULT TTemplateDialog::EvCell(WPARAM action, LPARAM cell) {
    // The cell comes packed with the row in the low word and the column in the high word, both
    // from 0. 0x00020001 is row 1, column 2, which the template stores as row 2, column 3. The
    // masks rule out negative values, so checking the upper limits is enough.
    const int row = static_cast<int>(cell & 0xFFFF);
    const int column = static_cast<int>((cell >> 16) & 0xFFFF);
    if (row >= kMaxRows || column >= kMaxColumns) {
        return 0;
    }
    if (action == TPageControl::kPlace) {
        if (SelectedView < 0 || SelectedView >= ViewList->GetCount()) {
            return 0;
        }
        // The cell's former region goes first, so that placing a view replaces the old one instead
        // of adding a second region at the same position.
        Template->RemoveRegion(CurrentPage, row + 1, column + 1);
        const std::string view = ViewList->GetString(SelectedView);
        PageControl->SetCellText(row, column, view);
        Template->AddRegion(TPrintRegion(view, CurrentPage, row + 1, column + 1));
    } else if (action == TPageControl::kClear) {
        PageControl->ClearCell(row, column);
        Template->RemoveRegion(CurrentPage, row + 1, column + 1);
    }
    return 0;
}

void TTemplateDialog::CmOrientation() {
    // Orientation 1 is portrait and 2 is landscape. A click on the button already chosen ends at
    // the comparison below and changes nothing.
    const short orientation = Landscape->GetCheck() == BST_CHECKED ? 2 : 1;
    if (orientation == CurrentOrientation) {
        return;
    }
    PageControl->SetOrientation(orientation);
    // Every page shown has its entry (ShowPage and the constructor see to
    // it); a page without one would otherwise lose the user's choice.
    const auto& entries = Template->GetPageOrientations();
    const bool hasEntry =
        std::any_of(entries.begin(), entries.end(),
                    [this](const TPageOrientation& e) { return e.Page == CurrentPage; });
    if (hasEntry) {
        Template->SetPageOrientation(CurrentPage, orientation);
    } else {
        Template->AddPageOrientation(TPageOrientation(CurrentPage, orientation));
    }
    // Besides describing the page shown, this value is what ShowPage gives to the next new page.
    CurrentOrientation = orientation;
}

void TTemplateDialog::EvPageEdit(UINT) {
    // Notifications can arrive while the edit object has no window yet, when there is no text to
    // read.
    if (!PageEdit->IsWindow()) {
        return;
    }
    const int page = EditNumber(*PageEdit);
    if (page >= 1 && page <= kMaxPages && page != CurrentPage) {
        CurrentPage = page;
        ShowPage();
    }
}

void TTemplateDialog::EvRowsEdit(UINT) {
    if (!RowsEdit->IsWindow()) {
        return;
    }
    const int rows = EditNumber(*RowsEdit);
    if (rows >= 1 && rows <= kMaxRows && rows != PageControl->GetRows()) {
        // The new row count goes to the picture and not to the template. When the page is shown
        // again, ShowPage takes the count from the template.
        PageControl->SetRows(rows);
    }
}

void TTemplateDialog::EvColumnsEdit(UINT) {
    if (!ColumnsEdit->IsWindow()) {
        return;
    }
    const int columns = EditNumber(*ColumnsEdit);
    if (columns >= 1 && columns <= kMaxColumns && columns != PageControl->GetColumns()) {
        PageControl->SetColumns(columns);
    }
}

// Stepping down from the last page opens a new one, up to page 9. Scroll codes other than the two
// line steps leave the number alone and just show the page again.
void TTemplateDialog::EvPageArrows(UINT scrollCode) {
    if (scrollCode == SB_LINEUP) {
        --CurrentPage;
    } else if (scrollCode == SB_LINEDOWN) {
        ++CurrentPage;
    }
    ShowPage();
}

void TTemplateDialog::EvViewList() {
    // Remembered for EvCell, which places this view on the next click in a cell.
    SelectedView = ViewList->GetSelIndex();
}

void TTemplateDialog::CmHelp() {
    RH_ShowHelp(reinterpret_cast<HWND>(static_cast<intptr_t>(-1)), WinHelpPath(), HH_HELP_CONTEXT,
                kHelpContext);
}

// The base class is asked first because renumbering can change the number of the page being shown.
// If the close is refused, editing goes on with CurrentPage still matching the template.
bool TTemplateDialog::CanClose() {
    if (!TDialog::CanClose()) {
        return false;
    }
    Template->CompactPages();
    return true;
}
