// The gateway's server services on the embedded engine: backup and restore
// round trips, failed and cancelled jobs, repair, drop, attached users and
// the engine version.

#include "database/EngineVersion.h"
#include "tests/database/DatabaseContents.h"
#include "tests/database/DatabaseFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace dbtest {
namespace {

// The phase texts of the last job, collected by a plain progress function.
std::vector<std::string> Phases;
void RecordPhase(const char* text) {
    Phases.push_back(text);
}

std::string FileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ServerServiceTest : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        Phases.clear();
        AddPatientsWithTraces(*database, 3, 2);
        before = ContentsOf(*database);
        backup = folder->Path() / "patients.fbk";
    }

    // Attaches again after a restore and reads the contents.
    std::string ContentsAfterReconnect() {
        database->Connect();
        return ContentsOf(*database);
    }

    std::string before;
    fs::path backup;
};

TEST_F(ServerServiceTest, BackupThenRestoreGivesBackTheSameDatabase) {
    ServiceJob job;
    ASSERT_TRUE(database->Backup(backup.string(), RecordPhase, &job));
    EXPECT_EQ(Phases, std::vector<std::string>{"Creating backup..."});
    EXPECT_GT(job.Lines(), 10); // the server's verbose lines were counted
    EXPECT_TRUE(fs::exists(backup));
    EXPECT_FALSE(fs::exists(backup.string() + ".partial"));
    // The handle is attached again after a backup.
    AddPatientsWithTraces(*database, 1, 1);
    ASSERT_NE(ContentsOf(*database), before);

    Phases.clear();
    ASSERT_TRUE(database->Restore(backup.string(), RecordPhase));
    EXPECT_EQ(Phases, (std::vector<std::string>{"Shutting down database...", "Restoring database...",
                                                "Restarting database..."}));
    EXPECT_EQ(ContentsAfterReconnect(), before);
    EXPECT_TRUE(boxes->Boxes().empty());
    EXPECT_TRUE(TempFilesLeft().empty()); // the safety copy is gone
}

TEST_F(ServerServiceTest, BackupAndRestoreRunOnAWorkerThread) {
    // The program's administration runs the long jobs off its GUI thread,
    // on the gateway it made there.
    ServiceJob job;
    bool backedUp = false;
    bool restored = false;
    std::thread worker([&] {
        backedUp = database->Backup(backup.string(), nullptr, &job);
        restored = backedUp && database->Restore(backup.string(), nullptr, &job);
    });
    worker.join();
    EXPECT_TRUE(backedUp);
    EXPECT_TRUE(restored);
    EXPECT_GT(job.Lines(), 20); // both jobs' lines
    EXPECT_EQ(ContentsAfterReconnect(), before);
}

TEST_F(ServerServiceTest, DamagedBackupLeavesTheDatabaseAsItWas) {
    ASSERT_TRUE(database->Backup(backup.string(), RecordPhase));
    std::string bytes = FileBytes(backup);
    bytes.resize(bytes.size() / 2); // cut off in the middle of the data
    std::ofstream(backup, std::ios::binary | std::ios::trunc) << bytes;
    AddPatientsWithTraces(*database, 1, 1);
    const std::string current = ContentsOf(*database);

    // The engine asks for the backup's next volume on standard input; a
    // terminal that never answers must not hold the restore up.
    int waiting[2];
    ASSERT_EQ(pipe(waiting), 0);
    const int savedInput = dup(STDIN_FILENO);
    dup2(waiting[0], STDIN_FILENO);
    const bool restored = database->Restore(backup.string(), RecordPhase);
    dup2(savedInput, STDIN_FILENO);
    for (const int fd : {savedInput, waiting[0], waiting[1]})
        close(fd);

    EXPECT_FALSE(restored);
    // Back online and as it stood before the restore began.
    EXPECT_EQ(ContentsAfterReconnect(), current);
    EXPECT_TRUE(boxes->Boxes().empty());
    EXPECT_TRUE(TempFilesLeft().empty());
}

TEST_F(ServerServiceTest, CancelledBackupLeavesNoHalfFileAndKeepsTheEarlierOne) {
    ASSERT_TRUE(database->Backup(backup.string(), RecordPhase));
    const std::string earlier = FileBytes(backup);
    AddPatientsWithTraces(*database, 2, 2);

    ServiceJob job;
    job.Cancel();
    EXPECT_FALSE(database->Backup(backup.string(), RecordPhase, &job));
    EXPECT_EQ(FileBytes(backup), earlier);
    EXPECT_FALSE(fs::exists(backup.string() + ".partial"));
    EXPECT_TRUE(boxes->Boxes().empty());
    EXPECT_TRUE(database->ConnectionOK());
}

