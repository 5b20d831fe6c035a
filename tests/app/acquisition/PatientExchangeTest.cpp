// Export and import of a patient with its recordings through a folder
// shared with an occlusion program, on a fresh database: what lands in the
// folder, what lands in the database, what is refused and what is
// reported.

#include "app/acquisition/ExchangeFolder.h"
#include "app/acquisition/PatientExchange.h"
#include "data/RawDataFile.h"
#include "database/PatientInfoFile.h"
#include "platform/win/FileTime.h"
#include "tests/database/DatabaseFixture.h"
#include "tests/docview/core/TestRecordings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

using namespace calyra;

// 2024-05-14 09:30 UTC and later minutes.
std::uint64_t StartTime(int minute) {
    // FILETIME counts ticks of 100 nanoseconds, so 600,000,000 of them make one minute:
    // StartTime(2) is 1,200,000,000 ticks after StartTime(0).
    return 133602390000000000ULL + static_cast<std::uint64_t>(minute) * 600000000ULL;
}

// With equal flags, two recordings made here differ in their start time alone, so `minute` serves
// as a recording's identity: the same minute gives a duplicate, another minute a new recording.
// The flags decide which link kinds export it; with both false, kind 0 takes it and kinds 1 and 2
// do not.
std::unique_ptr<RawDataFile> Recording(int minute, bool tscan = false, bool matscan = false) {
    docviewtest::RecordingOptions options;
    options.frames = 100;
    auto recording = docviewtest::MakeRecording(options);
    FILETIME time = win::UInt64ToFileTime(StartTime(minute));
    recording->SetTime(time);
    if (tscan) {
        recording->EnableTScanData();
    }
    if (matscan) {
        recording->EnableMatScanData();
    }
    return recording;
}

// A file that cannot be opened reads as an empty string, not as an error. Binary mode keeps the
// bytes as they are on disk.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The stream is a temporary, so it is flushed and closed at the end of the statement and the bytes
// are on disk before the caller's next step. An existing file is replaced.
void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The assertion is fatal to this helper alone: on a failed write the helper returns, the test is
// marked failed, and its remaining lines still run.
void WriteRecording(const fs::path& path, int minute) {
    ASSERT_TRUE(docviewtest::WriteRecordingFile(*Recording(minute), path));
}

// Reads the recording back through TExchangeFolder, as the import side would, so the parent folder
// must be one that it can open. An unreadable recording gives 0, which no StartTime of the tests
// equals.
std::uint64_t FileStartTime(const fs::path& path) {
    std::optional<TExchangeFolder> folder = TExchangeFolder::Open(path.parent_path());
    std::unique_ptr<RawDataFile> read = folder->ReadRecording(path.filename());
    if (!read) {
        return 0;
    }
    FILETIME time{};
    read->GetTime(time);
    return win::FileTimeToUInt64(time);
}

class PatientExchangeTest : public dbtest::DatabaseTest {
protected:
    // The base set-up comes first because it provides the temporary folder and the database used
    // below. The patient is inserted last, once its fields are filled, and keeps the number the
    // database gave it; Store and the counts rely on that number.
    void SetUp() override {
        DatabaseTest::SetUp();
        exchange = folder->Path() / "exchange";
        fs::create_directory(exchange);
        patient.FirstName = "Ann";
        patient.Initial = "B";
        patient.LastName = "Lee";
        patient.Sex = "F";
        patient.PatientId = "P-17";
        patient.UserDefined = "chart 9";
        patient.SetBirthDate(1961, 3, 7);
        patient.PatNum = database->InsertPatient(&patient);
        ASSERT_GT(patient.PatNum, 0);
    }

    // A `patnum` of 0 stands for the fixture's patient. The recording is lent to StoreTrace by raw
    // pointer and freed when this helper returns.
    int Store(const char* id, std::unique_ptr<RawDataFile> recording, int patnum = 0) {
        return database->StoreTrace(recording.get(), patnum ? patnum : patient.PatNum, id, false, 0);
    }

    int TraceCount(int patnum) {
        return static_cast<int>(
            QueryInt("select count(*) from TRACE where PATNUM = " + std::to_string(patnum)));
    }

    // Clears the message first, so that the text a failed assertion prints belongs to this export
    // and not to an earlier one in the same test. The record handed over is the one in memory, so
    // a test can change a name without updating the database.
    bool Export(int kind, bool anonymise = false, const std::string& alias = "") {
        failure.clear();
        return ExportPatient(*database, kind, patient, exchange.string(), anonymise, alias, failure);
    }

