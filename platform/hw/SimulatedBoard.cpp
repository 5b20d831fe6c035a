/*
 * Turns elapsed time into recorded frames for a board that exists only in software. Configure
 * stores the parameters, gives the file its channels and builds a signal generator; Start does
 * nothing until that has succeeded, then zeroes the counters and rebuilds the signals. From there
 * FillTo works out how many frames are due and passes them through TriggerFaults and WriteFrame,
 * driven by the fill thread or by the Advance methods. Direct reads take their values from the
 * same generator at the current moment. The state is shared under mutex_, which is not recursive,
 * so helpers such as Rate, BuildSignals and FillTo rely on the caller holding it.
 */
#include "platform/hw/SimulatedBoard.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "data/RawDataFile.h"

namespace {

// The fill thread wakes this often and writes what fell due meanwhile.
constexpr auto kFillPeriod = std::chrono::milliseconds(5);

// The channels of one unit: the jaw tracker's and, on the same converter,
// the EMG and joint-sound amplifier's, so jaw and muscles record together.
constexpr int kUnitChannels[] = {0, 1, 2, 3, 12, 13, 4, 5, 6, 7, 8, 9, 10, 11};

// The recording file's header as the board reads it: the EMG function
// (1 clench, 2 swallow, 3 other), the EGN function (3 freeway space) and
// the trace types of the chewing recordings.
constexpr int kEMGClench = 1;
constexpr int kEMGSwallow = 2;
constexpr int kEMGOther = 3;
constexpr int kEGNFreewaySpace = 3;
constexpr short kChewingTraceTypes[] = {'M', 'N', 'O'};

// A chewing stroke without a metronome.
constexpr int kChewCycleMilliseconds = 800;

// What the recording in `file` asks the patient to do; `paced` when a
// metronome runs.
hw::Activity ActivityOf(const RawDataFile& file, bool paced) {
    // The order of the tests decides: a chewing trace wins over the EMG function and the
    // metronome.
    const short trace = file.TraceType();
    if (std::find(std::begin(kChewingTraceTypes), std::end(kChewingTraceTypes), trace) !=
        std::end(kChewingTraceTypes)) {
        return hw::Activity::Chew;
    }
    const int emg = file.EMGFunction();
    // Tested before `paced`, so a clench recording with a metronome stays a clench; BuildSignals
    // still hands the metronome's cycle to the generator.
    if (emg == kEMGClench || emg == kEMGSwallow) {
        return hw::Activity::Clench;
    }
    if (paced) {
        return hw::Activity::OpenClose;
    }
    if (file.TranslationData() || file.RotationData() || file.VibrationData()) {
        return file.EGNFunction() == kEGNFreewaySpace ? hw::Activity::Rest
                                                      : hw::Activity::OpenClose;
    }
    return emg == kEMGOther ? hw::Activity::Rest : hw::Activity::Demonstration;
}

// A seed from the clock (never 0).
std::uint32_t ClockSeed() {
    // Mixes the wall clock with the steady clock, then spreads the bits by shifts and
    // multiplications. BuildSignals takes the start from the seed's remainder and the opening from
    // its bits 12 and up, so two close moments must differ throughout the number, not just in the
    // lowest bits.
    std::uint64_t z =
        static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    z ^= static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    const auto seed = static_cast<std::uint32_t>(z ^ (z >> 32));
    return seed != 0 ? seed : 1;
}

// How a seed from the clock varies the patient: the start within their
// own rhythm (up to one 4-second clench period) and the opening (85 to
// 105 % of the full 40 mm).
constexpr int kVariedStartMilliseconds = 4000;
constexpr double kLeastOpening = 0.85;
// 21 steps of 0.01, 0 to 20, so the largest scale is 0.85 + 0.20 = 1.05.
constexpr int kOpeningSteps = 21;

// Readings of the jaw tracker's magnet sensors with the magnet in place, in
// volts (ReadChannelValue); the program checks them after zeroing.
constexpr double kMagnetVertical = -1.2;
constexpr double kMagnetAP = -0.3;
constexpr double kMagnetLateral = 0.1;

constexpr const char* kDeviceName = "Simulated acquisition board";

// Direct reads on a board of this input range (volts) go through the 8-volt
// span of the converter: 1.25 times the sampled value.
constexpr int kDirectScaledRange = 10;
constexpr double kDirectReadGain = 1.25;
// The rate of the signals read directly before the board is configured.
constexpr int kUnconfiguredRate = 1000;

} // namespace

