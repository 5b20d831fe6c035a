#pragma once

// The windows that host the game's OpenGL scene.
//
// TGameWindow shows a scene (GetScene of the derived window) and drives it
// with a window timer of 20 ms: setting the window up makes the scene's
// rendering context and initialises it; a size change resizes it and
// (re)starts the timer; painting draws the scene's current frame. The
// mouse cursor is hidden over the window only.
//
// TAsteroidsWindow hosts the Asteroids game: each tick advances the game
// one frame and repaints. P, Pause and F1 pause it (the timer stops); any
// other key resumes it; Esc closes it; B switches the rocks' textures. A
// size change is ignored while a game is being played.

#include "platform/owl/Window.h"

#include <functional>
#include <memory>

class OGL;

namespace game {
class AsteroidsGame;
}

class TGameWindow : public OWL::TWindow {
public:
    static constexpr UINT kTimerId = 1;

    TGameWindow(OWL::TWindow* parent, OWL::TModule* module);
    ~TGameWindow() override;

    static const OWL::TResponseTable<TGameWindow> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    virtual OGL* GetScene() = 0;

    bool CanClose() override;
    void Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) override;
    void EvSize(UINT sizeType, const OWL::TSize& size) override;
    bool EvEraseBkgnd(HDC dc) override;

    // Starts the tick unless it runs (or `ms` is below 1); asks the user to
    // retry while the system has no timer to give.
    void StartTimer(int ms);
    void StopTimer();
    bool IsTimerRunning() const { return TimerId != 0; }
    int GetTimerInterval() const { return TimerInterval; }

protected:
    void SetupWindow() override;

    OGL* Scene = nullptr;
    UINT_PTR TimerId = 0;
    int TimerInterval = 20;
    OWL::TSize ClientSize;
};

class TAsteroidsWindow : public TGameWindow {
public:
    TAsteroidsWindow(OWL::TWindow* parent, OWL::TModule* module);
    ~TAsteroidsWindow() override;

    static const OWL::TResponseTable<TAsteroidsWindow> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    OGL* GetScene() override;
    game::AsteroidsGame* GetGame() const { return Game.get(); }

    void EvTimer(UINT timerId) override;
    void EvSize(UINT sizeType, const OWL::TSize& size) override;
    void EvKeyDown(UINT key, UINT repeatCount, UINT flags) override;
    void EvLButtonDown(UINT modKeys, const OWL::TPoint& point) override;

    // Called once when the window is destroyed (the game is over for the
    // program: it may open a new one).
    void SetClosedHandler(std::function<void()> handler) { ClosedHandler = std::move(handler); }

protected:
    void SetupWindow() override;
    void CleanupWindow() override;

private:
    std::unique_ptr<game::AsteroidsGame> Game;
    std::function<void()> ClosedHandler;
};
