// The upgrade of a practice-sized patient database of schema 3.1 to 3.2
// beside Firebird's own backup piped into a restore (gbak -b to its
// standard output, gbak -c from its standard input) of the same database in
// the same run. The upgrade is what the program's upgrade worker does for
// 3.1: repair the sent-trace names of the old file, create a new, empty 3.2
// database under the old name, and copy every row of the old file into it
// (FirebirdDatabase::Convert31to32). Both end with a new database holding
// the old one's rows, so the gbak pipe is the yardstick for the copy.
//
// The full database holds 10,000 patients and 50,000 traces of 20,000-byte
// blobs (about 1 GB); a quarter-sized one (2,500 and 12,500) runs beside it
// so that the upgrade's peak memory can be compared across sizes: it must
// not grow with the database. Each upgrade runs in a child process of its
// own (this program, started again with UpgradeFlag), which reports its
// time and its resident memory just before the upgrade and at its peak, so
// nothing that an earlier pass left in this process's heap hides or adds to
// the figure. The gbak processes' peaks are reported beside it.
//
// The databases take minutes to fill, so they are made once and kept in
// the benchmarks' cache folder (FixtureCache.h); each pass works on a copy
// in a scratch folder. The set-aside copy of the old file that the worker
// makes before the upgrade is such a copy: its time is reported as a
// counter, outside the upgrade's time.

#include "bench/support/BenchMain.h"
#include "database/DatabaseCreation.h"
#include "database/FirebirdDatabase.h"
#include "platform/ibpp/Environment.h"
#include "platform/win/MessageBox.h"

#include "bench/support/FixtureCache.h"
#include "tests/support/OldDatabases.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <spawn.h>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

extern char** environ;

extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
    return "leak:libfbclient.so\n";
}

namespace {

constexpr const char* User = "SYSDBA";
constexpr const char* Password = ""; // the embedded engine checks none
// The character set the program connects with on a UTF-8 desktop.
constexpr const char* CharSet = "UTF8";
constexpr const char* Gbak = "/usr/bin/gbak";
constexpr int FullPatients = 10000;
constexpr int TracesPerPatient = 5;
constexpr std::size_t BlobBytes = 20000; // 50,000 of them: about 1 GB
// Starts this program as the child that runs one upgrade:
// <program> UpgradeFlag <old 3.1 file> <new database file>.
constexpr const char* UpgradeFlag = "--upgrade-one";
// Bumped whenever the fixture's filling changes, so an old cache is not used.
constexpr int FixtureStamp = 2;

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double MB(double bytes) { return bytes / 1e6; }

// A field of /proc/self/status ("VmRSS", "VmHWM") in kB; 0 when missing.
long StatusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    const std::string prefix = std::string(field) + ":";
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, prefix.size(), prefix) == 0)
            return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
    return 0;
}

// ---- The child: one upgrade -------------------------------------------------