SimulatedBoard::SimulatedBoard(const std::array<float, 360>* metronomeTable)
    : SimulatedBoard(metronomeTable, Setup{}) {}

SimulatedBoard::SimulatedBoard(const std::array<float, 360>* metronomeTable, const Setup& setup)
    : table_(metronomeTable), setup_(setup) {
    // Whatever is neither 8 nor 12 becomes 16, so the shifts by Resolution further down work on
    // one of three known widths.
    if (setup_.Resolution != 8 && setup_.Resolution != 12) {
        setup_.Resolution = 16;
    }
    setup_.InterfaceCount = std::clamp(setup_.InterfaceCount, 0, 2);
    // The zeros start at mid-scale: 32768 for 16 bits, 2048 for 12, 128 for 8.
    zeros_.fill(1 << (setup_.Resolution - 1));
    // The fixed seed goes in first; NewRunSeed replaces it only when seeding from the clock.
    runSeed_ = setup_.Seed;
    NewRunSeed();
}

void SimulatedBoard::NewRunSeed() {
    if (setup_.SeedFromClock) {
        runSeed_ = ClockSeed();
    }
}

// The fill thread uses the members and must be joined before they go; destroying a std::thread
// that is still joinable would also end the program.
SimulatedBoard::~SimulatedBoard() {
    std::unique_lock<std::mutex> lock(mutex_);
    acquiring_ = false;
    StopFillThread(lock);
}

// ---- Identity -----------------------------------------------------------------

int SimulatedBoard::GetChannels(int unit, int* channels) const {
    // UnitCount takes the lock itself, so this method must not hold it. Both units answer with the
    // same 14 channel numbers, and a null `channels` asks for the count alone.
    if (unit < 0 || unit >= UnitCount()) {
        return 0;
    }
    if (channels != nullptr) {
        std::copy(std::begin(kUnitChannels), std::end(kUnitChannels), channels);
    }
    return static_cast<int>(std::size(kUnitChannels));
}

// Read without the lock because this part of setup_ does not change after construction. The
// interface count and identifiers can change through InjectInterfaceIds, so their getters do lock.
int SimulatedBoard::MaxChannels() const {
    return setup_.MaxChannels;
}

int SimulatedBoard::InterfaceCount() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return setup_.InterfaceCount;
}

int SimulatedBoard::InterfaceId(int index) const {
    std::lock_guard<std::mutex> guard(mutex_);
    if (index < 0 || index >= setup_.InterfaceCount) {
        return 0;
    }
    return setup_.InterfaceIds[static_cast<std::size_t>(index)];
}

std::string SimulatedBoard::DeviceInfo() const {
    // The reader takes the number after the first ':', so this text must stay free of colons. With
    // a calibration of 350 the whole ends in "HALVORSTEAD_CALIBRATION:350".
    std::string info = "Simulated jaw tracker and EMG unit";
    if (setup_.Calibration > 0) {
        info += " HALVORSTEAD_CALIBRATION:" + std::to_string(setup_.Calibration);
    }
    return info;
}

int SimulatedBoard::InputRange() const {
    return setup_.InputRange;
}

void SimulatedBoard::DeviceName(char* buffer, int size) const {
    if (buffer == nullptr || size <= 0) {
        return;
    }
    // One place is kept for the closing zero: a size of 10 gives "Simulated", nine characters, and
    // the zero.
    const std::size_t room = static_cast<std::size_t>(size) - 1;
    const std::size_t length = std::min(room, std::strlen(kDeviceName));
    std::memcpy(buffer, kDeviceName, length);
    buffer[length] = '\0';
}

