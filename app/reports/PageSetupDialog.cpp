/*
 * Builds the page layout dialog, carries a record's settings into its controls and back, and
 * checks them before closing. AddDialogResource registers the template, and the constructor ties
 * control objects to the same ids and sets the record as transfer buffer. The base class fills the
 * controls during setup, after which the template check box decides which of them are enabled. On
 * closing, the controls are copied back first and the checks read the record, not the controls.
 */
#include "app/reports/PageSetupDialog.h"

#include "platform/owl/Application.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Resources.h"

#include <cstdlib>
#include <string>

using namespace OWL;

namespace {

constexpr UINT IDS_NEGATIVE_MARGIN = 1055;
constexpr UINT IDS_PAGE_LAYOUT_ERROR = 1056;
constexpr UINT IDS_NO_VIEWS_PER_PAGE = 1159;

constexpr const char* kNegativeMargin = "Margin settings cannot be negative.";
constexpr const char* kNoViewsPerPage = "Number of views per printed page must be greater than 0.";
constexpr const char* kPageLayoutError = "Page Layout Error";

// A string of the program, or its own text when the program has none.
std::string Text(const TWindow& window, UINT id, const char* fallback) {
    // The fallback is used both when the window has no application and when the string comes back
    // empty, so a message is never blank.
    TModule* module = window.GetApplication();
    const std::string text = module ? module->LoadString(id) : std::string();
    return text.empty() ? fallback : text;
}

template <std::size_t N>
std::string FieldText(const char (&field)[N]) {
    // The bound on N matters when a field is filled to its last character and has no terminator:
    // the result is then N characters long and nothing beyond the array is read.
    std::size_t length = 0;
    while (length < N && field[length] != '\0') {
        ++length;
    }
    return std::string(field, length);
}

} // namespace

const TResponseTable<TPageSetupDialog> TPageSetupDialog::ResponseTable{
    {&TDialog::ResponseTable},
    {
        OnChildNotify(kUseTemplatesId, BN_CLICKED, &TPageSetupDialog::CmUseTemplates),
        OnChildNotify(kTemplatesId, BN_CLICKED, &TPageSetupDialog::CmTemplates),
    }};

