// The generated skull, teeth and mandible models: what the library
// registers, how the texts read back, the shape of every object (closed,
// outward, no degenerate triangles), the geometry the skull and orthographic
// documents derive from them, and pictures of them drawn the way the skull
// scene draws (vertex colours, a normal per triangle, light from the eye).

#include "tests/platform/ogl/OglTestSupport.h"

#include "model3d/ModelObject.h"
#include "model3d/ModelText.h"
#include "platform/ogl/RenderContext.h"
#include "platform/win/Resources.h"
#include "views/egn/EGNViewModule.h"
#include "views/egn/models/SkullModelGeometry.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Objects = std::vector<std::unique_ptr<TModelObject>>;

Objects Read(const std::string& text, bool* good = nullptr) {
    Objects objects;
    std::istringstream in(text);
    cly3d::ReadModelText(in, [&objects](TModelObject* o) { objects.emplace_back(o); });
    if (good) {
        *good = in.good();
    }
    return objects;
}

// The models as the library carries them.
std::string RegisteredText(UINT id) {
    HINSTANCE module = clyegnvw::Module().GetHandle();
    HRSRC found = FindResource(module, MAKEINTRESOURCE(id), RT_RCDATA);
    if (!found) {
        return {};
    }
    const void* bytes = LockResource(LoadResource(module, found));
    return std::string(static_cast<const char*>(bytes), SizeofResource(module, found));
}

const Objects& Model(UINT id) {
    static std::map<UINT, Objects> models;
    auto it = models.find(id);
    if (it == models.end()) {
        it = models.emplace(id, Read(RegisteredText(id))).first;
    }
    return it->second;
}

int Triangles(const TModelObject& o) {
    return static_cast<int>(o.Polygons->size());
}

struct Extent {
    Vec low;
    Vec high;
};
Extent ExtentOf(const TModelObject& o) {
    Extent e;
    o.CalculateExtent(e.low, e.high);
    return e;
}

// ---- Registration, reading, determinism -----------------------------------------------

TEST(SkullModels, TheLibraryRegistersTheGeneratedTextsAsModelResources) {
    for (const UINT id :
         {clyegnvw::kSimpleSkullModel, clyegnvw::kDetailedSkullModel, clyegnvw::kJawModel}) {
        SCOPED_TRACE(id);
        const std::string registered = RegisteredText(id);
        ASSERT_FALSE(registered.empty());
        // What the build embedded is what the generator makes now: the
        // generator is deterministic across runs and processes.
        EXPECT_EQ(registered, skullmodels::ResourceText(static_cast<int>(id)));
        bool good = false;
        const Objects objects = Read(registered, &good);
        EXPECT_TRUE(good);
        EXPECT_FALSE(objects.empty());
    }
    EXPECT_TRUE(skullmodels::ResourceText(17).empty());
    EXPECT_EQ(skullmodels::ResourceText(19), skullmodels::ResourceText(19));
}

// Object order and sizes, about those of the models the views were made
// for; the magnet is always the same eight-cornered box.
TEST(SkullModels, ObjectsComeInTheirOrderWithAboutTheirSizes) {
    struct Expected {
        UINT id;
        int object;
        int vertices;
        int triangles;
    };
    const Expected table[] = {
        {18, 0, 409, 790},   {18, 1, 63, 90},   {18, 2, 57, 78},     {18, 3, 162, 288},
        {19, 0, 3114, 6128}, {19, 1, 577, 900}, {19, 2, 1664, 2139}, {19, 3, 387, 760},
        {20, 0, 1664, 2139}, {20, 1, 387, 760},
    };
    EXPECT_EQ(Model(18).size(), 5u);
    EXPECT_EQ(Model(19).size(), 5u);
    EXPECT_EQ(Model(20).size(), 2u);
    for (const Expected& e : table) {
        SCOPED_TRACE(testing::Message() << "resource " << e.id << " object " << e.object);
        ASSERT_LT(static_cast<std::size_t>(e.object), Model(e.id).size());
        const TModelObject& o = *Model(e.id)[static_cast<std::size_t>(e.object)];
        EXPECT_NEAR(o.Vertices->Count, e.vertices, e.vertices * 0.35);
        EXPECT_NEAR(Triangles(o), e.triangles, e.triangles * 0.8);
    }
    for (const UINT id : {18u, 19u}) {
        const TModelObject& magnet = *Model(id)[4];
        EXPECT_EQ(magnet.Vertices->Count, 8);
        EXPECT_EQ(Triangles(magnet), 12);
    }
    // The orthographic model's jaw is the detailed skull's.
    const std::vector<skullmodels::Mesh> skull =
        skullmodels::SkullObjects(skullmodels::Detail::Detailed);
    const std::vector<skullmodels::Mesh> jaw = skullmodels::JawObjects();
    EXPECT_EQ(skullmodels::ModelText({skull[2], skull[3]}), skullmodels::ModelText(jaw));
}

