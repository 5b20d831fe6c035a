// From the command line to the first thing drawn: the real program started
// on a fresh home folder, beside a bare Qt program started the same way in
// the same run.
//
//   BM_ProgramMainWindow   Calyra without arguments, until its main window
//                          is first shown;
//   BM_BareWindow          the anchor: a bare Qt program showing a window;
//   BM_BareWindowText      the same bare program drawing one line of text
//                          before it shows its window: what starting the
//                          font machinery adds, which any window with text
//                          pays once;
//   BM_BareWindowLoaded    the load floor: the same bare program with every
//                          shared object the program loads before its main
//                          runs (its own libraries and the outside ones they
//                          bind, as the loader lists them) loaded and
//                          initialised in front of it. What the program
//                          takes beyond this is its own start-up work; what
//                          this takes beyond the bare window is the price of
//                          the libraries bound at load time;
//   BM_BareWindowTextLoaded both: the least any window of the program costs
//                          (its libraries loaded, one line of text drawn);
//   BM_ProgramFirstView    Calyra with a recording of 1, 10 or 60 minutes
//                          (16 channels, 16 bits, 1000 Hz; 115 MB at 60) on
//                          the command line, until the recording's view has
//                          first been painted;
//   BM_BareFirstView       the anchor: a bare Qt program that maps the same
//                          file, computes the minimum and maximum of every
//                          channel in every pixel column of a 1600 x 900
//                          window and paints them;
//   BM_BareFirstViewLoaded the same behind the program's libraries, as
//                          BM_BareWindowLoaded;
//   BM_ProgramMainWindowBesideBare, BM_ProgramFirstViewBesideBare
//                          the program and its bare anchor started in
//                          turns; "ratio" is the program's time over the
//                          anchor's within each repetition.
//
// Every case runs twice: pinned:1 starts the program on one core (the
// one CALYRA_BENCH_PIN_CORE names, else the first this benchmark may use),
// pinned:0 on every core this benchmark may use. Beside the wall time
// each case gives program_cpu_ms, the processor time the started program
// had used (all its threads) when the moment came.
//
// The anchors are floors: each starts Qt and its platform plugin the way
// the program must, and the bare view does no more than any picture of the
// whole recording needs (touch every sample once, draw every column), with
// nothing else loaded (but in the Loaded anchors). The program tells its
// moments through CALYRA_STARTUP_REPORT (a line with the monotonic time at
// each); the time
// measured runs from just before the process is spawned to that line. The
// program is then ended with SIGTERM and awaited, untimed. Every start gets
// a copy of a home whose database was made by one untimed start before the
// timed ones, and an empty runtime folder; the file is in the page cache
// (the untimed start read it), as when a user opens a recording again.
//
// Run headless; the cores given to taskset are the unpinned cases' cores:
//   QT_QPA_PLATFORM=offscreen CALYRA_AUDIO=silent CALYRA_BENCH_PIN_CORE=4
//     taskset -c 2-5 bench_startup --benchmark_repetitions=5
//     --benchmark_report_aggregates_only=true

#include "bench/support/FixtureCache.h"
#include "data/ChannelRecord.h"
#include "data/RawDataFile.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <numbers>
#include <map>
#include <optional>
#include <sched.h>
#include <sstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr unsigned Rate = 1000;
constexpr unsigned Channels = 16;

constexpr unsigned FramesOf(unsigned minutes) { return minutes * 60 * Rate; }
constexpr unsigned SampleBytesOf(unsigned minutes) { return FramesOf(minutes) * Channels * 2; }

unsigned short SampleOf(unsigned frame, unsigned slot) {
    const double t = static_cast<double>(frame) / Rate;
    const double cycle = std::fmod(t, 2.0);
    const double opening = cycle < 1.2 ? std::sin(std::numbers::pi * cycle / 1.2) : 0.0;
    switch (slot) {
    case 0: return static_cast<unsigned short>(12000 + 30000 * opening);
    case 1: return static_cast<unsigned short>(30000 - 6000 * opening);
    case 2: return static_cast<unsigned short>(29491 + 2000 * std::sin(t));
    default: {
        const unsigned noise = (frame * 2654435761u + slot * 40503u) >> 20;
        return static_cast<unsigned short>(32768 + (noise % 4000) * (opening > 0.5 ? 3 : 1) - 4000);
    }
    }
}

