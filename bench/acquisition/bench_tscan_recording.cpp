// A recording linked with an occlusion partner program on the simulated
// board, while the partner sends its time stamps (synchronisation
// messages) at 100 Hz through the link's socket: the live tick of the
// user-interface thread, every 50 ms, handles the frames that arrived
// (each is passed to the MDI children and logged), lets the board deliver
// 50 ms of samples and draws the real-time window. Reported: the tick's
// median, 99th percentile and largest time (target for the 99th
// percentile: under 10 ms) and the time stamps handled.
//
// The partner runs in a thread of this process (ThreadPartner of the
// tests), which the program is told to expect as its partner; the time
// stamps are paced on the wall clock, the board on its manual clock.
//
// Run: bench_tscan_recording

#include "bench/support/BenchMain.h"
#include "bench/support/ProgramWorkspace.h"

#include "app/acquisition/RealTimeWindow.h"
#include "app/acquisition/TScanLinkChannel.h"
#include "app/acquisition/TScanLinkProtocol.h"
#include "app/settings/Preset.h"
#include "app/shell/CALYRAApp.h"
#include "database/FirebirdDatabase.h"
#include "platform/hw/SimulatedBoard.h"
#include "platform/ibpp/Environment.h"
#include "platform/owl/Dialog.h"
#include "platform/win/MessageBox.h"
#include "tests/app/acquisition/ThreadPartner.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace calyra::tscan;

namespace {

constexpr int kTickMs = 50;
constexpr int kStampsPerSecond = 100;
constexpr int kSeconds = 20;

double Percentile(std::vector<double> values, double p) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(std::ceil(p * static_cast<double>(values.size()))) - 1;
    return values[std::min(at, values.size() - 1)];
}

// The settings hives and the runtime folder of the run's own.
class Workspace {
public:
    Workspace() : program_("tscan"), folder(program_.Folder()) {}

private:
    calybench::ProgramWorkspace program_;

public:
    const fs::path folder;
};

void RunEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

