/*
 * Draws the jaw-tracker frame, the sensor, the magnet region and the magnet positioner in two
 * side-by-side panes, and turns or zooms their cameras. Init sets the fixed OpenGL state and calls
 * Generate, which compiles the shapes into display lists; SetMagnetRegion compiles the two region
 * boxes separately. The setters store positions, the phase and camera points, and Render reads
 * them at the next repaint. Camera matrices go on the projection stack, so parts can reset the
 * model-view matrix freely. Making and deleting lists needs the scene's context to be current.
 */
#include "views/egn/CalibrationScene.h"

#include "model3d/Transform.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

constexpr GLfloat kBlack[] = {0.0f, 0.0f, 0.0f};
constexpr GLfloat kWhite[] = {1.0f, 1.0f, 1.0f};
constexpr GLfloat kColumnGrey[] = {0.8f, 0.8f, 0.8f};
constexpr GLfloat kSensorGrey[] = {0.7f, 0.7f, 0.7f};
constexpr GLfloat kGold[] = {1.0f, 0.82f, 0.0f};
// The positioners pass four components to glColor4fv because they are drawn while blending is on:
// alpha 1.0 keeps the moving one opaque, 0.3 lets the frame show through the target one. The
// three-component greys above go through glColor3fv, which sets alpha to 1.
constexpr GLfloat kMovingPositioner[] = {0.8f, 0.8f, 0.8f, 1.0f};
constexpr GLfloat kTargetPositioner[] = {0.8f, 0.8f, 0.8f, 0.3f};
constexpr GLfloat kRegionOutside[] = {1.0f, 0.0f, 0.0f, 0.3f};
constexpr GLfloat kRegionInside[] = {0.0f, 1.0f, 0.0f, 0.3f};

// Twenty sides give steps of 18 degrees.
constexpr int kCylinderSides = 20;
constexpr int kTorusSteps = 20;

// The pane cameras' field of view and depth range.
constexpr double kFieldOfView = 45.0;
constexpr double kNearPlane = 5.0;
constexpr double kFarPlane = 1000.0;
// Pane 1 starts at 0.9 of the half width, overlapping pane 0 by a tenth.
constexpr double kSecondPaneStart = 0.9;
// Zooming moves pane 1's camera by half the step of pane 0's.
constexpr double kSecondPaneZoom = 0.5;
// A drag never brings a camera closer to the up axis than this cosine.
constexpr double kUpAxisLimit = 0.995;
// The trackball sphere of the camera drags.
constexpr Vec kTrackballCentre{0.0, 90.0, 0.0};
constexpr double kTrackballRadius = 300.0;

// The screws sit this far up and forward of the clamps' centres (10 mm
// along the 45 degree diagonal, with the rounded square root the frame
// was measured with).
constexpr double kScrewOffset = 10.0 / 1.414;

// One list id: a new one when none was taken yet.
void NewList(unsigned& list) {
    // An id that is already held is kept, and glNewList then replaces its contents, so compiling
    // again does not use up further ids.
    if (list == 0) {
        list = glGenLists(1);
    }
}

// Needs the owning context to be current. The id is reset to 0, which the rest of the code reads
// as "no list", so a second call does nothing.
void DeleteList(unsigned& list) {
    if (list != 0) {
        glDeleteLists(list, 1);
        list = 0;
    }
}

void Vertex(const Vec& v) {
    glVertex3d(v.x, v.y, v.z);
}

// The list called at a placement: identity, translation, optional
// rotation (degrees about an axis).
void PlaceList(unsigned list, const Vec& at, double angle = 0.0, const Vec& axis = Vec()) {
    // Expects GL_MODELVIEW to be the current matrix mode. Loading the identity does not lose the
    // camera, because SetViewportCamera puts that on the projection matrix. The placement stays on
    // the matrix after the call.
    glLoadIdentity();
    glTranslated(at.x, at.y, at.z);
    if (angle != 0.0) {
        glRotated(angle, axis.x, axis.y, axis.z);
    }
    glCallList(list);
}

// A piece of a part, at an offset from the part's origin.
void PlacePiece(unsigned list, const Vec& at, double angle = 0.0, const Vec& axis = Vec()) {
    // The push and pop keep the part's own placement intact for its next piece. OpenGL applies the
    // last call first, so the piece is rotated about its own origin and then moved to its offset.
    glPushMatrix();
    glTranslated(at.x, at.y, at.z);
    if (angle != 0.0) {
        glRotated(angle, axis.x, axis.y, axis.z);
    }
    glCallList(list);
    glPopMatrix();
}

