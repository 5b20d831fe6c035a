/*
 * Runs the registered benchmarks behind one shared entry point, either plainly or inside a Qt
 * application.
 */
#include "bench/support/BenchMain.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>

namespace calybench {

int RunBenchmarks(int& argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

int RunQtBenchmarks(int argc, char** argv) {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    // Qt picks its platform while QApplication is constructed, so this must come first; an empty
    // value counts as unset.
    if (platform == nullptr || *platform == '\0')
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    return RunBenchmarks(argc, argv);
}

} // namespace calybench