void WriteRecording(const fs::path& path, unsigned minutes) {
    const unsigned frames = FramesOf(minutes);
    RawDataFile16 recording(SampleBytesOf(minutes));
    const int numbers[Channels] = {1, 0, 3, 2, 12, 13, 4, 5, 6, 7, 8, 9, 10, 11, 14, 15};
    std::vector<ChannelRecord> channels;
    for (int number : numbers) {
        channels.emplace_back(number, 0, 1, "Ch");
    }
    recording.InitializeSampling(Channels, channels.data(), false);
    recording.SampleRate(Rate);
    unsigned short frame[Channels];
    for (unsigned f = 0; f < frames; ++f) {
        for (unsigned s = 0; s < Channels; ++s) {
            frame[s] = SampleOf(f, s);
        }
        recording.write_sample(frame, Channels);
    }
    recording.CalculateStatistics(recording.SampleCount(), false);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!recording.save(out) || !out.good()) {
        throw std::runtime_error("the recording could not be written");
    }
}

double Now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The seconds of `moment` in the report, once it is there.
std::optional<double> MomentIn(const fs::path& report, const std::string& moment) {
    std::ifstream in(report);
    std::string name;
    double seconds = 0;
    while (in >> name >> seconds) {
        if (name == moment) {
            return seconds;
        }
    }
    return std::nullopt;
}

// The scratch folder with the recording and the home made by the untimed
// start.
class StartupWorld {
public:
    static StartupWorld& Get() {
        static StartupWorld world;
        return world;
    }

    struct Recording {
        fs::path Trace;
        std::uintmax_t SampleOffset = 0;
    };

    fs::path Folder;
    fs::path TemplateHome;

    // The recording of `minutes`, made once and kept in the cache.
    const Recording& RecordingOf(unsigned minutes) {
        auto found = Recordings.find(minutes);
        if (found == Recordings.end()) {
            Recording recording;
            recording.Trace = benchcache::CachedFile(
                "startup-" + std::to_string(minutes) + "min-16ch-1000hz-v1.TRC",
                [minutes](const fs::path& path) { WriteRecording(path, minutes); });
            recording.SampleOffset = fs::file_size(recording.Trace) - SampleBytesOf(minutes);
            found = Recordings.emplace(minutes, recording).first;
        }
        return found->second;
    }

    // The cores a started program may use: one when pinned.
    cpu_set_t CoresFor(bool pinned) const {
        if (!pinned) {
            return Cores;
        }
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(PinCore, &one);
        return one;
    }
    int PinnedCore() const { return PinCore; }
    const cpu_set_t& OwnCores() const { return Cores; }

    // Makes a fresh home (a copy of the template's settings and database,
    // an empty runtime folder) and returns the environment for it.
    std::vector<std::string> FreshHome(const fs::path& home) const {
        fs::remove_all(home);
        fs::create_directories(home);
        if (home != TemplateHome && fs::exists(TemplateHome)) {
            fs::copy(TemplateHome, home, fs::copy_options::recursive);
        }
        fs::remove_all(home / "runtime");
        for (const char* sub : {"config", "data", "runtime", "state", "machine"}) {
            fs::create_directories(home / sub);
            fs::permissions(home / sub, fs::perms::owner_all, fs::perm_options::replace);
        }
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            static const char* const replaced[] = {"HOME=", "XDG_", "CALYRA_STARTUP_REPORT=", "CALYRA_MACHINE_REGISTRY_DIR=",
                                                   "CALYRA_USER_REGISTRY_DIR=", "FIREBIRD_LOCK=", "QT_QPA_PLATFORM="};
            bool skip = false;
            for (const char* prefix : replaced) {
                skip = skip || entry.rfind(prefix, 0) == 0;
            }
            if (!skip) {
                env.push_back(entry);
            }
        }
        env.push_back("HOME=" + home.string());
        env.push_back("XDG_CONFIG_HOME=" + (home / "config").string());
        env.push_back("XDG_DATA_HOME=" + (home / "data").string());
        env.push_back("XDG_RUNTIME_DIR=" + (home / "runtime").string());
        env.push_back("XDG_STATE_HOME=" + (home / "state").string());
        env.push_back("CALYRA_MACHINE_REGISTRY_DIR=" + (home / "machine").string());
        env.push_back("FIREBIRD_LOCK=" + (Folder / "firebird-lock").string());
        env.push_back("QT_QPA_PLATFORM=offscreen");
        env.push_back("CALYRA_STARTUP_REPORT=" + (home / "startup-report").string());
        return env;
    }

