// The backup reminder on closing (when it is due, what it shows, what it
// writes back) and the start of the backup manager: the exact argument
// list it is given, and the message for each way it can end. The manager
// is started through a script named in CALYRA_ELEVATION_PROGRAM, which
// records its arguments in place of pkexec.

#include "app/patients/BackupManagerLaunch.h"
#include "app/patients/BackupReminderForm.h"
#include "app/patients/DatabaseConfig.h"
#include "app/patients/DatabaseLists.h"
#include "app/patients/DatabaseWizard.h"
#include "app/settings/SettingsPaths.h"
#include "app/shell/CALYRAApp.h"
#include "platform/win/MessageBox.h"
#include "tests/app/patients/PatientsTestSupport.h"
#include "tests/docview/core/TestRecordings.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDialog>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace calyra;
using namespace patientstest;
namespace fs = std::filesystem;

namespace {

// ---- the reminder ----------------------------------------------------------

// What a shown reminder form held, and how the test answered it.
struct ShownReminder {
    // The starting values show an entry that was never filled. For the interval that has to be -2,
    // since Qt's checkedId returns -1 when no button is checked, which is a result the tests
    // expect.
    int days = -1;
    int checkedInterval = -2;
    std::string numberText;
};

// Answers the reminder: records it, picks `choose` (when not negative) and
// presses Yes or No. A database wizard opened after it is recorded by its
// task and cancelled.
class ReminderAnswer {
public:
    // Installs the driver for as long as the object lives and puts the previous one back at the
    // end. The driver holds this object's address, so the object must stay where it is, and nested
    // answers must end in reverse order, as block scope makes them.
    ReminderAnswer(bool yes, int choose = -1)
        : previous_(SetShellFormDriver([this, yes, choose](TShellForm& shown) {
              // The wizard opened after a Yes comes through the same driver, so it has to be
              // recognised first: the reference cast further down throws for any form that is not
              // the reminder.
              if (auto* wizard = dynamic_cast<TDB_Wizard*>(&shown)) {
                  WizardTasks.push_back(wizard->Task);
                  // Rejecting ends the wizard's modal loop; otherwise the test would wait for a
                  // user.
                  wizard->GetDialog()->reject();
                  return;
              }
              auto& form = dynamic_cast<TBackupReminderForm&>(shown);
              // Recorded before any button is clicked, so the interval kept is the one the form
              // opened with and not the one chosen here.
              Shown.push_back({form.Days, form.IntervalButtons->checkedId(),
                               form.NumberOfDays->text().toStdString()});
              if (choose >= 0)
                  form.IntervalButtons->button(choose)->click();
              (yes ? form.YesButton : form.NoButton)->click();
          })) {}
    ~ReminderAnswer() { SetShellFormDriver(previous_); }

    std::vector<ShownReminder> Shown;
    std::vector<int> WizardTasks;

private:
    TShellFormDriver previous_;
};

class BackupReminderTest : public ::testing::Test {
protected:
    // Qt's application object has to exist before the program object and its forms.
    void SetUp() override {
        docviewtest::EnsureQtApp();
        app = std::make_unique<CALYRAApp>(TProgramArguments{{"calyra"}, SW_SHOWNORMAL});
        recorder = std::make_unique<win::MessageBoxRecorder>();
        SetInteger(HKEY_CURRENT_USER, DatabaseKey, "Type", 2); // the key exists
    }
    // Taken down in the reverse order of SetUp.
    void TearDown() override {
        recorder.reset();
        app.reset();
    }

    // Lists a backup made the given number of days ago, 0 being today. No backup file is created:
    // the tests rely on the listed date alone. The entry goes into the registry scope that is in
    // force at the call.
    void AddBackup(const char* entry, int daysAgo) {
        const std::string key = std::string(BackupListKey) + "\\" + entry;
        SetString(HKEY_CURRENT_USER, key, "Name", entry);
        SetString(HKEY_CURRENT_USER, key, "Path", std::string("/backups/") + entry + ".FBK");
        SetInteger(HKEY_CURRENT_USER, key, "Date", TodayDayNumber() - daysAgo);
    }

