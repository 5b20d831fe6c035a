// The preparation of a recording's joint sounds: the settings, the
// resampling of the two joint channels, the pitch-shift workers and the
// wait for them behind the progress dialog, and the 16-bit stereo sound.

#include "views/jva/JVAPlayback.h"

#include "views/jva/JVASweepView.h"
#include "views/jva/JVAViewModule.h"
#include "views/jva/PitchShift.h"
#include "views/jva/WaveFile.h"

#include "data/RawDataFile.h"
#include "platform/owl/ProgressBar.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Registry.h"
#include "shared/RegistryPaths.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <system_error>
#include <thread>

namespace clyjvavw {

namespace {

const char* const kOctavesValue = "Octaves";
const char* const kFilterValue = "Filter";

// How often the waiting user-interface thread shows the progress and
// passes a cancel on, in milliseconds.
constexpr int kProgressTickMilliseconds = 30;

// The pitch factor a stored text gives: its number when above 0, else the
// default.
float PitchFactorFromText(const char* text) {
    const double value = std::atof(text);
    return value > 0.0 && std::isfinite(value) ? static_cast<float>(value) : kDefaultPitchFactor;
}

// One pitch shift of a whole channel on a thread of its own. It reads the
// cancel flag before each sample, calls `progress` (from its thread) after
// every 100 samples and `finished` (from its thread) when it is done. An
// exception inside the shift ends it as failed.
class TWorkerThread {
public:
    TWorkerThread(float factor, int count, int frameSize, int oversampling, float sampleRate,
                  const float* input, float* output, std::function<void()> progress,
                  const std::atomic<bool>* cancel, std::function<void()> finished)
        : Factor(factor), Count(count), FrameSize(frameSize), Oversampling(oversampling),
          SampleRate(sampleRate), Input(input), Output(output), Progress(std::move(progress)),
          Cancel(cancel), Finished(std::move(finished)) {}
    ~TWorkerThread() { Join(); }
    TWorkerThread(const TWorkerThread&) = delete;
    TWorkerThread& operator=(const TWorkerThread&) = delete;

    // False when the thread cannot be started.
    bool Start() {
        Running = true;
        try {
            Thread = std::thread([this] { Run(); });
        } catch (const std::system_error&) {
            Running = false;
            return false;
        }
        return true;
    }
    bool IsRunning() const { return Running; }
    bool HasFailed() const { return Failed; }
    void Join() {
        if (Thread.joinable()) {
            Thread.join();
        }
    }

private:
    int Run() {
        try {
            PitchShift(Factor, Count, FrameSize, Oversampling, SampleRate, Input, Output, Progress,
                       Cancel);
        } catch (...) {
            Failed = true;
        }
        Running = false;
        if (Finished) {
            Finished();
        }
        return 1;
    }

    float Factor;
    int Count;
    int FrameSize;
    int Oversampling;
    float SampleRate;
    const float* Input;
    float* Output;
    std::function<void()> Progress;
    const std::atomic<bool>* Cancel;
    std::function<void()> Finished;
    std::thread Thread;
    std::atomic<bool> Running{false};
    std::atomic<bool> Failed{false};
};

// The user-interface thread's wait for the workers: a local event loop
// that a worker's end wakes at once and a tick wakes regularly, to show
// the progress steps counted so far and to pass the dialog's Cancel on.
// The dialog keeps the program's input while it is shown, so the loop
// runs the dialog's Cancel, painting and timers. Without an application
// (a program without a user interface) there is no loop: the caller just
// waits for the workers to end.
class TPreparationWait {
public:
    TPreparationWait(TProgressDialog* dialog, std::atomic<bool>& cancel,
                     const std::atomic<unsigned>& steps)
        : Dialog(dialog), Cancel(cancel), Steps(steps) {
        if (QCoreApplication::instance()) {
            Loop = std::make_unique<QEventLoop>();
            Tick = std::make_unique<QTimer>();
            QObject::connect(Tick.get(), &QTimer::timeout, Loop.get(), [this] { Check(); });
        }
    }

    // What a worker calls (from its thread) when it ends.
    std::function<void()> WakeUp() {
        return [this] {
            if (Loop) {
                QMetaObject::invokeMethod(Loop.get(), [this] { Check(); }, Qt::QueuedConnection);
            }
        };
    }

