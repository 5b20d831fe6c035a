/*
 * Runs two modal dialogs and moves their values between controls, recording, analysis and
 * defaults. The analysis parameters travel as text: fixed-size fields are filled from the
 * document, exchanged with the controls through a transfer buffer, and after OK parsed back and
 * stored. The chewing-side dialog uses no transfer buffer; it copies a struct to the controls in
 * SetupWindow and back in CanClose. Cancelling either dialog leaves the documents and defaults as
 * they were.
 */
#include "views/mastication/MasticationDialogs.h"

#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "docview/InputDialogs.h"
#include "platform/help/Help.h"
#include "platform/owl/Application.h"
#include "platform/owl/CheckBox.h"
#include "platform/owl/Controls.h"
#include "platform/owl/Frame.h"
#include "platform/owl/Module.h"
#include "platform/win/Resources.h"
#include "views/mastication/MasticationViewModule.h"
#include "views/mastication/analysis/MasticationDocument.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using win::DialogItemTemplate;
using win::DialogTemplate;

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kEdit = kChild | WS_TABSTOP | WS_BORDER | ES_LEFT | ES_AUTOHSCROLL;
constexpr DWORD kLeftText = kChild | SS_LEFT;
constexpr DWORD kRightText = kChild | SS_RIGHT;
constexpr DWORD kButton = kChild | WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD kDefaultButton = kChild | WS_TABSTOP | BS_DEFPUSHBUTTON;

// Positions and sizes are dialog units, which Windows scales by the dialog's font, so changing the
// font here resizes both dialogs and everything in them.
DialogTemplate Dialog(const char* caption, int x, int y, int cx, int cy) {
    DialogTemplate d;
    d.caption = caption;
    d.x = x;
    d.y = y;
    d.cx = cx;
    d.cy = cy;
    d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    d.fontName = "MS Sans Serif";
    d.fontPointSize = 10;
    return d;
}

// A text into a field with its terminating zero, cut to fit.
template <std::size_t N> void Put(char (&field)[N], const std::string& text) {
    // The terminating zero comes from this fill, since at most N - 1 bytes are copied over it:
    // "12345" in a 4-byte field becomes "123" and a zero.
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

// The format must take exactly one double. Output beyond 63 characters is cut, still with its
// terminating zero.
std::string Format(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// A field's text (it ends at its zero or at its size).
template <std::size_t N> std::string Text(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

} // namespace

// Needs the dialog's window to exist, so call it after the base SetupWindow. A parent 800 wide at
// x = 100 puts a 300-wide dialog at 100 + 250 = 350. In a direction where the parent is no larger,
// the dialog lines up with the parent's left or top edge instead of starting outside it. Without a
// parent window it stays where it was created.
void CentreOverParent(OWL::TWindow& dialog) {
    OWL::TWindow* parent = dialog.GetParentO();
    if (!parent || !parent->IsWindow()) {
        return;
    }
    const OWL::TRect p = parent->GetWindowRect();
    const OWL::TRect d = dialog.GetWindowRect();
    int x = p.left;
    int y = p.top;
    if (p.Width() > d.Width()) {
        x += (p.Width() - d.Width()) / 2;
    }
    if (p.Height() > d.Height()) {
        y += (p.Height() - d.Height()) / 2;
    }
    dialog.MoveWindow(x, y, d.Width(), d.Height(), false);
}

// ---- Analysis parameters -------------------------------------------------------------------

const OWL::TResponseTable<TParameterDialog> TParameterDialog::ResponseTable{
    {&OWL::TDialog::ResponseTable},
    {
        OWL::OnCommand(kHelpId, &TParameterDialog::CmHelp),
    }};

// OWL matches a transfer buffer to the transfer-enabled controls in creation order, so the edits
// and the check box must be created in the order of the buffer's fields. The dialog works on the
// caller's buffer, which must outlive it.
TParameterDialog::TParameterDialog(OWL::TWindow* parent, TParameterTransfer* transfer,
                                   int maximumStartingCycle, OWL::TResId id, OWL::TModule* module)
    : OWL::TDialog(parent, id, module ? module : &clychwvw::Module()) {
    OWL::TModule* own = GetModule();
    // The limit is the size of the matching field, terminating zero included, so what is typed
    // fits the buffer.
    auto edit = [this, own](int controlId, UINT limit, OWL::TValidator* validator) {
        auto* e = new OWL::TEdit(this, controlId, limit, own);
        e->SetValidator(validator);
        e->EnableTransfer();
        return e;
    };
    // With 12 cycles this accepts 1 to 12. With none, the inner max keeps the range at 1 to 1; a
    // range of 1 to 0 would refuse every entry and OK could never succeed.
    StartingCycle = edit(kStartingCycleId, sizeof transfer->StartingCycle,
                         new TIntegerRangeValidator(1, std::max(1, maximumStartingCycle)));
    MaxCycles = edit(kMaxCyclesId, sizeof transfer->MaxCycles,
                     new TIntegerRangeValidator(kFewestCycles, kMostCycles));
    OcclusalThreshold = edit(kOcclusalThresholdId, sizeof transfer->OcclusalThreshold,
                             new TFloatRangeValidator(0.0f, 5.0f));
    SDLimit = edit(kSDLimitId, sizeof transfer->SDLimit, new TFloatRangeValidator(1.0f, 3.0f));
    MakeDefault = new OWL::TCheckBox(this, kMakeDefaultId, own);
    MakeDefault->EnableTransfer();
    SetTransferBuffer(transfer);
}

// Gives null for any id but the four edits, the check box's included.
OWL::TEdit* TParameterDialog::Edit(int id) const {
    switch (id) {
    case kStartingCycleId:
        return StartingCycle;
    case kMaxCyclesId:
        return MaxCycles;
    case kOcclusalThresholdId:
        return OcclusalThreshold;
    case kSDLimitId:
        return SDLimit;
    default:
        return nullptr;
    }
}

void TParameterDialog::SetupWindow() {
    OWL::TDialog::SetupWindow();
    CentreOverParent(*this);
}

void TParameterDialog::CmHelp() {
    RH_ShowHelp(reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1)), ChewHelpPath(),
                HH_HELP_CONTEXT, kHelpContext);
}