bool SimulatedBoard::IsAutoConfigured() const {
    return setup_.AutoConfigured;
}
int SimulatedBoard::GetResolution() const {
    return setup_.Resolution;
}
int SimulatedBoard::DeviceType() const {
    return setup_.DeviceType;
}
bool SimulatedBoard::SupportsDirectRead() const {
    return setup_.DirectRead;
}
int SimulatedBoard::UnitCount() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return setup_.InterfaceCount;
}

// ---- Status and errors --------------------------------------------------------

int SimulatedBoard::Status() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return status_;
}

void SimulatedBoard::Reset() {
    std::lock_guard<std::mutex> guard(mutex_);
    // The error state: a failure's bits and the request for more settling.
    // Conditions of the hardware (absent, not configured, rate, ...) stay.
    status_ &= ~(faultBits_ | kStatusNoResponse);
    faultBits_ = 0;
    errorCode_ = 0;
    errorText_.clear();
    // Writing resumes with the next frame due. The frames that passed during the failure are not
    // made up, because frame_ ran on, and faults that have not yet fired stay queued.
    failed_ = false;
}

void SimulatedBoard::ClearStatus(int bits) {
    std::lock_guard<std::mutex> guard(mutex_);
    // Exclusive-or flips, so pass only bits that are set: status 48 with bits 32 gives 16, but the
    // same call again gives 48.
    status_ ^= bits;
}

int SimulatedBoard::ErrorCode() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return errorCode_;
}

std::string SimulatedBoard::ErrorText() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return errorText_;
}

// ---- Configuration ------------------------------------------------------------

void SimulatedBoard::Configure(int rate, int channelCount, const ChannelRecord* channels,
                               RawDataFile* file, bool metronome, bool metronomeWithoutJaw,
                               bool continuous, int filterWidth) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Configuring ends a running acquisition. The fill thread has to be gone before the channels,
    // file and signals it works with are replaced.
    acquiring_ = false;
    StopFillThread(lock);
    paused_ = false;
    rate_ = rate;
    metronome_ = metronome;
    metronomeWithoutJaw_ = metronomeWithoutJaw;
    continuous_ = continuous;
    filterWidth_ = filterWidth;
    // Emptied first, so that a request that does not fit leaves no channels from the previous
    // set-up; without channels FillTo writes nothing.
    channels_.clear();
    const bool channelsFit =
        channelCount > 0 && channelCount <= setup_.MaxChannels && channels != nullptr;
    if (channelsFit) {
        channels_.assign(channels, channels + channelCount);
    }
    // Both limits must hold. With the default set-up 16 channels at 6250 pass (100000 in all),
    // while 16 at 10000 do not, although the rate per channel is allowed. The product is taken in
    // long long so that a large rate cannot overflow int.
    const bool rateFits =
        rate >= 1 && rate <= setup_.MaxRate &&
        static_cast<long long>(rate) * std::max(channelCount, 1) <= setup_.MaxTotalRate;
    if (rateFits) {
        status_ &= ~kStatusRateNotSupported;
    } else {
        status_ |= kStatusRateNotSupported;
    }
    // An unsupported rate shows in the status only; it does not keep the board from being
    // configured.
    configured_ = channelsFit && !configureFails_;
    ApplyConfiguration(file);
}

void SimulatedBoard::ApplyConfiguration(RawDataFile* file) {
    // file_ and channels_ must both be in place before BuildSignals, which reads the channel
    // numbers from one and the patient's task from the other.
    file_ = file;
    if (file_ != nullptr && !channels_.empty()) {
        file_->InitializeSampling(static_cast<unsigned int>(channels_.size()), channels_.data(),
                                  continuous_);
    }
    BuildSignals();
}