private:
    StartupWorld() {
        CPU_ZERO(&Cores);
        if (sched_getaffinity(0, sizeof Cores, &Cores) != 0) {
            throw std::runtime_error("no processor affinity");
        }
        PinCore = -1;
        if (const char* chosen = std::getenv("CALYRA_BENCH_PIN_CORE"); chosen && *chosen) {
            PinCore = std::atoi(chosen);
        }
        for (int core = 0; PinCore < 0 && core < CPU_SETSIZE; ++core) {
            if (CPU_ISSET(core, &Cores)) {
                PinCore = core;
            }
        }
        std::string pattern = (fs::temp_directory_path() / "calyra-startup-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("no scratch folder");
        }
        Folder = pattern;
        fs::create_directories(Folder / "firebird-lock");
        TemplateHome = Folder / "template";
    }
    ~StartupWorld() {
        std::error_code ignored;
        fs::remove_all(Folder, ignored);
    }

    std::map<unsigned, Recording> Recordings;
    cpu_set_t Cores;
    int PinCore = 0;
};

// The processor time (user and system, all threads) process `pid` has used
// so far, in seconds; 0 when it cannot be read.
double ProcessorSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) {
        return 0;
    }
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long user = 0;
    unsigned long long system = 0;
    // Fields 3 to 13 come before utime (14) and stime (15).
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) {
            user = std::stoull(field);
        } else if (i == 15) {
            system = std::stoull(field);
        }
    }
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

struct StartTimes {
    double Seconds = 0;    // from the spawn to the moment
    double Processor = 0;  // processor time the program had used when the moment was seen
};