    void Run(std::function<bool()> workersDone) {
        Done = std::move(workersDone);
        Check();
        if (Finished || !Loop) {
            return;
        }
        Tick->start(kProgressTickMilliseconds);
        Loop->exec();
        Tick->stop();
        Check();
    }

private:
    void Check() {
        if (Dialog) {
            if (OWL::TProgressBar* bar = Dialog->GetProgressBar()) {
                bar->SetPosition(static_cast<int>(std::min<unsigned>(Steps, 0x7FFFFFFFu)));
            }
            if (Dialog->IsCancelled() || !Dialog->IsWindow()) {
                Cancel = true;
            }
        }
        if (Done && Done() && !Finished) {
            Finished = true;
            if (Loop) {
                Loop->quit();
            }
        }
    }

    TProgressDialog* Dialog;
    std::atomic<bool>& Cancel;
    const std::atomic<unsigned>& Steps;
    std::function<bool()> Done;
    bool Finished = false;
    std::unique_ptr<QEventLoop> Loop;
    std::unique_ptr<QTimer> Tick;
};

void TellUser(UINT text) {
    ::MessageBox(nullptr, Module().LoadString(text).c_str(),
                 Module().LoadString(IDS_PLAYBACK_CAPTION).c_str(), MB_OK | MB_ICONEXCLAMATION);
}

enum class TShiftOutcome { Done, Cancelled, Failed };

// Raises both channels in pitch on two workers at once, the right one
// counting the progress, while the user-interface thread waits behind the
// dialog (when given), whose Cancel or closing stops both.
TShiftOutcome ShiftBothChannels(float factor, const std::vector<float>& leftIn,
                                const std::vector<float>& rightIn, std::vector<float>& leftOut,
                                std::vector<float>& rightOut, TProgressDialog* dialog) {
    std::atomic<bool> cancel{false};
    std::atomic<unsigned> steps{0};
    bool started = false;
    bool failed = false;
    {
        // The wait outlives the workers: they are joined before it goes.
        TPreparationWait wait(dialog, cancel, steps);
        const int count = static_cast<int>(leftIn.size());
        const auto rate = static_cast<float>(kPlaybackSampleRate);
        TWorkerThread left(factor, count, kPitchFrameSize, kPitchOversampling, rate, leftIn.data(),
                           leftOut.data(), {}, &cancel, wait.WakeUp());
        TWorkerThread right(factor, count, kPitchFrameSize, kPitchOversampling, rate,
                            rightIn.data(), rightOut.data(), [&steps] { ++steps; }, &cancel,
                            wait.WakeUp());
        started = left.Start();
        if (started) {
            started = right.Start();
            if (!started) {
                cancel = true;
            }
        }
        wait.Run([&] { return !left.IsRunning() && !right.IsRunning(); });
        left.Join();
        right.Join();
        failed = !started || left.HasFailed() || right.HasFailed();
    }
    if (dialog && (dialog->IsCancelled() || !dialog->IsWindow())) {
        return TShiftOutcome::Cancelled;
    }
    return failed ? TShiftOutcome::Failed : TShiftOutcome::Done;
}

// The 16-bit stereo sound of the two shifted channels, soft-clipped when
// asked; every frame is filled.
std::unique_ptr<WaveFile> StereoSound(const std::vector<float>& left,
                                      const std::vector<float>& right, bool softClipping) {
    const auto frames = static_cast<unsigned>(left.size());
    auto sound = std::make_unique<WaveFile>(2, kPlaybackSampleRate, frames, 16);
    std::vector<std::int16_t>& samples = sound->DataChunk().Samples;
    for (std::size_t i = 0; i < frames; ++i) {
        const float l = softClipping ? SoftClip(left[i]) : left[i];
        const float r = softClipping ? SoftClip(right[i]) : right[i];
        samples[2 * i] = PcmSample(l);
        samples[2 * i + 1] = PcmSample(r);
    }
    return sound;
}

} // namespace

PlaybackSettings ReadPlaybackSettings() {
    PlaybackSettings settings;
    const std::string path = RegistryRootKey + kPlaybackSubKey;
    HKEY key = nullptr;
    if (RegCreateKeyEx(RegistryRoot, path.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr,
                       &key, nullptr) != ERROR_SUCCESS) {
        return settings;
    }
    char text[64] = {};
    DWORD type = REG_NONE;
    DWORD size = sizeof(text) - 1;
    if (RegQueryValueEx(key, kOctavesValue, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) ==
            ERROR_SUCCESS &&
        type == REG_SZ) {
        text[std::min<DWORD>(size, sizeof(text) - 1)] = '\0';
        settings.PitchFactor = PitchFactorFromText(text);
    } else {
        std::snprintf(text, sizeof(text), "%g", static_cast<double>(kDefaultPitchFactor));
        RegSetValueEx(key, kOctavesValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                      static_cast<DWORD>(std::strlen(text) + 1));
    }
    DWORD filter = 0;
    size = sizeof(filter);
    if (RegQueryValueEx(key, kFilterValue, nullptr, &type, reinterpret_cast<BYTE*>(&filter),
                        &size) == ERROR_SUCCESS &&
        type == REG_DWORD) {
        settings.SoftClipping = filter != 0;
    } else {
        filter = 1;
        RegSetValueEx(key, kFilterValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&filter),
                      sizeof(filter));
    }
    RegCloseKey(key);
    return settings;
}