// What the upgrade worker does for a database of version 3.1 whose file has
// been set aside as `oldFile`: repair its sent-trace names, create a new 3.2
// database as `newFile` and copy the old rows into it. Prints on standard
// output "<seconds> <creation seconds> <copy seconds> <resident kB before>
// <peak resident kB>"; failures go to standard error with exit code 1.
int RunOneUpgrade(const fs::path& oldFile, const fs::path& newFile) {
    win::MessageBoxRecorder boxes; // a failure's box must not wait for a click
    const long residentBefore = StatusKb("VmRSS");
    const Clock::time_point start = Clock::now();
    bool copied = false;
    double creation = 0;
    double copy = 0;
    try {
        {
            FirebirdDatabase old("", oldFile.string(), User, Password, CharSet);
            try {
                old.Connect();
            } catch (const DBVersionException&) {
                // A 3.1 database: it stays attached for the repair.
            }
            old.RepairTables();
        }
        const Clock::time_point creating = Clock::now();
        clyrdb::CreateDatabaseFromScript("", newFile.string(), Password);
        creation = SecondsSince(creating);
        const Clock::time_point copying = Clock::now();
        FirebirdDatabase fresh("", newFile.string(), User, Password, CharSet);
        copied = fresh.Convert31to32(oldFile.string(), CharSet);
        copy = SecondsSince(copying);
        int major = 0;
        int minor = 0;
        if (copied)
            fresh.GetVersion(major, minor);
        if (copied && (major != 3 || minor != 2)) {
            std::fprintf(stderr, "upgrade: the new database reads version %d.%d\n", major, minor);
            return 1;
        }
    } catch (const FBException& failure) {
        std::fprintf(stderr, "upgrade: %s\n", failure.message.c_str());
        return 1;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "upgrade: %s\n", failure.what());
        return 1;
    }
    const double total = SecondsSince(start);
    const long peak = StatusKb("VmHWM");
    for (const win::RecordedMessageBox& box : boxes.Boxes())
        std::fprintf(stderr, "upgrade: box \"%s\": %s\n", box.caption.c_str(), box.text.c_str());
    if (!copied) {
        std::fprintf(stderr, "upgrade: the copy failed (see %s)\n",
                     (newFile.parent_path() / "db_upgrade_results.txt").c_str());
        return 1;
    }
    std::printf("%.6f %.6f %.6f %ld %ld\n", total, creation, copy, residentBefore, peak);
    return 0;
}

// ---- Child processes ---------------------------------------------------------

// Starts `args` with `input` and `output` as standard input and output
// (-1: this process's own) and standard error on this process's. Other
// descriptors of this program's are closed on exec.
pid_t Spawn(const std::vector<std::string>& args, int input, int output) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input >= 0)
        posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    if (output >= 0)
        posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        throw std::runtime_error(args[0] + ": " + std::strerror(error));
    return pid;
}

