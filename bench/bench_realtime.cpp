// A 10-minute recording of 16 channels at 4 kHz on the simulated board with
// the real-time window drawing it (a sweep over 1200 x 800 pixels):
//
//  - no sample lost: the board writes its check pattern (every sample its
//    running number), and afterwards every sample of the file is compared;
//  - the 50 ms drawing tick: its 99th-percentile and largest time
//    (target: under 10 ms);
//  - the recording's extra CPU: the drawing's CPU time over the recording's
//    length, in per cent of one core (target: under 25 %).
//
// TenMinutesOnTheInjectedClock runs the board on its manual clock, as fast
// as the machine goes: each step writes the frames of 50 ms and draws one
// tick. RealTimeSpan runs the board's own fill thread and the window's own
// precise timer for 20 s of wall time, and compares the process's CPU time
// (and the user-interface thread's alone) with a run of the board alone over
// the same span.
//
// ChewingTicksOnTheInjectedClock draws the same board's recording with the
// chewing X-Y graph of mastication recordings: its tick's 99th-percentile
// and largest time (target: under 10 ms, as the sweep's).
//
// Run: bench_realtime

#include "bench/support/BenchMain.h"
#include <benchmark/benchmark.h>

#include "app/acquisition/RealTimeWindow.h"
#include "data/ChannelRecord.h"
#include "data/RawDataFile.h"
#include "platform/hw/SimulatedBoard.h"
#include "platform/win/MultimediaClock.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int kChannels = 16;
constexpr int kRate = 4000;
constexpr int kTickMs = 50;
constexpr int kWidth = 1200;
constexpr int kHeight = 800;

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

std::array<float, 360> MetronomeTable() {
    std::array<float, 360> table{};
    for (int i = 0; i < 360; ++i) {
        table[static_cast<std::size_t>(i)] = static_cast<float>((std::cos((i + 180) * M_PI / 180.0) + 1.0) * 0.5);
    }
    return table;
}

// The recording: 16 channels (jaw 0 to 3, EMG 4 to 11, sounds 12 to 15).
struct Recording {
    Recording(unsigned seconds, bool manualClock, bool checkPattern = true) {
        for (int number = 0; number < kChannels; ++number) {
            Channels.emplace_back(number, 0, 1, "CH");
        }
        Frames = static_cast<unsigned>(kRate) * seconds;
        File = std::make_unique<RawDataFile16>(Frames * kChannels * 2);
        SimulatedBoard::Setup setup;
        setup.Resolution = 16;
        setup.ManualClock = manualClock;
        setup.CheckPattern = checkPattern;
        Board = std::make_unique<SimulatedBoard>(&Table, setup);
        Board->Configure(kRate, kChannels, Channels.data(), File.get(), false, true, false, 30);
        File->SamplePeriod(seconds * 1000);
    }

    // Samples whose value is not their running number, and missing samples.
    unsigned long long Lost(unsigned long long expectedFrames) const {
        const unsigned long long expected = expectedFrames * kChannels;
        const unsigned long long held = static_cast<unsigned long long>(File->SampleCount()) * kChannels;
        unsigned long long lost = held < expected ? expected - held : 0;
        const unsigned long long n = std::min(held, expected);
        for (unsigned long long i = 0; i < n; ++i) {
            if ((*File)[static_cast<unsigned>(i)] != static_cast<unsigned short>(i & 0xFFFF)) {
                ++lost;
            }
        }
        return lost;
    }

    std::array<float, 360> Table = MetronomeTable();
    std::vector<ChannelRecord> Channels;
    unsigned Frames = 0;
    std::unique_ptr<RawDataFile> File;
    std::unique_ptr<SimulatedBoard> Board;
};

std::unique_ptr<TRealTimeWindow> OpenWindow(RawDataFile* file, GraphType type = SweepGraphType) {
    OWL::TPoint origin(60, 35);
    auto window = std::make_unique<TRealTimeWindow>(file, origin, type, nullptr);
    window->Attr.W = kWidth;
    window->Attr.H = kHeight;
    window->Attr.Style = WS_POPUP | WS_VISIBLE;
    window->Create();
    return window;
}

double Percentile(std::vector<double> values, double p) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(std::ceil(p * static_cast<double>(values.size()))) - 1;
    return values[std::min(at, values.size() - 1)];
}

std::atomic<DWORD> injectedNow{0};
DWORD InjectedClock() { return injectedNow.load(); }

// The ticks of `seconds` on the injected clock: the board fills 50 ms, then
// the window draws what came. Each tick's wall time is kept; the board's and
// the drawing's thread CPU are summed apart. The display ends with the board.
struct TickTimes {
    std::vector<double> Ticks;
    double BoardCpu = 0;
    double DrawCpu = 0;
};

