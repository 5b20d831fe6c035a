/*
 * Draws the model from compiled OpenGL display lists and derives the jaw's placement from the last
 * position and rotation handed in. Init sets the fixed GL state and calls Generate, which rebuilds
 * the EMG bars, works out ModelScale and compiles the model objects with that scale already in
 * their vertices. Render replays the lists and applies the matrix from ComputeJawMotion to the
 * lower parts only. Lists and jaw matrix must share the same ModelScale, and the GL calls need the
 * scene's context to be current.
 */
#include "views/egn/SkullScene.h"

#include "docview/DisplaySettings.h"
#include "model3d/ModelObject.h"
#include "platform/owl/GdiObjects.h"
#include "views/egn/SkullDocument.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kDegrees = 180.0 / std::numbers::pi;

// Objects of the skull models.
constexpr int kSkullObject = 0;
constexpr int kUpperTeethObject = 1;
constexpr int kLowerTeethObject = 2;
constexpr int kMandibleObject = 3;
constexpr int kMagnetObject = 4;

// The condyles travel at most this fraction of the widest opening; the
// exponent makes them reach 80 % of it at half opening.
constexpr double kCondyleTravel = -0.15;
// The closed jaw sits this far above the model's mandible (mm).
constexpr double kJawLift = 2.0;

constexpr float kLabelScale = 0.045f;
constexpr double kHingeLineHalfLength = 0.5;

// Below this a lever or axis counts as having no length.
constexpr double kTinyLength = 1e-9;

// Turns NaN and infinities into 0. ComputeJawMotion filters its inputs through this, since one
// such value would spread through the matrix products and spoil the whole placement.
double Finite(double value) {
    return std::isfinite(value) ? value : 0.0;
}

Vec Finite(const Vec& v) {
    return Vec(Finite(v.x), Finite(v.y), Finite(v.z));
}

void MultiplyMatrix(const TSkullMatrix& matrix) {
    glMultMatrixd(matrix.m.data());
}

} // namespace

// ---- TSkullMatrix ------------------------------------------------------------------------

Vec TSkullMatrix::Apply(const Vec& p) const {
    const auto& a = *this;
    return Vec(a(0, 0) * p.x + a(0, 1) * p.y + a(0, 2) * p.z + a(0, 3),
               a(1, 0) * p.x + a(1, 1) * p.y + a(1, 2) * p.z + a(1, 3),
               a(2, 0) * p.x + a(2, 1) * p.y + a(2, 2) * p.z + a(2, 3));
}

TSkullMatrix TSkullMatrix::operator*(const TSkullMatrix& other) const {
    TSkullMatrix result;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) {
                sum += (*this)(row, k) * other(k, column);
            }
            result.m[column * 4 + row] = sum;
        }
    }
    return result;
}

TSkullMatrix TSkullMatrix::Translation(const Vec& by) {
    TSkullMatrix result;
    result.m[12] = by.x;
    result.m[13] = by.y;
    result.m[14] = by.z;
    return result;
}

TSkullMatrix TSkullMatrix::Rotation(double degrees, const Vec& axis) {
    TSkullMatrix result;
    const double length = axis.Length();
    // Negated comparison, so that a NaN length also yields the identity instead of being divided
    // by.
    if (!(length > kTinyLength) || !std::isfinite(degrees)) {
        return result;
    }
    const Vec u = axis / length;
    const double angle = degrees / kDegrees;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double t = 1.0 - c;
    // The axis-angle formula, row by row. For 90 degrees about (0, 1, 0), c is 0 and s is 1, so
    // the rows are (0, 0, 1), (0, 1, 0) and (-1, 0, 0), and the point (0, 0, 1) goes to (1, 0, 0):
    // a positive turn about the vertical carries the front towards +x.
    const double rows[3][3] = {
        {u.x * u.x * t + c, u.x * u.y * t - u.z * s, u.x * u.z * t + u.y * s},
        {u.y * u.x * t + u.z * s, u.y * u.y * t + c, u.y * u.z * t - u.x * s},
        {u.x * u.z * t - u.y * s, u.y * u.z * t + u.x * s, u.z * u.z * t + c},
    };
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            result.m[column * 4 + row] = rows[row][column];
        }
    }
    return result;
}

