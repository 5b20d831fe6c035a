#include "views/mastication/ACP3DScene.h"

#include "docview/DisplaySettings.h"
#include "docview/EGN3DScene.h"
#include "model3d/ModelObject.h"
#include "views/mastication/ACP3DDocument.h"
#include "views/mastication/analysis/MasticationDocument.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace {

// Scene units per millimetre: one unit is 20 mm.
constexpr float kSceneScale = 0.05f;
// Grid step (1 mm) and half the length of an axis tick.
constexpr float kGridStep = 0.05f;
constexpr float kTickHalf = 0.02f;
// Colour table entries of the axes and of the two halves of the path.
constexpr int kLateralAxisColour = 3;
constexpr int kVerticalAxisColour = 1;
constexpr int kAntPostAxisColour = 0;
constexpr int kOpeningColour = 24;
constexpr int kClosingColour = 25;
// Half the length of the direction lines, in scene units.
constexpr double kDirectionLength = 0.5;

Vec ColourOf(const OWL::TColor& colour) {
    return Vec(colour.Red() / 255.0, colour.Green() / 255.0, colour.Blue() / 255.0);
}

void Point(const Vec& v) {
    glVertex3d(v.x, v.y, v.z);
}

void Line(const Vec& a, const Vec& b) {
    Point(a);
    Point(b);
}

// The grid index of a coordinate, snapped down to a multiple of the step.
long Snap(double v) {
    return std::lround(std::floor(v / kGridStep + 1e-6));
}

// The axis (0 x, 1 y, 2 z) in which two corners differ.
int AxisBetween(const Vec& a, const Vec& b) {
    for (int axis = 0; axis < 3; ++axis) {
        if (a[axis] != b[axis]) {
            return axis;
        }
    }
    return 0;
}

Vec Snapped(Vec v) {
    for (int axis = 0; axis < 3; ++axis) {
        v[axis] = Snap(v[axis]) * static_cast<double>(kGridStep);
    }
    return v;
}

// One grid wall through corner p and the corners q and r: lines parallel
// to p-q at every step from p to r, and lines parallel to p-r at every
// step from p to q, all ends snapped down to the grid.
void Wall(const Vec& p, const Vec& q, const Vec& r) {
    auto family = [](const Vec& from, const Vec& along, const Vec& across) {
        const int axis = AxisBetween(from, across);
        long first = Snap(from[axis]);
        long last = Snap(across[axis]);
        if (first > last) {
            std::swap(first, last);
        }
        for (long i = first; i <= last; ++i) {
            Vec a = from;
            Vec b = along;
            a[axis] = i * static_cast<double>(kGridStep);
            b[axis] = a[axis];
            Line(Snapped(a), Snapped(b));
        }
    };
    family(p, q, r);
    family(p, r, q);
}

// An axis from a to b along coordinate k with a tick across coordinate
// `across` at every grid step: from the step at or toward zero from a's
// end, up to b's end rounded away from zero (excluded).
void AxisWithTicks(const Vec& a, const Vec& b, int k, int across) {
    Line(a, b);
    double first = kGridStep * std::trunc(a[k] / kGridStep);
    const double q = b[k] / kGridStep;
    double last = kGridStep * (q >= 0.0 ? std::ceil(q) : std::floor(q));
    if (first > last) {
        std::swap(first, last);
    }
    const long steps = std::lround((last - first) / kGridStep);
    for (long i = 0; i < steps; ++i) {
        Vec p = a;
        p[k] = first + i * static_cast<double>(kGridStep);
        Vec from = p;
        Vec to = p;
        from[across] -= kTickHalf;
        to[across] += kTickHalf;
        Line(from, to);
    }
}

} // namespace

TACPScene::TACPScene() {
    SetEyePoint(Vec(4.0, 3.0, 4.0));
    SetLookAt(Vec(0.0, -0.25, 0.0));
    SetUpDirection(Vec(0.0, 1.0, 0.0));
}

TACPScene::~TACPScene() {
    if (MakeCurrent()) {
        DeleteLists();
    }
}

void TACPScene::DeleteLists() {
    for (unsigned* list : {&PathList, &FrameList, &OpeningList, &ClosingList}) {
        if (*list != 0) {
            glDeleteLists(*list, 1);
            *list = 0;
        }
    }
}

bool TACPScene::Resize(int, int) {
    return true;
}

bool TACPScene::Init() {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT);
    glEnable(GL_COLOR_MATERIAL);
    SetSceneBackdrop(PrintMode, ColourOf(GetBackgroundColor()));
    Generate();
    return true;
}

void TACPScene::UseColour(int entry) const {
    Vec colour = ColourOf(GlobalGraphColors()[entry]);
    if (PrintMode) {
        CheckColor(colour);
    }
    glColor3d(colour.x, colour.y, colour.z);
}