    // Runs both halves of an import in one go. A plan that failed may be passed on too: the report
    // then has PatNum 0 and a Failure text. Tests that look at the plan itself call the two
    // functions separately.
    TImportReport Import(const fs::path& from) {
        TImportPlan plan = PlanImport(*database, from.string());
        return CarryOutImport(*database, plan);
    }

    // A subfolder of the fixture's temporary folder, which leaves room beside it for files that an
    // export or import must not touch.
    fs::path exchange;
    PatientRecord patient;
    std::string failure;
};

// Kind 1 takes the two recordings with T-Scan data and leaves out M1 and E1. The trace "T1" gains
// the extension, while "T2.TRC" already has it and does not get a second one.
TEST_F(PatientExchangeTest, ExportWritesThePatientAndThePartnersRecordings) {
    Store("T1", Recording(0, true));
    Store("T2.TRC", Recording(1, true));
    Store("M1", Recording(2, false, true));
    Store("E1", Recording(3));

    ASSERT_TRUE(Export(1)) << failure;
    const std::optional<PatientRecord> written =
        PatientInfoFile::Parse(ReadFile(exchange / "PATINFO.CLY"));
    ASSERT_TRUE(written.has_value());
    EXPECT_TRUE(*written == patient);
    std::set<std::string> files;
    for (const auto& entry : fs::directory_iterator(exchange)) {
        files.insert(entry.path().filename());
    }
    EXPECT_EQ(files, (std::set<std::string>{"PATINFO.CLY", "T1.TRC", "T2.TRC"}));
    EXPECT_EQ(FileStartTime(exchange / "T1.TRC"), StartTime(0));
    // The recordings never carry the name, anonymised or not.
    std::optional<TExchangeFolder> opened = TExchangeFolder::Open(exchange);
    // The 24 characters are a fixed width and not the length of "Ann B Lee". In an anonymised
    // PATINFO.CLY, by contrast, each name keeps its own length.
    EXPECT_STREQ(opened->ReadRecording("T2.TRC")->PatientName(), std::string(24, 'X').c_str());
    // Private to the user.
    struct stat info {};
    ASSERT_EQ(::stat((exchange / "T1.TRC").c_str(), &info), 0);
    // The mask drops the file type bits of st_mode and leaves the permissions: read and write for
    // the owner, nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(PatientExchangeTest, ExportOfEachLinkKindTakesItsOwnTraces) {
    Store("T1", Recording(0, true));
    Store("M1", Recording(2, false, true));
    Store("E1", Recording(3));
    // The counts include PATINFO.CLY. Kind 0 takes all three traces, which makes 4 files; kind 1
    // takes T1 and kind 2 takes M1, which makes 2 each.
    const struct {
        int kind;
        std::size_t files;
    } cases[] = {{0, 4}, {1, 2}, {2, 2}};
    for (const auto& c : cases) {
        // Each round needs an empty folder, since an export refuses one that already holds a
        // patient file.
        fs::remove_all(exchange);
        fs::create_directory(exchange);
        ASSERT_TRUE(Export(c.kind)) << failure;
        EXPECT_EQ(static_cast<std::size_t>(std::distance(fs::directory_iterator(exchange),
                                                         fs::directory_iterator())),
                  c.files)
            << "kind " << c.kind;
    }
}

TEST_F(PatientExchangeTest, AnonymisedExportHidesEveryIdentifier) {
    patient.FirstName = "Ann";
    patient.Initial = "B";
    // The literals are split because a hex escape takes in every hex digit after it: "\xF1e" would
    // be read as one escape. The name is in a single-byte code page, so it is 12 characters and 12
    // bytes long, which is the number of X expected below.
    patient.LastName = "\xD1\xFA\xF1"
                       "ez Garc\xED" "a";
    Store("T1", Recording(0, true));
    ASSERT_TRUE(Export(1, true, "ALIAS-1")) << failure;
    const std::optional<PatientRecord> written =
        PatientInfoFile::Parse(ReadFile(exchange / "PATINFO.CLY"));
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(written->FirstName, "XXX");
    EXPECT_EQ(written->Initial, "X");
    EXPECT_EQ(written->LastName, std::string(12, 'X'));
    EXPECT_EQ(written->PatientId, "ALIAS-1");
    EXPECT_EQ(written->UserDefined, "");
    EXPECT_EQ(written->BirthDate.wYear, 1990);
    EXPECT_EQ(written->BirthDate.wMonth, 1);
    EXPECT_EQ(written->BirthDate.wDay, 1);
    // The raw bytes of both files are searched together, so an identifier left in any field,
    // parsed or not, would show up.
    const std::string all = ReadFile(exchange / "PATINFO.CLY") + ReadFile(exchange / "T1.TRC");
    EXPECT_EQ(all.find("Ann"), std::string::npos);
    EXPECT_EQ(all.find("P-17"), std::string::npos);
    EXPECT_EQ(all.find("chart 9"), std::string::npos);
}

