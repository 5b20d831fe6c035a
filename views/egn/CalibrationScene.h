#pragma once

// TCalibrationScene: the OpenGL picture of the jaw-tracker set-up. Two
// perspective panes side by side, a front view (pane 0) and a side view
// (pane 1), show the tracker's head frame: a stand of two side frames
// with columns, two upright rods, a U-shaped tube clamped to the rods with
// set screws, the sensor (a grey block with a gold top) at its live
// position, the magnet region as a translucent box (green while the sensor
// lies inside it, red otherwise) and the magnet positioner, which the
// view's animation moves into place.
//
// World units are millimetres: x across (left negative), y up, z towards
// the front camera. The sensor position and the region's corners are
// relative to FieldCentre.
//
// The parts of the frame (HorizontalTube, Screw, MagnetPositioner) compile
// their display lists when they are made, so they exist only while the
// scene's rendering context does: Generate makes them.

#include "model3d/Vec.h"
#include "platform/ogl/OGL.h"
#include "platform/win/WinGdiTypes.h"
#include "shared/Export.h"

#include <array>

class TModelDocument;

// ---- Drawing primitives (immediate mode, inside a list or a frame).

// The axis-aligned box between the corners a and b as one GL_QUADS block:
// the faces z = a.z, z = b.z, x = a.x, x = b.x, y = a.y, y = b.y with their
// outward normals (for a < b). With goldTop the last face (y = b.y) is gold
// and the colour stays gold.
CLY_EXPORT void DrawBlock(const Vec& a, const Vec& b, bool goldTop);
// A cylinder along +y from 0 to `height` (20 sides), with end caps when
// asked.
CLY_EXPORT void DrawCylinder(double radius, double height, bool caps);
// A section of a torus about the z axis: ring radius R, tube radius r,
// from angle 0 towards `sweep` (radians) in the x-y plane; the last
// station lies at 19/20 of the sweep.
CLY_EXPORT void DrawTorusSection(double ringRadius, double tubeRadius, double sweep);

// The tube across the top of the frame with its two bends and legs.
class CLY_EXPORT HorizontalTube {
public:
    HorizontalTube();
    ~HorizontalTube();
    HorizontalTube(const HorizontalTube&) = delete;
    HorizontalTube& operator=(const HorizontalTube&) = delete;

    void SetPosition(const Vec& position) { Position = position; }
    void Render();

    unsigned StraightList = 0;
    unsigned CrossList = 0;
    unsigned BendList = 0;
    Vec Position;
};

// A set screw of a clamp: a black head on a white shank, tilted 45 degrees.
class CLY_EXPORT Screw {
public:
    Screw();
    ~Screw();
    Screw(const Screw&) = delete;
    Screw& operator=(const Screw&) = delete;

    void SetPosition(const Vec& position) { Position = position; }
    void Render();

    unsigned HeadList = 0;
    unsigned ShankList = 0;
    Vec Position;
};

// The magnet positioner: two posts on pins, a bar across their tops and an
// arm pointing back from the bar's middle, turned by Angle degrees about y.
class CLY_EXPORT MagnetPositioner {
public:
    MagnetPositioner(float red, float green, float blue, float alpha);
    ~MagnetPositioner();
    MagnetPositioner(const MagnetPositioner&) = delete;
    MagnetPositioner& operator=(const MagnetPositioner&) = delete;

    void SetPosition(const Vec& position) { Position = position; }
    void SetAngle(double angle) { Angle = angle; }
    const Vec& GetPosition() const { return Position; }
    double GetAngle() const { return Angle; }
    void Render();

    unsigned PostList = 0;
    unsigned ArmList = 0;
    unsigned PinList = 0;
    unsigned BarList = 0;
    double Angle = 0.0;
    Vec Position;
};

class CLY_EXPORT TCalibrationScene : public OGL {
public:
    // Origin of the sensor position and of the magnet region, and the
    // cameras' look-at point.
    static constexpr Vec FieldCentre{0.0, 87.0, -58.0};
    // The positioner animation's key positions K0 .. K3.
    static constexpr std::array<Vec, 4> KeyPositions{Vec{100.0, 100.0, 200.0},
                                                     Vec{-30.0, 28.0, -24.0}, Vec{0.0, 28.0, -24.0},
                                                     Vec{0.0, 12.0, -24.0}};
    // The moving positioner's angle at the start of the animation (degrees).
    static constexpr double PositionerStartAngle = -30.0;
    // Camera distances that ZoomCameras keeps to.
    static constexpr double MinCameraDistance = 50.0;
    static constexpr double MaxCameraDistance = 500.0;

    // What SetShownPositioner shows.
    enum { NoPositioner = 0, MovingPositionerShown = 1, TargetPositionerShown = 2 };

