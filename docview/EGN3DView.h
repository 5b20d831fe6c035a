#pragma once

// TEGN3DView: a jaw-tracking recording as a rotatable 3D picture (see
// EGN3DScene.h). The view makes its own TEGN_3D_Document over the trace
// document and deletes it with itself. The eye circles the vertical axis:
// the arrow keys move it towards or away from the look-at point, F, H and
// S give the front, top and side views, F7 animates a sweep between the
// front and the side view and Esc stops it. Other views mark positions on
// the picture with spheres and crosses.

#include "docview/EGN3DScene.h"
#include "platform/ogl/GLView.h"
#include "shared/Export.h"

#include <string>

class TDataDocument;
class TEGN_3D_Document;

class CLY_EXPORT TEGN3DView : public TGLView {
public:
    TEGN3DView(TDataDocument& trace, OWL::TWindow* parent = nullptr);
    ~TEGN3DView() override;

    static const OWL::TResponseTable<TEGN3DView> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    OGL* GetScene() override { return &Scene; }
    TEGN3DScene& GetEGNScene() { return Scene; }
    static const char* StaticName() { return "3D Jaw Tracker"; }
    // The main program's string 1096 ("3D Jaw Tracker").
    const char* GetViewName() override;
    TEGN_3D_Document* GetModelDocument() const { return ModelDocument; }
    TDataDocument& GetTraceDocument() const { return Trace; }

    // A sphere (radius 0.1) or a cross in `colour` at the position (a, b,
    // c) of the recording's axes, shown at scene point (c, -a, -b) times
    // the document's axis scale; returns its display list. Repaints.
    unsigned MarkSphere(double a, double b, double c, OWL::TColor colour);
    unsigned MarkX(double a, double b, double c, OWL::TColor colour);
    // Deletes a sphere made by MarkSphere and repaints.
    void RemoveObject(unsigned id);

    // Sweeps the eye between the front (0) and the side view (pi/2), one
    // way in n seconds (steps of a tenth of a second).
    void StartAnimation(int n);
    void StopAnimation();
    bool IsAnimating() const { return AnimationTimer != 0; }
    double GetRotationAngle() const { return RotationAngle; }
    double GetRotationStep() const { return RotationStep; }

    void EvKeyDown(UINT key, UINT repeatCount, UINT flags) override;
    void EvTimer(UINT timerId) override;
    void EvRButtonUp(UINT modKeys, const OWL::TPoint& point) override;

    void CmScale1() { SetScale(1.0); }
    void CmScale2() { SetScale(2.0); }
    void CmScale5() { SetScale(5.0); }
    void CmScale10() { SetScale(10.0); }
    void CmScalePoint5() { SetScale(0.5); }
    void CeScale1(OWL::TCommandEnabler& ce) { CheckScale(ce, 1.0); }
    void CeScale2(OWL::TCommandEnabler& ce) { CheckScale(ce, 2.0); }
    void CeScale5(OWL::TCommandEnabler& ce) { CheckScale(ce, 5.0); }
    void CeScale10(OWL::TCommandEnabler& ce) { CheckScale(ce, 10.0); }
    void CeScalePoint5(OWL::TCommandEnabler& ce) { CheckScale(ce, 0.5); }
    void CmGrid();
    void CeGrid(OWL::TCommandEnabler& ce);
    void CmAnimate() { StartAnimation(5); }
    void CeAnimate(OWL::TCommandEnabler& ce) { ce.Enable(AnimationTimer == 0); }
    void CmStopAnimation() { StopAnimation(); }
    void CeStopAnimation(OWL::TCommandEnabler& ce) { ce.Enable(AnimationTimer != 0); }
    void CeScaleMenu(OWL::TCommandEnabler& ce) { ce.Enable(true); }
    void CmSaveAsImage();
    LRESULT EvCopyView(WPARAM width, LPARAM height);
    bool VnScaleChanged(LPARAM item);
    bool VnViewClosed(LPARAM item);

protected:
    void SetupWindow() override;

private:
    void SetScale(double factor);
    void CheckScale(OWL::TCommandEnabler& ce, double factor);
    void RotateTo(double angle);
    void MoveEye(double distance);
    Vec ScenePoint(double a, double b, double c) const;

    TDataDocument& Trace;
    OWL::TRect Rect;
    Vec Spare;
    TEGN_3D_Document* ModelDocument = nullptr;
    double Distance = 8.0;
    double MinRotation = 0.0;
    double MaxRotation;
    double RotationAngle;
    double RotationStep = 0.0;
    UINT_PTR AnimationTimer = 0;
    std::string ViewName;
    TEGN3DScene Scene;
};
