// calyrabackup run the way the system runs it: as its own user, under the
// sandbox settings of its shipped unit (emulated with unshare and setpriv
// from the unit's own lines), beside a program that has the database open.
// It must meet the programs in the machine's claim and lock folders, and
// write its list of backups into the machine settings as that user.

#include "app/patients/RegistryKey.h"
#include "backup/MachineSettings.h"
#include "backup/RunProgram.h"
#include "backup/service/CalyraBackupUnit.h"
#include "backup/service/ServiceAccount.h"
#include "backup/service/TBackupThread.h"
#include "tests/backup/service/BackupServiceFixture.h"
#include "tests/backup/service/LoggedProcess.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/RegistryScope.h"

#include <csignal>
#include <fstream>
#include <iterator>
#include <grp.h>
#include <pwd.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace backuptest {
namespace {

// The value of the unit line `name=` ("" when it has none).
std::string UnitSetting(const std::string& name) {
    std::istringstream lines(calyrabackup::kShippedUnit);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(name + "=", 0) == 0)
            return line.substr(name.size() + 1);
    return "";
}

// The shell commands that set the unit's sandbox up in a mount namespace of
// its own, then start `program` with `args` as the unit's user.
std::string SandboxScript(const std::string& program, const std::vector<std::string>& args) {
    std::string script = "set -e; mount --make-rprivate /; ";
    if (UnitSetting("PrivateTmp") == "yes")
        script += "mount -t tmpfs tmpfs /tmp; ";
    if (UnitSetting("ProtectSystem") == "full" || UnitSetting("ProtectSystem") == "yes")
        for (const char* folder : {"/usr", "/boot", "/etc"})
            script += std::string("if [ -d ") + folder + " ]; then mount --bind " + folder + " " + folder +
                      "; mount -o remount,bind,ro " + folder + "; fi; ";
    if (!UnitSetting("UMask").empty())
        script += "umask " + UnitSetting("UMask") + "; ";
    const std::string groups = UnitSetting("SupplementaryGroups");
    script += "exec /usr/bin/setpriv --reuid=" + UnitSetting("User") + " --regid=" + UnitSetting("Group") +
              (groups.empty() ? std::string(" --clear-groups") : " --groups=" + groups) +
              (UnitSetting("NoNewPrivileges") == "yes" ? " --no-new-privs" : "") + " " + program;
    for (const std::string& arg : args)
        script += " '" + arg + "'";
    return script;
}

// The service in its sandbox, with its log on a pipe and the environment
// systemd gives it (no FIREBIRD or FIREBIRD_LOCK: the machine's folders).
struct SandboxedService : LoggedProcess {
    SandboxedService(const std::vector<std::string>& args, const std::string& machineSettings)
        : LoggedProcess("/usr/bin/unshare",
                        {"--mount", "--", "/bin/sh", "-c", SandboxScript(CALYRABACKUP_PROGRAM, args)},
                        std::vector<std::string>{"PATH=/usr/sbin:/usr/bin:/sbin:/bin",
                                                 "CALYRA_MACHINE_REGISTRY_DIR=" + machineSettings}) {}
};

class SandboxTest : public dbtest::DatabaseTest {
protected:
    void SetUp() override {
        if (geteuid() != 0)
            GTEST_SKIP() << "running the service as its own user needs root";
        for (const char* tool : {"/usr/bin/setpriv", "/usr/bin/unshare"})
            if (access(tool, X_OK) != 0)
                GTEST_SKIP() << tool << " is not installed";
        // What "calyrabackup --install" does: the service's account exists
        // (the engine's group among its groups when the system has one).
        account = calyrabackup::ShippedUnitAccount();
        ASSERT_TRUE(calyrabackup::EnsureServiceAccount(account, true, calyrabackup::RunProgram));
        if (!account.supplementaryGroup.empty() && getgrnam(account.supplementaryGroup.c_str()) == nullptr)
            GTEST_SKIP() << "the database engine's group " << account.supplementaryGroup << " is missing";
        DatabaseTest::SetUp();
        const passwd* user = getpwnam(account.user.c_str());
        const group* group = getgrnam(account.group.c_str());
        ASSERT_TRUE(user && group);
        // The service reaches the database and its backup folder as a
        // member of their group, as the README tells a practice to set up.
        chmod(folder->Path().c_str(), 0711);
        ASSERT_EQ(chown(path.c_str(), 0, group->gr_gid), 0);
        chmod(path.c_str(), 0660);
        backups = folder->Path() / "Backup";
        fs::create_directories(backups);
        ASSERT_EQ(chown(backups.c_str(), user->pw_uid, group->gr_gid), 0);
        chmod(backups.c_str(), 0770);

        // The manager writes the schedule as root.
        machineSettings = folder->Path() / "machine";
        hives = std::make_unique<calytest::RegistryScope>(folder->Path() / "hives");
        setenv("CALYRA_MACHINE_REGISTRY_DIR", machineSettings.c_str(), 1);
        WriteScheduleValues(8, 6, 0, 2, path.string(), backups.string());
        // Installing the service hands the machine settings to its user.
        ASSERT_TRUE(calyrabackup::HandMachineSettingsToAccount(account));
    }