TEST_F(PatientExchangeTest, ExportRefusesAFolderItCannotUseBeforeWritingAnything) {
    Store("T1", Recording(0, true));
    ASSERT_TRUE(Export(1)) << failure;
    const std::string first = ReadFile(exchange / "PATINFO.CLY");
    // A second export into the same folder, or one holding the file in
    // another case, fails and leaves the file alone.
    EXPECT_FALSE(Export(1));
    EXPECT_EQ(ReadFile(exchange / "PATINFO.CLY"), first);
    fs::remove_all(exchange);
    fs::create_directory(exchange);
    // On a file system that tells case apart this is a different name, so a plain test for
    // PATINFO.CLY would miss it and the export would leave two patient files side by side.
    WriteFile(exchange / "patinfo.cly", "other");
    EXPECT_FALSE(Export(1));
    EXPECT_FALSE(fs::exists(exchange / "T1.TRC"));
    // Not a folder, or missing.
    fs::remove_all(exchange);
    // The path of the folder now names an ordinary file.
    WriteFile(exchange, "a file");
    EXPECT_FALSE(Export(1));
    fs::remove(exchange);
    EXPECT_FALSE(Export(1));
    // A missing folder is refused, not created.
    EXPECT_FALSE(fs::exists(exchange));
}

TEST_F(PatientExchangeTest, ExportNeverWritesThroughALinkOrOutsideTheFolder) {
    const fs::path victim = folder->Path() / "victim";
    WriteFile(victim, "keep");
    // The link has the very name the export would give to trace T1, so opening it for writing in
    // the ordinary way would overwrite the victim.
    fs::create_symlink(victim, exchange / "T1.TRC");
    Store("T1", Recording(0, true));
    EXPECT_FALSE(Export(1));
    EXPECT_EQ(ReadFile(victim), "keep");

    // Trace names with separators or a leading dot stay in the folder.
    fs::remove_all(exchange);
    fs::create_directory(exchange);
    // T1 has to go, so that the next export holds just the two awkward names.
    Execute("delete from TRACE");
    Store("../up", Recording(1, true));
    Store(".hidden", Recording(2, true));
    ASSERT_TRUE(Export(1)) << failure;
    // In "../up" the leading dot and the slash each become an underscore, and the second dot
    // stays: "_._up". Taken literally, the name would have led to up.TRC beside the exchange
    // folder, which is checked below.
    EXPECT_TRUE(fs::exists(exchange / "_._up.TRC"));
    EXPECT_TRUE(fs::exists(exchange / "_hidden.TRC"));
    EXPECT_FALSE(fs::exists(folder->Path() / "up.TRC"));
}

TEST_F(PatientExchangeTest, ExportFailsOnATraceWithoutARecording) {
    // Adds a trace row that has no recording behind it.
    AddTrace(900, patient.PatNum, "BAD");
    EXPECT_FALSE(Export(0));
    // The patient file is written before the traces, so a failure at a trace leaves it in the
    // folder.
    EXPECT_TRUE(fs::exists(exchange / "PATINFO.CLY"));
}

