#pragma once

// TNotifyForm: a small notice that slides up out of the bottom-right
// corner of the screen's work area, stays three seconds, fades out and
// closes itself. A click on its text posts WM_COMMAND `command` to
// `target` (when both are set) and closes it at once.
//
// It is driven by its 10 ms timer alone: while sliding in (state 1) it
// rises 2 pixels a tick through the first half of its height and 1 pixel a
// tick after; then it shows for 3000 ms (state 2); then (state 3) its
// alpha drops by 4 a tick and, once another step would reach 0, it closes.
// The caller shows it with Show and forgets it: a closed notice frees
// itself.

#include "app/shell/ShellForm.h"

#include <QRect>

class QFrame;
class QTimer;

class TNotifyForm : public TShellForm {
public:
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 80;
    static constexpr int kSlideMilliseconds = 10;
    static constexpr int kShowMilliseconds = 3000;
    static constexpr int kAlphaStep = 4;

    enum State { SlidingIn = 1, Showing = 2, Fading = 3 };

    // `owner` may be null; `command` 0 sends nothing.
    TNotifyForm(HWND owner, const std::string& text, int command, HWND target);
    ~TNotifyForm() override;

    // Shows the notice at its start, below the work area, without taking
    // the focus, and starts the timer.
    void Show();

    void FormCreate();
    void Timer1Timer();
    void TextClick();
    void TextDblClick();
    // Stops the timer, hides the notice and frees it once control is back
    // in the event loop.
    void FormClose();

    int GetState() const { return NoticeState; }
    int GetTargetTop() const { return TargetTop; }
    int GetAlpha() const { return Alpha; }
    int GetTop() const;
    int GetLeft() const;
    int TimerInterval() const;
    bool TimerActive() const;

    // The work area the notice uses (tests set one; empty: the screen's).
    static void SetWorkArea(const QRect& area);

    // Frees every notice still on the screen, as the program ends before
    // they have closed themselves.
    static void FreeAll();

    QFrame* Panel1;
    QLabel* Text;
    QTimer* Timer1;

private:
    int NoticeState = SlidingIn;
    int TargetTop = 0;
    int Command = 0;
    HWND Target = nullptr;
    int Alpha = 255;
    bool Closing = false;
};

// The last notice made; null once it has gone.
extern TNotifyForm* NotifyForm;

namespace win {
class ResourceModule;
}

// The sound of a new notice: WAVE resource 94, a short two-tone chime made
// when it is first played.
constexpr UINT kNoticeSoundId = 94;
void AddNoticeSoundResource(win::ResourceModule& resources);
