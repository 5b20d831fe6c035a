/*
 * Draws a jaw model, its reference lines and the recorded motion into four panes with
 * fixed-function OpenGL. Init sets the lasting GL state and calls Generate, which derives
 * ModelScale from the model's extent and records the geometry, already multiplied by that scale,
 * into display lists. SetFrame only stores the pose of one sample; Render then replays the same
 * lists under different matrices for each pane. Generate has to run before SetFrame, or the stored
 * translation does not match the scale of the lists, and Resize has to run before Render, since
 * the viewports start out empty.
 */
#include "views/egn/OrthoScene.h"

#include "docview/DisplaySettings.h"
#include "platform/owl/GdiObjects.h"
#include "views/egn/OrthoModelDocument.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

// Colours as handed to OpenGL: components above 1 saturate.
constexpr Vec kXLineColour{2.0, 2.0, 0.0};
constexpr Vec kYLineColour{2.0, 0.0, 0.0};
constexpr Vec kZLineColour{0.0, 2.0, 0.0};
constexpr Vec kPathColour{0.0, 3.0, 3.0};
constexpr Vec kAxisColour{3.0, 0.0, 3.0};
constexpr double kModelAlpha = 0.5;
constexpr double kLabelScale = 0.15;

// The three vectors gluLookAt takes, in scene units. In the table below the sight line of the
// first camera is (0, -1, -0.5), so it looks down and a little forward, and its up vector points
// along -z.
struct Camera {
    Vec eye;
    Vec centre;
    Vec up;
};

// The fixed cameras of the three orthographic panes.
constexpr Camera kPaneCameras[3] = {
    {{0.0, 1.0, 1.5}, {0.0, 0.0, 1.0}, {0.0, 0.0, -1.0}},  // above
    {{0.0, -0.5, 1.0}, {0.0, -0.5, 0.0}, {0.0, 1.0, 0.0}}, // front
    {{1.0, -0.5, 0.0}, {0.0, -0.5, 0.0}, {0.0, 1.0, 0.0}}, // side
};

void Vertex3(const Vec& v) {
    glVertex3d(v.x, v.y, v.z);
}

void Translate(const Vec& v) {
    glTranslated(v.x, v.y, v.z);
}

bool IsPane(int pane, std::initializer_list<int> panes) {
    return std::find(panes.begin(), panes.end(), pane) != panes.end();
}

} // namespace

// This camera serves the perspective pane alone. Eye and look-at point lie about 4.42 units apart,
// from which Render derives a field of view of about 25.5 degrees.
TEGNOrthoScene::TEGNOrthoScene() {
    SetEyePoint(Vec(3.0, 0.5, 3.0));
    SetLookAt(Vec(0.0, -0.75, 0.0));
    SetUpDirection(Vec(0.0, 1.0, 0.0));
}

// Display lists belong to a GL context, so they can be deleted only while that context is current;
// when it cannot be made current the deletion is skipped.
TEGNOrthoScene::~TEGNOrthoScene() {
    if (MakeCurrent()) {
        DeleteLists();
    }
}

// A zero marks a list that does not exist. Resetting each name after deletion lets Generate and
// the destructor both call this without deleting a name twice.
void TEGNOrthoScene::DeleteLists() {
    for (unsigned* list :
         {&MandibleList, &TeethList, &XLine, &YLine, &ZLine, &PathPosX, &PathNegX}) {
        if (*list != 0) {
            glDeleteLists(*list, 1);
            *list = 0;
        }
    }
}

bool TEGNOrthoScene::Resize(int width, int height) {
    const int hw = width / 2;
    const int hh = height / 2;
    if (hh != 0) {
        // Viewport width over height, not window width over height: 1000 by 600 gives 500 / 300,
        // about 1.67. Render passes it to glOrtho so that a scene unit is equally long in both
        // directions.
        Aspect = static_cast<double>(hw) / hh;
    }
    Viewports[Above] = {0, 0, hw, hh};
    Viewports[Front] = {0, hh, hw, hh};
    Viewports[Side] = {hw, hh, hw, hh};
    Viewports[Perspective] = {hw, 0, hw, hh};
    return true;
}