// Every object is made of closed surfaces facing outward (the scenes cull
// back faces): each edge is crossed once in each direction, the enclosed
// volume is positive, and no triangle is degenerate.
TEST(SkullModels, EveryObjectIsClosedOutwardAndWithoutDegenerateTriangles) {
    for (const UINT id : {18u, 19u, 20u}) {
        for (std::size_t n = 0; n < Model(id).size(); ++n) {
            SCOPED_TRACE(testing::Message() << "resource " << id << " object " << n);
            const TModelObject& o = *Model(id)[n];
            const Vertex* first = o.Vertices->Vertices;
            std::map<std::pair<long, long>, int> edges;
            double volume = 0.0;
            int bad = 0;
            for (const PolygonPtr& p : *o.Polygons) {
                ASSERT_EQ(p->NumVertices, 3);
                const Vec a = p->Vertices[0]->Position.XYZ();
                const Vec b = p->Vertices[1]->Position.XYZ();
                const Vec c = p->Vertices[2]->Position.XYZ();
                const double area = 0.5 * (b - a).Cross(c - a).Length();
                const Vec& normal = p->Normal;
                if (!(area > 1e-4) || !std::isfinite(normal.x) || !std::isfinite(normal.y) ||
                    !std::isfinite(normal.z) || std::fabs(normal.Length() - 1.0) > 1e-6) {
                    ++bad;
                }
                volume += a.Dot(b.Cross(c));
                for (int k = 0; k < 3; ++k) {
                    const long from = p->Vertices[k] - first;
                    const long to = p->Vertices[(k + 1) % 3] - first;
                    ++edges[{from, to}];
                }
            }
            EXPECT_EQ(bad, 0);
            EXPECT_GT(volume, 0.0);
            int unpaired = 0;
            for (const auto& [edge, count] : edges) {
                const auto back = edges.find({edge.second, edge.first});
                unpaired += count != 1 || back == edges.end() || back->second != 1 ? 1 : 0;
            }
            EXPECT_EQ(unpaired, 0);
        }
    }
}

// Colours: ivory bone, whiter enamel, a dark magnet; every vertex carries
// its object's colour.
TEST(SkullModels, BoneTeethAndMagnetHaveTheirColours) {
    const Objects& model = Model(19);
    const Vec bone = model[0]->Colour;
    const Vec enamel = model[1]->Colour;
    const Vec magnet = model[4]->Colour;
    EXPECT_GT(bone.x, bone.z + 0.08); // yellowish
    EXPECT_GT(enamel.x + enamel.y + enamel.z, bone.x + bone.y + bone.z);
    EXPECT_LT(magnet.x + magnet.y + magnet.z, 1.2);
    EXPECT_EQ(model[3]->Colour.x, bone.x);
    EXPECT_EQ(model[2]->Colour.x, enamel.x);
    for (const auto& o : model) {
        EXPECT_EQ(o->Vertices->Vertices[0].Colour.y, o->Colour.y);
    }
}

// ---- Derived geometry -----------------------------------------------------------------

// What the skull document takes from the mandible: the hinge pivot 30 mm
// below its top and 15 mm in front of its rearmost point lies within the
// rami's outline; the hinge axis is as long as the jaw's half width.
TEST(SkullModels, TheHingeDerivedFromTheMandibleLiesInTheRami) {
    for (const UINT id : {18u, 19u}) {
        SCOPED_TRACE(id);
        const TModelObject& mandible = *Model(id)[3];
        const Extent e = ExtentOf(mandible);
        const Vec pivot(0.0, e.high.y - 30.0, e.low.z + 15.0);
        EXPECT_NEAR(pivot.y, -30.0, 4.0);
        EXPECT_NEAR(pivot.z, 15.0, 5.0);
        EXPECT_NEAR(e.high.x, 50.0, 4.0);
        EXPECT_NEAR(e.low.x, -e.high.x, 0.01);
        // Seen from the side, the pivot lies on a ramus: inside one of the
        // triangles of the mandible's outer parts.
        const auto side = [](const Vec& p, const Vec& a, const Vec& b) {
            return (b.z - a.z) * (p.y - a.y) - (b.y - a.y) * (p.z - a.z);
        };
        bool onRamus = false;
        for (const PolygonPtr& p : *mandible.Polygons) {
            const Vec a = p->Vertices[0]->Position.XYZ();
            const Vec b = p->Vertices[1]->Position.XYZ();
            const Vec c = p->Vertices[2]->Position.XYZ();
            if (std::fabs(a.x) < 35.0 || std::fabs(b.x) < 35.0 || std::fabs(c.x) < 35.0) {
                continue;
            }
            const double s1 = side(pivot, a, b);
            const double s2 = side(pivot, b, c);
            const double s3 = side(pivot, c, a);
            onRamus = onRamus || (s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0);
        }
        EXPECT_TRUE(onRamus);
    }
}

