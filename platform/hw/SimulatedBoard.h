#pragma once

// SimulatedBoard: an acquisition board without hardware. It answers every
// operation of HardwareInterface as a jaw tracker with an EMG and joint-sound
// amplifier on one converter would (each unit records the jaw tracker's and
// the muscles' channels together), and fills the configured recording file
// with believable signals (SimulatedSignals.h) at the configured rate.
//
// The simulated patient does what the recording asks, as its file's header
// tells the board at Configure and Start: chews for a mastication recording,
// clenches for a clench or swallow recording (with a metronome, in its
// rhythm), opens and closes for a jaw-tracking recording (along the
// metronome when one runs), sits still for a freeway-space or a resting EMG
// recording, and does a bit of everything when nothing is asked.
//
// Pacing: by default a fill thread of its own writes the frames that are due
// by the steady clock, every few milliseconds. With a manual clock
// (Setup::ManualClock) no thread runs: the caller moves the board's time on
// (AdvanceMicroseconds, AdvanceFrames) and the frames that fall due are
// written at once on the caller's thread, so a test gets exact counts.
//
// Direct reads (ReadChannel) give the same signals at the board's current
// time: while acquiring, the time of the frames being written; otherwise the
// patient goes on moving by a clock of the board's own (the steady clock
// since the board was made, or the manual clock, which runs on whether or
// not the board acquires). The direct path has the 8-volt span of the
// board's converter where the sampled path has the input range's 10 volts,
// so on a 10-volt board a direct reading is 1.25 times the sampled value of
// the same moment (limited to the range); the program scales it back (the
// jaw by 0.8, the EMG resting level by 1.25).
//
// Writing honours the file's mode: a continuous file wraps round, another
// one takes frames until it is full and then no more (the board goes on
// acquiring, as a real board does, until it is stopped). While paused the
// board's time runs on and nothing is written; Restart empties the file and
// starts the board's time again from 0.
//
// Tests inject what a real board can do to the program: status bits, an
// error (code, text, status bits) at a given frame, starts that do not
// settle, an actual rate that differs from the one asked for, other unit
// identifiers, and per-axis results of detection, zeroing and the loopback
// test, and fixed readings of ReadChannelValue.
//
// Thread safety: every operation may be called from any thread; the board's
// state is under one lock, and the file is written under its own buffer
// lock.

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "data/ChannelRecord.h"
#include "platform/hw/HardwareInterface.h"
#include "platform/hw/SimulatedSignals.h"
#include "shared/Export.h"

class CLY_EXPORT SimulatedBoard : public HardwareInterface {
public:
    struct Setup {
        int Resolution = 16;    // bits per sample: 8, 12 or 16
        int Calibration = 350;  // the jaw tracker's calibration value; 0: none in DeviceInfo
        int InterfaceCount = 1; // units found, 0 to 2
        std::array<int, 2> InterfaceIds{0x2A51, 0x2A52};
        int DeviceType = 1; // HardwareInterface::kDeviceVibrationUnit for the vibration unit
        bool AutoConfigured = true;
        int InputRange = 10; // volts
        int MaxChannels = 16;
        int MaxRate = 10000;       // per channel
        int MaxTotalRate = 100000; // over all channels
        std::uint32_t Seed = 1;
        // Each start (and restart) takes a new seed from the clock, and the
        // simulated patient varies with it (where the recording starts in
        // their rhythm, how wide they open): no two recordings are alike.
        // Off, every recording repeats Seed exactly, as tests need.
        bool SeedFromClock = false;
        bool ManualClock = false;
        // Every sample is its running number (frame x channels + slot)
        // modulo 2^Resolution, so a lost or doubled sample shows.
        bool CheckPattern = false;
        // Whether the board reads single channels on request
        // (SupportsDirectRead); without it the live modes take their
        // samples from the stream.
        bool DirectRead = true;
    };

    // How an axis answers ZeroAxis.
    enum class ZeroOutcome {
        Zeroes,         // true; the axis reads its target at rest
        FailsAndFlags,  // false; FailedToZero of its channel is true
        FailsUnflagged, // false; FailedToZero stays false
    };
    struct AxisBehaviour {
        bool Detected = true;
        ZeroOutcome Zero = ZeroOutcome::Zeroes;
        bool LoopbackPasses = true;
    };

