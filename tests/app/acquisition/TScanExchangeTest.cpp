// The patient exchange as the started program does it: the user's say
// before an import, the imported patient selected, what is told when
// recordings were not stored, and a whole exchange asked for by the test
// partner program over the link.

#include "app/shell/CALYRAApp.h"

#include "app/acquisition/TScanLinkChannel.h"
#include "data/RawDataFile.h"
#include "database/FirebirdDatabase.h"
#include "database/PatientInfoFile.h"
#include "platform/win/FileTime.h"
#include "platform/win/MessageBox.h"
#include "tests/app/shell/StartedProgram.h"
#include "tests/docview/core/TestRecordings.h"
#include "tests/support/FileText.h"
#include "tests/support/ScratchFolder.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Imports and exports a patient in a started program with a patient database, and checks what was
// asked, stored and selected. ExchangeProgram starts with the patient of Current; HandOver writes
// a folder with the patient of Incoming and some recordings, which ImportPatientFromTScan then
// reads. The answer to the import's question is queued in a MessageBoxRecorder beforehand, since
// the question comes up inside the call. The last test goes the whole way through a partner
// process and is built only when CALYRA_TEST_PARTNER is defined.
PatientRecord Current() {
    PatientRecord patient;
    patient.FirstName = "Ann";
    patient.Initial = "B";
    patient.LastName = "Lee";
    patient.Sex = "F";
    patient.PatientId = "P-17";
    patient.SetBirthDate(1961, 3, 7);
    return patient;
}

PatientRecord Incoming() {
    PatientRecord patient;
    patient.FirstName = "Bo";
    // The literal is split after \xF1 and \xED because a hex escape takes in every hex digit that
    // follows: the e of "ez" and the final "a" would otherwise become part of the escape. The
    // bytes above 0x7F let the import test notice a name whose encoding was changed on the way.
    patient.LastName = "\xD1\xFA\xF1"
                       "ez Garc\xED"
                       "a";
    patient.Sex = "M";
    patient.PatientId = "NEW-9";
    patient.SetBirthDate(1970, 6, 5);
    return patient;
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the file is complete when the
    // function returns.
    std::ofstream(path, std::ios::binary) << bytes;
}

std::unique_ptr<RawDataFile> Recording(int minute) {
    docviewtest::RecordingOptions options;
    options.frames = 100;
    auto recording = docviewtest::MakeRecording(options);
    // FILETIME counts steps of 100 ns, so one minute is 600000000 of them, and the recordings for
    // minutes 40 and 41 lie 60 seconds apart.
    FILETIME time = win::UInt64ToFileTime(133602390000000000ULL +
                                          static_cast<std::uint64_t>(minute) * 600000000ULL);
    recording->SetTime(time);
    recording->EnableTScanData();
    return recording;
}

// The texts of the import's own boxes (selecting a patient may bring
// others, such as the missing acquisition board).
std::vector<std::string> ImportBoxes(const win::MessageBoxRecorder& boxes) {
    // Keeps the order in which the boxes came up, so entry 0 is the import's question and entry 1,
    // if there is one, the report that follows it.
    std::vector<std::string> texts;
    for (const win::RecordedMessageBox& box : boxes.Boxes()) {
        if (box.caption == "Patient Import") {
            texts.push_back(box.text);
        }
    }
    return texts;
}

struct ExchangeProgram : shelltest::StartedProgramWithPatient {
    explicit ExchangeProgram(const std::string& name)
        : StartedProgramWithPatient(name, Current()) {
        App.TScanLinkKind = 1;
    }

    // A folder the partner hands over: the incoming patient and `count`
    // recordings.
    fs::path HandOver(const std::string& name, int count) {
        const fs::path path = scratch.Path() / name;
        fs::create_directory(path);
        WriteFile(path / "PATINFO.CLY", PatientInfoFile::Format(Incoming()));
        // Each recording gets its own time and name: a count of 2 gives R0.TRC at minute 40 and
        // R1.TRC at minute 41.
        for (int i = 0; i < count; ++i) {
            docviewtest::WriteRecordingFile(*Recording(40 + i),
                                            path / ("R" + std::to_string(i) + ".TRC"));
        }
        return path;
    }

