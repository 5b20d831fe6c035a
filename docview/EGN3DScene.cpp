/*
 * Draws the jaw path inside a box of three grid walls, with axes, shadows of the path on the
 * walls, cross and sphere markers and a translucent cylinder. Generate records most of this into
 * display lists, and CollectPath keeps the scaled path for both ways of drawing it. Render sets
 * the camera, then UpdateStrips decides whether the path and shadows come from full lists or from
 * thinned index strips. OtherLines joins the steps: RecordGrid clears and fills it, RecordAxes
 * appends to it, and the thinning reads it, so that order must hold. The list calls need the
 * scene's GL context to be current.
 */
#include "docview/EGN3DScene.h"

#include "data/RawDataFile.h"
#include "docview/DisplaySettings.h"
#include "docview/EGN3DDocument.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Colour table entries of the axes.
constexpr int kAxisX = 3; // "Lateral"
constexpr int kAxisZ = 0; // "Ant./Post."
constexpr int kAxisY = 1; // "Vertical/Slant"
// Clear colour on screen; print mode uses white instead.
constexpr int kBackground = 21;

// The walls of the grid box.
constexpr double kBackWallZ = -4.0;
// RecordGrid repeats these wall positions as the literal limits of its boxes, so a wall that moves
// has to be changed in both places.
constexpr double kSideWallX = -3.0;
constexpr double kFloorY = -6.0;

// The shadows' walls in the order they are drawn: back wall, floor, side
// wall.
constexpr pixelstrip::Flattening kWalls[3] = {{2, kBackWallZ}, {1, kFloorY}, {0, kSideWallX}};

// Stored-position marker colours: open, close, forward, user point.
const Vec kMarkerColours[4] = {{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {1.0, 0.0, 1.0}, {1.0, 1.0, 1.0}};

// Marker and tick sizes are in scene units, where grid lines are 1 apart, so the display scale
// does not change them.
constexpr double kSphereRadius = 0.1;
constexpr double kCrossHalf = 0.2;
constexpr double kTickHalf = 0.1;
// Each side face spans 360 / 25 = 14.4 degrees.
constexpr int kCylinderSegments = 25;

Vec ColourOf(const OWL::TColor& colour) {
    return Vec(colour.Red() / 255.0, colour.Green() / 255.0, colour.Blue() / 255.0);
}

void Vertex3(const Vec& v) {
    glVertex3d(v.x, v.y, v.z);
}

void Line(const Vec& a, const Vec& b) {
    Vertex3(a);
    Vertex3(b);
}

// Lines of one wall: the wall lies in the plane of `fixedAxis` at
// `fixedValue`; axes `u` and `v` span it from `low` to `high` (floored to
// whole units), one line along each axis at every whole unit of the other.
void WallLines(pixelstrip::Lines& out, int fixedAxis, double fixedValue, int u, int v,
               const Vec& low, const Vec& high) {
    // Flooring turns a limit of 3.1 into 3. A span from -4 to 3.1 thus gives the 8 lines -4 to 3,
    // and as whole numbers are exact in a double, the loops reach their last line without rounding
    // trouble.
    const double u0 = std::floor(low[u]);
    const double u1 = std::floor(high[u]);
    const double v0 = std::floor(low[v]);
    const double v1 = std::floor(high[v]);
    Vec a;
    Vec b;
    // Set once: the loops below write just the u and v components.
    a[fixedAxis] = fixedValue;
    b[fixedAxis] = fixedValue;
    for (double at = v0; at <= v1; at += 1.0) {
        a[u] = u0;
        b[u] = u1;
        a[v] = at;
        b[v] = at;
        out.emplace_back(a, b);
    }
    for (double at = u0; at <= u1; at += 1.0) {
        a[v] = v0;
        b[v] = v1;
        a[u] = at;
        b[u] = at;
        out.emplace_back(a, b);
    }
}

// An axis from `from` to `to` along axis `along`, with a tick across it
// (along axis `across`) at every whole unit.
void AxisWithTicks(pixelstrip::Lines& out, const Vec& from, const Vec& to, int along, int across) {
    out.emplace_back(from, to);
    // The axis may run downwards: from 3 to -4 gives low = -4 and high = 3, hence 8 ticks.
    const double low = std::ceil(std::min(from[along], to[along]));
    const double high = std::floor(std::max(from[along], to[along]));
    for (double at = low; at <= high; at += 1.0) {
        Vec a = from;
        a[along] = at;
        Vec b = a;
        a[across] -= kTickHalf;
        b[across] += kTickHalf;
        out.emplace_back(a, b);
    }
}

// Starts at `from`, so a caller can append lines to a shared list and draw just the new ones.
void DrawLines(const pixelstrip::Lines& lines, std::size_t from = 0) {
    for (std::size_t k = from; k < lines.size(); ++k) {
        Line(lines[k].first, lines[k].second);
    }
}

} // namespace

