// Moving patients between databases: the export of chosen patients into a
// new database file, and the transfer engine behind the import, the local
// copy and sending local data after offline work. Each test has the
// program's current database (the fixture's) and a second database of its
// own.

#include "app/patients/ConfirmImportForm.h"
#include "app/patients/DatabaseLists.h"
#include "app/patients/DatabaseOperations.h"
#include "app/patients/PatientSelectForm.h"
#include "app/patients/PatientTransfer.h"
#include "app/shell/CALYRAApp.h"
#include "app/shell/ProgressForms.h"
#include "platform/owl/FileDialog.h"
#include "tests/app/patients/PatientFormsSupport.h"
#include "tests/app/shell/ErrorFormRecorder.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using patientstest::PatientFormsTest;

// Holds two open databases. The fixture's own one is the application's current database and the
// target of TransferIn; the other is the source. Both have the same schema but number their rows
// independently.
class PatientTransferTest : public PatientFormsTest {
protected:
    void SetUp() override {
        PatientFormsTest::SetUp();
        otherPath = folder->Path() / "other.fdb";
        // The second file is copied from the schema template, so it has the tables but no patients
        // until a test adds them.
        fs::copy_file(dbtest::SchemaTemplate(), otherPath);
        other = std::make_unique<FirebirdDatabase>("", otherPath.string(), dbtest::User,
                                                   dbtest::Password, dbtest::Charset);
        other->Connect();
        app = std::make_unique<CALYRAApp>(calyra::TProgramArguments{{"calyra"}, SW_SHOWNORMAL});
        app->DatabasePath = path.string();
        app->DatabaseUser = dbtest::User;
        app->DatabasePassword = dbtest::Password;
        app->DatabaseCharSet = dbtest::Charset;
        app->DatabaseServer.clear();
        app->DatabaseType = 2;
        app->Database = database.get();
    }
    // The application lets go of the fixture's database before it is destroyed. The second
    // connection is closed before the base tear-down, so nothing holds other.fdb open by then.
    void TearDown() override {
        app->Database = nullptr; // the fixture's object
        app.reset();
        other.reset();
        PatientFormsTest::TearDown();
    }

    // Runs `work` with the fixture's helpers pointed at the other database.
    void OnOther(const std::function<void()>& work) {
        // Helpers such as AddRow and QueryInt work on the member `database`, so swapping the two
        // owners redirects them. The objects themselves do not move, and app->Database still
        // points at the fixture's one. Calls must not be nested, since a second swap would lead
        // back to the first database.
        std::swap(database, other);
        try {
            work();
        } catch (...) {
            // Without this swap a throwing helper would leave the owners exchanged, and everything
            // after it, the tear-down included, would work on the wrong database.
            std::swap(database, other);
            throw;
        }
        std::swap(database, other);
    }
    // Queries on the other database.
    int64_t OtherInt(const std::string& sql) {
        int64_t value = 0;
        // OnOther returns nothing, so the result is carried out through the captured variable.
        OnOther([&] { value = QueryInt(sql); });
        return value;
    }
    std::string OtherText(const std::string& sql) {
        std::string value;
        OnOther([&] { value = QueryText(sql); });
        return value;
    }
    std::string OtherBlob(const std::string& sql) {
        std::string value;
        OnOther([&] { value = QueryBlob(sql); });
        return value;
    }

    // A trace with one EMG analysis and its summary row.
    void AddAnalysedTrace(int trace, int patnum, const std::string& traceId) {
        ExecuteWithBlob("insert into TRACE (TRACENUM, RECORDDATE, TRACEDATA, TRACEID, PATNUM) "
                        "values (" + std::to_string(trace) + ", '2011-03-07', ?, '" + traceId +
                            "', " + std::to_string(patnum) + ")",
                        "recording " + traceId);
        // The analysis number is ten times the trace number: traces 10 and 11 get analyses 100 and
        // 101, so distinct traces never share one. The rows are inserted from the trace down,
        // because each refers to the one before it.
        const std::string analysis = std::to_string(trace * 10);
        Execute("insert into ANALYSIS values (" + analysis + ", '2011-03-08', 'Clench', 'EMG', null, " +
                std::to_string(trace) + ")");
        Execute("insert into EMGSUMMARY values (" + analysis + ", 50, 1, 'R', " + analysis + ")");
    }
    void AddImage(int image, int patnum, const std::string& title) {
        ExecuteWithBlob("insert into IMAGE values (" + std::to_string(image) + ", 0, ?, null, '" +
                            title + "', " + std::to_string(patnum) + ")",
                        "picture " + title);
    }
    // The notes are put between quotes in the statement as they are, so the text must not contain
    // an apostrophe.
    void SetNotes(int patnum, const std::string& notes) {
        Execute("update PATIENT set PATNOTES = '" + notes + "' where PATNUM = " +
                std::to_string(patnum));
    }

    // The values in braces stand for patients, traces, summaries and images in that order. A
    // default Counts is all zeros and serves as "nothing was transferred".
    struct Counts {
        int patients = 0, traces = 0, summaries = 0, images = 0;
        bool operator==(const Counts&) const = default;
    };
    // A friend defined inside the fixture is still found for the nested Counts type by
    // argument-dependent lookup, so a failed comparison prints as, for example, 1/3/3/1.
    friend std::ostream& operator<<(std::ostream& out, const Counts& c) {
        return out << c.patients << "/" << c.traces << "/" << c.summaries << "/" << c.images;
    }
    // The other database transferred into the current one.
    std::pair<bool, Counts> TransferIn() {
        // The source comes first and the target second in the call. The engine reports its counts
        // through the four references, which start at zero here.
        Counts c;
        const bool ok = app->TransferPatients(other.get(), database.get(), c.patients, c.traces,
                                              c.summaries, c.images);
        return {ok, c};
    }

