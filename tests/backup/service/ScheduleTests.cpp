// The schedule of the backup service under a fake clock: day numbers, the
// due test, one attempt a day, file names and settings that make no sense.

#include "backup/service/BackupFiles.h"
#include "tests/backup/service/BackupServiceFixture.h"
#include "tests/support/EnvironmentScope.h"

#include <fstream>

namespace fs = std::filesystem;
using calyrabackup::LocalTime;

namespace backuptest {
namespace {

// Checks the backup schedule, from the date arithmetic up to a worker that decides whether to back
// up. The worker tests put a schedule in the settings, build a worker and then either ask it about
// a moment or let TestSchedule act on the clock. The effects are read back from written, from the
// worker and from the ScheduleKey values. LastAutoBackup and MissedAutoBackupDay hold day numbers
// counted from 1899-12-30, and they outlive the worker that wrote them. Monday(...) gives a time
// on 2024-03-04.
TEST(LocalTimeTest, DayNumbersAndWeekdaysFollowTheStoredDates) {
    EXPECT_EQ(calyrabackup::DayNumber({1899, 12, 30, 0, 0, 0}), 0);
    EXPECT_EQ(calyrabackup::DayNumber({1900, 1, 1, 0, 0, 0}), 2);
    EXPECT_EQ(calyrabackup::DayNumber({2024, 3, 5, 23, 59, 59}), 45356);
    EXPECT_EQ(calyrabackup::DayOfWeek({1899, 12, 30, 0, 0, 0}), 7); // Saturday
    EXPECT_EQ(calyrabackup::DayOfWeek({2024, 3, 3, 0, 0, 0}), 1);   // Sunday
    EXPECT_EQ(calyrabackup::DayOfWeek(Monday(6, 0)), 2);
    EXPECT_EQ(calyrabackup::DateText(Monday(6, 0)), "2024-03-04");
    EXPECT_EQ(calyrabackup::ParseLocalTime("2024-03-04 06:00:05")->second, 5);
    EXPECT_FALSE(calyrabackup::ParseLocalTime("2024-13-04 06:00:05"));
    EXPECT_FALSE(calyrabackup::ParseLocalTime("monday"));
}

// The last extension goes, in either case, and the rest stays as written: my.old.fdb gives my.old.
// A bare calyra is taken whole.
TEST(BackupFileNameTest, DateAutoAndTheDatabaseNameWithFbk) {
    const struct {
        const char* database;
        const char* expected;
    } cases[] = {
        {"/data/PRACTICE.FDB", "/data/Backup/2024-03-05-AUTO-PRACTICE.FBK"},
        {"/db/CLINIC", "/data/Backup/2024-03-05-AUTO-CLINIC.FBK"},
        {"calyra", "/data/Backup/2024-03-05-AUTO-calyra.FBK"},
        {"/db/my.old.fdb", "/data/Backup/2024-03-05-AUTO-my.old.FBK"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(calyrabackup::BackupFileName("/data/Backup", c.database, {2024, 3, 5, 6, 0, 0}),
                  c.expected)
            << c.database;
}

// A file counts as own only when its folder, once sub/.. is resolved, is the backup folder itself
// and its whole name is a date of 4, 2 and 2 digits, -AUTO-, the database's name and .FBK.
// Anything before or after that rules it out.
TEST(BackupFileNameTest, OnlyAutomaticBackupsInTheFolderAreTheServicesOwn) {
    const struct {
        const char* file;
        bool own;
    } cases[] = {
        {"/data/Backup/2024-03-05-AUTO-PRACTICE.FBK", true},
        {"/data/Backup/sub/../2024-03-05-AUTO-PRACTICE.FBK", true},
        {"/data/Backup/PRACTICE.FDB", false},         // not an automatic backup
        {"/data/Backup/2024-03-05-PRACTICE.FBK", false},
        {"/data/Backup/2024-03-05-AUTO-PRACTICE.fdb", false},
        {"/data/2024-03-05-AUTO-PRACTICE.FBK", false}, // outside the folder
        {"/data/Backup/sub/2024-03-05-AUTO-X.FBK", false},
        {"2024-03-05-AUTO-PRACTICE.FBK", false},       // relative
        {"/data/Backup/MyNotes-AUTO-keep.FBK", false}, // the user's own name
        {"/data/Backup/2026-01-05-AUTO-OTHERDB.FBK", false}, // another database's
        {"/data/Backup/2026-01-05-AUTO-PRACTICE.FBK.FBK", false},
        {"/data/Backup/x2026-01-05-AUTO-PRACTICE.FBK", false},
        {"/data/Backup/2026-1-05-AUTO-PRACTICE.FBK", false},
        {"/data/Backup/2026-01-05-AUTO-PRACTICE.FBK.partial", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(calyrabackup::IsAutomaticBackupFile(c.file, "/data/Backup", "/db/PRACTICE.FDB"), c.own)
            << c.file;
    EXPECT_FALSE(calyrabackup::IsAutomaticBackupFile("/2024-03-05-AUTO-X.FBK", "", "/db/X.FDB"));
    // Without a database name the pattern shrinks to date, -AUTO- and .FBK, which this file has,
    // and it is still refused.
    EXPECT_FALSE(calyrabackup::IsAutomaticBackupFile("/data/Backup/2024-03-05-AUTO-.FBK", "/data/Backup", ""));
}

// Whether a backup is due at `now` for the schedule Day, 06:00, with the
// last attempt on `lastDay` (0: never).
struct DueCase {
    const char* what;
    // 1 is Sunday to 7 Saturday, as DayOfWeek counts; 8 means daily, and 0 and 9 match no day.
    int day;
    LocalTime now;
    int lastDay;
    bool due;
};

class DueTest : public BackupServiceTest, public ::testing::WithParamInterface<DueCase> {};

TEST_P(DueTest, TheScheduledMinuteOnTheScheduledDayOnceADay) {
    const DueCase& c = GetParam();
    WriteSchedule(c.day, 6, 0, 10, "/data/PRACTICE.FDB", backups.string());
    if (c.lastDay != 0)
        ScheduleKey().WriteInteger("LastAutoBackup", c.lastDay);
    EXPECT_EQ(MakeWorker()->IsBackupDue(c.now), c.due);
}

// 2024-03-04, one day before the 45356 checked above.
const int kMondayDay = 45355;

// The due window is the whole minute: 06:00:00 and 06:00:59 are in it, 05:59:59 and 06:01:00 are
// not. DaysLater counts from the Monday, so 5 is Saturday and 6 Sunday. In the last two cases a
// last attempt on 45355 blocks the day, one on 45354 does not.
INSTANTIATE_TEST_SUITE_P(
    Schedule, DueTest,
    ::testing::Values(
        DueCase{"daily at 06:00:05", 8, Monday(6, 0, 5), 0, true},
        DueCase{"daily at 06:00:59", 8, Monday(6, 0, 59), 0, true},
        DueCase{"daily, a minute late", 8, Monday(6, 1, 0), 0, false},
        DueCase{"daily, a second early", 8, Monday(5, 59, 59), 0, false},
        DueCase{"daily, another hour", 8, Monday(7, 0, 0), 0, false},
        DueCase{"daily on Saturday", 8, DaysLater(Monday(6, 0, 40), 5), 0, true},
        DueCase{"Mondays on a Monday", 2, Monday(6, 0, 40), 0, true},
        DueCase{"Mondays on a Tuesday", 2, DaysLater(Monday(6, 0, 0), 1), 0, false},
        DueCase{"Saturdays on a Saturday", 7, DaysLater(Monday(6, 0, 0), 5), 0, true},
        DueCase{"Sundays on a Sunday", 1, DaysLater(Monday(6, 0, 0), 6), 0, true},
        DueCase{"day 0 is never due", 0, Monday(6, 0, 0), 0, false},
        DueCase{"day 9 is never due", 9, Monday(6, 0, 0), 0, false},
        DueCase{"attempted today already", 8, Monday(6, 0, 5), kMondayDay, false},
        DueCase{"attempted yesterday", 8, Monday(6, 0, 5), kMondayDay - 1, true}),
    [](const auto& param) { return "Case" + std::to_string(param.index); });

TEST_F(BackupServiceTest, OneAttemptADayWhetherItSucceedsOrNot) {
    WriteSchedule(8, 6, 0, 10, "/data/PRACTICE.FDB", backups.string());
    for (const bool succeeds : {true, false}) {
        SCOPED_TRACE(succeeds);
        backupSucceeds = succeeds;
        written.clear();
        const auto worker = MakeWorker();
        // Six tests within the one minute, at seconds 5 to 55. The first makes the attempt and the
        // other five must find the day used up, even after a failure.
        for (int second = 5; second < 60; second += 10) {
            // The second pass moves on to Tuesday because the first has left LastAutoBackup at
            // 45355, which would keep a new worker from trying again on the Monday.
            clock.Set(DaysLater(Monday(6, 0, second), succeeds ? 0 : 1));
            worker->TestSchedule();
        }
        EXPECT_EQ(written.size(), 1u);
        EXPECT_EQ(ScheduleKey().ReadInteger("LastAutoBackup"), kMondayDay + (succeeds ? 0 : 1));
        // A failed one is recorded for the programs, which tell the user.
        EXPECT_EQ(ScheduleKey().ReadInteger("MissedAutoBackupDay"), succeeds ? 0 : kMondayDay + 1);
        EXPECT_EQ(ScheduleKey().ReadString("MissedAutoBackup").value_or("").empty(), succeeds);
    }
}

// 06:01 and noon on the right day, and 06:00 on a Tuesday, all miss the window. Nothing is owed
// for them, so the same worker waits until 2024-03-11.
TEST_F(BackupServiceTest, AMissedMinuteIsNotMadeUpLater) {
    WriteSchedule(2, 6, 0, 10, "/data/PRACTICE.FDB", backups.string());
    const auto worker = MakeWorker();
    for (const LocalTime now : {Monday(6, 1, 0), Monday(12, 0, 0), DaysLater(Monday(6, 0, 0), 1)}) {
        clock.Set(now);
        EXPECT_FALSE(worker->TestSchedule());
    }
    clock.Set(DaysLater(Monday(6, 0, 10), 7)); // the next Monday
    EXPECT_TRUE(worker->TestSchedule());
    EXPECT_EQ(written.size(), 1u);
}

TEST_F(BackupServiceTest, ADayThatCannotBeRecordedStillStopsASecondBackup) {
    WriteSchedule(8, 6, 0, 10, "/data/PRACTICE.FDB", backups.string());
    const auto worker = MakeWorker();
    // From now on the machine settings cannot be written: they lie below a
    // plain file.
    std::ofstream(folder.Path() / "file") << "not a folder";
    const calytest::EnvironmentScope unwritable("CALYRA_MACHINE_REGISTRY_DIR",
                                                (folder.Path() / "file" / "machine").string());
    testing::internal::CaptureStderr();
    // No clock.Set comes first: the fixture's clock has to start within 06:00 of that Monday for
    // this to be true.
    EXPECT_TRUE(worker->TestSchedule());
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Registry Update Failed"), std::string::npos) << log;
    EXPECT_NE(log.find("Could not record the day of the last backup"), std::string::npos) << log;
    // Still inside the scheduled minute, so the time alone would allow a second backup; the day
    // the worker keeps, 45355, has to stop it.
    clock.Set(Monday(6, 0, 15));
    EXPECT_FALSE(worker->TestSchedule());
    EXPECT_EQ(written.size(), 1u);
    EXPECT_EQ(worker->LastAutoBackupDay(), kMondayDay);
}

TEST_F(BackupServiceTest, ARestartAfterABackupWhoseDayWasNotRecordedDoesNotBackUpAgain) {
    // The backup was listed but "LastAutoBackup" never reached the hive.
    WriteSchedule(8, 6, 0, 10, "/data/PRACTICE.FDB", backups.string());
    WriteEntry("DB1", MakeBackupFile("2024-03-04-AUTO-PRACTICE.FBK"), kMondayDay);
    // Within the minute, so that the time would permit a backup and the listed entry of day 45355
    // is what holds it back.
    clock.Set(Monday(6, 0, 45));
    EXPECT_FALSE(MakeWorker()->TestSchedule());
    EXPECT_TRUE(written.empty());
}

// A worker started after the scheduled minute (the service restarted) takes
// up the wait of a scheduled backup recorded as not attempted on that day,
// and of nothing else.
TEST_F(BackupServiceTest, AWorkerStartedLaterTakesUpTheWaitOfTodaysUnattemptedBackup) {
    // The wait is taken up when the missed day is today, the last attempt lies earlier and no
    // backup of today is listed. With today 45355, a last attempt of 45354 or 0 passes, while
    // 45355 means it was tried and failed.
    const struct {
        const char* what;
        int missedDay;   // "MissedAutoBackupDay"
        int lastAttempt; // "LastAutoBackup"
        int listedDay;   // the date of a listed backup; 0: none
        bool backsUp;
    } cases[] = {
        {"waiting today", kMondayDay, kMondayDay - 1, 0, true},
        {"waiting today, never attempted before", kMondayDay, 0, 0, true},
        {"failed today", kMondayDay, kMondayDay, 0, false},
        {"made today, the day not recorded", kMondayDay, kMondayDay - 1, kMondayDay, false},
        {"waited yesterday", kMondayDay - 1, kMondayDay - 2, 0, false},
        {"nothing missed", 0, kMondayDay - 1, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets settings of its own, so that no entry or day of an earlier case is left
        // for the next.
        calytest::RegistryScope fresh(folder.Path() / (std::string("hives-") + c.what));
        WriteSchedule(8, 6, 0, 10, "/data/PRACTICE.FDB", backups.string());
        ScheduleKey().WriteInteger("MissedAutoBackupDay", c.missedDay);
        ScheduleKey().WriteInteger("LastAutoBackup", c.lastAttempt);
        if (c.listedDay != 0)
            WriteEntry("DB1", MakeBackupFile("listed.FBK"), c.listedDay);
        written.clear();
        // Two hours after the scheduled minute, so a backup made here can come only from the wait.
        clock.Set(Monday(8, 0, 5));
        const auto worker = MakeWorker();
        EXPECT_EQ(worker->WaitingDay() == kMondayDay, c.backsUp);
        EXPECT_EQ(worker->TestSchedule(), c.backsUp);
        EXPECT_EQ(written.size(), c.backsUp ? 1u : 0u);
        if (!c.backsUp)
            continue;
        EXPECT_EQ(ScheduleKey().ReadInteger("LastAutoBackup"), kMondayDay);
        EXPECT_EQ(ScheduleKey().ReadInteger("MissedAutoBackupDay"), 0);
        EXPECT_EQ(worker->WaitingDay(), 0);
        // Once: the next test that day makes nothing.
        clock.Set(Monday(8, 0, 15));
        EXPECT_FALSE(worker->TestSchedule());
        EXPECT_EQ(written.size(), 1u);
    }
}

// A value of another type counts as absent and is not converted: the text 8 gives Day 2, the
// default, not 8. Hour gives 6 by the same rule, though its text says 6 as well.
TEST_F(BackupServiceTest, TheScheduleIsReadWithDefaultsForValuesOfAnotherType) {
    const calyra::RegistryKey key = ScheduleKey();
    key.WriteString("Day", "8"); // text where a number belongs
    key.WriteString("Hour", "6");
    key.WriteInteger("Database", 5);
    key.WriteInteger("DatabasePath", 7);
    const auto worker = MakeWorker();
    EXPECT_EQ(worker->Day(), 2);
    EXPECT_EQ(worker->Hour(), 6);
    EXPECT_EQ(worker->Minute(), 0);
    EXPECT_EQ(worker->MaxAutobackups(), 10);
    EXPECT_EQ(worker->LastAutoBackupDay(), 0);
    EXPECT_EQ(worker->Database(), "");
    EXPECT_EQ(worker->DatabasePath(), "");
}

TEST_F(BackupServiceTest, WithoutAScheduleNothingIsEverDue) {
    const auto worker = MakeWorker();
    EXPECT_EQ(worker->Day(), 0);
    for (int day = 0; day < 7; ++day) {
        // Five seconds past midnight on seven successive days, so that an hour and minute of 0
        // cannot pass for a schedule on any weekday.
        clock.Set(DaysLater(Monday(0, 0, 5), day));
        EXPECT_FALSE(worker->TestSchedule());
    }
    EXPECT_TRUE(written.empty());
}

// Schedules that cannot be carried out: logged, nothing written anywhere,
// and the day counts as attempted.
TEST_F(BackupServiceTest, AnUnusableFolderOrDatabaseIsLoggedAndSkipped) {
    const struct {
        const char* database;
        std::string folder;
        const char* logged;
    } cases[] = {
        {"/data/PRACTICE.FDB", "", "is not a full path"},
        {"/data/PRACTICE.FDB", "Backup", "is not a full path"},
        {"/data/PRACTICE.FDB", (folder.Path() / "gone").string(), "does not exist"},
        {"", backups.string(), "No database"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logged);
        WriteSchedule(8, 6, 0, 10, c.database, c.folder);
        // An earlier case leaves 45355 here, and with it the backup would not be due and nothing
        // would be logged; 0 opens the day again.
        ScheduleKey().WriteInteger("LastAutoBackup", 0);
        const auto worker = MakeWorker();
        testing::internal::CaptureStderr();
        // True tells that an attempt was made, not that it succeeded.
        EXPECT_TRUE(worker->TestSchedule());
        EXPECT_NE(testing::internal::GetCapturedStderr().find(c.logged), std::string::npos);
        EXPECT_TRUE(written.empty());
        EXPECT_TRUE(worker->Backups().empty());
        EXPECT_EQ(ScheduleKey().ReadInteger("LastAutoBackup"), kMondayDay);
        // Missed day and last attempt on the same day mark a failure, which a restarted worker
        // does not take up again.
        EXPECT_EQ(ScheduleKey().ReadInteger("MissedAutoBackupDay"), kMondayDay);
    }
    EXPECT_TRUE(fs::is_empty(backups));
}

} // namespace
} // namespace backuptest