void SimulatedBoard::BuildSignals() {
    hw::SignalGenerator::Setup signals;
    // Keeps the generator's rate at 1 or more even when Configure was given 0 or less.
    signals.Rate = std::max(Rate(), 1);
    signals.Resolution = setup_.Resolution;
    for (const ChannelRecord& record : channels_) {
        signals.Channels.push_back(record.ChannelNumber());
    }
    signals.JointSounds = file_ != nullptr && file_->VibrationData();
    const int metronomeCycle = file_ != nullptr ? file_->Metronome() : 0;
    // The metronome flag alone is not enough; the file must also give a cycle above 0. Otherwise
    // the generator keeps its own cycle and gets no table.
    const bool paced = metronome_ && metronomeCycle > 0;
    if (paced) {
        signals.CycleMilliseconds = metronomeCycle;
        signals.Table = table_;
    }
    if (file_ != nullptr) {
        signals.Task = ActivityOf(*file_, paced);
    }
    if (signals.Task == hw::Activity::Chew && !paced) {
        signals.CycleMilliseconds = kChewCycleMilliseconds;
    }
    signals.Seed = runSeed_;
    if (setup_.SeedFromClock) {
        // Start and opening come from different bits of the seed, so they vary apart from each
        // other. Seed 123456 starts at 123456 % 4000 = 3456 ms; 123456 >> 12 is 30, 30 % 21 is 9,
        // and the opening scale is 0.94.
        signals.StartMilliseconds = static_cast<int>(runSeed_ % kVariedStartMilliseconds);
        signals.OpeningScale =
            kLeastOpening + static_cast<double>((runSeed_ >> 12) % kOpeningSteps) / 100.0;
    }
    signals_ = std::make_unique<hw::SignalGenerator>(signals);
    // One value per channel, the same number the generator was just given; WriteFrame passes it
    // this buffer as a bare pointer, so the two must be rebuilt together.
    frameValues_.assign(channels_.size(), 0);
}

// An injected actual rate above 0 takes precedence over the configured one.
int SimulatedBoard::Rate() const {
    return actualRate_ > 0 ? actualRate_ : rate_;
}

int SimulatedBoard::IsConfigured() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return configured_ ? 1 : 0;
}

int SimulatedBoard::ActualSampleRate() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return Rate();
}

// FillTo holds the lock for a whole batch, so the exchange falls between batches and the board
// does not touch the returned file afterwards. The new file gets no InitializeSampling here, and
// the signals keep their present task until they are next rebuilt. The board deletes neither file.
RawDataFile* SimulatedBoard::SetDataFile(RawDataFile* file) {
    std::lock_guard<std::mutex> guard(mutex_);
    RawDataFile* previous = file_;
    file_ = file;
    return previous;
}

void SimulatedBoard::SetMaxOpening(int threshold) {
    std::lock_guard<std::mutex> guard(mutex_);
    maxOpening_ = threshold;
}

void SimulatedBoard::SetAxisScale(const double scales[6]) {
    if (scales == nullptr) {
        return;
    }
    // The scales are handed to the generator with every frame, so new ones count from the next
    // frame on, without rebuilding the signals.
    std::lock_guard<std::mutex> guard(mutex_);
    std::copy(scales, scales + 6, scales_.begin());
}

void SimulatedBoard::SetMagnetScale(double scale) {
    std::lock_guard<std::mutex> guard(mutex_);
    magnetScale_ = scale;
}

void SimulatedBoard::SetIdle(bool idle) {
    std::lock_guard<std::mutex> guard(mutex_);
    idle_ = idle;
}

// ---- Acquisition --------------------------------------------------------------

void SimulatedBoard::Start() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (acquiring_ || !configured_) {
        return;
    }
    // Assigning to a std::thread that is still joinable ends the program, so fill_ must be empty
    // before the new thread goes in. The lock is released while joining.
    StopFillThread(lock);
    clockUs_ = 0;
    frame_ = 0;
    written_ = 0;
    phase_ = 0;
    paused_ = false;
    // An injected unsettled start is used up here but reported by Stop, once the run is over.
    unsettledRun_ = unsettledStarts_ > 0;
    if (unsettledRun_) {
        --unsettledStarts_;
    }
    // The seed has to be drawn before BuildSignals, which derives the start and the opening from
    // it.
    NewRunSeed();
    BuildSignals();
    acquiring_ = true;
    runStart_ = Clock::now();
    runStartUs_ = 0;
    if (!setup_.ManualClock) {
        // Must be false before the thread exists, or the thread would leave its loop at once. The
        // thread then waits for the lock until Start returns.
        stopFill_ = false;
        fill_ = std::thread(&SimulatedBoard::FillThread, this);
    }
}

