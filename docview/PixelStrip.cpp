#include "docview/PixelStrip.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace pixelstrip {

namespace {

// Where one point lands: its pixel and its place in the window, or not
// seen (outside the clip volume's depth or behind the eye).
struct Landing {
    bool Seen = false;
    double X = 0.0;
    double Y = 0.0;
    double Depth = 0.0; // window depth, 0 (near) to 1 (far)
    double CellX = 0.0;
    double CellY = 0.0;
};

Landing Land(const WindowMapping& m, const Vec& p) {
    const double* a = m.Matrix;
    const double w = a[3] * p.x + a[7] * p.y + a[11] * p.z + a[15];
    const double z = a[2] * p.x + a[6] * p.y + a[10] * p.z + a[14];
    Landing landing;
    if (!(w > 0.0) || z < -w || z > w) {
        return landing;
    }
    const double x = a[0] * p.x + a[4] * p.y + a[8] * p.z + a[12];
    const double y = a[1] * p.x + a[5] * p.y + a[9] * p.z + a[13];
    landing.X = m.ViewportX + (x / w + 1.0) * 0.5 * m.ViewportWidth;
    landing.Y = m.ViewportY + (y / w + 1.0) * 0.5 * m.ViewportHeight;
    landing.Depth = (z / w + 1.0) * 0.5;
    if (!std::isfinite(landing.X) || !std::isfinite(landing.Y)) {
        return landing;
    }
    landing.Seen = true;
    landing.CellX = std::floor(landing.X);
    landing.CellY = std::floor(landing.Y);
    return landing;
}

// How far inside or outside the diamond a point must be for the
// rasteriser to see it there: its sub-pixel grid is 1/256 of a pixel.
constexpr double kDiamondMargin = 1.0 / 64.0;

// Where a point or a segment lies against a pixel's diamond (the points
// nearer than half a pixel to its centre, measured |dx| + |dy|).
enum class Against { Inside, Outside, Unsure };

Against Classify(double distance) {
    if (distance < 0.5 - kDiamondMargin) {
        return Against::Inside;
    }
    return distance > 0.5 + kDiamondMargin ? Against::Outside : Against::Unsure;
}

double PointDistance(const Landing& p, double cellX, double cellY) {
    return std::fabs(p.X - cellX - 0.5) + std::fabs(p.Y - cellY - 0.5);
}

// The least distance to a pixel's centre along the segment from a to b:
// the distance is convex and piecewise linear along it, least at an end
// or where the segment crosses the centre's row or column.
double SegmentDistance(const Landing& a, const Landing& b, double cellX, double cellY) {
    const double cx = cellX + 0.5;
    const double cy = cellY + 0.5;
    const double dx = b.X - a.X;
    const double dy = b.Y - a.Y;
    auto at = [&](double t) { return std::fabs(a.X + t * dx - cx) + std::fabs(a.Y + t * dy - cy); };
    double least = std::min(at(0.0), at(1.0));
    if (dx != 0.0) {
        const double t = (cx - a.X) / dx;
        if (t > 0.0 && t < 1.0) {
            least = std::min(least, at(t));
        }
    }
    if (dy != 0.0) {
        const double t = (cy - a.Y) / dy;
        if (t > 0.0 && t < 1.0) {
            least = std::min(least, at(t));
        }
    }
    return least;
}

// A run of consecutive points in one pixel and one colour.
//
// A line rasteriser draws the pixel for a segment that leaves its diamond.
// Segments inside the pixel can draw no other pixel, so the run may lose
// its inner points as long as the segments left still draw the pixel
// exactly when the run's segments did. A run that reaches into the
// diamond draws the pixel: the segment that leaves the diamond does, or
// the one out of the pixel. The first and the last point then do as well
// with one point inside the diamond between them when neither of them is
// inside. A run that stays outside the diamond draws it where one of its
// segments crosses the diamond: that segment is kept. A run that never
// touches the diamond keeps its ends when the straight segment between
// them misses the diamond too. Points and segments too near the
// diamond's edge to tell keep the whole run.
class Run {
public:
    bool Empty() const { return First < 0; }
    bool Takes(const Landing& at, int colourIndex, std::span<const Vec> colours) const {
        return !Empty() && at.CellX == CellX && at.CellY == CellY &&
               (colours.empty() || colours[static_cast<std::size_t>(colourIndex)] ==
                                       colours[static_cast<std::size_t>(First)]);
    }
    void Start(int index, const Landing& at) {
        First = index;
        Last = index;
        CellX = at.CellX;
        CellY = at.CellY;
        FirstAt = at;
        LastAt = at;
        Inner = -1;
        Crossing = -1;
        Unsure = Classify(DistanceToCentre(at)) == Against::Unsure;
        Check(index, at);
    }
    void Add(int index, const Landing& at) {
        // The segment from the last point to this one.
        if (Crossing < 0 && !Unsure) {
            const Against segment = Classify(SegmentDistance(LastAt, at));
            if (segment == Against::Inside) {
                Crossing = index;
            } else if (segment == Against::Unsure) {
                Unsure = true;
            }
        }
        Last = index;
        LastAt = at;
        Check(index, at);
    }
    // Appends the run's kept indices in order and empties the run.
    void Flush(std::vector<int>& kept) {
        if (Empty()) {
            return;
        }
        const Against first = Classify(DistanceToCentre(FirstAt));
        const Against last = Classify(DistanceToCentre(LastAt));
        if (Last - First < 2) {
            KeepAll(kept);
        } else if (first == Against::Inside || last == Against::Inside) {
            kept.insert(kept.end(), {First, Last});
        } else if (Inner >= 0) {
            kept.insert(kept.end(), {First, Inner, Last});
        } else if (Unsure) {
            KeepAll(kept);
        } else if (Crossing >= 0) {
            // Crossing is the end of the first segment across the diamond.
            kept.push_back(First);
            if (Crossing - 1 > First) {
                kept.push_back(Crossing - 1);
            }
            if (Crossing < Last) {
                kept.push_back(Crossing);
            }
            kept.push_back(Last);
        } else if (Classify(SegmentDistance(FirstAt, LastAt)) == Against::Outside) {
            kept.insert(kept.end(), {First, Last});
        } else {
            KeepAll(kept);
        }
        First = -1;
    }

private:
    void KeepAll(std::vector<int>& kept) const {
        for (int k = First; k <= Last; ++k) {
            kept.push_back(k);
        }
    }
    // Notes a point inside the diamond, or one too near its edge.
    void Check(int index, const Landing& at) {
        const Against point = Classify(DistanceToCentre(at));
        if (point == Against::Inside && Inner < 0) {
            Inner = index;
        } else if (point == Against::Unsure) {
            Unsure = true;
        }
    }
    double DistanceToCentre(const Landing& at) const { return PointDistance(at, CellX, CellY); }
    double SegmentDistance(const Landing& a, const Landing& b) const {
        return pixelstrip::SegmentDistance(a, b, CellX, CellY);
    }