// The magnet sits in front of the lower incisors, below their edges, near
// the skull document's default centre.
TEST(SkullModels, TheMagnetSitsInFrontOfTheLowerIncisors) {
    for (const UINT id : {18u, 19u}) {
        SCOPED_TRACE(id);
        const Extent magnet = ExtentOf(*Model(id)[4]);
        const Vec centre = magnet.low + (magnet.high - magnet.low) * 0.5;
        EXPECT_LT((centre - Vec(0.0, -40.0, 80.0)).Length(), 12.0);
        const TModelObject& lower = *Model(id)[2];
        double incisorFront = -1e9;
        double incisorTop = -1e9;
        for (int i = 0; i < lower.Vertices->Count; ++i) {
            const Vec p = lower.Vertices->Vertices[i].Position.XYZ();
            if (std::fabs(p.x) < 12.0) {
                incisorFront = std::max(incisorFront, p.z);
                incisorTop = std::max(incisorTop, p.y);
            }
        }
        EXPECT_GT(magnet.low.z, incisorFront);
        EXPECT_LT(magnet.low.z - incisorFront, 6.0);
        EXPECT_LT(magnet.high.y, incisorTop);
        EXPECT_NEAR(centre.x, 0.0, 1e-9);
    }
}

// The orthographic document's condyle boxes find the condyles' lateral
// poles, and its tracking point lies at the lower incisors.
TEST(SkullModels, TheOrthographicModelsCondyleBoxesFindTheCondyles) {
    const Objects& jaw = Model(20);
    ASSERT_EQ(jaw.size(), 2u);
    const TModelObject& mandible = *jaw[1];
    const Vertex right = mandible.FindVertex(Vec(40, -20, 0), Vec(50, 0, 10), 0, false);
    const Vertex left = mandible.FindVertex(Vec(-50, -20, 0), Vec(-40, 0, 10), 0, true);
    const Vec r = right.Position.XYZ();
    const Vec l = left.Position.XYZ();
    EXPECT_TRUE(r.x >= 40 && r.x <= 50 && r.y >= -20 && r.y <= 0 && r.z >= 0 && r.z <= 10)
        << r.x << ' ' << r.y << ' ' << r.z;
    EXPECT_NEAR(l.x, -r.x, 1e-9);
    EXPECT_NEAR(l.y, r.y, 1e-9);
    // The pole is the outermost point of the condyle's knob: nothing of the
    // mandible above the notch lies further out on that side.
    const Extent e = ExtentOf(mandible);
    for (int i = 0; i < mandible.Vertices->Count; ++i) {
        const Vec p = mandible.Vertices->Vertices[i].Position.XYZ();
        if (p.y > -20.0) {
            EXPECT_LE(p.x, r.x + 1e-9);
        }
    }
    EXPECT_GT(r.y, e.high.y - 12.0); // at the top of the ramus
    // The lower incisors are at the tracking point (0, -50, 70).
    const TModelObject& lower = *jaw[0];
    double nearest = 1e9;
    for (int i = 0; i < lower.Vertices->Count; ++i) {
        nearest = std::min(nearest,
                           (lower.Vertices->Vertices[i].Position.XYZ() - Vec(0, -50, 70)).Length());
    }
    EXPECT_LT(nearest, 4.0);
}

// ---- Pictures -------------------------------------------------------------------------