    TCalibrationScene();
    ~TCalibrationScene() override;

    bool Resize(int width, int height) override;
    bool Init() override;
    bool Render() override;
    void Generate() override;
    // A drag from `from` to `to` (window coordinates) turns the camera of
    // the pane the drag starts in about its look-at point. A drag that
    // would look along the up axis, or that gives no turning axis, leaves
    // the camera where it is.
    void UpdateTrackball(OWL::TPoint& from, OWL::TPoint& to) override;

    // The sensor's position relative to FieldCentre; the rotation is not
    // used. Draws nothing: the caller repaints.
    void Animate(const Vec& position, const Vec& rotation);
    // Stores the region's corners (relative to FieldCentre) and compiles
    // its two boxes; makes the scene's context current.
    void SetMagnetRegion(const Vec& low, const Vec& high);
    // NoPositioner, MovingPositionerShown or TargetPositionerShown.
    void SetShownPositioner(int which) { ShownPositioner = which; }
    // The positioner animation: phase 0 puts the moving positioner at K0
    // with the start angle, phase 4 puts the target positioner at K3;
    // AnimatePhase moves through the current phase by a fraction 0..1
    // (1: K0 to K1, 2: turn to 0 degrees, 3: K1 to K2, 4: K2 to K3).
    void SetAnimationPhase(int phase);
    void AnimatePhase(double fraction);
    // Moves pane 0's camera by delta and pane 1's by delta / 2 along their
    // lines of sight, keeping each between 50 and 500 from its target.
    void ZoomCameras(double delta);
    // Whether the sensor lies in the closed box between the region's
    // corners.
    bool IsSensorInRegion() const;
    // The eye point turned about `target` by a trackball drag whose hits
    // on the sphere about `centre` are hit1 and hit2. False, with the eye
    // unchanged, when the hits lie on one radius (no axis to turn about)
    // or the turned eye would look along `up` (within 0.995).
    static bool TurnEye(const Vec& hit1, const Vec& hit2, const Vec& centre, const Vec& target,
                        const Vec& up, Vec& eye);

    // ---- State.
    const Vec& GetSensorPosition() const { return SensorPosition; }
    const Vec& GetRegionLow() const { return RegionLow; }
    const Vec& GetRegionHigh() const { return RegionHigh; }
    // Pane 0 or 1.
    Vec GetCameraEye(int pane) const;
    Vec GetCameraTarget(int pane) const;
    void SetCameraEye(int pane, const Vec& eye);
    // x, y, width and height of a pane's viewport in left, top, right and
    // bottom.
    const OWL::TRect& GetPane(int pane) const { return Panes[PaneIndex(pane)]; }
    int GetShownPositioner() const { return ShownPositioner; }
    int GetAnimationPhase() const { return AnimationPhase; }
    // Null until Generate.
    const MagnetPositioner* GetMovingPositioner() const { return MovingPositioner; }
    const MagnetPositioner* GetTargetPositioner() const { return TargetPositioner; }
    unsigned GetRegionInsideList() const { return RegionInsideList; }
    unsigned GetRegionOutsideList() const { return RegionOutsideList; }

    // The calibration document (not owned); the scene reads nothing of it.
    TModelDocument* Document = nullptr;
    // Whether the magnet region is drawn; the main program switches it on.
    bool ShowMagnetRegion = false;

private:
    static int PaneIndex(int pane) { return pane == 1 ? 1 : 0; }
    void SetViewportCamera(int pane);
    void DrawFrame();
    void DeleteLists();
    void DeleteParts();

    unsigned ColumnList = 0;
    unsigned BaseBarList = 0;
    unsigned TopBarList = 0;
    unsigned BaseBarEndList = 0;
    unsigned TopBarEndList = 0;
    unsigned RodList = 0;
    unsigned ClampList = 0;
    unsigned SensorList = 0;
    unsigned RegionOutsideList = 0;
    unsigned RegionInsideList = 0;
    HorizontalTube* Tube = nullptr;
    Screw* Screws[2] = {nullptr, nullptr};
    Vec SensorPosition{0.0, 0.0, 500.0};
    Vec RegionLow;
    Vec RegionHigh;
    float CameraEyes[2][3] = {{0.0f, 200.0f, 350.0f}, {400.0f, 150.0f, -58.0f}};
    float CameraTargets[2][3] = {{0.0f, 87.0f, -58.0f}, {0.0f, 87.0f, -58.0f}};
    OWL::TRect Panes[2];
    int ShownPositioner = NoPositioner;
    MagnetPositioner* MovingPositioner = nullptr;
    MagnetPositioner* TargetPositioner = nullptr;
    int AnimationPhase = 0;
};