    int First = -1;
    int Last = -1;
    double CellX = 0.0;
    double CellY = 0.0;
    Landing FirstAt;
    Landing LastAt;
    int Inner = -1;    // a point inside the diamond
    int Crossing = -1; // the end of a segment across the diamond
    bool Unsure = false;
};

} // namespace

WindowMapping CurrentMapping() {
    GLdouble projection[16];
    GLdouble modelView[16];
    GLint viewport[4];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
    glGetIntegerv(GL_VIEWPORT, viewport);
    WindowMapping mapping;
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) {
                sum += projection[k * 4 + row] * modelView[column * 4 + k];
            }
            mapping.Matrix[column * 4 + row] = sum;
        }
    }
    mapping.ViewportX = viewport[0];
    mapping.ViewportY = viewport[1];
    mapping.ViewportWidth = viewport[2];
    mapping.ViewportHeight = viewport[3];
    return mapping;
}

namespace {

// How far from a pixel's centre (in x and in y) a segment can pass and
// still count for the pixel.
constexpr double kReach = 0.5 + kDiamondMargin;

// How much nearer than another a fragment must surely be to hide it (the
// depth buffer has 24 bits; interpolation errs by a few steps).
constexpr double kDepthMargin = 1.0e-5;

struct Depths {
    double Least;
    double Greatest;
};

// The pixels of a window, marked per colour of a strip: the colours that
// may draw each pixel and the colours certain to draw it. The marks live
// on between calls (one set per thread), so a strip thinned every frame
// while the scene turns reuses them.
class Coverage {
public:
    // The marks of the pixels of the window's part from (left, bottom),
    // width x height pixels; pixels outside it count as never drawn.
    Coverage(double left, double bottom, int width, int height)
        : Left(left), Bottom(bottom), Width(std::max(width, 0)), Height(std::max(height, 0)),
          May(Marks().may), Sure(Marks().sure), Nearest(Marks().nearest) {
        const std::size_t size = static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height);
        May.assign(size, 0);
        Sure.assign(size, 0);
        Nearest.assign(size, 2.0f);
    }