// The eye is on the positive side of x, y and z, facing the walls at x = -3, y = -6 and z = -4.
// The length of the up vector has no effect on gluLookAt; only its direction counts.
TEGN3DScene::TEGN3DScene() {
    SetEyePoint(Vec(10.0, 6.0, 15.0));
    SetLookAt(Vec(0.0, -3.0, -1.0));
    SetUpDirection(Vec(0.0, 100.0, 0.0));
}

TEGN3DScene::~TEGN3DScene() {
    // Deleting lists needs the context that holds them, so nothing is deleted when it cannot be
    // made current.
    if (MakeCurrent()) {
        DeleteLists();
    }
}

// Names set back to 0 are allocated again by Generate, whose CollectPath also clears
// FullListsRecorded so that the path lists get recorded anew.
void TEGN3DScene::DeleteLists() {
    for (unsigned* list : {&PathList, &ShadowList, &AxesList, &GridList, &CylinderList}) {
        if (*list != 0) {
            glDeleteLists(*list, 1);
            *list = 0;
        }
    }
    for (unsigned id : Spheres) {
        glDeleteLists(id, 1);
    }
    Spheres.clear();
    DeleteCrosses();
}

// Nothing to do here, since Render sets viewport and projection from the window size in each
// frame.
bool TEGN3DScene::Resize(int, int) {
    return true;
}

// Works on its own copy, so the document's colours stay as they are. The result is stored in lists
// and in PathColours, so a change of PrintMode shows there only after Generate.
Vec TEGN3DScene::Drawn(Vec colour) const {
    if (PrintMode) {
        CheckColor(colour);
    }
    return colour;
}

void SetSceneBackdrop(bool printMode, const Vec& background) {
    if (printMode) {
        glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    } else {
        glClearColor(static_cast<GLfloat>(background.x), static_cast<GLfloat>(background.y),
                     static_cast<GLfloat>(background.z), 1.0f);
    }
    const GLfloat diffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // The last value 1 makes this a positional light, so the attenuation applies: with GL's
    // default constant term of 1, distance 10 gives 1 / (1 + 0.1 x 10) = 0.5. GL transforms the
    // position by the model-view matrix current at this call.
    const GLfloat position[4] = {0.0f, 0.0f, 0.1f, 1.0f};
    glLightfv(GL_LIGHT1, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT1, GL_POSITION, position);
    glLightf(GL_LIGHT1, GL_LINEAR_ATTENUATION, 0.1f);
    glEnable(GL_LIGHT1);
}

bool TEGN3DScene::Init() {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT);
    // The factors are swapped from the usual pair, so alpha is the share of the background that
    // stays. Blending itself is switched on only around the cylinder in Render.
    glBlendFunc(GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA);
    SetSceneBackdrop(PrintMode, ColourOf(GlobalGraphColors()[kBackground]));
    Generate();
    return true;
}