TEST_F(ServerServiceTest, CancelledRestorePutsTheDatabaseBack) {
    ASSERT_TRUE(database->Backup(backup.string(), RecordPhase));
    AddPatientsWithTraces(*database, 1, 1);
    const std::string current = ContentsOf(*database);

    ServiceJob job;
    job.Cancel();
    EXPECT_FALSE(database->Restore(backup.string(), RecordPhase, &job));
    EXPECT_EQ(ContentsAfterReconnect(), current);
    EXPECT_TRUE(TempFilesLeft().empty());
}

TEST_F(ServerServiceTest, RestoreKeepsTheDatabasesPermissionsAndLeavesNoSideFile) {
    ASSERT_TRUE(database->Backup(backup.string(), RecordPhase));
    const fs::path side = path.string() + ".restoring";
    std::ofstream(side) << "left by a restore that was cut off";
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    ASSERT_TRUE(database->Restore(backup.string(), RecordPhase));
    EXPECT_EQ(ContentsAfterReconnect(), before);
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_FALSE(fs::exists(side));
}

TEST_F(ServerServiceTest, FailedRestoreLeavesNoSideFile) {
    const fs::path side = path.string() + ".restoring";
    std::ofstream(backup, std::ios::binary) << "not a backup";
    EXPECT_FALSE(database->Restore(backup.string(), RecordPhase));
    EXPECT_FALSE(fs::exists(side));
    EXPECT_EQ(ContentsAfterReconnect(), before);
}

TEST_F(ServerServiceTest, BackupIntoAMissingFolderFailsWithItsBox) {
    const fs::path nowhere = folder->Path() / "missing" / "patients.fbk";
    EXPECT_FALSE(database->Backup(nowhere.string(), RecordPhase));
    ASSERT_EQ(boxes->Boxes().size(), 1u);
    EXPECT_EQ(boxes->Boxes()[0].caption, "Database Backup Error");
    EXPECT_FALSE(fs::exists(nowhere.parent_path()));
}

