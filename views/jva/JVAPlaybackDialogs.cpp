// The dialogs of the joint-sound playback: the progress of the sound's
// preparation (6090) and the choice of the playback speed (6095), with
// their templates and the playback's messages.

#include "views/jva/JVAPlayback.h"

#include "views/jva/JVAViewModule.h"

#include "platform/owl/CheckBox.h"
#include "platform/owl/Controls.h"
#include "platform/owl/ProgressBar.h"
#include "platform/win/Resources.h"
#include "platform/win/WinMessages.h"

#include <utility>

using namespace clyjvavw;

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kRadio = kChild | WS_TABSTOP | BS_AUTORADIOBUTTON;
constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;

// Distance of the progress bar from the dialog's sides, in pixels.
constexpr int kProgressBarMargin = 20;

} // namespace

// ---------------------------------------------------------------------------
// Progress

const OWL::TResponseTable<TProgressDialog> TProgressDialog::ResponseTable{
    {&OWL::TDialog::ResponseTable}, {OWL::OnCommand(IDCANCEL, &TProgressDialog::CmCancel)}};

TProgressDialog::TProgressDialog(OWL::TWindow* parent, OWL::TResId dialog, const char* text,
                                 OWL::TModule* module)
    : OWL::TDialog(parent, dialog, module ? module : &clyjvavw::Module()), Text(text ? text : ""),
      TextControl(new OWL::TStatic(this, IDC_PROGRESS_TEXT)),
      CancelButton(new OWL::TButton(this, IDCANCEL)) {
    // Modeless, shown when it is created. The preparation waits behind the
    // dialog: nothing else of the program takes input meanwhile, and
    // whoever closes the program's modal windows (the end of the session)
    // closes this one too, which cancels.
    Attr.Style |= WS_VISIBLE | DS_SYSMODAL;
}

void TProgressDialog::SetupWindow() {
    OWL::TDialog::SetupWindow();
    TextControl->SetText(Text.c_str());
    const OWL::TRect client = GetClientRect();
    const int height = GetSystemMetrics(SM_CXVSCROLL);
    ProgressBar = new OWL::TProgressBar(this, -1, client.left + kProgressBarMargin,
                                        client.Height() / 2 - height / 2,
                                        client.Width() - 2 * kProgressBarMargin, height);
    ProgressBar->Attr.Style |= WS_VISIBLE;
    ProgressBar->Create();
}

void TProgressDialog::CmCancel() {
    // The dialog stays until the preparation has stopped.
    Cancelled = true;
}

// ---------------------------------------------------------------------------
// Speed

int SpeedChoiceOf(const TPlaybackSpeedStruct& buffer) {
    if (buffer.Quarter == BST_CHECKED) {
        return 3;
    }
    if (buffer.Half == BST_CHECKED) {
        return 2;
    }
    return 1;
}

TPlaybackSpeedStruct SpeedBufferFor(int choice) {
    TPlaybackSpeedStruct buffer;
    buffer.Normal = choice != 2 && choice != 3 ? BST_CHECKED : BST_UNCHECKED;
    buffer.Half = choice == 2 ? BST_CHECKED : BST_UNCHECKED;
    buffer.Quarter = choice == 3 ? BST_CHECKED : BST_UNCHECKED;
    return buffer;
}

TPlaybackDialog::TPlaybackDialog(OWL::TWindow* parent, TPlaybackSpeedStruct* buffer,
                                 OWL::TResId dialog, OWL::TModule* module)
    : OWL::TDialog(parent, dialog, module ? module : &clyjvavw::Module()),
      Normal(new OWL::TRadioButton(this, IDC_SPEED_NORMAL)),
      Half(new OWL::TRadioButton(this, IDC_SPEED_HALF)),
      Quarter(new OWL::TRadioButton(this, IDC_SPEED_QUARTER)) {
    SetTransferBuffer(buffer);
}

void TPlaybackDialog::SetupWindow() {
    OWL::TDialog::SetupWindow();
    OWL::TWindow* parent = GetParentO();
    if (!parent || !parent->IsWindow()) {
        return;
    }
    // Centred over the parent along each direction in which it is smaller.
    const OWL::TRect own = GetWindowRect();
    const OWL::TRect over = parent->GetWindowRect();
    int x = own.left;
    int y = own.top;
    if (own.Width() < over.Width()) {
        x = over.left + (over.Width() - own.Width()) / 2;
    }
    if (own.Height() < over.Height()) {
        y = over.top + (over.Height() - own.Height()) / 2;
    }
    MoveWindow(x, y, own.Width(), own.Height(), false);
}

// ---------------------------------------------------------------------------
// Resources

void clyjvavw::AddPlaybackResources(win::ResourceModule& r) {
    win::DialogTemplate progress;
    progress.caption = "Play JVA Sounds";
    progress.cx = 200;
    progress.cy = 74;
    progress.style = kDialogStyle;
    progress.items = {
        {"STATIC", "", IDC_PROGRESS_TEXT, 10, 8, 180, 10, kChild | SS_LEFT},
        {"BUTTON", "Cancel", IDCANCEL, 75, 54, 50, 14, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON},
    };
    r.AddDialog(kProgressDialogId, std::move(progress));

    win::DialogTemplate speed;
    speed.caption = "Select Playback Speed";
    speed.cx = 140;
    speed.cy = 86;
    speed.style = kDialogStyle;
    speed.items = {
        {"BUTTON", "Speed", IDC_SPEED_GROUP, 8, 4, 124, 56, kChild | BS_GROUPBOX},
        {"BUTTON", "Normal", IDC_SPEED_NORMAL, 20, 16, 100, 12, kRadio | WS_GROUP},
        {"BUTTON", "1/2 Speed", IDC_SPEED_HALF, 20, 30, 100, 12, kRadio},
        {"BUTTON", "1/4 Speed", IDC_SPEED_QUARTER, 20, 44, 100, 12, kRadio},
        {"BUTTON", "OK", IDOK, 45, 66, 50, 14, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON | WS_GROUP},
    };
    r.AddDialog(kPlaybackDialogId, std::move(speed));

    r.AddString(IDS_PLAYBACK_CAPTION, "Playback");
    r.AddString(IDS_PLAYBACK_NO_DEVICE,
                "The joint sounds cannot be played: the sound output could not be opened.");
    r.AddString(IDS_PLAYBACK_NOT_PREPARED, "The joint sounds could not be prepared for playback.");
}
