/*
 * Records the document's surfaces, slant trace and numbered grid into OpenGL display lists, then
 * replays them for each frame under the current rotation. Init builds the font before it calls
 * Generate, because the axis numbers are written while the grid list is recorded. Render replays
 * the lists, writes the caption and labels, and places the marker cube by a translation, so
 * turning the blocks needs no new recording. A list number of 0 means there is nothing to draw.
 * The document is borrowed, not owned, and after SetDocument the lists keep the former data until
 * Generate runs again.
 */
#include "views/wavelet/WaveletScene.h"

#include "docview/DisplaySettings.h"
#include "platform/owl/GdiObjects.h"
#include "views/wavelet/Wavelet3DDocument.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kAxisX = 0;
constexpr int kAxisY = 1;
constexpr int kAxisZ = 2;

// Surfaces float just above the floor so the floor's grid does not cut
// through their lowest parts.
constexpr double kSurfaceLift = 0.005;
// The slant trace, its marker and the window lines stand just in front of
// the back wall.
constexpr double kSlantDepth = 0.002;
constexpr double kSlantTop = 0.9;
constexpr double kTextAlpha = 0.5;
// With the factors Init gives glBlendFunc, alpha is the share of the picture behind that stays:
// each quad drawn over a pixel keeps 0.7 of what is there and adds 0.3 of the plane's colour.
constexpr double kPlaneAlpha = 0.7;
const Vec kSlantColour(0.0, 1.0, 0.0);
const Vec kMarkerColour(0.0, 1.0, 1.0);
const Vec kPlaneColour(0.5, 0.5, 1.0);

// Rounding down to whole steps, with room for the rounding of the step
// itself (1 / 15 x 15 must count as 1).
constexpr double kStepSlack = 1e-9;

double Floored(double value, double step) {
    return step * std::floor(value / step + kStepSlack);
}

Vec Floored(const Vec& v, double step) {
    return Vec(Floored(v.x, step), Floored(v.y, step), Floored(v.z, step));
}

// Whether v has not passed `end` (steps added up may overshoot by a hair).
bool NotPast(double v, double end, double step) {
    return v <= end + step * 1e-6;
}

Vec ColourOf(const OWL::TColor& colour) {
    return Vec(colour.Red() / 255.0, colour.Green() / 255.0, colour.Blue() / 255.0);
}

void Vertex3(const Vec& v) {
    glVertex3d(v.x, v.y, v.z);
}

void Colour4(const Vec& c, double alpha) {
    glColor4d(c.x, c.y, c.z, alpha);
}

// Leaves the recording open: the caller must end it with glEndList before the next NewList, since
// OpenGL does not nest recordings. Deleting the former list keeps repeated Init calls from piling
// up lists.
void NewList(unsigned& list) {
    if (list != 0) {
        glDeleteLists(list, 1);
    }
    list = glGenLists(1);
    glNewList(list, GL_COMPILE);
}

void DropList(unsigned& list) {
    if (list != 0) {
        glDeleteLists(list, 1);
        // RenderBlock tests for 0 before it calls an optional list, and a stale number could later
        // belong to another list.
        list = 0;
    }
}

} // namespace

TWaveletScene::TWaveletScene() {
    SetEyePoint(Vec(0.0, 3.0, 5.0));
    SetLookAt(Vec(0.0, 0.1, 0.0));
    SetUpDirection(Vec(0.0, 1.0, 0.0));
}

TWaveletScene::~TWaveletScene() {
    // Display lists belong to the GL context, so they can be deleted only while it is current.
    if (MakeCurrent()) {
        DeleteLists();
    }
}

void TWaveletScene::DeleteLists() {
    for (unsigned* list : {&Surface1List, &Surface2List, &PlaneList, &GridList, &SlantList,
                           &CubeList, &WindowList}) {
        DropList(*list);
    }
}

bool TWaveletScene::Resize(int, int) {
    return true;
}

