// The game in the program: F12 opens it once at a time and again after it
// was closed; the cursor is hidden over the game only; the window's keys
// (pause, resume, close, textures); one frame per timer tick whatever the
// painting; a size change during play is ignored.

#include "app/shell/CALYRAApp.h"
#include "app/shell/game/AsteroidsGame.h"
#include "app/shell/game/GameWindow.h"
#include "platform/owl/Cursor.h"
#include "platform/owl/Frame.h"
#include "platform/win/MessageBox.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/app/shell/game/GameTestSupport.h"
#include "tests/docview/core/TestRecordings.h"

#include <QApplication>
#include <QCursor>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// Runs each test inside a started program with its main window up. The members are constructed
// before SetUp, so the manual clock, the environment and the message box recorder are in place by
// the time the program is created.
class GameWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        docviewtest::EnsureQtApp();
        app = std::make_unique<CALYRAApp>(shelltest::Arguments());
        app->InitInstance();
        // A fatal failure in SetUp makes the framework skip the test body, so the tests can use
        // the main window without checking it again.
        ASSERT_NE(app->GetMainWindow(), nullptr);
        ASSERT_EQ(app->Mode, 0);
    }
    void TearDown() override {
        // The program goes first, then the event queue is drained while the clock and the
        // environment are still alive, so leftovers of one test don't run in the next.
        app.reset();
        docviewtest::ProcessEvents();
    }

    // Hands the key message straight to the program's message filter instead of posting it, so the
    // result is known on return and no keyboard focus is needed.
    bool PressF12() {
        MSG msg{app->GetMainWindow()->GetHandle(), WM_KEYDOWN, VK_F12, 1, 0, {}};
        return app->ProcessAppMsg(msg);
    }
    OWL::TMDIClient* Client() const {
        auto* frame = dynamic_cast<OWL::TMDIFrame*>(app->GetMainWindow());
        return frame ? frame->GetClientWindow() : nullptr;
    }
    // The open MDI children captioned "Asteroids".
    int GameChildren() const {
        // The callback captures nothing, so the tally travels through the args pointer. Children
        // whose window is already gone are left out by IsWindow.
        struct Count {
            int n = 0;
        } count;
        Client()->ForEach(
            [](OWL::TWindow* child, void* args) {
                if (child->IsWindow() && std::string(child->GetCaption()) == "Asteroids") {
                    ++static_cast<Count*>(args)->n;
                }
            },
            &count);
        return count.n;
    }
    // Opens the game and lets its first size come, as on the screen.
    TAsteroidsWindow* Open() {
        EXPECT_TRUE(PressF12());
        docviewtest::ProcessEvents();
        TAsteroidsWindow* window = app->GameWindow;
        // Processing events may already have delivered a size. If the rules are still
        // uninitialised, the current client size is sent by hand, because the rules start their
        // title screen on the first size. The window can be null here, so callers assert the
        // result.
        if (window && !window->GetGame()->GetRules().IsInitialised()) {
            const OWL::TRect client = window->GetClientRect();
            window->EvSize(SIZE_RESTORED, OWL::TSize(client.Width(), client.Height()));
        }
        return window;
    }
    void Key(TAsteroidsWindow* window, UINT key) { window->EvKeyDown(key, 1, 0); }
    // A Qt widget without a cursor of its own reports its parent's. Testing WA_SetCursor counts
    // just the widgets on which the blank cursor was set, not children that inherit it.
    static int BlankCursorWidgets() {
        const auto widgets = QApplication::allWidgets();
        return static_cast<int>(std::count_if(widgets.begin(), widgets.end(), [](QWidget* w) {
            return w->testAttribute(Qt::WA_SetCursor) && w->cursor().shape() == Qt::BlankCursor;
        }));
    }

    gametest::ManualClock clock;
    shelltest::ProgramEnvironment environment{"game-window"};
    win::MessageBoxRecorder boxes;
    std::unique_ptr<CALYRAApp> app;
};