// One start: the seconds from the spawn to `moment`, or nothing when the
// program ended or did not get there within a minute.
std::optional<StartTimes> TimeStart(const std::vector<std::string>& args, const std::string& moment,
                                    const fs::path& home, bool pinned,
                                    const std::vector<std::string>& extraEnv = {}) {
    StartupWorld& world = StartupWorld::Get();
    std::vector<std::string> env = world.FreshHome(home);
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    const fs::path report = home / "startup-report";
    std::vector<char*> argv;
    std::vector<std::string> argStore = args;
    for (std::string& a : argStore) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : env) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, (home / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, (home / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

    // The program inherits the spawning thread's cores; this thread gets
    // its own back at once.
    const cpu_set_t cores = world.CoresFor(pinned);
    if (sched_setaffinity(0, sizeof cores, &cores) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return std::nullopt;
    }
    pid_t pid = -1;
    const double start = Now();
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    sched_setaffinity(0, sizeof(cpu_set_t), &world.OwnCores());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return std::nullopt;
    }
    std::optional<double> at;
    double processor = 0;
    int status = 0;
    bool ended = false;
    const double limit = start + 60.0;
    while (!at && Now() < limit) {
        at = MomentIn(report, moment);
        if (at) {
            processor = ProcessorSeconds(pid);
        }
        if (!at && waitpid(pid, &status, WNOHANG) == pid) {
            ended = true;
            break;
        }
        if (!at) {
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }
    if (!ended) {
        // Ended the way the session's end ends it; the program stores what
        // is open and leaves by itself.
        kill(pid, SIGTERM);
        waitpid(pid, &status, 0);
    }
    if (!at) {
        return std::nullopt;
    }
    return StartTimes{*at - start, processor};
}

void RunStarts(benchmark::State& state, const std::vector<std::string>& args, const std::string& moment,
               bool pinned, const std::vector<std::string>& extraEnv = {}) {
    StartupWorld& world = StartupWorld::Get();
    const fs::path home = world.Folder / "home";
    double processor = 0;
    for (auto _ : state) {
        const std::optional<StartTimes> times = TimeStart(args, moment, home, pinned, extraEnv);
        if (!times) {
            state.SkipWithError(("no \"" + moment + "\" moment; see " + (home / "stderr").string()).c_str());
            return;
        }
        state.SetIterationTime(times->Seconds);
        processor += times->Processor;
    }
    // The program's own processor time up to the moment (seen within half a
    // millisecond): less at the mercy of a loaded machine than the wall time.
    state.counters["program_cpu_ms"] =
        benchmark::Counter(processor * 1000.0, benchmark::Counter::kAvgIterations);
    if (pinned) {
        state.counters["core"] = world.PinnedCore();
    }
    fs::remove_all(home);
}

// The untimed start that makes the home's database and reads the recording
// into the page cache.
void MakeTemplateHome() {
    StartupWorld& world = StartupWorld::Get();
    if (fs::exists(world.TemplateHome / "made")) {
        return;
    }
    TimeStart({CALYRA_PROGRAM, world.RecordingOf(60).Trace.string()}, "first-view", world.TemplateHome, false);
    // What the ending kept of the open recording is no part of a fresh home.
    fs::remove_all(world.TemplateHome / "data" / "calyra" / "Recovered");
    for (const char* file : {"stdout", "stderr", "startup-report"}) {
        fs::remove(world.TemplateHome / file);
    }
    std::ofstream(world.TemplateHome / "made") << "made\n";
}

bool Pinned(const benchmark::State& state, int index) { return state.range(index) != 0; }

void BM_ProgramMainWindow(benchmark::State& state) {
    MakeTemplateHome();
    RunStarts(state, {CALYRA_PROGRAM}, "main-window", Pinned(state, 0));
}

void BM_BareWindow(benchmark::State& state) {
    RunStarts(state, {STARTUP_BARE_PROGRAM, "window"}, "main-window", Pinned(state, 0));
}

void BM_BareWindowText(benchmark::State& state) {
    RunStarts(state, {STARTUP_BARE_PROGRAM, "window-text"}, "main-window", Pinned(state, 0));
}

// The shared objects the loader maps for the program before its main runs,
// in the loader's order, as it lists them when asked to trace them (what
// `ldd` shows): every line naming a file by its path, but the loader itself.
std::vector<std::string> ProgramLibraries() {
    StartupWorld& world = StartupWorld::Get();
    const fs::path listing = world.Folder / "program-libraries";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, listing.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e) {
        envStore.emplace_back(*e);
    }
    envStore.emplace_back("LD_TRACE_LOADED_OBJECTS=1");
    std::vector<char*> envp;
    for (std::string& e : envStore) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    std::string program = CALYRA_PROGRAM;
    char* argv[] = {program.data(), nullptr};
    pid_t pid = -1;
    int status = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return {};
    }
    std::vector<std::string> libraries;
    std::ifstream in(listing);
    std::string line;
    while (std::getline(in, line)) {
        // "\tlibX.so.1 => /path/libX.so.1 (0x...)" or "\t/lib64/ld-linux... (0x...)"
        const std::size_t arrow = line.find("=> ");
        if (arrow == std::string::npos) {
            continue;
        }
        const std::size_t begin = arrow + 3;
        const std::size_t end = line.find(" (", begin);
        const std::string path = line.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
        if (!path.empty() && path.front() == '/') {
            libraries.push_back(path);
        }
    }
    return libraries;
}

// The environment that loads the program's libraries in front of the bare
// program; nothing (and the case skipped) when the loader listed none.
std::optional<std::string> PreloadOfProgramLibraries(benchmark::State& state) {
    static const std::vector<std::string> libraries = ProgramLibraries();
    if (libraries.empty()) {
        state.SkipWithError("the loader listed no libraries of the program");
        return std::nullopt;
    }
    std::string preload = "LD_PRELOAD=";
    for (const std::string& library : libraries) {
        preload += library + ":";
    }
    preload.pop_back();
    state.counters["libraries"] = static_cast<double>(libraries.size());
    return preload;
}

void BM_BareWindowLoaded(benchmark::State& state) {
    if (const std::optional<std::string> preload = PreloadOfProgramLibraries(state)) {
        RunStarts(state, {STARTUP_BARE_PROGRAM, "window"}, "main-window", Pinned(state, 0), {*preload});
    }
}

void BM_BareWindowTextLoaded(benchmark::State& state) {
    if (const std::optional<std::string> preload = PreloadOfProgramLibraries(state)) {
        RunStarts(state, {STARTUP_BARE_PROGRAM, "window-text"}, "main-window", Pinned(state, 0), {*preload});
    }
}

void BM_ProgramFirstView(benchmark::State& state) {
    MakeTemplateHome();
    const auto minutes = static_cast<unsigned>(state.range(0));
    RunStarts(state, {CALYRA_PROGRAM, StartupWorld::Get().RecordingOf(minutes).Trace.string()}, "first-view",
              Pinned(state, 1));
}

