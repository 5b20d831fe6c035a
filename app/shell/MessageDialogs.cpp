/*
 * Builds and runs two small dialogs, a wait box and a calibration prompt. Each registers its
 * template in code, and its constructor ties control objects to the ids in that template, so the
 * two must match. The text is kept in the object until SetupWindow, when the controls exist, and
 * is written to them there.
 */
#include "app/shell/MessageDialogs.h"

#include "app/shell/DialogPlacement.h"
#include "platform/owl/Application.h"

using namespace OWL;

namespace {

// The longest instruction line of the calibration prompt.
constexpr std::size_t kMaxInstruction = 39;

// The window's own module is tried first, and the application is asked when that gives an empty
// text. The result is empty when neither has the string.
std::string LoadProgramString(const TWindow& window, UINT id) {
    std::string text = window.GetModule() ? window.GetModule()->LoadString(id) : std::string();
    if (text.empty()) {
        if (TApplication* app = window.GetApplication()) {
            text = app->LoadString(id);
        }
    }
    return text;
}

} // namespace

void TMessageDialog::AddDialogResource(win::ResourceModule& resources) {
    win::DialogTemplate dialog;
    dialog.cx = 200;
    dialog.cy = 44;
    dialog.style = WS_POPUP | WS_BORDER | DS_MODALFRAME;
    dialog.items = {
        {"BUTTON", "", -1, 4, 2, 192, 40, WS_CHILD | WS_VISIBLE | BS_GROUPBOX},
        {"STATIC", "", kMessageId, 10, 18, 180, 10, WS_CHILD | WS_VISIBLE | SS_CENTER},
    };
    resources.AddDialog(kDialogId, dialog);
}

// A null text is stored as an empty one.
TMessageDialog::TMessageDialog(TWindow* parent, const char* text, TResId resId, TModule* module)
    : TDialog(parent, resId, module), Message(new TStatic(this, kMessageId)),
      Text(text ? text : "") {
    // A wait box without a caption, shown as soon as it is created.
    Attr.Style = WS_POPUP | WS_BORDER | WS_VISIBLE | DS_MODALFRAME;
}

std::unique_ptr<TMessageDialog> TMessageDialog::ShowOver(TWindow* parent, const std::string& text,
                                                         TModule* module) {
    if (!parent) {
        return nullptr;
    }
    auto box = std::make_unique<TMessageDialog>(parent, text.c_str(), kDialogId, module);
    // Create makes the box modeless and returns at once, so the caller can go on working. The
    // caller owns the box and keeps it alive as long as it should show.
    box->Create();
    return box;
}

void TMessageDialog::SetupWindow() {
    // The base must run first: only then do the control objects have windows to take the text.
    TDialog::SetupWindow();
    Message->SetText(Text.c_str());
    CentreOverParent(*this);
}

void TMessageDialog::SetText(const char* text) {
    Message->SetText(text);
    // Asks for a repaint with the background erased, so no part of a longer old text is left
    // behind.
    Invalidate(true);
}

// ---------------------------------------------------------------------------

const TResponseTable<TEGNCalibrationDlg> TEGNCalibrationDlg::ResponseTable{
    {&TDialog::ResponseTable}, {OnCommand(IDOK, &TEGNCalibrationDlg::CmOk)}};

void TEGNCalibrationDlg::AddDialogResource(win::ResourceModule& resources) {
    win::DialogTemplate dialog;
    dialog.caption = "Calibrate EGN (Jaw Tracker)";
    dialog.cx = 180;
    dialog.cy = 92;
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    const DWORD centred = WS_CHILD | WS_VISIBLE | SS_CENTER;
    dialog.items = {
        {"BUTTON", "", -1, 6, 4, 168, 60, WS_CHILD | WS_VISIBLE | BS_GROUPBOX},
        {"STATIC", "Ready patient for recording", -1, 12, 16, 156, 9, centred},
        {"STATIC", "", kInstructionId, 12, 28, 156, 9, centred},
        {"STATIC", "Press 'OK'  to calibrate the EGN.", -1, 12, 44, 156, 9, centred},
        {"BUTTON", "OK", IDOK, 34, 72, 50, 14,
         WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
        {"BUTTON", "Cancel", IDCANCEL, 96, 72, 50, 14,
         WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
    };
    resources.AddDialog(kDialogId, dialog);
}

TEGNCalibrationDlg::TEGNCalibrationDlg(TWindow* parent, bool teethTogether, TModule* module,
                                       TResId resId)
    : TDialog(parent, resId, module), Instruction(new TStatic(this, kInstructionId)),
      OkButton(new TButton(this, IDOK)), CancelButton(new TButton(this, IDCANCEL)) {
    Text = LoadProgramString(*this, teethTogether ? kTeethTogetherString : kTeethAtRestString);
    // The instruction has a single line in the template, so a longer string is cut: of 45
    // characters the first 39 are kept.
    if (Text.size() > kMaxInstruction) {
        Text.resize(kMaxInstruction);
    }
}

void TEGNCalibrationDlg::SetupWindow() {
    TDialog::SetupWindow();
    Instruction->SetText(Text.c_str());
    CentreOverParent(*this);
}

void TEGNCalibrationDlg::CmOk() {
    // The prompt is closed before the parent is told, so it is off the screen while the parent
    // handles the message. SendMessage waits for that handling to finish. The parent is read after
    // the close, so this object must still exist then.
    TDialog::CloseWindow(IDOK);
    if (TWindow* parent = GetParentO(); parent && parent->IsWindow()) {
        parent->SendMessage(WM_ZERO_JAW_TRACKER);
    }
}