Vec EyeOf(const float (&point)[3]) {
    return Vec(point[0], point[1], point[2]);
}

// Camera points are kept as floats while the arithmetic runs in doubles, so a stored point is
// rounded to float precision.
void StorePoint(float (&point)[3], const Vec& v) {
    point[0] = static_cast<float>(v.x);
    point[1] = static_cast<float>(v.y);
    point[2] = static_cast<float>(v.z);
}

} // namespace

// ---- Drawing primitives ---------------------------------------------------------------------

void DrawBlock(const Vec& a, const Vec& b, bool goldTop) {
    glBegin(GL_QUADS);
    glNormal3d(0.0, 0.0, -1.0);
    Vertex({a.x, a.y, a.z});
    Vertex({a.x, b.y, a.z});
    Vertex({b.x, b.y, a.z});
    Vertex({b.x, a.y, a.z});
    glNormal3d(0.0, 0.0, 1.0);
    Vertex({a.x, a.y, b.z});
    Vertex({b.x, a.y, b.z});
    Vertex({b.x, b.y, b.z});
    Vertex({a.x, b.y, b.z});
    glNormal3d(-1.0, 0.0, 0.0);
    Vertex({a.x, a.y, a.z});
    Vertex({a.x, a.y, b.z});
    Vertex({a.x, b.y, b.z});
    Vertex({a.x, b.y, a.z});
    glNormal3d(1.0, 0.0, 0.0);
    Vertex({b.x, a.y, a.z});
    Vertex({b.x, b.y, a.z});
    Vertex({b.x, b.y, b.z});
    Vertex({b.x, a.y, b.z});
    glNormal3d(0.0, -1.0, 0.0);
    Vertex({a.x, a.y, a.z});
    Vertex({b.x, a.y, a.z});
    Vertex({b.x, a.y, b.z});
    Vertex({a.x, a.y, b.z});
    // A colour change is allowed between glBegin and glEnd and holds for the vertices that follow,
    // so the gold face has to be the last one.
    if (goldTop) {
        glColor3fv(kGold);
    }
    glNormal3d(0.0, 1.0, 0.0);
    Vertex({a.x, b.y, a.z});
    Vertex({a.x, b.y, b.z});
    Vertex({b.x, b.y, b.z});
    Vertex({b.x, b.y, a.z});
    glEnd();
}

void DrawCylinder(double radius, double height, bool caps) {
    const double step = 2.0 * kPi / kCylinderSides;
    glBegin(GL_QUAD_STRIP);
    // The loop runs to kCylinderSides inclusive: the 21st pair of vertices repeats the first at
    // 360 degrees and closes the wall. Angle 0 lies on +z, and the normals point straight out from
    // the y axis, which shades the wall as round.
    for (int i = 0; i <= kCylinderSides; ++i) {
        const double a = i * step;
        const double s = std::sin(a);
        const double c = std::cos(a);
        glNormal3d(s, 0.0, c);
        glVertex3d(radius * s, 0.0, radius * c);
        glVertex3d(radius * s, height, radius * c);
    }
    glEnd();
    if (!caps) {
        return;
    }
    glBegin(GL_TRIANGLE_FAN);
    glNormal3d(0.0, -1.0, 0.0);
    glVertex3d(0.0, 0.0, 0.0);
    for (int i = 0; i <= kCylinderSides; ++i) {
        const double a = i * step;
        glVertex3d(radius * std::sin(a), 0.0, radius * std::cos(a));
    }
    glEnd();
    glBegin(GL_TRIANGLE_FAN);
    glNormal3d(0.0, 1.0, 0.0);
    glVertex3d(0.0, height, 0.0);
    for (int i = 0; i <= kCylinderSides; ++i) {
        // The top rim is walked backwards, opposite to the bottom one, so that both caps have the
        // same winding when each is seen from outside.
        const double a = -i * step;
        glVertex3d(radius * std::sin(a), height, radius * std::cos(a));
    }
    glEnd();
}