// At an intensity scale of 50 the factor is 0.02, so a magnitude of 25 stands 0.5 high and one of
// 50 fills the box.
double TWaveletScene::HeightScale() const {
    const double intensity = Document ? Document->GetIntensityScale() : 1.0;
    // A magnitude range that is not positive cannot fill the box's height.
    return intensity > 0.0 ? 1.0 / intensity : 1.0;
}

Vec TWaveletScene::GridColour() const {
    return PrintMode ? Vec(0.0, 0.0, 0.0) : ColourOf(GetGridColor());
}

bool TWaveletScene::Init() {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT);
    // Blending stays off until Render draws the cutting plane.
    glBlendFunc(GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA);
    if (PrintMode) {
        glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    } else {
        const Vec background = ColourOf(GetBackgroundColor());
        glClearColor(static_cast<GLfloat>(background.x), static_cast<GLfloat>(background.y),
                     static_cast<GLfloat>(background.z), 1.0f);
    }
    const GLfloat ambient[4] = {0.7f, 0.7f, 0.7f, 1.0f};
    glLightfv(GL_LIGHT1, GL_AMBIENT, ambient);
    glEnable(GL_LIGHT1);
    // FontBuilt takes BuildFont's result, so a failed build is tried again at the next Init and a
    // successful one is not repeated.
    if (!FontBuilt) {
        OWL::TFont font("Arial", -40);
        FontBuilt = BuildFont(font);
    }
    Generate();
    // The plane in the colours of the mode drawn now (a picture for paper
    // is drawn in the screen's context and the screen's lists come back
    // after it).
    if (HasCut) {
        RecordPlane(CutPosition);
    }
    return true;
}

void TWaveletScene::Generate() {
    if (!Document) {
        return;
    }
    RecordSurface(Surface1List, Document->GetPolygons1());
    RecordSurface(Surface2List, Document->GetPolygons2());
    RecordSlant();
    RecordGridAndAxes();
}

void TWaveletScene::RecordSurface(unsigned& list, const TPolygonList& polygons) {
    // Dividing by the counts fits the surface to the unit box: with 1000 samples, position 500
    // lands at x = 0.5. The lower limit of 1 prevents a division by zero for an empty document.
    const double sx = 1.0 / std::max(Document->GetSamples(), 1);
    const double sy = HeightScale();
    const double sz = 1.0 / std::max(Document->GetScales(), 1);
    NewList(list);
    // GL_TRIANGLES groups vertices by threes over the whole run, so a polygon with another number
    // of vertices would shift the grouping of those after it.
    glBegin(GL_TRIANGLES);
    for (const PolygonPtr& polygon : polygons) {
        glNormal3d(polygon->Normal.x, polygon->Normal.y, polygon->Normal.z);
        for (int k = 0; k < polygon->NumVertices; ++k) {
            const Vertex& v = *polygon->Vertices[k];
            Colour4(v.Colour, 0.0);
            glVertex3d(v.Position.x * sx, v.Position.y * sy + kSurfaceLift, v.Position.z * sz);
        }
    }
    glEnd();
    glEndList();
}

void TWaveletScene::RecordSlant() {
    const int count = Document->GetSlantCount();
    const float* slant = Document->GetSlantData();
    if (count <= 0 || !slant) {
        // Dropping the three lists keeps the trace, cube and window lines of earlier data from
        // showing when the document has no trace.
        DropList(SlantList);
        DropList(CubeList);
        DropList(WindowList);
        return;
    }
    NewList(SlantList);
    Colour4(kSlantColour, 1.0);
    glBegin(GL_LINE_STRIP);
    for (int i = 0; i < count; ++i) {
        // Larger values lie lower: a value of 0.2 is drawn at height 0.7. SetCutPosition uses the
        // same height formula, which keeps the cube on the trace.
        glVertex3d(static_cast<double>(i) / count, kSlantTop - slant[i], kSlantDepth);
    }
    glEnd();
    glEndList();

    NewList(CubeList);
    Colour4(kMarkerColour, 1.0);
    // The cube is recorded around the origin and RenderBlock moves it to MarkerPosition.
    DrawCube(kCubeHalfSize);
    glEndList();

    NewList(WindowList);
    Colour4(kMarkerColour, 1.0);
    glLineWidth(2.0f);
    glBegin(GL_LINES);
    for (const int at : {Document->GetWindowStart(), Document->GetWindowEnd()}) {
        const double x = static_cast<double>(at) / count;
        glVertex3d(x, 0.0, 0.0);
        glVertex3d(x, 1.0, 0.0);
    }
    glEnd();
    // A width set inside a list stays in force after the list is called, so without this the grid
    // lines drawn next would be thick too.
    glLineWidth(1.0f);
    glEndList();
}