    // Kept apart from the connection, because several tests close `other` and let the application
    // open the file by its path.
    fs::path otherPath;
    std::unique_ptr<FirebirdDatabase> other;
    std::unique_ptr<CALYRAApp> app;
};

// ---- the export ----

class PatientExportTest : public PatientTransferTest {
protected:
    void SetUp() override {
        PatientTransferTest::SetUp();
        exportPath = folder->Path() / "export";
        // The driver reads chosenFile each time the dialog is shown, so a test can change the
        // answer after the set-up. An empty string stands for Cancel. The driver found here is
        // kept so that it can be put back.
        previousFileDriver = OWL::SetFileDialogDriver([this](OWL::TOpenSaveDialog& dialog) {
            if (chosenFile.empty()) {
                return IDCANCEL;
            }
            dialog.GetData().FileName = chosenFile;
            return IDOK;
        });
        chosenFile = exportPath.string();
    }
    // The installed driver captures this fixture, so it has to be replaced before the fixture goes
    // away.
    void TearDown() override {
        OWL::SetFileDialogDriver(previousFileDriver);
        PatientTransferTest::TearDown();
    }

    // The patient list answers with the rows (in last-name order) marked,
    // OK, or Cancel when `rows` is empty; `beforeOk` runs first. The
    // extended error forms shown are kept in errorForms.
    void ExportRows(std::vector<int> rows, const std::function<void()>& beforeOk = {}) {
        // The driver is set up before the command because the list is answered while
        // ExportPatients is still running. When the file dialog is cancelled or the chosen path is
        // refused, no list opens and the driver has nothing to do.
        PatientFormsTest::Driver driver([&](TShellForm& shown) {
            auto& list = dynamic_cast<TPatientSelectForm&>(shown);
            if (rows.empty()) {
                list.CancelButton->click();
                return;
            }
            IBO::TIB_Query& q = *list.PatientQuery;
            for (int row : rows) {
                // Rows count from zero in the order of the list, so with FillCurrent's patients
                // {0, 1} marks ADAMS and BAKER, and {0, 2} marks ADAMS and CLARK.
                q.SetSelected(q.BookmarkOf(row), true);
            }
            if (beforeOk) {
                // At this point the new export file already exists but has not been filled. Tests
                // use the moment to remove it or to change its schema.
                beforeOk();
            }
            list.OkButton->click();
        });
        const shelltest::ErrorFormRecorder errors;
        app->ExportPatients();
        // The recorder lives only as long as this call, so its forms are copied into the fixture
        // before it goes.
        errorForms = errors.Forms();
    }

    std::vector<shelltest::ErrorFormRecorder::Shown> errorForms;

    // The exported file, opened for checking.
    std::unique_ptr<FirebirdDatabase> OpenExport() {
        // Opens a connection that belongs to the caller. Tests assign it to `other`, which closes
        // the second database and makes OtherInt, OtherText and OtherBlob read the exported file.
        auto exported = std::make_unique<FirebirdDatabase>("", ExportedFile().string(), dbtest::User,
                                                           dbtest::Password, dbtest::Charset);
        exported->Connect();
        return exported;
    }
    // The dialog answers "export"; the program upper-cases the name and adds the extension, so
    // this is the file to look for.
    fs::path ExportedFile() const { return folder->Path() / "EXPORT.FDB"; }

    // Runs `statements` on the new export file, each committed, while the
    // patient list is open.
    void ChangeExportFile(const std::vector<std::string>& statements) {
        // A connection of its own, which ends with this function, so it is closed again before the
        // export goes on to use the file.
        FirebirdDatabase target("", ExportedFile().string(), dbtest::User, dbtest::Password,
                                dbtest::Charset);
        target.Connect();
        IBPP::Transaction tr = IBPP::TransactionFactory(target.GetDatabase());
        tr->Start();
        IBPP::Statement st = IBPP::StatementFactory(target.GetDatabase(), tr);
        for (const std::string& sql : statements) {
            st->ExecuteImmediate(sql);
            // A later statement may need what an earlier one made, as a trigger needs the
            // exception it raises. Each is committed on its own, and the retaining form keeps the
            // transaction open for the next one.
            tr->CommitRetain();
        }
        tr->Commit();
    }

    // Three patients: ADAMS with two analysed traces and two images (the
    // second is the picture), BAKER with nothing, CLARK with a trace.
    void FillCurrent() {
        // The last names are in alphabetical order, so the patients appear in the list as rows 0,
        // 1 and 2.
        AddRow(1, "ANN", "ADAMS", "1961-03-07", "F", "A-1");
        AddRow(2, "BOB", "BAKER");
        AddRow(3, "CY", "CLARK");
        AddAnalysedTrace(10, 1, "Visit 1");
        AddAnalysedTrace(11, 1, "Visit 2");
        AddAnalysedTrace(12, 3, "Visit 1");
        AddImage(20, 1, "Front");
        AddImage(21, 1, "Smile");
        // The picture is the second image, so a transfer that simply took a patient's first image
        // as the picture would fail the check for "Smile".
        Execute("update PATIENT set PATIMAGE = 21 where PATNUM = 1");
        SetNotes(1, "allergic to latex");
    }

    fs::path exportPath;
    std::string chosenFile;
    OWL::TFileDialogDriver previousFileDriver;
};