void DrawTorusSection(double ringRadius, double tubeRadius, double sweep) {
    // Each pass draws one strip along the sweep, between two neighbouring lines around the tube;
    // twenty strips close the tube.
    for (int i = 0; i < kTorusSteps; ++i) {
        glBegin(GL_QUAD_STRIP);
        for (int j = 0; j < kTorusSteps; ++j) {
            // For a sweep of 90 degrees the stations lie 4.5 degrees apart and the last one, j =
            // 19, is at 85.5 degrees.
            const double theta = j * sweep / kTorusSteps;
            for (int k = 1; k >= 0; --k) {
                // The modulo joins the last strip to the first: i = 19 with k = 1 gives s = 0.5,
                // the same line as i = 0 with k = 0. The half step puts that line at 9 degrees
                // instead of 0.
                const double s = ((i + k) % kTorusSteps) + 0.5;
                const double phi = s * 2.0 * kPi / kTorusSteps;
                const double ring = ringRadius + tubeRadius * std::cos(phi);
                const double x = ring * std::cos(theta);
                const double y = ring * std::sin(theta);
                const double z = tubeRadius * std::sin(phi);
                // The normal points from the centre of the tube at this station to the surface
                // point, so the tube is shaded as round.
                const Vec normal =
                    Vec(x - ringRadius * std::cos(theta), y - ringRadius * std::sin(theta), z)
                        .Normalize();
                glNormal3d(normal.x, normal.y, normal.z);
                glVertex4f(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z),
                           1.0f);
            }
        }
        glEnd();
    }
}

// ---- Parts of the frame ---------------------------------------------------------------------

HorizontalTube::HorizontalTube() {
    StraightList = glGenLists(1);
    glNewList(StraightList, GL_COMPILE);
    glColor3fv(kBlack);
    DrawCylinder(3.0, 120.0, false);
    glEndList();
    CrossList = glGenLists(1);
    glNewList(CrossList, GL_COMPILE);
    glColor3fv(kBlack);
    DrawCylinder(3.0, 186.0, false);
    glEndList();
    BendList = glGenLists(1);
    glNewList(BendList, GL_COMPILE);
    glColor3fv(kBlack);
    DrawTorusSection(10.0, 3.0, kPi / 2.0);
    glEndList();
}

HorizontalTube::~HorizontalTube() {
    DeleteList(StraightList);
    DeleteList(CrossList);
    DeleteList(BendList);
}

// The legs are turned to run back along -z, from z = 1 to -119, and the cross tube runs from x =
// 93 to -93 at z = 10. The bends fill the corners: the right one leads from (102, 0, 0) to (92, 0,
// 10), where leg and cross tube meet it. These offsets depend on the lengths compiled in the
// constructor, so change them together.
void HorizontalTube::Render() {
    glLoadIdentity();
    glTranslated(Position.x, Position.y, Position.z);
    PlacePiece(StraightList, {-103.0, 0.0, 1.0}, -90.0, {1.0, 0.0, 0.0});
    PlacePiece(StraightList, {102.0, 0.0, 1.0}, -90.0, {1.0, 0.0, 0.0});
    PlacePiece(CrossList, {93.0, 0.0, 10.0}, 90.0, {0.0, 0.0, 1.0});
    // The left bend needs two rotations, which PlacePiece cannot take. The turn about x is applied
    // first and lays the arc flat, then the turn about y swings it to the left corner, from (-93,
    // 0, 10) to (-103, 0, 0).
    glPushMatrix();
    glTranslated(-93.0, 0.0, 0.0);
    glRotated(-90.0, 0.0, 1.0, 0.0);
    glRotated(90.0, 1.0, 0.0, 0.0);
    glCallList(BendList);
    glPopMatrix();
    PlacePiece(BendList, {92.0, 0.0, 0.0}, 90.0, {1.0, 0.0, 0.0});
}

Screw::Screw() {
    HeadList = glGenLists(1);
    glNewList(HeadList, GL_COMPILE);
    glColor3fv(kBlack);
    DrawCylinder(6.0, 4.0, true);
    glEndList();
    ShankList = glGenLists(1);
    glNewList(ShankList, GL_COMPILE);
    glColor3fv(kWhite);
    DrawCylinder(2.0, 10.0, false);
    glEndList();
}

Screw::~Screw() {
    DeleteList(HeadList);
    DeleteList(ShankList);
}

