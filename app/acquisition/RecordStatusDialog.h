#pragma once

// TRecordStatusDialog: the strip at the top of the screen during a
// recording. It shows the preset's prompt and turns its buttons into the
// private messages of the main window that drive the recording: Accept
// keeps it (0x8003), Cancel, Esc or closing the strip drops it (0x8004;
// asked first when the recording holds data),
// Restart records again (0x8005), Pause and Resume (0x8006, 0x8007) share
// one place. The S key (command 10008) resumes when paused and pauses
// otherwise. Pause, Resume, Restart and S act only while the dialog is
// enabled (not while the recording is linked with T-Scan).
//
// The application creates it modeless after the recording's windows,
// shows it, sets its enabled flag and closes it with result 2 when the
// recording ends.

#include "app/acquisition/RecordingResources.h"
#include "platform/owl/Dialog.h"

#include <functional>

namespace OWL {
class TButton;
class TStatic;
} // namespace OWL

namespace win {
class ResourceModule;
}

// The preset text block the dialog shows: the prompt (80 characters and
// its zero) and, from character 81 on, the preset's name (16 characters
// and its zero).
struct TPresetPromptBlock {
    static constexpr int kPromptSize = 81;
    static constexpr int kNameSize = 17;
    char Text[kPromptSize + kNameSize] = {};

    const char* Prompt() const { return Text; }
    const char* Name() const { return Text + kPromptSize; }
    // Copies at most 80 characters of the prompt and 16 of the name.
    void Set(const char* name, const char* prompt);
};

class TRecordStatusDialog : public OWL::TDialog {
public:
    static constexpr int kDialogId = 2000;
    static constexpr int kPromptId = 2009;
    static constexpr int kAcceptId = 10001;
    static constexpr int kPauseId = 10002;
    static constexpr int kRestartId = 10003;
    static constexpr int kResumeId = 10004;
    static constexpr int kAcceleratorId = 10007;
    static constexpr int kTogglePauseId = 10008;

    // `presetText` (not owned) must outlive the dialog.
    TRecordStatusDialog(OWL::TWindow* parent, OWL::TResId resId, const char* presetText,
                        OWL::TModule* module = nullptr);

    static const OWL::TResponseTable<TRecordStatusDialog> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    // Whether Pause, Resume, Restart and S act.
    void Enable(bool enabled) { Enabled = enabled; }
    bool IsEnabledForPause() const { return Enabled; }
    bool IsPaused() const { return Paused; }

    void CmAccept();
    void CmPause();
    void CmResume();
    void CmTogglePause();
    void CmRestart();
    void CmCancel() override;
    void EvClose() override;

    // Whether the recording holds data: Cancel, Esc and closing the strip
    // then ask the application (0x8004 with kAbandonAskFirst) instead of
    // dropping it; without it they drop the recording at once.
    void SetHoldsData(std::function<bool()> holdsData) { HoldsData = std::move(holdsData); }
    // Drops the recording without asking: 0x8004, and the strip closes.
    void Discard();
    // Whether Alt+`key` is one of the strip's own shown buttons (its
    // mnemonic); other Alt+letters belong to the main window's menu.
    bool HasMnemonic(UINT key) const;

    OWL::TButton* PauseButton() const { return Pause; }
    OWL::TButton* ResumeButton() const { return Resume; }
    OWL::TButton* RestartButton() const { return Restart; }
    OWL::TStatic* PromptText() const { return Prompt; }

    // Dialog 2000 and accelerator table 10007.
    static void AddDialogResource(win::ResourceModule& resources);

protected:
    void SetupWindow() override;

private:
    // The window the recording's messages go to: the application's main
    // window, else the parent.
    HWND MessageTarget() const;
    // Shows one of Pause and Resume (enabled, focused) and hides the other.
    void ShowPauseButton(bool pause);
    // Moves the strip to the top left of the main window's MDI client.
    void PlaceOverClientArea();
    // Posts the question when the recording holds data; true when it did.
    bool AskBeforeDiscarding();

    const char* PresetText;
    OWL::TStatic* Prompt;
    OWL::TButton* Pause;
    OWL::TButton* Resume;
    OWL::TButton* Restart;
    OWL::TButton* Accept;
    OWL::TButton* Cancel;
    bool Paused = false;
    bool Enabled = true;
    bool MessagePosted = false;
    std::function<bool()> HoldsData;
};