    // Calls f(pixel, against, depths) for every pixel of the window whose
    // diamond the segment from a to b touches or nearly does, `against`
    // telling whether the rasteriser draws it for this segment: surely
    // (Inside), surely not (Outside) or perhaps (Unsure); `depths` the
    // least and the greatest depth the segment has within a pixel of it.
    template <class F> void ForPixels(const Landing& a, const Landing& b, F&& f) const {
        const double dx = b.X - a.X;
        const double dy = b.Y - a.Y;
        const bool xMajor = std::fabs(dx) >= std::fabs(dy);
        const double majorA = xMajor ? a.X : a.Y;
        const double majorB = xMajor ? b.X : b.Y;
        const double minorA = xMajor ? a.Y : a.X;
        const double d = majorB - majorA;
        const double dMinor = xMajor ? dy : dx;
        const double majorLow = xMajor ? Left : Bottom;
        const double majorCount = xMajor ? Width : Height;
        const double minorLow = xMajor ? Bottom : Left;
        const double minorCount = xMajor ? Height : Width;
        // Columns (rows for a steep segment) whose centre is within reach.
        const double first = std::max(std::ceil(std::min(majorA, majorB) - 0.5 - kReach), majorLow);
        const double last =
            std::min(std::floor(std::max(majorA, majorB) - 0.5 + kReach), majorLow + majorCount - 1.0);
        for (double major = first; major <= last; major += 1.0) {
            // The segment's minor coordinate where it is within reach of
            // this column's centres.
            double from = minorA;
            double to = minorA + dMinor;
            Depths depths{std::min(a.Depth, b.Depth), std::max(a.Depth, b.Depth)};
            if (d != 0.0) {
                auto tAt = [&](double m) { return std::clamp((m - majorA) / d, 0.0, 1.0); };
                from = minorA + tAt(major + 0.5 - kReach) * dMinor;
                to = minorA + tAt(major + 0.5 + kReach) * dMinor;
                // The depth a pixel's fragment may take: along the line
                // through the segment, a pixel either side of the column
                // (a rasteriser may carry the depth past the segment's
                // ends to the centres of the pixels it draws there).
                const double t0 = (major - 1.0 - majorA) / d;
                const double t1 = (major + 2.0 - majorA) / d;
                const double z0 = a.Depth + t0 * (b.Depth - a.Depth);
                const double z1 = a.Depth + t1 * (b.Depth - a.Depth);
                depths = {std::min(z0, z1), std::max(z0, z1)};
            }
            const double low = std::max(std::ceil(std::min(from, to) - 0.5 - kReach), minorLow);
            const double high =
                std::min(std::floor(std::max(from, to) - 0.5 + kReach), minorLow + minorCount - 1.0);
            for (double minor = low; minor <= high; minor += 1.0) {
                const double cellX = xMajor ? major : minor;
                const double cellY = xMajor ? minor : major;
                const Against segment = Classify(SegmentDistance(a, b, cellX, cellY));
                if (segment == Against::Outside) {
                    continue;
                }
                // A segment draws the pixels whose diamond it leaves: not
                // the one it ends inside. Rasterisers differ at a
                // segment's ends; a segment surely draws a pixel it crosses
                // from one side to the other along its major axis, near
                // the pixel's centre.
                Against drawn = segment;
                const Against end = Classify(PointDistance(b, cellX, cellY));
                if (end != Against::Outside) {
                    drawn = end == Against::Inside ? Against::Outside : Against::Unsure;
                }
                const auto column = static_cast<std::size_t>(cellX - Left);
                const auto row = static_cast<std::size_t>(cellY - Bottom);
                f(row * static_cast<std::size_t>(Width) + column, drawn, depths);
            }
        }
    }