    calyrabackup::ServiceAccount account;
    fs::path backups;
    fs::path machineSettings;
    std::unique_ptr<calytest::RegistryScope> hives;
};

TEST_F(SandboxTest, TheUnitRunsTheServiceWithTheProgramsTmpAndTheEnginesGroup) {
    EXPECT_NE(UnitSetting("PrivateTmp"), "yes");
    EXPECT_EQ(UnitSetting("SupplementaryGroups"), "firebird");
}

TEST_F(SandboxTest, TheServiceAsItsOwnUserWaitsWhileAProgramHasTheDatabaseOpenAndBacksUpTheSameDayOnceItIsClosed) {
    // This program (root) has the database open at the scheduled minute.
    ASSERT_TRUE(database->ConnectionOK());
    SandboxedService service({"--clock", "2024-03-04 06:00:30", "--interval-ms", "20"}, machineSettings);
    ASSERT_EQ(service.WaitForAny({"is open in a program", "Backup written", "failed"}), "is open in a program")
        << service.Log();
    EXPECT_TRUE(fs::is_empty(backups)) << service.Log();
    // The programs can tell the user that the scheduled backup waits.
    {
        const calyra::RegistryKey key =
            calyra::RegistryKey::Open(HKEY_LOCAL_MACHINE, calyrabackup::AutoBackupKeyPath(), false);
        EXPECT_EQ(key.ReadInteger("MissedAutoBackupDay"), 45355);
        EXPECT_EQ(key.ReadString("MissedAutoBackup"), "the database was open in a program at the scheduled time");
    }
    // The program's work goes on undisturbed.
    AddPatient(901);
    EXPECT_EQ(QueryInt("select count(*) from PATIENT where PATNUM = 901"), 1);

    // Closed on the same day, the database is backed up at once.
    database->Disconnect();
    ASSERT_EQ(service.WaitForAny({"Backup written", "failed"}), "Backup written") << service.Log();
    service.Stop();
    EXPECT_EQ(service.WaitForAny({"Registry Update Failed", "Could not record", "Backing up"}), "") << service.Log();
    const fs::path file = backups / ("2024-03-04-AUTO-" + path.stem().string() + ".FBK");
    EXPECT_TRUE(fs::is_regular_file(file)) << service.Log();
    // Listed, the day recorded and the waiting cleared by the service's
    // own user.
    const calyra::RegistryKey key =
        calyra::RegistryKey::Open(HKEY_LOCAL_MACHINE, calyrabackup::AutoBackupKeyPath(), false);
    EXPECT_EQ(key.ReadInteger("LastAutoBackup"), 45355);
    EXPECT_EQ(key.ReadInteger("MissedAutoBackupDay"), 0);
    EXPECT_EQ(calyra::RegistryKey::Open(key.Handle(), "DB1", false).ReadString("Name"), file.string());
    // Only the service's user and root may change the machine settings.
    struct stat st {};
    ASSERT_EQ(stat(machineSettings.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, getpwnam(account.user.c_str())->pw_uid);
    EXPECT_EQ(st.st_mode & 0777, 0755u);
}

// The service ends while today's scheduled backup waits for the database:
// killed (systemd then restarts it) or stopped (a package upgrade, a
// reboot). Started again later that day, long after the scheduled minute,
// it goes on waiting, and backs the database up once it is closed.
TEST_F(SandboxTest, AServiceRestartedWhileTheBackupWaitsMakesItOnceTheDatabaseIsClosedThatDay) {
    const struct {
        const char* what;
        int signal;
        const char* day;
        int dayNumber;
    } cases[] = {
        {"killed", SIGKILL, "2024-03-04", 45355},
        {"stopped", SIGTERM, "2024-03-05", 45356},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(database->ConnectionOK());
        {
            SandboxedService first({"--clock", std::string(c.day) + " 06:00:30", "--interval-ms", "20"},
                                   machineSettings);
            ASSERT_EQ(first.WaitForAny({"is open in a program", "Backup written", "failed"}), "is open in a program")
                << first.Log();
            first.Stop(c.signal);
        }
        // Two hours later the service runs again, the database still open.
        SandboxedService second({"--clock", std::string(c.day) + " 08:00:30", "--interval-ms", "20"},
                                machineSettings);
        ASSERT_TRUE(second.WaitFor("Started.")) << second.Log();
        EXPECT_NE(second.Log().find("still waits"), std::string::npos) << second.Log();
        AddPatient(c.dayNumber);
        const fs::path file = backups / (std::string(c.day) + "-AUTO-" + path.stem().string() + ".FBK");
        EXPECT_FALSE(fs::exists(file)) << second.Log();

        database->Disconnect();
        ASSERT_EQ(second.WaitForAny({"Backup written", "failed"}), "Backup written") << second.Log();
        second.Stop();
        EXPECT_TRUE(fs::is_regular_file(file)) << second.Log();
        const calyra::RegistryKey key =
            calyra::RegistryKey::Open(HKEY_LOCAL_MACHINE, calyrabackup::AutoBackupKeyPath(), false);
        EXPECT_EQ(key.ReadInteger("LastAutoBackup"), c.dayNumber);
        EXPECT_EQ(key.ReadInteger("MissedAutoBackupDay"), 0);
        // Made: a third start that day waits for nothing.
        SandboxedService third({"--clock", std::string(c.day) + " 09:00:30", "--interval-ms", "20"},
                               machineSettings);
        ASSERT_TRUE(third.WaitFor("Started.")) << third.Log();
        third.Stop();
        EXPECT_EQ(third.Log().find("still waits"), std::string::npos) << third.Log();
        database->Connect();
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(backups), fs::directory_iterator()), 2);
}