bool TEGNOrthoScene::Init() {
    glEnable(GL_DEPTH_TEST);
    // With LEQUAL a later fragment at the same depth still passes, so the translucent jaw at rest
    // can blend over the turned jaw where the two coincide.
    glDepthFunc(GL_LEQUAL);
    glCullFace(GL_BACK);
    glEnable(GL_CULL_FACE);
    // The tracked material parameters are chosen before tracking is enabled, because enabling
    // copies the current colour into them at once. From then on glColor sets the lit model's
    // colour and alpha.
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    if (PrintMode) {
        glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    } else {
        const OWL::TColor background = GetBackgroundColor();
        glClearColor(background.Red() / 255.0f, background.Green() / 255.0f,
                     background.Blue() / 255.0f, 1.0f);
    }
    const GLfloat ambient[4] = {0.1f, 0.1f, 0.1f, 0.0f};
    const GLfloat diffuse[4] = {0.7f, 0.7f, 0.7f, 0.0f};
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    // Init may run again; the font is built once, and a failed build is tried again at the next
    // Init.
    if (!FontBuilt) {
        OWL::TFont font("Arial", -40);
        FontBuilt = BuildFont(font);
    }
    // Comes last in Init and needs the context current, as recording lists is itself GL work.
    Generate();
    return true;
}

void TEGNOrthoScene::Generate() {
    // The scale that makes the model's largest extent 1.2 scene units.
    Vec low(1000000.0, 1000000.0, 1000000.0);
    Vec high(-1000000.0, -1000000.0, -1000000.0);
    const int objects = Document ? Document->GetObjectCount() : 0;
    for (int i = 0; i < objects; ++i) {
        Vec a;
        Vec b;
        (*Document->GetObjectList())[static_cast<std::size_t>(i)]->CalculateExtent(a, b);
        for (int axis = 0; axis < 3; ++axis) {
            low[axis] = std::min(low[axis], a[axis]);
            high[axis] = std::max(high[axis], b[axis]);
        }
    }
    // Without objects the start values remain and this is -2000000, so the fallback applies and
    // ModelScale becomes 0.01 * 1.2 = 0.012. A model whose largest extent is 120 gets 1 / 120 *
    // 1.2 = 0.01. The scale must be settled before anything is recorded, because the vertices are
    // multiplied by it while the lists are compiled.
    const double largest = std::max({high.x - low.x, high.y - low.y, high.z - low.z});
    ModelScale = (largest > 0.0 ? 1.0 / largest : 0.01) * 1.2;

    // Frees the lists of an earlier call before their names are overwritten, so Generate can be
    // repeated after the document changes.
    DeleteLists();
    for (unsigned* list :
         {&MandibleList, &TeethList, &XLine, &YLine, &ZLine, &PathPosX, &PathNegX}) {
        *list = glGenLists(1);
    }
    // Gives null for an index the document does not hold; RecordModel then compiles an empty list,
    // and Render can call every list without checking.
    auto object = [&](int index) -> const TModelObject* {
        return index < objects ? (*Document->GetObjectList())[static_cast<std::size_t>(index)].get()
                               : nullptr;
    };
    RecordModel(TeethList, object(TEGNOrthoModelDocument::LowerTeeth));
    RecordModel(MandibleList, object(TEGNOrthoModelDocument::Mandible));
    RecordLine(XLine, kXLineColour, Vec(-1.0, 0.0, 0.0), Vec(1.0, 0.0, 0.0));
    RecordLine(YLine, kYLineColour, Vec(0.0, -0.5, 0.0), Vec(0.0, 0.5, 0.0));
    RecordLine(ZLine, kZLineColour, Vec(0.0, 0.0, -1.0), Vec(0.0, 0.0, 0.5));
    const int points = Document ? Document->GetNumPoints() : 0;
    RecordPath(PathPosX, Document ? Document->GetCondylePathPosX() : std::vector<Vec>(), points);
    RecordPath(PathNegX, Document ? Document->GetCondylePathNegX() : std::vector<Vec>(), points);
    RecordAxes();
}