    // Declared first, so it is in place before SetUp writes to it and is destroyed after the other
    // members.
    RegistryScope registry;
    std::unique_ptr<CALYRAApp> app;
    std::unique_ptr<win::MessageBoxRecorder> recorder;
};

// Each interval is tried on the day it falls due and on the day before: index 0 at 1 day, 1 at 7
// days and 2 at 30 days.
TEST_F(BackupReminderTest, ComesWhenTheLastBackupIsAsOldAsTheInterval) {
    constexpr std::optional<int> missing;
    const struct {
        int type;
        bool autoBackup;
        std::optional<int> interval; // "Backup Interval"; missing counts as weekly
        int daysAgo;                 // the newest listed backup
        bool shown;
    } cases[] = {
        {LocalFileDatabase, false, 1, 7, true},
        {LocalFileDatabase, false, 1, 6, false},
        {LocalFileDatabase, false, 0, 1, true},
        {LocalFileDatabase, false, 0, 0, false},
        {LocalFileDatabase, false, 2, 30, true},
        {LocalFileDatabase, false, 2, 29, false},
        {LocalFileDatabase, false, 5, 7, true}, // any other index is weekly
        {LocalFileDatabase, false, 5, 6, false},
        {LocalFileDatabase, false, missing, 7, true},
        {LocalFileDatabase, false, missing, 6, false},
        // The local server is left to the backup service while it is active,
        // a network server to its administrator; a file is always reminded.
        {LocalServerDatabase, false, 1, 40, true},
        {LocalServerDatabase, true, 1, 40, false},
        {NetworkServerDatabase, false, 1, 40, false},
        {LocalFileDatabase, true, 1, 40, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + ", auto " + std::to_string(c.autoBackup) + ", interval " +
                     (c.interval ? std::to_string(*c.interval) : "missing") + ", " + std::to_string(c.daysAgo) +
                     " days");
        // A fresh registry for each case, so backups and intervals of the case before cannot
        // count. It also hides the key SetUp made, which is why the type is written again.
        RegistryScope hives;
        SetInteger(HKEY_CURRENT_USER, DatabaseKey, "Type", c.type);
        if (c.interval)
            SetInteger(HKEY_CURRENT_USER, DatabaseKey, "Backup Interval", *c.interval);
        // For the weekly case of 6 days this entry is 11 days old. Were it taken instead of DB2,
        // the reminder would come where none is expected.
        AddBackup("DB1", c.daysAgo + 5);
        AddBackup("DB2", c.daysAgo); // the newest counts, whatever its place
        // The type is held twice, in the registry and in the running program, and both are set
        // alike.
        app->DatabaseType = c.type;
        app->AutoBackupActive = c.autoBackup;
        ReminderAnswer answer(false);
        app->CheckBackupReminder();
        ASSERT_EQ(answer.Shown.size(), c.shown ? 1u : 0u);
        if (c.shown) {
            EXPECT_EQ(answer.Shown[0].days, c.daysAgo);
            EXPECT_EQ(answer.Shown[0].numberText, std::to_string(c.daysAgo));
            // A missing interval opens the form on item 1, weekly. A stored index beyond the three
            // items, such as 5, also counts as weekly for the due day, but leaves no button
            // checked.
            const int expectedItem = c.interval ? *c.interval : 1;
            EXPECT_EQ(answer.Shown[0].checkedInterval, expectedItem <= 2 ? expectedItem : -1);
        }
        // Answered No with the interval left alone: nothing is written.
        EXPECT_EQ(GetInteger(HKEY_CURRENT_USER, DatabaseKey, "Backup Interval"), c.interval);
        // A listed backup gives the date to count from, so no prompt day is started.
        EXPECT_FALSE(GetInteger(HKEY_CURRENT_USER, DatabaseKey, "BackupPrompt"));
    }
    // The recorder is not cleared in the loop, so this covers all the cases: the reminder is a
    // form and not a message box.
    EXPECT_EQ(recorder->Count(), 0u);
}

TEST_F(BackupReminderTest, WithoutABackupTheFirstClosingStartsTheCountAndAWeekLaterItComes) {
    ReminderAnswer answer(false);
    // With neither a backup nor a prompt day there is nothing to count from. The call shows
    // nothing and stores today as the start.
    app->CheckBackupReminder();
    EXPECT_TRUE(answer.Shown.empty());
    EXPECT_EQ(GetInteger(HKEY_CURRENT_USER, DatabaseKey, "BackupPrompt"), TodayDayNumber());

    // A week on (the stored day moved back): shown with 7 days.
    SetInteger(HKEY_CURRENT_USER, DatabaseKey, "BackupPrompt", TodayDayNumber() - 7);
    app->CheckBackupReminder();
    ASSERT_EQ(answer.Shown.size(), 1u);
    EXPECT_EQ(answer.Shown[0].days, 7);
    // Showing the reminder must leave the stored day alone. Were it set to today, the count would
    // begin again and the next reminder would come a week later.
    EXPECT_EQ(GetInteger(HKEY_CURRENT_USER, DatabaseKey, "BackupPrompt"), TodayDayNumber() - 7);

    // A listed backup counts before it.
    AddBackup("DB1", 2);
    // The backup of 2 days ago is taken before the prompt day of 7 days ago, so nothing is due and
    // the number of forms shown stays at one.
    app->CheckBackupReminder();
    EXPECT_EQ(answer.Shown.size(), 1u);

    // A prompt day of another type is unreadable: today is written.
    RegistryScope hives;
    // The new registry scope lists no backup, so the prompt day is what counts. It is stored as a
    // string here, where an integer is expected.
    SetString(HKEY_CURRENT_USER, DatabaseKey, "BackupPrompt", "40000");
    app->CheckBackupReminder();
    EXPECT_EQ(answer.Shown.size(), 1u);
    EXPECT_EQ(GetInteger(HKEY_CURRENT_USER, DatabaseKey, "BackupPrompt"), TodayDayNumber());
}

TEST_F(BackupReminderTest, AScheduledBackupTheServiceDidNotMakeIsToldWithItsReasonAndOfferedAtOnce) {
    const std::string database = "/data/PRACTICE.FDB";
    const std::string reason = "the database was open in a program at the scheduled time";
    // Read once, so that all cases are worked out from the same day.
    const int today = TodayDayNumber();
    const struct {
        const char* what;
        const char* scheduledDatabase;
        int missedDay;     // the service's record; 0: the last one was made
        int lastAttempt;   // the service's last attempt ("LastAutoBackup")
        // The user's backup silences the message when it is later than the missed day: made today
        // against a miss of yesterday it does, made 3 days ago it does not.
        int ownBackupDays; // days since the user's own newest backup; -1: none
        bool told;
        // The promise to catch up today is expected only if the miss is of today and the last
        // attempt is not. Missed today with the last attempt yesterday waits; missed and attempted
        // today does not.
        bool waitsToday;
    } cases[] = {
        {"waiting today", "/data/PRACTICE.FDB", today, today - 1, -1, true, true},
        {"waiting today, never attempted before", "/data/PRACTICE.FDB", today, 0, -1, true, true},
        // Attempted today and failed: the service does not try again.
        {"failed today", "/data/PRACTICE.FDB", today, today, -1, true, false},
        {"not made yesterday", "/data/PRACTICE.FDB", today - 1, today - 2, 3, true, false},
        {"made", "/data/PRACTICE.FDB", 0, today, -1, false, false},
        {"another database's", "/data/OTHER.FDB", today, today - 1, -1, false, false},
        {"backed up by the user since", "/data/PRACTICE.FDB", today - 1, today - 2, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RegistryScope hives;
        SetInteger(HKEY_CURRENT_USER, DatabaseKey, "Type", LocalServerDatabase);
        // The service's record is machine-wide and names its database. It concerns this program
        // only if that is the database now open, which the case of OTHER.FDB checks.
        SetString(HKEY_LOCAL_MACHINE, AutoBackupKey, "Database", c.scheduledDatabase);
        SetInteger(HKEY_LOCAL_MACHINE, AutoBackupKey, "MissedAutoBackupDay", c.missedDay);
        SetString(HKEY_LOCAL_MACHINE, AutoBackupKey, "MissedAutoBackup", reason);
        SetInteger(HKEY_LOCAL_MACHINE, AutoBackupKey, "LastAutoBackup", c.lastAttempt);
        if (c.ownBackupDays >= 0)
            AddBackup("DB1", c.ownBackupDays);
        app->DatabaseType = LocalServerDatabase;
        app->AutoBackupActive = true;
        app->DatabasePath = database;
        recorder->Clear();
        // An answer is queued only where a box is expected; one left unused could answer the box
        // of a later case.
        if (c.told)
            recorder->QueueAnswer(IDNO);
        ReminderAnswer answer(false);
        app->CheckBackupReminder();
        EXPECT_TRUE(answer.Shown.empty()) << "the service backs this database up";
        ASSERT_EQ(recorder->Count(), c.told ? 1u : 0u);
        // Without a box there is no first element to read below.
        if (!c.told)
            continue;
        const win::RecordedMessageBox box = recorder->Boxes()[0];
        EXPECT_EQ(box.caption, "Database Backup");
        EXPECT_NE(box.text.find("The last scheduled automatic backup of the database " + database +
                                " was not made: " + reason + "."),
                  std::string::npos)
            << box.text;
        // Both directions are compared: the sentence must be there when the backup still waits,
        // and must be absent otherwise.
        EXPECT_EQ(box.text.find("as soon as the database is closed today") != std::string::npos, c.waitsToday);
        EXPECT_TRUE(answer.WizardTasks.empty()) << "answered No";
    }
    // Answered Yes, the backup is offered at once.
    SetString(HKEY_LOCAL_MACHINE, AutoBackupKey, "Database", database);
    // The registry of the last case is gone, so the record is written again into the fixture's
    // own. The program's type, path and active flag are still those set in the loop.
    SetInteger(HKEY_LOCAL_MACHINE, AutoBackupKey, "MissedAutoBackupDay", today);
    recorder->QueueAnswer(IDYES);
    ReminderAnswer answer(false);
    app->CheckBackupReminder();
    EXPECT_EQ(answer.WizardTasks, std::vector<int>{dtBackup});
}

TEST_F(BackupReminderTest, WithoutTheDatabaseKeyNothingIsShownOrWritten) {
    // An empty registry over the one SetUp filled, so the database key is missing.
    RegistryScope empty;
    ReminderAnswer answer(false);
    app->CheckBackupReminder();
    EXPECT_TRUE(answer.Shown.empty());
    // Without this rule the first closing would store today's prompt day and so create the key.
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, DatabaseKey));
}