TEST_F(GameWindowTest, F12OpensOneGameAtATimeAndANewOneAfterItWasClosed) {
    TAsteroidsWindow* first = Open();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GameChildren(), 1);
    ASSERT_NE(first->GetParentO(), nullptr);
    EXPECT_TRUE(first->GetParentO()->IsZoomed());
    EXPECT_TRUE(first->GetGame()->GetRules().IsInitialised());
    // Lives of -2 stand for the title screen, where no game has been started.
    EXPECT_EQ(first->GetGame()->GetLives(), -2);

    // F12 while it is open: still the one game.
    EXPECT_TRUE(PressF12());
    // Comparing the pointer as well as the count shows that the open game was kept, not closed and
    // replaced.
    EXPECT_EQ(app->GameWindow, first);
    EXPECT_EQ(GameChildren(), 1);

    // Esc closes it; the program forgets it at once.
    Key(first, VK_ESCAPE);
    // The pointer is checked before events are processed and the child count after: the program
    // lets go of the window during the key call, while the MDI child may still need the event loop
    // to disappear.
    EXPECT_EQ(app->GameWindow, nullptr);
    docviewtest::ProcessEvents();
    EXPECT_EQ(GameChildren(), 0);

    // F12 opens a new game.
    TAsteroidsWindow* second = Open();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GameChildren(), 1);
    EXPECT_TRUE(second->IsWindow());
    // Closing its MDI child from the caption forgets it too.
    second->GetParentO()->SendMessage(WM_CLOSE);
    EXPECT_EQ(app->GameWindow, nullptr);
    docviewtest::ProcessEvents();
    EXPECT_EQ(GameChildren(), 0);
}

TEST_F(GameWindowTest, TheCursorIsHiddenOverTheGameOnlyAndBackWhenItCloses) {
    // The show count applies to the program as a whole. It must stay the same while the game is
    // open, which shows that the hiding is done by one widget's cursor and not by the global
    // counter.
    const int showCount = win::CursorShowCount();
    TAsteroidsWindow* window = Open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetWidget()->cursor().shape(), Qt::BlankCursor);
    EXPECT_EQ(BlankCursorWidgets(), 1);
    // The rest of the program keeps its cursor.
    EXPECT_EQ(win::CursorShowCount(), showCount);
    EXPECT_NE(app->GetMainWindow()->GetWidget()->cursor().shape(), Qt::BlankCursor);
    Key(window, VK_ESCAPE);
    docviewtest::ProcessEvents();
    EXPECT_EQ(BlankCursorWidgets(), 0);
    EXPECT_EQ(win::CursorShowCount(), showCount);
}

// Each of the three pause keys goes through a full round of pause, ignored keys and resume, so
// every round starts with a running timer.
TEST_F(GameWindowTest, PauseKeysStopTheTickAndAnyOtherKeyResumesIt) {
    TAsteroidsWindow* window = Open();
    ASSERT_NE(window, nullptr);
    game::AsteroidsGame& game = *window->GetGame();
    ASSERT_TRUE(window->IsTimerRunning());
    for (UINT pause : {UINT('P'), UINT(VK_PAUSE), UINT(VK_F1)}) {
        Key(window, pause);
        EXPECT_FALSE(window->IsTimerRunning()) << pause;
        EXPECT_TRUE(game.GetRules().IsPaused()) << pause;
        // The Windows and Applications keys change nothing.
        for (UINT ignored : {91u, 92u, 93u}) {
            Key(window, ignored);
        }
        EXPECT_FALSE(window->IsTimerRunning());
        // A minute later Space resumes without the game jumping ahead.
        clock.Advance(60000);
        Key(window, VK_SPACE);
        EXPECT_TRUE(window->IsTimerRunning()) << pause;
        EXPECT_FALSE(game.GetRules().IsPaused()) << pause;
        // The next frame's length is measured from Previous. Had it kept its value from before the
        // pause, that frame would cover 60 seconds at once.
        EXPECT_EQ(game.GetRules().Previous, clock.Now());
    }
}

TEST_F(GameWindowTest, BSwitchesEveryRockBetweenThePlayfulAndTheRockTextures) {
    TAsteroidsWindow* window = Open();
    ASSERT_NE(window, nullptr);
    game::AsteroidsGame& game = *window->GetGame();
    // Starts from a known state: the first key turns the flag on, the second turns it off again,
    // which is why it is false at the end.
    game.SetAprilFlag(false);
    const auto& textures = game.GetTextures();
    ASSERT_EQ(textures.size(), 9u);
    // The nine textures are split by position: indices 0 to 2 are the rock textures and 3 to 8 the
    // playful ones. The search starts at the fourth entry.
    const auto playful = [&](unsigned t) { return std::find(textures.begin() + 3, textures.end(), t) != textures.end(); };
    // 98 is the character code of a small b, which has to act like the B key.
    for (UINT key : {UINT('B'), 98u}) {
        Key(window, key);
        const bool april = game.GetAprilFlag();
        for (const auto& rock : game.GetRules().Asteroids) {
            EXPECT_EQ(playful(rock->GetTexture()), april) << key;
        }
    }
    EXPECT_FALSE(game.GetAprilFlag());
}

