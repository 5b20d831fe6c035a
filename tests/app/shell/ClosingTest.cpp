// Closing the application, step by step: what a refusal leaves alone, the
// order of the closing steps, which recordings the end of the session
// keeps, and what the destructor lets go before the database is detached.

#include "app/shell/CALYRAApp.h"
#include "app/shell/RecoveredFiles.h"

#include "app/patients/BackupReminderForm.h"
#include "app/patients/DatabaseLists.h"
#include "app/patients/RegistryKey.h"
#include "app/settings/SettingsPaths.h"

#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "platform/owl/DocView.h"
#include "platform/owl/Frame.h"
#include "platform/vcl/IniFiles.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Mutex.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/docview/core/TestRecordings.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr UINT kMsgSendLinkHandle = 0x800D;

// What the closing application did, in the order it did it.
struct Step {
    WPARAM handle;          // the window handle sent to the linked program
    int storedStayOnTop;    // the stay-on-top switch in the settings store then
    bool realTimeTimerRuns; // whether the real-time timer still ran then
};

// The application, with the linked program's side of message 0x800D
// recorded as the closing sends it.
class ObservedApp : public CALYRAApp {
public:
    using CALYRAApp::CALYRAApp;

    static const OWL::TResponseTable<ObservedApp> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    LRESULT EvSendLinkHandle(WPARAM handle, LPARAM) {
        VCL::TRegistryIniFile store(SettingsKey, KEY_READ);
        Told.push_back({handle, store.ReadInteger("CALYRA", "Topmost", -1), RealTimeTimerId != 0});
        return 1;
    }

    std::vector<Step> Told;
};

const OWL::TResponseTable<ObservedApp> ObservedApp::ResponseTable{
    {&CALYRAApp::ResponseTable}, {OWL::OnMessage(kMsgSendLinkHandle, &ObservedApp::EvSendLinkHandle)}};

// A document that refuses to close while asked to.
class RefusingDocument : public OWL::TDocument {
public:
    bool Refuse = true;
    bool CanClose() override { return !Refuse; }
};

// A document that notes, as it goes, whether the database was still there.
class WatchingDocument : public OWL::TDocument {
public:
    WatchingDocument(const CALYRAApp& app, bool& databaseWasThere) : App(app), DatabaseWasThere(databaseWasThere) {}
    ~WatchingDocument() override { DatabaseWasThere = App.Database != nullptr; }

private:
    const CALYRAApp& App;
    bool& DatabaseWasThere;
};

int StoredStayOnTop(const std::string& settingsKey) {
    VCL::TRegistryIniFile store(settingsKey, KEY_READ);
    return store.ReadInteger("CALYRA", "Topmost", -1);
}