std::vector<std::string> BareViewArguments(unsigned minutes) {
    const StartupWorld::Recording& recording = StartupWorld::Get().RecordingOf(minutes);
    return {STARTUP_BARE_PROGRAM, "view", recording.Trace.string(), std::to_string(recording.SampleOffset),
            std::to_string(Channels), std::to_string(FramesOf(minutes))};
}

void BM_BareFirstView(benchmark::State& state) {
    RunStarts(state, BareViewArguments(static_cast<unsigned>(state.range(0))), "first-view", Pinned(state, 1));
}

void BM_BareFirstViewLoaded(benchmark::State& state) {
    if (const std::optional<std::string> preload = PreloadOfProgramLibraries(state)) {
        RunStarts(state, BareViewArguments(static_cast<unsigned>(state.range(0))), "first-view", Pinned(state, 1),
                  {*preload});
    }
}

// The program and its anchor started in turns, each pair in the other
// order than the last, so that both see the same machine: the ratio counter
// is the program's total over the anchor's within one repetition. The
// machine's own drift between cases run minutes apart is as large as the
// margins these ratios are judged by; side by side it cancels.
void RunBesideAnchor(benchmark::State& state, const std::vector<std::string>& program,
                     const std::vector<std::string>& anchor, const std::string& moment, bool pinned) {
    StartupWorld& world = StartupWorld::Get();
    const fs::path home = world.Folder / "home";
    double programTotal = 0;
    double anchorTotal = 0;
    bool anchorFirst = false;
    for (auto _ : state) {
        std::optional<StartTimes> own;
        std::optional<StartTimes> bare;
        if (anchorFirst) {
            bare = TimeStart(anchor, moment, home, pinned);
            own = bare ? TimeStart(program, moment, home, pinned) : std::nullopt;
        } else {
            own = TimeStart(program, moment, home, pinned);
            bare = own ? TimeStart(anchor, moment, home, pinned) : std::nullopt;
        }
        anchorFirst = !anchorFirst;
        if (!own || !bare) {
            state.SkipWithError(("no \"" + moment + "\" moment; see " + (home / "stderr").string()).c_str());
            return;
        }
        state.SetIterationTime(own->Seconds);
        programTotal += own->Seconds;
        anchorTotal += bare->Seconds;
    }
    state.counters["anchor_ms"] = benchmark::Counter(anchorTotal * 1000.0, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = anchorTotal > 0 ? programTotal / anchorTotal : 0.0;
    if (pinned) {
        state.counters["core"] = world.PinnedCore();
    }
    fs::remove_all(home);
}

void BM_ProgramMainWindowBesideBare(benchmark::State& state) {
    MakeTemplateHome();
    RunBesideAnchor(state, {CALYRA_PROGRAM}, {STARTUP_BARE_PROGRAM, "window"}, "main-window", Pinned(state, 0));
}

void BM_ProgramFirstViewBesideBare(benchmark::State& state) {
    MakeTemplateHome();
    const auto minutes = static_cast<unsigned>(state.range(0));
    RunBesideAnchor(state, {CALYRA_PROGRAM, StartupWorld::Get().RecordingOf(minutes).Trace.string()},
                    BareViewArguments(minutes), "first-view", Pinned(state, 1));
}

BENCHMARK(BM_ProgramMainWindow)->ArgName("pinned")->Arg(1)->Arg(0)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_BareWindow)->ArgName("pinned")->Arg(1)->Arg(0)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_BareWindowText)->ArgName("pinned")->Arg(1)->Arg(0)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_BareWindowLoaded)->ArgName("pinned")->Arg(1)->Arg(0)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_BareWindowTextLoaded)->ArgName("pinned")->Arg(1)->Arg(0)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ProgramFirstView)->ArgNames({"minutes", "pinned"})->ArgsProduct({{1, 10, 60}, {1, 0}})
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_BareFirstView)->ArgNames({"minutes", "pinned"})->ArgsProduct({{1, 10, 60}, {1, 0}})
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_BareFirstViewLoaded)->ArgNames({"minutes", "pinned"})->ArgsProduct({{1, 10, 60}, {1, 0}})
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ProgramMainWindowBesideBare)->ArgName("pinned")->Arg(1)->Arg(0)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_ProgramFirstViewBesideBare)->ArgNames({"minutes", "pinned"})->ArgsProduct({{1, 10, 60}, {1, 0}})
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