    // A failure while acquiring: from frame AtFrame (counted from Start or
    // Restart) on, the status has StatusBits, the error is ErrorCode and
    // ErrorText, and nothing more is written until Reset.
    struct Fault {
        std::uint64_t AtFrame = 0;
        int StatusBits = kStatusNoResponse;
        int ErrorCode = 0;
        std::string ErrorText;
    };

    // `metronomeTable`: the 360 positions of the metronome's cycle (the
    // application's table, which must outlive the board); null: the jaw
    // follows a cosine cycle of its own.
    explicit SimulatedBoard(const std::array<float, 360>* metronomeTable);
    SimulatedBoard(const std::array<float, 360>* metronomeTable, const Setup& setup);
    ~SimulatedBoard() override;
    SimulatedBoard(const SimulatedBoard&) = delete;
    SimulatedBoard& operator=(const SimulatedBoard&) = delete;

    // ---- HardwareInterface ----
    void Reset() override;
    int GetChannels(int unit, int* channels) const override;
    int MaxChannels() const override;
    int InterfaceCount() const override;
    int InterfaceId(int index) const override;
    std::string DeviceInfo() const override;
    int InputRange() const override;
    int Status() const override;
    void SetIdle(bool idle) override;
    int ReadChannel(int channel, int gain) override;
    void Configure(int rate, int channelCount, const ChannelRecord* channels, RawDataFile* file,
                   bool metronome, bool metronomeWithoutJaw, bool continuous,
                   int filterWidth) override;
    double ReadChannelValue(int channel, int gain) override;
    void Start() override;
    void Restart() override;
    void Stop() override;
    void Pause() override;
    void Resume() override;
    bool ZeroAxis(int axis, int target, int gain) override;
    int DetectAxis(int axis, int reserved) override;
    int TestAxis(int axis) override;
    bool FailedToZero(int channel) const override;
    void RunServiceFunction() override;
    int AxisChannel(int axis) const override;
    int ErrorCode() const override;
    std::string ErrorText() const override;
    void DeviceName(char* buffer, int size) const override;
    bool IsAutoConfigured() const override;
    int GetResolution() const override;
    int DeviceType() const override;
    bool SupportsDirectRead() const override;
    int UnitCount() const override;
    bool IsAcquiring() const override;
    int ActualSampleRate() const override;
    int IsConfigured() const override;
    int MetronomePhase() const override;
    RawDataFile* SetDataFile(RawDataFile* file) override;
    void SetMaxOpening(int threshold) override;
    void SetAxisScale(const double scales[6]) override;
    void SetMagnetScale(double scale) override;
    void ClearStatus(int bits) override;

    // ---- The manual clock (Setup::ManualClock) ----
    // Moves the board's time on and writes the frames that fall due; the
    // time of direct reads runs on as well, also while the board is not
    // acquiring.
    void AdvanceMicroseconds(std::uint64_t microseconds);
    void AdvanceMilliseconds(std::uint64_t milliseconds) {
        AdvanceMicroseconds(milliseconds * 1000);
    }
    // Moves the board's time on by exactly `frames` frames at the actual rate.
    void AdvanceFrames(std::uint64_t frames);

    // ---- Injection ----
    // Adds status bits that stay until ClearStatus (absent, not configured,
    // jaw tracker missing, incompatible units, ...).
    void InjectStatus(int bits);
    // A failure while acquiring (see Fault); at once when the board
    // acquires and AtFrame has passed, else when the frame falls due.
    void InjectFault(const Fault& fault);
    // The next `starts` Start-Stop runs end with kStatusNoResponse: the
    // board asks for a longer settle time.
    void InjectUnsettledStarts(int starts);
    // The rate the board really samples at after Configure; 0: the rate
    // asked for.
    void InjectActualRate(int rate);
    // Configure leaves the board unconfigured (IsConfigured 0).
    void InjectConfigureFailure(bool fails);
    void InjectInterfaceIds(int count, int id0, int id1);
    void InjectAxis(int axis, const AxisBehaviour& behaviour);
    // ReadChannelValue of `channel` answers `value` (nothing: the board's
    // own reading).
    void InjectChannelValue(int channel, std::optional<double> value);