void TParameterDialog::AddDialogResource(win::ResourceModule& resources) {
    DialogTemplate d = Dialog("Mastication Analysis Parameters", 50, 50, 224, 123);
    // The order of the items is the tab order. The control ids must be those the constructor
    // attaches its objects to; the labels share -1 because no code addresses them.
    d.items = {
        {"EDIT", "", kStartingCycleId, 31, 6, 20, 12, kEdit},
        {"EDIT", "", kMaxCyclesId, 31, 23, 20, 12, kEdit},
        {"EDIT", "", kOcclusalThresholdId, 31, 39, 20, 12, kEdit},
        {"EDIT", "", kSDLimitId, 31, 56, 20, 12, kEdit},
        {"BUTTON", "Make these the default values", kMakeDefaultId, 32, 76, 142, 12,
         kChild | WS_TABSTOP | BS_AUTOCHECKBOX},
        {"BUTTON", "OK", IDOK, 22, 96, 45, 14, kDefaultButton},
        {"BUTTON", "Cancel", IDCANCEL, 86, 96, 45, 14, kButton},
        {"BUTTON", "Help", kHelpId, 158, 96, 45, 14, kButton},
        {"STATIC", "Starting cycle", -1, 54, 8, 103, 8, kLeftText},
        {"STATIC", "Maximum number of cycles to analyze", -1, 54, 25, 122, 8, kLeftText},
        {"STATIC", "Occlusal Threshold (in mm)", -1, 54, 41, 113, 8, kLeftText},
        {"STATIC", "Standard Deviation Limit", -1, 54, 58, 113, 8, kLeftText},
    };
    resources.AddDialog(kDialogId, std::move(d));
}

// Brings the starting cycle into the range the dialog's validator accepts, so an untouched value
// passes OK. With 8 cycles a stored start of 12 becomes 8; with 0 cycles it first becomes 0, then
// 1, which is why the lower bound is applied last.
TParameterTransfer MakeParameterTransfer(const TAnalysisParameters& current, int cycleCount) {
    int start = current.StartingCycle;
    if (cycleCount < start) {
        start = cycleCount;
    }
    start = std::max(start, 1);
    TParameterTransfer t;
    Put(t.StartingCycle, std::to_string(start));
    Put(t.MaxCycles, std::to_string(current.MaxCycles));
    // %g drops trailing zeros, so 2.0 is shown as "2" and 0.5 as "0.5".
    Put(t.OcclusalThreshold, Format("%g", current.OcclusalThreshold));
    Put(t.SDLimit, Format("%g", current.StandardDeviationLimit));
    return t;
}

