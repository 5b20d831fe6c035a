#pragma once

// The service's log: one line per event on standard error, which the
// system journal keeps when the service runs as a unit. The service has no
// desktop, so every message box of the libraries it uses becomes a log
// line too.

namespace calyrabackup {

// printf-style; the line end is added.
void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Turns every message box of the process into a log line answered with its
// default button.
void LogMessageBoxes();

} // namespace calyrabackup
