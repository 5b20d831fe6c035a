/*
 * Hosts an OpenGL scene in a window and lets a timer drive it. SetupWindow asks the derived window
 * for its scene and creates the rendering context; each tick then advances the game and
 * invalidates the window, and Paint renders the scene and hands the frame to the device context.
 * Scene is a plain pointer to an object the derived window owns, so that window clears it before
 * the object goes. TimerId is nonzero only while the timer runs, and the key, size and cleanup
 * handlers work through it.
 */
#include "app/shell/game/GameWindow.h"

#include "app/shell/game/AsteroidsGame.h"
#include "platform/ogl/GLView.h"
#include "platform/owl/DC.h"
#include "platform/owl/Frame.h"
#include "platform/owl/Gdi.h"
#include "platform/win/MessageBox.h"

#include <QCursor>
#include <QWidget>

// ---------------------------------------------------------------------------
// TGameWindow

const OWL::TResponseTable<TGameWindow> TGameWindow::ResponseTable{{&OWL::TWindow::ResponseTable}, {}};

TGameWindow::TGameWindow(OWL::TWindow* parent, OWL::TModule*) : OWL::TWindow(parent, nullptr, nullptr) {}

TGameWindow::~TGameWindow() {
    StopTimer();
}

void TGameWindow::SetupWindow() {
    OWL::TWindow::SetupWindow();
    // The game is played with the keyboard: no cursor over it, and only
    // over it.
    if (QWidget* widget = GetWidget()) {
        widget->setCursor(Qt::BlankCursor);
        widget->setFocusPolicy(Qt::StrongFocus);
    }
    // GetScene is virtual and is asked here, not in the constructor, where the derived window and
    // its scene do not exist yet. Scene stays set even when Create fails, so Paint and EvSize test
    // HasContext before they use it.
    Scene = GetScene();
    if (Scene && Scene->Create(this, nullptr, 0x25)) {
        Scene->InitScene();
    }
}

bool TGameWindow::CanClose() {
    if (Scene) {
        Scene->MakeCurrent();
    }
    return OWL::TWindow::CanClose();
}

void TGameWindow::Paint(OWL::TDC& dc, bool, OWL::TRect&) {
    if (!Scene || !Scene->HasContext() || !Scene->RenderScene()) {
        return;
    }
    const OWL::TRect client = GetClientRect();
    ogl::PaintFrame(dc, client.Width(), client.Height(), *Scene->GetContext());
}

void TGameWindow::StartTimer(int ms) {
    if (TimerId != 0 || ms < 1) {
        return;
    }
    // Kept before the timer is asked for, so a later start uses this interval even if the user
    // cancels here.
    TimerInterval = ms;
    for (;;) {
        TimerId = SetTimer(kTimerId, static_cast<UINT>(ms));
        if (TimerId != 0) {
            return;
        }
        if (MessageBox(GetHandle(), "Timer Not Available.", "Timer Error", MB_RETRYCANCEL) != IDRETRY) {
            return;
        }
    }
}

void TGameWindow::StopTimer() {
    if (TimerId != 0) {
        KillTimer(kTimerId);
        TimerId = 0;
    }
}

void TGameWindow::EvSize(UINT sizeType, const OWL::TSize& size) {
    OWL::TWindow::EvSize(sizeType, size);
    if (sizeType == SIZE_MINIMIZED) {
        StopTimer();
    }
    if (TimerId == 0) {
        StartTimer(TimerInterval);
    }
    ClientSize = size;
    if (Scene && Scene->HasContext()) {
        Scene->ResizeScene(size.cx, size.cy);
    }
    Invalidate(false);
}

// Reporting the background as erased keeps the system from clearing it first, which would flicker
// before Paint draws the frame.
bool TGameWindow::EvEraseBkgnd(HDC) {
    return true;
}

// ---------------------------------------------------------------------------
// TAsteroidsWindow

namespace {

constexpr UINT kKeyPause = 19;
constexpr UINT kKeyEscape = 27;
constexpr UINT kKeyP = 80;
constexpr UINT kKeyB = 66;
constexpr UINT kKeyNumpad2 = 98;
constexpr UINT kKeyF1 = 112;
constexpr UINT kKeyLeftWindows = 91;
constexpr UINT kKeyApplications = 93;

} // namespace

const OWL::TResponseTable<TAsteroidsWindow> TAsteroidsWindow::ResponseTable{{&TGameWindow::ResponseTable}, {}};

TAsteroidsWindow::TAsteroidsWindow(OWL::TWindow* parent, OWL::TModule* module)
    : TGameWindow(parent, module),
      Game(std::make_unique<game::AsteroidsGame>(module ? module->GetHandle() : nullptr)) {}

TAsteroidsWindow::~TAsteroidsWindow() {
    StopTimer();
    // The game's lists and textures belong to its context, which it deletes
    // with itself.
    Scene = nullptr;
    Game.reset();
}

OGL* TAsteroidsWindow::GetScene() {
    return Game.get();
}

void TAsteroidsWindow::SetupWindow() {
    TGameWindow::SetupWindow();
    if (OWL::TWindow* parent = GetParentO()) {
        parent->ShowWindow(SW_SHOWMAXIMIZED);
    }
    SetFocus();
}

void TAsteroidsWindow::CleanupWindow() {
    StopTimer();
    // The handler is taken out before it is called, so a second cleanup finds it empty and it runs
    // once at most.
    if (auto handler = std::exchange(ClosedHandler, nullptr)) {
        handler();
    }
    TGameWindow::CleanupWindow();
}

void TAsteroidsWindow::EvTimer(UINT) {
    OWL::TWindow* frame = GetParentO();
    if (IsIconic() || (frame && frame->IsIconic())) {
        return;
    }
    // A timer message already queued when the timer was killed can still arrive; TimerId is 0 by
    // then and the tick is dropped.
    if (TimerId != 0 && Game) {
        Game->Advance();
        Invalidate(false);
    }
}

void TAsteroidsWindow::EvSize(UINT sizeType, const OWL::TSize& size) {
    // A game being played keeps its world whatever the window does.
    if (Game && Game->GetLives() > 0) {
        // The base handler is skipped whole, so the scene's size, ClientSize and the timer all
        // stay as they are.
        return;
    }
    TGameWindow::EvSize(sizeType, size);
}

void TAsteroidsWindow::EvKeyDown(UINT key, UINT repeatCount, UINT flags) {
    switch (key) {
    case kKeyPause:
    case kKeyP:
    case kKeyF1:
        Game->Pause();
        StopTimer();
        return;
    case kKeyEscape: {
        StopTimer();
        // The game's MDI child closes with it, as when its close box is
        // clicked.
        auto* frame = dynamic_cast<OWL::TFrameWindow*>(GetParentO());
        if (frame && frame->IsWindow()) {
            frame->SendMessage(WM_CLOSE);
        } else {
            CloseWindow(0);
        }
        return;
    }
    case kKeyB:
    case kKeyNumpad2:
        // This case returns before Resume, so switching textures leaves a paused game paused.
        Game->ToggleAprilFlag();
        Game->RetextureAsteroids();
        return;
    default:
        break;
    }
    // Codes 91 to 93 neither resume the game nor reach the base class.
    if (key >= kKeyLeftWindows && key <= kKeyApplications) {
        return;
    }
    TGameWindow::EvKeyDown(key, repeatCount, flags);
    Game->Resume();
    StartTimer(TimerInterval);
}

void TAsteroidsWindow::EvLButtonDown(UINT, const OWL::TPoint& point) {
    Game->OnMouseClick(point);
}