TEST_F(PatientExchangeTest, ImportAddsANewPatientWithItsRecordings) {
    PatientRecord incoming;
    incoming.FirstName = "Bo";
    incoming.LastName = "\xD1\xFA\xF1"
                        "ez Garc\xED" "a";
    incoming.Sex = "m";
    incoming.PatientId = "NEW-1";
    incoming.SetBirthDate(1970, 6, 5);
    WriteFile(exchange / "PATINFO.CLY", PatientInfoFile::Format(incoming));
    WriteRecording(exchange / "A.TRC", 10);
    WriteRecording(exchange / "b.trc", 11);
    WriteFile(exchange / "C.TRC", "not a recording");
    WriteFile(exchange / "notes.txt", "ignored");

    TImportPlan plan = PlanImport(*database, exchange.string());
    ASSERT_EQ(plan.Failure, "");
    EXPECT_FALSE(plan.Existing);
    EXPECT_TRUE(plan.SexGiven);
    // The plan goes by file name: the extension matches in either case, notes.txt is left out, and
    // C.TRC is listed although its content is no recording, which shows only when the plan is
    // carried out. The order is by byte value, so capitals come before "b.trc".
    EXPECT_EQ(plan.TraceFiles, (std::vector<std::string>{"A.TRC", "C.TRC", "b.trc"}));
    const TImportReport report = CarryOutImport(*database, plan);
    ASSERT_GT(report.PatNum, patient.PatNum);
    EXPECT_TRUE(report.NewPatient);
    EXPECT_EQ(report.Stored, 2);
    EXPECT_EQ(report.Failed, std::vector<std::string>{"C.TRC"});
    // One failed file is enough for the import not to count as a success, even though the patient
    // and two recordings were stored.
    EXPECT_FALSE(report.Succeeded());
    std::unique_ptr<PatientRecord> stored(database->FindPatientById("NEW-1"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->LastName, incoming.LastName);
    EXPECT_EQ(stored->Sex, "M");
    EXPECT_EQ(TraceCount(report.PatNum), 2);
    // Two rows match, and the query helper gives the first. The trace identifier is the file name
    // with its extension.
    EXPECT_EQ(QueryText("select TRACEID from TRACE where PATNUM = " +
                        std::to_string(report.PatNum) + " order by TRACEID"),
              "A.TRC");
}

TEST_F(PatientExchangeTest, ImportFindsTheExistingPatientAndNeverDuplicatesARecording) {
    Store("OLD", Recording(0));
    PatientRecord incoming = patient;
    // Without its number the record has to be matched by the patient's own details.
    incoming.PatNum = 0;
    WriteFile(exchange / "PATINFO.CLY", PatientInfoFile::Format(incoming));
    WriteRecording(exchange / "SAME.TRC", 0); // already stored as "OLD"
    WriteRecording(exchange / "NEW.TRC", 5);

    // SAME.TRC and OLD are both built by Recording(0), so the match must come from the recording,
    // as the names differ. Only NEW.TRC is added, which makes two traces.
    TImportReport first = Import(exchange);
    EXPECT_EQ(first.PatNum, patient.PatNum);
    EXPECT_FALSE(first.NewPatient);
    EXPECT_EQ(first.Stored, 1);
    EXPECT_EQ(first.AlreadyStored, 1);
    EXPECT_TRUE(first.Succeeded());
    EXPECT_EQ(TraceCount(patient.PatNum), 2);

    // A repeated import finds both files stored already; adding nothing still counts as a success.
    TImportReport again = Import(exchange);
    EXPECT_EQ(again.Stored, 0);
    EXPECT_EQ(again.AlreadyStored, 2);
    EXPECT_TRUE(again.Succeeded());
    EXPECT_EQ(TraceCount(patient.PatNum), 2);
    EXPECT_EQ(QueryInt("select count(*) from PATIENT"), 1);
}

TEST_F(PatientExchangeTest, ImportWithoutRecordingsStillFindsOrAddsThePatient) {
    PatientRecord incoming;
    incoming.FirstName = "Cy";
    incoming.LastName = "Moss";
    incoming.Sex = "unknown";
    incoming.SetBirthDate(1980, 2, 3);
    WriteFile(exchange / "PATINFO.CLY", PatientInfoFile::Format(incoming));
    TImportPlan plan = PlanImport(*database, exchange.string());
    // A sex that is not recognised is replaced by "F" in the plan, and SexGiven tells the caller
    // that this value did not come from the file.
    EXPECT_FALSE(plan.SexGiven);
    EXPECT_EQ(plan.Patient.Sex, "F");
    const TImportReport report = CarryOutImport(*database, plan);
    EXPECT_TRUE(report.Succeeded());
    EXPECT_TRUE(report.NewPatient);
    EXPECT_EQ(report.Stored, 0);
    // Found by name the next time.
    EXPECT_EQ(Import(exchange).PatNum, report.PatNum);
}

TEST_F(PatientExchangeTest, ImportWithoutAReadablePatientFileStoresNothing) {
    WriteRecording(exchange / "A.TRC", 10);
    // Missing, cut short, or naming nobody (which a look-up by name would
    // take for any patient).
    for (const char* text : {"", "Ann\n*\nLee\n", "\n*\n\nF\n1/1/1990\n*\n"}) {
        // The file of the previous round must go, as the empty text stands for having no file at
        // all. Removing a file that does not exist is no error here.
        fs::remove(exchange / "PATINFO.CLY");
        if (*text) {
            WriteFile(exchange / "PATINFO.CLY", text);
        }
        const TImportReport report = Import(exchange);
        EXPECT_EQ(report.PatNum, 0);
        EXPECT_NE(report.Failure, "");
    }
    EXPECT_EQ(QueryInt("select count(*) from TRACE"), 0);
    EXPECT_EQ(Import(folder->Path() / "missing").PatNum, 0);
}

TEST_F(PatientExchangeTest, RecordingsThatCannotBeStoredAreReported) {
    // The exception must exist before the trigger that raises it. The trigger turns away a single
    // identifier, so REFUSED.TRC is a sound recording that fails at the insert.
    Execute("create exception NO_TRACE 'refused'");
    Execute("create trigger REFUSE_TRACE for TRACE before insert as begin "
            "if (new.TRACEID = 'REFUSED.TRC') then exception NO_TRACE; end");
    WriteFile(exchange / "PATINFO.CLY", PatientInfoFile::Format(patient));
    WriteRecording(exchange / "GOOD.TRC", 1);
    WriteRecording(exchange / "REFUSED.TRC", 2);
    // 36 characters: longer than a trace identifier.
    const std::string tooLong = std::string(32, 'L') + ".TRC";
    WriteRecording(exchange / tooLong, 3);
    const TImportReport report = Import(exchange);
    EXPECT_EQ(report.Stored, 1);
    // The failures are listed in the order of the plan, "L" before "R". The first one does not
    // keep the next file from being tried, and GOOD.TRC stays stored.
    EXPECT_EQ(report.Failed, (std::vector<std::string>{tooLong, "REFUSED.TRC"}));
    EXPECT_FALSE(report.Succeeded());
    EXPECT_EQ(TraceCount(patient.PatNum), 1);
}

TEST_F(PatientExchangeTest, HostileNamesInTheImportFolderAreNeverFollowedOrStored) {
    PatientRecord incoming = patient;
    WriteFile(exchange / "PATINFO.CLY", PatientInfoFile::Format(incoming));
    const fs::path outside = folder->Path() / "outside";
    fs::create_directory(outside);
    // A valid recording with a start time of its own, as are the others below, so none is passed
    // over for its content or as a duplicate.
    WriteRecording(outside / "OUT.TRC", 30);
    fs::create_symlink(outside / "OUT.TRC", exchange / "LINK.TRC");
    fs::create_directory(exchange / "DIR.TRC");
    WriteRecording(exchange / "line\nbreak.TRC", 31);
    WriteRecording(exchange / "bad\xFF\xFEname.TRC", 32);
    WriteRecording(exchange / "\xE2\x82\xAC.TRC", 33); // the euro sign: in the code page
    WriteRecording(exchange / "\xE4\xB8\xAD.TRC", 34); // outside the code page
    WriteRecording(exchange / ".hidden.TRC", 35);
    // Opening a FIFO for reading normally blocks until a writer appears, so an import that opened
    // this entry like a file would hang.
    ASSERT_EQ(::mkfifo((exchange / "FIFO.TRC").c_str(), 0600), 0);

    const TImportReport report = Import(exchange);
    // Of the eight .TRC entries one is stored and three are reported as failed; the other four are
    // in neither count.
    EXPECT_EQ(report.Stored, 1);
    // The three UTF-8 bytes of the euro sign become the single byte 0x80 of the Windows code page
    // in the stored identifier.
    EXPECT_GT(database->FindTrace(patient.PatNum, "\x80.TRC"), 0);
    EXPECT_EQ(report.Failed.size(), 3u);
    EXPECT_FALSE(report.Succeeded());

    // A patient file that is a link is not read either.
    fs::remove(exchange / "PATINFO.CLY");
    WriteFile(outside / "PATINFO.CLY", PatientInfoFile::Format(incoming));
    fs::create_symlink(outside / "PATINFO.CLY", exchange / "PATINFO.CLY");
    EXPECT_EQ(Import(exchange).PatNum, 0);
}

TEST_F(PatientExchangeTest, APatientIdFromTheFileIsNeverPartOfTheStatement) {
    PatientRecord incoming;
    incoming.FirstName = "Eve";
    incoming.LastName = "Quote";
    incoming.Sex = "F";
    // Pasted between quotes into a look-up, this id would give a condition that is true for every
    // row, and the fixture's patient would be found. Compared as a value it matches nobody, so a
    // new patient is added.
    incoming.PatientId = "x' or '1'='1";
    incoming.SetBirthDate(1980, 2, 3);
    WriteFile(exchange / "PATINFO.CLY", PatientInfoFile::Format(incoming));
    const TImportReport report = Import(exchange);
    ASSERT_GT(report.PatNum, 0);
    EXPECT_TRUE(report.NewPatient) << "the id matched another patient";
    // The id comes back with its quotes unchanged.
    EXPECT_EQ(QueryText("select PATIENTID from PATIENT where PATNUM = " +
                        std::to_string(report.PatNum)),
              incoming.PatientId);
}

} // namespace