// The tilt is set before the pieces, so their offsets run along the tilted axis: the shank covers
// 0 to 10 and the head sits on its end, from 10 to 14.
void Screw::Render() {
    glLoadIdentity();
    glTranslated(Position.x, Position.y, Position.z);
    glRotated(45.0, 1.0, 0.0, 0.0);
    PlacePiece(HeadList, {0.0, 10.0, 0.0});
    PlacePiece(ShankList, {0.0, 0.0, 0.0});
}

MagnetPositioner::MagnetPositioner(float red, float green, float blue, float alpha) {
    // The colour is recorded in the lists when they are compiled, so another colour or
    // transparency needs a new object.
    const GLfloat colour[] = {red, green, blue, alpha};
    PostList = glGenLists(1);
    glNewList(PostList, GL_COMPILE);
    glColor4fv(colour);
    DrawCylinder(3.0, 72.0, true);
    glEndList();
    ArmList = glGenLists(1);
    glNewList(ArmList, GL_COMPILE);
    glColor4fv(colour);
    DrawCylinder(3.0, 25.0, true);
    glEndList();
    PinList = glGenLists(1);
    glNewList(PinList, GL_COMPILE);
    glColor4fv(colour);
    DrawCylinder(2.0, 6.0, false);
    glEndList();
    BarList = glGenLists(1);
    glNewList(BarList, GL_COMPILE);
    glColor4fv(colour);
    DrawBlock({-98.0, -3.0, -3.0}, {98.0, 3.0, 3.0}, false);
    glEndList();
}

MagnetPositioner::~MagnetPositioner() {
    DeleteList(PostList);
    DeleteList(ArmList);
    DeleteList(PinList);
    DeleteList(BarList);
}

// The turn about y comes before the pieces, so the whole positioner swings about its own origin,
// midway between the pins. The pins cover heights 0 to 6 and the posts 6 to 78; the bar, centred
// at 75 and 3 thick each way, ends flush with the post tops.
void MagnetPositioner::Render() {
    glLoadIdentity();
    glTranslated(Position.x, Position.y, Position.z);
    glRotated(Angle, 0.0, 1.0, 0.0);
    PlacePiece(PostList, {-98.0, 6.0, 0.0});
    PlacePiece(PinList, {-98.0, 0.0, 0.0});
    PlacePiece(PostList, {98.0, 6.0, 0.0});
    PlacePiece(PinList, {98.0, 0.0, 0.0});
    PlacePiece(ArmList, {0.0, 75.0, -25.0}, 90.0, {1.0, 0.0, 0.0});
    PlacePiece(BarList, {0.0, 75.0, 0.0});
}

// ---- The scene ------------------------------------------------------------------------------

TCalibrationScene::TCalibrationScene() {
    SetUpDirection(Vec(0.0, 1.0, 0.0));
    SetTrackball(kTrackballCentre, kTrackballRadius);
}

TCalibrationScene::~TCalibrationScene() {
    // Lists belong to the context: without one there is nothing to delete
    // (and the parts were never made).
    if (MakeCurrent()) {
        DeleteLists();
        DeleteParts();
    }
}

// The ids become 0, so Render skips the region boxes until SetMagnetRegion compiles them again.
void TCalibrationScene::DeleteLists() {
    for (unsigned* list :
         {&ColumnList, &BaseBarList, &TopBarList, &BaseBarEndList, &TopBarEndList, &RodList,
          &ClampList, &SensorList, &RegionOutsideList, &RegionInsideList}) {
        DeleteList(*list);
    }
}

// The parts' destructors delete display lists, so the context must be current here. The pointers
// are cleared because Render and the animation methods test them for null.
void TCalibrationScene::DeleteParts() {
    delete MovingPositioner;
    MovingPositioner = nullptr;
    delete TargetPositioner;
    TargetPositioner = nullptr;
    delete Tube;
    Tube = nullptr;
    for (Screw*& screw : Screws) {
        delete screw;
        screw = nullptr;
    }
}

// The rectangles hold x, y, width and height instead of four edges. A window 800 wide gives half =
// 400: pane 0 covers 0 to 400 and pane 1 starts at 360 with the same width.
bool TCalibrationScene::Resize(int width, int height) {
    const int half = width / 2;
    Panes[0].Set(0, 0, half, height);
    Panes[1].Set(static_cast<int>(half * kSecondPaneStart), 0, half, height);
    return true;
}

