#pragma once

// TWaveletScene: the OpenGL picture of a TWavelet_3D_Document. Two blocks
// stand side by side, one per signal, each a unit box turned about the
// rotation axis: the coefficient surface (time along x, magnitude up y,
// scale along z, coloured by magnitude), the jaw-opening (slant) trace on
// the back wall with two lines marking the vibration's window and a small
// cube on the trace at the selected sample, a translucent cutting plane
// across the surface at that sample, and the grid with numbered axes. The
// view's caption stands above the blocks and each signal's label on the
// floor in front of its block.
//
// The scene keeps seven display lists: surface 1, surface 2, the cutting
// plane, the grid and axes, the slant trace, the marker cube and the window
// lines. Generate records all of them but the cutting plane, which
// SetCutPosition records (and Init again, in the colours of the mode).
//
// In monochrome (drawing for a bitmap or paper) the background is white,
// and the grid, axes, texts and cutting plane are black.

#include "model3d/ModelObject.h"
#include "model3d/Vec.h"
#include "platform/ogl/OGL.h"
#include "shared/Export.h"

#include <string>
#include <vector>

class TWavelet_3D_Document;

class CLY_EXPORT TWaveletScene : public OGL {
public:
    // Size of the text of the axes' numbers and titles, of the caption and
    // of the labels, in scene units.
    static constexpr double kNumberTextScale = 0.05;
    static constexpr double kTitleTextScale = 0.08;
    static constexpr double kCaptionTextScale = 0.05;
    static constexpr double kLabelTextScale = 0.15;
    // Half the marker cube's edge.
    static constexpr double kCubeHalfSize = 0.01;

    TWaveletScene();
    ~TWaveletScene() override;

    bool Resize(int width, int height) override;
    // Depth test, colour material, the blending factors, the clear colour
    // and the light; the text font once; then Generate, and the cutting
    // plane again in the current mode's colour once the slider placed it.
    bool Init() override;
    // False (and only the background) until Generate has recorded surface 1.
    bool Render() override;
    // Records the surfaces, the slant trace, the marker cube, the window
    // lines and the grid with its axes from the document.
    void Generate() override;

    // Moves the cutting plane to x = f (0..1 across the time axis) and, when
    // the document has a slant trace, the marker cube to the slant sample
    // under the cut (the window's sample nearest to it: the first at 0, the
    // last at 1). Makes the scene's context current.
    void SetCutPosition(double f);
    // The rotation of both blocks (degrees about the axis) from the next
    // Render on.
    void Rotate(double angle, const Vec& axis);

    void SetDocument(TWavelet_3D_Document* document) { Document = document; }
    TWavelet_3D_Document* GetDocument() const { return Document; }
    // The text drawn above the blocks (the view's caption).
    void SetCaption(const std::string& caption) { Caption = caption; }
    const std::string& GetCaption() const { return Caption; }

    double GetRotationAngle() const { return RotationAngle; }
    const Vec& GetRotationAxis() const { return RotationAxis; }
    // Where the marker cube stands; it is drawn only while x > 0.
    const Vec& GetMarkerPosition() const { return MarkerPosition; }

    // The display lists (0 while not recorded).
    unsigned GetSurface1List() const { return Surface1List; }
    unsigned GetSurface2List() const { return Surface2List; }
    unsigned GetPlaneList() const { return PlaneList; }
    unsigned GetGridList() const { return GridList; }
    unsigned GetSlantList() const { return SlantList; }
    unsigned GetCubeList() const { return CubeList; }
    unsigned GetWindowList() const { return WindowList; }

    // Lines parallel to the segment a-b, one at every `step` along `axis`
    // from a[axis] to c[axis] (both rounded down to whole steps); every
    // coordinate of a and b is rounded down to whole steps too. Emits
    // vertex pairs for GL_LINES. No lines for a step that is not positive.
    static void DrawGridLines(const Vec& a, const Vec& b, const Vec& c, int axis, double step);
    // The numbers of an axis from `from` to `to` along `axis` (see
    // AxisLabelPlaces), each written with "%3.f" at offset + its place,
    // scaled by `textScale` and turned by the angles (degrees; x, y and z
    // of `rotations`) about z, then y, then x.
    void DrawAxisLabels(const Vec& from, const Vec& to, const Vec& offset, int axis, double step,
                        double numberStep, const Vec& rotations, double textScale);

    // Where along an axis DrawGridLines puts its lines: every `step` from
    // `from` to `to`, both rounded down to whole steps.
    static std::vector<double> GridLinePlaces(double from, double to, double step);
    // One number of an axis: its place along the axis and its value.
    struct AxisLabel {
        double Place;
        double Number;
    };
    // The numbers of an axis from `from` to `to`: one at every whole `step`
    // after the first (none at the origin), numbered numberStep,
    // 2 x numberStep, ...
    static std::vector<AxisLabel> AxisLabelPlaces(double from, double to, double step,
                                                  double numberStep);
    // For the document shown: the spacing of the grid lines along the time
    // (0), magnitude (1) or scale (2) axis, and that axis's numbers.
    double GridStep(int axis) const;
    std::vector<AxisLabel> AxisLabels(int axis) const;

    // Six quads of the cube from -h to h on every axis, outward normals.
    static void DrawCube(double h);

private:
    void DeleteLists();
    void RecordPlane(double f);
    void RecordSurface(unsigned& list, const TPolygonList& polygons);
    void RecordSlant();
    void RecordGridAndAxes();
    // How one axis is numbered (the arguments of DrawAxisLabels).
    struct AxisNumbering {
        Vec From;
        Vec To;
        Vec Offset;
        double Step;
        double NumberStep;
        Vec Rotations;
    };
    AxisNumbering NumberingOf(int axis) const;
    void DrawTitle(const char* title, const Vec& at, const Vec& rotations);
    // One block: the marker, the surface's list, the slant trace, the
    // window lines, the cutting plane and the grid, at x offset `x`.
    void RenderBlock(double x, unsigned surfaceList);
    void RenderText(const std::string& text, const Vec& at, double angleAboutX, double scale,
                    double monochromeAlpha);
    // Box units per unit of magnitude: 1 / intensity scale.
    double HeightScale() const;
    // The grid colour (0..1), or black in monochrome.
    Vec GridColour() const;

    double RotationAngle = 0.0;
    Vec RotationAxis{0.0, 1.0, 0.0};
    TWavelet_3D_Document* Document = nullptr;
    unsigned Surface1List = 0;
    unsigned Surface2List = 0;
    unsigned PlaneList = 0;
    unsigned GridList = 0;
    unsigned SlantList = 0;
    unsigned CubeList = 0;
    unsigned WindowList = 0;
    Vec MarkerPosition{0.0, 0.0, 0.0};
    // Where the slider put the cutting plane, once it has.
    double CutPosition = 0.0;
    bool HasCut = false;
    std::string Caption;
    bool FontBuilt = false;
};
