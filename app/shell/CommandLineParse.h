#pragma once

// Reading the program's command line and the block in which a second start
// hands its command line to the running instance, without any window or
// database: what the switches and the path on the line say.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace calyra {

// What one command line says. Switches that are not given leave their
// field empty (or unset); texts are code page 1252, upper case.
struct TCommandLineValues {
    // The patient: -F, -I, -L, -S, -N (names converted from the locale's
    // character set) and the birth date -D, -M, -Y.
    std::string FirstName;
    std::string Initial;
    std::string LastName;
    std::string Sex;
    std::string PatientId;
    long Day = 0;
    long Month = 0;
    long Year = 0;
    // The partner program's window (-H: kind 1, -A: kind 2) and its
    // recording time (-R).
    std::optional<std::intptr_t> LinkWindow;
    int LinkKind = 0;
    std::optional<unsigned long long> LinkTime;
    // -Z.
    bool Minimized = false;
    // The trace to open, the database (-P or a ".FDB" path) and its server (-O).
    std::string Trace;
    std::string Database;
    std::string Server;
};

// The values of the arguments argv[1] .. argv[argc - 1]; `rawLine` is the
// whole line, in which a path that the shell split at blanks is found whole.
TCommandLineValues ParseCommandLineValues(int argc, const char* const* argv, const std::string& rawLine);

// A recording or database named on the line by a path relative to
// `workingFolder` (the folder the program was started in), where that file
// exists, is named by its whole path instead: the program changes its
// working folder while it starts, and a running instance that is handed the
// line works in another. Anything else on the line stays as given.
void AnchorRelativePath(std::vector<std::string>& arguments, const std::string& workingFolder);

// The hand-over block holds at most this many bytes.
constexpr std::size_t kHandOverBlockBytes = 512;

// The arguments as one block: each up to its first NUL and ended by one,
// and one more NUL at the end. Empty when the block would not fit.
std::string MakeHandOverBlock(const std::vector<std::string>& arguments);

// The first `count` strings of a block received from another process, at
// most kHandOverBlockBytes of it, never past its end; an unterminated last
// string is dropped.
std::vector<std::string> SplitHandOverBlock(const std::string& block, std::size_t count);

} // namespace calyra
