#include "platform/hw/SimulatedSignals.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace hw {

namespace {

constexpr double kMillimetresSpan = 80.0; // translation: the whole range at gain code 0
constexpr double kDegreesSpan = 160.0;    // rotation: the whole range at gain code 0

// The simulated patient.
constexpr double kFullOpeningMm = 40.0;
constexpr double kApPerOpening = -0.3; // the chin moves back as the jaw opens
constexpr double kLateralDeviationMm = 1.5;
constexpr double kRotationDegrees[3] = {2.0, 3.0, 6.0}; // horizontal, frontal, sagittal

// Clench bursts of the muscles: 1.5 s of clenching every 4 s. On a 16-bit
// board a resting muscle reads about 1 microvolt (rectified and averaged, as
// the live modes show it), a clenching one well above 100.
constexpr double kClenchPeriod = 4.0;
constexpr double kClenchStart = 2.5;
constexpr double kClenchRamp = 0.1;
constexpr double kRestLevel = 0.003;
constexpr double kClenchLevel = 0.4;

// Bursts tied to the jaw's cycle (degrees of its 360), reaching their level
// over this many degrees at either end: clenching through the closed half
// of a metronome's cycle, the teeth meeting at the end of an opening, and a
// chewing stroke as the jaw closes on the bolus.
constexpr double kBurstRampDegrees = 10.0;
constexpr double kMetronomeClenchFrom = 180.0;
constexpr double kMetronomeClenchTo = 360.0;
constexpr double kContactFrom = 320.0;
constexpr double kContactTo = 360.0;
constexpr double kContactLevel = 0.15;
constexpr double kChewStrokeFrom = 200.0;
constexpr double kChewStrokeTo = 330.0;
constexpr double kChewLevel = 0.3;

// At rest the jaw hangs a little open (about 2 mm); chewing opens it less
// than an opening does, and swings it farther to the side.
constexpr double kRestOpening = 0.05;
constexpr double kChewOpening = 0.4;
constexpr double kChewLateralMm = 6.0;

// Joint clicks: a 250 Hz ring decaying in 3 ms, lasting 12 ms, at two
// places of the opening.
constexpr double kClickFrequency = 250.0;
constexpr double kClickDecay = 0.003;
constexpr double kClickLength = 0.012;
constexpr double kClickPhaseRight = 70.0; // degrees of the cycle
constexpr double kClickPhaseLeft = 95.0;
constexpr double kClickLevelRight = 0.5;
constexpr double kClickLevelLeft = 0.3;
constexpr double kJointNoise = 0.005;

constexpr int kChannelOfAxis[6] = {kChannelVertical, kChannelAP,         kChannelLateral,
                                   kChannelFrontal,  kChannelHorizontal, kChannelSagittal};

bool IsMuscleChannel(int channel) {
    return channel >= 4 && channel <= 11;
}

// The level of a burst from `from` to `to` degrees of the cycle at `phase`;
// the resting level outside it.
double PhaseBurst(int phase, double from, double to, double level) {
    const double into = phase - from;
    const double length = to - from;
    if (into < 0 || into >= length) {
        return kRestLevel;
    }
    const double ramp =
        std::min({1.0, into / kBurstRampDegrees, (length - into) / kBurstRampDegrees});
    return kRestLevel + (level - kRestLevel) * std::max(0.0, ramp);
}

// Band-limiting a single reading: the filters run over this much of the
// noise before it (about six time constants of the high pass).
constexpr double kReadingHistorySeconds = 0.05;
constexpr std::uint64_t kReadingHistoryMinimum = 32;

// A white noise value in [-1, 1) drawn from a counter (splitmix64), so any
// sample of it can be had without those before it.
double CounterNoise(std::uint64_t key) {
    std::uint64_t z = key + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) / 4503599627370496.0 - 1.0; // 2^52
}

} // namespace

double NoiseSource::Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<double>(state_) / 2147483648.0 - 1.0;
}

double Biquad::Step(double x) {
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
}

// Butterworth sections by the bilinear transform (Q = 1/sqrt 2).
Biquad Biquad::HighPass(double cutoff, double rate) {
    const double w = 2 * std::numbers::pi * cutoff / rate;
    const double alpha = std::sin(w) / std::numbers::sqrt2;
    const double c = std::cos(w);
    const double a0 = 1 + alpha;
    Biquad q;
    q.b0 = (1 + c) / 2 / a0;
    q.b1 = -(1 + c) / a0;
    q.b2 = (1 + c) / 2 / a0;
    q.a1 = -2 * c / a0;
    q.a2 = (1 - alpha) / a0;
    return q;
}

Biquad Biquad::LowPass(double cutoff, double rate) {
    const double w = 2 * std::numbers::pi * cutoff / rate;
    const double alpha = std::sin(w) / std::numbers::sqrt2;
    const double c = std::cos(w);
    const double a0 = 1 + alpha;
    Biquad q;
    q.b0 = (1 - c) / 2 / a0;
    q.b1 = (1 - c) / a0;
    q.b2 = (1 - c) / 2 / a0;
    q.a1 = -2 * c / a0;
    q.a2 = (1 - alpha) / a0;
    return q;
}