// A picture of a model drawn as the skull scene draws it, orthographic, the
// camera looking at `target` from direction `from`; `halfHeight` millimetres
// fill half the picture's height.
class Picture {
public:
    Picture(const Objects& model, const Vec& from, const Vec& target, double halfHeight,
            int width = 480, int height = 480)
        : Width(width), Height(height) {
        if (!Context.MakeCurrent(width, height)) {
            return;
        }
        glViewport(0, 0, width, height);
        glClearColor(0.1f, 0.1f, 0.3f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
        glEnable(GL_COLOR_MATERIAL);
        glShadeModel(GL_SMOOTH);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        const GLfloat ambient[] = {0.1f, 0.1f, 0.1f, 0.0f};
        const GLfloat diffuse[] = {0.7f, 0.7f, 0.7f, 0.0f};
        glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        const double halfWidth = halfHeight * width / height;
        glOrtho(-halfWidth, halfWidth, -halfHeight, halfHeight, 1.0, 2000.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        const GLfloat light[] = {0.0f, 0.0f, 1.0f, 0.0f}; // from the eye
        glLightfv(GL_LIGHT0, GL_POSITION, light);
        const Vec eye = target + from.Normalize() * 600.0;
        gluLookAt(eye.x, eye.y, eye.z, target.x, target.y, target.z, 0.0, 1.0, 0.0);
        glGetDoublev(GL_MODELVIEW_MATRIX, ModelView);
        glGetDoublev(GL_PROJECTION_MATRIX, Projection);
        glBegin(GL_TRIANGLES);
        for (const auto& object : model) {
            for (const PolygonPtr& p : *object->Polygons) {
                glNormal3d(p->Normal.x, p->Normal.y, p->Normal.z);
                for (int k = 0; k < p->NumVertices; ++k) {
                    const Vertex& v = *p->Vertices[k];
                    glColor3d(v.Colour.x, v.Colour.y, v.Colour.z);
                    glVertex3d(v.Position.x, v.Position.y, v.Position.z);
                }
            }
        }
        glEnd();
        Context.Finish();
        Image = ogltest::ImageOf(Context);
    }

    bool Valid() const { return !Image.isNull(); }

    // The pixel where a model point appears.
    QPoint PixelOf(const Vec& p) const {
        const GLint viewport[4] = {0, 0, Width, Height};
        double wx = 0.0;
        double wy = 0.0;
        double wz = 0.0;
        gluProject(p.x, p.y, p.z, ModelView, Projection, viewport, &wx, &wy, &wz);
        return {static_cast<int>(std::lround(wx)), Height - 1 - static_cast<int>(std::lround(wy))};
    }
    std::uint32_t At(const Vec& p) const {
        const QPoint q = PixelOf(p);
        return ogltest::At(Image, q.x(), q.y());
    }
    // Mean brightness (0..255) of the pixels within `radius` of a point.
    double Brightness(const Vec& p, int radius = 3) const {
        const QPoint q = PixelOf(p);
        double sum = 0.0;
        int n = 0;
        for (int y = q.y() - radius; y <= q.y() + radius; ++y) {
            for (int x = q.x() - radius; x <= q.x() + radius; ++x) {
                const QRgb c = Image.pixel(x, y);
                sum += (qRed(c) + qGreen(c) + qBlue(c)) / 3.0;
                ++n;
            }
        }
        return sum / n;
    }

    QImage Image;

private:
    ogl::RenderContext Context;
    int Width;
    int Height;
    double ModelView[16] = {};
    double Projection[16] = {};
};

constexpr std::uint32_t kBackground = ogltest::Rgb(26, 26, 77);

bool IsBackground(std::uint32_t colour) {
    return ogltest::Near(colour, kBackground, 3);
}

// Brighter than it is blue: lit bone or enamel, not the background.
bool IsLitSurface(std::uint32_t colour) {
    const int r = static_cast<int>((colour >> 16) & 0xFF);
    const int b = static_cast<int>(colour & 0xFF);
    return r > 90 && r >= b;
}

const Vec kFront(0.0, 0.0, 1.0);
const Vec kSide(-1.0, 0.0, 0.0); // from the left: the face looks to the right
const Vec kThreeQuarter(0.8, 0.15, 1.0);
const Vec kSkullMiddle(0.0, 20.0, -5.0);

void KeepViews(UINT id, const char* name, const Vec& target, double halfHeight) {
    const std::pair<const char*, Vec> views[] = {
        {"front", kFront}, {"side", kSide}, {"threequarter", kThreeQuarter}};
    for (const auto& [view, from] : views) {
        const Picture picture(Model(id), from, target, halfHeight);
        ASSERT_TRUE(picture.Valid());
        ogltest::Keep(picture.Image, std::string(name) + "-" + view + ".png");
    }
}

TEST(SkullModelPictures, FromTheFrontTheOrbitsAreDarkAndTheMagnetIsInFront) {
    ASSERT_TRUE(ogl::RenderingAvailable());
    for (const UINT id : {18u, 19u}) {
        SCOPED_TRACE(id);
        KeepViews(id, id == 18 ? "skull-simple" : "skull-detailed", kSkullMiddle, 130.0);
        const Picture front(Model(id), kFront, kSkullMiddle, 130.0);
        ASSERT_TRUE(front.Valid());
        // The orbits are darker than the forehead (the simple model's coarse
        // cones less so).
        const double forehead = front.Brightness(Vec(0.0, 75.0, 90.0));
        const double darkest = id == 18 ? 0.85 : 0.7;
        for (const double side : {-1.0, 1.0}) {
            const double orbit = front.Brightness(Vec(side * 31.0, 28.0, 60.0), 9);
            EXPECT_LT(orbit, forehead * darkest) << "orbit at x " << side * 31.0;
        }
        // The nasal opening is dark too.
        EXPECT_LT(front.Brightness(Vec(0.0, 12.0, 60.0), 1), forehead * 0.75);
        // The magnet hides the lower incisors' middle.
        EXPECT_TRUE(
            ogltest::Near(front.At(Vec(0.0, -49.0, 90.0)), front.At(Vec(2.0, -48.0, 90.0)), 2));
        EXPECT_LT(front.Brightness(Vec(0.0, -49.0, 90.0), 1), forehead * 0.5);
        // Outside the skull's outline is background; the cranium fills the top.
        EXPECT_TRUE(IsBackground(front.At(Vec(-95.0, 60.0, 0.0))));
        EXPECT_TRUE(IsBackground(front.At(Vec(95.0, 60.0, 0.0))));
        EXPECT_TRUE(IsLitSurface(front.At(Vec(0.0, 110.0, 0.0))));
        // The chin is below the upper teeth and the lower border ends the jaw.
        EXPECT_TRUE(IsLitSurface(front.At(Vec(0.0, -72.0, 90.0))));
        EXPECT_TRUE(IsBackground(front.At(Vec(0.0, -95.0, 90.0))));
    }
}

TEST(SkullModelPictures, FromTheSideTheJawHangsBelowTheSkullWithTheTeethBetween) {
    for (const UINT id : {18u, 19u}) {
        SCOPED_TRACE(id);
        const Picture side(Model(id), kSide, kSkullMiddle, 130.0);
        ASSERT_TRUE(side.Valid());
        // The back of the head and the face.
        EXPECT_TRUE(IsLitSurface(side.At(Vec(0.0, 60.0, -90.0))));
        EXPECT_TRUE(IsBackground(side.At(Vec(0.0, 60.0, -125.0))));
        // The jaw's body below the molars, and behind the ramus nothing.
        EXPECT_TRUE(IsLitSurface(side.At(Vec(0.0, -62.0, 40.0))));
        EXPECT_TRUE(IsBackground(side.At(Vec(0.0, -62.0, -12.0))));
        EXPECT_TRUE(IsBackground(side.At(Vec(0.0, -90.0, 40.0))));
        // Below the nose and in front of the teeth nothing.
        EXPECT_TRUE(IsBackground(side.At(Vec(0.0, -40.0, 95.0))));
    }
}

TEST(SkullModelPictures, TheOrthographicJawShowsTeethOnTheMandible) {
    KeepViews(20, "jaw", Vec(0.0, -40.0, 35.0), 80.0);
    const Picture front(Model(20), kFront, Vec(0.0, -40.0, 35.0), 80.0);
    ASSERT_TRUE(front.Valid());
    // Enamel is whiter than bone: the incisors above the chin.
    const std::uint32_t tooth = front.At(Vec(1.5, -45.0, 90.0));
    const std::uint32_t chin = front.At(Vec(0.0, -70.0, 90.0));
    EXPECT_TRUE(IsLitSurface(tooth));
    EXPECT_TRUE(IsLitSurface(chin));
    EXPECT_GT(tooth & 0xFF, chin & 0xFF); // blue: enamel is less yellow
    // The condyles stand at the top of the rami.
    EXPECT_TRUE(IsLitSurface(front.At(Vec(44.0, -4.0, 90.0))));
    EXPECT_TRUE(IsLitSurface(front.At(Vec(-44.0, -4.0, 90.0))));
    EXPECT_TRUE(IsBackground(front.At(Vec(0.0, -4.0, 90.0))));
}

} // namespace