void SimulatedBoard::Stop() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!acquiring_) {
        return;
    }
    acquiring_ = false;
    paused_ = false;
    // Frames that fell due since the thread's last wake-up are not written: it leaves as soon as
    // it sees the stop flag.
    StopFillThread(lock);
    if (unsettledRun_) {
        status_ |= kStatusNoResponse;
        unsettledRun_ = false;
    }
}

// Works in the middle of a run without stopping the fill thread, which waits for the lock
// meanwhile. A pause stays in force.
void SimulatedBoard::Restart() {
    std::lock_guard<std::mutex> guard(mutex_);
    if (file_ != nullptr) {
        file_->rewrite();
    }
    clockUs_ = 0;
    frame_ = 0;
    written_ = 0;
    phase_ = 0;
    // Reset together with clockUs_: with the old start time the next wake-up would take the whole
    // run so far as due and write it in one go.
    runStart_ = Clock::now();
    runStartUs_ = 0;
    // Signals exist only after Configure; before that there is nothing to rebuild.
    if (signals_) {
        NewRunSeed();
        BuildSignals();
    }
}

void SimulatedBoard::Pause() {
    std::lock_guard<std::mutex> guard(mutex_);
    // A pause asked for while the board is stopped is dropped, and Start and Stop clear the flag,
    // so a run begins unpaused.
    if (acquiring_) {
        paused_ = true;
    }
}

void SimulatedBoard::Resume() {
    std::lock_guard<std::mutex> guard(mutex_);
    paused_ = false;
}

bool SimulatedBoard::IsAcquiring() const {
    // Atomic, like phase_, so asking does not have to wait for the lock, which the fill thread
    // holds while it writes a batch.
    return acquiring_;
}

int SimulatedBoard::MetronomePhase() const {
    return phase_;
}

// Call with the lock held; it is held again on return, but other threads may have changed the
// state in between.
void SimulatedBoard::StopFillThread(std::unique_lock<std::mutex>& lock) {
    if (!fill_.joinable()) {
        return;
    }
    stopFill_ = true;
    wake_.notify_all();
    // Moved out before the lock is released, so a second caller arriving meanwhile finds fill_
    // empty and does not join the same thread twice.
    std::thread thread = std::move(fill_);
    // The fill thread needs the lock to wake and see stopFill_; joining while holding it would
    // deadlock.
    lock.unlock();
    thread.join();
    lock.lock();
}

void SimulatedBoard::FillThread() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopFill_) {
        // The wait gives up the lock while it sleeps, which is when the other operations get their
        // turn. The condition lets a stop request end the wait early.
        wake_.wait_for(lock, kFillPeriod, [this] { return stopFill_; });
        if (stopFill_) {
            break;
        }
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - runStart_);
        // The time is measured from the start of the run, not added up in 5 ms steps, so late
        // wake-ups do not accumulate: one that comes after 12 ms at 1000 Hz writes the 12 frames
        // due.
        FillTo(runStartUs_ + static_cast<std::uint64_t>(elapsed.count()));
    }
}

void SimulatedBoard::AdvanceMicroseconds(std::uint64_t microseconds) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (!setup_.ManualClock) {
        return;
    }
    // Runs on whether or not the board acquires; clockUs_ moves only during a run.
    patientUs_ += microseconds;
    if (acquiring_) {
        FillTo(clockUs_ + microseconds);
    }
}

void SimulatedBoard::AdvanceFrames(std::uint64_t frames) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (!acquiring_ || !setup_.ManualClock || Rate() <= 0) {
        return;
    }
    const auto rate = static_cast<std::uint64_t>(Rate());
    // The first moment at which frame_ + frames frames are due.
    const std::uint64_t target = frame_ + frames;
    const std::uint64_t before = clockUs_;
    // Rounded up, because FillTo rounds down. At 3000 Hz the first frame needs 334 microseconds:
    // 334 * 3000 / 1000000 gives 1, while 333 would give 0. The maximum keeps the clock from going
    // back when it already stands past that moment.
    FillTo(std::max(clockUs_, (target * 1000000 + rate - 1) / rate));
    patientUs_ += clockUs_ - before;
}