MuscleSignal::MuscleSignal(double rate, std::uint32_t seed)
    : noise_(seed), highPass_(Biquad::HighPass(std::min(20.0, rate * 0.1), rate)),
      lowPass_(Biquad::LowPass(std::min(450.0, rate * 0.45), rate)) {}

double MuscleSignal::Next() {
    return Step(noise_.Next());
}

double MuscleSignal::Step(double white) {
    return lowPass_.Step(highPass_.Step(white)) * 1.5;
}

SignalGenerator::SignalGenerator(const Setup& setup)
    : setup_(setup), maximum_((1 << std::clamp(setup.Resolution, 8, 16)) - 1),
      middle_((maximum_ + 1) / 2.0) {
    if (setup_.Rate < 1) {
        setup_.Rate = 1;
    }
    if (setup_.CycleMilliseconds < 1) {
        setup_.CycleMilliseconds = 3000;
    }
    muscles_.reserve(setup_.Channels.size());
    for (std::size_t slot = 0; slot < setup_.Channels.size(); ++slot) {
        muscles_.emplace_back(setup_.Rate, setup_.Seed * 7919u +
                                               static_cast<std::uint32_t>(slot) * 104729u + 1u);
    }
}

int SignalGenerator::AxisOfChannel(int channel) {
    for (int axis = 0; axis < 6; ++axis) {
        if (kChannelOfAxis[axis] == channel) {
            return axis;
        }
    }
    return -1;
}

int SignalGenerator::ChannelOfAxis(int axis) {
    return axis >= 0 && axis < 6 ? kChannelOfAxis[axis] : -1;
}

std::uint64_t SignalGenerator::PatientFrame(std::uint64_t frame) const {
    return frame + static_cast<std::uint64_t>(std::max(setup_.StartMilliseconds, 0)) *
                       static_cast<std::uint64_t>(setup_.Rate) / 1000;
}

JawPose SignalGenerator::PoseAt(std::uint64_t frame) const {
    const std::uint64_t cycleFrames = std::max<std::uint64_t>(
        1, static_cast<std::uint64_t>(setup_.CycleMilliseconds) * setup_.Rate / 1000);
    // A metronome sets the rhythm; without one the patient keeps a rhythm
    // of their own.
    const std::uint64_t within =
        (setup_.Table != nullptr ? frame : PatientFrame(frame)) % cycleFrames;
    JawPose pose;
    pose.Phase = static_cast<int>(within * 360 / cycleFrames);
    pose.Opening = pose.Phase < 180;
    const bool still = setup_.Task == Activity::Rest ||
                       (setup_.Task == Activity::Clench && setup_.Table == nullptr);
    if (still) {
        pose.OpeningFraction = setup_.Task == Activity::Rest ? kRestOpening : 0.0;
        pose.Opening = false;
        return pose;
    }
    pose.OpeningFraction =
        setup_.Table != nullptr
            ? static_cast<double>((*setup_.Table)[static_cast<std::size_t>(pose.Phase)])
            : (std::cos((pose.Phase + 180) * std::numbers::pi / 180.0) + 1) * 0.5;
    pose.OpeningFraction *= setup_.OpeningScale;
    if (setup_.Task == Activity::Chew) {
        pose.OpeningFraction *= kChewOpening;
    }
    return pose;
}

double SignalGenerator::ClenchEnvelope(double seconds) const {
    const double t = std::fmod(seconds, kClenchPeriod) - kClenchStart;
    const double length = kClenchPeriod - kClenchStart;
    if (t < 0) {
        return kRestLevel;
    }
    const double ramp = std::min({1.0, t / kClenchRamp, (length - t) / kClenchRamp});
    return kRestLevel + (kClenchLevel - kRestLevel) * std::max(0.0, ramp);
}

double SignalGenerator::MuscleEnvelope(std::uint64_t frame) const {
    const double seconds = static_cast<double>(PatientFrame(frame)) / setup_.Rate;
    switch (setup_.Task) {
    case Activity::Rest:
        return kRestLevel;
    case Activity::Clench:
        return setup_.Table != nullptr ? PhaseBurst(PoseAt(frame).Phase, kMetronomeClenchFrom,
                                                    kMetronomeClenchTo, kClenchLevel)
                                       : ClenchEnvelope(seconds);
    case Activity::OpenClose:
        return PhaseBurst(PoseAt(frame).Phase, kContactFrom, kContactTo, kContactLevel);
    case Activity::Chew:
        return PhaseBurst(PoseAt(frame).Phase, kChewStrokeFrom, kChewStrokeTo, kChewLevel);
    case Activity::Demonstration:
        break;
    }
    return ClenchEnvelope(seconds);
}

