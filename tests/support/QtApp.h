#pragma once

// The process's QApplication for test programs that make it on demand
// (headless under the offscreen platform the test command sets).

#include <QApplication>

namespace calytest {

// Makes the QApplication once, named `program`. Never destroyed: Qt's own
// statics may be gone by the time static destructors run, and the
// application lives as long as the process.
inline void EnsureQApplication(const char* program) {
    if (!QApplication::instance()) {
        static int argc = 1;
        static char name[64] = {};
        for (int i = 0; i + 1 < static_cast<int>(sizeof name) && program[i]; ++i) {
            name[i] = program[i];
        }
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
}

} // namespace calytest