// The integer divisions keep the lines on whole samples and scales: 1000 samples give 125 / 1000 =
// 0.125. Fewer than 8 samples or 10 scales give 0, which DrawGridLines takes as no lines.
double TWaveletScene::GridStep(int axis) const {
    if (!Document) {
        return 0.0;
    }
    const int samples = Document->GetSamples();
    const int scales = Document->GetScales();
    switch (axis) {
    case kAxisX: // whole samples per eighth of the time span
        return samples > 0 ? static_cast<double>(samples / 8) / samples : 0.0;
    case kAxisY: // a tenth of the intensity scale
        return 0.1 * HeightScale();
    default: // whole scales per tenth of the scales
        return scales > 0 ? static_cast<double>(scales / 10) / scales : 0.0;
    }
}

// Needs a document, which Generate and AxisLabels check first. Both the drawn numbers and those
// AxisLabels returns come from here, so they agree.
TWaveletScene::AxisNumbering TWaveletScene::NumberingOf(int axis) const {
    switch (axis) {
    case kAxisX: {
        const double samplesPerMs = Document->GetTimeScale();
        const int timeStep = Document->GetSamples() / 8;
        return {Vec(0.0, 0.0, 1.0),
                Vec(1.05, 0.0, 1.0),
                Vec(-0.04, 0.0, 0.05),
                0.125,
                samplesPerMs > 0.0 ? timeStep / samplesPerMs : 0.0,
                Vec(-90.0, 0.0, 0.0)};
    }
    case kAxisY: {
        // With a vertical scale of 2 the numbers rise by 5 per line; a scale that is not positive
        // makes them all 0.
        const double verticalScale = Document->GetVerticalScale();
        return {Vec(1.0, 0.0, 0.0),
                Vec(1.0, 1.05, 0.0),
                Vec(0.0, -0.02, 0.0),
                GridStep(kAxisY),
                verticalScale > 0.0 ? 10.0 / verticalScale : 0.0,
                Vec(0.0, 0.0, 0.0)};
    }
    default:
        // For 32 scales the step is 3 / 32 = 0.09375 and the numbers rise by 3, so ten of them
        // fit, from 3 to 30, the last at z = 0.9375.
        return {Vec(1.05, 0.0, 0.0),
                Vec(1.05, 0.0, 1.0),
                Vec(0.05, 0.0, 0.02),
                GridStep(kAxisZ),
                static_cast<double>(Document->GetScales() / 10),
                Vec(-90.0, 90.0, 0.0)};
    }
}

std::vector<TWaveletScene::AxisLabel> TWaveletScene::AxisLabels(int axis) const {
    if (!Document) {
        return {};
    }
    const AxisNumbering n = NumberingOf(axis);
    return AxisLabelPlaces(n.From[axis], n.To[axis], n.Step, n.NumberStep);
}

