#pragma once

// TSkullScene: the OpenGL drawing of the skull animation. The skull and
// the upper teeth stand still; the lower teeth, the mandible and the
// jaw-tracker magnet move together as the jaw opens, slides forward and
// swings sideways. Up to eight EMG level bars (TOGL_EMGIndicator) with
// labels stand at fixed places around the skull. Everything drawn comes
// from the scene's T3D_Skull_Document; the model is scaled so that its
// largest extent is 1 scene unit.
//
// The scene does not read recordings. Whoever animates it calls Animate
// with the jaw position (millimetres from the closed position: x lateral,
// y vertical with opening negative, z forward) and rotation (radians: x
// about the hinge axis, y about the vertical), and AnimateEMG with the
// eight indicator levels, then repaints the view. Recordings hold their
// rotation channels in degrees: JawRotationFromChannels turns them into
// the rotation Animate takes.

#include "model3d/Vec.h"
#include "platform/ogl/OGL.h"
#include "platform/win/WinGdiTypes.h"
#include "shared/Export.h"

#include <array>
#include <string>

class T3D_Skull_Document;

// A 4x4 matrix in OpenGL's column-major order (m[column * 4 + row]); it
// maps a column vector (x, y, z, 1).
struct CLY_EXPORT TSkullMatrix {
    std::array<double, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    double operator()(int row, int column) const { return m[column * 4 + row]; }
    // The point carried by the matrix.
    Vec Apply(const Vec& point) const;
    // this * other (other applied first).
    TSkullMatrix operator*(const TSkullMatrix& other) const;
    static TSkullMatrix Translation(const Vec& by);
    // Rotation by `degrees` about the unit direction of `axis` through the
    // origin, as glRotate builds it; the identity for a zero axis.
    static TSkullMatrix Rotation(double degrees, const Vec& axis);
    bool IsFinite() const;
};

// The quantities of one jaw placement, in the order MoveJaw derives them.
// Millimetre values are in model units; the pivots E and G are already
// scaled to scene units.
struct CLY_EXPORT TJawMotion {
    double K = 0.0;        // condyle travel factor, 0 (closed) .. -0.15 (widest opening)
    Vec CondyleShift;      // T1 (mm)
    Vec JawShift;          // T2 (mm)
    Vec OpeningPivot;      // E (scene units)
    double OpeningAngle = 0.0; // a1 (radians), about the hinge axis
    Vec OpeningAxis;       // unit hinge axis; (1, 0, 0) when the hinge axis has no length
    Vec LateralPivot;      // G (scene units)
    double LateralAngle = 0.0; // a2 (radians), about the vertical
    TSkullMatrix Matrix;   // the whole jaw transform, in scene units
};

// One EMG level indicator: a stacked bar of `steps` boxes (a quarter of a
// centimetre wide in scene units) with its label below and to the left.
// Its display lists are compiled at construction in the current context.
class CLY_EXPORT TOGL_EMGIndicator {
public:
    static constexpr double kWidth = 0.03;
    static constexpr int kMaxSteps = 10;

    TOGL_EMGIndicator(Vec& position, const char* label, OWL::TColor colour, float maximum,
                      int steps);
    ~TOGL_EMGIndicator();
    TOGL_EMGIndicator(const TOGL_EMGIndicator&) = delete;
    TOGL_EMGIndicator& operator=(const TOGL_EMGIndicator&) = delete;

    // Draws the bar for the current Level and its outline, then leaves the
    // front faces in `mode` (GL_FILL or GL_LINE) and the back faces in lines.
    void Render(unsigned int mode);

    // The number of step boxes the level fills: min(steps, trunc(level /
    // maximum x (steps + 1))), 0 for a negative quotient. `steps` means the
    // full outline box drawn filled.
    int StepsFor(float level) const;
    // The top corner of the box drawn for n filled steps (n = steps: the
    // outline box).
    Vec TopCornerFor(int n) const;