    // ---- What the program did to the board ----
    std::uint64_t FramesWritten() const;
    std::uint64_t CurrentFrame() const;
    bool IsPaused() const;
    bool IsIdle() const;
    int ConfiguredRate() const;
    int FilterWidth() const;
    int MaxOpeningThreshold() const;
    std::array<double, 6> AxisScales() const;
    double MagnetScale() const;
    int AxisZero(int axis) const;
    int ServiceFunctionRuns() const;
    bool RecordsMetronome() const;
    // The moment, in microseconds, that a direct read now reads: of the
    // acquisition while acquiring, else of the board's own clock.
    std::uint64_t DirectReadMicroseconds() const;

private:
    using Clock = std::chrono::steady_clock;

    // Gives the file its channels and builds the signals. Lock held.
    void ApplyConfiguration(RawDataFile* file);
    // The signals of the configured channels from their start, doing what
    // the file's recording asks of the patient. Lock held.
    void BuildSignals();
    // A new seed for the next run, when seeding from the clock. Lock held.
    void NewRunSeed();
    void FillThread();
    void StopFillThread(std::unique_lock<std::mutex>& lock);
    // Writes the frames due up to board time `microseconds`. Lock held.
    void FillTo(std::uint64_t microseconds);
    void WriteFrame(std::uint64_t frame);
    void TriggerFaults(std::uint64_t frame);
    int Rate() const; // the actual rate, lock held
    double NeutralValue(int channel) const;
    // The signals direct reads come from: the configured ones, or a board's
    // own at 1000 Hz before any configuration. Lock held.
    const hw::SignalGenerator& DirectSignals();
    // The moment of a direct read, in microseconds of the signals' time.
    // Lock held.
    std::uint64_t DirectMicroseconds() const;

    const std::array<float, 360>* table_;
    Setup setup_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;

    // Configuration.
    bool configured_ = false;
    bool configureFails_ = false;
    int rate_ = 0;
    int actualRate_ = 0;
    std::vector<ChannelRecord> channels_;
    RawDataFile* file_ = nullptr;
    bool metronome_ = false;
    bool metronomeWithoutJaw_ = false;
    bool continuous_ = false;
    int filterWidth_ = 0;
    std::unique_ptr<hw::SignalGenerator> signals_;
    std::unique_ptr<hw::SignalGenerator> unconfiguredSignals_;
    std::uint32_t runSeed_ = 1;

    // Acquisition.
    std::atomic<bool> acquiring_{false};
    bool paused_ = false;
    bool failed_ = false;
    bool unsettledRun_ = false;
    int unsettledStarts_ = 0;
    std::uint64_t clockUs_ = 0; // board time since Start or Restart
    std::uint64_t frame_ = 0;   // frames due so far
    std::uint64_t written_ = 0; // frames written into the file
    Clock::time_point runStart_{};
    std::uint64_t runStartUs_ = 0;
    Clock::time_point made_ = Clock::now();
    std::uint64_t patientUs_ = 0; // the manual clock's time for direct reads
    std::atomic<int> phase_{0};
    std::thread fill_;
    bool stopFill_ = false;
    std::vector<unsigned short> frameValues_;

    // Status and errors.
    int status_ = kStatusReady;
    int faultBits_ = 0;
    int errorCode_ = 0;
    std::string errorText_;
    std::vector<Fault> faults_;

    // Jaw tracker.
    bool idle_ = true;
    std::array<int, 6> zeros_{};
    std::array<double, 6> scales_{1, 1, 1, 1, 1, 1};
    double magnetScale_ = 1.0;
    int maxOpening_ = 0;
    std::array<AxisBehaviour, 6> axes_{};
    std::array<bool, 16> failedToZero_{};
    std::map<int, double> channelValues_;
    int serviceRuns_ = 0;
};
