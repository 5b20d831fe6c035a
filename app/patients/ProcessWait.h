#pragma once

// Waiting for a program the patient commands start (the mail composer,
// the backup manager) without freezing the windows.

#include <chrono>

class QProcess;

namespace calyra {

// Waits at most `bound` for the started `process` to end: the windows keep
// painting meanwhile, the user's input waits until the wait is over.
void WaitForProcessEnd(QProcess& process, std::chrono::milliseconds bound);

} // namespace calyra