    Vec Position;             // bottom corner of the bar
    double Red = 0.0;         // colour, 0..1
    double Green = 0.0;
    double Blue = 0.0;
    std::string Label;
    Vec LabelPosition;        // Position - (0.03, 0.06, 0)
    float Maximum = 1.0f;     // the level that fills the bar
    float Level = 0.0f;
    int Steps = 1;            // 1..10
    unsigned StepLists[kMaxSteps] = {};
    unsigned OutlineList = 0;

    // The axis-aligned closed box between two opposite corners: six quads,
    // each after its face normal.
    static void DrawIndicatorBox(const Vec& low, const Vec& high);
};

class CLY_EXPORT TSkullScene : public OGL {
public:
    static constexpr int kNumIndicators = 8;
    // Where the indicators stand, by position index, in scene units.
    static const Vec IndicatorPositions[kNumIndicators];

    TSkullScene();
    ~TSkullScene() override;

    // The view sets the viewport itself.
    bool Resize(int width, int height) override;
    bool Init() override;
    bool Render() override;
    void Generate() override;

    // The jaw position (mm) and rotation (radians) for the next Render.
    void Animate(Vec& position, Vec& rotation);
    // Eight levels by position index; only slots with an indicator take theirs.
    void AnimateEMG(float* levels);
    // A new indicator in slot `index` (0..7; null for another index) at its
    // IndicatorPositions entry, maximum 1 and ten steps. An indicator
    // already in the slot is replaced.
    TOGL_EMGIndicator* AddEMGIndicator(int index, const char* label, OWL::TColor colour);
    // Multiplies the jaw transform onto the current model-view matrix.
    void MoveJaw();

    // The jaw placement for the current JawPosition and JawRotation, the
    // document and ModelScale (what MoveJaw multiplies).
    TJawMotion ComputeJawMotion() const;
    TSkullMatrix JawMatrix() const { return ComputeJawMotion().Matrix; }

    // The recording's rotation channels (degrees: frontal channel 12,
    // horizontal channel 2, sagittal channel 13) as the rotation Animate
    // takes: x = the sagittal angle about the hinge axis, y = the horizontal
    // angle about the vertical, both in radians; z = the frontal angle in
    // radians (not used by the jaw movement). The signs carry over: the
    // recording counts an opening as a negative sagittal rotation, and
    // MoveJaw turns the chin down for a negative x, as it does with its own
    // estimate from the vertical position; a positive horizontal rotation
    // (right side forward) swings the chin towards +x, as a positive lateral
    // position does.
    static Vec JawRotationFromChannels(double frontal12, double horizontal2, double sagittal13);

    const Vec& GetJawPosition() const { return JawPosition; }
    const Vec& GetJawRotation() const { return JawRotation; }
    float GetModelScale() const { return ModelScale; }
    float GetOpeningExponent() const { return OpeningExponent; }
    int GetNumIndicators() const { return NumIndicators; }
    TOGL_EMGIndicator* GetIndicator(int index) const;
    float GetLevel(int index) const;
    // The skull, upper-teeth, lower-teeth, mandible and magnet lists (0
    // before the first Generate).
    unsigned GetSkullList() const { return SkullList; }
    unsigned GetUpperTeethList() const { return UpperTeethList; }
    unsigned GetLowerTeethList() const { return LowerTeethList; }
    unsigned GetMandibleList() const { return MandibleList; }
    unsigned GetMagnetList() const { return MagnetList; }

    // Whether the background is white (pictures for paper and bitmaps).
    bool WhiteBackground() const { return IsPrinting(); }

    T3D_Skull_Document* Document = nullptr; // not owned; set by the view before the window set-up

private:
    void DestroyIndicators();
    void CompileObject(unsigned list, int objectIndex, bool withHingeLine);
    void DeleteLists();

    Vec InitialUp;
    Vec JawPosition;
    Vec JawRotation;
    float OpeningExponent;
    float ModelScale = 0.01f;
    int NumIndicators = 0;
    TOGL_EMGIndicator* Indicators[kNumIndicators] = {};
    float Levels[kNumIndicators] = {};
    unsigned SkullList = 0;
    unsigned UpperTeethList = 0;
    unsigned LowerTeethList = 0;
    unsigned MandibleList = 0;
    unsigned MagnetList = 0;
};