float SoftClip(float x) {
    return (1.0f - std::fabs(x)) * 1.8f * (1.5f * x / (x * x + 0.5f));
}

std::int16_t PcmSample(float y) {
    // Signed PCM is centred on 0: silence is 0 and full scale is +-32767.
    const double scaled = std::trunc(static_cast<double>(y) * 32767.0);
    if (!(scaled == scaled)) {
        return 0;
    }
    return static_cast<std::int16_t>(std::clamp(scaled, -32768.0, 32767.0));
}

double PlaybackSpeedFactor(int choice) {
    switch (choice) {
    case 2:
        return 0.5;
    case 3:
        return 0.25;
    default:
        return 1.0;
    }
}

unsigned PlaybackFrameCount(unsigned sampleCount, unsigned sampleRate, double speed) {
    const double rate = std::trunc(sampleRate * speed);
    if (rate <= 0.0) {
        return 0;
    }
    const double ratio = rate / kPlaybackSampleRate;
    const double frames = std::trunc(sampleCount / ratio);
    return frames >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<unsigned>(frames);
}

std::vector<float> ResampleChannel(RawDataFile& recording, int channel, unsigned frames,
                                   double ratio) {
    const int slot = recording.ChannelPresent(channel) ? recording.GetChannelOrder(channel) : -1;
    const unsigned count = recording.SampleCount();
    const unsigned channels = recording.NumberOfChannels();
    if (slot < 0 || static_cast<unsigned>(slot) >= channels || count == 0) {
        return {};
    }
    const double scale = 2.0 / std::ldexp(1.0, recording.DataWidth());
    auto sample = [&](unsigned frame) {
        frame = std::min(frame, count - 1);
        return static_cast<double>(recording[frame * channels + static_cast<unsigned>(slot)]);
    };
    std::vector<float> values(frames);
    for (unsigned i = 0; i < frames; ++i) {
        const double position = i * ratio;
        const auto first = static_cast<unsigned>(position);
        const double fraction = position - first;
        const double a = sample(first);
        const double b = sample(first + 1);
        const double raw = std::trunc(a + (b - a) * fraction);
        values[i] = static_cast<float>(raw * scale - 1.0);
    }
    return values;
}

} // namespace clyjvavw

using namespace clyjvavw;

std::unique_ptr<WaveFile> MakePlaybackWave(RawDataFile* recording, double speed,
                                           TProgressDialog* dialog) {
    if (!recording) {
        return nullptr;
    }
    const PlaybackSettings settings = ReadPlaybackSettings();
    const unsigned rate = static_cast<unsigned>(std::trunc(recording->SampleRate() * speed));
    const unsigned frames = PlaybackFrameCount(recording->SampleCount(), recording->SampleRate(),
                                               speed);
    const double ratio = static_cast<double>(rate) / kPlaybackSampleRate;
    if (frames == 0 || frames > 0x7FFFFFFFu / 2 || !recording->ChannelPresent(kLeftJointChannel) ||
        !recording->ChannelPresent(kRightJointChannel)) {
        TellUser(IDS_PLAYBACK_NOT_PREPARED);
        return nullptr;
    }
    try {
        const std::vector<float> leftIn =
            ResampleChannel(*recording, kLeftJointChannel, frames, ratio);
        const std::vector<float> rightIn =
            ResampleChannel(*recording, kRightJointChannel, frames, ratio);
        std::vector<float> leftOut(frames, 0.0f);
        std::vector<float> rightOut(frames, 0.0f);
        if (OWL::TProgressBar* bar = dialog ? dialog->GetProgressBar() : nullptr) {
            bar->SetRange(0, static_cast<int>(frames / kSamplesPerProgressStep));
        }
        switch (ShiftBothChannels(settings.PitchFactor, leftIn, rightIn, leftOut, rightOut,
                                  dialog)) {
        case TShiftOutcome::Cancelled:
            return nullptr;
        case TShiftOutcome::Failed:
            TellUser(IDS_PLAYBACK_NOT_PREPARED);
            return nullptr;
        case TShiftOutcome::Done:
            break;
        }
        return StereoSound(leftOut, rightOut, settings.SoftClipping);
    } catch (const std::bad_alloc&) {
        // A recording too long for the memory there is.
        TellUser(IDS_PLAYBACK_NOT_PREPARED);
        return nullptr;
    }
}
