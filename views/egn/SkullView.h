#pragma once

// T3D_Skull_View: the OpenGL window of a T3D_Skull_Document. It shows the
// skull scene (SkullScene.h) with a time slider along its bottom edge that
// exchanges the current sample with the recording's other views
// (notification vnSyncSample), a right-button menu to choose the simple
// or detailed model, filled or line drawing and the camera's pan and tilt,
// keyboard zoom, and Esc, which asks the animating caller to stop
// (StopRequested of the document). It copies itself to the clipboard and
// saves itself as an image.
//
// The view never animates the scene and holds no timer: the EGN sweep
// view, the chewing view and the main program's live demonstration (a
// subclass that chains this view's response table) call the scene's
// Animate and AnimateEMG and repaint the view.

#include "platform/ogl/GLView.h"
#include "platform/owl/Controls.h"
#include "platform/owl/Dialog.h"
#include "platform/owl/Slider.h"
#include "shared/Export.h"
#include "views/egn/SkullScene.h"

class T3D_Skull_Document;
class T3D_Skull_View;

// The view's time slider. Page Up, Page Down, End, Home, Left and Right
// move it (the view then re-reads its position); every other key goes to
// the view, so Esc, the arrows Up and Down and the zoom letters reach it.
class CLY_EXPORT TTimeSlider : public OWL::THSlider {
public:
    TTimeSlider(T3D_Skull_View* view, int id, int x, int y, int w, int h,
                OWL::TModule* module = nullptr);

    static const OWL::TResponseTable<TTimeSlider> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    // WM_KEYDOWN.
    LRESULT EvSliderKeyDown(WPARAM key, LPARAM flags);
    // The thumb is being dragged to `position`.
    void SBThumbTrack(int position);

private:
    T3D_Skull_View* View;
};

// The camera angle dialog: a prompt as its caption and one edit of at most
// four characters that takes whole degrees from -180 to 180. It works on
// the caller's 85-byte buffer: five characters of value text, then an
// 80-character prompt.
class CLY_EXPORT TDegreeDialog : public OWL::TDialog {
public:
    static constexpr int kBufferSize = 85;
    static constexpr int kValueSize = 5;
    static constexpr int kPromptOffset = 5;
    static constexpr int kPromptSize = 80;

    TDegreeDialog(OWL::TWindow* parent, char* buffer, int minimum = -180, int maximum = 180,
                  OWL::TModule* module = nullptr);

    // The value text into the edit, or back into the buffer. The edit's
    // range validator refuses OK while its text is not a whole number in
    // range.
    UINT TransferData(OWL::TTransferDirection direction) override;

    char* GetBuffer() const { return Buffer; }
    int GetMinimum() const { return Minimum; }
    int GetMaximum() const { return Maximum; }
    OWL::TEdit* GetEdit() const { return Edit; }

protected:
    void SetupWindow() override;

private:
    char* Buffer;
    int Minimum;
    int Maximum;
    OWL::TEdit* Edit;
};

class CLY_EXPORT T3D_Skull_View : public TGLView {
public:
    static constexpr float kInitialDistance = 4.0f;
    static constexpr float kInitialPan = 0.0f;
    static constexpr float kInitialTilt = -10.0f;
    static constexpr int kSliderRange = 100;
    static constexpr double kZoomStep = 0.1;
    static constexpr double kNearestDistance = 1.1;
    static constexpr double kFarthestDistance = 8.0;
    static constexpr float kAngleStep = 10.0f;

    T3D_Skull_View(T3D_Skull_Document& doc, OWL::TWindow* parent = nullptr);
    ~T3D_Skull_View() override;

    static const OWL::TResponseTable<T3D_Skull_View> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    OGL* GetScene() override { return &Scene; }
    TSkullScene& GetSkullScene() { return Scene; }
    T3D_Skull_Document& GetSkullDocument() const { return Document; }
    TTimeSlider* GetSlider() const { return Slider; }
    static const char* StaticName() { return "3D Skull Animation"; }
    // The main program's string 1195 ("3D Skull Animation").
    const char* GetViewName() override;

    void Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) override;
    void EvSize(UINT sizeType, const OWL::TSize& size) override;
    void EvKeyDown(UINT key, UINT repeatCount, UINT flags) override;
    void EvRButtonDown(UINT modKeys, const OWL::TPoint& point) override;
    // The slider's scroll notifications (WM_HSCROLL from child 564).
    void EvHScroll(UINT scrollCode, UINT thumbPos, HWND hWndCtl) override;

    // Notification vnSyncSample: the slider goes to the sample's place
    // without notifying back.
    bool VnTimeChanged(LPARAM sample);
    bool VnViewClosed(LPARAM view);
    // Reads the slider's position and handles it as a move.
    void EvSliderNotify();
    // A new slider position: the parent document's other views get
    // vnSyncSample with the sample there.
    void SliderMoved(int position);

    LRESULT EvCopyView(WPARAM width, LPARAM height);
    void CmSaveImage();
    void CmVector();
    void CmShaded();
    void CmSimple();
    void CmComplex();
    void CmPan();
    void CmTilt();
    void CmTiltDown();
    void CmTiltUp();
    void CmPanLeft();
    void CmPanRight();

    float GetPan() const { return Pan; }
    float GetTilt() const { return Tilt; }
    int GetSliderRange() const { return SliderRange; }
    int GetSliderPosition() const { return SliderPosition; }
    // The camera's distance from the look-at point.
    double GetEyeDistance() const;
    // Zooms one step in (true) or out, within 1.1 .. 8.0.
    void Zoom(bool in);

    // An angle stepped by `step` degrees and wrapped back into -180..180.
    static float StepAngle(float angle, float step);

protected:
    void SetupWindow() override;
    // Runs the degree dialog for `angle` with the prompt string `promptId`;
    // true (and the angle changed) on OK.
    bool AskAngle(float& angle, UINT promptId);
    void ApplyCamera();

    TSkullScene Scene;
    TTimeSlider* Slider = nullptr;
    int SliderRange = 0;
    int SliderPosition = 0;
    T3D_Skull_Document& Document;
    float Pan = kInitialPan;
    float Tilt = kInitialTilt;
};
