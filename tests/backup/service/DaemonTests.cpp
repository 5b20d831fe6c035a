// calyrabackup as a process: it backs a database up on the fixed test
// clock, stops at SIGTERM with exit code 0, and its systemd unit is valid.

#include "app/patients/RegistryKey.h"
#include "backup/service/SystemdUnit.h"
#include "backup/service/TBackupThread.h"
#include "tests/database/DatabaseFixture.h"
#include "tests/support/RegistryScope.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace backuptest {
namespace {

// The program started with its standard error on a pipe.
class Daemon {
public:
    explicit Daemon(std::vector<std::string> args) {
        int pipeFds[2];
        if (pipe2(pipeFds, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
        args.insert(args.begin(), CALYRABACKUP_PROGRAM);
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, CALYRABACKUP_PROGRAM, &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(pipeFds[1]);
        output_ = pipeFds[0];
    }
    ~Daemon() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (output_ >= 0)
            close(output_);
    }

    bool Started() const { return pid_ > 0; }

    // Reads the log until a line holds `text`; false after 60 s of silence
    // or at the end of the output. Every line read is kept in Log().
    bool WaitFor(const std::string& text) {
        for (;;) {
            const std::size_t end = pending_.find('\n');
            if (end != std::string::npos) {
                const std::string line = pending_.substr(0, end);
                pending_.erase(0, end + 1);
                log_ += line + "\n";
                if (line.find(text) != std::string::npos)
                    return true;
                continue;
            }
            pollfd fd{output_, POLLIN, 0};
            if (poll(&fd, 1, 60000) <= 0)
                return false;
            char buffer[4096];
            const ssize_t n = read(output_, buffer, sizeof buffer);
            if (n <= 0)
                return false;
            pending_.append(buffer, static_cast<std::size_t>(n));
        }
    }

    // Sends SIGTERM and waits; the exit code, -1 when it did not exit
    // normally.
    int Stop() {
        kill(pid_, SIGTERM);
        return Wait();
    }
    int Wait() {
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    const std::string& Log() const { return log_; }

private:
    pid_t pid_ = -1;
    int output_ = -1;
    std::string pending_;
    std::string log_;
};

class DaemonTest : public dbtest::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        hives = std::make_unique<calytest::RegistryScope>(folder->Path() / "hives");
        backups = folder->Path() / "Backup";
        fs::create_directories(backups);
        const calyra::RegistryKey key =
            calyra::RegistryKey::Create(HKEY_LOCAL_MACHINE, calyrabackup::AutoBackupKeyPath());
        key.WriteInteger("Day", 2);
        key.WriteInteger("Hour", 6);
        key.WriteInteger("Minute", 0);
        key.WriteString("Database", path.string());
        key.WriteString("Databasepath", backups.string());
        // The embedded engine opens a database file for one process only.
        database->Disconnect();
    }

    std::unique_ptr<calytest::RegistryScope> hives;
    fs::path backups;
};

TEST_F(DaemonTest, BacksUpInTheScheduledMinuteOnceAndEndsWithZeroOnSigterm) {
    Daemon daemon({"--clock", "2024-03-04 06:00:30", "--interval-ms", "20"});
    ASSERT_TRUE(daemon.Started());
    ASSERT_TRUE(daemon.WaitFor("Backup written")) << daemon.Log();
    const fs::path file = backups / ("2024-03-04-AUTO-" + path.stem().string() + ".FBK");
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(daemon.Stop(), 0);
    EXPECT_TRUE(daemon.WaitFor("Stopped.")) << daemon.Log();
    // One backup only, listed, and the day recorded.
    const std::string& log = daemon.Log();
    EXPECT_EQ(log.find("Backing up"), log.rfind("Backing up")) << log;
    const calyra::RegistryKey key =
        calyra::RegistryKey::Open(HKEY_LOCAL_MACHINE, calyrabackup::AutoBackupKeyPath(), false);
    EXPECT_EQ(key.ReadInteger("LastAutoBackup"), 45355);
    EXPECT_EQ(calyra::RegistryKey::Open(key.Handle(), "DB1", false).ReadString("Name"),
              file.string());
}

TEST_F(DaemonTest, SigtermEndsTheWaitAtOnce) {
    // Not the scheduled day, and a wait far longer than the test.
    Daemon daemon({"--clock", "2024-03-05 06:00:30", "--interval-ms", "3600000"});
    ASSERT_TRUE(daemon.Started());
    ASSERT_TRUE(daemon.WaitFor("Started."));
    EXPECT_EQ(daemon.Stop(), 0);
    EXPECT_TRUE(daemon.WaitFor("Stopped.")) << daemon.Log();
    EXPECT_TRUE(fs::is_empty(backups));
}

TEST(DaemonOptionsTest, UnknownSwitchesAreRefused) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"/install"}, {"--clock", "soon"}, {"--install", "--uninstall"},
          {"--interval-ms", "0"}}) {
        Daemon daemon(args);
        ASSERT_TRUE(daemon.Started());
        EXPECT_TRUE(daemon.WaitFor("Usage:"));
        EXPECT_EQ(daemon.Wait(), 2);
    }
}

TEST(SystemdUnitTest, TheInstalledUnitRunsThisProgramAsItsOwnUser) {
    const std::string text = calyrabackup::UnitText(CALYRABACKUP_PROGRAM);
    EXPECT_NE(text.find(std::string("\nExecStart=") + CALYRABACKUP_PROGRAM + "\n"), std::string::npos);
    EXPECT_EQ(text.find("/usr/local/bin/calyrabackup"), std::string::npos);
    EXPECT_NE(text.find("\nUser=calyrabackup\n"), std::string::npos);
    // The shipped file is the one built into the program.
    std::ifstream shipped(CALYRABACKUP_UNIT);
    const std::string shippedText((std::istreambuf_iterator<char>(shipped)),
                                  std::istreambuf_iterator<char>());
    EXPECT_EQ(calyrabackup::UnitText("/usr/local/bin/calyrabackup"), shippedText);

    if (access("/usr/bin/systemd-analyze", X_OK) != 0)
        GTEST_SKIP() << "systemd-analyze is not installed";
    calytest::ScratchFolder units;
    const fs::path unit = units.Path() / calyrabackup::kUnitName;
    std::ofstream(unit) << text;
    const std::string command = "/usr/bin/systemd-analyze verify --man=no '" + unit.string() +
                                "' > '" + (units.Path() / "verify.log").string() + "' 2>&1";
    const int result = std::system(command.c_str());
    std::ifstream logFile(units.Path() / "verify.log");
    const std::string log((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
    // A setting it cannot parse is only a warning: the output must be empty.
    EXPECT_EQ(result, 0) << log;
    EXPECT_EQ(log, "");
}

} // namespace
} // namespace backuptest