// Waits for `pid`; true when it exited with 0. `peakKb` gets its peak
// resident memory.
bool Reap(pid_t pid, long& peakKb) {
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return false;
    peakKb = usage.ru_maxrss;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Everything `fd` gives until its end.
std::string ReadAll(int fd) {
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) != 0;) {
        if (n < 0)
            throw std::runtime_error("a child's output cannot be read");
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

// The last line of `text` that is not empty.
std::string LastLine(const std::string& text) {
    const std::size_t end = text.find_last_not_of('\n');
    if (end == std::string::npos)
        return {};
    const std::size_t newline = text.rfind('\n', end);
    const std::size_t start = newline == std::string::npos ? 0 : newline + 1;
    return text.substr(start, end + 1 - start);
}

struct Pipe {
    Pipe() {
        if (pipe2(fds, O_CLOEXEC) != 0)
            throw std::runtime_error("no pipe");
    }
    ~Pipe() {
        CloseRead();
        CloseWrite();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    void CloseRead() { Close(fds[0]); }
    void CloseWrite() { Close(fds[1]); }
    static void Close(int& fd) {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
    int fds[2] = {-1, -1};
};

// ---- The fixtures ------------------------------------------------------------

int TracesFor(int patients) { return patients * TracesPerPatient; }

// Tells on standard error every ten seconds how far `file` has grown, while
// it lives: the filler itself says nothing until it is done.
class GrowthReport {
public:
    GrowthReport(fs::path file, double expectedMB)
        : thread_([file = std::move(file), expectedMB](std::stop_token stop) {
              std::mutex mutex;
              std::condition_variable_any wake;
              std::unique_lock lock(mutex);
              while (!wake.wait_for(lock, stop, std::chrono::seconds(10),
                                     [&stop] { return stop.stop_requested(); })) {
                  std::error_code ignored;
                  const double written = MB(static_cast<double>(fs::file_size(file, ignored)));
                  std::fprintf(stderr, "fixture: %.0f MB of about %.0f MB\n", written, expectedMB);
              }
          }) {}

private:
    std::jthread thread_;
};

void SetForcedWrites(const fs::path& file, bool on) {
    IBPP::Service service = IBPP::ServiceFactory("", User, Password);
    service->Connect();
    service->SetSyncWrite(file.string(), on);
    service->Disconnect();
}

fs::path CachedFixture(int patients) {
    char name[160];
    std::snprintf(name, sizeof name, "upgrade-%d-schema31-%d-patients-%d-traces-%zu-bytes.fdb",
                  FixtureStamp, patients, TracesFor(patients), BlobBytes);
    return benchcache::CachedFile(name, [patients](const fs::path& file) {
        const Clock::time_point start = Clock::now();
        {
            const GrowthReport growth(file, MB(static_cast<double>(TracesFor(patients)) *
                                                static_cast<double>(BlobBytes)));
            calytest::CreateFilledOldDatabase(file, patients, TracesFor(patients), BlobBytes);
        }
        // Forced writes on, as the program's databases keep them: the gbak
        // pipe's new database takes them over from the backup.
        SetForcedWrites(file, true);
        std::fprintf(stderr, "fixture: %d patients, %d traces in %.0f s\n", patients,
                     TracesFor(patients), SecondsSince(start));
    });
}

// A scratch folder with the fixture of one size.
class Workspace {
public:
    explicit Workspace(int patients) : fixture(CachedFixture(patients)) {
        std::string pattern = (fs::temp_directory_path() / "clyrdb-upgrade-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("no scratch folder");
        folder = pattern;
    }
    ~Workspace() {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    // Copies the fixture to `file` (replacing it); returns the seconds taken.
    double CopyFixture(const fs::path& file) const {
        const Clock::time_point start = Clock::now();
        fs::copy_file(fixture, file, fs::copy_options::overwrite_existing);
        return SecondsSince(start);
    }

    fs::path fixture;
    fs::path folder;
};

Workspace& WorkspaceFor(int patients) {
    static std::map<int, std::unique_ptr<Workspace>> workspaces;
    std::unique_ptr<Workspace>& workspace = workspaces[patients];
    if (!workspace)
        workspace = std::make_unique<Workspace>(patients);
    return *workspace;
}

// The mean seconds of the gbak pipe per size, for the upgrade's ratio.
std::map<int, double>& GbakSeconds() {
    static std::map<int, double> seconds;
    return seconds;
}

// ---- The benchmarks ------------------------------------------------------------

// gbak -b <old> stdout | gbak -c stdin <new>, both as this process's embedded
// engine runs them (its root and lock folder are inherited).
void BM_GbakPipe(benchmark::State& state) {
    const int patients = static_cast<int>(state.range(0));
    Workspace& w = WorkspaceFor(patients);
    const fs::path source = w.folder / "gbak-source.fdb";
    const fs::path target = w.folder / "gbak-restored.fdb";
    w.CopyFixture(source);
    double total = 0;
    long peakKb = 0;
    for (auto _ : state) {
        fs::remove(target);
        const Clock::time_point start = Clock::now();
        Pipe pipe;
        const pid_t backup = Spawn({Gbak, "-user", User, "-b", source.string(), "stdout"}, -1,
                                   pipe.fds[1]);
        const pid_t restore = Spawn({Gbak, "-user", User, "-c", "stdin", target.string()},
                                    pipe.fds[0], -1);
        pipe.CloseRead();
        pipe.CloseWrite();
        long backupKb = 0;
        long restoreKb = 0;
        const bool backedUp = Reap(backup, backupKb);
        const bool restored = Reap(restore, restoreKb);
        const double seconds = SecondsSince(start);
        if (!backedUp || !restored) {
            state.SkipWithError("the gbak pipe failed");
            break;
        }
        state.SetIterationTime(seconds);
        total += seconds;
        peakKb = std::max({peakKb, backupKb, restoreKb});
    }
    if (state.iterations() > 0)
        GbakSeconds()[patients] = total / static_cast<double>(state.iterations());
    state.counters["database_MB"] = MB(static_cast<double>(fs::file_size(source)));
    state.counters["peak_rss_MB"] = static_cast<double>(peakKb) / 1024.0;
    fs::remove(source);
    fs::remove(target);
}

// The worker's 3.1 -> 3.2 upgrade of the same database, in a child process.
void BM_Upgrade(benchmark::State& state) {
    const int patients = static_cast<int>(state.range(0));
    Workspace& w = WorkspaceFor(patients);
    const std::string program = fs::read_symlink("/proc/self/exe").string();
    // Named as the worker names them: the set-aside file beside the new one.
    const fs::path oldFile = w.folder / "PATIENTS.copy1.fdb";
    const fs::path newFile = w.folder / "PATIENTS.FDB";
    double total = 0, creation = 0, copy = 0, setAside = 0;
    long growthKb = 0, peakKb = 0;
    for (auto _ : state) {
        fs::remove(newFile);
        setAside += w.CopyFixture(oldFile);
        Pipe pipe;
        const pid_t child =
            Spawn({program, UpgradeFlag, oldFile.string(), newFile.string()}, -1, pipe.fds[1]);
        pipe.CloseWrite();
        const std::string report = LastLine(ReadAll(pipe.fds[0]));
        long childPeakKb = 0;
        double seconds = 0, creating = 0, copying = 0;
        long beforeKb = 0, hwmKb = 0;
        if (!Reap(child, childPeakKb) ||
            std::sscanf(report.c_str(), "%lf %lf %lf %ld %ld", &seconds, &creating, &copying,
                        &beforeKb, &hwmKb) != 5) {
            state.SkipWithError("the upgrade failed");
            break;
        }
        state.SetIterationTime(seconds);
        total += seconds;
        creation += creating;
        copy += copying;
        growthKb = std::max(growthKb, hwmKb - beforeKb);
        peakKb = std::max(peakKb, hwmKb);
    }
    fs::remove(oldFile);
    if (state.iterations() == 0)
        return;
    const double n = static_cast<double>(state.iterations());
    state.counters["create_s"] = creation / n;
    state.counters["copy_s"] = copy / n;
    state.counters["set_aside_s"] = setAside / n;
    state.counters["database_MB"] = MB(static_cast<double>(fs::file_size(w.fixture)));
    state.counters["new_database_MB"] = MB(static_cast<double>(fs::file_size(newFile)));
    state.counters["peak_rss_MB"] = static_cast<double>(peakKb) / 1024.0;
    state.counters["rss_growth_MB"] = static_cast<double>(growthKb) / 1024.0;
    const auto gbak = GbakSeconds().find(patients);
    if (gbak != GbakSeconds().end() && gbak->second > 0)
        state.counters["vs_gbak"] = total / n / gbak->second;
    fs::remove(newFile);
}

// Each pass takes from seconds to minutes: a few of each, the gbak pipe of a
// size before the upgrade of that size (the ratio needs it), the
// quarter-sized database first.
BENCHMARK(BM_GbakPipe)
    ->ArgName("patients")
    ->Arg(FullPatients / 4)
    ->Arg(FullPatients)
    ->Unit(benchmark::kSecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK(BM_Upgrade)
    ->ArgName("patients")
    ->Arg(FullPatients / 4)
    ->Unit(benchmark::kSecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK(BM_Upgrade)
    ->ArgName("patients")
    ->Arg(FullPatients)
    ->Unit(benchmark::kSecond)
    ->UseManualTime()
    ->Iterations(2);

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], UpgradeFlag) == 0)
        return RunOneUpgrade(argv[2], argv[3]);
    // gbak runs in the environment this process's embedded engine uses (its
    // own root, server mode and lock folder), set before any thread starts.
    IBPP::PrepareEnvironment();
    return calybench::RunBenchmarks(argc, argv);
}