TEST_F(SandboxTest, APracticeUserOutsideTheServicesGroupCanReadItsBackup) {
    // The backup folder as the README sets it up: the service writes it,
    // the practice's users (members of the engine's group) reach it.
    const group* practice = getgrnam(account.supplementaryGroup.c_str());
    ASSERT_NE(practice, nullptr);
    ASSERT_EQ(chown(backups.c_str(), static_cast<uid_t>(-1), practice->gr_gid), 0);
    chmod(backups.c_str(), 0770);
    database->Disconnect();
    SandboxedService service({"--clock", "2024-03-05 06:00:30", "--interval-ms", "20"}, machineSettings);
    ASSERT_EQ(service.WaitForAny({"Backup written", "failed"}), "Backup written") << service.Log();
    service.Stop();
    const fs::path file = backups / ("2024-03-05-AUTO-" + path.stem().string() + ".FBK");
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_gid, practice->gr_gid);
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "no one outside the practice reads it";
    // A user of the practice, not of the service's group, reads it whole.
    std::string first(16, '\0');
    std::ifstream(file, std::ios::binary).read(first.data(), 16);
    calytest::ChildProcess user("/usr/bin/setpriv",
                                {"--reuid=64121", "--regid=64121", "--groups=" + account.supplementaryGroup,
                                 "/bin/sh", "-c", "od -An -tx1 -N16 '" + file.string() + "' | tr -d ' \\n'; echo"});
    std::string expected;
    for (const unsigned char c : first) {
        const char* digits = "0123456789abcdef";
        expected += digits[c >> 4];
        expected += digits[c & 15];
    }
    EXPECT_EQ(user.ReadLine(), expected);
    EXPECT_EQ(user.Wait(), 0);
}

} // namespace
} // namespace backuptest