TEST(ExportDatabasePath, TheFileNameIsUpperCasedAndGetsTheDatabaseExtension) {
    // The folder part is left as it was, and an extension there does not count: /data.fdb/x still
    // gets .FDB. A name that has .fdb further inside, such as Practice.Fdb.old, is upper-cased but
    // gets no second extension.
    const std::pair<const char*, const char*> cases[] = {
        {"/data/practice", "/data/PRACTICE.FDB"},
        {"/data/practice.fdb", "/data/PRACTICE.FDB"},
        {"/data/Practice.Fdb.old", "/data/PRACTICE.FDB.OLD"},
        {"/data.fdb/x", "/data.fdb/X.FDB"},
        {"practice", "PRACTICE.FDB"},
    };
    for (const auto& [chosen, expected] : cases) {
        EXPECT_EQ(calyra::ExportDatabasePath(chosen), expected) << chosen;
    }
}

TEST_F(PatientExportTest, TheChosenPatientsGoWithTheirTracesAnalysesImagesAndPicture) {
    FillCurrent();
    ExportRows({0, 1}); // ADAMS and BAKER

    ASSERT_EQ(boxes->Boxes().size(), 1u);
    EXPECT_EQ(boxes->Boxes()[0].caption, "Patient Export Results");
    // Both traces, summaries and images belong to ADAMS. BAKER adds to the patient count alone,
    // and CLARK's trace is not counted because that row was not marked.
    EXPECT_EQ(boxes->Boxes()[0].text, "Patients Exported:  2\nTraces Exported:    2\n"
                                      "Summaries Exported: 2\nImages Exported: 2");
    ASSERT_TRUE(fs::exists(ExportedFile()));
    // What is remembered is the final file name with its extension, not the name typed in the
    // dialog.
    EXPECT_EQ(patientstest::GetString(HKEY_CURRENT_USER, calyra::DatabaseKey, "ExportPath"),
              ExportedFile().string());

    other = OpenExport();
    EXPECT_EQ(OtherInt("select count(*) from PATIENT"), 2);
    // The target may give the patients new numbers, so they are looked up by name instead of using
    // 1 and 2 from the source.
    const std::string adams =
        std::to_string(OtherInt("select PATNUM from PATIENT where LNAME = 'ADAMS'"));
    const std::string baker =
        std::to_string(OtherInt("select PATNUM from PATIENT where LNAME = 'BAKER'"));
    EXPECT_EQ(OtherText("select PATIENTID from PATIENT where PATNUM = " + adams), "A-1");
    EXPECT_EQ(OtherBlob("select PATNOTES from PATIENT where PATNUM = " + adams), "allergic to latex");
    EXPECT_EQ(OtherInt("select count(*) from TRACE where PATNUM = " + adams), 2);
    // Joining through TRACE checks that the analyses are attached to the copied traces and not
    // merely present.
    EXPECT_EQ(OtherInt("select count(*) from ANALYSIS a join TRACE t on a.TRACENUM = t.TRACENUM "
                       "where t.PATNUM = " + adams),
              2);
    EXPECT_EQ(OtherInt("select count(*) from IMAGE where PATNUM = " + adams), 2);
    // The picture is followed to its title, because the image has a new row in the target and
    // PATIMAGE must point at that one.
    EXPECT_EQ(OtherText("select i.IMAGETITLE from PATIENT p join IMAGE i on p.PATIMAGE = i.IMAGENUM "
                        "where p.PATNUM = " + adams),
              "Smile");
    // A patient with nothing is still exported, without a picture.
    EXPECT_EQ(OtherInt("select count(*) from TRACE where PATNUM = " + baker), 0);
    // A patient without a picture reads as 0 here.
    EXPECT_EQ(OtherInt("select PATIMAGE from PATIENT where PATNUM = " + baker), 0);
    EXPECT_EQ(OtherInt("select count(*) from PATIENT where LNAME = 'CLARK'"), 0);
}