double SignalGenerator::ClickAt(std::uint64_t frame, int channel) const {
    const JawPose pose = PoseAt(frame);
    if (pose.OpeningFraction <= 0.0 || setup_.Task == Activity::Rest) {
        return 0.0; // a still jaw makes no sound
    }
    const double cycle = setup_.CycleMilliseconds / 1000.0;
    const std::uint64_t cycleFrame = setup_.Table != nullptr ? frame : PatientFrame(frame);
    const double seconds = static_cast<double>(cycleFrame) / setup_.Rate;
    const bool right = channel == kChannelJointRight;
    const double at = (right ? kClickPhaseRight : kClickPhaseLeft) / 360.0 * cycle;
    const double since = std::fmod(seconds, cycle) - at;
    if (since < 0 || since > kClickLength) {
        return 0.0;
    }
    const double level = right ? kClickLevelRight : kClickLevelLeft;
    return level * std::exp(-since / kClickDecay) *
           std::sin(2 * std::numbers::pi * kClickFrequency * since);
}

unsigned short SignalGenerator::Clamp(double value) const {
    return static_cast<unsigned short>(
        std::clamp(std::lround(value), 0L, static_cast<long>(maximum_)));
}

bool SignalGenerator::CarriesJointSounds(int channel) const {
    return setup_.JointSounds && (channel == kChannelJointRight || channel == kChannelJointLeft);
}

double SignalGenerator::JawValue(int channel, int axis, const JawPose& pose,
                                 const std::array<int, 6>& zeros,
                                 const std::array<double, 6>& scales) const {
    const auto at = static_cast<std::size_t>(axis);
    const double opening = pose.OpeningFraction * kFullOpeningMm;
    const double swing = std::sin(pose.Phase * std::numbers::pi / 180.0);
    double motion = 0; // millimetres or degrees
    switch (channel) {
    case kChannelVertical:
        motion = opening;
        break;
    case kChannelAP:
        motion = kApPerOpening * opening;
        break;
    case kChannelLateral:
        motion = (setup_.Task == Activity::Chew ? kChewLateralMm : kLateralDeviationMm) * swing *
                 pose.OpeningFraction;
        break;
    case kChannelHorizontal:
        motion = kRotationDegrees[0] * swing * pose.OpeningFraction;
        break;
    case kChannelFrontal:
        motion = kRotationDegrees[1] * swing * pose.OpeningFraction;
        break;
    default:
        motion = kRotationDegrees[2] * pose.OpeningFraction;
        break;
    }
    const double span = axis < 3 ? kMillimetresSpan : kDegreesSpan;
    return zeros[at] + motion * scales[at] * (maximum_ + 1.0) / span;
}

double SignalGenerator::MuscleLevel(int channel, std::uint64_t frame) const {
    const double strength = 0.7 + 0.1 * (channel % 4);
    return strength * MuscleEnvelope(frame);
}

double SignalGenerator::MuscleNoiseAt(int channel, std::uint64_t frame) const {
    const std::uint64_t history = std::max<std::uint64_t>(
        kReadingHistoryMinimum, static_cast<std::uint64_t>(setup_.Rate * kReadingHistorySeconds));
    const std::uint64_t first = frame >= history ? frame - history : 0;
    const std::uint64_t key = (static_cast<std::uint64_t>(setup_.Seed) << 40) ^
                              (static_cast<std::uint64_t>(channel) << 32);
    MuscleSignal filter(setup_.Rate, 1);
    double value = 0;
    for (std::uint64_t n = first; n <= frame; ++n) {
        value = filter.Step(CounterNoise(key + n));
    }
    return value;
}

double SignalGenerator::Reading(int channel, std::uint64_t frame, const std::array<int, 6>& zeros,
                                const std::array<double, 6>& scales) const {
    const int axis = AxisOfChannel(channel);
    if (axis >= 0) {
        return JawValue(channel, axis, PoseAt(frame), zeros, scales);
    }
    if (CarriesJointSounds(channel)) {
        return middle_ +
               middle_ * (ClickAt(frame, channel) + kJointNoise * MuscleNoiseAt(channel, frame));
    }
    if (IsMuscleChannel(channel)) {
        return middle_ + middle_ * MuscleLevel(channel, frame) * MuscleNoiseAt(channel, frame);
    }
    return middle_;
}

void SignalGenerator::Frame(std::uint64_t frame, const std::array<int, 6>& zeros,
                            const std::array<double, 6>& scales, unsigned short* values) {
    const JawPose pose = PoseAt(frame);
    for (std::size_t slot = 0; slot < setup_.Channels.size(); ++slot) {
        const int channel = setup_.Channels[slot];
        const int axis = AxisOfChannel(channel);
        double value = middle_;
        if (axis >= 0) {
            value = JawValue(channel, axis, pose, zeros, scales);
        } else if (CarriesJointSounds(channel)) {
            value =
                middle_ + middle_ * (ClickAt(frame, channel) + kJointNoise * muscles_[slot].Next());
        } else if (IsMuscleChannel(channel)) {
            value = middle_ + middle_ * MuscleLevel(channel, frame) * muscles_[slot].Next();
        }
        values[slot] = Clamp(value);
    }
}

} // namespace hw
