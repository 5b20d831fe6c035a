// Printing the open views of a recording: twelve views of a 10-minute,
// 8-channel EMG recording (EMG sweeps, zooms, sweeps, EMG summaries and
// narratives), four to a page on A4 at 300 dots per inch, into a PDF file,
// beside one screen paint of the same twelve views at the client size each
// gets on paper (339 x 468 pixels). The printout reports "x_screen": its
// time in screen paints of that run (the target is 3 or less).
//
// Run headless: QT_QPA_PLATFORM=offscreen bench_printing

#include "bench/support/BenchMain.h"
#include <benchmark/benchmark.h>

#include <QApplication>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/reports/ClyPrintOut.h"
#include "bench/support/EMGRecording.h"
#include "docview/DataDocument.h"
#include "docview/SweepView.h"
#include "docview/ZoomView.h"
#include "platform/owl/Printer.h"
#include "views/emg/EMGNarrativeView.h"
#include "views/emg/EMGSummaryDocument.h"
#include "views/emg/EMGSummaryView.h"
#include "views/emg/EMGSweepView.h"

namespace {

constexpr unsigned kRate = 1000;
constexpr unsigned kFrames = 600 * kRate;
// The client size of a view in a quarter of the page (2 x 2 on A4 portrait
// with half-inch margins, a fifth of an inch between views and the header
// line), at screen resolution.
constexpr int kPrintedWidth = 339;
constexpr int kPrintedHeight = 468;

struct Workspace {
    Workspace() {
        data.AttachData(benchrec::MakeClenchRecording(kRate, kFrames).release());
        summary = new TEMGSummaryDocument(&data); // owned by the trace document
        for (int i = 0; i < 3; ++i) {
            Add(new TEMGSweepView(data), "EMG Sweep");
            Add(new TZoomView(data), "Zoomed View");
        }
        for (int i = 0; i < 2; ++i) {
            Add(new TSweepView(data), "Sweep");
            Add(new TEMGSummaryView(*summary), "EMG Summary");
            Add(new TEMGNarrativeView(*summary), "EMG Narrative");
        }
    }
    void Add(OWL::TWindow* view, const char* title) {
        view->Attr.W = kPrintedWidth;
        view->Attr.H = kPrintedHeight;
        view->SetCaption(title);
        view->Create();
        views.emplace_back(view);
    }
    std::vector<OWL::TWindow*> Windows() const {
        std::vector<OWL::TWindow*> list;
        for (const auto& v : views) {
            list.push_back(v.get());
        }
        return list;
    }
    TDataDocument data;
    TEMGSummaryDocument* summary = nullptr;
    std::vector<std::unique_ptr<OWL::TWindow>> views;
};

// The views are windows: they go before the application does (see main).
std::unique_ptr<Workspace>& SharedSlot() {
    static std::unique_ptr<Workspace> workspace;
    return workspace;
}

Workspace& Shared() {
    if (!SharedSlot()) {
        SharedSlot() = std::make_unique<Workspace>();
    }
    return *SharedSlot();
}

double& ScreenMs() {
    static double ms = 0;
    return ms;
}

double MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_PaintViewsOnScreen(benchmark::State& state) {
    Workspace& w = Shared();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (const auto& view : w.views) {
            view->Invalidate(true);
            view->UpdateWindow();
        }
    }
    ScreenMs() = MsSince(start) / static_cast<double>(state.iterations());
    state.counters["views"] = static_cast<double>(w.views.size());
}

void BM_PrintViewsToPdf(benchmark::State& state) {
    Workspace& w = Shared();
    const auto pdf = std::filesystem::temp_directory_path() / "calyra-bench-printing.pdf";
    OWL::TPrinter printer;
    printer.SetOutputFile(pdf.string());
    printer.SetPage(210.0, 297.0, 300);
    const TClyPrintOut::TMargins margins = {0.5f, 0.5f, 0.5f, 0.5f, 0.2f};
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        TClyPrintOut printout(&printer, 1, "Calyra Printout", "Printed by Benchmark    Recorded on 01/02/2026",
                              w.Windows(), margins, 4, false, "120000");
        if (!printer.Print(nullptr, printout)) {
            state.SkipWithError(printer.GetErrorText().c_str());
            return;
        }
    }
    const double ms = MsSince(start) / static_cast<double>(state.iterations());
    std::filesystem::remove(pdf);
    state.counters["views"] = static_cast<double>(w.views.size());
    state.counters["pages"] = 3;
    if (ScreenMs() > 0) {
        state.counters["x_screen"] = ms / ScreenMs();
    }
}

BENCHMARK(BM_PaintViewsOnScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintViewsToPdf)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const int result = calybench::RunBenchmarks(argc, argv);
    SharedSlot().reset();
    return result;
}