void TACPScene::Generate() {
    for (unsigned* list : {&PathList, &FrameList, &OpeningList, &ClosingList}) {
        if (*list == 0) {
            *list = glGenLists(1);
        }
    }
    const Vec low = Document ? Document->GetMinCorner() * kSceneScale : Vec();
    const Vec high = Document ? Document->GetMaxCorner() * kSceneScale : Vec();
    Frame.xmin = static_cast<float>(low.x - 0.5);
    Frame.xmax = static_cast<float>(high.x + 0.5);
    Frame.ybot = static_cast<float>(-high.y - 0.25);
    Frame.zback = static_cast<float>(-high.z - 0.5);
    RecordFrame(low, high);
    Vec first;
    Vec last;
    RecordPath(first, last);
    TMasticationDocument* analysis = Document ? Document->GetAnalysis() : nullptr;
    const bool directions = analysis && Document->HasPath();
    RecordDirection(OpeningList, first, directions ? analysis->OpeningDirection() : Vec());
    RecordDirection(ClosingList, last, directions ? analysis->ClosingDirection() : Vec());
}

void TACPScene::RecordFrame(const Vec& m, const Vec& M) {
    const double xmin = Frame.xmin;
    const double xmax = Frame.xmax;
    const double ybot = Frame.ybot;
    const double zback = Frame.zback;
    const double zfront = 0.5;
    const Vec corner(xmin, ybot, zback);
    const Vec lateral(xmax, ybot, zback);
    const Vec top(xmin, 0.0, zback);
    const Vec front(xmin, ybot, zfront);

    glNewList(FrameList, GL_COMPILE);
    glBegin(GL_LINES);
    glColor3d(0.5, 0.5, 0.5);
    Wall(corner, lateral, top);
    Wall(corner, front, top);
    Wall(corner, lateral, front);

    const double onBack = zback + 0.001;
    UseColour(kLateralAxisColour);
    AxisWithTicks(Vec(m.x, 0.0, 0.0), Vec(M.x, 0.0, 0.0), 0, 2);
    Line(Vec(m.x, ybot, 0.0), Vec(M.x, ybot, 0.0));
    Line(Vec(m.x, 0.0, onBack), Vec(M.x, 0.0, onBack));

    UseColour(kVerticalAxisColour);
    AxisWithTicks(Vec(0.0, -m.y, 0.0), Vec(0.0, -M.y, 0.0), 1, 0);
    Line(Vec(xmin + 0.001, -m.y, 0.0), Vec(xmin + 0.001, -M.y, 0.0));
    Line(Vec(0.0, -m.y, onBack), Vec(0.0, -M.y, onBack));

    UseColour(kAntPostAxisColour);
    AxisWithTicks(Vec(0.0, 0.0, -m.z), Vec(0.0, 0.0, -M.z), 2, 0);
    Line(Vec(xmin, 0.0, -m.z), Vec(xmin, 0.0, -M.z));
    Line(Vec(0.0, ybot, -m.z), Vec(0.0, ybot, -M.z));
    glEnd();
    glEndList();
}

void TACPScene::RecordPath(Vec& first, Vec& last) {
    glNewList(PathList, GL_COMPILE);
    TModelObject* object = Document && Document->HasPath() ? Document->GetObjectA(0) : nullptr;
    const PolygonList* polygons = object ? object->GetPolygonList() : nullptr;
    if (polygons && !polygons->empty()) {
        const TPolygon& path = *polygons->front();
        const int count = path.VertexCount();
        // The path itself, then its shadows on the back wall, the floor
        // and the side wall.
        for (int strip = 0; strip < 4; ++strip) {
            UseColour(kOpeningColour);
            glBegin(GL_LINE_STRIP);
            for (int i = 0; i < count; ++i) {
                Vec p = path.GetVertex(i)->Position.XYZ() * kSceneScale;
                if (strip == 1) {
                    p.z = Frame.zback;
                } else if (strip == 2) {
                    p.y = Frame.ybot;
                } else if (strip == 3) {
                    p.x = Frame.xmin;
                }
                Point(p);
                if (strip == 0 && i == 1) {
                    first = p;
                }
                if (strip == 0 && i == count - 2) {
                    last = p;
                }
                if (i == count / 2) {
                    UseColour(kClosingColour);
                }
            }
            glEnd();
        }
    }
    glEndList();
}

void TACPScene::RecordDirection(unsigned list, const Vec& from, const Vec& direction) {
    glNewList(list, GL_COMPILE);
    if (direction != Vec()) {
        const Vec d = direction * kDirectionLength;
        glColor3d(1.0, 0.0, 1.0);
        glBegin(GL_LINES);
        Line(from, Vec(d.x, -d.y, -d.z));
        glEnd();
    }
    glEndList();
}

bool TACPScene::Render() {
    SetupCamera();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glCallList(FrameList);
    glCallList(OpeningList);
    glCallList(ClosingList);
    glEnable(GL_LINE_SMOOTH);
    glCallList(PathList);
    glDisable(GL_LINE_SMOOTH);
    return true;
}