TEST_F(BackupReminderTest, AnotherIntervalChosenIsStoredWhateverTheAnswer) {
    // With no backup and no stored interval, 10 days are past the weekly limit of 7, so the
    // reminder comes.
    SetInteger(HKEY_CURRENT_USER, DatabaseKey, "BackupPrompt", TodayDayNumber() - 10);
    {
        // Chooses Monthly and then presses No, so the choice must be stored without a backup being
        // made.
        ReminderAnswer monthly(false, 2);
        app->CheckBackupReminder();
        ASSERT_EQ(monthly.Shown.size(), 1u);
        EXPECT_EQ(monthly.Shown[0].checkedInterval, 1);
    }
    EXPECT_EQ(GetInteger(HKEY_CURRENT_USER, DatabaseKey, "Backup Interval"), 2);
    // Monthly now: 10 days is not due.
    {
        ReminderAnswer none(false);
        app->CheckBackupReminder();
        // The same 10 days lie below the 30 of the interval just stored.
        EXPECT_TRUE(none.Shown.empty());
    }
    // An index outside the items selects none; answered without a choice
    // it stays as it was.
    SetInteger(HKEY_CURRENT_USER, DatabaseKey, "Backup Interval", 5);
    {
        ReminderAnswer untouched(false);
        app->CheckBackupReminder();
        ASSERT_EQ(untouched.Shown.size(), 1u);
        EXPECT_EQ(untouched.Shown[0].checkedInterval, -1);
    }
    // No button was checked when the form closed, and that must not overwrite the stored index
    // with -1.
    EXPECT_EQ(GetInteger(HKEY_CURRENT_USER, DatabaseKey, "Backup Interval"), 5);
    {
        ReminderAnswer daily(false, 0);
        app->CheckBackupReminder();
    }
    EXPECT_EQ(GetInteger(HKEY_CURRENT_USER, DatabaseKey, "Backup Interval"), 0);
}

