#include "views/egn/models/SkullModelGeometry.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>

namespace skullmodels {

int Mesh::Add(const Point& p) {
    vertices.push_back(p);
    return static_cast<int>(vertices.size()) - 1;
}

void Mesh::Triangle(int a, int b, int c) {
    triangles.push_back({a, b, c});
}

void Mesh::Append(const Mesh& other) {
    const int offset = static_cast<int>(vertices.size());
    vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end());
    for (const auto& t : other.triangles) {
        triangles.push_back({t[0] + offset, t[1] + offset, t[2] + offset});
    }
}

namespace {

constexpr double kPi = 3.14159265358979323846;

Point operator+(const Point& a, const Point& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Point operator-(const Point& a, const Point& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Point operator*(const Point& a, double f) {
    return {a.x * f, a.y * f, a.z * f};
}
double Dot(const Point& a, const Point& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
double Length(const Point& a) {
    return std::sqrt(Dot(a, a));
}
Point Cross(const Point& a, const Point& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Point Normalized(const Point& a) {
    const double length = Length(a);
    return length > 0.0 ? a * (1.0 / length) : a;
}
Point Mirrored(const Point& a) {
    return {-a.x, a.y, a.z};
}

double Smoothstep(double edge0, double edge1, double x) {
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}
double Lerp(double a, double b, double t) {
    return a + (b - a) * t;
}
// A signed power that keeps the sign: the rounded-box profile of a
// superellipse.
double SignedPower(double value, double exponent) {
    return std::copysign(std::pow(std::fabs(value), exponent), value);
}

// ---- Colours ------------------------------------------------------------------------------

const Point kBone{0.89, 0.85, 0.74};
const Point kBoneEdge{0.62, 0.58, 0.48};
const Point kBoneSurface{0.8, 0.2, 8.0};
const Point kEnamel{0.98, 0.97, 0.93};
const Point kEnamelEdge{0.72, 0.72, 0.66};
const Point kEnamelSurface{0.8, 0.6, 30.0};
const Point kMagnetColour{0.3, 0.3, 0.33};
const Point kMagnetEdge{0.1, 0.1, 0.1};
const Point kMagnetSurface{0.6, 0.9, 50.0};

Mesh NewMesh(const char* name, const Point& colour, const Point& edge, const Point& surface) {
    Mesh mesh;
    mesh.name = name;
    mesh.colour = colour;
    mesh.edgeColour = edge;
    mesh.surface = surface;
    return mesh;
}

// Six times the signed volume a closed mesh encloses: positive when its
// triangles face outward.
double SignedVolume(const Mesh& mesh) {
    double volume = 0.0;
    for (const auto& t : mesh.triangles) {
        volume += Dot(mesh.vertices[t[0]], Cross(mesh.vertices[t[1]], mesh.vertices[t[2]]));
    }
    return volume;
}

// Turns a closed piece outward-facing when it was built the other way round.
void FaceOutward(Mesh& piece) {
    if (SignedVolume(piece) < 0.0) {
        for (auto& t : piece.triangles) {
            std::swap(t[1], t[2]);
        }
    }
}

// A closed surface over a grid of `rings` rings of `columns` points each,
// with one pole before the first ring and one after the last. `at(ring,
// column)` gives the ring points, the poles are given.
Mesh RingSurface(int rings, int columns, const std::function<Point(int, int)>& at,
                 const Point& firstPole, const Point& lastPole) {
    Mesh piece;
    const int first = piece.Add(firstPole);
    for (int r = 0; r < rings; ++r) {
        for (int c = 0; c < columns; ++c) {
            piece.Add(at(r, c));
        }
    }
    const int last = piece.Add(lastPole);
    const auto index = [columns](int r, int c) { return 1 + r * columns + (c % columns); };
    for (int c = 0; c < columns; ++c) {
        piece.Triangle(first, index(0, c + 1), index(0, c));
        for (int r = 0; r + 1 < rings; ++r) {
            piece.Triangle(index(r, c), index(r, c + 1), index(r + 1, c + 1));
            piece.Triangle(index(r, c), index(r + 1, c + 1), index(r + 1, c));
        }
        piece.Triangle(last, index(rings - 1, c), index(rings - 1, c + 1));
    }
    FaceOutward(piece);
    return piece;
}

// ---- Dental arches ------------------------------------------------------------------------

// The centre line of a dental arch in plan view: from the midline it heads
// sideways and turns backwards, most of the turn at the canines.
struct ArchShape {
    double frontZ;     // the midline point
    double turnLength; // arc length over which most of the turn happens
    double endHeading; // radians from lateral towards backwards
};

const ArchShape kUpperArch{72.0, 13.0, 68.0 * kPi / 180.0};
const ArchShape kLowerArch{67.5, 12.0, 70.0 * kPi / 180.0};

double ArchHeading(const ArchShape& arch, double s) {
    return arch.endHeading * (1.0 - std::exp(-s / arch.turnLength));
}

struct PlanPoint {
    double x = 0.0;
    double z = 0.0;
    double heading = 0.0;
};

// The point at arc length s >= 0 of a plan curve given by its heading.
PlanPoint FollowHeading(double frontZ, double s, const std::function<double(double)>& heading) {
    const int steps = std::max(1, static_cast<int>(std::ceil(s / 0.05)));
    const double h = s / steps;
    PlanPoint p;
    p.z = frontZ;
    for (int i = 0; i < steps; ++i) {
        const double phi = heading((i + 0.5) * h);
        p.x += std::cos(phi) * h;
        p.z -= std::sin(phi) * h;
    }
    p.heading = heading(s);
    return p;
}

PlanPoint ArchAt(const ArchShape& arch, double s) {
    return FollowHeading(arch.frontZ, s, [&arch](double t) { return ArchHeading(arch, t); });
}

// The occlusal levels: the incisal edges lowest, rising towards the
// molars. The lower incisors overlap the upper ones by 2 mm.
double UpperOcclusalY(double s) {
    return -43.0 + 6.0 * (1.0 - std::exp(-s / 18.0));
}
double LowerOcclusalY(double s) {
    return -41.0 + 3.7 * (1.0 - std::exp(-s / 18.0));
}

enum class ToothKind { Incisor, Canine, Premolar, Molar };

struct ToothShape {
    double width;  // along the arch
    double depth;  // cheek to tongue
    double height; // crown
    ToothKind kind;
};

// Central incisor to second molar.
const ToothShape kUpperTeeth[7] = {
    {8.6, 7.0, 10.5, ToothKind::Incisor}, {6.6, 6.0, 9.0, ToothKind::Incisor},
    {7.6, 8.0, 10.0, ToothKind::Canine},  {7.0, 9.0, 8.0, ToothKind::Premolar},
    {6.6, 9.0, 7.5, ToothKind::Premolar}, {10.2, 11.0, 7.0, ToothKind::Molar},
    {9.2, 10.5, 6.5, ToothKind::Molar}};
const ToothShape kLowerTeeth[7] = {
    {5.3, 6.0, 9.0, ToothKind::Incisor},  {5.9, 6.2, 9.5, ToothKind::Incisor},
    {6.9, 7.6, 11.0, ToothKind::Canine},  {7.0, 7.8, 8.5, ToothKind::Premolar},
    {7.2, 8.2, 8.0, ToothKind::Premolar}, {11.2, 10.5, 7.5, ToothKind::Molar},
    {10.5, 10.2, 7.0, ToothKind::Molar}};
constexpr double kContactGap = 0.2;
// The tables hold average adult crowns; the models' jaws are a little small.
constexpr double kToothScale = 0.93;

struct Jaw {
    const ArchShape& arch;
    const ToothShape* teeth;
    double (*occlusalY)(double);
    double crownDirection; // +1: crowns rise from the occlusal level (upper)
};
const Jaw kUpperJaw{kUpperArch, kUpperTeeth, UpperOcclusalY, 1.0};
const Jaw kLowerJaw{kLowerArch, kLowerTeeth, LowerOcclusalY, -1.0};

// Arc lengths of the seven teeth's middles, from the midline.
std::array<double, 7> ToothMiddles(const ToothShape* teeth) {
    std::array<double, 7> middles{};
    double s = kContactGap * 0.5;
    for (int i = 0; i < 7; ++i) {
        middles[i] = s + kToothScale * teeth[i].width * 0.5;
        s += kToothScale * teeth[i].width + kContactGap;
    }
    return middles;
}

double ArchEnd(const ToothShape* teeth) {
    const auto middles = ToothMiddles(teeth);
    return middles[6] + kToothScale * teeth[6].width * 0.5;
}

// The local frame of a tooth at arc length s on one side (+1 right, -1
// left): its centre on the occlusal level, along the arch, towards the
// cheek.
struct ToothFrame {
    Point centre;
    Point along;
    Point buccal;
};

ToothFrame FrameAt(const Jaw& jaw, double s, double side) {
    const PlanPoint p = ArchAt(jaw.arch, s);
    ToothFrame f;
    f.centre = {side * p.x, jaw.occlusalY(s), p.z};
    f.along = {side * std::cos(p.heading), 0.0, -std::sin(p.heading)};
    f.buccal = {side * std::sin(p.heading), 0.0, std::cos(p.heading)};
    return f;
}

// One crown of the detailed teeth: rounded-box rings from the occlusal
// level to the neck, the incisors thinning to an edge, the canines to a
// point, the premolars with two cusps and the molars with four.
Mesh DetailedCrown(const Jaw& jaw, const ToothShape& tooth, double s, double side, int rings,
                   int columns) {
    const ToothFrame f = FrameAt(jaw, s, side);
    const Point up{0.0, jaw.crownDirection, 0.0};
    // The ring's fraction of the crown height, 0 at the neck.
    double top = 1.0;
    double poleRise = 0.0; // above (+) or below the top ring, in millimetres
    switch (tooth.kind) {
    case ToothKind::Incisor:
        top = 0.97;
        poleRise = 0.2;
        break;
    case ToothKind::Canine:
        top = 0.8;
        poleRise = 0.2 * tooth.height;
        break;
    case ToothKind::Premolar:
        top = 0.94;
        poleRise = -0.1 * tooth.height;
        break;
    case ToothKind::Molar:
        top = 0.94;
        poleRise = -0.12 * tooth.height;
        break;
    }
    const double lean = tooth.kind == ToothKind::Incisor ? 0.22 * jaw.crownDirection : 0.0;
    const auto ringPoint = [&](int r, int c) {
        const double v = top * (rings == 1 ? 1.0 : static_cast<double>(r) / (rings - 1));
        const double angle = 2.0 * kPi * c / columns;
        double widthScale = 0.82 + 0.18 * std::sin(kPi * std::min(1.0, v * 1.4));
        double depthScale = widthScale;
        double rise = 0.0;
        switch (tooth.kind) {
        case ToothKind::Incisor:
            widthScale = 0.72 + 0.28 * std::sqrt(v);
            depthScale = 1.0 - 0.7 * std::pow(v, 1.4);
            break;
        case ToothKind::Canine:
            widthScale *= 1.0 - 0.45 * Smoothstep(0.45, 1.0, v);
            depthScale *= 1.0 - 0.35 * Smoothstep(0.45, 1.0, v);
            break;
        case ToothKind::Premolar:
            rise = 0.08 * tooth.height * std::pow(std::sin(angle), 2) * Smoothstep(0.7, 1.0, v);
            break;
        case ToothKind::Molar:
            rise =
                0.07 * tooth.height * std::pow(std::sin(2.0 * angle), 2) * Smoothstep(0.7, 1.0, v);
            break;
        }
        const double a =
            0.5 * kToothScale * tooth.width * widthScale * SignedPower(std::cos(angle), 2.0 / 3.0);
        const double b =
            0.5 * kToothScale * tooth.depth * depthScale * SignedPower(std::sin(angle), 2.0 / 3.0);
        // v runs from the neck (0) to the occlusal end (1): height above the
        // occlusal level is (1 - v) * height on the crown's side.
        const double h = (1.0 - v) * tooth.height - rise;
        return f.centre + f.along * a + f.buccal * (b - lean * (1.0 - v) * tooth.height) + up * h;
    };
    const Point neck = f.centre + f.buccal * (-lean * tooth.height) + up * tooth.height;
    const Point tip = f.centre + up * ((1.0 - top) * tooth.height - poleRise);
    // Rings from the neck to the occlusal end.
    return RingSurface(rings, columns, ringPoint, neck, tip);
}

// A box of eight corners: four at the occlusal level, four (smaller) at
// the necks. `a` and `b` are the block's ends on the arch's centre line.
Mesh Block(const Point& a, const Point& b, const Point& towardsMiddle, double depth, double height,
           double direction, double taper = 0.15) {
    const Point along = Normalized(b - a);
    Point buccal = Normalized(Cross(along, Point{0.0, 1.0, 0.0}));
    if (Dot(buccal, towardsMiddle) > 0.0) {
        buccal = buccal * -1.0;
    }
    Mesh piece;
    const double d = depth * 0.5;
    for (int level = 0; level < 2; ++level) {
        const double shrink = level == 0 ? 0.0 : taper;
        const Point lift{0.0, direction * height * level, 0.0};
        const Point inset = along * (shrink * Length(b - a) * 0.5);
        const Point a2 = a + inset + lift;
        const Point b2 = b - inset + lift;
        const double dd = d * (1.0 - shrink);
        piece.Add(a2 + buccal * dd);
        piece.Add(b2 + buccal * dd);
        piece.Add(b2 - buccal * dd);
        piece.Add(a2 - buccal * dd);
    }
    // Bottom 0-3, top 4-7.
    piece.Triangle(0, 2, 1);
    piece.Triangle(0, 3, 2);
    piece.Triangle(4, 5, 6);
    piece.Triangle(4, 6, 7);
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        piece.Triangle(i, j, j + 4);
        piece.Triangle(i, j + 4, i + 4);
    }
    FaceOutward(piece);
    return piece;
}

Point ArchCentre(const Jaw& jaw, double s) {
    const double side = s < 0.0 ? -1.0 : 1.0;
    return FrameAt(jaw, std::fabs(s), side).centre;
}

// The simple teeth: a few blocks per side, each spanning whole teeth.
// `groups` lists the index ranges [first, last] of the teeth of each block;
// a range starting at -1 is one block across the midline.
Mesh SimpleTeeth(const Jaw& jaw, const char* name, const std::vector<std::array<int, 2>>& groups) {
    Mesh teeth = NewMesh(name, kEnamel, kEnamelEdge, kEnamelSurface);
    const auto middles = ToothMiddles(jaw.teeth);
    const auto startOf = [&](int i) { return middles[i] - kToothScale * jaw.teeth[i].width * 0.5; };
    const auto endOf = [&](int i) { return middles[i] + kToothScale * jaw.teeth[i].width * 0.5; };
    const Point middle{0.0, jaw.occlusalY(0.0), 30.0};
    for (const auto& group : groups) {
        const bool across = group[0] < 0;
        double depth = 0.0;
        double height = 0.0;
        for (int i = std::max(0, group[0]); i <= group[1]; ++i) {
            depth = std::max(depth, kToothScale * jaw.teeth[i].depth);
            height += jaw.teeth[i].height;
        }
        height /= group[1] - std::max(0, group[0]) + 1;
        if (across) {
            const double end = endOf(group[1]);
            Point a = ArchCentre(jaw, -end);
            Point b = ArchCentre(jaw, end);
            const Point front = ArchCentre(jaw, 0.0);
            const Point shift{0.0, 0.0, (front.z - a.z) * 0.6};
            teeth.Append(
                Block(a + shift, b + shift, middle - front, depth, height, jaw.crownDirection));
            continue;
        }
        for (const double side : {1.0, -1.0}) {
            const Point a = ArchCentre(jaw, side * startOf(group[0]));
            const Point b = ArchCentre(jaw, side * endOf(group[1]));
            const Point centre = (a + b) * 0.5;
            teeth.Append(Block(a, b, middle - centre, depth, height, jaw.crownDirection));
        }
    }
    return teeth;
}

Mesh DetailedTeeth(const Jaw& jaw, const char* name, int rings, int columns) {
    Mesh teeth = NewMesh(name, kEnamel, kEnamelEdge, kEnamelSurface);
    const auto middles = ToothMiddles(jaw.teeth);
    for (const double side : {1.0, -1.0}) {
        for (int i = 0; i < 7; ++i) {
            teeth.Append(DetailedCrown(jaw, jaw.teeth[i], middles[i], side, rings, columns));
        }
    }
    return teeth;
}

// ---- Magnet -------------------------------------------------------------------------------

// The jaw tracker's magnet, glued in front of the lower incisors.
const Point kMagnetCentre{0.0, -49.0, 75.0};
const Point kMagnetHalfSize{5.0, 3.5, 2.0};

Mesh Magnet() {
    Mesh magnet = NewMesh("magnet", kMagnetColour, kMagnetEdge, kMagnetSurface);
    const Point& c = kMagnetCentre;
    const Point& h = kMagnetHalfSize;
    const Point a{c.x - h.x, c.y - h.y, c.z};
    const Point b{c.x + h.x, c.y - h.y, c.z};
    magnet.Append(Block(a, b, Point{0.0, 0.0, -1.0}, 2.0 * h.z, 2.0 * h.y, 1.0, 0.0));
    return magnet;
}

// ---- Mandible -----------------------------------------------------------------------------

// The mandible is a curved plate: its centre line in plan view follows the
// lower dental arch from the chin, then swings outward into the ramus and
// runs back to the posterior border. Each cross-section is a rounded box
// standing upright on that line, from the lower border to the alveolar
// crest, the coronoid process, the notch or the condyle.
struct MandibleShape {
    double archEnd; // arc length where the teeth end
    double end;     // arc length of the posterior border
};

double MandibleHeading(double s) {
    double heading = ArchHeading(kLowerArch, s);
    // Past the premolars the body swings outward, lateral to the molars,
    // then the ramus runs back to the posterior border.
    heading += (40.0 * kPi / 180.0 - heading) * Smoothstep(32.0, 50.0, s);
    heading += (74.0 * kPi / 180.0 - heading) * Smoothstep(50.0, 62.0, s);
    return heading;
}

PlanPoint MandibleLineAt(double s) {
    return FollowHeading(kLowerArch.frontZ, s, MandibleHeading);
}

MandibleShape ShapeOfMandible() {
    MandibleShape shape;
    shape.archEnd = ArchEnd(kLowerTeeth);
    // The posterior border lies where the line reaches z = 1.
    double s = shape.archEnd;
    while (MandibleLineAt(s).z > 1.0) {
        s += 0.25;
    }
    shape.end = s;
    return shape;
}

// Interpolates between knots (s, y) with a cosine ease: smooth, and never
// beyond the knots' values.
double EaseThrough(const std::vector<std::array<double, 2>>& knots, double s) {
    if (s <= knots.front()[0]) {
        return knots.front()[1];
    }
    for (std::size_t i = 1; i < knots.size(); ++i) {
        if (s <= knots[i][0]) {
            const double t = (s - knots[i - 1][0]) / (knots[i][0] - knots[i - 1][0]);
            return Lerp(knots[i - 1][1], knots[i][1], 0.5 - 0.5 * std::cos(kPi * t));
        }
    }
    return knots.back()[1];
}

// Distances of the ramus's features from the posterior border.
constexpr double kCoronoidFromEnd = 22.0;
constexpr double kNotchFromEnd = 12.0;
constexpr double kCondyleFromEnd = 5.0;
constexpr double kCondyleCentreY = -5.0;

double MandibleTop(const MandibleShape& m, double s) {
    const double e = m.end;
    return EaseThrough({{0.0, -50.5},
                        {36.0, -45.5},
                        {e - 30.0, -43.0},
                        {e - kCoronoidFromEnd, -5.0},
                        {e - 17.0, -11.0},
                        {e - kNotchFromEnd, -17.0},
                        {e - 9.0, -9.0},
                        {e - 7.0, -2.5},
                        {e - kCondyleFromEnd, 0.0},
                        {e - 2.5, -1.5},
                        {e - 0.5, -6.0},
                        {e, -12.0}},
                       s);
}

double MandibleBottom(const MandibleShape& m, double s) {
    const double e = m.end;
    return EaseThrough({{0.0, -83.0},
                        {20.0, -79.0},
                        {45.0, -76.0},
                        {e - 16.0, -73.0},
                        {e - 3.0, -66.0},
                        {e, -60.0}},
                       s);
}

// The half thickness outward (cheek side) and inward (tongue side) at
// arc length s and height y.
void MandibleThickness(const MandibleShape& m, double s, double y, double& outward,
                       double& inward) {
    const double ramus = Smoothstep(42.0, m.end - 26.0, s);
    outward = Lerp(5.5, 3.2, ramus);
    inward = Lerp(5.0, 3.0, ramus) + 1.5 * std::exp(-std::pow((s - 42.0) / 10.0, 2));
    // The chin's protuberance, low at the front.
    const double chin = std::exp(-std::pow(s / 12.0, 2)) * Smoothstep(-60.0, -75.0, y);
    outward += 2.8 * chin;
    // The coronoid process thins to its tip.
    const double coronoid =
        std::exp(-std::pow((s - (m.end - kCoronoidFromEnd)) / 6.0, 2)) * Smoothstep(-30.0, -8.0, y);
    outward *= 1.0 - 0.4 * coronoid;
    inward *= 1.0 - 0.4 * coronoid;
    // The condyle: a knob reaching far inward and a little outward.
    const double ds = (s - (m.end - kCondyleFromEnd)) / 6.0;
    const double dy = (y - kCondyleCentreY) / 6.5;
    const double knob = 1.0 - ds * ds - dy * dy;
    if (knob > 0.0) {
        const double e = std::sqrt(knob);
        outward += 2.3 * e;
        inward += 9.0 * e;
    }
    // The posterior border is rounded.
    const double rear = (s - (m.end - 3.0)) / 3.3;
    if (rear > 0.0) {
        const double f = std::sqrt(std::max(0.05, 1.0 - rear * rear));
        outward *= f;
        inward *= f;
    }
}

Mesh Mandible(Detail detail) {
    const MandibleShape m = ShapeOfMandible();
    const double e = m.end;
    // Arc lengths of the sections on one side, dense in the ramus.
    std::vector<double> side;
    int columns = 0;
    if (detail == Detail::Detailed) {
        side = {0.0,
                5.0,
                10.0,
                16.0,
                23.0,
                31.0,
                39.0,
                47.0,
                e - 30.0,
                e - 26.0,
                e - kCoronoidFromEnd,
                e - 19.5,
                e - 17.0,
                e - 14.5,
                e - kNotchFromEnd,
                e - 9.5,
                e - 7.0,
                e - kCondyleFromEnd,
                e - 2.5,
                e};
        columns = 10;
    } else {
        side = {0.0,
                9.0,
                20.0,
                33.0,
                45.0,
                e - 30.0,
                e - kCoronoidFromEnd,
                e - 16.0,
                e - kNotchFromEnd,
                e - kCondyleFromEnd,
                e};
        columns = 8;
    }
    std::vector<double> sections;
    for (auto it = side.rbegin(); it != side.rend(); ++it) {
        sections.push_back(-*it);
    }
    sections.insert(sections.end(), side.begin() + 1, side.end());

    const auto sectionPoint = [&](int r, int c) {
        const double s = sections[static_cast<std::size_t>(r)];
        const double sign = s < 0.0 ? -1.0 : 1.0;
        const double a = std::fabs(s);
        const PlanPoint p = MandibleLineAt(a);
        const Point centre{sign * p.x, 0.0, p.z};
        const Point normal{sign * std::sin(p.heading), 0.0, std::cos(p.heading)};
        const double top = MandibleTop(m, a);
        const double bottom = MandibleBottom(m, a);
        const double angle = 2.0 * kPi * c / columns;
        const double y =
            0.5 * (top + bottom) + 0.5 * (top - bottom) * SignedPower(std::sin(angle), 2.0 / 2.6);
        double outward = 0.0;
        double inward = 0.0;
        MandibleThickness(m, a, y, outward, inward);
        const double across = SignedPower(std::cos(angle), 2.0 / 2.6);
        const double u = across * (across >= 0.0 ? outward : inward);
        return Point{centre.x + normal.x * u, y, centre.z + normal.z * u};
    };
    const auto middleOf = [&](int r) {
        Point sum;
        for (int c = 0; c < columns; ++c) {
            sum = sum + sectionPoint(r, c);
        }
        return sum * (1.0 / columns);
    };
    const int rings = static_cast<int>(sections.size());
    Mesh mandible = NewMesh("mandible", kBone, kBoneEdge, kBoneSurface);
    mandible.Append(RingSurface(rings, columns, sectionPoint, middleOf(0), middleOf(rings - 1)));
    return mandible;
}

// Puts the vertex at the front of the chin first: readers that take the
// first vertex as a starting choice then start in the middle of the jaw.
void ChinFirst(Mesh& mesh) {
    const auto score = [](const Point& v) { return 3.0 * std::fabs(v.x) - v.z; };
    std::size_t chin = 0;
    for (std::size_t i = 1; i < mesh.vertices.size(); ++i) {
        if (score(mesh.vertices[i]) < score(mesh.vertices[chin])) {
            chin = i;
        }
    }
    const int c = static_cast<int>(chin);
    std::swap(mesh.vertices[0], mesh.vertices[chin]);
    for (auto& t : mesh.triangles) {
        for (int& index : t) {
            index = index == 0 ? c : index == c ? 0 : index;
        }
    }
}

// ---- Skull --------------------------------------------------------------------------------

// The skull is the outer surface of a union of rounded solids (brain case,
// forehead, face, cheek bones, arches, maxilla, skull base), with the
// orbits, the nasal opening and the ear canals cut out. It is sampled by
// rays from a point inside: each ray takes the outermost surface point in
// its direction, so the mesh is one closed surface.

double SdEllipsoid(const Point& p, const Point& c, const Point& r) {
    const Point d = p - c;
    const double k0 = Length(Point{d.x / r.x, d.y / r.y, d.z / r.z});
    const double k1 = Length(Point{d.x / (r.x * r.x), d.y / (r.y * r.y), d.z / (r.z * r.z)});
    if (k1 < 1e-12) {
        return -std::min({r.x, r.y, r.z});
    }
    return k0 * (k0 - 1.0) / k1;
}

double SdCapsule(const Point& p, const Point& a, const Point& b, double radius) {
    const Point pa = p - a;
    const Point ba = b - a;
    const double h = std::clamp(Dot(pa, ba) / Dot(ba, ba), 0.0, 1.0);
    return Length(pa - ba * h) - radius;
}

// A union that blends the solids over `k` millimetres.
double SmoothUnion(double a, double b, double k) {
    const double h = std::max(k - std::fabs(a - b), 0.0) / k;
    return std::min(a, b) - h * h * k * 0.25;
}

// Points of the upper alveolar ridge that holds the upper teeth: along the
// arch, above the crowns' necks.
std::vector<Point> UpperRidge() {
    std::vector<Point> ridge;
    const auto middles = ToothMiddles(kUpperTeeth);
    for (int i = 0; i < 7; ++i) {
        const double s = middles[i];
        const PlanPoint p = ArchAt(kUpperArch, s);
        ridge.push_back({p.x, UpperOcclusalY(s) + kUpperTeeth[i].height + 5.3, p.z - 0.5});
    }
    return ridge;
}

// The orbit's opening: an ellipse whose lateral side lies further back.
const Point kOrbitCentre{32.0, 28.0, 71.0};
constexpr double kOrbitHalfWidth = 20.0;
constexpr double kOrbitHalfHeight = 17.5;

Point OrbitRimAt(double angle) {
    return {kOrbitCentre.x + (kOrbitHalfWidth + 2.0) * std::cos(angle),
            kOrbitCentre.y + (kOrbitHalfHeight + 2.0) * std::sin(angle),
            kOrbitCentre.z - 8.0 * std::cos(angle) + 2.0 * std::sin(angle)};
}

class SkullSolid {
public:
    SkullSolid() : Ridge(UpperRidge()) {
        for (int i = 0; i <= 16; ++i) {
            OrbitRim.push_back(OrbitRimAt(2.0 * kPi * i / 16));
        }
    }

    bool Inside(const Point& p) const { return Field(p) < 0.0 && !Cut(p); }

private:
    std::vector<Point> Ridge;
    std::vector<Point> OrbitRim;

    double Field(const Point& p) const {
        const Point m{std::fabs(p.x), p.y, p.z};                           // both sides alike
        double d = SdEllipsoid(p, {0.0, 60.0, -16.0}, {69.0, 68.0, 83.0}); // brain case
        const auto add = [&d](double e, double k) { d = SmoothUnion(d, e, k); };
        add(SdEllipsoid(p, {0.0, 72.0, 14.0}, {58.0, 55.0, 70.0}), 8.0);    // forehead
        add(SdEllipsoid(m, {50.0, 13.0, -6.0}, {15.0, 12.0, 22.0}), 6.0);   // temporal bone
        add(SdEllipsoid(m, {50.0, -4.0, -17.0}, {8.0, 13.0, 9.0}), 5.0);    // mastoid
        add(SdEllipsoid(p, {0.0, 4.0, -2.0}, {32.0, 15.0, 44.0}), 8.0);     // skull base
        add(SdEllipsoid(p, {0.0, -6.0, 24.0}, {23.0, 15.0, 18.0}), 6.0);    // pterygoid region
        add(SdEllipsoid(p, {0.0, 22.0, 40.0}, {46.0, 28.0, 34.0}), 8.0);    // upper face
        add(SdEllipsoid(m, {45.0, 12.0, 56.0}, {11.0, 12.0, 12.0}), 5.0);   // cheek bone
        add(SdCapsule(m, {50.0, 10.0, 54.0}, {63.0, 8.0, 22.0}, 4.2), 4.0); // zygomatic arch
        add(SdCapsule(m, {63.0, 8.0, 22.0}, {60.0, 9.0, -8.0}, 4.2), 4.0);
        add(SdCapsule(m, {44.0, 8.0, 52.0}, {30.0, -20.0, 42.0}, 5.5), 6.0); // buttress
        add(SdEllipsoid(p, {0.0, -4.0, 54.0}, {34.0, 22.0, 28.0}), 8.0);     // maxilla
        for (std::size_t i = 0; i + 1 < Ridge.size(); ++i) {
            add(SdCapsule(m, Ridge[i], Ridge[i + 1], 5.8), 3.0);
        }
        add(SdCapsule(m, Ridge[0], Mirrored(Ridge[0]), 5.8), 3.0);
        add(SdCapsule(m, {14.0, 50.0, 82.0}, {0.0, 51.0, 85.0}, 5.0), 6.0); // glabella
        add(SdCapsule(p, {0.0, 46.0, 84.0}, {0.0, 32.0, 88.0}, 4.0), 5.0);  // nasal bones
        add(SdEllipsoid(m, {31.0, 27.0, 40.0}, {32.0, 28.0, 38.0}), 6.0);   // around the orbit
        for (std::size_t i = 0; i + 1 < OrbitRim.size(); ++i) {
            add(SdCapsule(m, OrbitRim[i], OrbitRim[i + 1], 4.2), 4.0);
        }
        return d;
    }

    static bool Cut(const Point& p) {
        const Point m{std::fabs(p.x), p.y, p.z};
        return InOrbit(m) || InNasalOpening(p) || InEarCanal(m);
    }

    // An orbit: an elliptic cone from its opening back to its apex deep in
    // the skull, straight in front of the opening.
    static bool InOrbit(const Point& m) {
        const Point opening = kOrbitCentre;
        const Point apex{27.0, 24.0, 4.0};
        const Point axis = Normalized(apex - opening);
        const Point across = Normalized(Cross(Point{0.0, 1.0, 0.0}, axis));
        const Point upward = Cross(axis, across);
        const double depth = Length(apex - opening);
        const Point d = m - opening;
        const double t = Dot(d, axis);
        if (t >= depth) {
            return false;
        }
        const double k = t <= 0.0 ? 1.0 : 1.0 - t / depth;
        const double a = Dot(d, across) / (kOrbitHalfWidth * k);
        const double b = Dot(d, upward) / (kOrbitHalfHeight * k);
        return a * a + b * b < 1.0;
    }

    // The pear-shaped nasal opening, narrowing backwards.
    static bool InNasalOpening(const Point& p) {
        const double front = 86.0;
        const double depth = 55.0;
        const double k = p.z >= front ? 1.0 : 1.0 - (front - p.z) / depth;
        if (k <= 0.0) {
            return false;
        }
        const double v = ((p.y - 15.0) / k + 15.0) / 31.0; // 0 at the floor, 1 at the top
        if (v <= 0.0 || v >= 1.0) {
            return false;
        }
        const double halfWidth =
            2.0 + 10.5 * std::sqrt(1.0 - std::pow(v, 1.6)) * (0.6 + 0.4 * (1.0 - v));
        return std::fabs(p.x) < halfWidth * k;
    }

    static bool InEarCanal(const Point& m) {
        return m.x > 50.0 && std::pow(m.y - 6.0, 2) + std::pow(m.z + 9.0, 2) < 16.0;
    }
};

// The outermost surface point of the skull on the ray from `centre` in
// direction `direction`.
Point SurfaceOnRay(const SkullSolid& solid, const Point& centre, const Point& direction) {
    constexpr double kStep = 0.4;
    double outside = 190.0;
    double inside = outside;
    bool found = false;
    for (double r = outside; r > 1.0; r -= kStep) {
        if (solid.Inside(centre + direction * r)) {
            inside = r;
            found = true;
            break;
        }
        outside = r;
    }
    if (!found) {
        return centre + direction * 1.0;
    }
    for (int i = 0; i < 24; ++i) {
        const double middle = 0.5 * (inside + outside);
        (solid.Inside(centre + direction * middle) ? inside : outside) = middle;
    }
    return centre + direction * (0.5 * (inside + outside));
}

Mesh Skull(Detail detail) {
    const SkullSolid solid;
    // From far back the rays meet the face nearly head-on, so the orbits
    // and the nasal opening are sampled like a relief seen from the front.
    const Point centre{0.0, 25.0, -40.0};
    const int rings = detail == Detail::Detailed ? 48 : 17;
    const int columns = detail == Detail::Detailed ? 64 : 24;
    // The linear share of the warps: the smaller, the more rays at the face.
    const double elevationShare = detail == Detail::Detailed ? 0.5 : 0.38;
    const double azimuthShare = detail == Detail::Detailed ? 0.35 : 0.3;
    // Rays are denser at the face (in front, and around the centre's height)
    // than at the back and the top.
    const auto direction = [&](int r, int c) {
        const double w = 2.0 * (r + 1) / (rings + 1) - 1.0;
        const double elevation =
            0.5 * kPi * (elevationShare * w + (1.0 - elevationShare) * w * w * w);
        const double u = -1.0 + 2.0 * c / columns;
        const double azimuth = kPi * (azimuthShare * u + (1.0 - azimuthShare) * u * u * u);
        return Point{std::cos(elevation) * std::sin(azimuth), std::sin(elevation),
                     std::cos(elevation) * std::cos(azimuth)};
    };
    const auto at = [&](int r, int c) { return SurfaceOnRay(solid, centre, direction(r, c)); };
    Mesh skull = NewMesh("skull", kBone, kBoneEdge, kBoneSurface);
    skull.Append(RingSurface(rings, columns, at, SurfaceOnRay(solid, centre, {0.0, -1.0, 0.0}),
                             SurfaceOnRay(solid, centre, {0.0, 1.0, 0.0})));
    return skull;
}

// ---- Text ---------------------------------------------------------------------------------

void AppendNumber(std::string& text, double value) {
    char buffer[32];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    std::string number(buffer, result.ptr);
    while (number.find('.') != std::string::npos &&
           (number.back() == '0' || number.back() == '.')) {
        const bool point = number.back() == '.';
        number.pop_back();
        if (point) {
            break;
        }
    }
    if (number == "-0") {
        number = "0";
    }
    text += number;
}

void AppendTriple(std::string& text, const Point& p) {
    AppendNumber(text, p.x);
    text += ' ';
    AppendNumber(text, p.y);
    text += ' ';
    AppendNumber(text, p.z);
    text += '\n';
}

} // namespace

std::vector<Mesh> SkullObjects(Detail detail) {
    std::vector<Mesh> objects;
    objects.push_back(Skull(detail));
    if (detail == Detail::Detailed) {
        objects.push_back(DetailedTeeth(kUpperJaw, "upper teeth", 5, 8));
        objects.push_back(DetailedTeeth(kLowerJaw, "lower teeth", 10, 12));
    } else {
        objects.push_back(SimpleTeeth(kUpperJaw, "upper teeth", {{0, 1}, {2, 2}, {3, 4}, {5, 6}}));
        objects.push_back(SimpleTeeth(kLowerJaw, "lower teeth", {{-1, 1}, {2, 2}, {3, 4}, {5, 6}}));
    }
    objects.push_back(Mandible(detail));
    ChinFirst(objects.back());
    objects.push_back(Magnet());
    return objects;
}

std::vector<Mesh> JawObjects() {
    std::vector<Mesh> all = SkullObjects(Detail::Detailed);
    std::vector<Mesh> jaw;
    jaw.push_back(std::move(all[2]));
    jaw.push_back(std::move(all[3]));
    return jaw;
}

std::string ModelText(const std::vector<Mesh>& objects) {
    std::string text;
    text += std::to_string(objects.size());
    text += '\n';
    for (const Mesh& mesh : objects) {
        text += "/ " + mesh.name + "\n";
        AppendTriple(text, mesh.colour);
        AppendTriple(text, mesh.edgeColour);
        AppendTriple(text, mesh.surface);
        text += std::to_string(mesh.vertices.size());
        text += '\n';
        for (const Point& v : mesh.vertices) {
            AppendTriple(text, v);
        }
        text += std::to_string(mesh.triangles.size() * 3);
        text += '\n';
        for (const auto& t : mesh.triangles) {
            text += std::to_string(t[0] + 1) + ' ' + std::to_string(t[1] + 1) + ' ' +
                    std::to_string(-(t[2] + 1)) + '\n';
        }
    }
    return text;
}

std::string ResourceText(int id) {
    switch (id) {
    case kSimpleSkullResource:
        return ModelText(SkullObjects(Detail::Simple));
    case kDetailedSkullResource:
        return ModelText(SkullObjects(Detail::Detailed));
    case kJawResource:
        return ModelText(JawObjects());
    default:
        return {};
    }
}

} // namespace skullmodels