bool TSkullMatrix::IsFinite() const {
    return std::all_of(m.begin(), m.end(), [](double v) { return std::isfinite(v); });
}

// ---- TOGL_EMGIndicator ------------------------------------------------------------------

TOGL_EMGIndicator::TOGL_EMGIndicator(Vec& position, const char* label, OWL::TColor colour,
                                     float maximum, int steps)
    : Position(position), Red(colour.Red() / 255.0), Green(colour.Green() / 255.0),
      Blue(colour.Blue() / 255.0), Label(label ? label : ""),
      LabelPosition(position - Vec(kWidth, 2.0 * kWidth, 0.0)), Maximum(maximum),
      Steps(std::clamp(steps, 1, kMaxSteps)) {
    glColor3d(Red, Green, Blue);
    for (int i = 0; i < Steps; ++i) {
        // glGenLists returns 0 when it cannot supply a name. The slot then stays 0, and Render and
        // the destructor pass over it.
        StepLists[i] = glGenLists(1);
        if (StepLists[i] != 0) {
            glNewList(StepLists[i], GL_COMPILE);
            DrawIndicatorBox(Position, TopCornerFor(i));
            glEndList();
        }
    }
    OutlineList = glGenLists(1);
    if (OutlineList != 0) {
        glNewList(OutlineList, GL_COMPILE);
        DrawIndicatorBox(Position, TopCornerFor(Steps));
        glEndList();
    }
}

TOGL_EMGIndicator::~TOGL_EMGIndicator() {
    if (OutlineList != 0) {
        glDeleteLists(OutlineList, 1);
    }
    for (int i = 0; i < Steps; ++i) {
        if (StepLists[i] != 0) {
            glDeleteLists(StepLists[i], 1);
        }
    }
}

// Each step adds half a bar width, 0.015. The box for n = 0 is already one step high, so a level
// of 0 still shows 0.015, and the outline of a ten-step bar is 11 * 0.015 = 0.165 high.
Vec TOGL_EMGIndicator::TopCornerFor(int n) const {
    const double h = kWidth / 2.0;
    return Position + Vec(kWidth, h * (n + 1), -kWidth);
}

// With ten steps and a maximum of 1, a level of 0.5 gives 5.5 and so 5 steps, while 0.95 gives
// 10.45 and so all 10. A zero maximum counts as an empty bar, and so does a NaN quotient.
int TOGL_EMGIndicator::StepsFor(float level) const {
    const double quotient =
        Maximum != 0.0f ? static_cast<double>(level) / Maximum * (Steps + 1) : 0.0;
    if (!(quotient > 0.0)) {
        return 0;
    }
    // The cap is applied while the value is still a double, because converting one beyond the
    // range of int is undefined.
    return static_cast<int>(std::min<double>(Steps, std::trunc(quotient)));
}

void TOGL_EMGIndicator::Render(unsigned int mode) {
    const int n = StepsFor(Level);
    glColor3d(Red, Green, Blue);
    // StepLists holds entries only for 0 to Steps - 1. The full bar has the same shape as the
    // outline, so that list serves as the top step and the index stays in range.
    const unsigned list = n >= Steps ? OutlineList : StepLists[n];
    if (list != 0) {
        glCallList(list);
    }
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    if (OutlineList != 0) {
        glCallList(OutlineList);
    }
    // The outline has just put the front faces into line mode. Without this reset the next bar,
    // and the skull in the next frame, would be drawn as wire frames even when shaded, because the
    // scene's Render does not set the polygon mode itself.
    glPolygonMode(GL_FRONT, mode);
}