void SimulatedBoard::FillTo(std::uint64_t microseconds) {
    const int rate = Rate();
    if (microseconds <= clockUs_ || rate <= 0 || !signals_) {
        return;
    }
    clockUs_ = microseconds;
    // Counted from the start of the run, so fractions of a frame are not lost: at 3000 Hz, 500
    // microseconds make 1 frame and 1000 make 3, not 2.
    const std::uint64_t due = clockUs_ * static_cast<std::uint64_t>(rate) / 1000000;
    if (due <= frame_) {
        return;
    }
    const bool writing = !paused_ && file_ != nullptr && !channels_.empty();
    // Locked once for the whole batch. When no buffer comes back, these frames are passed over and
    // not tried again.
    void* buffer = writing ? file_->LockDataBuffer() : nullptr;
    for (; frame_ < due; ++frame_) {
        // Faults come before the write, so the fault's own frame is already missing: with AtFrame
        // 100, frames 0 to 99 are written. frame_ counts on while paused or failed, which leaves a
        // gap and keeps the signals in step with time.
        TriggerFaults(frame_);
        if (buffer != nullptr && !failed_) {
            WriteFrame(frame_);
        }
    }
    if (buffer != nullptr) {
        file_->UnlockDataBuffer();
    }
    if (metronome_) {
        // frame_ now stands at the next frame due, so the phase is that of the present moment
        // rather than of the last frame written.
        phase_ = signals_->PoseAt(frame_).Phase;
    }
}

// Called from FillTo with both the board's lock and the file's data buffer held.
void SimulatedBoard::WriteFrame(std::uint64_t frame) {
    unsigned short* values = frameValues_.data();
    const std::size_t count = frameValues_.size();
    if (setup_.CheckPattern) {
        const std::uint64_t mask = (1u << setup_.Resolution) - 1;
        for (std::size_t slot = 0; slot < count; ++slot) {
            // With 4 channels, slot 3 of frame 2 gets 2 * 4 + 3 = 11; at 12 bits the number 4096,
            // slot 0 of frame 1024, wraps to 0.
            values[slot] = static_cast<unsigned short>((frame * count + slot) & mask);
        }
    } else {
        signals_->Frame(frame, zeros_, scales_, values);
    }
    // Only frames the file accepts are counted, so written_ can fall behind frame_.
    if (file_->write_sample(values, static_cast<int>(count))) {
        ++written_;
    }
}

void SimulatedBoard::TriggerFaults(std::uint64_t frame) {
    for (auto it = faults_.begin(); it != faults_.end();) {
        // Not an exact match, so an overdue fault still fires. Each fires once and is removed;
        // when several are due their status bits add up, while code and text are those of the last
        // in the list.
        if (it->AtFrame <= frame) {
            status_ |= it->StatusBits;
            // Remembered apart from status_, so that Reset takes back what a fault raised and
            // leaves the other conditions alone.
            faultBits_ |= it->StatusBits;
            errorCode_ = it->ErrorCode;
            errorText_ = it->ErrorText;
            failed_ = true;
            it = faults_.erase(it);
        } else {
            ++it;
        }
    }
}

// ---- Direct reads ---------------------------------------------------------------

double SimulatedBoard::NeutralValue(int channel) const {
    switch (channel) {
    case hw::kChannelVertical:
        return kMagnetVertical;
    case hw::kChannelAP:
        return kMagnetAP;
    case hw::kChannelLateral:
        return kMagnetLateral;
    default:
        return 0.0;
    }
}

