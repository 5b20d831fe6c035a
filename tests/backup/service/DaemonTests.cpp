// calyrabackup as a process: it backs a database up on the fixed test
// clock, stops at SIGTERM with exit code 0, and its systemd unit is valid.

#include "app/patients/RegistryKey.h"
#include "backup/service/SystemdUnit.h"
#include "backup/service/TBackupThread.h"
#include "tests/backup/service/BackupServiceFixture.h"
#include "tests/backup/service/LoggedProcess.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <fstream>

namespace fs = std::filesystem;

namespace backuptest {
namespace {

// The program started with its standard error on a pipe.
struct Daemon : LoggedProcess {
    explicit Daemon(const std::vector<std::string>& args) : LoggedProcess(CALYRABACKUP_PROGRAM, args) {}
};

class DaemonTest : public ScheduledDatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        ScheduleBackups(2, -1);
        // The embedded engine opens a database file for one process only.
        database->Disconnect();
    }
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