// Runs events until `done` holds or `boundMs` passed.
template <typename Done>
bool RunEventsUntil(Done done, qint64 boundMs = 5000) {
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > boundMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

std::unique_ptr<TPreset> LinkedPreset() {
    auto preset = std::make_unique<TPreset>(202, "T-Scan");
    preset->SetSampleRate(1000);
    preset->SetSampleLength(60000);
    preset->SetDisplayType('S');
    preset->SetPrompt("Bite on the sensor");
    preset->SetMusclesA(true);
    preset->SetMusclesB(true);
    preset->SetWrap(false);
    for (int slot = 0; slot < 8; ++slot) {
        preset->SetChannel(slot, ChannelRecord(4 + slot, 0, 1, "EMG"));
    }
    preset->SetEnabled(true);
    return preset;
}

void LiveTickWithTimeStamps(benchmark::State& state) {
    Workspace space;
    win::MessageBoxRecorder boxes;
    // A dialog would stop the run: none is expected.
    OWL::SetDialogDriver([](OWL::TDialog& dialog) { dialog.CloseWindow(IDCANCEL); });
    auto app = std::make_unique<CALYRAApp>(calyra::TProgramArguments{{"Calyra"}, SW_SHOWNORMAL});
    // A database object that is never attached: the start-up does not make
    // one, and nothing here stores (the application deletes it).
    app->Database = new FirebirdDatabase("", (space.folder / "unused.fdb").string(), "SYSDBA", "", "UTF8");
    app->InitInstance();
    // The start-up's splash goes before anything is measured.
    if (!RunEventsUntil([&] { return app->SplashDialog == nullptr; }, 30000)) {
        state.SkipWithError("the start-up did not end");
        return;
    }
    SimulatedBoard* board = nullptr;
    SimulatedBoard::Setup setup;
    setup.ManualClock = true;
    setup.Resolution = 12;
    app->CreateAcquisitionInterface = [&board, setup](const std::array<float, 360>& table) {
        auto made = std::make_unique<SimulatedBoard>(&table, setup);
        board = made.get();
        return std::unique_ptr<HardwareInterface>(std::move(made));
    };
    app->AutoRecord = false;
    app->CurrentPatient.PatNum = 1;
    app->CurrentPatient.FirstName = "Ada";
    app->CurrentPatient.LastName = "Lovelace";
    app->CurrentPatient.Sex = "F";
    app->OnPatientSelected(true);
    app->TScanPreset = LinkedPreset();
    app->TScanInstalled = true;
    app->TScanLogging = true;
    app->TScanLogPath = (space.folder / "no-such-folder" / "link.log").string();
    if (!app->TScanChannel && !app->StartTScanLink()) {
        state.SkipWithError("no link socket");
        return;
    }
    app->TScanChannel->SetExpectedPeer(::getpid());
    rectest::ThreadPartner partner(app->TScanChannel->Path());
    if (!partner.Connected() || !RunEventsUntil([&] { return app->TScanChannel->IsConnected(); })) {
        state.SkipWithError("the partner did not connect");
        return;
    }
    app->TScanLinkKind = 1;
    auto deliver = [&](TScanMessage message, std::int64_t wParam) {
        TFrame frame;
        frame.Kind = TFrameKind::Send;
        frame.Message = message;
        frame.WParam = wParam;
        const std::uint32_t serial = partner.Write(frame);
        return RunEventsUntil([&] { return partner.Reply(serial).has_value(); });
    };
    if (!deliver(tmWindowHandle, 0x5A17) || !deliver(tmPrepareToRecord, 0) || !deliver(tmRecord, 1) ||
        !board) {
        state.SkipWithError("the linked recording did not start");
        return;
    }
    RunEvents(); // the resume

    std::vector<double> ticks;
    std::atomic<bool> stamping{true};
    std::atomic<long> stampsSent{0};
    const FILETIME start = app->RecordingStartTime;
    for (auto _ : state) {
        ticks.clear();
        stampsSent = 0;
        stamping = true;
        // The partner's time stamps, every 10 ms of wall time.
        std::thread stamper([&] {
            auto due = std::chrono::steady_clock::now();
            std::uint64_t time = MakeTime(start.dwLowDateTime, start.dwHighDateTime);
            while (stamping) {
                due += std::chrono::milliseconds(1000 / kStampsPerSecond);
                std::this_thread::sleep_until(due);
                time += 100'000; // 10 ms
                TFrame frame;
                frame.Kind = TFrameKind::Post;
                frame.Message = tmSynchRecording;
                frame.WParam = TimeLow(time);
                frame.LParam = TimeHigh(time);
                partner.Write(frame);
                ++stampsSent;
            }
        });
        auto due = std::chrono::steady_clock::now();
        for (int tick = 0; tick < kSeconds * 1000 / kTickMs; ++tick) {
            due += std::chrono::milliseconds(kTickMs);
            std::this_thread::sleep_until(due);
            const auto begin = std::chrono::steady_clock::now();
            RunEvents();
            board->AdvanceMilliseconds(kTickMs);
            if (app->RealTimeWindow) {
                app->RealTimeWindow->UpdateDisplay();
            }
            const auto end = std::chrono::steady_clock::now();
            ticks.push_back(std::chrono::duration<double, std::milli>(end - begin).count());
        }
        stamping = false;
        stamper.join();
        RunEvents();
        state.SetIterationTime(kSeconds);
    }
    std::size_t handled = 0;
    for (std::size_t at = 0; (at = app->TScanLogBuffer.find("Received Sync Message", at)) != std::string::npos;
         ++at) {
        ++handled;
    }
    state.counters["tick_p50_ms"] = Percentile(ticks, 0.5);
    state.counters["tick_p99_ms"] = Percentile(ticks, 0.99);
    state.counters["tick_max_ms"] = Percentile(ticks, 1.0);
    state.counters["stamps_sent"] = static_cast<double>(stampsSent.load());
    state.counters["stamps_logged"] = static_cast<double>(handled);
    app->EndRecording();
    app.reset();
}

} // namespace

BENCHMARK(LiveTickWithTimeStamps)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

int main(int argc, char** argv) {
    const int result = calybench::RunQtBenchmarks(argc, argv);
    // The application object attached a database: the engine's threads end
    // before the process unloads it.
    std::fflush(stdout);
    IBPP::ShutdownEngine(10000);
    return result;
}