TEST(ClosingTest, ARefusalSavesNothingAndTellsNobodyAndTheNextCloseRunsEveryStep) {
    docviewtest::EnsureQtApp();
    shelltest::ProgramEnvironment environment("closing-refused");
    win::MessageBoxRecorder boxes;
    ObservedApp app(shelltest::Arguments());
    app.InitInstance();
    docviewtest::ProcessEvents(); // the start's own 0x800D
    app.Told.clear();
    const int storedBefore = StoredStayOnTop(app.SettingsKey);
    ASSERT_NE(storedBefore, 1);

    auto* document = new RefusingDocument;
    app.StayOnTop = true;
    app.Mode = 3; // a real-time mode runs
    app.StartRealTimeTimer(50);
    ASSERT_NE(app.RealTimeTimerId, 0u);

    // Refused: nothing saved, the linked program not told, the timer on.
    EXPECT_FALSE(app.CanClose());
    EXPECT_TRUE(app.Told.empty());
    EXPECT_EQ(StoredStayOnTop(app.SettingsKey), storedBefore);
    EXPECT_NE(app.RealTimeTimerId, 0u);

    // Asked again once the document agrees: every step, in order. The
    // linked program hears first (handle 0), before the settings are saved
    // and the real-time timer stops.
    document->Refuse = false;
    EXPECT_TRUE(app.CanClose());
    ASSERT_EQ(app.Told.size(), 1u);
    EXPECT_EQ(app.Told[0].handle, 0u);
    EXPECT_EQ(app.Told[0].storedStayOnTop, storedBefore);
    EXPECT_TRUE(app.Told[0].realTimeTimerRuns);
    EXPECT_EQ(StoredStayOnTop(app.SettingsKey), 1);
    EXPECT_EQ(app.RealTimeTimerId, 0u);
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST(ClosingTest, TheBackupReminderComesLastOnceTheSettingsAreStoredAndNotAfterARefusal) {
    docviewtest::EnsureQtApp();
    shelltest::ProgramEnvironment environment("closing-reminder");
    win::MessageBoxRecorder boxes;
    CALYRAApp app(shelltest::Arguments());
    app.InitInstance();
    app.DatabaseType = 2;
    calyra::RegistryKey::Create(HKEY_CURRENT_USER, calyra::DatabaseKey)
        .WriteInteger("BackupPrompt", calyra::TodayDayNumber() - 8);
    app.StayOnTop = true;

    std::vector<int> storedWhenReminded;
    const TShellFormDriver previous = SetShellFormDriver([&](TShellForm& shown) {
        storedWhenReminded.push_back(StoredStayOnTop(app.SettingsKey));
        dynamic_cast<TBackupReminderForm&>(shown).NoButton->click();
    });
    auto* document = new RefusingDocument;
    EXPECT_FALSE(app.CanClose());
    EXPECT_TRUE(storedWhenReminded.empty());
    document->Refuse = false;
    EXPECT_TRUE(app.CanClose());
    SetShellFormDriver(previous);
    EXPECT_EQ(storedWhenReminded, std::vector<int>{1});
}

TEST(ClosingTest, OutsideARealTimeModeTheTimerIsLeftToItsMode) {
    docviewtest::EnsureQtApp();
    shelltest::ProgramEnvironment environment("closing-review");
    win::MessageBoxRecorder boxes;
    CALYRAApp app(shelltest::Arguments());
    app.InitInstance();
    app.Mode = 2; // review mode: the live EMG monitor may run its timer
    app.StartRealTimeTimer(50);
    EXPECT_TRUE(app.CanClose());
    EXPECT_NE(app.RealTimeTimerId, 0u);
    app.StopRealTimeTimer();
}

TEST(ClosingTest, TheDocumentsGoBeforeTheDatabaseAndTheNextStartIsAFirstOne) {
    docviewtest::EnsureQtApp();
    shelltest::ProgramEnvironment environment("closing-destructor");
    win::MessageBoxRecorder boxes;
    bool databaseWasThere = false;
    {
        CALYRAApp app(shelltest::Arguments());
        app.InitInstance();
        app.ConnectDatabase();
        ASSERT_NE(app.Database, nullptr);
        new WatchingDocument(app, databaseWasThere);
        OWL::TMutex running("Calyra_App_Mutex");
        EXPECT_TRUE(running.AlreadyExisted());
        EXPECT_TRUE(app.CanClose());
    }
    EXPECT_TRUE(databaseWasThere);
    OWL::TMutex next("Calyra_App_Mutex");
    EXPECT_FALSE(next.AlreadyExisted());
}

// The recordings open when the session ends, and which of them are kept
// for the next start: only those the database does not hold (trace number
// 0), once they count as changed. A stored one is in the database, whether
// only an analysis of it changed (the automatic zoom's empty EMG summary)
// or its own comment.
TEST(ClosingTest, AtTheSessionsEndOnlyChangedRecordingsTheDatabaseDoesNotHoldAreKept) {
    docviewtest::EnsureQtApp();
    shelltest::ProgramEnvironment environment("closing-keep-unstored");
    win::MessageBoxRecorder boxes;
    CALYRAApp app(shelltest::Arguments());
    app.InitInstance();
    calyra::TakeUnreportedRecoveries();

    struct Case {
        const char* description;
        unsigned int traceNumber;
        bool ownChange;      // the recording itself changed (its comment)
        bool analysisChange; // an analysis of it changed
        bool kept;
    };
    const Case cases[] = {
        {"stored, analysis changed", 7, false, true, false},
        {"stored, comment changed", 8, true, true, false},
        {"stored, unchanged", 9, false, false, false},
        {"not stored, changed", 0, true, false, true},
        {"not stored, analysis changed", 0, false, true, true},
        {"not stored, unchanged", 0, false, false, false},
    };
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        auto* trace = new TDataDocument;
        trace->AttachData(docviewtest::MakeRecording().release());
        trace->GetData()->Description(c.description);
        trace->SetDatabaseTrace(nullptr, c.traceNumber);
        trace->SetDirty(c.ownChange);
        (new OWL::TDocument(trace))->SetDirty(c.analysisChange);
        if (c.kept) {
            expected.push_back(c.description);
        }
    }

    app.KeepUnsavedDocuments();
    std::vector<std::string> kept;
    for (const std::string& path : calyra::TakeUnreportedRecoveries()) {
        std::ifstream in(path, std::ios::binary);
        const RawDataFile recording(in);
        EXPECT_EQ(recording.FileStatus(), RawDataFile::StatusGood) << path;
        kept.push_back(recording.Description());
    }
    EXPECT_EQ(kept, expected);
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(calyra::RecoveredFolder())) {
        files += entry.path().extension() == ".TRC" ? 1 : 0;
    }
    EXPECT_EQ(files, expected.size());
}

TEST(ClosingTest, WithoutADatabaseTheDestructorStillCompletes) {
    docviewtest::EnsureQtApp();
    shelltest::ProgramEnvironment environment("closing-no-database");
    win::MessageBoxRecorder boxes;
    {
        CALYRAApp app(shelltest::Arguments());
        app.InitInstance();
        EXPECT_EQ(app.Database, nullptr); // the splash has not closed
        EXPECT_TRUE(app.CanClose());
    }
    OWL::TMutex next("Calyra_App_Mutex");
    EXPECT_FALSE(next.AlreadyExisted());
}

} // namespace