void TPageSetupDialog::AddDialogResource(win::ResourceModule& resources) {
    win::DialogTemplate dialog;
    dialog.cx = 220;
    dialog.cy = 170;
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    dialog.caption = "Page Layout Options";
    const DWORD edit = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    const DWORD label = WS_CHILD | WS_VISIBLE;
    const DWORD check = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
    const DWORD radio = WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON;
    const DWORD button = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
    // The order of the items is also the Tab order. Labels with id -1 are not addressed later,
    // while the two with ids of their own are greyed by UpdateEnabling. WS_GROUP on "Portrait"
    // starts the radio group that "Landscape" joins, so choosing one unticks the other.
    dialog.items = {
        {"STATIC", "Left:", -1, 7, 9, 40, 9, label},
        {"EDIT", "", kLeftId, 50, 7, 30, 12, edit},
        {"STATIC", "Right:", -1, 7, 25, 40, 9, label},
        {"EDIT", "", kRightId, 50, 23, 30, 12, edit},
        {"STATIC", "Top:", -1, 7, 41, 40, 9, label},
        {"EDIT", "", kTopId, 50, 39, 30, 12, edit},
        {"STATIC", "Bottom:", -1, 7, 57, 40, 9, label},
        {"EDIT", "", kBottomId, 50, 55, 30, 12, edit},
        {"STATIC", "Separation:", -1, 7, 73, 40, 9, label},
        {"EDIT", "", kSeparationId, 50, 71, 30, 12, edit},
        {"STATIC", "Number of views per page:", kViewsPerPageLabelId, 7, 91, 90, 9, label},
        {"EDIT", "", kViewsPerPageId, 100, 89, 20, 12, edit},
        {"BUTTON", "Sequence &Number", kSequenceId, 7, 107, 120, 10, check},
        {"BUTTON", "S&ingle Page Summaries / Narratives", kSinglePageId, 7, 120, 140, 10, check},
        {"BUTTON", "&Use Print Templates", kUseTemplatesId, 7, 133, 100, 10, check},
        {"STATIC", "Orientation:", kOrientationLabelId, 100, 9, 60, 9, label},
        {"BUTTON", "", kOrientationGroupId, 100, 20, 110, 40, WS_CHILD | WS_VISIBLE | BS_GROUPBOX},
        {"BUTTON", "&Portrait", kPortraitId, 108, 30, 90, 10, radio | WS_GROUP | WS_TABSTOP},
        {"BUTTON", "&Landscape", kLandscapeId, 108, 44, 90, 10, radio},
        {"BUTTON", "&Templates...", kTemplatesId, 150, 131, 60, 14, button},
        {"BUTTON", "OK", IDOK, 50, 150, 50, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
        {"BUTTON", "Cancel", IDCANCEL, 110, 150, 50, 14, button},
    };
    resources.AddDialog(kResourceId, dialog);
}

// Only the record's address is kept, so the record has to outlive the dialog.
TPageSetupDialog::TPageSetupDialog(TWindow* parent, TPageLayoutRecord& record, TResId resId, TModule* module)
    : TDialog(parent, resId, module), Record(&record) {
    // Made in the order of the record's fields: the transfer follows it.
    new TEdit(this, kLeftId, sizeof record.LeftMargin);
    // Each edit takes its limit from its own field, so the two stay in step when a field's size
    // changes. A control added or moved here needs the same change in the record.
    new TEdit(this, kRightId, sizeof record.RightMargin);
    new TEdit(this, kTopId, sizeof record.TopMargin);
    new TEdit(this, kBottomId, sizeof record.BottomMargin);
    new TEdit(this, kSeparationId, sizeof record.Separation);
    // Pointers are kept for the controls that UpdateEnabling reads or switches; the margins and
    // the sequence box are reached through the transfer alone.
    ViewsPerPage = new TEdit(this, kViewsPerPageId, sizeof record.ViewsPerPage);
    new TCheckBox(this, kSequenceId);
    SinglePage = new TCheckBox(this, kSinglePageId);
    UseTemplates = new TCheckBox(this, kUseTemplatesId);
    Portrait = new TRadioButton(this, kPortraitId);
    Landscape = new TRadioButton(this, kLandscapeId);
    Templates = new TButton(this, kTemplatesId);
    OrientationLabel = new TStatic(this, kOrientationLabelId);
    ViewsPerPageLabel = new TStatic(this, kViewsPerPageLabelId);
    SetTransferBuffer(Record);
}

void TPageSetupDialog::SetupWindow() {
    // The base call moves the record into the controls; before it, the check box would not yet
    // show the stored choice.
    TDialog::SetupWindow();
    UpdateEnabling();
}

// The whole state is derived from the check box on every call, so the same code serves both setup
// and a click. Templates replace the views per page, single page and orientation settings, while
// margins, separation and sequence number stay editable.
void TPageSetupDialog::UpdateEnabling() {
    const bool templates = UseTemplates->GetCheck() == BST_CHECKED;
    ViewsPerPage->EnableWindow(!templates);
    SinglePage->EnableWindow(!templates);
    Portrait->EnableWindow(!templates);
    Landscape->EnableWindow(!templates);
    OrientationLabel->EnableWindow(!templates);
    ViewsPerPageLabel->EnableWindow(!templates);
    Templates->EnableWindow(templates);
}

// An auto check box has already changed its tick when the click is reported, so the new state is
// read.
void TPageSetupDialog::CmUseTemplates() { UpdateEnabling(); }

void TPageSetupDialog::CmTemplates() {
    if (TWindow* parent = GetParentO()) {
        // SendMessage returns only after the parent has handled the command, so the focus comes
        // back to this dialog afterwards.
        parent->SendMessage(WM_COMMAND, kCmEditPrintTemplates, 0);
    }
    SetFocus();
}

// The transfer comes first because the checks read the record. It therefore already holds the
// entered values when closing is refused.
bool TPageSetupDialog::CanClose() {
    TransferData(tdGetData);
    const std::string margins[] = {FieldText(Record->LeftMargin), FieldText(Record->RightMargin),
                                   FieldText(Record->TopMargin), FieldText(Record->BottomMargin),
                                   FieldText(Record->Separation)};
    const char* problem = nullptr;
    UINT problemId = 0;
    for (const std::string& margin : margins) {
        // Text that is empty or not a number counts as 0 and passes; "-0.5" is refused. The
        // separation is checked with the margins and shares their message.
        if (std::atof(margin.c_str()) < 0) {
            problem = kNegativeMargin;
            problemId = IDS_NEGATIVE_MARGIN;
            break;
        }
    }
    // The count matters only while templates are off, as its field is disabled otherwise. Empty
    // text and "0" both give 0 and are refused; "2.5" is read as 2 and passes.
    if (!problem && Record->UseTemplates == BST_UNCHECKED &&
        std::atol(FieldText(Record->ViewsPerPage).c_str()) < 1) {
        problem = kNoViewsPerPage;
        problemId = IDS_NO_VIEWS_PER_PAGE;
    }
    if (!problem) {
        return true;
    }
    // Whichever button answers the message, the dialog stays open; only the first problem found is
    // shown.
    MessageBox(GetHandle(), Text(*this, problemId, problem).c_str(),
               Text(*this, IDS_PAGE_LAYOUT_ERROR, kPageLayoutError).c_str(), MB_OKCANCEL);
    return false;
}
