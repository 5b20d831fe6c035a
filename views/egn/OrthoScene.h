#pragma once

// TEGNOrthoScene: the drawing of the orthographic jaw-tracking view, four
// panes of one window. Panes 0 to 2 are orthographic: the jaw seen from
// above (bottom left), from the front (top left) and from the side (top
// right), each turned by the recorded rotation about the axis it looks
// along and labelled with that angle in degrees. Pane 3 (bottom right) is
// a perspective from the scene's camera in which the jaw is turned by all
// three angles and moved by the recorded translation, with both condyle
// paths and the helical axis of the current moment.
//
// Every pane also shows the jaw at rest, translucent, and the reference
// lines: x yellow, y red (tilted by the document's reference tilt), z
// green, each once fixed and once turned with the jaw.
//
// The helical axes of all points are kept in one vertex array, two
// vertices per point; only the current point's segment is drawn.

#include "model3d/Vec.h"
#include "platform/ogl/OGL.h"
#include "shared/Export.h"

#include <string>
#include <vector>

class TEGNOrthoModelDocument;
class TModelObject;

class CLY_EXPORT TEGNOrthoScene : public OGL {
public:
    // A pane in window pixels, origin at the bottom left.
    struct Viewport {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };
    enum Pane { Above = 0, Front = 1, Side = 2, Perspective = 3 };

    TEGNOrthoScene();
    ~TEGNOrthoScene() override;

    // Splits the window into four panes; the orthographic aspect follows
    // the pane's width / height (kept when the height is 0).
    bool Resize(int width, int height) override;
    bool Init() override;
    bool Render() override;
    void Generate() override;

    // The moment shown: its sample, its position (millimetres) and its
    // angles (frontal, horizontal, sagittal, degrees). Draws nothing.
    void SetFrame(int sampleIndex, const Vec& position, const Vec& angles);

    // The helical-axis segment of the current moment in scene units; false
    // when there is none (no point there, or no rotation at that point).
    bool CurrentAxis(Vec& from, Vec& to) const;

    // The label of an orthographic pane: its angle, "%3.1f degrees".
    std::string LabelText(int pane) const;

    const Viewport& GetViewport(int pane) const { return Viewports[pane & 3]; }
    double GetAspect() const { return Aspect; }
    double GetModelScale() const { return ModelScale; }
    int GetSampleIndex() const { return SampleIndex; }
    const Vec& GetTranslation() const { return Translation; }
    const Vec& GetAngles() const { return Angles; }
    // Points in the helical-axis array.
    int GetAxisCount() const { return AxisCount; }

    TEGNOrthoModelDocument* Document = nullptr;

private:
    void DeleteLists();
    void RecordModel(unsigned list, const TModelObject* object);
    void RecordLine(unsigned list, const Vec& colour, const Vec& from, const Vec& to);
    void RecordPath(unsigned list, const std::vector<Vec>& path, int count);
    void RecordAxes();
    void DrawLabel(int pane);
    void DrawCurrentAxis(const Vec& offset);

    unsigned MandibleList = 0;
    unsigned TeethList = 0;
    unsigned XLine = 0;
    unsigned YLine = 0;
    unsigned ZLine = 0;
    unsigned PathPosX = 0;
    unsigned PathNegX = 0;
    int SampleIndex = 0;
    // Two vertices (x, y, z) per point: the axis point and one unit along
    // the axis; zero-length for a point without rotation.
    std::vector<float> AxisVertices;
    int AxisCount = 0;
    Viewport Viewports[4];
    Vec Translation;
    Vec Angles;
    double ModelScale = 0.012;
    double AngleFactor = 1.0;
    double Aspect = 1.0;
    bool FontBuilt = false;
};
