#pragma once

// TACP3DView: the 3D average chewing pattern (TACPScene) in a window. The
// camera circles the vertical axis at a constant height and distance: the
// animation (Animate, F7) sweeps it between -144 and +144 degrees on a
// 100 ms timer until Escape or Stop Animation, and the up and down arrows
// (or I and O) move it nearer or farther, between 1.1 and 8 scene units
// (22 to 160 mm) from the point it looks at.

#include "views/mastication/ACP3DScene.h"

#include "model3d/Vec.h"
#include "platform/ogl/GLView.h"
#include "shared/Export.h"

#include <numbers>

class TACP_3D_Document;

class CLY_EXPORT TACP3DView : public TGLView {
public:
    explicit TACP3DView(TACP_3D_Document& doc, OWL::TWindow* parent = nullptr);
    ~TACP3DView() override;

    static const OWL::TResponseTable<TACP3DView> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    OGL* GetScene() override { return &Scene; }
    TACPScene& GetACPScene() { return Scene; }
    // "3D Average Chewing Pattern" (the main program's string 1196).
    static const char* StaticName();
    const char* GetViewName() override;

    // Sweeps the camera from one limit to the other in `seconds`, keeping
    // the direction of a running or stopped sweep; starts the timer when
    // none runs.
    void StartAnimation(int seconds);
    void StopAnimation();
    bool IsAnimating() const { return Timer != 0; }
    double GetAngle() const { return Angle; }
    double GetStep() const { return Step; }
    double GetMinAngle() const { return MinAngle; }
    double GetMaxAngle() const { return MaxAngle; }
    const Vec& GetEyePoint() const { return EyePoint; }

    void EvKeyDown(UINT key, UINT repeatCount, UINT flags) override;
    void EvTimer(UINT timerId) override;
    void CmAnimate() { StartAnimation(25); }
    void CeAnimate(OWL::TCommandEnabler& ce) { ce.Enable(Timer == 0); }
    void CmStopAnimation() { StopAnimation(); }
    void CeStopAnimation(OWL::TCommandEnabler& ce) { ce.Enable(Timer != 0); }
    void CmSaveAsImage();
    LRESULT EvCopyView(WPARAM width, LPARAM height);
    bool VnViewClosed(LPARAM item);

protected:
    void SetupWindow() override;

private:
    // The camera turned to `angle` about the vertical axis.
    void UpdateEyePoint(double angle);
    // The eye moved along its line of sight to `distance` from the point
    // it looks at.
    void PlaceEye(double distance);

    TACP_3D_Document* Doc;
    Vec EyePoint;
    double MinAngle = -0.8 * std::numbers::pi;
    double MaxAngle = 0.8 * std::numbers::pi;
    double Angle = 0.4 * std::numbers::pi;
    double Step = 0.0;
    UINT_PTR Timer = 0;
    TACPScene Scene;
};