// Each polygon has a single normal, so it is shaded flat. Missing polygons and those with fewer
// than three vertices are passed over. The alpha set here matters only in Render's blended pass;
// with blending off it does not affect the colour drawn.
void TEGNOrthoScene::RecordModel(unsigned list, const TModelObject* object) {
    glNewList(list, GL_COMPILE);
    if (object && object->Polygons) {
        glBegin(GL_TRIANGLES);
        for (const PolygonPtr& polygon : *object->Polygons) {
            if (!polygon || polygon->NumVertices < 3) {
                continue;
            }
            glNormal3d(polygon->Normal.x, polygon->Normal.y, polygon->Normal.z);
            glColor4d(1.0, 1.0, 1.0, kModelAlpha);
            // A polygon of more than three vertices as a fan.
            for (int i = 1; i + 1 < polygon->NumVertices; ++i) {
                // The triangles share vertex 0: a quad gives (0, 1, 2) and (0, 2, 3), and n
                // vertices give n - 2 triangles. This keeps the winding, on which face culling
                // depends, but fills only convex polygons correctly.
                Vertex3(polygon->Vertices[0]->Position.XYZ() * ModelScale);
                Vertex3(polygon->Vertices[i]->Position.XYZ() * ModelScale);
                Vertex3(polygon->Vertices[i + 1]->Position.XYZ() * ModelScale);
            }
        }
        glEnd();
    }
    glEndList();
}

// Lines are drawn unlit, so that each shows its own colour whatever the
// normal left behind by the model.
void TEGNOrthoScene::RecordLine(unsigned list, const Vec& colour, const Vec& from, const Vec& to) {
    glNewList(list, GL_COMPILE);
    // Saves the enable flags, lighting among them, but not the current colour. The line's colour
    // therefore stays set after the list has run, which the model lists survive because they set
    // their own.
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_LIGHTING);
    glColor3d(colour.x, colour.y, colour.z);
    glBegin(GL_LINES);
    Vertex3(from);
    Vertex3(to);
    glEnd();
    glPopAttrib();
    glEndList();
}

// The strip stops at the shorter of the document's point count and the path itself, so an empty
// path compiles to a list that draws nothing.
void TEGNOrthoScene::RecordPath(unsigned list, const std::vector<Vec>& path, int count) {
    glNewList(list, GL_COMPILE);
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_LIGHTING);
    glColor3d(kPathColour.x, kPathColour.y, kPathColour.z);
    glBegin(GL_LINE_STRIP);
    const int n = std::min(count, static_cast<int>(path.size()));
    for (int i = 0; i < n; ++i) {
        Vertex3(path[static_cast<std::size_t>(i)] * ModelScale);
    }
    glEnd();
    glPopAttrib();
    glEndList();
}

// Fills a client-side array instead of a display list, so that DrawCurrentAxis can pick out one
// segment. AxisCount is bounded by the axis points; the directions are read with the same index
// and must be at least as many.
void TEGNOrthoScene::RecordAxes() {
    AxisCount = Document ? std::min(Document->GetNumPoints(),
                                    static_cast<int>(Document->GetAxisPoints().size()))
                         : 0;
    AxisVertices.assign(static_cast<std::size_t>(AxisCount) * 6, 0.0f);
    for (int i = 0; i < AxisCount; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        const Vec from = Document->GetAxisPoints()[k] * ModelScale;
        // The direction is added unscaled, so a unit vector gives a segment one scene unit long at
        // any model scale. With scale 0.01, point (10, 0, 0) and direction (1, 0, 0) it runs from
        // x = 0.1 to x = 1.1.
        const Vec to = from + Document->GetAxisDirections()[k];
        float* v = &AxisVertices[k * 6];
        v[0] = static_cast<float>(from.x);
        v[1] = static_cast<float>(from.y);
        v[2] = static_cast<float>(from.z);
        v[3] = static_cast<float>(to.x);
        v[4] = static_cast<float>(to.y);
        v[5] = static_cast<float>(to.z);
    }
}

// The position is scaled with the ModelScale of this moment, and a later Generate does not rescale
// it. After a change of scale SetFrame has to be called again.
void TEGNOrthoScene::SetFrame(int sampleIndex, const Vec& position, const Vec& angles) {
    SampleIndex = sampleIndex;
    Translation = position * ModelScale;
    Angles = angles * AngleFactor;
}

// Goes from sample to point through the document, as not every sample need have one. For a point
// with a zero direction the outputs are still written although the result is false, so callers
// must test the result. The ends are relative to the tracking point.
bool TEGNOrthoScene::CurrentAxis(Vec& from, Vec& to) const {
    if (!Document || SampleIndex < 0) {
        return false;
    }
    const int point = Document->PointIndex(SampleIndex);
    if (point < 0 || point >= AxisCount) {
        return false;
    }
    const float* v = &AxisVertices[static_cast<std::size_t>(point) * 6];
    from = Vec(v[0], v[1], v[2]);
    to = Vec(v[3], v[4], v[5]);
    // A point without rotation has a zero direction: no axis to show.
    return (to - from).Length() > 0.5;
}