TEST_F(GameWindowTest, EachTickIsOneFrameAndPaintingOnlyDraws) {
    TAsteroidsWindow* window = Open();
    ASSERT_NE(window, nullptr);
    game::AsteroidsRules& rules = window->GetGame()->GetRules();
    // The shared pointer is copied, so the rock stays valid for the later comparisons whatever
    // happens to the list.
    auto rock = rules.Asteroids.front();
    const double x = rock->GetPosition().x;
    const double vx = rock->GetVelocity().x;
    const double angle = rock->GetAngle();

    clock.Advance(20);
    // The tick is delivered by a direct call, so exactly one frame runs between the readings, with
    // 20 ms on the clock.
    window->EvTimer(TGameWindow::kTimerId);
    EXPECT_EQ(rules.Now, clock.Now());
    // Painting now, and again, draws that frame without moving anything.
    window->UpdateWindow();
    window->Invalidate(false);
    window->UpdateWindow();
    // Movement scales with time, spin does not: 20 ms move the rock by vx * 0.02, while the angle
    // grows by one whole spin step per frame. An extra frame caused by painting would show up in
    // the angle even with the clock standing still.
    EXPECT_NEAR(rock->GetPosition().x, x + vx * 0.02, 1e-12);
    EXPECT_DOUBLE_EQ(rock->GetAngle(), angle + rock->GetSpin());
    // The picture shows the frame: something drawn on the black.
    const QImage* picture = window->GetBackBuffer();
    ASSERT_NE(picture, nullptr);
    int lit = 0;
    // Every second pixel in both directions is sampled, a quarter of the picture. More than 100
    // samples brighter than grey 60 of 255 count as a drawn scene, which leaves room for
    // differences in rendering.
    for (int y = 0; y < picture->height(); y += 2) {
        for (int px = 0; px < picture->width(); px += 2) {
            lit += qGray(picture->pixel(px, y)) > 60 ? 1 : 0;
        }
    }
    EXPECT_GT(lit, 100);
}

TEST_F(GameWindowTest, ASizeChangeDuringPlayIsIgnoredAndAtTheTitleRestartsIt) {
    TAsteroidsWindow* window = Open();
    ASSERT_NE(window, nullptr);
    game::AsteroidsGame& game = *window->GetGame();
    const double top = game::World().Rect.top;
    game.GetRules().StartGame();
    ASSERT_EQ(game.GetLives(), 3);
    // A square window would make the world's top 1.0, the height divided by the width. With three
    // lives left both the old top and the lives must survive.
    window->EvSize(SIZE_RESTORED, OWL::TSize(300, 300));
    EXPECT_DOUBLE_EQ(game::World().Rect.top, top);
    EXPECT_EQ(game.GetLives(), 3);

    game.GetRules().Lives = 0; // the game is over
    window->EvSize(SIZE_RESTORED, OWL::TSize(300, 300));
    EXPECT_DOUBLE_EQ(game::World().Rect.top, 1.0);
    // The accepted size also takes the finished game from 0 lives back to the title's -2.
    EXPECT_EQ(game.GetLives(), -2);
}

TEST_F(GameWindowTest, AMinimisedGameDrawsNothing) {
    TAsteroidsWindow* window = Open();
    ASSERT_NE(window, nullptr);
    game::AsteroidsRules& rules = window->GetGame()->GetRules();
    window->GetParentO()->ShowWindow(SW_MINIMIZE);
    docviewtest::ProcessEvents();
    // Now is the time of the last frame run. If it stays put although the clock moved and a tick
    // arrived, no frame was run. The timer keeps going, so ticks are still there once the window
    // is restored.
    const double now = rules.Now;
    clock.Advance(20);
    window->EvTimer(TGameWindow::kTimerId);
    EXPECT_EQ(rules.Now, now);
    EXPECT_TRUE(window->IsTimerRunning());
}

} // namespace