    int TraceCount(int patnum) {
        int count = 0;
        // Asks for the owner of each trace number from 1 to 49 and counts those of the patient.
        // That is enough for the few traces a test stores; a trace numbered 50 or higher would not
        // be counted.
        for (int number = 1; number < 50; ++number) {
            if (App.Database->GetPatnumFromTrace(number) == patnum) {
                ++count;
            }
        }
        return count;
    }

    calytest::ScratchFolder scratch;
};

TEST(TScanExchangeTest, AnImportIsCarriedOutOnlyWhenTheUserAgrees) {
    ExchangeProgram program("tscan-exchange-consent");
    const fs::path folder = program.HandOver("in", 2);
    const int current = program.App.CurrentPatient.PatNum;
    {
        // The block ends this recorder before the next one is made, so the boxes of the refused
        // import are not counted with those of the accepted one.
        win::MessageBoxRecorder boxes;
        boxes.QueueAnswer(IDNO);
        EXPECT_FALSE(program.App.ImportPatientFromTScan(folder.string()));
        ASSERT_EQ(ImportBoxes(boxes).size(), 1u);
        const std::string question = ImportBoxes(boxes)[0];
        const PatientRecord incoming = Incoming();
        EXPECT_NE(question.find(program.App.GetPatientDisplayName(&incoming)), std::string::npos)
            << question;
        EXPECT_NE(question.find("2 recording"), std::string::npos) << question;
        EXPECT_NE(question.find("will be added"), std::string::npos) << question;
    }
    // The caller owns the record that the search returns, and gets null when no patient has this
    // id. After a No, neither the database nor the selection may have changed.
    std::unique_ptr<PatientRecord> none(program.App.Database->FindPatientById("NEW-9"));
    EXPECT_FALSE(none);
    EXPECT_EQ(program.App.CurrentPatient.PatNum, current);

    win::MessageBoxRecorder boxes;
    boxes.QueueAnswer(IDYES);
    EXPECT_TRUE(program.App.ImportPatientFromTScan(folder.string()));
    EXPECT_EQ(ImportBoxes(boxes).size(), 1u);
    std::unique_ptr<PatientRecord> added(program.App.Database->FindPatientById("NEW-9"));
    ASSERT_TRUE(added);
    EXPECT_EQ(added->LastName, Incoming().LastName);
    EXPECT_EQ(program.App.CurrentPatient.PatNum, added->PatNum);
    EXPECT_EQ(program.TraceCount(added->PatNum), 2);
}

TEST(TScanExchangeTest, AnImportThatLeftRecordingsOutSaysWhichAndFails) {
    ExchangeProgram program("tscan-exchange-partial");
    const fs::path folder = program.HandOver("in", 1);
    // Named like a recording but without a recording's content, so the folder holds one file that
    // can be stored and one that cannot.
    WriteFile(folder / "BROKEN.TRC", "no recording");
    win::MessageBoxRecorder boxes;
    boxes.QueueAnswer(IDYES);
    // False does not mean that nothing was stored; a caller cannot take it as a sign that the
    // database is unchanged.
    EXPECT_FALSE(program.App.ImportPatientFromTScan(folder.string()));
    const std::vector<std::string> texts = ImportBoxes(boxes);
    ASSERT_EQ(texts.size(), 2u);
    const std::string told = texts[1];
    EXPECT_NE(told.find("1 recording(s) imported"), std::string::npos) << told;
    EXPECT_NE(told.find("BROKEN.TRC"), std::string::npos) << told;
    // The patient and the stored recording stay, and the patient is selected.
    std::unique_ptr<PatientRecord> added(program.App.Database->FindPatientById("NEW-9"));
    ASSERT_TRUE(added);
    EXPECT_EQ(program.App.CurrentPatient.PatNum, added->PatNum);
    EXPECT_EQ(program.TraceCount(added->PatNum), 1);
}

