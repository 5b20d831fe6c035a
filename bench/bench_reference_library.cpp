// Opening a reference-image library of many pictures, as the user waits
// for it: the catalogue read and the "Image Library" dialog shown with its
// list filled; one chosen picture opened from the dialog; and the
// comparable views, every picture of the library opened in its own window
// (the windows show once the command returns, then they are tiled).
// Target: the first pictures (the dialog's list, the first windows) in
// under 200 ms for a library of 500 pictures.
//
// Run: bench_reference_library

#include "bench/support/BenchMain.h"
#include "bench/support/ProgramWorkspace.h"

#include "app/shell/CALYRAApp.h"
#include "app/shell/ReferenceImages.h"
#include "app/shell/ImageLibraryDialog.h"
#include "app/shell/JpegBytes.h"
#include "database/FirebirdDatabase.h"
#include "platform/owl/Dialog.h"
#include "platform/owl/Frame.h"
#include "platform/win/MessageBox.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

namespace {

// The settings hives, the runtime folder and the library of the run's own.
class Workspace {
public:
    explicit Workspace(int pictures) : program_("library"), folder(program_.Folder()) {
        // A library of pictures 320 x 240, as the shipped ones are drawn.
        const fs::path library = folder / "IMAGES" / "BIG";
        fs::create_directories(library);
        std::ofstream reference(library / "images.txt", std::ios::binary);
        const fs::path compare = folder / "IMAGES" / "CMP";
        fs::create_directories(compare);
        std::ofstream comparable(compare / "images.txt", std::ios::binary);
        for (int i = 0; i < pictures; ++i) {
            QImage image(320, 240, QImage::Format_RGB32);
            image.fill(QColor::fromHsv((i * 37) % 360, 160, 220));
            QPainter(&image).drawEllipse(40 + i % 200, 40, 80, 80);
            const std::vector<BYTE> jpeg = calyra::JpegBytes(image, 85);
            const std::string name = "P" + std::to_string(i) + ".JPG";
            for (const fs::path& where : {library / name, compare / name}) {
                std::ofstream(where, std::ios::binary)
                    .write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
            }
            reference << name << " Reference picture number " << i << "\r\n";
            comparable << "CMP/" << name << " Comparable view number " << i << "\r\n";
        }
    }

private:
    calybench::ProgramWorkspace program_;

public:
    const fs::path folder;
};

// The program with its main window, the library configured.
struct Program {
    explicit Program(Workspace& space) {
        app = std::make_unique<CALYRAApp>(calyra::TProgramArguments{{"Calyra"}, SW_SHOWNORMAL});
        // A database object that is never attached: nothing here stores.
        app->Database = new FirebirdDatabase("", (space.folder / "unused.fdb").string(), "SYSDBA", "", "UTF8");
        app->InitInstance();
        QElapsedTimer waited;
        waited.start();
        while (app->SplashDialog && waited.elapsed() < 30000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        app->ImageFolder = (space.folder / "IMAGES").string() + "/";
        app->ImageLibraries = {TLibraryRecord("Big Library", "BIG/", app->ImageFolder + "BIG/", 171),
                               TLibraryRecord("Comparable", "CMP/", app->ImageFolder + "CMP/", 190)};
    }
    OWL::TMDIClient& Client() { return *dynamic_cast<OWL::TMDIFrame*>(app->GetMainWindow())->GetClientWindow(); }
    void CloseChildren() {
        Client().CloseChildren();
        QCoreApplication::processEvents();
    }
    std::unique_ptr<CALYRAApp> app;
};

// The catalogue read and the dialog shown with its list filled.
void LibraryDialogShown(benchmark::State& state) {
    Workspace space(static_cast<int>(state.range(0)));
    win::MessageBoxRecorder boxes;
    Program program(space);
    QElapsedTimer clock;
    int listed = 0;
    OWL::SetDialogDriver([&](OWL::TDialog& dialog) {
        auto& images = dynamic_cast<calyra::TImageDialog&>(dialog);
        listed = images.List->GetCount();
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) * 1e-9);
        dialog.CloseWindow(IDCANCEL);
    });
    for (auto _ : state) {
        clock.start();
        program.app->RouteCommand(171);
    }
    OWL::SetDialogDriver({});
    state.counters["listed"] = listed;
}

// One picture chosen in the dialog: the command until its window is made.
void ChosenPictureOpened(benchmark::State& state) {
    Workspace space(static_cast<int>(state.range(0)));
    win::MessageBoxRecorder boxes;
    Program program(space);
    OWL::SetDialogDriver([](OWL::TDialog& dialog) {
        auto& images = dynamic_cast<calyra::TImageDialog&>(dialog);
        images.List->SetSel(0, true);
        images.CmOk();
    });
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        program.app->RouteCommand(171);
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) * 1e-9);
        state.PauseTiming();
        program.CloseChildren();
        state.ResumeTiming();
    }
    OWL::SetDialogDriver({});
}

// The comparable views: the time until the command returns with the
// first pictures shown (the rest open from the event loop); the counters
// say how many windows showed then and how long the whole library took.
void ComparableViewsOpened(benchmark::State& state) {
    Workspace space(static_cast<int>(state.range(0)));
    win::MessageBoxRecorder boxes;
    Program program(space);
    std::size_t first = 0;
    std::size_t opened = 0;
    double whole = 0.0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        program.app->RouteCommand(190);
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) * 1e-9);
        state.PauseTiming();
        first = program.Client().GetMDIChildren().size();
        while (program.app->ComparableViewsLoader && !program.app->ComparableViewsLoader->Finished()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        whole = static_cast<double>(clock.nsecsElapsed()) * 1e-6;
        opened = program.Client().GetMDIChildren().size();
        program.CloseChildren();
        state.ResumeTiming();
    }
    state.counters["first_windows"] = static_cast<double>(first);
    state.counters["windows"] = static_cast<double>(opened);
    state.counters["whole_ms"] = whole;
}

} // namespace

BENCHMARK(LibraryDialogShown)->Arg(500)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(ChosenPictureOpened)->Arg(500)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(ComparableViewsOpened)->Arg(20)->Arg(500)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) { return calybench::RunQtBenchmarks(argc, argv); }