// May be called again after a change of scale, colours or document: list names are allocated once,
// and glNewList replaces the old content.
void TEGN3DScene::Generate() {
    for (unsigned* list : {&PathList, &ShadowList, &AxesList, &GridList, &CylinderList}) {
        if (*list == 0) {
            *list = glGenLists(1);
        }
    }
    // Without a document the scale is the default vector, and the path, shadow and cylinder lists
    // end up with nothing to draw.
    const Vec scale = Document ? Document->AxisScale() : Vec();
    RecordGrid();
    RecordAxes();
    CollectPath(scale);
    // Stored positions are added only while there are no crosses, so a repeated call does not
    // double them.
    if (Crosses.empty()) {
        RecordStoredCrosses(scale);
    }
    RecordCylinder(scale);
}

void TEGN3DScene::RecordGrid() {
    // Back wall: x and y; side wall: y and z; floor: x and z.
    OtherLines.clear();
    // Seven lines each way make 14 for this wall. The other two have 7 and 8, as z runs from -4 to
    // 3, which brings the total to 44.
    WallLines(OtherLines, 2, kBackWallZ, 0, 1, Vec(-3.0, -6.0, 0.0), Vec(3.0, 0.0, 0.0));
    WallLines(OtherLines, 0, kSideWallX, 1, 2, Vec(0.0, -6.0, -4.0), Vec(0.0, 0.0, 3.1));
    WallLines(OtherLines, 1, kFloorY, 0, 2, Vec(-3.0, 0.0, -4.0), Vec(3.0, 0.0, 3.1));
    glNewList(GridList, GL_COMPILE);
    glColor3d(0.5, 0.5, 0.5);
    glBegin(GL_LINES);
    DrawLines(OtherLines);
    glEnd();
    glEndList();
}

void TEGN3DScene::RecordAxes() {
    const OWL::TColor* colours = GlobalGraphColors();
    auto colour = [&](int entry) {
        const Vec c = Drawn(ColourOf(colours[entry]));
        glColor3d(c.x, c.y, c.z);
    };
    glNewList(AxesList, GL_COMPILE);
    glBegin(GL_LINES);
    // Each axis draws from the size the list had before it was appended. After the 44 grid lines
    // the x axis starts at 44, z at 52 and y at 61, an axis being one line plus 7 or 8 ticks.
    std::size_t from = OtherLines.size();
    colour(kAxisX);
    AxisWithTicks(OtherLines, Vec(-3.0, 0.0, 0.0), Vec(3.0, 0.0, 0.0), 0, 2);
    DrawLines(OtherLines, from);
    from = OtherLines.size();
    colour(kAxisZ);
    AxisWithTicks(OtherLines, Vec(0.0, 0.0, 3.0), Vec(0.0, 0.0, -4.0), 2, 0);
    DrawLines(OtherLines, from);
    from = OtherLines.size();
    colour(kAxisY);
    AxisWithTicks(OtherLines, Vec(0.0, 0.0, 0.0), Vec(0.0, -6.0, 0.0), 1, 0);
    DrawLines(OtherLines, from);
    glEnd();
    glEndList();
}

namespace {

// The path's vertices, or none.
const VertexList* PathOf(TEGN_3D_Document* document) {
    // A document built without a recording has no objects, so this gives null and the scene has no
    // path.
    if (!document || document->GetObjectCount() < 1) {
        return nullptr;
    }
    TModelObject* path = document->GetObjectA(0);
    return path ? path->GetVertexList() : nullptr;
}

} // namespace