void TWaveletScene::RecordGridAndAxes() {
    const Vec origin(0.0, 0.0, 0.0);
    const Vec alongX(1.0, 0.0, 0.0);
    const Vec alongY(0.0, 1.0, 0.0);
    const Vec alongZ(0.0, 0.0, 1.0);

    NewList(GridList);
    const Vec grid = GridColour();
    Colour4(grid, 1.0);
    // One glBegin serves all four calls, because DrawGridLines emits bare vertices.
    glBegin(GL_LINES);
    // The back wall across and up, the floor along x and along z.
    DrawGridLines(origin, alongX, alongY, kAxisY, GridStep(kAxisY));
    DrawGridLines(origin, alongY, alongX, kAxisX, GridStep(kAxisX));
    DrawGridLines(origin, alongX, alongZ, kAxisZ, GridStep(kAxisZ));
    DrawGridLines(origin, alongZ, alongX, kAxisX, GridStep(kAxisX));
    glEnd();

    glPolygonMode(GL_FRONT, GL_FILL);
    if (PrintMode) {
        Colour4(Vec(0.0, 0.0, 0.0), 1.0);
    } else {
        Colour4(grid, kTextAlpha);
    }
    for (const int axis : {kAxisX, kAxisY, kAxisZ}) {
        const AxisNumbering n = NumberingOf(axis);
        DrawAxisLabels(n.From, n.To, n.Offset, axis, n.Step, n.NumberStep, n.Rotations,
                       kNumberTextScale);
    }
    DrawTitle("mS", Vec(0.9, 0.0, 1.15), Vec(-90.0, 0.0, 0.0));
    DrawTitle("Intensity", Vec(0.9, 1.1, 0.0), Vec(0.0, 0.0, 0.0));
    DrawTitle("Scale", Vec(1.15, 0.0, 0.6), Vec(-90.0, 90.0, 0.0));
    glEndList();
}

namespace {

// Turns by the angles of `rotations` (degrees about x, y and z) in the
// order z, y, x, each only when not 0.
void Turn(const Vec& rotations) {
    // OpenGL applies the last turn to the vertices first, so text with (-90, 90, 0) is laid flat
    // about x and then swung about y to run along the z axis.
    if (rotations.z != 0.0) {
        glRotated(rotations.z, 0.0, 0.0, 1.0);
    }
    if (rotations.y != 0.0) {
        glRotated(rotations.y, 0.0, 1.0, 0.0);
    }
    if (rotations.x != 0.0) {
        glRotated(rotations.x, 1.0, 0.0, 0.0);
    }
}

} // namespace

void TWaveletScene::DrawTitle(const char* title, const Vec& at, const Vec& rotations) {
    glPushMatrix();
    glTranslated(at.x, at.y, at.z);
    glScaled(kTitleTextScale, kTitleTextScale, kTitleTextScale);
    Turn(rotations);
    TextOutput("%s", title);
    glPopMatrix();
}

std::vector<double> TWaveletScene::GridLinePlaces(double from, double to, double step) {
    std::vector<double> places;
    // Written as a negation so that NaN is refused as well; a step of 0 would keep the loop below
    // from advancing.
    if (!(step > 0.0)) {
        return places;
    }
    double start = Floored(from, step);
    double end = Floored(to, step);
    // The places come out ascending even when `from` is the larger end: 0 to 1 and 1 to 0 with
    // step 0.25 both give 0, 0.25, 0.5, 0.75 and 1.
    if (start > end) {
        std::swap(start, end);
    }
    for (double v = start; NotPast(v, end, step); v += step) {
        places.push_back(v);
    }
    return places;
}

std::vector<TWaveletScene::AxisLabel>
TWaveletScene::AxisLabelPlaces(double from, double to, double step, double numberStep) {
    std::vector<AxisLabel> labels;
    const std::vector<double> places = GridLinePlaces(from, to, step);
    // With step 0.125 and numberStep 62.5, the place 0.125 gets 62.5, 0.25 gets 125, and 1.0 gets
    // 500.
    double number = numberStep;
    // No number at the first place (the origin).
    for (std::size_t i = 1; i < places.size(); ++i) {
        labels.push_back({places[i], number});
        number += numberStep;
    }
    return labels;
}

void TWaveletScene::DrawGridLines(const Vec& a, const Vec& b, const Vec& c, int axis, double step) {
    if (!(step > 0.0)) {
        return;
    }
    // The ends are rounded by the same step as the spacing, so with step 0.09375 a line meant to
    // reach 1 stops at 0.9375.
    Vec p = Floored(a, step);
    Vec q = Floored(b, step);
    for (const double v : GridLinePlaces(a[axis], c[axis], step)) {
        p[axis] = v;
        q[axis] = v;
        Vertex3(p);
        Vertex3(q);
    }
}

