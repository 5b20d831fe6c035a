#include "views/mastication/analysis/NormalPattern.h"

#include "model3d/ResourceBuffer.h"
#include "platform/win/Resources.h"
#include "views/mastication/MasticationViewModule.h"

#include <cmath>
#include <istream>

namespace {

// Reads one mean/SD pair (each a single-precision number, as the table
// was written) into point i of the curve; false when the table ends or the
// pair is not two finite numbers.
bool ReadPair(std::istream& in, TCycleStats& curve, int i) {
    float mean = 0.0f;
    float sd = 0.0f;
    if (!(in >> mean >> sd) || !std::isfinite(mean) || !std::isfinite(sd)) {
        return false;
    }
    curve.Mean(i) = mean;
    curve.SD(i) = sd;
    return true;
}

bool ReadCurve(std::istream& in, TCycleStats& curve) {
    for (int i = 0; i < curve.NumberOfPoints(); ++i) {
        if (!ReadPair(in, curve, i)) {
            return false;
        }
    }
    return true;
}

} // namespace

TNormalPatternTable ReadNormalPattern(std::istream& in) {
    TNormalPatternTable table;
    // N is read as a number first, so that "20.5" or "1e9" cannot pass as
    // an integer prefix, then checked before it sizes anything.
    double count = 0.0;
    if (!(in >> count) || count != std::floor(count) || count < 1.0 ||
        count > kMaxNormalPatternPoints) {
        return table;
    }
    const int n = static_cast<int>(count);

    auto pattern = std::make_unique<TNormalACP>(n);
    if (!ReadCurve(in, pattern->Vertical())) {
        return table;
    }
    pattern->Vertical().CalculateRange();
    if (!ReadCurve(in, pattern->AntPost())) {
        return table;
    }
    pattern->AntPost().CalculateRange();
    if (!ReadCurve(in, pattern->Lateral())) {
        return table;
    }
    pattern->Lateral().CalculateRange();
    // No range for the velocity curve.
    if (!ReadCurve(in, pattern->Velocity())) {
        return table;
    }

    auto terminal = std::make_unique<TNormalACP>(1);
    if (!ReadPair(in, terminal->Vertical(), 0) || !ReadPair(in, terminal->AntPost(), 0) ||
        !ReadPair(in, terminal->Lateral(), 0)) {
        return table;
    }

    // Anything but white space after the last pair means the table is not
    // the one its N describes.
    in >> std::ws;
    if (!in.eof()) {
        return table;
    }

    table.Pattern = std::move(pattern);
    table.TerminalPosition = std::move(terminal);
    return table;
}

TNormalPatternTable LoadNormalPattern() {
    const HINSTANCE module = clychwvw::Module().GetHandle();
    const HRSRC resource =
        FindResource(module, MAKEINTRESOURCE(clychwvw::kNormalPatternResource), RT_RCDATA);
    if (resource == nullptr) {
        return {};
    }
    ResourceBuffer buffer(module, resource);
    std::istream in(&buffer);
    return ReadNormalPattern(in);
}