TEST_F(ServerServiceTest, ABackupOverTheDatabaseItselfOrAnyOtherDatabaseIsRefused) {
    // Other names of the database file: a hard link, a symbolic link, a
    // "./" path and the name itself.
    const fs::path hard = folder->Path() / "hard.fbk";
    fs::create_hard_link(path, hard);
    const fs::path soft = folder->Path() / "soft.fbk";
    fs::create_symlink(path, soft);
    const std::string dotted = (path.parent_path() / "." / path.filename()).string();
    // Another database that is open now, and one that nobody has open.
    const fs::path otherPath = folder->Path() / "other.fdb";
    fs::copy_file(path, otherPath);
    FirebirdDatabase other("", otherPath.string(), User, Password, Charset);
    other.Connect();
    const std::string otherBefore = ContentsOf(other);
    const fs::path closedPath = folder->Path() / "closed.fdb";
    fs::copy_file(path, closedPath);
    const std::string closedBytes = FileBytes(closedPath);
    // A database whose file is named like a backup is a database all the
    // same, and so is one that is still being written beside the name.
    const fs::path named = folder->Path() / "named.fbk";
    fs::copy_file(path, named);
    const fs::path beside = folder->Path() / "beside.fbk";
    fs::copy_file(path, beside.string() + ".partial");
    const struct {
        std::string target;
        const char* why;
    } cases[] = {
        {path.string(), "that file is the patient database itself"},
        {hard.string(), "that file is the patient database itself"},
        {soft.string(), "that file is the patient database itself"},
        {dotted, "that file is the patient database itself"},
        {otherPath.string(), "that file is a database, which the backup would destroy"},
        {closedPath.string(), "that file is a database, which the backup would destroy"},
        {named.string(), "that file is a database, which the backup would destroy"},
        {beside.string(), "that file is a database, which the backup would destroy"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        boxes->Clear();
        EXPECT_FALSE(database->Backup(c.target, RecordPhase));
        ASSERT_EQ(boxes->Boxes().size(), 1u);
        EXPECT_EQ(boxes->Boxes()[0].caption, "Database Backup Error");
        EXPECT_EQ(boxes->Boxes()[0].text, "The backup cannot be written to " + c.target + ": " + c.why +
                                              ". Choose another file for the backup.");
    }
    // Every database is whole; the open ones are still open and take writes.
    EXPECT_EQ(ContentsOf(*database), before);
    EXPECT_EQ(ContentsOf(other), otherBefore);
    EXPECT_EQ(FileBytes(closedPath), closedBytes);
    AddPatientsWithTraces(*database, 1, 1);
    EXPECT_EQ(ContentsAfterReconnect(), ContentsOf(*database));
    EXPECT_TRUE(fs::is_symlink(soft));
    // An older backup, or any file that is no database, may be replaced.
    boxes->Clear();
    ASSERT_TRUE(database->Backup(backup.string(), RecordPhase));
    EXPECT_TRUE(database->Backup(backup.string(), RecordPhase));
    std::ofstream(folder->Path() / "notes.txt") << "\x01 a text that starts like a database page";
    EXPECT_TRUE(database->Backup((folder->Path() / "notes.txt").string(), RecordPhase));
    EXPECT_EQ(boxes->Count(), 0u);
}

TEST_F(ServerServiceTest, ABackupOverAFileThatCannotBeReadIsRefused) {
    if (geteuid() == 0)
        GTEST_SKIP() << "the administrator reads every file";
    const fs::path locked = folder->Path() / "locked.fbk";
    std::ofstream(locked) << "whatever it is";
    fs::permissions(locked, fs::perms::owner_write);
    EXPECT_FALSE(database->Backup(locked.string(), RecordPhase));
    ASSERT_EQ(boxes->Boxes().size(), 1u);
    EXPECT_NE(boxes->Boxes()[0].text.find("that file cannot be read to make sure that it is no database"),
              std::string::npos);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(FileBytes(locked), "whatever it is");
}

// A backup, named `name`.fbk in `folder`, of a database made from the
// file `from` (an empty new database when empty) by the statements `sql`,
// each committed on its own.
fs::path BackupOfMadeDatabase(const fs::path& folder, const char* name, const fs::path& from,
                              const std::vector<std::string>& sql) {
    const fs::path file = folder / (std::string(name) + ".fdb");
    IBPP::Database db = IBPP::DatabaseFactory("", file.string(), User, "", "", "NONE", "PAGE_SIZE 4096");
    if (from.empty()) {
        db->Create(3);
    } else {
        fs::copy_file(from, file);
    }
    db->Connect();
    for (const std::string& statement : sql) {
        IBPP::Transaction tr = IBPP::TransactionFactory(db);
        tr->Start();
        IBPP::StatementFactory(db, tr)->ExecuteImmediate(statement);
        tr->Commit();
    }
    db->Disconnect();
    const fs::path backupFile = folder / (std::string(name) + ".fbk");
    FirebirdDatabase other("", file.string(), User, Password, Charset);
    try {
        other.Connect();
    } catch (const FBException&) {
        // Not a patient database of this version: attached all the same.
    }
    EXPECT_TRUE(other.Backup(backupFile.string(), nullptr));
    return backupFile;
}

TEST_F(ServerServiceTest, ARestoreOfSomethingElseThanAPatientDatabaseLeavesTheDatabaseAsItWas) {
    const fs::path bare = BareTemplate(); // the base tables, without the report tables
    ASSERT_TRUE(database->Backup(backup.string(), nullptr));
    Execute("update VERSION set VERSIONMAJOR = 2, VERSIONMINOR = 1");
    const fs::path oddBackup = folder->Path() / "odd.fbk";
    ASSERT_TRUE(database->Backup(oddBackup.string(), nullptr));
    Execute("update VERSION set VERSIONMAJOR = 3, VERSIONMINOR = 2");

    const struct {
        fs::path file;
        std::string why;
    } cases[] = {
        // Without a version table (the security database's backup was one).
        {BackupOfMadeDatabase(folder->Path(), "unversioned", bare, {"drop table VERSION"}),
         "it is not a patient database ("},
        // A version row 3.2 and no other table.
        {BackupOfMadeDatabase(folder->Path(), "version-only", {},
                              {"create table VERSION (VERSIONMAJOR integer, VERSIONMINOR integer)",
                               "insert into VERSION values (3, 2)"}),
         "it is not a patient database of version 3.2 (it lacks the tables ACP, ANALYSIS, CHEWCYCLE, "
         "CHEWNUMERIC, CHEWSUMMARY, EGNCHANNEL, EGNMARKER, EGNSUMMARY, EMGCHANNEL, EMGMARKER, EMGSUMMARY, IMAGE, "
         "JVACHANNEL, JVAMARKER, JVAMASK, JVASUMMARY, PATIENT, SENTTRACES, TRACE, XYRESTSUMMARY, XYSUMMARY, "
         "RMSNUMERIC, RMSSUMMARY, REPORT, REPORT_REQUEST)"},
        // Each version's own tables: 3.2 has the report tables, 2.0 the
        // RMS tables.
        {BackupOfMadeDatabase(folder->Path(), "no-reports", bare, {"insert into VERSION values (3, 2)"}),
         "it is not a patient database of version 3.2 (it lacks the tables REPORT, REPORT_REQUEST)"},
        {BackupOfMadeDatabase(folder->Path(), "no-rms", bare,
                              {"drop table RMSNUMERIC", "insert into VERSION values (2, 0)"}),
         "it is not a patient database of version 2.0 (it lacks the tables RMSNUMERIC)"},
        {oddBackup, "it holds a database of version 2.1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.string());
        boxes->Clear();
        EXPECT_FALSE(database->Restore(c.file.string(), RecordPhase));
        ASSERT_EQ(boxes->Boxes().size(), 1u);
        EXPECT_NE(boxes->Boxes()[0].text.find(c.why), std::string::npos) << boxes->Boxes()[0].text;
        EXPECT_NE(boxes->Boxes()[0].text.find("was left as it was"), std::string::npos);
        EXPECT_EQ(ContentsAfterReconnect(), before);
        EXPECT_FALSE(fs::exists(path.string() + ".restoring"));
    }
    // The database's own backup is restored.
    boxes->Clear();
    AddPatientsWithTraces(*database, 1, 1);
    EXPECT_TRUE(database->Restore(backup.string(), RecordPhase));
    EXPECT_EQ(ContentsAfterReconnect(), before);
    EXPECT_EQ(boxes->Count(), 0u);
}

TEST_F(ServerServiceTest, RepairLeavesAHealthyDatabaseAsItWas) {
    ServiceJob job;
    EXPECT_TRUE(database->Repair(RecordPhase, &job));
    EXPECT_EQ(Phases, (std::vector<std::string>{"Shutting down database...", "Repairing database...",
                                                "Restarting database..."}));
    // Attached again by the repair itself.
    EXPECT_EQ(ContentsOf(*database), before);
}

TEST_F(ServerServiceTest, DropDeletesTheDatabaseFile) {
    EXPECT_TRUE(database->Drop());
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(database->Drop()); // nothing attached any more
}

TEST_F(ServerServiceTest, AttachedUsersIncludeThisConnection) {
    std::vector<std::string> users;
    ASSERT_TRUE(database->GetUsers(users));
    EXPECT_NE(std::find(users.begin(), users.end(), User), users.end());
    database->Disconnect();
    EXPECT_FALSE(database->GetUsers(users));
}

TEST(EngineVersion, VersionTextsGiveMajorAndMinor) {
    struct Case {
        const char* text;
        int major;
        int minor;
    };
    const Case cases[] = {
        {"LI-V2.1.3.18185 Firebird 2.1", 2, 1},
        {"LI-V3.0.7.33374 Firebird 3.0", 3, 0},
        {"WI-V10.5.1", 10, 5},
        {"LI-V4.2", 4, 2},   // no second "."
        {"LI-Vx.y.z", 0, 0}, // no digits
        {"LI-V4", 0, 0},     // no "." at all
        {"LI-V99999999999.7", 0, 7}, // digits past any version (and past an int)
        {"LI-V3.2147483648", 3, 0},
        {"LI-", 0, 0},
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        int major = -1;
        int minor = -1;
        ParseEngineVersion(c.text, major, minor);
        EXPECT_EQ(major, c.major) << c.text;
        EXPECT_EQ(minor, c.minor) << c.text;
    }
}

TEST(EngineVersion, EmbeddedEngineIsFirebird3WithoutAPassword) {
    int major = -1;
    int minor = -1;
    GetFirebirdEngineVersion("", User, "", major, minor);
    EXPECT_EQ(major, 3);
    EXPECT_EQ(minor, 0);
}

} // namespace
} // namespace dbtest
