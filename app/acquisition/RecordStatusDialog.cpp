/*
 * Turns the buttons of a recording strip into messages to the main window, which does the actual
 * work. Pause, Resume and Restart are sent, so their handlers have finished before the strip goes
 * on; messages that end the recording or ask about it are posted. AddDialogResource has to
 * register the template before a dialog is constructed, since the constructor looks up its style
 * there. MessagePosted records that the outcome has been reported, so that closing the strip does
 * not report it twice.
 */
#include "app/acquisition/RecordStatusDialog.h"

#include "app/acquisition/AcquisitionResources.h"
#include "platform/owl/Application.h"
#include "platform/owl/Controls.h"
#include "platform/owl/Frame.h"
#include "platform/win/Resources.h"

#include <cctype>
#include <cstring>

using namespace OWL;

namespace {

// The dialog's own text; the preset's name follows it in the caption.
const char* const kDialogText = "Recording";

// Copies at most size - 1 characters and zeroes the rest, so the text is always ended and nothing
// of a longer earlier text remains. With size 17 a name of 20 characters is cut to 16 and index 16
// gets the zero. A null source clears the whole field.
void CopyText(char* to, const char* from, std::size_t size) {
    std::size_t n = 0;
    if (from) {
        for (; n + 1 < size && from[n]; ++n) {
            to[n] = from[n];
        }
    }
    std::memset(to + n, 0, size - n);
}

} // namespace

void TPresetPromptBlock::Set(const char* name, const char* prompt) {
    CopyText(Text, prompt, kPromptSize);
    CopyText(Text + kPromptSize, name, kNameSize);
}

// The toggle command belongs to no button; it comes from the accelerator table added below. Esc
// reaches CmCancel as IDCANCEL, like the Cancel button.
const TResponseTable<TRecordStatusDialog> TRecordStatusDialog::ResponseTable{
    {&TDialog::ResponseTable},
    {OnCommand(kAcceptId, &TRecordStatusDialog::CmAccept), OnCommand(kPauseId, &TRecordStatusDialog::CmPause),
     OnCommand(kResumeId, &TRecordStatusDialog::CmResume), OnCommand(kRestartId, &TRecordStatusDialog::CmRestart),
     OnCommand(kTogglePauseId, &TRecordStatusDialog::CmTogglePause),
     OnCommand(IDCANCEL, &TRecordStatusDialog::CmCancel)}};

