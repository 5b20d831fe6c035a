#pragma once

// T3D_Calibration_View: the OpenGL view of the jaw-tracker set-up (see
// CalibrationScene.h). The main program opens it on its calibration
// document, gives it the magnet region and feeds it the sensor's live
// position. Keys: I or numeric-keypad 9 zooms in, O or numeric-keypad
// divide zooms out, P or F1 plays the positioner animation; a mouse drag
// turns the camera of the pane it starts in.
//
// The positioner animation runs on a 20 ms window timer, which fires on
// the user-interface thread like every other message of the window, so
// the scene is only ever touched from that thread. The timer stops at the
// animation's end and whenever the window goes.

#include "model3d/Vec.h"
#include "platform/ogl/GLView.h"
#include "shared/Export.h"
#include "views/egn/CalibrationScene.h"

class TModelDocument;

class CLY_EXPORT T3D_Calibration_View : public TGLView {
public:
    // Milliseconds between two animation ticks.
    static constexpr UINT AnimationPeriod = 20;

    T3D_Calibration_View(TModelDocument& doc, OWL::TWindow* parent = nullptr);
    ~T3D_Calibration_View() override;

    static const OWL::TResponseTable<T3D_Calibration_View> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    OGL* GetScene() override { return &Scene; }
    static const char* StaticName() { return "Jaw Tracker Setup"; }
    const char* GetViewName() override;
    const char* GetClassName() override { return "T3D_Calibration_View"; }

    // The region's corners relative to the scene's FieldCentre.
    void SetMagnetRegion(const Vec& low, const Vec& high);
    // The sensor's live position: the scene's x is c, y is a and z is b.
    // Repaints without erasing.
    void UpdateAnimation(double a, double b, double c);
    // Plays the positioner animation from K0 (nothing while it runs, or
    // before the window exists).
    void StartPositionerAnimation();
    // One step of the animation (the timer's work).
    void AnimationTick();
    // Stops the animation where it is (the window is going).
    void StopPositionerAnimation();

    bool IsAnimating() const { return AnimationTimer != 0; }
    int GetAnimationStep() const { return AnimationStep; }
    int GetStepTicks() const { return StepTicks; }
    int GetTickCount() const { return TickCount; }
    TModelDocument* GetCalibrationDocument() const { return Document; }

    void EvKeyDown(UINT key, UINT repeatCount, UINT flags) override;
    void EvSize(UINT sizeType, const OWL::TSize& size) override;
    void EvTimer(UINT timerId) override;
    void EvDestroy() override;
    void Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) override;
    bool VnViewClosed(LPARAM item);

    // The scene, reached directly by the main program.
    TCalibrationScene Scene;

protected:
    void SetupWindow() override;
    void CleanupWindow() override;

private:
    int AnimationStep = 0;
    UINT_PTR AnimationTimer = 0;
    int StepTicks = 0;
    int TickCount = 0;
    TModelDocument* Document = nullptr;
};