// The reference holds only while the lock is held, because BuildSignals replaces the configured
// generator. The unconfigured one is made at the first need and then kept.
const hw::SignalGenerator& SimulatedBoard::DirectSignals() {
    if (signals_ && Rate() > 0) {
        return *signals_;
    }
    if (!unconfiguredSignals_) {
        hw::SignalGenerator::Setup signals;
        signals.Rate = kUnconfiguredRate;
        signals.Resolution = setup_.Resolution;
        signals.Seed = runSeed_;
        unconfiguredSignals_ = std::make_unique<hw::SignalGenerator>(signals);
    }
    return *unconfiguredSignals_;
}

std::uint64_t SimulatedBoard::DirectMicroseconds() const {
    if (acquiring_) {
        if (setup_.ManualClock) {
            return clockUs_;
        }
        // Takes the time now, not clockUs_, which moves only when the fill thread wakes; a reading
        // can therefore be a little ahead of the last frame written.
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - runStart_);
        return runStartUs_ + static_cast<std::uint64_t>(elapsed.count());
    }
    if (setup_.ManualClock) {
        return patientUs_;
    }
    const auto alive = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - made_);
    return static_cast<std::uint64_t>(alive.count());
}

int SimulatedBoard::ReadChannel(int channel, int) {
    std::lock_guard<std::mutex> guard(mutex_);
    const hw::SignalGenerator& signals = DirectSignals();
    const std::uint64_t frame =
        DirectMicroseconds() * static_cast<std::uint64_t>(signals.Rate()) / 1000000;
    double value = signals.Reading(channel, frame, zeros_, scales_);
    // The gain is applied before the limit, so high values saturate: at 16 bits 40000 reads 50000,
    // but 60000 would be 75000 and reads 65535.
    if (setup_.InputRange == kDirectScaledRange) {
        value *= kDirectReadGain;
    }
    return static_cast<int>(std::clamp(std::lround(value), 0L, (1L << setup_.Resolution) - 1));
}

double SimulatedBoard::ReadChannelValue(int channel, int) {
    std::lock_guard<std::mutex> guard(mutex_);
    // An injected value takes precedence over the built-in reading; channels with neither read 0.
    const auto injected = channelValues_.find(channel);
    return injected != channelValues_.end() ? injected->second : NeutralValue(channel);
}

// ---- Jaw tracker ------------------------------------------------------------------

bool SimulatedBoard::ZeroAxis(int axis, int target, int) {
    std::lock_guard<std::mutex> guard(mutex_);
    // Only the first three axes can be zeroed. The check also has to precede ChannelOfAxis, whose
    // result is used as an index below.
    if (axis < 0 || axis > 2) {
        return false;
    }
    const auto at = static_cast<std::size_t>(axis);
    const int channel = hw::SignalGenerator::ChannelOfAxis(axis);
    auto& flag = failedToZero_[static_cast<std::size_t>(channel)];
    switch (axes_[at].Zero) {
    case ZeroOutcome::Zeroes:
        // The target is limited to the sample range: at 12 bits 5000 becomes 4095. The failing
        // outcomes leave the previous zero in place.
        zeros_[at] = std::clamp(target, 0, (1 << setup_.Resolution) - 1);
        flag = false;
        return true;
    case ZeroOutcome::FailsAndFlags:
        flag = true;
        return false;
    case ZeroOutcome::FailsUnflagged:
        flag = false;
        return false;
    }
    return false;
}

int SimulatedBoard::DetectAxis(int axis, int) {
    std::lock_guard<std::mutex> guard(mutex_);
    // The range test comes first, so axes_ is not indexed outside 0 to 5.
    return axis >= 0 && axis < 6 && axes_[static_cast<std::size_t>(axis)].Detected ? 1 : 0;
}

int SimulatedBoard::TestAxis(int axis) {
    std::lock_guard<std::mutex> guard(mutex_);
    return axis >= 0 && axis < 6 && axes_[static_cast<std::size_t>(axis)].LoopbackPasses ? 1 : 0;
}

bool SimulatedBoard::FailedToZero(int channel) const {
    std::lock_guard<std::mutex> guard(mutex_);
    // Indexed by channel number, not by axis; numbers outside 0 to 15 answer false.
    return channel >= 0 && channel < 16 && failedToZero_[static_cast<std::size_t>(channel)];
}