// Brings the model path into scene units and clears the flags, so that the next UpdateStrips
// records the full lists again and drops the old thinning. Needed whenever scale, colours or
// document change.
void TEGN3DScene::CollectPath(const Vec& scale) {
    PathPoints.clear();
    PathColours.clear();
    if (const VertexList* path = PathOf(Document)) {
        PathPoints.reserve(static_cast<std::size_t>(path->Count));
        PathColours.reserve(static_cast<std::size_t>(path->Count));
        for (int k = 0; k < path->Count; ++k) {
            const Vertex& v = (*path)[k];
            PathPoints.push_back(v.Position.XYZ() * scale);
            PathColours.push_back(Drawn(v.Colour));
        }
    }
    // The same numbers as the lists take them (single precision).
    for (int strip = 0; strip < kStrips; ++strip) {
        // Strip 0 is the path itself, strip n the path flattened onto kWalls[n - 1]. All of them
        // keep the order and number of PathPoints, so an index from the thinning is valid in each
        // strip and in PathColourArray.
        Strips[strip].Vertices.clear();
        Strips[strip].Vertices.reserve(PathPoints.size() * 3);
        // Taken by value, so flattening does not touch PathPoints.
        for (Vec p : PathPoints) {
            if (strip > 0) {
                p[kWalls[strip - 1].Axis] = kWalls[strip - 1].Value;
            }
            Strips[strip].Vertices.insert(Strips[strip].Vertices.end(),
                                          {static_cast<float>(p.x), static_cast<float>(p.y),
                                           static_cast<float>(p.z)});
        }
    }
    PathColourArray.clear();
    PathColourArray.reserve(PathColours.size() * 3);
    for (const Vec& c : PathColours) {
        PathColourArray.insert(PathColourArray.end(), {static_cast<float>(c.x), static_cast<float>(c.y),
                                                       static_cast<float>(c.z)});
    }
    // Makes `same` false in the next UpdateStrips even if the camera has not moved.
    StripsRecorded = false;
    FullListsRecorded = false;
}

namespace {

// Compares exactly, without tolerance: the slightest turn or resize counts as a new mapping.
bool SameMapping(const pixelstrip::WindowMapping& a, const pixelstrip::WindowMapping& b) {
    return std::equal(std::begin(a.Matrix), std::end(a.Matrix), std::begin(b.Matrix)) &&
           a.ViewportX == b.ViewportX && a.ViewportY == b.ViewportY &&
           a.ViewportWidth == b.ViewportWidth && a.ViewportHeight == b.ViewportHeight;
}

} // namespace

void TEGN3DScene::UpdateStrips() {
    // Thinning a strip costs more than it saves in a single frame, so the
    // first frame of a camera or window (one of many while the scene
    // turns) draws every point from the lists; a frame drawn again under
    // the same camera and window (a repaint) draws the thinned strips.
    const pixelstrip::WindowMapping mapping = pixelstrip::CurrentMapping();
    // With a still camera, frame 1 draws the full lists and stores the mapping, frame 2 computes
    // the thinned strips, and frame 3 reuses them. A camera move returns to the full lists, which
    // remain valid because they do not depend on the view.
    const bool same = StripsRecorded && SameMapping(mapping, StripsMapping);
    DrawAllPoints = FullPath || !same;
    if (DrawAllPoints && !FullListsRecorded) {
        RecordPath();
        RecordShadows();
        FullListsRecorded = true;
    }
    if (!DrawAllPoints && !StripsThinned) {
        for (int strip = 0; strip < kStrips; ++strip) {
            // The path is thinned in place and with its colours; a shadow is thinned in its wall's
            // plane and without colours, being a single grey.
            const pixelstrip::Flattening flattening =
                strip == 0 ? pixelstrip::Flattening{} : kWalls[strip - 1];
            const std::vector<int> kept = pixelstrip::KeptPoints(
                PathPoints, strip == 0 ? std::span<const Vec>(PathColours) : std::span<const Vec>(),
                mapping, flattening, &OtherLines);
            Strips[strip].SetPieces(kept);
        }
        StripsThinned = true;
    }
    if (!same) {
        // Strips thinned for the old mapping do not fit the new one, so they are marked stale here
        // and computed only if this view is drawn again.
        StripsRecorded = true;
        StripsThinned = false;
        StripsMapping = mapping;
    }
}

// Splits the kept indices into pieces at each kPenUp. Kept 0, 4, 9, pen up, 20, 21 gives Indices
// 0, 4, 9, 20, 21, Counts 3, 2 and Starts 0, 3.
void TEGN3DScene::ThinStrip::SetPieces(const std::vector<int>& kept) {
    Indices.clear();
    Counts.clear();
    Starts.clear();
    std::size_t start = 0;
    auto close = [&] {
        // Repeated, leading or trailing pen-ups add no indices, so they produce no empty piece.
        if (Indices.size() > start) {
            Counts.push_back(static_cast<int>(Indices.size() - start));
            Starts.push_back(start);
        }
        start = Indices.size();
    };
    for (int k : kept) {
        if (k == pixelstrip::kPenUp) {
            close();
        } else {
            Indices.push_back(static_cast<unsigned>(k));
        }
    }
    // The last piece has no pen-up after it and is closed here.
    close();
}