void TOGL_EMGIndicator::DrawIndicatorBox(const Vec& a, const Vec& b) {
    // TopCornerFor returns a corner with a smaller z than Position, so the corners are sorted per
    // axis first. Unsorted, the winding would reverse and the computed normals would point into
    // the box.
    const Vec lo(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
    const Vec hi(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
    // The eight corners; each face lists its corners counter-clockwise seen
    // from outside, and its normal is the cross product of two edges.
    const Vec c[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z},
                      {lo.x, hi.y, lo.z}, {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z},
                      {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    const int faces[6][4] = {{4, 5, 6, 7}, {1, 0, 3, 2}, {0, 4, 7, 3},
                             {5, 1, 2, 6}, {7, 6, 2, 3}, {0, 1, 5, 4}};
    glBegin(GL_QUADS);
    for (const auto& face : faces) {
        const Vec n = (c[face[1]] - c[face[0]]).Cross(c[face[2]] - c[face[1]]).Normalize();
        glNormal3d(n.x, n.y, n.z);
        for (int corner : face) {
            glVertex3d(c[corner].x, c[corner].y, c[corner].z);
        }
    }
    glEnd();
}

// ---- TSkullScene ---------------------------------------------------------------------------

const Vec TSkullScene::IndicatorPositions[kNumIndicators] = {
    {-0.45, 0.15, 0.0}, {-0.4, -0.15, 0.0}, {0.4, -0.15, 0.0}, {0.45, 0.15, 0.0},
    {-0.3, -0.3, 0.0},  {-0.2, -0.6, 0.0},  {0.2, -0.6, 0.0},  {0.3, -0.3, 0.0},
};

// The exponent solves 0.5^e = 0.8, which gives about 0.322.
TSkullScene::TSkullScene()
    : OpeningExponent(static_cast<float>(std::log(0.8) / std::log(0.5))) {
    SetEyePoint(Vec(0.0, 0.0, 4.0));
    SetLookAt(Vec(0.0, 0.0, 0.0));
    SetUpDirection(Vec(0.0, 1.0, 0.0));
    SetTrackball(Vec(0.0, 0.0, 0.0), 5.0);
    InitialUp = GetUpDirection();
}

TSkullScene::~TSkullScene() {
    const bool current = HasContext() && MakeCurrent();
    if (current) {
        DeleteLists();
    }
    DestroyIndicators();
}

void TSkullScene::DeleteLists() {
    for (unsigned* list :
         {&SkullList, &MandibleList, &UpperTeethList, &LowerTeethList, &MagnetList}) {
        if (*list != 0) {
            glDeleteLists(*list, 1);
            *list = 0;
        }
    }
}

void TSkullScene::DestroyIndicators() {
    for (auto*& indicator : Indicators) {
        delete indicator;
        indicator = nullptr;
    }
}

bool TSkullScene::Resize(int, int) {
    return true;
}

bool TSkullScene::Init() {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glCullFace(GL_BACK);
    glEnable(GL_CULL_FACE);
    // Makes each glColor call set the ambient and diffuse material. With lighting on, the vertex
    // colours in the lists would otherwise have no effect.
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    const bool shaded = !Document || Document->Shaded;
    glPolygonMode(GL_FRONT, shaded ? GL_FILL : GL_LINE);
    glShadeModel(GL_SMOOTH);
    if (WhiteBackground()) {
        glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    } else {
        const OWL::TColor background = GetBackgroundColor();
        glClearColor(background.Red() / 255.0f, background.Green() / 255.0f,
                     background.Blue() / 255.0f, 1.0f);
    }
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    const GLfloat ambient[4] = {0.1f, 0.1f, 0.1f, 0.0f};
    const GLfloat diffuse[4] = {0.7f, 0.7f, 0.7f, 0.0f};
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    OWL::TFont font(FontName(), -40);
    BuildFont(font);
    Generate();
    return true;
}

void TSkullScene::Generate() {
    Hourglass(true);
    // List names are reserved once and then reused: when Generate runs again, glNewList replaces
    // the content under the same name.
    for (unsigned* list :
         {&SkullList, &UpperTeethList, &LowerTeethList, &MandibleList, &MagnetList}) {
        if (*list == 0) {
            *list = glGenLists(1);
        }
    }

    DestroyIndicators();
    NumIndicators = 0;
    if (Document && Document->EMGAnimation) {
        const int count = std::clamp(Document->NumEMGChannels, 0, T3D_Skull_Document::kMaxEMGChannels);
        for (int i = 0; i < count; ++i) {
            // The loop runs over channels, but EMGPositions picks the slot. If two channels name
            // the same position, the later one replaces the earlier.
            AddEMGIndicator(Document->EMGPositions[i], Document->EMGLabels[i].c_str(),
                            Document->EMGColors[i]);
        }
    }

    // The model's extent, over every object.
    Vec low(1000000.0, 1000000.0, 1000000.0);
    Vec high(-1000000.0, -1000000.0, -1000000.0);
    const int objects = Document ? Document->GetObjectCount() : 0;
    for (int i = 0; i < objects; ++i) {
        Vec objectLow;
        Vec objectHigh;
        (*Document->GetObjectList())[i]->CalculateExtent(objectLow, objectHigh);
        for (int axis = 0; axis < 3; ++axis) {
            low[axis] = std::min(low[axis], objectLow[axis]);
            high[axis] = std::max(high[axis], objectHigh[axis]);
        }
    }
    const Vec size = high - low;
    const double largest = std::max({size.x, size.y, size.z});
    // A model 200 mm across gives 0.005. With no objects the box is still inside out and its size
    // negative, so the fallback of 0.01 applies, as it does for an extent that is not finite.
    ModelScale = largest > 0.0 && std::isfinite(largest) ? static_cast<float>(1.0 / largest) : 0.01f;

    CompileObject(SkullList, kSkullObject, false);
    CompileObject(MandibleList, kMandibleObject, false);
    CompileObject(UpperTeethList, kUpperTeethObject, false);
    CompileObject(LowerTeethList, kLowerTeethObject, false);
    CompileObject(MagnetList, kMagnetObject, true);
    Hourglass(false);
}

void TSkullScene::CompileObject(unsigned list, int objectIndex, bool withHingeLine) {
    if (list == 0 || !Document || objectIndex >= Document->GetObjectCount()) {
        return;
    }
    const TModelObject* object = (*Document->GetObjectList())[objectIndex].get();
    // The scale goes into the vertices instead of a glScale call, which would also change the
    // length of the normals. A new ModelScale therefore reaches the drawing only when the lists
    // are compiled again.
    const double s = ModelScale;
    glNewList(list, GL_COMPILE);
    glBegin(GL_TRIANGLES);
    if (object && object->Polygons) {
        for (const PolygonPtr& polygon : *object->Polygons) {
            const int n = polygon->NumVertices;
            if (n < 3) {
                continue;
            }
            glNormal3d(polygon->Normal.x, polygon->Normal.y, polygon->Normal.z);
            // A polygon of more than three corners goes as a fan.
            for (int i = 1; i + 1 < n; ++i) {
                // Five corners give 0-1-2, 0-2-3 and 0-3-4. Each triangle keeps the polygon's
                // winding, which back-face culling depends on.
                for (int corner : {0, i, i + 1}) {
                    const Vertex* v = polygon->Vertices[corner];
                    glColor3d(v->Colour.x, v->Colour.y, v->Colour.z);
                    glVertex3d(v->Position.x * s, v->Position.y * s, v->Position.z * s);
                }
            }
        }
    }
    glEnd();
    if (withHingeLine) {
        // The hinge axis, which moves with the jaw.
        const Vec pivot = Document->HingePivot * s;
        glColor3d(1.0, 1.0, 1.0);
        glBegin(GL_LINES);
        glVertex3d(kHingeLineHalfLength, pivot.y, pivot.z);
        glVertex3d(-kHingeLineHalfLength, pivot.y, pivot.z);
        glEnd();
    }
    glEndList();
}

bool TSkullScene::Render() {
    const OWL::TColor grid = GetGridColor();
    const Vec eye = GetEyePoint();
    // The fourth component of 0 makes the light directional, so the distance of the eye does not
    // matter. GL transforms it by the model-view matrix in force at the glLightfv call, so moving
    // that call past SetupCamera can change the lighting.
    const GLfloat light[4] = {static_cast<GLfloat>(eye.x), static_cast<GLfloat>(eye.y),
                              static_cast<GLfloat>(eye.z), 0.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, light);
    SetupCamera(GetEyePoint(), GetLookAt(), GetUpDirection());
    if (SkullList == 0) {
        return true;
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // SetupCamera left the model-view matrix selected and holding the view
    // from the eye; the model is drawn on top of it.
    glMatrixMode(GL_MODELVIEW);

    glCallList(SkullList);
    glCallList(UpperTeethList);
    // The push and pop confine the jaw matrix to the lower teeth, mandible and magnet; the EMG
    // bars below use the plain view matrix again.
    glPushMatrix();
    MoveJaw();
    glCallList(LowerTeethList);
    glCallList(MandibleList);
    glCallList(MagnetList);
    glPopMatrix();

    const bool shaded = !Document || Document->Shaded;
    const unsigned mode = shaded ? GL_FILL : GL_LINE;
    glEnable(GL_POLYGON_SMOOTH);
    // With culling off, the outlines also show the edges of their rear faces. It has to come back
    // on afterwards, because Init enables it for the skull and Render does not.
    glDisable(GL_CULL_FACE);
    for (int slot = 0; slot < kNumIndicators; ++slot) {
        TOGL_EMGIndicator* indicator = Indicators[slot];
        if (!indicator) {
            continue;
        }
        indicator->Render(mode);
        glPushMatrix();
        glTranslated(indicator->LabelPosition.x, indicator->LabelPosition.y,
                     indicator->LabelPosition.z);
        glScalef(kLabelScale, kLabelScale, kLabelScale);
        glColor3d(grid.Red() / 255.0, grid.Green() / 255.0, grid.Blue() / 255.0);
        TextOutput("%s", indicator->Label.c_str());
        glPopMatrix();
        indicator->Level = Levels[slot];
    }
    glDisable(GL_POLYGON_SMOOTH);
    glEnable(GL_CULL_FACE);
    return true;
}

void TSkullScene::Animate(Vec& position, Vec& rotation) {
    JawPosition = position;
    JawRotation = rotation;
}

void TSkullScene::AnimateEMG(float* levels) {
    if (!levels) {
        return;
    }
    for (int i = 0; i < kNumIndicators; ++i) {
        if (Indicators[i]) {
            // Levels keeps a copy outside the bars because Generate destroys and rebuilds them;
            // Render hands the kept value to the new ones.
            Levels[i] = levels[i];
            Indicators[i]->Level = levels[i];
        }
    }
}

TOGL_EMGIndicator* TSkullScene::AddEMGIndicator(int index, const char* label, OWL::TColor colour) {
    if (index < 0 || index >= kNumIndicators) {
        return nullptr;
    }
    delete Indicators[index];
    Vec position = IndicatorPositions[index];
    Indicators[index] = new TOGL_EMGIndicator(position, label, colour, 1.0f, 10);
    ++NumIndicators;
    return Indicators[index];
}

TOGL_EMGIndicator* TSkullScene::GetIndicator(int index) const {
    return index >= 0 && index < kNumIndicators ? Indicators[index] : nullptr;
}

float TSkullScene::GetLevel(int index) const {
    return index >= 0 && index < kNumIndicators ? Levels[index] : 0.0f;
}

// Works in model millimetres and scales only the pivots and the final shift to scene units.
// Without rotation data both angles are estimated from the jaw position; with it, the given angles
// replace the estimates while the shifts still come from the position.
TJawMotion TSkullScene::ComputeJawMotion() const {
    TJawMotion motion;
    const Vec p = Finite(JawPosition);
    const Vec r = Finite(JawRotation);
    const Vec maxOpen = Document ? Finite(Document->MaxOpenPosition) : Vec();
    const Vec hinge = Document ? Finite(Document->HingeAxis) : T3D_Skull_Document::kDefaultHingeAxis;
    const Vec pivot = Document ? Finite(Document->HingePivot) : T3D_Skull_Document::kDefaultHingePivot;
    const Vec magnet =
        Document ? Finite(Document->MagnetCentre) : T3D_Skull_Document::kDefaultMagnetCentre;
    const bool rotationData = Document && Document->HasRotationData;
    const double s = ModelScale;

    const double ymax = std::fabs(maxOpen.y);
    const double zmax = std::fabs(maxOpen.z);
    // For a widest opening of 40 mm and p.y = -20, the ratio 0.5 raised to about 0.322 is 0.8, so
    // K is -0.12. A zero maximum gives K = 0 without dividing.
    motion.K = ymax > 0.0 ? kCondyleTravel * std::pow(std::fabs(p.y / ymax), OpeningExponent) : 0.0;
    // A tiny maximum can make the ratio overflow to infinity, hence this second filter.
    motion.K = Finite(motion.K);
    motion.CondyleShift = Vec(0.0, (ymax + kJawLift) * motion.K, (zmax - 1.0) * motion.K);
    // Only a forward position slides the jaw; a backward one counts as 0.
    const double forward = p.z >= 0.0 ? p.z : 0.0;
    motion.JawShift = Vec(0.0, motion.K * ymax + kJawLift, forward);
    // The condyles' drop is taken out of the vertical position, so only the rest becomes rotation.
    // In the 40 mm case the drop is 42 * 0.12 = 5.04, leaving -14.96; for a magnet 80 mm off the
    // hinge plane that is about -0.185 radians, or -10.6 degrees.
    const double dy = p.y - motion.CondyleShift.y;
    motion.OpeningPivot = (pivot + motion.CondyleShift) * s;
    // atan2 equals atan(dy / |T.z|) for a magnet off the hinge plane and
    // stays finite for one on it.
    motion.OpeningAngle = rotationData ? r.x : std::atan2(dy, std::fabs(magnet.z));
    const double hingeLength = hinge.Length();
    motion.OpeningAxis = hingeLength > kTinyLength ? hinge / hingeLength : Vec(1.0, 0.0, 0.0);
    // The swing turns about the end of the hinge axis on the side the jaw moves to.
    motion.LateralPivot = (p.x > 0.0 ? hinge : -hinge) * s;
    // The lever is the distance between the two ends of the axis. With a hinge length of 50 mm, 5
    // mm sideways gives atan(5 / 100), about 0.05 radians.
    const double lever = 2.0 * hingeLength;
    motion.LateralAngle = rotationData ? r.y : std::atan2(p.x, lever);

    const Vec& e = motion.OpeningPivot;
    const Vec& g = motion.LateralPivot;
    // Read from right to left: shift the jaw, swing it about G, then open it about E. Each turn is
    // wrapped in moves of its pivot to the origin and back, so reordering the factors changes the
    // placement. The opening angle is negated because opening is negative here, while a positive
    // turn about +x lowers whatever lies in front of the pivot.
    motion.Matrix = TSkullMatrix::Translation(e) *
                    TSkullMatrix::Rotation(-motion.OpeningAngle * kDegrees, motion.OpeningAxis) *
                    TSkullMatrix::Translation(-e) * TSkullMatrix::Translation(g) *
                    TSkullMatrix::Rotation(motion.LateralAngle * kDegrees, Vec(0.0, 1.0, 0.0)) *
                    TSkullMatrix::Translation(-g) * TSkullMatrix::Translation(motion.JawShift * s);
    return motion;
}

void TSkullScene::MoveJaw() {
    MultiplyMatrix(JawMatrix());
}

Vec TSkullScene::JawRotationFromChannels(double frontal12, double horizontal2, double sagittal13) {
    const double toRadians = 1.0 / kDegrees;
    // The arguments come in channel order and leave in axis order. A sagittal angle of -18 degrees
    // becomes x = -0.314, which ComputeJawMotion, when the document has rotation data, applies as
    // a turn of +18 degrees about the hinge axis.
    return Vec(Finite(sagittal13) * toRadians, Finite(horizontal2) * toRadians,
               Finite(frontal12) * toRadians);
}