TEST(TScanExchangeTest, ExportNeedsASelectedPatient) {
    ExchangeProgram program("tscan-exchange-nopatient");
    const fs::path folder = program.scratch.Path() / "out";
    fs::create_directory(folder);
    // Only the flag is cleared and CurrentPatient still holds its data, so the flag alone decides.
    // The same call succeeds once the flag is set again, which rules out the folder as the reason
    // for the refusal.
    program.App.PatientSelected = false;
    EXPECT_FALSE(program.App.ExportPatientForTScan(folder.string(), false, ""));
    EXPECT_TRUE(fs::is_empty(folder));
    program.App.PatientSelected = true;
    EXPECT_TRUE(program.App.ExportPatientForTScan(folder.string(), false, ""));
    EXPECT_TRUE(fs::exists(folder / "PATINFO.CLY"));
}

#ifdef CALYRA_TEST_PARTNER
// The partner asks for the current patient in one folder and hands a new
// patient over in another; its log shows the results it was given.
TEST(TScanExchangeTest, ThePartnerExportsAndImportsAPatientOverTheLink) {
    ExchangeProgram program("tscan-exchange-partner");
    ASSERT_TRUE(program.App.TScanChannel);
    // Gives the current patient a recording to export; its name L1 comes back as the file L1.TRC.
    program.App.Database->StoreTrace(Recording(1).get(), program.App.CurrentPatient.PatNum, "L1",
                                     false, 0);
    const fs::path out = program.scratch.Path() / "out";
    fs::create_directory(out);
    const fs::path in = program.HandOver("in", 2);
    const fs::path script = program.scratch.Path() / "script.txt";
    const fs::path log = program.scratch.Path() / "partner.log";
    // The second export goes to the folder that the first one has just filled, so the expected
    // replies are 1, then 0, and 1 for the import.
    WriteFile(script, "export " + out.string() + "\n" +
                          "export-anonymous " + out.string() + " A-1\n" + // the folder is taken
                          "import " + in.string() + "\n" + "bye\n");

    win::MessageBoxRecorder boxes;
    boxes.QueueAnswer(IDYES);
    QProcess partner;
    partner.setProgram(CALYRA_TEST_PARTNER);
    partner.setArguments({QString("-h%1").arg(::getpid()), "--script=" + QString::fromStdString(script),
                          "--log=" + QString::fromStdString(log), "--max-time=30"});
    partner.start();
    ASSERT_TRUE(partner.waitForStarted());
    // Accepted before the event loop sees its connection.
    program.App.TScanChannel->SetExpectedPeer(static_cast<pid_t>(partner.processId()));
    // The program serves the link from this process's event loop, so the test has to run one while
    // the partner works; a blocking wait would leave its requests unanswered. The timer ends the
    // loop after 30 seconds, and the state check then fails instead of the test hanging.
    QEventLoop loop;
    QObject::connect(&partner, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    ASSERT_EQ(partner.state(), QProcess::NotRunning);
    EXPECT_EQ(partner.exitCode(), 0);

    const std::string received = calytest::ReadWholeFile(log);
    EXPECT_NE(received.find("reply Export-Patient 1"), std::string::npos) << received;
    EXPECT_NE(received.find("reply Export-Patient 0"), std::string::npos) << received;
    EXPECT_NE(received.find("reply Import-Patient 1"), std::string::npos) << received;
    // The id must still be P-17: the refused anonymous export, which carried A-1, must not have
    // written over the first export's file.
    const std::optional<PatientRecord> exported = PatientInfoFile::Parse(calytest::ReadWholeFile(out / "PATINFO.CLY"));
    ASSERT_TRUE(exported);
    EXPECT_EQ(exported->PatientId, "P-17");
    EXPECT_TRUE(fs::exists(out / "L1.TRC"));
    std::unique_ptr<PatientRecord> added(program.App.Database->FindPatientById("NEW-9"));
    ASSERT_TRUE(added);
    EXPECT_EQ(program.App.CurrentPatient.PatNum, added->PatNum);
    EXPECT_EQ(program.TraceCount(added->PatNum), 2);
}
#endif

} // namespace