void SimulatedBoard::RunServiceFunction() {
    std::lock_guard<std::mutex> guard(mutex_);
    ++serviceRuns_;
}

int SimulatedBoard::AxisChannel(int axis) const {
    return hw::SignalGenerator::ChannelOfAxis(axis);
}

// ---- Injection ------------------------------------------------------------------------

void SimulatedBoard::InjectStatus(int bits) {
    std::lock_guard<std::mutex> guard(mutex_);
    // Not entered in faultBits_, which is why Reset leaves these bits standing, kStatusNoResponse
    // apart.
    status_ |= bits;
}

void SimulatedBoard::InjectFault(const Fault& fault) {
    std::lock_guard<std::mutex> guard(mutex_);
    faults_.push_back(fault);
    // When the board is stopped the fault waits in the list, and AtFrame then counts from the next
    // Start.
    if (acquiring_ && fault.AtFrame <= frame_) {
        TriggerFaults(frame_);
    }
}

void SimulatedBoard::InjectUnsettledStarts(int starts) {
    std::lock_guard<std::mutex> guard(mutex_);
    // Replaces the number still outstanding instead of adding to it; a negative one counts as 0.
    unsettledStarts_ = std::max(starts, 0);
}

void SimulatedBoard::InjectActualRate(int rate) {
    std::lock_guard<std::mutex> guard(mutex_);
    // Rate() answers with it at once; the signals follow when BuildSignals next runs. 0 or less
    // goes back to the configured rate.
    actualRate_ = std::max(rate, 0);
}

void SimulatedBoard::InjectConfigureFailure(bool fails) {
    std::lock_guard<std::mutex> guard(mutex_);
    configureFails_ = fails;
    // A failure takes effect at once. Switching it off does not bring the configuration back; that
    // takes another Configure.
    if (fails) {
        configured_ = false;
    }
}

void SimulatedBoard::InjectInterfaceIds(int count, int id0, int id1) {
    std::lock_guard<std::mutex> guard(mutex_);
    setup_.InterfaceCount = std::clamp(count, 0, 2);
    setup_.InterfaceIds = {id0, id1};
}

void SimulatedBoard::InjectAxis(int axis, const AxisBehaviour& behaviour) {
    if (axis < 0 || axis >= 6) {
        return;
    }
    std::lock_guard<std::mutex> guard(mutex_);
    axes_[static_cast<std::size_t>(axis)] = behaviour;
}

void SimulatedBoard::InjectChannelValue(int channel, std::optional<double> value) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (value) {
        channelValues_[channel] = *value;
    } else {
        channelValues_.erase(channel);
    }
}

// ---- Observation ------------------------------------------------------------------------

std::uint64_t SimulatedBoard::FramesWritten() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return written_;
}

std::uint64_t SimulatedBoard::CurrentFrame() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return frame_;
}

bool SimulatedBoard::IsPaused() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return paused_;
}

bool SimulatedBoard::IsIdle() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return idle_;
}

int SimulatedBoard::ConfiguredRate() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return rate_;
}

int SimulatedBoard::FilterWidth() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return filterWidth_;
}

int SimulatedBoard::MaxOpeningThreshold() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return maxOpening_;
}

// Returns a copy, so the caller can use it after the lock is released.
std::array<double, 6> SimulatedBoard::AxisScales() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return scales_;
}

double SimulatedBoard::MagnetScale() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return magnetScale_;
}

int SimulatedBoard::AxisZero(int axis) const {
    std::lock_guard<std::mutex> guard(mutex_);
    return axis >= 0 && axis < 6 ? zeros_[static_cast<std::size_t>(axis)] : 0;
}

int SimulatedBoard::ServiceFunctionRuns() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return serviceRuns_;
}

bool SimulatedBoard::RecordsMetronome() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return metronome_;
}

// The locked entrance for callers outside; ReadChannel already holds the lock and so uses
// DirectMicroseconds directly.
std::uint64_t SimulatedBoard::DirectReadMicroseconds() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return DirectMicroseconds();
}