void TRecordStatusDialog::AddDialogResource(win::ResourceModule& resources) {
    win::DialogTemplate dialog;
    dialog.caption = kDialogText;
    dialog.x = 0;
    dialog.y = 0;
    dialog.cx = 400;
    dialog.cy = 21;
    // A strip without a title bar.
    dialog.style = WS_POPUP | WS_BORDER;
    dialog.fontName = "MS Sans Serif";
    dialog.fontPointSize = 10;
    const DWORD button = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
    // Resume and Pause have the same rectangle on purpose, as only one is shown at a time. The
    // buttons step by 45 units from 220, and the last ends at 355 + 42 = 397 of the strip's 400,
    // so another button needs a wider strip.
    dialog.items = {
        {"STATIC", "", kPromptId, 4, 5, 212, 11, WS_CHILD | WS_VISIBLE},
        {"BUTTON", "&Accept", kAcceptId, 220, 3, 42, 15, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
        {"BUTTON", "Re&sume", kResumeId, 265, 3, 42, 15, button},
        {"BUTTON", "&Pause", kPauseId, 265, 3, 42, 15, button},
        {"BUTTON", "&Restart", kRestartId, 310, 3, 42, 15, button},
        {"BUTTON", "&Cancel", IDCANCEL, 355, 3, 42, 15, button},
    };
    resources.AddDialog(kDialogId, dialog);
    // Character accelerators tell upper from lower case, so S needs an entry for each.
    resources.AddAccelerators(kAcceleratorId, {{0, 'S', kTogglePauseId}, {0, 's', kTogglePauseId}});
}

TRecordStatusDialog::TRecordStatusDialog(TWindow* parent, TResId resId, const char* presetText, TModule* module)
    : TDialog(parent, resId, AcquisitionModule(parent, module)), PresetText(presetText),
      Prompt(new TStatic(this, kPromptId, TPresetPromptBlock::kPromptSize)), Pause(new TButton(this, kPauseId)),
      Resume(new TButton(this, kResumeId)), Restart(new TButton(this, kRestartId)),
      Accept(new TButton(this, kAcceptId)), Cancel(new TButton(this, IDCANCEL)) {
    // The template's style: a strip without a title bar.
    if (Module) {
        // The lookup goes by number, so the dialog must be given an integer resource id. If no
        // template is found, the base class's style stays.
        if (const auto* tpl = Module->GetResources().FindDialog(static_cast<UINT>(resId.GetInt()))) {
            Attr.Style = tpl->style;
        }
    }
    Paused = false;
}

void TRecordStatusDialog::SetupWindow() {
    // The base call comes first because the lines after it need the windows of the dialog and its
    // controls.
    TDialog::SetupWindow();
    PlaceOverClientArea();
    if (Module) {
        LoadAcceleratorTable(kAcceleratorId);
    }
    Prompt->SetText(PresetText ? PresetText : "");
    // The starting buttons have to match Paused being false: Pause shown, Resume both hidden and
    // disabled.
    Resume->EnableWindow(false);
    Resume->ShowWindow(SW_HIDE);
    Pause->ShowWindow(SW_SHOW);
    std::string caption = Title;
    caption += " - ";
    if (PresetText) {
        // The name is read at a fixed offset of 81, so PresetText must point at the text of a
        // TPresetPromptBlock. An ordinary shorter string would be read past its end.
        caption += PresetText + TPresetPromptBlock::kPromptSize;
    }
    SetCaption(caption.c_str());
}

void TRecordStatusDialog::PlaceOverClientArea() {
    // The strip sits at the top left of the main window's client area, the
    // views' area under its menu bar and tool bars, which stay in sight
    // (with or without a window manager's title bar above them).
    TApplication* app = GetApplication();
    auto* frame = app ? dynamic_cast<TMDIFrame*>(app->GetMainWindow()) : nullptr;
    TMDIClient* client = frame ? frame->GetClientWindow() : nullptr;
    // Without an MDI main window the strip stays where it was created.
    if (!client || !client->IsWindow()) {
        return;
    }
    // Both rectangles are in screen coordinates, which is also what moving a popup window takes.
    // Only the position changes; the size is kept.
    const TRect area = client->GetWindowRect();
    const TRect box = GetWindowRect();
    MoveWindow(area.left, area.top, box.Width(), box.Height());
}

// Looked up for each message rather than stored, so a main window that no longer has a handle is
// passed over in favour of the parent.
HWND TRecordStatusDialog::MessageTarget() const {
    if (TApplication* app = GetApplication()) {
        if (TFrameWindow* main = app->GetMainWindow(); main && main->IsWindow()) {
            return main->GetHandle();
        }
    }
    return GetParent();
}

void TRecordStatusDialog::ShowPauseButton(bool pause) {
    TButton* shown = pause ? Pause : Resume;
    TButton* hidden = pause ? Resume : Pause;
    hidden->EnableWindow(false);
    hidden->ShowWindow(SW_HIDE);
    shown->EnableWindow(true);
    shown->ShowWindow(SW_SHOW);
    // The button just pressed is now disabled and hidden; without moving the focus, the keyboard
    // would be left on a window that takes no input.
    shown->SetFocus();
}

void TRecordStatusDialog::CmAccept() {
    // Set before closing, so that a close event on the way out does not post an abandon after the
    // finish. Accept does not look at Enabled and works while pausing is switched off.
    MessagePosted = true;
    ::PostMessage(MessageTarget(), calyra::kMsgFinishRecording, 0, 0);
    CloseWindow(IDOK);
}

void TRecordStatusDialog::CmPause() {
    if (!Enabled) {
        return;
    }
    // Changed before the message is sent, so a handler that asks IsPaused sees the new state.
    Paused = true;
    ::SendMessage(MessageTarget(), calyra::kMsgPauseRecording, 0, 0);
    // The handler has run by now and may have closed the strip, in which case there are no buttons
    // left to swap.
    if (IsWindow()) {
        ShowPauseButton(false);
    }
}

void TRecordStatusDialog::CmResume() {
    if (!Enabled) {
        return;
    }
    Paused = false;
    ::SendMessage(MessageTarget(), calyra::kMsgResumeRecording, 0, 0);
    if (IsWindow()) {
        ShowPauseButton(true);
    }
}

// When the dialog is not enabled, either branch returns before changing Paused, so the key has no
// effect.
void TRecordStatusDialog::CmTogglePause() {
    if (Paused) {
        CmResume();
    } else {
        CmPause();
    }
}

// The strip stays open and MessagePosted stays false, because the recording goes on and its end is
// still to be reported.
void TRecordStatusDialog::CmRestart() {
    if (!Enabled) {
        return;
    }
    ::SendMessage(MessageTarget(), calyra::kMsgRestartRecording, 0, 0);
}

// True means only that the question was posted, not that it was answered, so the caller must leave
// the strip open. MessagePosted stays false for the later Discard. Without a callback, or with no
// data, the caller drops the recording itself.
bool TRecordStatusDialog::AskBeforeDiscarding() {
    if (!HoldsData || !HoldsData()) {
        return false;
    }
    // The application asks over its main window; the strip stays until the
    // answer is yes (Discard), so that the recording goes on meanwhile.
    ::PostMessage(MessageTarget(), calyra::kMsgAbandonRecording, calyra::kAbandonAskFirst, 0);
    return true;
}

void TRecordStatusDialog::Discard() {
    MessagePosted = true;
    ::PostMessage(MessageTarget(), calyra::kMsgAbandonRecording, 0, 0);
    CloseWindow(IDCANCEL);
}

bool TRecordStatusDialog::HasMnemonic(UINT key) const {
    const char wanted = static_cast<char>(std::toupper(static_cast<unsigned char>(key)));
    for (const TButton* button : {Accept, Pause, Resume, Restart, Cancel}) {
        // Hidden buttons do not count, so the answer changes with the state: Alt+S matches
        // "Re&sume" while paused and nothing while recording, when Alt+P matches "&Pause" instead.
        if (!button->IsWindow() || !button->IsWindowVisible()) {
            continue;
        }
        char text[32] = {};
        button->GetWindowText(text, sizeof text);
        const char* amp = std::strchr(text, '&');
        if (amp && std::toupper(static_cast<unsigned char>(amp[1])) == wanted) {
            return true;
        }
    }
    return false;
}

void TRecordStatusDialog::CmCancel() {
    if (!AskBeforeDiscarding()) {
        Discard();
    }
}

void TRecordStatusDialog::EvClose() {
    // The outcome was already reported by Accept or Discard, so only the closing itself is left.
    if (MessagePosted) {
        TDialog::EvClose();
        return;
    }
    if (AskBeforeDiscarding()) {
        return;
    }
    // Posts the same message as Discard, but lets the base class finish the close that is already
    // under way.
    MessagePosted = true;
    ::PostMessage(MessageTarget(), calyra::kMsgAbandonRecording, 0, 0);
    TDialog::EvClose();
}