void TWaveletScene::DrawAxisLabels(const Vec& from, const Vec& to, const Vec& offset, int axis,
                                   double step, double numberStep, const Vec& rotations,
                                   double textScale) {
    if (!(step > 0.0)) {
        return;
    }
    // The rounding also moves the coordinates across the axis: the scale numbers start from x =
    // 1.05, which a step of 0.09375 lowers to 1.03125 before the offset of 0.05 is added.
    Vec position = Floored(from, step) + offset;
    for (const AxisLabel& label : AxisLabelPlaces(from[axis], to[axis], step, numberStep)) {
        position[axis] = offset[axis] + label.Place;
        glPushMatrix();
        glTranslated(position.x, position.y, position.z);
        glScaled(textScale, textScale, textScale);
        Turn(rotations);
        TextOutput("%3.f", label.Number);
        glPopMatrix();
    }
}

// The corners of each face run counter-clockwise seen from outside, which makes it a front face
// under OpenGL's default winding.
void TWaveletScene::DrawCube(double h) {
    glBegin(GL_QUADS);
    // +x, -x, +y, -y, +z, -z.
    glNormal3d(1.0, 0.0, 0.0);
    glVertex3d(h, -h, -h);
    glVertex3d(h, h, -h);
    glVertex3d(h, h, h);
    glVertex3d(h, -h, h);
    glNormal3d(-1.0, 0.0, 0.0);
    glVertex3d(-h, -h, -h);
    glVertex3d(-h, -h, h);
    glVertex3d(-h, h, h);
    glVertex3d(-h, h, -h);
    glNormal3d(0.0, 1.0, 0.0);
    glVertex3d(-h, h, -h);
    glVertex3d(-h, h, h);
    glVertex3d(h, h, h);
    glVertex3d(h, h, -h);
    glNormal3d(0.0, -1.0, 0.0);
    glVertex3d(-h, -h, -h);
    glVertex3d(h, -h, -h);
    glVertex3d(h, -h, h);
    glVertex3d(-h, -h, h);
    glNormal3d(0.0, 0.0, 1.0);
    glVertex3d(-h, -h, h);
    glVertex3d(h, -h, h);
    glVertex3d(h, h, h);
    glVertex3d(-h, h, h);
    glNormal3d(0.0, 0.0, -1.0);
    glVertex3d(-h, -h, -h);
    glVertex3d(-h, h, -h);
    glVertex3d(h, h, -h);
    glVertex3d(h, -h, -h);
    glEnd();
}

void TWaveletScene::RecordPlane(double f) {
    NewList(PlaneList);
    Colour4(PrintMode ? Vec(0.0, 0.0, 0.0) : kPlaneColour, kPlaneAlpha);
    glBegin(GL_QUADS);
    // Both windings, so the plane shows from either side.
    glVertex3d(f, 0.0, 0.0);
    glVertex3d(f, 1.0, 0.0);
    glVertex3d(f, 1.0, 1.0);
    glVertex3d(f, 0.0, 1.0);
    glVertex3d(f, 0.0, 1.0);
    glVertex3d(f, 1.0, 1.0);
    glVertex3d(f, 1.0, 0.0);
    glVertex3d(f, 0.0, 0.0);
    glEnd();
    glEndList();
}

