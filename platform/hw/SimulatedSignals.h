#pragma once

// The signals of the simulated board: what a patient wearing the sensors
// would produce, as raw samples of the board's resolution.
//
// - Jaw-tracker translation (channels 1 vertical, 0 A/P, 3 lateral): the jaw
//   opens and closes along the metronome table when the recording runs a
//   metronome, else along a cycle of its own; at rest each axis reads its
//   zero. 80 mm span the whole range at gain code 0, as the recording's
//   measurements expect.
// - Jaw-tracker rotation (channels 2, 12, 13): a few degrees with the opening
//   about the middle of the range; 160 degrees span the range.
// - Muscles (channels 4 to 11): band-limited noise (about 20 to 450 Hz, less
//   where the rate allows less) about the middle of the range, whose
//   envelope follows what the patient does (Activity): clench bursts,
//   chewing strokes, the teeth meeting, or rest.
// - Joint sounds (channels 8 and 11 when the recording holds joint
//   vibrations): short damped clicks while the jaw opens.
//
// Everything is a function of the frame number, the rate and the seed, so a
// test gets the same samples every time. A single reading of one channel
// (Reading) is a function of the frame alone: the muscles' noise is drawn
// from a counter rather than from the running generator, and band-limited
// over the few frames before it, so a reading at any moment needs no
// history and repeats exactly.

#include <array>
#include <cstdint>
#include <vector>

namespace hw {

// Channel numbers of the jaw tracker and the joint-sound channels.
inline constexpr int kChannelAP = 0;
inline constexpr int kChannelVertical = 1;
inline constexpr int kChannelHorizontal = 2;
inline constexpr int kChannelLateral = 3;
inline constexpr int kChannelFrontal = 12;
inline constexpr int kChannelSagittal = 13;
inline constexpr int kChannelJointRight = 8;
inline constexpr int kChannelJointLeft = 11;

// A small fast generator of white noise (xorshift), deterministic on every
// platform.
class NoiseSource {
public:
    explicit NoiseSource(std::uint32_t seed) : state_(seed != 0 ? seed : 0x9E3779B9u) {}
    // Uniform in [-1, 1).
    double Next();

private:
    std::uint32_t state_;
};

// A second-order filter section (direct form I).
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double Step(double x);
    static Biquad HighPass(double cutoff, double rate);
    static Biquad LowPass(double cutoff, double rate);
};

// The muscle signal of one channel: white noise through a 20 Hz high pass
// and a low pass at 450 Hz (or 0.45 times the rate, when lower).
class MuscleSignal {
public:
    MuscleSignal(double rate, std::uint32_t seed);
    // The next sample, about -1 to 1 at full envelope.
    double Next();
    // The next sample of the filtered `white` noise value (-1 to 1) given by
    // the caller in place of the channel's own.
    double Step(double white);

private:
    NoiseSource noise_;
    Biquad highPass_;
    Biquad lowPass_;
};

// What the simulated patient does through a recording, as the recording's
// instructions ask.
enum class Activity {
    // Nothing asked (the live modes): the patient clenches 1.5 s of every
    // 4 s and opens and closes along the cycle at the same time.
    Demonstration,
    // Sits still: the jaw at its rest position a little open, the muscles
    // at their resting level.
    Rest,
    // The jaw closed and the muscles clenching 1.5 s of every 4 s; with a
    // metronome, clenching through the closed half of each of its cycles.
    Clench,
    // Opens and closes along the cycle; the muscles fire briefly as the
    // teeth meet.
    OpenClose,
    // Chews: short cycles of a smaller opening swinging to the side, with a
    // burst of the muscles on every closing.
    Chew,
};

// What the simulated patient does at one moment.
struct JawPose {
    double OpeningFraction = 0; // 0 at rest, 1 at full opening (the table's value)
    int Phase = 0;              // 0 to 359 along the cycle
    bool Opening = false;       // first half of the cycle
};

// The generator of one recording's frames.
class SignalGenerator {
public:
    struct Setup {
        int Rate = 1000;                               // samples per second per channel
        int Resolution = 16;                           // 8, 12 or 16 bits
        std::vector<int> Channels;                     // channel number of each slot
        bool JointSounds = false;                      // channels 8 and 11 carry joint sounds
        int CycleMilliseconds = 3000;                  // the jaw's open-close cycle
        const std::array<float, 360>* Table = nullptr; // jaw path along the cycle; null: a cosine
        std::uint32_t Seed = 1;
        Activity Task = Activity::Demonstration;
        // The patient's own variation: where in its own rhythm (the clench
        // bursts and a cycle without metronome) the recording starts, and
        // how wide it opens (1: the full 40 mm).
        int StartMilliseconds = 0;
        double OpeningScale = 1.0;
    };

    explicit SignalGenerator(const Setup& setup);

    // Raw values of frame `frame` (counted from the start of acquisition)
    // into `values` (one per slot). The jaw-tracker channels read
    // `zeros[axis]` at rest, axis by AxisOfChannel; `scales` multiplies
    // each axis' motion.
    void Frame(std::uint64_t frame, const std::array<int, 6>& zeros,
               const std::array<double, 6>& scales, unsigned short* values);
    // The raw value of `channel` at frame `frame`, before it is limited to
    // the range: the same jaw, muscle and joint-sound signals as Frame
    // gives (muscle noise of another draw), whether or not the channel is
    // one of the configured slots.
    double Reading(int channel, std::uint64_t frame, const std::array<int, 6>& zeros,
                   const std::array<double, 6>& scales) const;
    // The pose at frame `frame`.
    JawPose PoseAt(std::uint64_t frame) const;
    int Rate() const { return setup_.Rate; }
    // The largest raw value.
    int MaximumValue() const { return maximum_; }

    // The jaw-tracker axis (0 to 5) of a channel number, or -1.
    static int AxisOfChannel(int channel);
    // The channel number of axis 0 to 5 (vertical, A/P, lateral, frontal,
    // horizontal, sagittal), or -1.
    static int ChannelOfAxis(int axis);

private:
    double ClenchEnvelope(double seconds) const;
    // The muscles' envelope (0 to 1) at `frame` for the activity.
    double MuscleEnvelope(std::uint64_t frame) const;
    // The frame in the patient's own rhythm: shifted by the start offset.
    std::uint64_t PatientFrame(std::uint64_t frame) const;
    double ClickAt(std::uint64_t frame, int channel) const;
    bool CarriesJointSounds(int channel) const;
    // The jaw tracker's value of `channel` (of `axis`) at `pose`.
    double JawValue(int channel, int axis, const JawPose& pose, const std::array<int, 6>& zeros,
                    const std::array<double, 6>& scales) const;
    // The envelope of muscle `channel` at `frame` (0 to 1).
    double MuscleLevel(int channel, std::uint64_t frame) const;
    // Counter-drawn muscle noise of `channel` at `frame`, band-limited like
    // MuscleSignal's.
    double MuscleNoiseAt(int channel, std::uint64_t frame) const;
    unsigned short Clamp(double value) const;

    Setup setup_;
    int maximum_;
    double middle_;
    std::vector<MuscleSignal> muscles_;
};

} // namespace hw