TEST_F(BackupReminderTest, YesOpensTheDatabaseWizardOnItsBackupAndNoLeavesItClosed) {
    SetInteger(HKEY_CURRENT_USER, DatabaseKey, "BackupPrompt", TodayDayNumber() - 7);
    {
        ReminderAnswer no(false);
        app->CheckBackupReminder();
        EXPECT_EQ(no.Shown.size(), 1u);
        EXPECT_TRUE(no.WizardTasks.empty());
    }
    {
        // Daily is chosen along with Yes, so one pass checks both the stored interval and the
        // wizard.
        ReminderAnswer yes(true, 0);
        app->CheckBackupReminder();
        EXPECT_EQ(yes.Shown.size(), 1u);
        EXPECT_EQ(yes.WizardTasks, std::vector<int>{dtBackup});
    }
    // The interval chosen before Yes is stored too.
    EXPECT_EQ(GetInteger(HKEY_CURRENT_USER, DatabaseKey, "Backup Interval"), 0);
    // The reminder comes again at the next closing: nothing counts as a backup.
    ReminderAnswer again(false);
    // The wizard was cancelled and no backup was listed. The prompt day is still 7 days back, more
    // than the daily interval now stored needs.
    app->CheckBackupReminder();
    EXPECT_EQ(again.Shown.size(), 1u);
}