bool TCalibrationScene::Init() {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glCullFace(GL_BACK);
    glPolygonMode(GL_FRONT, GL_FILL);
    glEnable(GL_POLYGON_SMOOTH);
    glShadeModel(GL_SMOOTH);
    // The blend function is fixed here, but blending itself is switched on only around the
    // translucent parts in Render.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_LIGHTING);
    const GLfloat ambient[] = {0.2f, 0.2f, 0.2f, 1.0f};
    const GLfloat diffuse[] = {0.5f, 0.5f, 0.5f, 1.0f};
    const GLfloat specular[] = {1.0f, 1.0f, 1.0f, 1.0f};
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT1, GL_SPECULAR, specular);
    glClearColor(0.9f, 0.9f, 0.9f, 1.0f);
    Generate();
    return true;
}

void TCalibrationScene::Generate() {
    // Each list starts with its own colour, so the gold that DrawBlock leaves behind after the
    // sensor does not carry over into another list.
    const auto compile = [](unsigned& list, const GLfloat* colour, auto&& draw) {
        NewList(list);
        glNewList(list, GL_COMPILE);
        glColor3fv(colour);
        draw();
        glEndList();
    };
    compile(BaseBarList, kBlack, [] { DrawBlock({0.0, 0.0, 0.0}, {25.0, 18.0, -100.0}, false); });
    // The rounded ends are a hair lower than the bars they overlap. With equal heights, cap and
    // bar top would lie in one plane and compete in the depth test.
    compile(BaseBarEndList, kBlack, [] { DrawCylinder(12.5, 18.0 - 0.0001, true); });
    compile(TopBarList, kBlack, [] { DrawBlock({0.0, 0.0, 0.0}, {25.0, 5.0, -100.0}, false); });
    compile(TopBarEndList, kBlack, [] { DrawCylinder(12.5, 5.0 - 0.0001, true); });
    compile(RodList, kBlack, [] { DrawCylinder(3.0, 300.0, false); });
    compile(ClampList, kBlack, [] { DrawCylinder(12.5, 18.0, true); });
    compile(SensorList, kSensorGrey, [] { DrawBlock({-6.0, -3.0, -3.0}, {6.0, 3.0, 3.0}, true); });
    compile(ColumnList, kColumnGrey, [] { DrawCylinder(9.0, 110.0, false); });

    // A second Generate on the same context replaces the parts.
    DeleteParts();
    MovingPositioner = new MagnetPositioner(kMovingPositioner[0], kMovingPositioner[1],
                                            kMovingPositioner[2], kMovingPositioner[3]);
    TargetPositioner = new MagnetPositioner(kTargetPositioner[0], kTargetPositioner[1],
                                            kTargetPositioner[2], kTargetPositioner[3]);
    Tube = new HorizontalTube;
    // The tube and the screws stand at the clamps' height of 200 used in DrawFrame. Each clamp is
    // 18 long and reaches from 90.5 to 108.5 on its side, so its centre is at 99.5, the screws' x.
    // Moving a clamp means moving these too.
    Tube->SetPosition(Vec(0.0, 200.0, -10.0));
    Screws[0] = new Screw;
    Screws[0]->SetPosition(Vec(-99.5, 200.0 + kScrewOffset, -87.0 + kScrewOffset));
    Screws[1] = new Screw;
    Screws[1]->SetPosition(Vec(99.5, 200.0 + kScrewOffset, -87.0 + kScrewOffset));
}

// Leaves GL_PROJECTION as the matrix mode, so a caller must select GL_MODELVIEW before it places
// anything. A pane of height 0 gets aspect 1.0 to avoid a division by zero.
void TCalibrationScene::SetViewportCamera(int pane) {
    const OWL::TRect& p = Panes[PaneIndex(pane)];
    const float* eye = CameraEyes[PaneIndex(pane)];
    const float* target = CameraTargets[PaneIndex(pane)];
    const Vec& up = GetUpDirection();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glViewport(p.left, p.top, p.right, p.bottom);
    const double aspect = p.bottom > 0 ? static_cast<double>(p.right) / p.bottom : 1.0;
    gluPerspective(kFieldOfView, aspect, kNearPlane, kFarPlane);
    gluLookAt(eye[0], eye[1], eye[2], target[0], target[1], target[2], up.x, up.y, up.z);
}