TEST_F(PatientExportTest, NothingIsCreatedOrLeftBehindWhenTheExportDoesNotHappen) {
    FillCurrent();
    struct Case {
        const char* name;
        std::string chosen;   // the file dialog's answer (empty: Cancel)
        std::vector<int> rows; // the patient list's answer (empty: Cancel)
        std::vector<std::string> captions;
    };
    // The current database's own path in other letter case is the same file.
    std::string samePath = path.string();
    for (char& c : samePath) {
        // The cast is needed because toupper is undefined for negative values, which a plain char
        // can have for letters outside ASCII.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    // The three cases stop at different points: at the file dialog, at the patient list, and
    // between them, when the chosen file turns out to be the current database. Only the last one
    // tells the user anything.
    const Case cases[] = {
        {"file dialog cancelled", "", {0}, {}},
        {"patient list cancelled", exportPath.string(), {}, {}},
        {"the current database", samePath, {0}, {"Database Error"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes->Clear();
        chosenFile = c.chosen;
        ExportRows(c.rows);
        std::vector<std::string> captions;
        for (const auto& box : boxes->Boxes()) {
            captions.push_back(box.caption);
        }
        EXPECT_EQ(captions, c.captions);
        // For the cancelled patient list this means removal, since the file is already there while
        // the list is open.
        EXPECT_FALSE(fs::exists(ExportedFile()));
        EXPECT_FALSE(patientstest::GetString(HKEY_CURRENT_USER, calyra::DatabaseKey, "ExportPath"));
    }
    // Boxes are cleared at the start of each round, so the message of the last case is still there
    // after the loop.
    EXPECT_EQ(boxes->Boxes()[0].text, "Source and destination databases must be different.");
    EXPECT_EQ(QueryInt("select count(*) from PATIENT"), 3) << "the current database is untouched";
}

TEST_F(PatientExportTest, ATargetThatCannotBeOpenedIsReportedAndRemoved) {
    FillCurrent();
    // The new file goes away while the patient list is open.
    ExportRows({0}, [&] { fs::remove(ExportedFile()); });
    // A failed connection is shown in the extended error form, which has room for the engine's
    // details, so no plain message box is expected.
    EXPECT_TRUE(boxes->Boxes().empty());
    ASSERT_EQ(errorForms.size(), 1u);
    EXPECT_EQ(errorForms[0].caption, "Database Error");
    EXPECT_EQ(errorForms[0].message, "Unable to connect to the patient database " + ExportedFile().string());
    EXPECT_FALSE(errorForms[0].details.empty()) << "the engine's message";
    // Trying to connect to the missing file must not create it again.
    EXPECT_FALSE(fs::exists(ExportedFile()));
}

TEST_F(PatientExportTest, ATraceTheTargetRefusesIsReportedAndLeftOutWhole) {
    FillCurrent();
    // The target refuses every analysis once the list is open: each trace
    // fails with its analysis and must leave no trace row behind.
    ExportRows({0}, [&] {
        // Row 0 is ADAMS with two analysed traces. The trigger lets a TRACE row in and fails on
        // the analysis that follows, so the zero count below proves that the row already written
        // is taken back. The images do not depend on analyses and still arrive.
        ChangeExportFile({"create exception NO_ANALYSIS 'no analyses here'",
                          "create trigger REFUSE_ANALYSIS for ANALYSIS before insert as "
                          "begin exception NO_ANALYSIS; end"});
    });
    // The warning about what was left out comes first and the results second. The patient counts
    // as exported although both traces failed.
    ASSERT_EQ(boxes->Boxes().size(), 2u);
    EXPECT_EQ(boxes->Boxes()[0].caption, "Database Error");
    EXPECT_EQ(boxes->Boxes()[0].text, "Some traces or images could not be exported.");
    EXPECT_EQ(boxes->Boxes()[1].text, "Patients Exported:  1\nTraces Exported:    0\n"
                                      "Summaries Exported: 0\nImages Exported: 2");
    other = OpenExport();
    EXPECT_EQ(OtherInt("select count(*) from TRACE"), 0);
    EXPECT_EQ(OtherInt("select count(*) from EMGSUMMARY"), 0);
    EXPECT_EQ(OtherInt("select count(*) from IMAGE"), 2);
}

TEST_F(PatientExportTest, AnExportTheTargetCannotCommitIsUndoneWholeAndRemoved) {
    FillCurrent();
    ExportRows({0, 2}, [&] {
        // The trigger looks for rows in TRACE at commit time. The file has none while the trigger
        // is being created, so that commit passes; the export's own commit, with the traces of
        // ADAMS and CLARK written, is the one refused.
        ChangeExportFile({"create exception NO_COMMIT 'commit refused'",
                          "create trigger REFUSE_COMMIT on transaction commit as begin if "
                          "(exists(select * from TRACE)) then exception NO_COMMIT; end"});
    });
    ASSERT_EQ(boxes->Boxes().size(), 2u);
    EXPECT_EQ(boxes->Boxes()[0].caption, "Database Error");
    // Searching backwards from position 0 can match only at the start, so a result of 0 means that
    // the text begins with this sentence. The engine's own message follows it and is checked next.
    EXPECT_EQ(boxes->Boxes()[0].text.rfind(
                  "A database error ended the export; nothing was exported.\n\n", 0),
              0u)
        << boxes->Boxes()[0].text;
    EXPECT_NE(boxes->Boxes()[0].text.find("commit refused"), std::string::npos);
    // The rows had been written before the commit failed, so the counts must fall back to zero to
    // agree with what was kept.
    EXPECT_EQ(boxes->Boxes()[1].text, "Patients Exported:  0\nTraces Exported:    0\n"
                                      "Summaries Exported: 0\nImages Exported: 0");
    EXPECT_FALSE(fs::exists(ExportedFile()));
    EXPECT_FALSE(patientstest::GetString(HKEY_CURRENT_USER, calyra::DatabaseKey, "ExportPath"));
}

TEST_F(PatientExportTest, WithAPatientOpenTheCommandDoesNothing) {
    FillCurrent();
    app->Mode = CALYRAApp::mdReview;
    bool asked = false;
    // Replaces the fixture's driver for this test; the tear-down still puts back the one saved
    // before both. The command is called directly, because neither the dialog nor the patient list
    // should open.
    OWL::SetFileDialogDriver([&](OWL::TOpenSaveDialog&) {
        asked = true;
        return IDCANCEL;
    });
    app->ExportPatients();
    EXPECT_FALSE(asked);
    EXPECT_TRUE(boxes->Boxes().empty());
}

// ---- the transfer engine ----

TEST(MergedNotes, IncomingNotesAreAddedOnANewLineUnlessOneHoldsTheOther) {
    struct Case {
        const char *existing, *incoming, *merged;
    };
    // Each pair shows one outcome. AB contains A, so the longer text replaces it; A and B share
    // nothing and are joined with a line break; an empty side adds nothing. The last pair is the
    // result of an earlier merge, where B is found inside the existing notes.
    const Case cases[] = {
        {"A", "AB", "AB"},      {"A", "B", "A\r\nB"}, {"A", "", "A"},
        {"", "B", "B"},         {"A", "A", "A"},
        {"A\r\nB", "B", "A\r\nB"}, // a second transfer adds nothing again
    };
    for (const Case& c : cases) {
        EXPECT_EQ(calyra::MergedNotes(c.existing, c.incoming), c.merged)
            << c.existing << " + " << c.incoming;
    }
}

TEST_F(PatientTransferTest, PatientsAreMatchedByIdAndNameAndTheirTracesJoinThem) {
    // In the current database: LEE with an id, MOORE by name only.
    AddRow(1, "ANN", "LEE", "1961-03-07", "F", "P-1");
    // MOORE has no id in either database, so name, birth date and sex have to do the matching. The
    // patient numbers differ on purpose, 2 here and 8 there, so that they cannot serve as the key.
    AddRow(2, "BOB", "MOORE", "1950-01-01", "M");
    SetNotes(2, "first visit");
    OnOther([&] {
        AddRow(7, "ANN", "LEE", "1961-03-07", "F", "P-1");
        AddRow(8, "BOB", "MOORE", "1950-01-01", "M");
        SetNotes(8, "second visit");
        AddRow(9, "CY", "NEW", "1990-05-06", "M", "P-9");
        AddAnalysedTrace(70, 7, "Lee visit");
        AddAnalysedTrace(80, 8, "Moore visit");
        AddAnalysedTrace(90, 9, "New visit");
        AddImage(91, 9, "Smile");
        // PATIMAGE is set after the image is there, and the transfer has to translate 91 into the
        // number the image gets in the target.
        Execute("update PATIENT set PATIMAGE = 91 where PATNUM = 9");
    });
    // Certain matches and plainly new patients need no answer from the user, so any form that
    // opens fails the test.
    PatientFormsTest::Driver driver([](TShellForm&) { ADD_FAILURE() << "no question is asked"; });
    const auto [ok, counts] = TransferIn();
    EXPECT_TRUE(ok);
    // NEW is the one patient added. The three traces and their summaries are counted whether their
    // patient was matched or added, and the image belongs to NEW.
    EXPECT_EQ(counts, (Counts{1, 3, 3, 1}));
    EXPECT_EQ(QueryInt("select count(*) from PATIENT"), 3);
    EXPECT_EQ(QueryText("select TRACEID from TRACE where PATNUM = 1"), "Lee visit");
    EXPECT_EQ(QueryText("select TRACEID from TRACE where PATNUM = 2"), "Moore visit");
    // The notes of both sides differ, so they are joined with the existing ones first.
    EXPECT_EQ(QueryBlob("select PATNOTES from PATIENT where PATNUM = 2"), "first visit\r\nsecond visit");
    const std::string added = std::to_string(QueryInt("select PATNUM from PATIENT where LNAME = 'NEW'"));
    EXPECT_EQ(QueryText("select TRACEID from TRACE where PATNUM = " + added), "New visit");
    EXPECT_EQ(QueryText("select i.IMAGETITLE from PATIENT p join IMAGE i on p.PATIMAGE = i.IMAGENUM "
                        "where p.PATNUM = " + added),
              "Smile");

    // The same transfer again adds nothing and leaves the notes alone.
    const auto [again, secondCounts] = TransferIn();
    EXPECT_TRUE(again);
    // LEE, MOORE and NEW are all found this time, and their traces and the image are recognised as
    // present, so each count stays at zero.
    EXPECT_EQ(secondCounts, Counts{});
    EXPECT_EQ(QueryInt("select count(*) from PATIENT"), 3);
    EXPECT_EQ(QueryInt("select count(*) from TRACE"), 3);
    EXPECT_EQ(QueryInt("select count(*) from ANALYSIS"), 3);
    EXPECT_EQ(QueryInt("select count(*) from IMAGE"), 1);
    EXPECT_EQ(QueryBlob("select PATNOTES from PATIENT where PATNUM = 2"), "first visit\r\nsecond visit");
    // The source is as it was.
    EXPECT_EQ(OtherInt("select count(*) from PATIENT"), 3);
    // The notes are a blob, so they are cast to let the plain text query read them.
    EXPECT_EQ(OtherText("select cast(PATNOTES as varchar(40)) from PATIENT where PATNUM = 8"),
              "second visit");
}

TEST_F(PatientTransferTest, AResemblingPatientIsCopiedInsertedOrSkippedAsTheUserAnswers) {
    struct Case {
        const char* name;
        int answer;
        int patientsAdded;
        int leeTraces; // traces of the existing patient afterwards
        int totalPatients;
    };
    // The columns after the answer are patients added, traces under LEE, and patients in total.
    // Copy puts the trace under the existing patient; insert adds a second LEE, who gets the
    // trace; skip changes nothing.
    const Case cases[] = {
        {"copy", IDYES, 0, 1, 1},
        {"insert", IDRETRY, 1, 0, 2},
        {"skip", IDCANCEL, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share both databases, so each begins by emptying them, with dependent rows
        // removed before the patients they belong to.
        Execute("delete from TRACE");
        Execute("delete from PATIENT");
        AddRow(1, "ANN", "LEE", "1961-03-07", "F");
        OnOther([&] {
            Execute("delete from ANALYSIS");
            Execute("delete from TRACE");
            Execute("delete from PATIENT");
            // With no id on either side and the same name, the birth date is the one difference.
            // That is too little for a match and too much for an unrelated patient, so the user is
            // asked.
            AddRow(7, "ANN", "LEE", "1962-04-08", "F"); // another birth date
            AddTrace(70, 7, "Visit");
        });
        std::vector<std::string> messages;
        PatientFormsTest::Driver driver([&](TShellForm& shown) {
            auto& form = dynamic_cast<TConfirmImportForm&>(shown);
            messages.push_back(form.Message->text().toStdString());
            switch (c.answer) {
            case IDYES: form.CopyButtonClick(); break;
            case IDRETRY: form.AddButtonClick(); break;
            default: form.SkipButtonClick(); break;
            }
        });
        const auto [ok, counts] = TransferIn();
        EXPECT_TRUE(ok);
        // Comparing the whole list also checks that the question came exactly once.
        EXPECT_EQ(messages, std::vector<std::string>{"Patient information mis-match."});
        EXPECT_EQ(counts.patients, c.patientsAdded);
        EXPECT_EQ(counts.traces, c.answer == IDCANCEL ? 0 : 1);
        EXPECT_EQ(QueryInt("select count(*) from TRACE where PATNUM = 1"), c.leeTraces);
        EXPECT_EQ(QueryInt("select count(*) from PATIENT"), c.totalPatients);
    }
}

TEST_F(PatientTransferTest, InsertingAPatientWhoseIdIsTakenAsksAgain) {
    AddRow(1, "JOHN", "SMITH", "1961-03-07", "M", "ID-9");
    OnOther([&] { AddRow(7, "MARY", "JONES", "1970-01-02", "F", "ID-9"); });
    std::vector<std::string> messages;
    PatientFormsTest::Driver driver([&](TShellForm& shown) {
        auto& form = dynamic_cast<TConfirmImportForm&>(shown);
        messages.push_back(form.Message->text().toStdString());
        // The message is stored before this check, so a size of 2 means the form is open for the
        // second time. The first Insert leaves ID-9, which SMITH holds; the second goes through
        // with ID-10.
        if (messages.size() == 2) {
            form.SID->setText(QStringLiteral("ID-10"));
        }
        form.AddButtonClick();
    });
    const auto [ok, counts] = TransferIn();
    EXPECT_TRUE(ok);
    const std::string taken = "The new patient's ID has already been assigned to the patient below.";
    // The same message twice shows that the edited record is checked against the database again
    // after Insert, not accepted because the user has answered.
    EXPECT_EQ(messages, (std::vector<std::string>{taken, taken}));
    EXPECT_EQ(counts.patients, 1);
    EXPECT_EQ(QueryText("select LNAME from PATIENT where PATIENTID = 'ID-10'"), "JONES");
}

TEST_F(PatientTransferTest, CancelDuringTheTracesEndsBeforeTheImagesAndTheNextPatient) {
    AddRow(1, "ANN", "LEE", "1961-03-07", "F");
    OnOther([&] {
        AddRow(7, "ANN", "LEE", "1999-01-01", "F"); // resembles: the form comes
        AddTrace(70, 7, "Visit 1");
        AddTrace(71, 7, "Visit 2");
        AddImage(72, 7, "Smile");
        AddRow(8, "BOB", "LATER", "1970-01-01", "M");
    });
    PatientFormsTest::Driver driver([&](TShellForm& shown) {
        // The user presses Cancel on the progress form while answering.
        ASSERT_NE(calyra::ImportProgressForm, nullptr);
        // Cancel is pressed before the question is answered, yet it does not end the transfer at
        // once: the answer still counts, and the engine notices the request later, while it copies
        // the traces.
        calyra::ImportProgressForm->CancelClick();
        dynamic_cast<TConfirmImportForm&>(shown).CopyButtonClick();
    });
    const auto [ok, counts] = TransferIn();
    EXPECT_TRUE(ok) << "a cancelled transfer is no failure";
    // Copy adds no patient. The first of the two traces is finished before the engine stops, so
    // one trace is counted, and neither the image nor LATER is reached.
    EXPECT_EQ(counts, (Counts{0, 1, 0, 0}));
    EXPECT_EQ(QueryInt("select count(*) from IMAGE"), 0);
    EXPECT_EQ(QueryInt("select count(*) from PATIENT where LNAME = 'LATER'"), 0);
    EXPECT_EQ(QueryInt("select count(*) from TRACE where PATNUM = 1"), 1)
        << "what was copied before Cancel stays";
    EXPECT_EQ(calyra::ImportProgressForm, nullptr) << "the progress form is gone";
}

TEST_F(PatientTransferTest, ADatabaseErrorLateInTheTransferUndoesAllOfIt) {
    // The target has a patient the transfer merges notes and a trace into;
    // patients 8 and 9 are new to it.
    AddRow(1, "ANN", "LEE", "1961-03-07", "F", "P-1");
    SetNotes(1, "first visit");
    OnOther([&] {
        AddRow(7, "ANN", "LEE", "1961-03-07", "F", "P-1");
        SetNotes(7, "second visit");
        AddAnalysedTrace(70, 7, "Lee visit");
        AddRow(8, "BOB", "NEW", "1950-01-01", "M");
        AddAnalysedTrace(80, 8, "New visit");
        AddImage(81, 8, "Smile");
        AddRow(9, "CY", "LAST", "1990-05-06", "M");
    });
    struct Case {
        const char* name;
        // breakIt makes one side fail and mendIt takes exactly that change back, so that both
        // cases and the final transfer can run on the same two databases.
        std::function<void()> breakIt, mendIt;
    };
    const Case cases[] = {
        {"the source fails at its last patient",
         [&] {
             OnOther(
                 [&] { Execute("alter table PATIENT add BROKEN computed by (1 / (PATNUM - 9))"); });
         },
         [&] { OnOther([&] { Execute("alter table PATIENT drop BROKEN"); }); }},
        {"the target refuses the commit",
         [&] {
             Execute("create exception NO_COMMIT 'commit refused'");
             // The trigger refuses a commit once LAST is in the target. That patient comes last in
             // the source, so the failure falls after everything has been written. While the
             // trigger is created or dropped, LAST is not there and the commit passes.
             Execute("create trigger REFUSE_COMMIT on transaction commit as begin if (exists("
                     "select * from PATIENT where LNAME = 'LAST')) then exception NO_COMMIT; end");
         },
         [&] {
             // The trigger uses the exception, so it has to be dropped first.
             Execute("drop trigger REFUSE_COMMIT");
             Execute("drop exception NO_COMMIT");
         }},
    };
    const char* const tables[] = {"PATIENT", "TRACE", "ANALYSIS", "EMGSUMMARY", "IMAGE"};
    const auto rowCounts = [&] {
        std::vector<int64_t> counts;
        for (const char* table : tables) {
            counts.push_back(QueryInt(std::string("select count(*) from ") + table));
        }
        return counts;
    };
    // A step of 0 reads the generator without advancing it, and RDB$DATABASE is the system table
    // with a single row.
    const std::string patientNumbers = "select gen_id(PATNUM_GEN, 0) from RDB$DATABASE";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes->Clear();
        c.breakIt();
        // Counted after breakIt and before the transfer, so that the comparison afterwards covers
        // the transfer alone.
        const auto before = rowCounts();
        const int64_t numbersBefore = QueryInt(patientNumbers);

        const auto [ok, counts] = TransferIn();
        EXPECT_FALSE(ok);
        // Rows had been copied before the error, but after the rollback the target has none of
        // them, so the counts must be zero as well.
        EXPECT_EQ(counts, Counts{}) << "the counts say what is in the target";
        ASSERT_EQ(boxes->Boxes().size(), 1u);
        EXPECT_EQ(boxes->Boxes()[0].caption, "Database Import Error");
        EXPECT_EQ(boxes->Boxes()[0].text.rfind(
                      "A database error ended the transfer; nothing was transferred.\n\n", 0),
                  0u)
            << boxes->Boxes()[0].text;
        // The new patients were written before the error, and undone.
        EXPECT_GT(QueryInt(patientNumbers), numbersBefore);
        EXPECT_EQ(rowCounts(), before);
        // LEE's notes had been merged with "second visit" by then. Row counts cannot show a change
        // inside a row, so the text is checked separately.
        EXPECT_EQ(QueryBlob("select PATNOTES from PATIENT where PATNUM = 1"), "first visit");
        EXPECT_EQ(calyra::ImportProgressForm, nullptr);
        c.mendIt();
    }
    // Mended, the same transfer goes through.
    const auto [ok, counts] = TransferIn();
    EXPECT_TRUE(ok);
    // NEW and LAST are added, the traces of LEE and NEW arrive with their summaries, and the one
    // image is NEW's. Leftovers from the failed attempts would have lowered these numbers.
    EXPECT_EQ(counts, (Counts{2, 2, 2, 1}));
    EXPECT_EQ(OtherInt("select count(*) from PATIENT"), 3) << "the source is as it was";
}

TEST_F(PatientTransferTest, WithoutADatabaseNothingIsTouched) {
    app->Database = nullptr;
    int patients = 0, traces = 0, summaries = 0, images = 0;
    // A missing target and a missing source are tried in turn; both must return false without a
    // message.
    EXPECT_FALSE(app->TransferPatients(other.get(), nullptr, patients, traces, summaries, images));
    EXPECT_FALSE(app->TransferPatients(nullptr, other.get(), patients, traces, summaries, images));
    EXPECT_FALSE(app->ImportDatabase(otherPath.string()));
    EXPECT_FALSE(app->SendLocalData(otherPath.string()));
    // This is the type under which the copy works in the last test, so here it is the missing
    // database that stops it, before any file is created.
    app->DatabaseType = 1;
    const fs::path local = folder->Path() / "local.fdb";
    app->CopyToLocalDatabase(local.string());
    EXPECT_FALSE(fs::exists(local));
    EXPECT_TRUE(boxes->Boxes().empty());
}

TEST_F(PatientTransferTest, TheImportBringsAnotherFileInOnceAndRemembersIt) {
    OnOther([&] {
        AddRow(7, "ANN", "LEE", "1961-03-07", "F", "P-1");
        AddAnalysedTrace(70, 7, "Visit");
    });
    other.reset(); // the import opens the file itself
    // Both imports read the same file. The second finds the patient and the trace already in place
    // and still reports success, with zeros for all four counts.
    EXPECT_TRUE(app->ImportDatabase(otherPath.string()));
    EXPECT_TRUE(app->ImportDatabase(otherPath.string()));
    ASSERT_EQ(boxes->Boxes().size(), 2u);
    EXPECT_EQ(boxes->Boxes()[0].caption, "Database Import Results");
    EXPECT_EQ(boxes->Boxes()[0].text, "New Patients Added: 1\nNew Traces Added:   1\n"
                                      "New Summaries Added: 1\nNew Images Added:     0");
    EXPECT_EQ(boxes->Boxes()[1].text, "New Patients Added: 0\nNew Traces Added:   0\n"
                                      "New Summaries Added: 0\nNew Images Added:     0");
    EXPECT_EQ(QueryInt("select count(*) from TRACE"), 1);
    EXPECT_EQ(patientstest::GetString(HKEY_CURRENT_USER, calyra::DatabaseKey, "ImportPath"),
              otherPath.string());
}

TEST_F(PatientTransferTest, TheImportRefusesTheCurrentFileAndFilesItCannotUse) {
    const fs::path bare = folder->Path() / "bare.fdb";
    // The bare template can be opened as a database, but its version reads as 0.0, so the import
    // gets past the connection and stops at the version check.
    fs::copy_file(dbtest::BareTemplate(), bare);
    std::string samePath = path.string();
    // Changing the case of the last character is enough to make the strings differ, while the
    // program must still see the same file.
    samePath.back() = static_cast<char>(std::toupper(static_cast<unsigned char>(samePath.back())));
    struct Case {
        std::string path, caption, text;
    };
    const Case cases[] = {
        {samePath, "Database Error", "Source and destination databases must be different."},
        {(folder->Path() / "missing.fdb").string(), "Error Importing Database",
         "Unable to connect to the patient database " + (folder->Path() / "missing.fdb").string()},
        {bare.string(), "Error Importing Database", "Wrong database version (0.0)."},
    };
    for (const Case& c : cases) {
        boxes->Clear();
        EXPECT_FALSE(app->ImportDatabase(c.path)) << c.path;
        ASSERT_EQ(boxes->Boxes().size(), 1u) << c.path;
        EXPECT_EQ(boxes->Boxes()[0].caption, c.caption);
        EXPECT_EQ(boxes->Boxes()[0].text, c.text);
    }
    // The path is remembered only by an import that succeeded, so three refusals leave no entry.
    EXPECT_FALSE(patientstest::GetString(HKEY_CURRENT_USER, calyra::DatabaseKey, "ImportPath"));
}

TEST_F(PatientTransferTest, LocalDataIsSentToTheNetworkDatabaseAfterOfflineWork) {
    // The current database plays the network database; the other file is
    // the local database the offline work went into.
    AddRow(1, "ANN", "LEE", "1961-03-07", "F", "P-1");
    OnOther([&] {
        // The number differs from the one in the network database, so the offline trace finds its
        // patient through the id P-1.
        AddRow(7, "ANN", "LEE", "1961-03-07", "F", "P-1");
        AddTrace(70, 7, "Offline visit");
        AddRow(8, "NEW", "PATIENT", "2001-01-01", "M");
        AddTrace(80, 8, "First visit");
    });
    // Closed here because SendLocalData is given the path and opens the local file itself.
    other.reset();
    EXPECT_TRUE(app->SendLocalData(otherPath.string()));
    ASSERT_EQ(boxes->Boxes().size(), 1u);
    EXPECT_EQ(boxes->Boxes()[0].caption, "Patient Export Results");
    // LEE is already known and is not counted as a patient, but both traces are new. Plain traces
    // without an analysis bring no summaries.
    EXPECT_EQ(boxes->Boxes()[0].text, "Patients Exported:  1\nTraces Exported:    2\n"
                                      "Summaries Exported: 0\nImages Exported: 0");
    EXPECT_EQ(QueryText("select TRACEID from TRACE where PATNUM = 1"), "Offline visit");

    boxes->Clear();
    const std::string missing = (folder->Path() / "missing.fdb").string();
    // A failure here has its own caption, Error Exporting Database, although the transfer writes
    // into the current database just as an import does.
    EXPECT_FALSE(app->SendLocalData(missing));
    ASSERT_EQ(boxes->Boxes().size(), 1u);
    EXPECT_EQ(boxes->Boxes()[0].caption, "Error Exporting Database");
    EXPECT_EQ(boxes->Boxes()[0].text, "Unable to connect to the patient database " + missing);
}

TEST_F(PatientTransferTest, TheNetworkDatabaseIsCopiedIntoANewLocalFile) {
    AddRow(1, "ANN", "LEE", "1961-03-07", "F", "P-1");
    AddTrace(900, 1, "Visit");
    app->DatabaseType = 1; // the current database plays the network database
    const fs::path local = folder->Path() / "LOCAL.FDB";
    // Offline is tried first, while the local file does not exist yet, so that its absence
    // afterwards shows the command did nothing.
    app->Offline = true;
    app->CopyToLocalDatabase(local.string());
    EXPECT_FALSE(fs::exists(local)) << "offline there is nothing to copy from";
    app->Offline = false;
    app->CopyToLocalDatabase(local.string());
    ASSERT_EQ(boxes->Boxes().size(), 1u);
    EXPECT_EQ(boxes->Boxes()[0].caption, "Database Copy Results");
    EXPECT_EQ(boxes->Boxes()[0].text, "New Patients Added: 1\nNew Traces Added:   1\n"
                                      "New Summaries Added: 0\nNew Images Added:     0");
    // The copy is opened through a connection of its own, so the checks read what was written to
    // the file and not the application's state.
    FirebirdDatabase copy("", local.string(), dbtest::User, dbtest::Password, dbtest::Charset);
    copy.Connect();
    // The lookup hands over a new record that the caller must delete, so it goes straight into a
    // unique_ptr; null would mean that the patient was not found.
    std::unique_ptr<PatientRecord> lee(copy.FindPatientById("P-1"));
    ASSERT_TRUE(lee);
    EXPECT_EQ(lee->LastName, "LEE");
    // The trace is looked up under the patient number read from the copy, since the new file may
    // number its patients differently. A result above zero is the number of the trace found.
    EXPECT_GT(copy.FindTrace(lee->PatNum, "Visit"), 0);
}

} // namespace
