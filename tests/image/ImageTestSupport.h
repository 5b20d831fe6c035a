#pragma once

// What the image tests share: the Qt application every window needs, the
// folder for pictures the tests write for inspection, and small drawing
// surfaces to probe pixels on.

#include "platform/owl/DC.h"
#include "platform/owl/GdiObjects.h"
#include "platform/owl/Window.h"

#include <cstdint>
#include <memory>
#include <string>

namespace imagetest {

// Makes the process's QApplication (offscreen in tests) once.
void EnsureQtApp();

// $CALYRA_TEST_OUTPUT/image/ (created), or a temporary folder without it.
std::string OutputFolder();

// Saves a window's back buffer as a PNG under the output folder; returns its path.
std::string SaveWindowPng(const OWL::TWindow& window, const std::string& name);

// A memory DC over a screen-compatible bitmap of the given size, filled
// with `fill`.
class Surface {
public:
    Surface(int width, int height, OWL::TColor fill = OWL::TColor(1, 2, 3));
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    OWL::TDC& DC() { return *dc_; }
    HDC Handle() const { return dc_->GetHDC(); }
    // The colour at (x, y) as 0x00RRGGBB.
    std::uint32_t Pixel(int x, int y) const;

private:
    OWL::TScreenDC screen_;
    std::unique_ptr<OWL::TMemoryDC> dc_;
    std::unique_ptr<OWL::TBitmap> bitmap_;
};

// A top-level window to parent the windows under test.
class HostWindow : public OWL::TWindow {
public:
    HostWindow(int width, int height);
    // WM_COMMAND ids that reached the host.
    std::vector<UINT> Commands;
    LRESULT EvCommand(UINT id, HWND control, UINT notifyCode) override;
};

// Runs the Qt event loop until the queue is empty.
void ProcessEvents();

} // namespace imagetest