// A base bar spans x = -115 to -90 and z = -12.5 to -112.5; the end cylinders, of radius 12.5, are
// centred on its short edges at x = -102.5 and round them off. The top bars repeat this at height
// 128. The clamps are turned 90 degrees about z, which lays them along -x from the given point.
void TCalibrationScene::DrawFrame() {
    const Vec zAxis(0.0, 0.0, 1.0);
    PlaceList(BaseBarList, {-115.0, 0.0, -12.5});
    PlaceList(BaseBarEndList, {-102.5, 0.0, -12.5});
    PlaceList(BaseBarEndList, {-102.5, 0.0, -112.5});
    PlaceList(RodList, {-95.0, 0.1, -87.0});
    PlaceList(ClampList, {-90.5, 200.0, -87.0}, 90.0, zAxis);
    PlaceList(BaseBarList, {90.0, 0.0, -12.5});
    PlaceList(BaseBarEndList, {102.5, 0.0, -12.5});
    PlaceList(BaseBarEndList, {102.5, 0.0, -112.5});
    PlaceList(TopBarList, {-115.0, 128.0, -12.5});
    PlaceList(TopBarEndList, {-102.5, 128.0, -12.5});
    PlaceList(TopBarEndList, {-102.5, 128.0, -112.5});
    PlaceList(TopBarList, {90.0, 128.0, -12.5});
    PlaceList(TopBarEndList, {102.5, 128.0, -12.5});
    PlaceList(TopBarEndList, {102.5, 128.0, -112.5});
    PlaceList(RodList, {95.0, 0.1, -87.0});
    PlaceList(ClampList, {108.5, 200.0, -87.0}, 90.0, zAxis);
}

bool TCalibrationScene::Render() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const GLfloat materialAmbient[] = {0.3f, 0.3f, 0.3f, 1.0f};
    const GLfloat materialDiffuse[] = {0.6f, 0.6f, 0.6f, 1.0f};
    const GLfloat shinySpecular[] = {0.9f, 0.9f, 0.9f, 1.0f};
    const GLfloat dullSpecular[] = {0.2f, 0.2f, 0.2f, 1.0f};
    const GLfloat overheadLight[] = {0.0f, 500.0f, -200.0f, 1.0f};
    for (int pane = 0; pane < 2; ++pane) {
        SetViewportCamera(pane);
        // A fourth component of 0 makes this a directional light shining from the eye's direction;
        // the overhead light has 1 and so is a light at a point.
        const GLfloat eyeLight[] = {CameraEyes[pane][0], CameraEyes[pane][1], CameraEyes[pane][2],
                                    0.0f};
        glLightfv(GL_LIGHT0, GL_POSITION, eyeLight);
        glLightfv(GL_LIGHT1, GL_POSITION, overheadLight);
        glEnable(GL_LIGHT0);
        glEnable(GL_LIGHT1);
        // The tracked properties are chosen before GL_COLOR_MATERIAL is enabled. From then on the
        // glColor calls in the lists set ambient and diffuse, while specular and shininess still
        // come from glMaterial.
        glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, materialAmbient);
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, materialDiffuse);
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, shinySpecular);
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 40.0f);
        glEnable(GL_COLOR_MATERIAL);
        glMatrixMode(GL_MODELVIEW);

        DrawFrame();
        if (Tube) {
            Tube->Render();
        }
        for (Screw* screw : Screws) {
            if (screw) {
                screw->Render();
            }
        }
        PlaceList(SensorList, SensorPosition + FieldCentre);

        // The columns get a duller surface than the rest; the shiny values are restored afterwards
        // for the parts still to come.
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, dullSpecular);
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 10.0f);
        // A column of 110 standing at 18 ends at 128, so it fills the gap between the top of a
        // base bar and the underside of a top bar.
        PlaceList(ColumnList, {-102.5, 18.0, -10.5});
        PlaceList(ColumnList, {-102.5, 18.0, -114.5});
        PlaceList(ColumnList, {102.5, 18.0, -10.5});
        PlaceList(ColumnList, {102.5, 18.0, -114.5});
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, shinySpecular);
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 40.0f);

        // The translucent parts come after the opaque ones so that they mix with a frame already
        // in the colour buffer. Blending goes off again before the next pane draws its opaque
        // parts.
        glEnable(GL_BLEND);
        // Before the region is given its lists do not exist: nothing to show.
        const unsigned region = IsSensorInRegion() ? RegionInsideList : RegionOutsideList;
        if (ShowMagnetRegion && region != 0) {
            PlaceList(region, FieldCentre);
        }
        if (ShownPositioner == MovingPositionerShown && MovingPositioner) {
            MovingPositioner->Render();
        } else if (ShownPositioner == TargetPositionerShown && TargetPositioner) {
            TargetPositioner->Render();
        }
        glDisable(GL_BLEND);
    }
    return true;
}