void TEGNOrthoScene::DrawCurrentAxis(const Vec& offset) {
    Vec from;
    Vec to;
    if (!CurrentAxis(from, to)) {
        return;
    }
    // The index needs no further check: CurrentAxis has just returned true, so the document exists
    // and the point lies within the array.
    const int point = Document->PointIndex(SampleIndex);
    glPushMatrix();
    // The axis points are relative to the tracking point, as the recorded
    // positions are.
    Translate(offset);
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_LIGHTING);
    glColor3d(kAxisColour.x, kAxisColour.y, kAxisColour.z);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, AxisVertices.data());
    // Each point owns two vertices, so point 3 starts at vertex 6 and draws vertices 6 and 7. The
    // array is read from client memory during this call.
    glDrawArrays(GL_LINES, point * 2, 2);
    glDisableClientState(GL_VERTEX_ARRAY);
    glPopAttrib();
    glPopMatrix();
}

// The order follows the pane numbers: angles (2.5, -4, 0) give "-4.0 degrees" above, "2.5 degrees"
// in front and "0.0 degrees" at the side. Any other pane gets 0.0.
std::string TEGNOrthoScene::LabelText(int pane) const {
    const double values[3] = {Angles.y, Angles.x, Angles.z};
    char text[400]; // room for any double in %f
    std::snprintf(text, sizeof text, "%3.1f degrees", pane >= 0 && pane < 3 ? values[pane] : 0.0);
    return text;
}

// Text lies in the x-y plane facing +z, which suits the front camera as it is. The pane above
// turns it to face +y and the side pane to face +x, towards their cameras.
void TEGNOrthoScene::DrawLabel(int pane) {
    glPushMatrix();
    glScaled(kLabelScale, kLabelScale, kLabelScale);
    if (pane == Above) {
        glRotated(-90.0, 1.0, 0.0, 0.0);
    } else if (pane == Side) {
        glRotated(90.0, 0.0, 1.0, 0.0);
    }
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    TextOutput("%s", LabelText(pane).c_str());
    glPopAttrib();
    glPopMatrix();
}