// Whether `image` has a strongly red pixel inside `area`.
bool HasRedPixel(const QImage& image, const QRect& area) {
    // QRect's bottom and right are the last row and column inside it, hence the comparisons with
    // <=.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Red must be high and both other colours low, so black or grey text and a light
            // background do not match.
            if (c.red() > 180 && c.green() < 80 && c.blue() < 80)
                return true;
        }
    return false;
}

TEST(BackupReminderFormTest, ShowsItsTextsTheDaysInRedAndEndsWithYesOrNo) {
    docviewtest::EnsureQtApp();
    // Both answers go through the same checks, since the chosen interval has to come back with
    // either.
    for (const bool yes : {true, false}) {
        TBackupReminderForm form(nullptr);
        // Interval and Days are read when the form is shown, so they are set before ShowModal.
        // Interval 2 differs from the 1 a new form holds, which proves that the value is taken
        // over.
        form.Interval = 2;
        form.Days = 12;
        const TShellFormDriver previous = SetShellFormDriver([yes](TShellForm& shown) {
            auto& f = dynamic_cast<TBackupReminderForm&>(shown);
            EXPECT_EQ(f.GetCaption(), "Backup Reminder");
            EXPECT_EQ(f.DaysLabel->text(), "Days since the last backup:");
            EXPECT_EQ(f.QuestionLabel->text(), "Would you like to make a backup copy of the database now?");
            EXPECT_EQ(f.IntervalGroup->title(), "Reminders");
            EXPECT_EQ(f.IntervalButtons->button(0)->text(), "Daily");
            EXPECT_EQ(f.IntervalButtons->button(1)->text(), "Weekly");
            EXPECT_EQ(f.IntervalButtons->button(2)->text(), "Monthly");
            EXPECT_EQ(f.IntervalButtons->checkedId(), 2);
            EXPECT_EQ(f.YesButton->text(), "Yes");
            EXPECT_EQ(f.NoButton->text(), "No");
            EXPECT_EQ(f.NumberOfDays->text(), "12");
            EXPECT_EQ(f.NumberOfDays->font().pixelSize(), 25);
            EXPECT_EQ(f.NumberOfDays->font().family(), "Tahoma");
            // The number is drawn in red where its label lies, and nowhere
            // red in the question below.
            const QImage image = f.GetDialog()->grab().toImage();
            // A widget's geometry is given in its parent's coordinates. It fits the grabbed
            // picture as long as the labels lie directly on the dialog; moving them into a group
            // box would need a conversion.
            EXPECT_TRUE(HasRedPixel(image, f.NumberOfDays->geometry()));
            EXPECT_FALSE(HasRedPixel(image, f.QuestionLabel->geometry()));
            f.IntervalButtons->button(0)->click();
            (yes ? f.YesButton : f.NoButton)->click();
        });
        // The driver runs inside ShowModal and clicks Daily before the answer, so Interval must
        // have gone from 2 to 0 once the call returns.
        EXPECT_EQ(form.ShowModal(), yes ? IDYES : IDNO);
        SetShellFormDriver(previous);
        EXPECT_EQ(form.Interval, 0);
    }
}

TEST(BackupReminderFormTest, ClosedWithoutAnAnswerCountsAsNo) {
    docviewtest::EnsureQtApp();
    TBackupReminderForm form(nullptr);
    const TShellFormDriver previous = SetShellFormDriver([](TShellForm& shown) { shown.GetDialog()->reject(); });
    EXPECT_EQ(form.ShowModal(), IDNO);
    SetShellFormDriver(previous);
    // Untouched, the form keeps the interval it was made with, 1 for weekly.
    EXPECT_EQ(form.Interval, 1);
}

// ---- the backup manager ----------------------------------------------------