// `colours` needs three floats for each vertex, in the order of Vertices. With null the strip
// takes the colour that is current.
void TEGN3DScene::ThinStrip::Draw(const float* colours) const {
    if (Counts.empty()) {
        return;
    }
    std::vector<const void*> offsets(Starts.size());
    for (std::size_t k = 0; k < Starts.size(); ++k) {
        // Starts counts indices, not bytes. These are addresses in client memory, which GL accepts
        // as long as no element buffer is bound.
        offsets[k] = Indices.data() + Starts[k];
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, Vertices.data());
    if (colours) {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(3, GL_FLOAT, 0, colours);
    }
    glMultiDrawElements(GL_LINE_STRIP, Counts.data(), GL_UNSIGNED_INT, offsets.data(),
                        static_cast<GLsizei>(Counts.size()));
    // Harmless when the colour array was not switched on.
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

void TEGN3DScene::DrawShadows() {
    if (DrawAllPoints) {
        glCallList(ShadowList);
        return;
    }
    if (PathPoints.empty()) {
        return;
    }
    // Must match the grey in RecordShadows, or the shadows would change shade when drawing
    // switches between list and strips.
    const double grey = PrintMode ? 0.25 : 0.75;
    glColor3d(grey, grey, grey);
    for (int strip = 1; strip < kStrips; ++strip) {
        Strips[strip].Draw(nullptr);
    }
}

void TEGN3DScene::DrawPath() {
    if (DrawAllPoints) {
        glCallList(PathList);
    } else {
        Strips[0].Draw(PathColourArray.data());
    }
}

void TEGN3DScene::RecordPath() {
    // GL_COMPILE only records, so calling this from UpdateStrips in the middle of a frame draws
    // nothing.
    glNewList(PathList, GL_COMPILE);
    if (!PathPoints.empty()) {
        glBegin(GL_LINE_STRIP);
        for (std::size_t k = 0; k < PathPoints.size(); ++k) {
            const Vec& c = PathColours[k];
            glColor3d(c.x, c.y, c.z);
            Vertex3(PathPoints[k]);
        }
        glEnd();
    }
    glEndList();
}

void TEGN3DScene::RecordShadows() {
    glNewList(ShadowList, GL_COMPILE);
    if (!PathPoints.empty()) {
        const double grey = PrintMode ? 0.25 : 0.75;
        glColor3d(grey, grey, grey);
        // The path flattened onto the back wall, the floor and the side wall.
        for (const pixelstrip::Flattening& wall : kWalls) {
            glBegin(GL_LINE_STRIP);
            for (Vec p : PathPoints) {
                p[wall.Axis] = wall.Value;
                Vertex3(p);
            }
            glEnd();
        }
    }
    glEndList();
}

void TEGN3DScene::RecordStoredCrosses(const Vec& scale) {
    if (!Document) {
        return;
    }
    for (int i = 0; i < 4; ++i) {
        const Vec& point = Document->GetPoint(i);
        // GetPoint gives (0, 0, 0) for a position the recording lacks, so the origin counts as
        // absent and gets no cross.
        if (point != Vec()) {
            AddCross(point * scale, kMarkerColours[i]);
        }
    }
}

void TEGN3DScene::RecordCylinder(const Vec& scale) {
    glNewList(CylinderList, GL_COMPILE);
    if (Document) {
        Vec open = Document->GetPoint(TEGN_3D_Document::OpenPoint);
        const Vec close = Document->GetPoint(TEGN_3D_Document::ClosePoint);
        RawDataFile* data = Document->GetData();
        // With an open position this close to the origin, the TENS rest position takes its place,
        // if the recording has one. Its floats come in another order than the model's axes, so
        // they are rearranged to z, x, y.
        if (open.Length() < 0.1 && data && data->RestingEGN()) {
            const Vec rest = Document->GetTENSRestPosition();
            open = Vec(rest.z, rest.x, rest.y);
        }
        if (open != Vec() && close != Vec()) {
            const Vec start = open * scale;
            const Vec end = close * scale;
            // Half a model unit, measured on the lateral scale alone, so the tube stays round when
            // the axes are scaled differently.
            const double radius = 0.5 * scale.x;
            const Vec axis = end - start;
            // Any direction not along the axis gives the rim's plane; the
            // axis's least component picks one that never is.
            Vec other(1.0, 0.0, 0.0);
            const Vec a(std::fabs(axis.x), std::fabs(axis.y), std::fabs(axis.z));
            if (a.y <= a.x && a.y <= a.z) {
                other = Vec(0.0, 1.0, 0.0);
            } else if (a.z <= a.x && a.z <= a.y) {
                other = Vec(0.0, 0.0, 1.0);
            }
            // o and u are unit vectors at right angles to the axis and to each other, so rim(k)
            // runs round a circle across the tube.
            const Vec o = axis.Cross(other).Normalize();
            const Vec u = o.Cross(axis).Normalize();
            auto rim = [&](int k) {
                const double angle = k * 2.0 * std::numbers::pi / kCylinderSegments;
                return (o * std::cos(angle) + u * std::sin(angle)).Normalize() * radius;
            };
            if (PrintMode) {
                glColor4d(0.0, 0.0, 0.0, 0.7);
            } else {
                glColor4d(1.0, 1.0, 1.0, 0.7);
            }
            glBegin(GL_QUADS);
            // The last face uses rim(25), a full turn, and so meets rim(0) and closes the tube.
            // The ends stay open.
            for (int k = 0; k < kCylinderSegments; ++k) {
                const Vec s0 = start + rim(k);
                const Vec s1 = start + rim(k + 1);
                const Vec e0 = end + rim(k);
                const Vec e1 = end + rim(k + 1);
                const Vec normal = (e1 - s1).Cross(s1 - s0).Normalize();
                glNormal3d(normal.x, normal.y, normal.z);
                Vertex3(s0);
                Vertex3(s1);
                Vertex3(e1);
                Vertex3(e0);
            }
            glEnd();
        }
    }
    glEndList();
}

bool TEGN3DScene::Render() {
    // A window of no size counts as 1 x 1, which avoids a division by zero in the aspect ratio.
    const int width = std::max(WindowWidth, 1);
    const int height = std::max(WindowHeight, 1);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glViewport(0, 0, width, height);
    gluPerspective(25.0, static_cast<double>(width) / height, 0.5, 100.0);
    // The camera goes into the projection matrix, which leaves the model-view matrix as identity
    // and lists in plain scene units.
    gluLookAt(EyePoint.x, EyePoint.y, EyePoint.z, LookAt.x, LookAt.y, LookAt.z, UpDirection.x,
              UpDirection.y, UpDirection.z);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Has to follow the viewport and both matrices, since it compares their current mapping with
    // the stored one, and precede DrawShadows and DrawPath, which read DrawAllPoints.
    UpdateStrips();
    if (Grid) {
        glCallList(GridList);
        DrawShadows();
    }
    glCallList(AxesList);
    DrawPath();
    glEnable(GL_LINE_SMOOTH);
    for (unsigned id : Crosses) {
        glCallList(id);
    }
    glDisable(GL_LINE_SMOOTH);
    for (unsigned id : Spheres) {
        glCallList(id);
    }

    // The cylinder comes last, blended over the finished opaque scene. It is still hidden by
    // nearer things but writes no depth itself, and with culling off its inner side shows as well.
    // With alpha 0.7 a pixel becomes 0.3 of the cylinder's colour plus 0.7 of what was there.
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glCallList(CylinderList);
    // Must be switched on again: glClear obeys the depth mask, so the next frame would otherwise
    // keep the old depths.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    return true;
}

// Expects a position already in scene units. The returned list belongs to the scene and goes with
// DeleteCrosses; 0 means GL had no list to give.
unsigned TEGN3DScene::AddCross(const Vec& at, const Vec& colour) {
    const unsigned id = glGenLists(1);
    if (id == 0) {
        return 0;
    }
    glNewList(id, GL_COMPILE);
    // Each cross keeps the model-view matrix as it found it, so crosses do
    // not move one another.
    glPushMatrix();
    glTranslated(at.x, at.y, at.z);
    // Tilts the arms so that they do not run along the axes and grid lines.
    glRotated(45.0, 1.0, 0.0, 1.0);
    glColor3d(colour.x, colour.y, colour.z);
    glBegin(GL_LINES);
    glVertex3d(kCrossHalf, 0.0, 0.0);
    glVertex3d(-kCrossHalf, 0.0, 0.0);
    glVertex3d(0.0, kCrossHalf, 0.0);
    glVertex3d(0.0, -kCrossHalf, 0.0);
    glVertex3d(0.0, 0.0, kCrossHalf);
    glVertex3d(0.0, 0.0, -kCrossHalf);
    glEnd();
    glPopMatrix();
    glEndList();
    Crosses.push_back(id);
    return id;
}

unsigned TEGN3DScene::AddSphere(const Vec& at, const Vec& colour) {
    const unsigned id = glGenLists(1);
    if (id == 0) {
        return 0;
    }
    // A 9 x 9 grid of directions: polar angle acos(t) for t from 1 down to
    // -1 in steps of 0.25, azimuth in eighths of a turn.
    Vec directions[9][9];
    for (int row = 0; row < 9; ++row) {
        // Steps of 0.25 in the cosine give bands of equal height: row 0 is the pole, row 4 has
        // acos(0), the equator, and row 8 the opposite pole.
        const double polar = std::acos(1.0 - 0.25 * row);
        for (int col = 0; col < 9; ++col) {
            const double azimuth = 2.0 * std::numbers::pi * col / 8.0;
            directions[row][col] = Vec(std::sin(polar) * std::cos(azimuth), std::cos(polar),
                                       std::sin(polar) * std::sin(azimuth));
        }
    }
    glNewList(id, GL_COMPILE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glColor3d(colour.x, colour.y, colour.z);
    glBegin(GL_QUADS);
    for (int row = 0; row < 8; ++row) {
        for (int col = 0; col < 8; ++col) {
            // Column 8 repeats the direction of column 0, so the last face closes the ring. At the
            // poles two corners coincide and the quad shrinks to a triangle.
            const Vec corners[4] = {directions[row][col], directions[row][col + 1],
                                    directions[row + 1][col + 1], directions[row + 1][col]};
            const Vec normal = (corners[0] + corners[1] + corners[2] + corners[3]) * 0.25;
            glNormal3d(normal.x, normal.y, normal.z);
            for (const Vec& d : corners) {
                Vertex3(at + d * kSphereRadius);
            }
        }
    }
    glEnd();
    glEndList();
    Spheres.push_back(id);
    return id;
}

// Only a number found in Spheres is deleted, so a stale or foreign id cannot remove another list
// of the scene.
bool TEGN3DScene::RemoveSphere(unsigned id) {
    const auto found = std::find(Spheres.begin(), Spheres.end(), id);
    if (found == Spheres.end()) {
        return false;
    }
    glDeleteLists(id, 1);
    Spheres.erase(found);
    return true;
}

void TEGN3DScene::DeleteCrosses() {
    for (unsigned id : Crosses) {
        glDeleteLists(id, 1);
    }
    Crosses.clear();
}

// The angle is absolute, in radians from the positive z axis, and replaces the eye's present one;
// height and distance from the y axis stay. Eye (3, 6, 4) has d = 5, so angle 0 gives (0, 6, 5)
// and a quarter turn gives (5, 6, 0).
Vec TEGN3DScene::RotateEye(const Vec& eye, double angle) {
    const double d = std::sqrt(eye.x * eye.x + eye.z * eye.z);
    return Vec(d * std::sin(angle), eye.y, d * std::cos(angle));
}