bool TEGNOrthoScene::Render() {
    const Vec v = Document ? Document->GetTrackingPoint() * ModelScale : Vec();
    const double tilt = Document ? Document->GetReferenceTilt() : 0.0;
    // glClear obeys the scissor box but not the viewport. The test goes off so that the colour of
    // the whole window is cleared, then on again so that each pane clears only its own depth.
    glDisable(GL_SCISSOR_TEST);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    for (int pane = 0; pane < 4; ++pane) {
        const Viewport& port = Viewports[pane];
        // Wide lines may reach past the viewport: the scissor keeps each
        // pane's drawing inside it.
        glScissor(port.x, port.y, port.width, port.height);
        glClear(GL_DEPTH_BUFFER_BIT);
        glViewport(port.x, port.y, port.width, port.height);

        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        Camera camera;
        if (pane == Perspective) {
            double distance = (EyePoint - LookAt).Length();
            // Written as a negation so that a NaN distance also falls back to 1, as does an eye
            // that coincides with the look-at point.
            if (!(distance > 1e-6)) {
                distance = 1.0;
            }
            // The half angle has tangent 1 / distance, so at the look-at point the pane reaches
            // one unit up and down, the same height as the orthographic panes show.
            const double fov = 2.0 * std::atan(1.0 / distance) * 180.0 / std::numbers::pi;
            const double aspect =
                port.height > 0 ? static_cast<double>(port.width) / port.height : 1.0;
            gluPerspective(fov, aspect, 0.5, 10.0);
            camera = {EyePoint, LookAt, UpDirection};
        } else {
            // The negative near plane keeps geometry behind the eye visible; these cameras stand
            // only about one unit from their centre, close to the model.
            glOrtho(-Aspect, Aspect, -1.0, 1.0, -10.0, 10.0);
            camera = kPaneCameras[pane];
        }
        // The camera goes into the projection matrix, not the modelview matrix. Each
        // glLoadIdentity below therefore returns to plain scene coordinates without losing the
        // camera.
        gluLookAt(camera.eye.x, camera.eye.y, camera.eye.z, camera.centre.x, camera.centre.y,
                  camera.centre.z, camera.up.x, camera.up.y, camera.up.z);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        const GLfloat light[4] = {static_cast<GLfloat>(camera.eye.x),
                                  static_cast<GLfloat>(camera.eye.y),
                                  static_cast<GLfloat>(camera.eye.z), 1.0f};
        // GL transforms a light position by the modelview matrix current at this call. That is the
        // identity here, so the lamp sits at the eye of the pane's camera.
        glLightfv(GL_LIGHT0, GL_POSITION, light);
        glColor3d(3.0, 3.0, 3.0);
        glLineWidth(1.5f);

        if (pane != Perspective) {
            DrawLabel(pane);
        }
        // The jaw at the current moment.
        if (pane == Perspective) {
            Translate(Translation);
        }
        // Matrices act on a vertex in reverse order: it is moved by -v, turned about z, y and x as
        // far as the pane asks, and moved back, so the tracking point is the pivot. Note the
        // crossing: Angles.z turns about x and Angles.x about z.
        Translate(v);
        if (IsPane(pane, {Side, Perspective})) {
            glRotated(Angles.z, 1.0, 0.0, 0.0);
        }
        if (IsPane(pane, {Above, Perspective})) {
            glRotated(Angles.y, 0.0, 1.0, 0.0);
        }
        if (IsPane(pane, {Front, Perspective})) {
            glRotated(Angles.x, 0.0, 0.0, 1.0);
        }
        Translate(-v);
        glCallList(TeethList);
        glCallList(MandibleList);

        // Reference lines turned with the jaw.
        glLineWidth(1.5f);
        if (IsPane(pane, {Side, Perspective})) {
            // Starting from the identity leaves out the recorded translation, so in the
            // perspective pane these lines stay at the tracking point. Each gets one recorded
            // angle only. Angle and tilt turn about the same axis and add up: 5 and 10 degrees
            // give 15.
            glLoadIdentity();
            Translate(v);
            glRotated(Angles.z, 1.0, 0.0, 0.0);
            glRotated(tilt, 1.0, 0.0, 0.0);
            glCallList(YLine);
        }
        if (IsPane(pane, {Above, Perspective})) {
            glLoadIdentity();
            Translate(v);
            glRotated(Angles.y, 0.0, 1.0, 0.0);
            glCallList(ZLine);
        }
        if (IsPane(pane, {Front, Perspective})) {
            glLoadIdentity();
            Translate(v);
            glRotated(Angles.x, 0.0, 0.0, 1.0);
            glCallList(XLine);
        }
        // Fixed reference lines.
        glLineWidth(1.1f);
        if (IsPane(pane, {Side, Perspective})) {
            // The tilt alone, so the angle between this line and the turned one is exactly the
            // recorded angle.
            glLoadIdentity();
            Translate(v);
            glRotated(tilt, 1.0, 0.0, 0.0);
            glCallList(YLine);
        }
        if (IsPane(pane, {Front, Perspective})) {
            glLoadIdentity();
            Translate(v);
            glCallList(XLine);
        }
        if (IsPane(pane, {Above, Perspective})) {
            glLoadIdentity();
            Translate(v);
            glCallList(ZLine);
        }

        // The jaw at rest, translucent.
        glLineWidth(1.0f);
        glLoadIdentity();
        glEnable(GL_BLEND);
        // The new colour is weighted by its own alpha, the colour already there by the alpha
        // stored with it. The pass comes after the solid jaw so that there is something to blend
        // with.
        glBlendFunc(GL_SRC_ALPHA, GL_DST_ALPHA);
        glCallList(TeethList);
        glCallList(MandibleList);
        glDisable(GL_BLEND);

        if (pane == Perspective) {
            glLoadIdentity();
            glLineWidth(1.5f);
            glCallList(PathPosX);
            glCallList(PathNegX);
            // Relies on the identity loaded above; the paths are drawn without the tracking
            // point's offset, the axis with it.
            DrawCurrentAxis(v);
            glLineWidth(1.0f);
        }
    }
    // Left on, the scissor would confine later clears and drawing to the last pane.
    glDisable(GL_SCISSOR_TEST);
    return true;
}