namespace {

// Prefers the main window, so that the dialog is owned by it and centred over it; the given parent
// serves when there is no application or no main window yet.
OWL::TWindow* MainWindowOr(OWL::TWindow* parent) {
    OWL::TApplication* app = OWL::TApplication::Current();
    OWL::TWindow* main = app ? app->GetMainWindow() : nullptr;
    return main ? main : parent;
}

} // namespace

TParameterChoice RunParameterDialog(OWL::TWindow* parent, TMasticationDocument& doc) {
    TAnalysisParameters current;
    current.StartingCycle = doc.StartingCycle();
    current.MaxCycles = doc.MaxCycles();
    current.OcclusalThreshold = doc.OcclusalThreshold();
    current.StandardDeviationLimit = doc.StandardDeviationLimit();
    const int cycles = doc.NumberOfCycles();
    TParameterTransfer transfer = MakeParameterTransfer(current, cycles);
    TParameterDialog dialog(MainWindowOr(parent), &transfer, cycles);
    TParameterChoice choice;
    if (dialog.Execute() != IDOK) {
        return choice;
    }
    choice.Accepted = true;
    choice.MadeDefault = transfer.MakeDefault != 0;
    const TAnalysisParameters chosen = ReadParameterTransfer(transfer);
    // Must be compared before the setters below, or the new values would be compared with
    // themselves. A start that was lowered to fit counts as a change even if the user edited
    // nothing: 12 in the document with 8 cycles comes back as 8. The threshold and deviation limit
    // do not count.
    choice.CyclesChanged =
        chosen.StartingCycle != doc.StartingCycle() || chosen.MaxCycles != doc.MaxCycles();
    doc.StartingCycle(chosen.StartingCycle);
    doc.MaxCycles(chosen.MaxCycles);
    doc.OcclusalThreshold(chosen.OcclusalThreshold);
    doc.StandardDeviationLimit(chosen.StandardDeviationLimit);
    if (choice.MadeDefault) {
        GlobalStartingCycleNumber(chosen.StartingCycle);
        GlobalDefaultNumberOfCycles(chosen.MaxCycles);
        GlobalOcclusalThreshold(chosen.OcclusalThreshold);
        GlobalStandardDeviationThreshold(chosen.StandardDeviationLimit);
    }
    return choice;
}

// Checks no ranges; those are held by the dialog's validators. Text that does not start with a
// number reads as 0.
TAnalysisParameters ReadParameterTransfer(const TParameterTransfer& t) {
    TAnalysisParameters p;
    p.StartingCycle = std::atoi(Text(t.StartingCycle).c_str());
    p.MaxCycles = std::atoi(Text(t.MaxCycles).c_str());
    p.OcclusalThreshold = std::atof(Text(t.OcclusalThreshold).c_str());
    p.StandardDeviationLimit = std::atof(Text(t.SDLimit).c_str());
    return p;
}

// ---- Chewing side and bolus ------------------------------------------------------------------

namespace {

// The module the chewing-side dialog comes from: the given one, else the
// parent's; its template is added to it when missing.
OWL::TModule* ChewInfoModule(OWL::TWindow* parent, OWL::TModule* module) {
    // Runs in the constructor's initialiser list, before the base class, so the template is in
    // place when the dialog is built. Looking it up first keeps repeated openings from adding it
    // again. With neither module nor parent the result is null.
    if (!module && parent) {
        module = parent->GetModule();
    }
    if (module && !module->GetResources().FindDialog(TChewInfoDialog::kDialogId)) {
        TChewInfoDialog::AddDialogResource(module->GetResources());
    }
    return module;
}

} // namespace

TChewInfoDialog::TChewInfoDialog(OWL::TWindow* parent, OWL::TResId id, TChewInfoStruct* transfer,
                                 OWL::TModule* module)
    : OWL::TDialog(parent, id, ChewInfoModule(parent, module)), Info(transfer) {
    // The extra character is room for the terminating zero.
    Bolus = new OWL::TEdit(this, kBolusId, kBolusLength + 1);
    Left = new OWL::TRadioButton(this, kLeftId);
    Right = new OWL::TRadioButton(this, kRightId);
}

