/*
 * Turns one jaw-tracking recording into a 3D polyline on construction. BuildPath takes a sample
 * about every 10 ms, scales three channels into x, y and z, colours each vertex by whether the
 * path moves away from the origin or towards it, and adds the result as one model object. The
 * stored jaw and TENS positions are read in the same pass. The display scale stays out of the
 * model: AxisScale derives it from the trace document at each call, so a changed scale needs no
 * new path.
 */
#include "docview/EGN3DDocument.h"

#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"

#include <cmath>

namespace {

// Jaw-tracking channel numbers.
constexpr int kAnteriorPosterior = 0;
constexpr int kVertical = 1;
constexpr int kLateral = 3;

// Entries of the colour table.
constexpr int kOpeningColour = 19; // "X/Y Frontal Opening"
constexpr int kClosingColour = 15; // "X/Y Frontal Closing"

// Seconds between path points.
constexpr double kStepSeconds = 0.01;
// Model units per converter unit and gain.
constexpr double kModelScale = 80.0;

Vec ColourOf(const OWL::TColor& colour) {
    return Vec(colour.Red() / 255.0, colour.Green() / 255.0, colour.Blue() / 255.0);
}

// The per-channel values the model coordinates are made of.
struct ChannelAxis {
    // Place of the channel within a frame. From 255 up the channel counts as absent: sample() then
    // returns Reference and the coordinate comes out as 0.
    int Order = 255;
    double Scale = 0.0;
    double Reference = 0.0;
};

} // namespace

TEGN_3D_Document::TEGN_3D_Document(TDataDocument* trace) : TModelDocument(trace), Trace(trace) {
    RawDataFile* data = GetData();
    if (data) {
        BuildPath(*data);
    }
}

TEGN_3D_Document::~TEGN_3D_Document() = default;

RawDataFile* TEGN_3D_Document::GetData() const {
    return Trace ? Trace->GetData() : nullptr;
}

// The result is a reference, so the fallback is static and outlives the call.
const Vec& TEGN_3D_Document::GetPoint(int index) const {
    static const Vec kNone;
    return index >= 0 && index < 4 ? Points[index] : kNone;
}

// Without a recording the last stored value is returned unchanged. Display scale 2, magnification
// 4 and 5 mm give 2 / 4 / 5 = 0.1.
Vec TEGN_3D_Document::AxisScale() {
    RawDataFile* data = GetData();
    if (!Trace || !data) {
        return AxisScaleValue;
    }
    auto factor = [&](int number) {
        const int order = data->GetChannelOrder(number);
        const double magnification = RawDataFile::GainToMagnification(data->ChannelGain(order));
        const int millimetres = data->GainInMM(number);
        // A recording without the channel has no scale for it: the axis
        // collapses instead of dividing by zero.
        if (magnification == 0.0 || millimetres == 0) {
            return 0.0;
        }
        return Trace->Scale(order) / magnification / millimetres;
    };
    AxisScaleValue = Vec(factor(kLateral), factor(kVertical), factor(kAnteriorPosterior));
    return AxisScaleValue;
}

void TEGN_3D_Document::BuildPath(RawDataFile& data) {
    OWL::TColor* colours = GlobalGraphColors();
    const Vec opening = ColourOf(colours[kOpeningColour]);
    const Vec closing = ColourOf(colours[kClosingColour]);
    Vec colour = opening;

    // 1000 Hz gives 10 samples a step, 250 Hz gives 2 since the fraction is dropped. At 50 Hz the
    // 0 is raised to 1, as the count below divides by it.
    const int step = std::max(1, static_cast<int>(data.SampleRate() * kStepSeconds));
    auto axis = [&data](int number, double reference) {
        ChannelAxis a;
        a.Order = data.GetChannelOrder(number);
        a.Scale = data.gain_as_float(a.Order) * kModelScale;
        a.Reference = reference;
        return a;
    };
    const ChannelAxis lateral = axis(kLateral, data.GetAverage(kLateral));
    const ChannelAxis vertical = axis(kVertical, data.GetMinimum(kVertical));
    const ChannelAxis ap = axis(kAnteriorPosterior, data.GetAverage(kAnteriorPosterior));

    // Stored positions: (vertical, a/p, lateral) as the recording keeps them.
    auto stored = [&](void (RawDataFile::*get)(int&, int&, int&) const) {
        int first = 0;
        int second = 0;
        int third = 0;
        (data.*get)(first, second, third);
        // Stored (2, 3, 4) becomes (4, 2, -3), each times its channel's scale.
        return Vec(third * lateral.Scale, first * vertical.Scale, -(second * ap.Scale));
    };
    Points[OpenPoint] = stored(&RawDataFile::GetUserOpenPoint);
    Points[ClosePoint] = stored(&RawDataFile::GetUserClosePoint);
    Points[ForwardPoint] = stored(&RawDataFile::GetUserForwardPoint);
    Points[UserPoint] = stored(&RawDataFile::GetUserPoint);
    if (data.TENSPulsePresent()) {
        float pulse[3] = {0.0f, 0.0f, 0.0f};
        float rest[3] = {0.0f, 0.0f, 0.0f};
        data.GetPulsePosition(pulse);
        data.GetRestPosition(rest);
        // Kept in the recording's own order and units, without the channel scales.
        TENSPulse = Vec(pulse[0], pulse[1], pulse[2]);
        TENSRest = Vec(rest[0], rest[1], rest[2]);
    }

    const int count = static_cast<int>(data.SampleCount() / static_cast<unsigned>(step));
    auto* vertices = new VertexList(count);
    const unsigned channels = data.NumberOfChannels();
    auto sample = [&data](unsigned frameIndex, const ChannelAxis& a) {
        return a.Order < 255
                   ? static_cast<double>(data[frameIndex + static_cast<unsigned>(a.Order)])
                   : a.Reference;
    };
    double previousDistance = 0.0;
    for (int k = 0; k < count; ++k) {
        // Index of the frame's first value: with step 10 and 8 channels, point 3 starts at 3 x 10
        // x 8 = 240.
        const unsigned at = static_cast<unsigned>(k) * static_cast<unsigned>(step) * channels;
        const Vec point((sample(at, lateral) - lateral.Reference) * lateral.Scale,
                        (vertical.Reference - sample(at, vertical)) * vertical.Scale,
                        -(sample(at, ap) - ap.Reference) * ap.Scale);
        const double squared = point.Dot(point);
        const double distance = squared > 0.0 ? std::sqrt(squared) : 0.0;
        // Points 0 and 1 have no earlier distance to compare and keep the opening colour.
        // Distances 1.0 and then 1.2 give speed 20, so opening; no change counts as opening too.
        // Only the sign matters.
        if (k >= 2) {
            const double speed = (distance - previousDistance) / kStepSeconds;
            colour = speed >= 0.0 ? opening : closing;
            previousDistance = distance;
        } else if (k == 1) {
            previousDistance = distance;
        }
        (*vertices)[k] = Vertex(point, colour, 1.0, 0.0, 1.0);
    }

    std::vector<Vertex*> order(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
        order[static_cast<std::size_t>(k)] = &(*vertices)[k];
    }
    auto* polygons = new PolygonList;
    polygons->reserve(1);
    polygons->push_back(
        std::make_shared<TPolygon>(count, order.data(), colour, colour, 1.0, 0.0, 0.0, true, 3));
    // The scene reads the path as object 0. The colour passed here is that of the last point.
    AddObject(new TModelObject(vertices, polygons, Vec(1.0, 0.0, 0.0), colour));
}