void TWaveletScene::SetCutPosition(double f) {
    // Recording the plane needs the context; without it nothing changes, not even CutPosition.
    if (!MakeCurrent()) {
        return;
    }
    CutPosition = f;
    HasCut = true;
    RecordPlane(f);

    if (!Document) {
        return;
    }
    const int count = Document->GetSlantCount();
    const float* slant = Document->GetSlantData();
    const int start = Document->GetWindowStart();
    const int end = Document->GetWindowEnd();
    // The plane has already moved by now; without a usable window only the marker stays where it
    // was.
    if (count <= 0 || !slant || end <= start) {
        return;
    }
    // The window's sample nearest to the cut, the last one at the end; the
    // window may not reach past the trace.
    const double width = end - start;
    const int first = std::max(start, 0);
    const int last = std::min(end, count) - 1;
    // std::clamp below needs its lower limit not to exceed the upper one.
    if (last < first) {
        return;
    }
    // For the plane f spans the whole surface, but here it spans the window. With a window from
    // 100 to 200 in a trace of 400, f = 0.5 takes sample 150 and puts the cube at x = 0.375. At f
    // = 1 the height comes from sample 199, while x is 200 / 400 = 0.5.
    const int i = std::clamp(start + static_cast<int>(std::lround(f * width)), first, last);
    MarkerPosition = Vec((f * width + start) / count, kSlantTop - slant[i], kSlantDepth);
}

void TWaveletScene::Rotate(double angle, const Vec& axis) {
    RotationAngle = angle;
    RotationAxis = axis;
}

void TWaveletScene::RenderText(const std::string& text, const Vec& at, double angleAboutX,
                               double scale, double monochromeAlpha) {
    glPushMatrix();
    glTranslated(at.x, at.y, at.z);
    if (angleAboutX != 0.0) {
        glRotated(angleAboutX, 1.0, 0.0, 0.0);
    }
    glScaled(scale, scale, scale);
    if (PrintMode) {
        Colour4(Vec(0.0, 0.0, 0.0), monochromeAlpha);
    } else {
        Colour4(GridColour(), kTextAlpha);
    }
    TextOutput("%s", text.c_str());
    glPopMatrix();
}

void TWaveletScene::RenderBlock(double x, unsigned surfaceList) {
    glPushMatrix();
    // The transformations reach the vertices in reverse order: the box is first centred in x and z
    // and lowered by a quarter, then turned, then moved aside. At angle 0 the offsets of -0.625
    // and 0.625 leave a gap of 0.25 between the blocks.
    glTranslated(x, 0.0, 0.0);
    glRotated(RotationAngle, RotationAxis.x, RotationAxis.y, RotationAxis.z);
    glTranslated(-0.5, -0.25, -0.5);
    glPolygonMode(GL_FRONT, GL_FILL);
    if (MarkerPosition.x > 0.0 && CubeList != 0) {
        glPushMatrix();
        glTranslated(MarkerPosition.x, MarkerPosition.y, MarkerPosition.z);
        glCallList(CubeList);
        glPopMatrix();
    }
    glCallList(surfaceList);
    if (SlantList != 0) {
        glEnable(GL_LINE_SMOOTH);
        glCallList(SlantList);
        glDisable(GL_LINE_SMOOTH);
    }
    if (WindowList != 0) {
        glCallList(WindowList);
    }
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    // The plane comes after the surface so that it blends over it, and it writes no depth so that
    // the grid drawn next still shows behind it.
    glDepthMask(GL_FALSE);
    if (PlaneList != 0) {
        glCallList(PlaneList);
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    if (GridList != 0) {
        glCallList(GridList);
    }
    glPopMatrix();
}

bool TWaveletScene::Render() {
    // Each block starts again from the camera's view: SetupCamera leaves it
    // in the model-view matrix, and every block pushes and pops it.
    SetupCamera();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (Surface1List == 0 || !Document) {
        return false;
    }
    // The caption and labels are drawn outside the blocks' matrices, so they stay in place while
    // the blocks turn.
    RenderText(Caption, Vec(-1.1, 0.8, -0.5), 0.0, kCaptionTextScale, kTextAlpha);
    RenderBlock(-0.625, Surface1List);
    RenderText(Document->GetLabel1(), Vec(-0.8, -0.25, 0.75), -90.0, kLabelTextScale, 1.0);
    RenderBlock(0.625, Surface2List);
    RenderText(Document->GetLabel2(), Vec(0.5, -0.25, 0.75), -90.0, kLabelTextScale, 1.0);
    return true;
}