// A null Info leaves the controls as the template made them. If neither flag is 1, both buttons
// stay unchecked.
void TChewInfoDialog::SetupWindow() {
    OWL::TDialog::SetupWindow();
    if (Info) {
        Bolus->SetText(Info->BolusType.substr(0, kBolusLength).c_str());
        Left->SetCheck(Info->Left == 1 ? BST_CHECKED : BST_UNCHECKED);
        Right->SetCheck(Info->Right == 1 ? BST_CHECKED : BST_UNCHECKED);
    }
    CentreOverParent(*this);
}

// Returning false keeps the dialog open, so OK is refused while the bolus is empty. Info is
// written before that test and thus holds the latest entries even after a refusal.
bool TChewInfoDialog::CanClose() {
    if (!OWL::TDialog::CanClose()) {
        return false;
    }
    if (!Info) {
        return true;
    }
    Info->BolusType = Bolus->GetText().substr(0, kBolusLength);
    Info->Left = Left->GetCheck() == BST_CHECKED ? 1 : 0;
    Info->Right = Right->GetCheck() == BST_CHECKED ? 1 : 0;
    return !Info->BolusType.empty();
}

void TChewInfoDialog::AddDialogResource(win::ResourceModule& resources) {
    DialogTemplate d = Dialog("Mastication Recording Information", 135, 80, 208, 79);
    const DWORD radio = kChild | WS_TABSTOP | BS_AUTORADIOBUTTON;
    // WS_GROUP on Left starts the radio group and WS_GROUP on OK ends it. Automatic radio buttons
    // clear the others of their group, so Left and Right must stay together between the two.
    d.items = {
        {"EDIT", "", kBolusId, 100, 12, 48, 12, kEdit},
        {"BUTTON", "Left", kLeftId, 88, 31, 28, 12, radio | WS_GROUP},
        {"BUTTON", "Right", kRightId, 124, 31, 36, 12, radio},
        {"BUTTON", "OK", IDOK, 48, 58, 34, 14, kDefaultButton | WS_GROUP},
        {"BUTTON", "Cancel", IDCANCEL, 126, 58, 34, 14, kButton},
        {"STATIC", "Bolus", -1, 63, 14, 34, 8, kRightText},
        {"STATIC", "Side", -1, 52, 33, 29, 8, kRightText},
        {"BUTTON", "", kGroupId, 46, 6, 116, 46, kChild | BS_GROUPBOX},
    };
    resources.AddDialog(kDialogId, std::move(d));
}

// Returns true only after OK, when the recording has been updated; no data or Cancel gives false
// with nothing written.
bool RunChewingSideDialog(OWL::TWindow* parent, TDataDocument& recording,
                          TMasticationDocument* analysis) {
    RawDataFile* data = recording.GetData();
    if (!data) {
        return false;
    }
    TChewInfoStruct info;
    // An unset side proposes Left.
    if (data->ChewingSide() == 2) {
        info.Right = 1;
    } else {
        info.Left = 1;
    }
    const char* bolus = data->BolusType();
    info.BolusType = std::string(bolus ? bolus : "").substr(0, TChewInfoDialog::kBolusLength);
    TChewInfoDialog dialog(MainWindowOr(parent), TChewInfoDialog::kDialogId, &info);
    if (dialog.Execute() != IDOK) {
        return false;
    }
    std::string text = info.BolusType.substr(0, TChewInfoDialog::kBolusLength);
    data->BolusType(text.data());
    const bool left = info.Left == 1;
    // Stored as 1 for left and 2 for right. A recording whose side was neither opens with Left
    // checked, so confirming it unchanged stores 1.
    data->ChewingSide(left ? 1 : 2);
    if (analysis) {
        // The side is set before the recalculation so that the result is worked out with the new
        // one. An analysis that has no ACP yet only takes the side.
        analysis->LeftSide(left);
        if (analysis->HasACP()) {
            analysis->CalculateACP();
        }
    }
    recording.SetDirty(true);
    return true;
}