// A script in place of pkexec: writes its arguments, one a line, into
// "argv", says something as the manager does and ends with the code in
// the file "exit" (0 when there is none).
class FakeElevation {
public:
    // The script finds its folder from its own path, so "argv" and "exit" lie beside it. Quoting
    // "$@" keeps blanks inside an argument. With one argument a line, an argument holding a line
    // break would be read back as two.
    FakeElevation() {
        script_ = folder_.Path() / "elevate";
        // The stream is a temporary, closed at the end of the statement. Linux refuses to run a
        // file that is still open for writing.
        std::ofstream(script_) << "#!/bin/sh\n"
                                  "dir=$(dirname \"$0\")\n"
                                  "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$dir/argv\"\n"
                                  "echo 'The backup folder must be the full path of an existing folder.'\n"
                                  "code=0\n"
                                  "[ -f \"$dir/exit\" ] && code=$(cat \"$dir/exit\")\n"
                                  "[ \"$code\" = crash ] && kill -KILL $$\n"
                                  "exit \"$code\"\n";
        fs::permissions(script_, fs::perms::owner_all);
        // Held by pointer because the script's path is known only here. As the last member it is
        // destroyed first, so the variable is given up before the folder it points into.
        variable_ = std::make_unique<EnvironmentScope>(ElevationProgramVariable, script_.string());
    }

    // The code holds for all later runs until another is written, as the script reads the file
    // each time.
    void ExitWith(const std::string& code) { std::ofstream(folder_.Path() / "exit") << code; }

    // The recorded arguments; empty when it did not run.
    std::vector<std::string> Arguments() const {
        // Each run writes "argv" anew, so these are the arguments of the latest run and not of all
        // of them.
        std::vector<std::string> args;
        std::ifstream file(folder_.Path() / "argv");
        for (std::string line; std::getline(file, line);)
            args.push_back(line);
        return args;
    }
    void Forget() { fs::remove(folder_.Path() / "argv"); }

private:
    ScratchFolder folder_;
    fs::path script_;
    std::unique_ptr<EnvironmentScope> variable_;
};

// A folder holding an executable CalyraBackupManager (never run itself:
// the fake elevation only names it).
fs::path PlaceManager(const fs::path& folder) {
    const fs::path manager = folder / BackupManagerFileName;
    std::ofstream(manager) << "#!/bin/sh\nexit 0\n";
    // The search passes over a file that is not executable, so the permission is needed for the
    // manager to be found at all.
    fs::permissions(manager, fs::perms::owner_all);
    return manager;
}

class BackupManagerTest : public BackupReminderTest {
protected:
    // The base class comes first because it makes the program object whose folder is set here.
    void SetUp() override {
        BackupReminderTest::SetUp();
        manager = PlaceManager(programFolder.Path()).string();
        app->ProgramFolder = programFolder.Path().string();
        // What the running program's own folder holds comes first.
        expectedManager = FindBackupManager({ExecutableFolder(), app->ProgramFolder});
    }

    ScratchFolder programFolder;
    // In force for the whole of each test, so the real pkexec is not asked for rights.
    FakeElevation elevation;
    std::string manager;
    // Differs from manager if the test program's own folder holds a backup manager too, because
    // configuring looks there first.
    std::string expectedManager;
};

TEST_F(BackupManagerTest, ConfigurePassesTheScheduleAsSeparateArgumentsWithoutAShell) {
    app->AutoBackupActive = true;
    app->AutoBackupDay = 2;
    app->AutoBackupHour = 6;
    app->AutoBackupMinute = 0;
    app->MaxAutobackups = 10;
    // Blanks, quotes and a shell's specials arrive as they are.
    app->DatabasePath = "/data/My Clinic's \"main\" $HOME;ls.FDB";
    app->BackupLocation = "/data/Back up";
    app->ConfigureBackupService();
    // After the manager's path come the mode, 2 for configuring, then the active flag, day, hour,
    // minute, number of backups kept, database and backup folder. The order is fixed, since the
    // arguments carry no names.
    EXPECT_EQ(elevation.Arguments(),
              (std::vector<std::string>{expectedManager, "2", "1", "2", "6", "0", "10",
                                        "/data/My Clinic's \"main\" $HOME;ls.FDB", "/data/Back up"}));
    ASSERT_EQ(recorder->Count(), 1u);
    const win::RecordedMessageBox box = recorder->Boxes()[0];
    EXPECT_EQ(box.caption, BackupManagerCaption);
    EXPECT_EQ(box.text, "The automatic backup schedule is stored and the backup service started.");
    // Only the icon bits are compared; the box's other style bits are left open.
    EXPECT_EQ(box.type & MB_ICONMASK, MB_ICONINFORMATION);

    // Inactive, another day and time: the flag is 0.
    recorder->Clear();
    app->AutoBackupActive = false;
    app->AutoBackupDay = 8;
    app->AutoBackupHour = 23;
    app->AutoBackupMinute = 59;
    app->MaxAutobackups = 1;
    app->ConfigureBackupService();
    EXPECT_EQ(elevation.Arguments(),
              (std::vector<std::string>{expectedManager, "2", "0", "8", "23", "59", "1",
                                        "/data/My Clinic's \"main\" $HOME;ls.FDB", "/data/Back up"}));
    ASSERT_EQ(recorder->Count(), 1u);
    // An inactive schedule is still sent in full with mode 2; the flag 0 alone turns the message
    // from started to removed.
    EXPECT_EQ(recorder->Boxes()[0].text, "The automatic backup schedule is stored and the backup service removed.");
    // The schedule stays in the fields whatever the outcome.
    EXPECT_EQ(app->AutoBackupDay, 8);
}