TickTimes RunTicks(Recording& recording, TRealTimeWindow& window, unsigned seconds) {
    TickTimes times;
    times.Ticks.reserve(seconds * 1000 / kTickMs);
    window.StartDisplay(false);
    recording.Board->Start();
    for (unsigned ms = 0; ms < seconds * 1000; ms += kTickMs) {
        const double t0 = ThreadCpuSeconds();
        recording.Board->AdvanceMilliseconds(kTickMs);
        const double t1 = ThreadCpuSeconds();
        injectedNow += kTickMs;
        const auto start = std::chrono::steady_clock::now();
        window.UpdateDisplay();
        const auto end = std::chrono::steady_clock::now();
        const double t2 = ThreadCpuSeconds();
        times.BoardCpu += t1 - t0;
        times.DrawCpu += t2 - t1;
        times.Ticks.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    recording.Board->Stop();
    window.EndDisplay();
    window.UpdateDisplay();
    return times;
}

void TenMinutesOnTheInjectedClock(benchmark::State& state) {
    constexpr unsigned kSeconds = 600;
    for (auto _ : state) {
        Recording recording(kSeconds, true);
        win::SetMillisecondClock(&InjectedClock);
        auto window = OpenWindow(recording.File.get());
        const TickTimes times = RunTicks(recording, *window, kSeconds);
        win::SetMillisecondClock(nullptr);

        state.counters["frames"] = static_cast<double>(recording.File->SampleCount());
        state.counters["lost_samples"] = static_cast<double>(recording.Lost(recording.Frames));
        state.counters["tick_p99_ms"] = Percentile(times.Ticks, 0.99);
        state.counters["tick_max_ms"] = Percentile(times.Ticks, 1.0);
        state.counters["draw_cpu_pct_of_core"] = 100.0 * times.DrawCpu / kSeconds;
        state.counters["board_cpu_pct_of_core"] = 100.0 * times.BoardCpu / kSeconds;
        state.SetIterationTime(times.DrawCpu + times.BoardCpu);
    }
}

// A mastication recording's chewing X-Y graph (graph type 2) on the same
// board and clock, with the board's own jaw paths: each 50 ms tick reads
// the new frames and draws five 10 ms steps into the four plots.
void ChewingTicksOnTheInjectedClock(benchmark::State& state) {
    constexpr unsigned kSeconds = 600;
    for (auto _ : state) {
        Recording recording(kSeconds, true, false);
        recording.File->SampleRate(kRate);
        win::SetMillisecondClock(&InjectedClock);
        auto window = OpenWindow(recording.File.get(), ChewXYGraphType);
        const TickTimes times = RunTicks(recording, *window, kSeconds);
        win::SetMillisecondClock(nullptr);

        state.counters["frames"] = static_cast<double>(recording.File->SampleCount());
        state.counters["tick_p99_ms"] = Percentile(times.Ticks, 0.99);
        state.counters["tick_max_ms"] = Percentile(times.Ticks, 1.0);
        state.counters["draw_cpu_pct_of_core"] = 100.0 * times.DrawCpu / kSeconds;
        state.SetIterationTime(times.DrawCpu);
    }
}

// Runs the event loop for `seconds` of wall time, sleeping between events.
void RunFor(double seconds) {
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

// A window that times each of its ticks.
class TimedWindow : public TRealTimeWindow {
public:
    using TRealTimeWindow::TRealTimeWindow;
    std::vector<double> Ticks;
    std::vector<double> TickCpu;

protected:
    bool StartTickTimer() override {
        Timer.setTimerType(Qt::PreciseTimer);
        Timer.setInterval(static_cast<int>(kTickMilliseconds));
        QObject::connect(&Timer, &QTimer::timeout, [this] {
            const double cpu = ThreadCpuSeconds();
            const auto start = std::chrono::steady_clock::now();
            UpdateDisplay();
            const auto end = std::chrono::steady_clock::now();
            TickCpu.push_back((ThreadCpuSeconds() - cpu) * 1000.0);
            Ticks.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        });
        Timer.start();
        return Timer.isActive();
    }

private:
    QTimer Timer;
};

void RealTimeSpan(benchmark::State& state) {
    constexpr unsigned kSeconds = 20;
    for (auto _ : state) {
        // The board alone.
        double boardOnly = 0;
        double loopOnly = 0;
        {
            Recording recording(kSeconds + 2, false);
            const double c0 = ProcessCpuSeconds();
            const double t0 = ThreadCpuSeconds();
            recording.Board->Start();
            RunFor(kSeconds);
            recording.Board->Stop();
            boardOnly = ProcessCpuSeconds() - c0;
            loopOnly = ThreadCpuSeconds() - t0;
        }
        // The board and the window.
        Recording recording(kSeconds + 2, false);
        OWL::TPoint origin(60, 35);
        TimedWindow window(recording.File.get(), origin, SweepGraphType, nullptr);
        window.Attr.W = kWidth;
        window.Attr.H = kHeight;
        window.Attr.Style = WS_POPUP | WS_VISIBLE;
        window.Create();
        window.StartDisplay(false);
        const double c0 = ProcessCpuSeconds();
        const double t0 = ThreadCpuSeconds();
        recording.Board->Start();
        RunFor(kSeconds);
        recording.Board->Stop();
        const double withWindow = ProcessCpuSeconds() - c0;
        const double loopWithWindow = ThreadCpuSeconds() - t0;
        window.EndDisplay();

        const unsigned long long frames = recording.Board->FramesWritten();
        state.counters["frames"] = static_cast<double>(frames);
        state.counters["lost_samples"] = static_cast<double>(recording.Lost(frames));
        state.counters["ticks"] = static_cast<double>(window.Ticks.size());
        state.counters["tick_p99_ms"] = Percentile(window.Ticks, 0.99);
        state.counters["tick_max_ms"] = Percentile(window.Ticks, 1.0);
        state.counters["tick_cpu_p99_ms"] = Percentile(window.TickCpu, 0.99);
        state.counters["extra_cpu_pct_of_core"] = 100.0 * (withWindow - boardOnly) / kSeconds;
        // The user-interface thread alone: ticks, repaints and the event loop.
        state.counters["gui_thread_extra_pct_of_core"] = 100.0 * (loopWithWindow - loopOnly) / kSeconds;
        state.counters["board_cpu_pct_of_core"] = 100.0 * boardOnly / kSeconds;
        state.SetIterationTime(kSeconds);
    }
}

BENCHMARK(TenMinutesOnTheInjectedClock)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(RealTimeSpan)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ChewingTicksOnTheInjectedClock)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return calybench::RunQtBenchmarks(argc, argv);
}
