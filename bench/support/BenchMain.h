#pragma once

// The main function every benchmark program shares.

namespace calybench {

// Reads Google Benchmark's options, refuses any other (result 1), runs the
// registered benchmarks and returns 0.
int RunBenchmarks(int& argc, char** argv);

// The same inside a QApplication, on the offscreen platform unless the
// environment names another one: the views and printers measured need a
// GUI application but no screen.
int RunQtBenchmarks(int argc, char** argv);

} // namespace calybench