// The region's colour needs no update here, since Render tests the sensor against the region on
// each repaint.
void TCalibrationScene::Animate(const Vec& position, const Vec&) {
    SensorPosition = position;
}

// The corners are stored before the context is tried, so IsSensorInRegion works with the new
// region even if the boxes cannot be compiled. Both colours are compiled at once, so a sensor
// crossing the border only makes Render pick the other list.
void TCalibrationScene::SetMagnetRegion(const Vec& low, const Vec& high) {
    RegionLow = low;
    RegionHigh = high;
    if (!MakeCurrent()) {
        return;
    }
    const auto compile = [&](unsigned& list, const GLfloat* colour) {
        DeleteList(list);
        list = glGenLists(1);
        glNewList(list, GL_COMPILE);
        glColor4fv(colour);
        DrawBlock(low, high, false);
        glEndList();
    };
    compile(RegionOutsideList, kRegionOutside);
    compile(RegionInsideList, kRegionInside);
}

// A sensor exactly on a face counts as inside. The corners must be ordered on each axis: if low
// exceeds high on one of them, no position on that axis passes.
bool TCalibrationScene::IsSensorInRegion() const {
    for (int axis = 0; axis < 3; ++axis) {
        if (SensorPosition[axis] < RegionLow[axis] || SensorPosition[axis] > RegionHigh[axis]) {
            return false;
        }
    }
    return true;
}

// Phases other than 0 and 4 just store the number. Without the parts the number is still stored,
// but no positioner is placed.
void TCalibrationScene::SetAnimationPhase(int phase) {
    AnimationPhase = phase;
    if (phase == 0 && MovingPositioner) {
        MovingPositioner->SetPosition(KeyPositions[0]);
        MovingPositioner->SetAngle(PositionerStartAngle);
    } else if (phase == 4 && TargetPositioner) {
        TargetPositioner->SetPosition(KeyPositions[3]);
    }
}

void TCalibrationScene::AnimatePhase(double fraction) {
    if (!MovingPositioner) {
        return;
    }
    // Positions are worked out from the fixed key points, not from the last position, so skipped
    // or uneven steps add no drift. Halfway through phase 1 the positioner is at (35, 64, 88). The
    // fraction is not clamped, and a phase ends exactly on its key point only with 1.
    const auto between = [fraction](const Vec& from, const Vec& to) {
        return from + (to - from) * fraction;
    };
    switch (AnimationPhase) {
    case 1:
        MovingPositioner->SetPosition(between(KeyPositions[0], KeyPositions[1]));
        break;
    case 2:
        // With the start angle of -30, a fraction of 0.25 gives -22.5 degrees.
        MovingPositioner->SetAngle(PositionerStartAngle + fraction * (0.0 - PositionerStartAngle));
        break;
    case 3:
        MovingPositioner->SetPosition(between(KeyPositions[1], KeyPositions[2]));
        // Sets the final angle again, so no tilt remains if phase 2 stopped short of a fraction of
        // 1.
        MovingPositioner->SetAngle(0.0);
        break;
    case 4:
        MovingPositioner->SetPosition(between(KeyPositions[2], KeyPositions[3]));
        break;
    default:
        break;
    }
}

// From the starting cameras, delta = 100 takes pane 0 from about 423 to 523, which is cut to 500,
// and pane 1 from about 405 to 455. Once one pane reaches a limit the other can still move, so
// zooming back need not restore the earlier pair of distances.
void TCalibrationScene::ZoomCameras(double delta) {
    for (int pane = 0; pane < 2; ++pane) {
        const double step = pane == 0 ? delta : delta * kSecondPaneZoom;
        const Vec eye = EyeOf(CameraEyes[pane]);
        const Vec target = EyeOf(CameraTargets[pane]);
        const Vec v = eye - target;
        const double squared = v.Dot(v);
        double distance = squared > 0.0 ? std::sqrt(squared) : squared;
        distance += step;
        // Written as a negated comparison so that a distance that is not a number also falls back
        // to the minimum.
        if (!(distance >= MinCameraDistance)) {
            distance = MinCameraDistance;
        } else if (distance > MaxCameraDistance) {
            distance = MaxCameraDistance;
        }
        StorePoint(CameraEyes[pane], target + v.Normalize() * distance);
    }
}