TEST_F(BackupManagerTest, EachWayTheManagerEndsHasItsMessage) {
    const std::string said = "The backup folder must be the full path of an existing folder.";
    const struct {
        const char* code;
        const char* caption;
        const char* text;
        UINT icon;
        // 126 and 127 are pkexec's own codes for a dismissed and a refused request, so the manager
        // never ran. They get the other caption, and the output is left out although the script
        // prints it here as well.
        bool withOutput; // the manager's own words follow
    } cases[] = {
        {"1", BackupManagerCaption, "The backup manager could not change the backup service.", MB_ICONEXCLAMATION,
         true},
        {"2", BackupManagerCaption, "The backup manager refused the schedule it was given; nothing was changed.",
         MB_ICONEXCLAMATION, true},
        {"3", BackupManagerCaption, "The backup manager could not store the backup schedule.", MB_ICONEXCLAMATION,
         true},
        {"126", CantOpenBackupManagerCaption,
         "The backup manager was not started: the request for administrator rights was cancelled.",
         MB_ICONINFORMATION, false},
        {"127", CantOpenBackupManagerCaption,
         "The backup manager was not started: administrator rights were refused or could not be asked for.",
         MB_ICONINFORMATION, false},
        {"9", BackupManagerCaption, "The backup manager ended with the unexpected code 9.", MB_ICONEXCLAMATION,
         true},
        {"crash", BackupManagerCaption,
         "The backup manager ended abnormally. The backup service may be left as it was.", MB_ICONEXCLAMATION,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        recorder->Clear();
        elevation.ExitWith(c.code);
        // The counter runs on through the whole test program, so only the difference of one says
        // anything.
        const unsigned beeps = win::MessageBeepCount();
        app->ConfigureBackupService();
        ASSERT_EQ(recorder->Count(), 1u);
        const win::RecordedMessageBox box = recorder->Boxes()[0];
        EXPECT_EQ(box.caption, c.caption);
        // The manager's words follow after an empty line and without the line break that echo
        // adds.
        EXPECT_EQ(box.text, c.withOutput ? std::string(c.text) + "\n\n" + said : std::string(c.text));
        EXPECT_EQ(box.type & MB_ICONMASK, c.icon);
        EXPECT_EQ(win::MessageBeepCount(), beeps + 1);
    }
}

TEST_F(BackupManagerTest, RemoveRunsTheManagerOfTheGivenFolderWithModeOne) {
    RemoveBackupService(app->ProgramFolder);
    // Removal looks only in the folder it is given, hence manager and not expectedManager. Mode 1
    // takes no further arguments.
    EXPECT_EQ(elevation.Arguments(), (std::vector<std::string>{manager, "1"}));
    ASSERT_EQ(recorder->Count(), 1u);
    EXPECT_EQ(recorder->Boxes()[0].caption, BackupManagerCaption);
    EXPECT_EQ(recorder->Boxes()[0].text, "The automatic backup service is removed.");

    recorder->Clear();
    elevation.ExitWith("1");
    RemoveBackupService(app->ProgramFolder);
    ASSERT_EQ(recorder->Count(), 1u);
    EXPECT_EQ(recorder->Boxes()[0].text,
              "The backup manager could not change the backup service.\n\n"
              "The backup folder must be the full path of an existing folder.");
}

TEST_F(BackupManagerTest, AManagerThatCannotBeStartedIsReportedAndNothingRuns) {
    // No manager in the folders searched.
    ScratchFolder empty;
    BackupManagerRun run = RunBackupManager({empty.Path().string()}, RemoveModeArguments());
    EXPECT_EQ(run.Result, BackupManagerRun::NotFound);
    // The search comes before the request for rights: with no manager found, the elevation program
    // is not run.
    EXPECT_TRUE(elevation.Arguments().empty());
    BackupManagerReport report = DescribeBackupManagerRun(run, true, false);
    EXPECT_EQ(report.Caption, CantOpenBackupManagerCaption);
    EXPECT_EQ(report.Text, "The backup manager CalyraBackupManager was not found in " + empty.Path().string() + ".");

    // A file of that name that is not executable does not count.
    const fs::path plain = empty.Path() / BackupManagerFileName;
    std::ofstream(plain) << "not a program";
    // The folder searched first holds the plain file, so the search has to pass over it and go on
    // to the second folder.
    EXPECT_EQ(FindBackupManager({empty.Path().string(), programFolder.Path().string()}), manager);

    // No elevation program.
    {
        // Covers the script's variable within this block with a path where nothing exists, so the
        // manager is found but the start itself fails.
        EnvironmentScope none(ElevationProgramVariable, (empty.Path() / "no-pkexec").string());
        recorder->Clear();
        app->ConfigureBackupService();
        ASSERT_EQ(recorder->Count(), 1u);
        EXPECT_EQ(recorder->Boxes()[0].caption, CantOpenBackupManagerCaption);
        // Only the beginning is compared; the reason after the colon comes from the system and can
        // differ between machines.
        EXPECT_EQ(recorder->Boxes()[0].text.rfind(
                      "The program that asks for administrator rights (pkexec) could not be started: ", 0),
                  0u);
    }
    // Neither the missing manager nor the missing elevation program led to a run, so the script
    // has recorded nothing since the fixture was made.
    EXPECT_TRUE(elevation.Arguments().empty());
}

TEST_F(BackupManagerTest, AManagerStillRunningAtTheBoundIsLeftToFinish) {
    ScratchFolder gate;
    const fs::path open = gate.Path() / "open";
    const fs::path script = gate.Path() / "slow";
    // The wait also ends when the test's folder is gone, so that a manager
    // that had not yet seen the gate open does not outlive the test.
    std::ofstream(script) << "#!/bin/sh\nwhile [ ! -e '" << open.string() << "' ] && [ -d '" << gate.Path().string()
                          << "' ]; do sleep 0.05; done\n"
                          << "touch '" << (gate.Path() / "finished-").string() << "'$$\n";
    fs::permissions(script, fs::perms::owner_all);
    // Replaces the fixture's script with the slow one. Its process number in the name of the
    // "finished-" file keeps the two runs apart, so they can be counted.
    EnvironmentScope slow(ElevationProgramVariable, script.string());

    // The script cannot end before the file "open" exists, so the bound of 200 ms is reached
    // however fast the machine is.
    const BackupManagerRun run = RunBackupManager({app->ProgramFolder}, RemoveModeArguments(),
                                                  std::chrono::milliseconds(200));
    EXPECT_EQ(run.Result, BackupManagerRun::StillRunning);
    EXPECT_EQ(DescribeBackupManagerRun(run, true, false).Text,
              "The backup manager has not finished yet; it goes on by itself. Check the automatic backup again "
              "later.");
    // Not killed: let go, it finishes by itself, as the next one does.
    std::ofstream(open) << "";
    // The gate is open now, so this run ends within the usual bound and its exit is seen.
    const BackupManagerRun after = RunBackupManager({app->ProgramFolder}, RemoveModeArguments());
    EXPECT_EQ(after.Result, BackupManagerRun::Exited);
    auto finished = [&gate] {
        int count = 0;
        for (const auto& entry : fs::directory_iterator(gate.Path())) {
            count += entry.path().filename().string().rfind("finished-", 0) == 0 ? 1 : 0;
        }
        return count;
    };
    // Nobody waits for the first run any more, so its end is polled for. The steady clock is not
    // moved by changes of the system time, and the 30 seconds keep a run that never ends from
    // blocking the tests.
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (finished() < 2 && std::chrono::steady_clock::now() < bound) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // One file from the run that was left alone and one from the run after it. Had the first been
    // killed at the bound, there would be only one.
    EXPECT_EQ(finished(), 2);
}

} // namespace