    std::uint8_t& MayOf(std::size_t pixel) { return May[pixel]; }
    // The least depth a kept segment surely draws the pixel at (2 for
    // none).
    float& NearestOf(std::size_t pixel) { return Nearest[pixel]; }
    std::uint8_t& SureOf(std::size_t pixel) { return Sure[pixel]; }

private:
    struct Store {
        std::vector<std::uint8_t> may;
        std::vector<std::uint8_t> sure;
        std::vector<float> nearest;
    };
    static Store& Marks() {
        thread_local Store store;
        return store;
    }

    double Left;
    double Bottom;
    int Width;
    int Height;
    std::vector<std::uint8_t>& May;
    std::vector<std::uint8_t>& Sure;
    std::vector<float>& Nearest;
};

// Drops the segments of the thinned strip `kept` that only draw pixels
// other segments of the same colour surely draw: a pen lift replaces
// them. Pixels that segments of another colour may also draw keep every
// segment, as the depth test picks between the colours there.
std::vector<int> WithoutOverdraw(const std::vector<int>& kept, const std::vector<Landing>& at,
                                 std::span<const Vec> colours, const WindowMapping& mapping,
                                 const Lines& others) {
    // Colour classes: bit c for the c-th colour met, the top bit for
    // segments that blend two colours.
    constexpr std::uint8_t kBlend = 0x80;
    std::vector<Vec> met;
    auto classOf = [&](int a, int b) -> std::uint8_t {
        if (colours.empty()) {
            return 1;
        }
        const Vec& c = colours[static_cast<std::size_t>(a)];
        if (!(c == colours[static_cast<std::size_t>(b)])) {
            return kBlend;
        }
        const auto found = std::find(met.begin(), met.end(), c);
        if (found != met.end()) {
            return static_cast<std::uint8_t>(1u << (found - met.begin()));
        }
        if (met.size() >= 7) {
            return kBlend;
        }
        met.push_back(c);
        return static_cast<std::uint8_t>(1u << (met.size() - 1));
    };
    // Only the pixels around the strip matter: its segments draw none
    // beyond them.
    double low[2] = {mapping.ViewportX + mapping.ViewportWidth, mapping.ViewportY + mapping.ViewportHeight};
    double high[2] = {mapping.ViewportX, mapping.ViewportY};
    for (int k : kept) {
        const Landing& p = at[static_cast<std::size_t>(k)];
        if (p.Seen) {
            low[0] = std::min(low[0], p.X);
            low[1] = std::min(low[1], p.Y);
            high[0] = std::max(high[0], p.X);
            high[1] = std::max(high[1], p.Y);
        }
    }
    const double left = std::max(std::floor(low[0]) - 2.0, std::floor(mapping.ViewportX));
    const double bottom = std::max(std::floor(low[1]) - 2.0, std::floor(mapping.ViewportY));
    const double right = std::min(std::floor(high[0]) + 3.0, std::floor(mapping.ViewportX + mapping.ViewportWidth));
    const double top = std::min(std::floor(high[1]) + 3.0, std::floor(mapping.ViewportY + mapping.ViewportHeight));
    Coverage coverage(left, bottom, right > left ? static_cast<int>(right - left) : 0,
                      top > bottom ? static_cast<int>(top - bottom) : 0);
    for (const auto& [from, to] : others) {
        const Landing a = Land(mapping, from);
        const Landing b = Land(mapping, to);
        if (!a.Seen || !b.Seen) {
            // Where a line cut by the clip volume lands is not known here.
            return kept;
        }
        coverage.ForPixels(a, b, [&](std::size_t pixel, Against, Depths) { coverage.MayOf(pixel) |= kBlend; });
    }
    const std::size_t segments = kept.size() < 2 ? 0 : kept.size() - 1;
    std::vector<std::uint8_t> classes(segments);
    auto seen = [&](std::size_t s) {
        return at[static_cast<std::size_t>(kept[s])].Seen &&
               at[static_cast<std::size_t>(kept[s + 1])].Seen;
    };
    for (std::size_t s = 0; s < segments; ++s) {
        classes[s] = classOf(kept[s], kept[s + 1]);
        if (seen(s)) {
            coverage.ForPixels(at[static_cast<std::size_t>(kept[s])],
                               at[static_cast<std::size_t>(kept[s + 1])],
                               [&](std::size_t pixel, Against, Depths) { coverage.MayOf(pixel) |= classes[s]; });
        }
    }
    std::vector<int> drawn;
    drawn.reserve(kept.size());
    struct Touch {
        std::size_t Pixel;
        Against Drawn;
        double Greatest;
    };
    std::vector<Touch> touched;
    for (std::size_t s = 0; s < segments; ++s) {
        const Landing& a = at[static_cast<std::size_t>(kept[s])];
        const Landing& b = at[static_cast<std::size_t>(kept[s + 1])];
        const std::uint8_t mine = classes[s];
        bool needed = !seen(s);
        touched.clear();
        if (seen(s)) {
            coverage.ForPixels(a, b, [&](std::size_t pixel, Against drawnHere, Depths depths) {
                touched.push_back({pixel, drawnHere, depths.Greatest});
                // The pixel stays as it is without this segment where a
                // kept segment surely draws it nearer, or in the same
                // colour where no other colour or line may draw it.
                const bool hidden = depths.Least > coverage.NearestOf(pixel) + kDepthMargin;
                const bool sameColour = mine != kBlend && coverage.MayOf(pixel) == mine &&
                                        (coverage.SureOf(pixel) & mine) != 0;
                needed = needed || !(hidden || sameColour);
            });
            // A segment that draws no pixel at all costs nothing and keeps
            // the strip in one piece.
            needed = needed || touched.empty();
        }
        if (!needed) {
            continue;
        }
        for (const Touch& touch : touched) {
            if (touch.Drawn == Against::Inside) {
                coverage.SureOf(touch.Pixel) |= mine;
                float& nearest = coverage.NearestOf(touch.Pixel);
                nearest = std::min(nearest, static_cast<float>(touch.Greatest));
            }
        }
        if (drawn.empty() || drawn.back() != kept[s]) {
            if (!drawn.empty()) {
                drawn.push_back(kPenUp);
            }
            drawn.push_back(kept[s]);
        }
        drawn.push_back(kept[s + 1]);
    }
    return drawn;
}

} // namespace

std::vector<int> KeptPoints(std::span<const Vec> points, std::span<const Vec> colours,
                            const WindowMapping& mapping, Flattening flattening,
                            const Lines* others) {
    std::vector<int> kept;
    const int count = static_cast<int>(points.size());
    kept.reserve(static_cast<std::size_t>(std::min(count, 1 << 16)));
    // Reused from call to call on this thread.
    thread_local std::vector<Landing> landingStore;
    std::vector<Landing>& landings = landingStore;
    landings.resize(points.size());
    Run run;
    for (int k = 0; k < count; ++k) {
        Vec p = points[static_cast<std::size_t>(k)];
        if (flattening.Axis >= 0 && flattening.Axis <= 2) {
            p[flattening.Axis] = flattening.Value;
        }
        const Landing at = Land(mapping, p);
        landings[static_cast<std::size_t>(k)] = at;
        if (!at.Seen) {
            run.Flush(kept);
            kept.push_back(k);
        } else if (run.Takes(at, k, colours)) {
            run.Add(k, at);
        } else {
            run.Flush(kept);
            run.Start(k, at);
        }
    }
    run.Flush(kept);
    return others ? WithoutOverdraw(kept, landings, colours, mapping, *others) : kept;
}

} // namespace pixelstrip