Vec TCalibrationScene::GetCameraEye(int pane) const {
    return EyeOf(CameraEyes[PaneIndex(pane)]);
}

Vec TCalibrationScene::GetCameraTarget(int pane) const {
    return EyeOf(CameraTargets[PaneIndex(pane)]);
}

void TCalibrationScene::SetCameraEye(int pane, const Vec& eye) {
    StorePoint(CameraEyes[PaneIndex(pane)], eye);
}

void TCalibrationScene::UpdateTrackball(OWL::TPoint& from, OWL::TPoint& to) {
    if (!MakeCurrent() || from == to) {
        return;
    }
    // The left half of the window belongs to pane 0, even where pane 1
    // overlaps it.
    const OWL::TRect& first = Panes[0];
    const bool inFirst =
        from.x >= 0 && from.x < first.right && from.y >= 0 && from.y < first.bottom;
    const int pane = inFirst ? 0 : 1;
    SetViewportCamera(pane);
    // The camera sits on the projection matrix; the model-view matrix
    // still holds the last placement of a frame, which would shift every
    // point taken back from the window.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const OWL::TRect& p = Panes[pane];
    const int cx = p.right / 2;
    const int cy = p.bottom / 2;
    Vec nearCentre;
    Vec farCentre;
    if (!InverseTransform(Vec(cx, cy, 0.0), nearCentre) ||
        !InverseTransform(Vec(cx, cy, 1.0), farCentre)) {
        return;
    }
    // Both drag points are cast along this one direction instead of along their own perspective
    // rays, so the two hits differ only through their starting points on the near plane.
    const Vec direction = (farCentre - nearCentre).Normalize();
    const auto hitOf = [&](const OWL::TPoint& point, Vec& hit) {
        Vec onNearPlane;
        // Window rows count downwards and OpenGL rows upwards, hence the subtraction from the
        // pane's height.
        return InverseTransform(Vec(point.x, p.bottom - point.y, 0.0), onNearPlane) &&
               IntersectTrackball(onNearPlane, direction, hit);
    };
    Vec hit1;
    Vec hit2;
    // A drag with either end off the trackball leaves the camera as it was.
    if (!hitOf(from, hit1) || !hitOf(to, hit2)) {
        return;
    }
    Vec eye = EyeOf(CameraEyes[pane]);
    if (TurnEye(hit1, hit2, TrackballCentre, EyeOf(CameraTargets[pane]), GetUpDirection(), eye)) {
        StorePoint(CameraEyes[pane], eye);
    }
}

bool TCalibrationScene::TurnEye(const Vec& hit1, const Vec& hit2, const Vec& centre,
                                const Vec& target, const Vec& up, Vec& eye) {
    const Vec m = (hit1 - centre).Normalize();
    const Vec n = (hit2 - centre).Normalize();
    Vec axis = m.Cross(n);
    // For two unit vectors the length of the cross product is the sine of the angle between them:
    // radii 30 degrees apart give 0.5.
    const double s = axis.Length();
    // Both hits on one radius give no axis to turn about: the drag is
    // ignored rather than filling the camera with NaN.
    if (!(s > 0.0) || !std::isfinite(s)) {
        return false;
    }
    axis = axis * (1.0 / s);
    // Rounding can push the sine slightly above 1, where asin would return NaN, hence the cap.
    double angle = std::asin(std::min(s, 1.0));
    if (m.Dot(n) < 0.0) {
        angle += kPi / 2.0;
    }
    const Transform4 turn(axis, -angle, target);
    const Vec turned = (turn * Vec4(eye, 1.0)).XYZ();
    // This cosine compares the new line of sight with the up axis; the absolute value covers
    // looking from above and from below. The limit of 0.995 stops the eye about 5.7 degrees short
    // of the axis, since gluLookAt cannot build a view when both directions coincide.
    const double alongUp = (turned - target).Normalize().Dot(up.Normalize());
    if (!std::isfinite(alongUp) || std::fabs(alongUp) >= kUpAxisLimit) {
        return false;
    }
    // The eye is written only after the checks have passed, so a refused turn leaves the caller's
    // value untouched.
    eye = turned;
    return true;
}
