// The real program started and ended by a signal, as the session's end or
// a service manager ends it: idle, with a recording open, with a modal box
// open, with a recording that has changes not stored, and with a stored
// recording open in review. Every run must end by itself with exit code 0
// and without a memory-error report, and a recording not stored in the
// database must be kept as a file that reads back whole; a stored one is
// not kept.

#include "app/shell/RecordingLoader.h"
#include "data/RawDataFile.h"
#include "database/FirebirdDatabase.h"
#include "tests/docview/core/TestRecordings.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Starting: started through its launcher, as users start it, and
// signalled while it still loads. StoredTraceInReview: the trace file is
// stored for a patient and opened from the database in review mode, with
// the automatic zoom.
// StoredTraceCommented: the same, and the open recording then gets a new
// comment as Options > Comments... gives it. KeptChangeAnswered: started
// as a user starts it, the helper answering the question about kept
// changes as its environment says and writing the stored recording's
// comment once the start's questions are over.
enum class State {
    Idle,
    IdleWithDatabase,
    TraceOpen,
    ModalBox,
    ChangedTrace,
    Starting,
    StoredTraceInReview,
    StoredTraceCommented,
    KeptChangeAnswered
};
using Environment = std::vector<std::pair<std::string, std::string>>;

struct StopCase {
    State state;
    int signal;
};

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One run of the program in a home of its own.
class ProgramRun {
public:
    // With `ownTempFolder` the program has no runtime folder and finds the
    // usual name of its temporary folder taken by a folder open to others
    // (as another user could make it): it makes a folder of its own under
    // Home/tmp at start, for its window's socket. `environment` is added to
    // the program's environment.
    ProgramRun(const fs::path& home, const StopCase& stopCase, const fs::path& trace, const fs::path& notARecording,
               const Environment& environment = {}, bool ownTempFolder = false)
        : Home(home), Case(stopCase), OwnTemp(ownTempFolder) {
        for (const char* sub : {"config", "data", "runtime", "state"}) {
            fs::create_directories(Home / sub);
            fs::permissions(Home / sub, fs::perms::owner_all, fs::perm_options::replace);
        }
        if (OwnTemp) {
            const fs::path taken = Home / "tmp" / ("calyra-" + std::to_string(geteuid()));
            fs::create_directories(taken);
            fs::permissions(taken, fs::perms::all, fs::perm_options::replace);
        }
        const bool helped = Case.state == State::ChangedTrace || Case.state == State::StoredTraceInReview ||
                            Case.state == State::StoredTraceCommented || Case.state == State::KeptChangeAnswered;
        const std::string program = helped                           ? END_SESSION_HELPER
                                    : Case.state == State::Starting ? CALYRA_LAUNCHER
                                                                    : CALYRA_PROGRAM;
        std::vector<std::string> args{program};
        if (Case.state == State::TraceOpen || Case.state == State::ChangedTrace) {
            args.push_back(trace.string());
        } else if (Case.state == State::ModalBox) {
            args.push_back(notARecording.string()); // "Could not open the file" stays open
        }
        Pid = fork();
        if (Pid == 0) {
            setenv("HOME", Home.c_str(), 1);
            setenv("XDG_CONFIG_HOME", (Home / "config").c_str(), 1);
            setenv("XDG_DATA_HOME", (Home / "data").c_str(), 1);
            if (OwnTemp) {
                unsetenv("XDG_RUNTIME_DIR");
                setenv("TMPDIR", (Home / "tmp").c_str(), 1);
            } else {
                setenv("XDG_RUNTIME_DIR", (Home / "runtime").c_str(), 1);
            }
            setenv("XDG_STATE_HOME", (Home / "state").c_str(), 1);
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
            if (Case.state == State::StoredTraceInReview || Case.state == State::StoredTraceCommented) {
                setenv("CALYRA_STORED_REVIEW", trace.c_str(), 1);
            }
            for (const auto& [name, value] : environment) {
                setenv(name.c_str(), value.c_str(), 1);
            }
            // Each run's engine locks in a folder of its own: a run this
            // test kills must not leave the next run waiting on its lock.
            const fs::path locks = Home / ("firebird-lock-" + std::to_string(getpid()));
            mkdir(locks.c_str(), 0700);
            setenv("FIREBIRD_LOCK", locks.c_str(), 1);
            const int out = open((Home / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int err = open((Home / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(out, 1);
            dup2(err, 2);
            std::vector<char*> argv;
            for (std::string& arg : args) {
                argv.push_back(arg.data());
            }
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
    }

    // Waits until the program is in its state, or `limit` has passed.
    bool WaitUntilReady(std::chrono::seconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            const bool up = fs::exists(WindowSocket());
            if (up && HelperIsReady()) {
                // The box or the splash's deferred steps (the database) get
                // a moment to be under way.
                std::this_thread::sleep_for(Case.state == State::IdleWithDatabase ? 4500ms : 800ms);
                return true;
            }
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    void Signal() const { kill(Pid, Case.signal); }

    // The folders "calyra-<uid>-XXXXXX" the program made under Home/tmp.
    std::vector<fs::path> OwnTempFolders() const {
        std::vector<fs::path> folders;
        const std::string prefix = "calyra-" + std::to_string(geteuid()) + "-";
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(Home / "tmp", error)) {
            if (entry.path().filename().string().rfind(prefix, 0) == 0) {
                folders.push_back(entry.path());
            }
        }
        return folders;
    }

    // Where the program's window listens once it is up.
    fs::path WindowSocket() const {
        if (!OwnTemp) {
            return Home / "runtime" / "calyra" / "window-CALYRA_WINDOW";
        }
        const std::vector<fs::path> own = OwnTempFolders();
        return own.empty() ? fs::path() : own.front() / "window-CALYRA_WINDOW";
    }

    // The exit status, or -1 when it did not end within `limit` (then it is killed).
    int WaitForExit(std::chrono::seconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        int status = 0;
        while (std::chrono::steady_clock::now() < end) {
            if (waitpid(Pid, &status, WNOHANG) == Pid) {
                return status;
            }
            std::this_thread::sleep_for(20ms);
        }
        kill(Pid, SIGKILL);
        waitpid(Pid, &status, 0);
        return -1;
    }

    std::string ErrorOutput() const { return ReadAll(Home / "stderr"); }
    std::string Output() const { return ReadAll(Home / "stdout"); }

    // The helper program has brought the program into its state.
    bool HelperIsReady() const {
        switch (Case.state) {
        case State::ChangedTrace: return Output().find("changed") != std::string::npos;
        case State::StoredTraceInReview: return Output().find("opened") != std::string::npos;
        case State::StoredTraceCommented: return Output().find("commented") != std::string::npos;
        case State::KeptChangeAnswered:
            return Output().find("stored comment:") != std::string::npos ||
                   Output().find("no stored recording") != std::string::npos;
        default: return true;
        }
    }

    std::vector<fs::path> Recovered() const {
        std::vector<fs::path> files;
        const fs::path folder = Home / "data" / "calyra" / "Recovered";
        if (fs::exists(folder)) {
            for (const auto& entry : fs::directory_iterator(folder)) {
                if (entry.path().extension() == ".TRC") {
                    files.push_back(entry.path());
                }
            }
        }
        return files;
    }

    fs::path Home;
    StopCase Case;
    bool OwnTemp = false;
    pid_t Pid = -1;
};

// Waits until `condition` holds, at most `limit`.
bool WaitFor(const std::function<bool()>& condition, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// True when some settings file of the run's home names `text`.
bool SettingsMention(const fs::path& home, const std::string& text) {
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(home / "config", error)) {
        if (entry.is_regular_file() && entry.path().extension() == ".reg" &&
            ReadAll(entry.path()).find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// True once the process `pid` runs its program (not the forked test any
// more, whose handlers it has until then) and catches `signal`.
// Whether the launcher (or the program it runs) holds `signal` back in the
// process `pid`: blocked there, and not yet this test's fork.
bool HoldsSignalBack(pid_t pid, int signal) {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    const fs::path other = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
    if (error || other == self) {
        return false;
    }
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("SigBlk:", 0) == 0) {
            const unsigned long long blocked = std::stoull(line.substr(7), nullptr, 16);
            return (blocked >> (signal - 1)) & 1;
        }
    }
    return false;
}

bool CatchesSignal(pid_t pid, int signal) {
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
    if (error || (program != fs::path(END_SESSION_HELPER) && program != fs::path(CALYRA_PROGRAM))) {
        return false;
    }
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("SigCgt:", 0) == 0) {
            const unsigned long long caught = std::stoull(line.substr(7), nullptr, 16);
            return (caught >> (signal - 1)) & 1;
        }
    }
    return false;
}

const char* const kMemoryErrors[] = {"Sanitizer", "double free", "corruption", "invalid pointer", "Segmentation"};

} // namespace

TEST(ProgramStopTest, ThirtyStartsEndCleanlyOnASignalAndKeepWhatWasNotStored) {
    calytest::ScratchFolder scratch;
    const fs::path trace = docviewtest::WriteTestTrace("stop-test");
    const fs::path notARecording = scratch.Path() / "not a recording.TRC";
    std::ofstream(notARecording) << "This is not a recording.\n";

    // Thirty runs: every state under each of the three signals.
    std::vector<StopCase> cases;
    const State states[] = {State::Idle, State::IdleWithDatabase, State::TraceOpen, State::ModalBox,
                            State::ChangedTrace};
    for (int round = 0; round < 2; ++round) {
        for (const State state : states) {
            for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
                cases.push_back({state, signal});
            }
        }
    }

    // Runs in batches: each has its own home, settings, database and
    // runtime folder.
    constexpr std::size_t kBatch = 10;
    for (std::size_t first = 0; first < cases.size(); first += kBatch) {
        std::vector<std::unique_ptr<ProgramRun>> runs;
        for (std::size_t i = first; i < std::min(cases.size(), first + kBatch); ++i) {
            const fs::path home = scratch.Path() / ("run" + std::to_string(i));
            runs.push_back(std::make_unique<ProgramRun>(home, cases[i], trace, notARecording));
        }
        for (auto& run : runs) {
            EXPECT_TRUE(run->WaitUntilReady(60s)) << run->Home;
        }
        for (auto& run : runs) {
            run->Signal();
        }
        for (auto& run : runs) {
            const int status = run->WaitForExit(30s);
            const std::string errors = run->ErrorOutput();
            SCOPED_TRACE(run->Home.string() + " signal " + std::to_string(run->Case.signal) + "\n" + errors);
            ASSERT_NE(status, -1) << "did not end";
            EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
            EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
            for (const char* error : kMemoryErrors) {
                EXPECT_EQ(errors.find(error), std::string::npos) << error;
            }
            // A recording opened from the command line is not in the
            // database: it is kept, changed or not.
            const std::vector<fs::path> recovered = run->Recovered();
            if (run->Case.state != State::ChangedTrace && run->Case.state != State::TraceOpen) {
                EXPECT_TRUE(recovered.empty());
                continue;
            }
            ASSERT_EQ(recovered.size(), 1u);
            std::ifstream in(recovered.front(), std::ios::binary);
            const RawDataFile kept(in);
            EXPECT_EQ(kept.FileStatus(), RawDataFile::StatusGood);
            EXPECT_STREQ(kept.Description(), run->Case.state == State::ChangedTrace ? "Changed before the end"
                                                                                      : "Clench and open-close test");
        }
    }
}

namespace {

// Ends a run with SIGTERM; its exit status is 0 and no memory error shows.
void EndWithSigterm(ProgramRun& run) {
    run.Signal();
    const int status = run.WaitForExit(30s);
    const std::string errors = run.ErrorOutput();
    SCOPED_TRACE(errors);
    ASSERT_NE(status, -1) << "did not end";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (const char* error : kMemoryErrors) {
        EXPECT_EQ(errors.find(error), std::string::npos) << error;
    }
}

// A stored EMG recording opened in review mode and not touched: the
// automatic zoom's empty EMG summary makes it count as changed, yet the
// recording is in the database. The end of the session keeps nothing, so
// the next start offers nothing to store a second time.
TEST(ProgramStopTest, AStoredRecordingOpenInReviewIsNotKeptAsOneNotStored) {
    calytest::ScratchFolder scratch;
    docviewtest::RecordingOptions options;
    options.jaw = false; // muscles only: the EMG sweep opens it
    options.frames = 6000;
    const std::unique_ptr<RawDataFile> recording = docviewtest::MakeRecording(options);
    recording->EMGFunction(1); // a clench: the zoom has nothing to ask
    const fs::path trace = scratch.Path() / "stored.TRC";
    ASSERT_TRUE(docviewtest::WriteRecordingFile(*recording, trace));

    const fs::path home = scratch.Path() / "home";
    ProgramRun run(home, {State::StoredTraceInReview, SIGTERM}, trace, {});
    ASSERT_TRUE(run.WaitUntilReady(90s)) << run.ErrorOutput();
    ASSERT_NE(run.Output().find("opened, changed"), std::string::npos) << run.Output();
    EndWithSigterm(run);
    EXPECT_EQ(run.ErrorOutput().find("unsaved recording kept"), std::string::npos) << run.ErrorOutput();
    EXPECT_EQ(run.ErrorOutput().find("unsaved changes of a stored recording kept"), std::string::npos)
        << "nothing of the recording was changed";
    EXPECT_TRUE(run.Recovered().empty());
    EXPECT_FALSE(fs::exists(home / "data" / "calyra" / "Recovered" / "unreported.lst"))
        << "the next start would report a recording as not stored";
}

// The save image of a recording file (8-, 12- or 16-bit) with the given
// description; empty when it is no recording.
std::string ImageOf(const fs::path& path, const char* description) {
    calyra::TRecordingLoad load = calyra::TRecordingLoad::NotARecording;
    const std::unique_ptr<RawDataFile> recording = calyra::TRecordingLoader(nullptr).Load(path.string(), load);
    if (!recording) {
        return {};
    }
    recording->Description(description);
    std::ostringstream image(std::ios::binary);
    recording->save(image);
    return image.str();
}

std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// A stored recording whose comment was changed (Options > Comments...)
// when SIGTERM ended the session, as at a logout: the change is kept, the
// next start asks about it once, and Yes writes the comment into the
// stored recording without changing anything else of it; No leaves the
// stored recording as it was. A SIGTERM while the question is open keeps
// the change for the next start. Neither the recording nor the change is
// offered again once answered.
TEST(ProgramStopTest, AChangedCommentOfAStoredRecordingIsOfferedOnceAtTheNextStart) {
    struct Case {
        const char* answer;
        const char* storedComment;
    };
    const Case cases[] = {{"yes", "changed comment 1"}, {"no", "the old comment"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        calytest::ScratchFolder scratch;
        docviewtest::RecordingOptions options;
        options.jaw = false; // muscles only: the EMG sweep opens it
        options.frames = 6000;
        const std::unique_ptr<RawDataFile> recording = docviewtest::MakeRecording(options);
        recording->EMGFunction(1);
        recording->Description("the old comment");
        const fs::path trace = scratch.Path() / "stored.TRC";
        ASSERT_TRUE(docviewtest::WriteRecordingFile(*recording, trace));
        const fs::path home = scratch.Path() / "home";
        const fs::path recovered = home / "data" / "calyra" / "Recovered";

        {
            ProgramRun run(home, {State::StoredTraceCommented, SIGTERM}, trace, {},
                           {{"CALYRA_STORED_COMMENT", "changed comment 1"}});
            ASSERT_TRUE(run.WaitUntilReady(90s)) << run.ErrorOutput() << run.Output();
            EndWithSigterm(run);
            EXPECT_TRUE(run.Recovered().empty()) << "the stored recording was kept whole";
            EXPECT_NE(run.ErrorOutput().find("unsaved changes of a stored recording kept"), std::string::npos)
                << run.ErrorOutput();
        }
        const fs::path copy = scratch.Path() / "stored copy.TRC";
        {
            // SIGTERM while the question is open: the change stays for the
            // next start.
            ProgramRun run(home, {State::KeptChangeAnswered, SIGTERM}, {}, {}, {{"CALYRA_KEPT_ANSWER", "signal"}});
            const int status = run.WaitForExit(90s);
            ASSERT_NE(status, -1) << run.ErrorOutput() << run.Output();
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << run.ErrorOutput();
            EXPECT_NE(run.Output().find("ended while asked"), std::string::npos) << run.Output();
            EXPECT_FALSE(fs::is_empty(recovered)) << "the change went with the unanswered question";
        }
        {
            ProgramRun run(home, {State::KeptChangeAnswered, SIGTERM}, {}, {},
                           {{"CALYRA_KEPT_ANSWER", c.answer}, {"CALYRA_STORED_COPY", copy.string()}});
            ASSERT_TRUE(run.WaitUntilReady(90s)) << run.ErrorOutput() << run.Output();
            const std::string output = run.Output();
            EXPECT_EQ(Occurrences(output, "box: Unsaved Changes: "), 1u) << output;
            EXPECT_NE(output.find("changes to the stored recording 24051401.TRC of Ann Berg were not saved:\n"
                                  "the comment: \"changed comment 1\""),
                      std::string::npos)
                << output;
            EXPECT_EQ(output.find("Recovered Recordings"), std::string::npos) << output;
            EXPECT_NE(output.find(std::string("stored comment: ") + c.storedComment + "\n"), std::string::npos)
                << output;
            EndWithSigterm(run);
        }
        // The stored recording holds every number it held, whatever the answer.
        const std::string stored = ImageOf(copy, "the old comment");
        ASSERT_FALSE(stored.empty());
        EXPECT_TRUE(stored == ImageOf(trace, "the old comment")) << "more than the comment changed";
        EXPECT_TRUE(fs::is_empty(recovered)) << "the change is still kept";
        {
            ProgramRun run(home, {State::KeptChangeAnswered, SIGTERM}, {}, {}, {{"CALYRA_KEPT_ANSWER", "yes"}});
            ASSERT_TRUE(run.WaitUntilReady(90s)) << run.ErrorOutput() << run.Output();
            const std::string output = run.Output();
            EXPECT_EQ(output.find("box: Unsaved Changes"), std::string::npos) << output;
            EXPECT_NE(output.find(std::string("stored comment: ") + c.storedComment + "\n"), std::string::npos)
                << output;
            EndWithSigterm(run);
        }
    }
}

TEST(ProgramStopTest, AFirstStartKilledWhileItMakesTheDatabaseLeavesNoHalfMadeOne) {
    calytest::ScratchFolder scratch;
    const fs::path home = scratch.Path() / "home";
    const fs::path folder = home / "data" / "calyra" / "Database";
    const fs::path database = folder / "CALYRA.FDB";
    {
        ProgramRun first(home, {State::Idle, SIGKILL}, {}, {});
        // The database is being made: the end of the world comes now.
        ASSERT_TRUE(WaitFor([&] { return fs::exists(folder / "CALYRA.FDB.creating"); }, 120s))
            << first.ErrorOutput();
        first.Signal();
        first.WaitForExit(30s);
    }
    EXPECT_FALSE(fs::exists(database)) << "a half-made database under the database's own name";

    // The next start makes the database and records it.
    ProgramRun second(home, {State::Idle, SIGTERM}, {}, {});
    ASSERT_TRUE(second.WaitUntilReady(60s)) << second.ErrorOutput();
    EXPECT_TRUE(WaitFor([&] { return fs::exists(database) && SettingsMention(home, "CALYRA.FDB"); }, 120s))
        << second.ErrorOutput();
    second.Signal();
    const int status = second.WaitForExit(30s);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << second.ErrorOutput();
    FirebirdDatabase made("", database.string(), "SYSDBA", "x", "UTF8");
    EXPECT_NO_THROW(made.Connect());
}

TEST(ProgramStopTest, ASignalAtAnyMomentOfTheStartEndsItWithExitCodeZero) {
    calytest::ScratchFolder scratch;
    // From at once to the moment the program's window is up, while the
    // program loads its libraries, before its own handlers are in place.
    const std::chrono::milliseconds delays[] = {0ms, 2ms, 10ms, 30ms, 60ms, 100ms, 200ms, 350ms, 500ms, 700ms};
    const int signals[] = {SIGTERM, SIGINT, SIGHUP};
    int tries = 0;
    for (const auto delay : delays) {
        const int signal = signals[tries % 3];
        const fs::path home = scratch.Path() / ("start" + std::to_string(tries++));
        ProgramRun run(home, {State::Starting, signal}, {}, {});
        // Counted from the launcher's first step, which holds the signals
        // back (before, the process is still this test's fork, or the
        // launcher's first instructions).
        ASSERT_TRUE(WaitFor([&] { return HoldsSignalBack(run.Pid, signal) || CatchesSignal(run.Pid, signal); }, 30s));
        std::this_thread::sleep_for(delay);
        run.Signal();
        const int status = run.WaitForExit(60s);
        SCOPED_TRACE("signal " + std::to_string(signal) + " after " + std::to_string(delay.count()) + " ms: " +
                     run.ErrorOutput());
        ASSERT_NE(status, -1) << "did not end";
        EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
    }
}

TEST(ProgramStopTest, ASignalAsSoonAsItIsCaughtEndsTheStartCleanly) {
    calytest::ScratchFolder scratch;
    const fs::path trace = docviewtest::WriteTestTrace("early-stop-test");
    for (const int signal : {SIGTERM, SIGINT}) {
        const fs::path home = scratch.Path() / ("home" + std::to_string(signal));
        ProgramRun run(home, {State::ChangedTrace, signal}, trace, {});
        ASSERT_TRUE(WaitFor([&] { return CatchesSignal(run.Pid, signal); }, 30s));
        run.Signal();
        const int status = run.WaitForExit(60s);
        SCOPED_TRACE(run.ErrorOutput());
        ASSERT_NE(status, -1) << "did not end";
        EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
    }
}

// The folder of its own the program made because the usual one was taken
// goes with the program when the session's end stops it, with a report
// the program downloaded into it.
TEST(ProgramStopTest, TheProgramsOwnTemporaryFolderGoesWhenASignalEndsIt) {
    calytest::ScratchFolder scratch;
    for (const int signal : {SIGTERM, SIGINT}) {
        const fs::path home = scratch.Path() / ("own" + std::to_string(signal));
        ProgramRun run(home, {State::Idle, signal}, {}, {}, {}, true);
        ASSERT_TRUE(run.WaitUntilReady(60s)) << run.ErrorOutput();
        const std::vector<fs::path> own = run.OwnTempFolders();
        ASSERT_EQ(own.size(), 1u);
        fs::create_directories(own.front() / "reports");
        std::ofstream(own.front() / "reports" / "RPTabcdef") << "%PDF-1.4\n";
        run.Signal();
        const int status = run.WaitForExit(30s);
        SCOPED_TRACE(run.ErrorOutput());
        ASSERT_NE(status, -1) << "did not end";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_TRUE(run.OwnTempFolders().empty()) << own.front();
        EXPECT_TRUE(fs::exists(home / "tmp" / ("calyra-" + std::to_string(geteuid()))))
            << "the folder someone else made is not the program's to remove";
    }
}

} // namespace
