#pragma once

// TEGN3DScene: the OpenGL drawing of the 3D jaw-motion view, kept in
// display lists. Inside a grid box (back wall z = -4, side wall x = -3,
// floor y = -6) it draws three coloured axes with ticks, the motion path of
// its TEGN_3D_Document in the path's own colours, the path's shadows on
// the three walls, crosses at the stored jaw positions, a translucent
// cylinder from the open to the close position, and the marker spheres and
// crosses other views place. Every model coordinate is multiplied by the
// document's axis scale.
//
// In print mode (bitmaps, paper) the background is white, the cylinder
// black, the shadows dark grey, and the axis and path colours pass through
// CheckColor.
//
// The path and its shadows have a point every 10 ms: many steps are less
// than a pixel, and a long recording passes over the same pixels again
// and again. The first frame of a camera and window size draws every
// point from the display lists PathList and ShadowList; the frames drawn
// again under them (repaints) draw vertex arrays of only what the window
// shows (PixelStrip.h): each strip thinned in its own window coordinates,
// so the picture is the one every point draws. FullPath draws every point
// always, for comparison.

#include "docview/PixelStrip.h"
#include "model3d/Vec.h"
#include "platform/ogl/OGL.h"
#include "shared/Export.h"

#include <vector>

// The clear colour and the light the 3D scenes share: white behind a
// printout, else `background`; one white light just before the eye that
// fades with distance.
CLY_EXPORT void SetSceneBackdrop(bool printMode, const Vec& background);

class TEGN_3D_Document;

class CLY_EXPORT TEGN3DScene : public OGL {
public:
    TEGN3DScene();
    ~TEGN3DScene() override;

    bool Resize(int width, int height) override;
    bool Init() override;
    bool Render() override;
    void Generate() override;

    // A sphere of radius 0.1 in the colour (red, green, blue in 0..1) at a
    // scene point, added to the sphere list; returns its display list.
    unsigned AddSphere(const Vec& at, const Vec& colour);
    // A cross (three bars 0.4 long, turned 45 degrees about (1, 0, 1)) at
    // a scene point, added to the cross list; returns its display list.
    unsigned AddCross(const Vec& at, const Vec& colour);
    // Deletes a sphere's list; false for an id that is not a sphere.
    bool RemoveSphere(unsigned id);
    // Deletes every cross's list and empties the cross list.
    void DeleteCrosses();

    // The eye turned about the vertical axis to `angle` (radians, 0 on
    // the +z side), keeping its height and horizontal distance.
    static Vec RotateEye(const Vec& eye, double angle);

    TEGN_3D_Document* Document = nullptr;
    unsigned PathList = 0;
    unsigned ShadowList = 0;
    unsigned AxesList = 0;
    unsigned GridList = 0;
    unsigned CylinderList = 0;
    std::vector<unsigned> Spheres;
    std::vector<unsigned> Crosses;
    bool Grid = true;
    // Draws the path and its shadows with every point instead of those the
    // window can show: the reference picture for tests and benchmarks.
    bool FullPath = false;

private:
    void RecordGrid();
    void RecordAxes();
    // The path in scene units and its colours as drawn.
    void CollectPath(const Vec& scale);
    // Makes the strips ready for the frame: the full path's lists for the
    // first frame of a camera and window, the strips thinned for them for
    // the frames after it.
    void UpdateStrips();
    // The full path and its shadows, every point, in PathList and
    // ShadowList.
    void RecordPath();
    void RecordShadows();
    void DrawShadows();
    void DrawPath();
    void RecordStoredCrosses(const Vec& scale);
    void RecordCylinder(const Vec& scale);
    void DeleteLists();
    // The colour as drawn: through CheckColor in print mode.
    Vec Drawn(Vec colour) const;

    // The grid box's and the axes' lines, which the thinned strips leave
    // every segment near: the depth test decides between them there.
    pixelstrip::Lines OtherLines;
    std::vector<Vec> PathPoints;
    std::vector<Vec> PathColours;

    // One thinned strip: its vertices (every point of the path, as the
    // strip flattens it) and the pieces of it to draw, as indices.
    struct ThinStrip {
        std::vector<float> Vertices;
        std::vector<unsigned> Indices;
        std::vector<int> Counts;
        std::vector<std::size_t> Starts;
        // The pieces from KeptPoints' answer.
        void SetPieces(const std::vector<int>& kept);
        // Draws the pieces as line strips, in the current colour or with
        // a colour (red, green, blue) per vertex.
        void Draw(const float* colours) const;
    };
    // The path, then its shadows on the back wall, the floor and the side
    // wall.
    static constexpr int kStrips = 4;
    ThinStrip Strips[kStrips];
    std::vector<float> PathColourArray;
    bool FullListsRecorded = false;
    // The camera and window of the last frame (none yet when
    // StripsRecorded is false), whether the strips are thinned for them,
    // and whether this frame draws every point.
    bool StripsRecorded = false;
    bool StripsThinned = false;
    pixelstrip::WindowMapping StripsMapping;
    bool DrawAllPoints = true;
};
