// F12: the hidden Asteroids game in an MDI child of its own.

#include "app/shell/CALYRAApp.h"
#include "app/shell/MDIFrame.h"
#include "app/shell/game/GameWindow.h"

void CALYRAApp::OpenAsteroids() {
    if (GameWindow) {
        return; // one game at a time
    }
    auto* frame = dynamic_cast<OWL::TMDIFrame*>(GetMainWindow());
    OWL::TMDIClient* client = frame ? frame->GetClientWindow() : nullptr;
    if (!client) {
        return;
    }
    auto* window = new TAsteroidsWindow(nullptr, this);
    GameWindow = window;
    // Closing the game lets F12 open a new one.
    window->SetClosedHandler([this] { GameWindow = nullptr; });
    auto* child = new CALYRAMDIChild(*client, nullptr, window, false, this);
    child->SetCaption("Asteroids");
    child->Create();
}
