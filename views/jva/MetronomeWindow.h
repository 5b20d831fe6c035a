#pragma once

// TMetronomeWindow: the pacing display of a joint-vibration recording. It
// tells the patient when to open and close the jaw, either with an arrow
// that travels between "Closed" at the top and "Opened" at the bottom
// (pointing down while the jaw should open, up while it should close) or
// with a face whose mouth opens and closes. A push button switches between
// the two; the choice is the process-wide MetronomeFace setting.
//
// The main program creates the window, calls StartDisplay once it has its
// size, reports every step of the metronome cycle with UpdateDisplay and
// ends with EndDisplay (or destroys the window). UpdateDisplay may be
// called from any thread: it only stores the step and asks the window's
// own thread to draw it; no widget is touched off the user-interface
// thread.

#include "platform/owl/Controls.h"
#include "platform/owl/GdiObjects.h"
#include "shared/Export.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <string>

enum ArrowDirection { ArrowDown = 0, ArrowUp = 1 };

// The buttons that switch between arrow and face (command 338).
class CLY_EXPORT TMetronomeButton : public OWL::TButton {
public:
    TMetronomeButton(OWL::TWindow* parent, const char* text);
    ~TMetronomeButton() override;
    const char* GetClassName() override { return "BUTTON"; }
};

class CLY_EXPORT TMetronomeWindow : public OWL::TWindow {
public:
    explicit TMetronomeWindow(OWL::TWindow* parent);
    ~TMetronomeWindow() override;

    static const OWL::TResponseTable<TMetronomeWindow> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    // Lays out the captions, the arrow's travel and the face's place for
    // the window's present size and starts the display.
    void StartDisplay();
    // One step of the cycle: position 0.0 (closed, top) to 1.0 (opened,
    // bottom). Safe from any thread; drawn by the window's thread.
    void UpdateDisplay(ArrowDirection direction, float position);
    // Ends the display; later steps are ignored.
    void EndDisplay();

    void Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) override;
    void EvSize(UINT sizeType, const OWL::TSize& size) override;
    void CmToggleFace();
    void CmToggleFaceEnable(OWL::TCommandEnabler& ce);
    // The posted step reaches the window here.
    LRESULT EvMetronomeStep(WPARAM wParam, LPARAM lParam);

    // Called once when the window goes, whoever closes it.
    void SetClosedHandler(std::function<void()> handler) { ClosedHandler = std::move(handler); }

    // The last step reported.
    ArrowDirection GetDirection() const;
    float GetPosition() const;
    bool FaceMode() const { return FaceOn; }
    bool Displaying() const { return DisplayOn.load(); }
    // The face frame (0 to 7) for a position.
    static int FaceFrame(float position);
    // Geometry set by StartDisplay.
    int ArrowX() const { return ArrowLeft; }
    int ArrowTop() const { return ArrowTopY; }
    int Travel() const { return TravelHeight; }
    // Where the arrow was last drawn (its top-left corner).
    OWL::TPoint ArrowPosition() const { return ArrowAt; }
    const OWL::TRect& FaceDestination() const { return FaceDest; }
    OWL::TButton* FaceButton() const { return FaceBtn; }
    OWL::TButton* ArrowButton() const { return ArrowBtn; }

    // The message that carries a step to the window's thread.
    static constexpr UINT WM_METRONOMESTEP = 0x8338;

protected:
    void SetupWindow() override;
    void CleanupWindow() override;

private:
    void ShowModeButtons();
    void DrawCaptions(OWL::TDC& dc);
    void DrawStep(OWL::TDC& dc);
    void DrawArrow(OWL::TDC& dc, ArrowDirection direction, int x, int y);

    std::function<void()> ClosedHandler;
    bool FaceOn = true;
    // The last step, packed (direction in bit 32, the position's bits
    // below) so that a reader never sees half of a step.
    std::atomic<unsigned long long> Step{0};
    std::atomic<bool> StepPosted{false};
    std::atomic<bool> DisplayOn{false};
    std::atomic<HWND> Target{nullptr};
    int ArrowLeft = 0;
    int ArrowTopY = 0;
    int TravelHeight = 0;
    OWL::TPoint ArrowAt{0, 0};
    std::array<std::unique_ptr<OWL::TBitmap>, 8> Faces;
    OWL::TRect FaceSource{0, 0, 0, 0};
    OWL::TRect FaceDest{0, 0, 0, 0};
    std::string ClosedText;
    std::string OpenedText;
    TMetronomeButton* FaceBtn = nullptr;
    TMetronomeButton* ArrowBtn = nullptr;
};
