// Copying traces to a folder and importing old trace folders on a started
// program with a fresh database of its own; the folder dialog, the list of
// an old folder and the file-error box.

#include "app/shell/CALYRAApp.h"

#include "app/patients/ConfirmImportForm.h"
#include "app/patients/DosPatientFile.h"
#include "app/patients/DosTraceFolder.h"
#include "app/patients/FolderDialogs.h"
#include "app/patients/ImportFileDialog.h"
#include "app/patients/TraceSelectForm.h"
#include "app/shell/ShellForm.h"
#include "app/shell/ClyDocManager.h"
#include "data/RawDataFile.h"
#include "database/FirebirdDatabase.h"
#include "database/TOldPatientRecord.h"
#include "docview/DataDocument.h"
#include "platform/owl/Frame.h"
#include "platform/win/MessageBox.h"
#include "tests/app/shell/StartedProgram.h"
#include "tests/docview/core/TestRecordings.h"
#include "tests/support/UmaskScope.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// A started program whose splash has been closed, with a current patient
// stored in its database.
struct StartedProgram : shelltest::StartedProgramWithPatient {
    // Patient() is static, so it can be called here, before the base class it feeds has been
    // built.
    explicit StartedProgram(const std::string& name) : StartedProgramWithPatient(name, Patient()) {}

    // Later tests repeat these values: an opened document must carry the name "Ann B. Berg", and
    // the last name must still be "Berg" after a failed disk copy.
    static PatientRecord Patient() {
        PatientRecord patient;
        patient.FirstName = "Ann";
        patient.Initial = "B";
        patient.LastName = "Berg";
        patient.Sex = "F";
        patient.PatientId = "P-17";
        patient.SetBirthDate(1970, 5, 14);
        return patient;
    }

    // Stores a generated recording of 200 frames under the current patient and returns the trace
    // number. Callers require it to be above zero and pass it on as text when they choose traces.
    int StoreTrace(const std::string& id, const std::string& description) {
        docviewtest::RecordingOptions options;
        options.frames = 200;
        options.description = description;
        auto recording = docviewtest::MakeRecording(options);
        return App.Database->StoreTrace(recording.get(), App.CurrentPatient.PatNum, id.c_str(),
                                        false, 0);
    }

    // The descriptions of the patient's stored traces.
    std::vector<std::string> StoredDescriptions() {
        std::vector<std::string> found;
        // Tries the numbers 1 to 99 one after the other and skips those that open nothing, so the
        // descriptions come in order of trace number. A trace numbered 100 or higher would not be
        // found.
        for (int number = 1; number < 100; ++number) {
            std::unique_ptr<RawDataFile> recording(App.Database->OpenTrace(std::to_string(number).c_str()));
            if (recording) {
                found.push_back(recording->Description());
            }
        }
        return found;
    }
};

// Reads the bytes unchanged, without line-end translation. A file that cannot be opened gives an
// empty string, not an error.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Where a child widget lies in its dialog's picture.
QRect WidgetRect(const QWidget& child, const QWidget& dialog) {
    // The child's corner is mapped into the dialog's coordinates, because the picture is grabbed
    // from the dialog as a whole.
    return QRect(child.mapTo(&dialog, QPoint(0, 0)), child.size());
}

// The number of different colours in a part of a picture.
std::size_t Colours(const QImage& picture, const QRect& area) {
    std::set<QRgb> seen;
    // QRect's bottom() and right() are the last row and column inside the area, hence <= and not
    // <.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            // Parts of the area that lie outside the picture are skipped, so they add no colour to
            // the count.
            if (picture.valid(x, y)) {
                seen.insert(picture.pixel(x, y));
            }
        }
    }
    return seen.size();
}

// The stream is a temporary that closes at the end of the statement, so the file is complete
// before the caller's next line runs. An existing file is replaced.
void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Runs `answer` on every shell form shown while it is installed.
class ShellFormAnswer {
public:
    // Setting a driver hands back the one that was installed before. It is kept here and put back
    // by the destructor, so an answer lasts exactly as long as its scope.
    explicit ShellFormAnswer(TShellFormDriver answer)
        : previous_(SetShellFormDriver(std::move(answer))) {}
    ~ShellFormAnswer() { SetShellFormDriver(previous_); }

private:
    TShellFormDriver previous_;
};

// Clicks the shell form's button with this caption, as the user does.
void ClickButton(TShellForm& form, const char* caption) {
    // The search covers nested children too, and the caption must match the button's whole text.
    for (QPushButton* button : form.GetDialog()->findChildren<QPushButton*>()) {
        if (button->text() == QString::fromUtf8(caption)) {
            button->click();
            // Leaves at once, since the click may have set off handlers that change the form whose
            // buttons are being walked.
            return;
        }
    }
    // A missing button is recorded as a failure, but the calling test goes on from here.
    ADD_FAILURE() << "no button " << caption;
}

// Answers the folder dialog with `path` (or Cancel when it is null).
OWL::TDialogDriver AnswerFolder(const char* path) {
    // The lambda captures the pointer and not the text, so the caller's string must stay alive as
    // long as the driver is installed. That is why the tests keep their paths in named variables.
    return [path](OWL::TDialog& d) {
        auto* folder = dynamic_cast<TDirectoryDlg*>(&d);
        // Any other kind of dialog is left unanswered.
        if (!folder) {
            return;
        }
        if (!path) {
            d.CloseWindow(IDCANCEL);
            return;
        }
        folder->Path->SetText(path);
        d.CloseWindow(IDOK);
    };
}

// Answers the folder dialog with `folder` and the list of an old folder
// with `pick` (all entries when empty); records what the list offered.
struct ImportAnswers {
    std::string Folder;
    std::vector<int> Pick;
    // Gets one inner list for each list dialog answered, so its size also tells how often that
    // dialog was shown.
    std::vector<std::vector<std::string>> Offered;

    // Serves both dialogs of one import: the first cast recognises the folder dialog, the second
    // the list that follows it. The offered entries are copied before the selection is touched.
    void operator()(OWL::TDialog& d) {
        if (auto* folder = dynamic_cast<TDirectoryDlg*>(&d)) {
            folder->Path->SetText(Folder.c_str());
            d.CloseWindow(IDOK);
            return;
        }
        auto* list = dynamic_cast<TImportFileDialog*>(&d);
        if (!list) {
            return;
        }
        std::vector<std::string> items;
        for (int i = 0; i < list->List->GetCount(); ++i) {
            items.push_back(list->List->GetString(i));
        }
        Offered.push_back(items);
        // The list opens with its first entry already selected. Without this line a Pick of {1}
        // would take entries 0 and 1.
        list->List->SetSel(0, false);
        for (int i = 0; i < list->List->GetCount(); ++i) {
            if (Pick.empty() || std::find(Pick.begin(), Pick.end(), i) != Pick.end()) {
                list->List->SetSel(i, true);
            }
        }
        d.CloseWindow(IDOK);
    }
};

// ---- copying to a folder -----------------------------------------------------------

TEST(TraceFolderCopyTest, ChosenTracesAreWrittenAnonymisedAndLogged) {
    // The copies hold patient data: this user's alone, whatever the umask.
    const calytest::UmaskScope mask(022);
    // Built before the program, so that boxes raised during start-up are caught as well. They are
    // cleared below, before the part under test begins.
    win::MessageBoxRecorder boxes;
    StartedProgram program("copy-to");
    ASSERT_NE(program.App.Database, nullptr);
    const int first = program.StoreTrace("24051401", "Open and close");
    const int second = program.StoreTrace("24051402.TRC", "Clench");
    // This ID contains a path. If it were appended to the folder unchanged, the copy would land
    // one level above the target.
    const int third = program.StoreTrace("../escape", "Outside?");
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    ASSERT_GT(third, 0);
    boxes.Clear();

    calytest::ScratchFolder target;
    const std::string folder = target.Path().string() + "/";
    CALYRAApp::TTraceChoice choice;
    // Numbers and names belong together by position. 99999 is not in this fresh database: it is
    // passed over without a message, and the copy as a whole still succeeds.
    choice.TraceNumbers = {std::to_string(first), std::to_string(second), "99999",
                           std::to_string(third)};
    choice.TraceNames = {"24051401", "24051402.TRC", "missing", "../escape"};
    EXPECT_TRUE(program.App.CopyChosenTracesToFolder(folder, choice));
    EXPECT_EQ(boxes.Count(), 0u);

    // The name keeps ".TRC" when it has it; a name with a path stays inside.
    ASSERT_TRUE(fs::exists(target.Path() / "24051401.TRC"));
    ASSERT_TRUE(fs::exists(target.Path() / "24051402.TRC"));
    EXPECT_TRUE(fs::exists(target.Path() / "escape.TRC"));
    // Checks the place that "../escape" would have reached if the path part had been kept.
    EXPECT_FALSE(fs::exists(target.Path().parent_path() / "escape.TRC"));
    // With umask 022 an ordinary new file would get 0644 (0666 without the bits of 022), so 0600
    // has to come from the copying itself.
    EXPECT_EQ(calytest::PermissionsOf(target.Path() / "24051401.TRC"), 0600u);
    EXPECT_EQ(calytest::PermissionsOf(target.Path() / "escape.TRC"), 0600u);
    const std::unique_ptr<RawDataFile> copy = calyra::ReadTraceFile((target.Path() / "24051401.TRC").string());
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->Description(), "Open and close");
    // The log number stands in place of the patient's name.
    const int number = std::atoi(copy->PatientName());
    // atoi gives 0 for text that does not start with a number, so a real name would fail here. The
    // comparison below also rules out anything after the digits, such as "12 Berg".
    EXPECT_GT(number, 0);
    EXPECT_EQ(std::string(copy->PatientName()), std::to_string(number));
    const std::unique_ptr<RawDataFile> other = calyra::ReadTraceFile((target.Path() / "24051402.TRC").string());
    ASSERT_NE(other, nullptr);
    // Log numbers follow the order of the choice: the second trace gets the number right after the
    // first one's.
    EXPECT_EQ(std::atoi(other->PatientName()), number + 1);
}

TEST(TraceFolderCopyTest, FailedWriteAsksForAnotherDiskAndLeavesNoBrokenFile) {
    win::MessageBoxRecorder boxes;
    StartedProgram program("copy-full");
    const int first = program.StoreTrace("24051401", "Open and close");
    ASSERT_GT(first, 0);
    boxes.Clear();
    calytest::ScratchFolder target;
    // A folder in the way of the file: every write of it fails.
    fs::create_directories(target.Path() / "24051401.TRC" / "x");
    CALYRAApp::TTraceChoice choice{{std::to_string(first)}, {"24051401"}, "", "", ""};
    // The answer is queued before the call, because the box is raised and answered while the call
    // is still running.
    boxes.QueueAnswer(IDCANCEL);
    EXPECT_FALSE(program.App.CopyChosenTracesToFolder(target.Path().string() + "/", choice));
    ASSERT_EQ(boxes.Count(), 1u);
    // This write failure is reported as a full disk, although here it is a folder of the same name
    // that blocks the file.
    EXPECT_EQ(boxes.Boxes()[0].text,
              "This disk is full. Put another disk in the drive and choose OK to continue.");
    EXPECT_EQ(boxes.Boxes()[0].caption, "File write error.");
    EXPECT_EQ(boxes.Boxes()[0].type, MB_OKCANCEL | MB_ICONSTOP);
    // Only the folder that was in the way: no temporary or partial file.
    std::size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(target.Path())) {
        (void)entry;
        ++entries;
    }
    // The iterator does not descend, so the folder "x" inside "24051401.TRC" is not counted. A
    // leftover temporary file would make the count 2.
    EXPECT_EQ(entries, 1u);

    // OK: the patient's information goes to the "new disk" first and the
    // same trace is tried again; Cancel then gives up.
    boxes.Clear();
    boxes.QueueAnswer(IDOK);
    boxes.QueueAnswer(IDCANCEL);
    EXPECT_FALSE(program.App.CopyChosenTracesToFolder(target.Path().string() + "/", choice));
    EXPECT_EQ(boxes.Count(), 2u);
    EXPECT_TRUE(fs::is_regular_file(target.Path() / "PATINFO.CLY"));
    // The retry must not clear the obstacle away to make room for the file.
    EXPECT_TRUE(fs::is_directory(target.Path() / "24051401.TRC"));
    // No trace left, so no departure stays in the log.
    IBPP::Database db = program.App.Database->GetDatabase();
    // This transaction starts after both copy attempts have returned, so it sees what they left
    // committed.
    IBPP::Transaction tr = IBPP::TransactionFactory(db);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(db, tr);
    // The cast fixes the type of the count, so that it fits the 32-bit variable filled below
    // whatever width the server gives count(*).
    st->Execute("select cast(count(*) as integer) from SENTTRACES");
    // Starts at -1 so that a value that was not filled in cannot pass for the expected 0.
    int32_t rows = -1;
    ASSERT_TRUE(st->Fetch());
    st->Get(1, rows);
    tr->Commit();
    EXPECT_EQ(rows, 0);
}

TEST(TraceFolderCopyTest, TheCommandChecksThePatientFileOfTheFolder) {
    const calytest::UmaskScope mask(022);
    win::MessageBoxRecorder boxes;
    StartedProgram program("copy-check");
    boxes.Clear();
    calytest::ScratchFolder disk;

    // An empty folder gets the current patient's information (the trace
    // list that follows is cancelled).
    const std::string empty = (disk.Path() / "empty").string();
    // Stays installed until the end of the test, so it cancels any trace list that a later step
    // might open.
    ShellFormAnswer cancel([](TShellForm& form) { ClickButton(form, "Cancel"); });
    // Keeps the driver that was there first. The later calls in this test ignore the returned
    // value, so that this one can be restored at the end.
    OWL::TDialogDriver previous = OWL::SetDialogDriver(AnswerFolder(empty.c_str()));
    // Nothing has created the folder "empty" yet; the command makes it before writing the
    // patient's file.
    program.App.CopyTracesToFolder();
    EXPECT_EQ(boxes.Count(), 0u);
    std::ifstream in(fs::path(empty) / "PATINFO.CLY");
    PatientRecord written;
    in >> written;
    // Reading the file back must give a record equal to the current patient, so the text form has
    // to carry every field the comparison looks at.
    EXPECT_TRUE(written == program.App.CurrentPatient);
    // Name, birth date and patient ID: readable by this user alone.
    EXPECT_EQ(calytest::PermissionsOf(fs::path(empty) / "PATINFO.CLY"), 0600u);

    // Another patient's old record (in lower case on the disk) is refused.
    const fs::path other = disk.Path() / "other";
    fs::create_directories(other);
    TOldPatientRecord record;
    record.FirstName("Carl");
    record.LastName("Dahl");
    // The length is passed explicitly because the record is binary: a string made from the pointer
    // alone would end at the first zero byte.
    WriteFile(other / "patient.inf", std::string(record.Bytes(), TOldPatientRecord::Size));
    const std::string otherText = other.string();
    OWL::SetDialogDriver(AnswerFolder(otherText.c_str()));
    program.App.CopyTracesToFolder();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text,
              "This disk already contains patient information.  Please insert a different disk "
              "and try again.");
    EXPECT_EQ(boxes.Boxes()[0].caption, "Warning");
    // The refusal has to come before anything is written, so that the other patient's disk stays
    // as it was.
    EXPECT_FALSE(fs::exists(other / "PATINFO.CLY"));

    // A folder that cannot be entered or made.
    boxes.Clear();
    WriteFile(disk.Path() / "plain-file", "x");
    // The path leads through an ordinary file, so it can be neither entered nor created. Unlike
    // missing permissions, this also holds for a privileged user.
    const std::string blocked = (disk.Path() / "plain-file" / "sub").string();
    OWL::SetDialogDriver(AnswerFolder(blocked.c_str()));
    program.App.CopyTracesToFolder();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Cannot access directory " + blocked + ".");
    EXPECT_EQ(boxes.Boxes()[0].caption, "Error loading file.");
    // The installed driver still points at the text of a string local to this test, so it must be
    // replaced before the test ends.
    OWL::SetDialogDriver(previous);
}

TEST(TraceFolderCopyTest, TheCommandCopiesTheTracesMarkedInTheTraceList) {
    win::MessageBoxRecorder boxes;
    StartedProgram program("copy-list");
    ASSERT_NE(program.App.Database, nullptr);
    program.StoreTrace("24051401", "Open and close");
    program.StoreTrace("24051402", "Clench");
    program.StoreTrace("24051403", "Left at home");
    boxes.Clear();
    calytest::ScratchFolder disk;
    const std::string folder = (disk.Path() / "usb").string();

    int lists = 0;
    ShellFormAnswer answer([&](TShellForm& form) {
        // An ASSERT inside a lambda leaves the lambda and not the test. The counter is raised
        // after it, so one counted list also proves that the form had the right type.
        auto* list = dynamic_cast<calyra::TTraceSelectForm*>(&form);
        ASSERT_NE(list, nullptr);
        ++lists;
        // Newest first: rows 1 and 2 are the first two traces.
        IBO::TIB_Query& traces = list->TraceQuery();
        // Fetches every row first, so that rows 1 and 2 are there to be marked. Row 0 is the
        // newest trace, 24051403, which stays unmarked.
        traces.FetchAll();
        traces.SetSelected(traces.BookmarkOf(1), true);
        traces.SetSelected(traces.BookmarkOf(2), true);
        ClickButton(form, "OK");
    });
    OWL::TDialogDriver previous = OWL::SetDialogDriver(AnswerFolder(folder.c_str()));
    // Goes through the main window, so the link from command 114 to its handler is tested too.
    // SendMessage returns after the command has been handled, so the driver can be restored on the
    // next line.
    program.App.GetMainWindow()->SendMessage(WM_COMMAND, 114, 0);
    OWL::SetDialogDriver(previous);

    EXPECT_EQ(lists, 1);
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_TRUE(fs::is_regular_file(fs::path(folder) / "PATINFO.CLY"));
    const auto first = calyra::ReadTraceFile(folder + "/24051401.TRC");
    const auto second = calyra::ReadTraceFile(folder + "/24051402.TRC");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The trace left unmarked must not be copied.
    EXPECT_FALSE(fs::exists(fs::path(folder) / "24051403.TRC"));
    EXPECT_STREQ(first->Description(), "Open and close");
    EXPECT_GT(std::atoi(first->PatientName()), 0);
}

// ---- copying an old patient disk (command 145) ----------------------------------------

TEST(DosPatientFileTest, TheNameLineGivesFirstNameInitialAndLastName) {
    // With a comma the last name comes first, and the space after the comma may be missing.
    // Without one the last word is the last name, so a single word is a last name too. A blank
    // line leaves all three parts empty.
    struct Case {
        const char* line;
        const char* first;
        const char* initial;
        const char* last;
    } cases[] = {
        {"Smith, John A", "John", "A", "Smith"},
        {"John A Smith", "John", "A", "Smith"},
        {"John Smith", "John", "", "Smith"},
        {"Smith", "", "", "Smith"},
        {"Smith,John", "John", "", "Smith"},
        {"  ", "", "", ""},
    };
    // The checks do not stop at a failure, and each prints its input line, so one run shows every
    // row that went wrong.
    for (const Case& c : cases) {
        const calyra::TDosPatientName name = calyra::SplitDosPatientName(c.line);
        EXPECT_EQ(name.FirstName, c.first) << c.line;
        EXPECT_EQ(name.Initial, c.initial) << c.line;
        EXPECT_EQ(name.LastName, c.last) << c.line;
    }
}

TEST(DosPatientFileTest, BirthDateAndUpperCaseIdComeFromLinesFourAndSix) {
    // The date is read month first: 3/4/1962 is the 4th of March. The lines end in CR LF, and the
    // carriage return must not stay attached, or the ID would not equal "AB12".
    std::istringstream whole("Smith, John A\r\nunused\r\nunused\r\n3/4/1962\r\nunused\r\nab12\r\n");
    const PatientRecord patient = calyra::ReadDosPatientFile(whole);
    EXPECT_EQ(patient.FirstName, "John");
    EXPECT_EQ(patient.Initial, "A");
    EXPECT_EQ(patient.LastName, "Smith");
    EXPECT_EQ(patient.PatientId, "AB12");
    EXPECT_EQ(patient.BirthDate.wYear, 1962);
    EXPECT_EQ(patient.BirthDate.wMonth, 3);
    EXPECT_EQ(patient.BirthDate.wDay, 4);
    // A file that stops early leaves the rest empty.
    std::istringstream shortFile("Jones\n");
    const PatientRecord only = calyra::ReadDosPatientFile(shortFile);
    EXPECT_EQ(only.LastName, "Jones");
    EXPECT_EQ(only.PatientId, "");
    // A year of 0 stands for a birth date that was not given.
    EXPECT_EQ(only.BirthDate.wYear, 0);
}

namespace {

// The TRACE rows of a patient: their descriptions, oldest first.
std::vector<std::string> DescriptionsOf(CALYRAApp& app, int patnum) {
    std::vector<std::string> found;
    IBPP::Database db = app.Database->GetDatabase();
    IBPP::Transaction tr = IBPP::TransactionFactory(db);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(db, tr);
    // Trace numbers stand in for age here, so the result also shows the order in which traces were
    // stored.
    st->Prepare("select TRACENUM from TRACE where PATNUM = ? order by TRACENUM");
    st->Set(1, patnum);
    st->Execute();
    std::vector<int> numbers;
    while (st->Fetch()) {
        int number = 0;
        st->Get(1, number);
        numbers.push_back(number);
    }
    // The numbers are gathered and the transaction is closed before any recording is opened, so
    // the query is no longer active while the program's own database code runs.
    tr->Commit();
    for (int number : numbers) {
        std::unique_ptr<RawDataFile> recording(app.Database->OpenTrace(std::to_string(number).c_str()));
        // A trace that cannot be opened keeps its place in the list, so it shows up as a mismatch
        // and does not simply vanish.
        found.push_back(recording ? recording->Description() : "<unreadable>");
    }
    return found;
}

void WriteRecording(const fs::path& path, const char* description) {
    docviewtest::RecordingOptions options;
    options.frames = 300;
    options.description = description;
    auto recording = docviewtest::MakeRecording(options);
    // A failed ASSERT returns from this helper alone; the calling test is marked as failed but
    // carries on.
    ASSERT_TRUE(docviewtest::WriteRecordingFile(*recording, path));
}

} // namespace

TEST(PatientDiskCopyTest, ANewPatientIsAddedSelectedAndGetsEveryRecordingOfTheDisk) {
    win::MessageBoxRecorder boxes;
    StartedProgram program("disk-new");
    ASSERT_NE(program.App.Database, nullptr);
    calytest::ScratchFolder disk;
    const fs::path folder = disk.Path();
    PatientRecord incoming;
    // Name, birth date and ID all differ from the current patient's, so this has to be treated as
    // a new person.
    incoming.FirstName = "Carl";
    incoming.LastName = "Dahl";
    incoming.Sex = "M";
    incoming.PatientId = "D-9";
    incoming.SetBirthDate(1955, 2, 3);
    // The lower-case name checks that the patient file is found whatever its case. The temporary
    // stream is closed at the end of the statement, before the command reads the file.
    std::ofstream(folder / "patinfo.cly") << incoming;
    WriteRecording(folder / "A.TRC", "First visit");
    WriteRecording(folder / "b.trc", "Second visit");
    // This file has the right name but the wrong content, and D.DAT has the right content but the
    // wrong name. Both must be left out, and neither may raise a box about a file that cannot be
    // read.
    WriteFile(folder / "C.TRC", "not a recording");
    WriteRecording(folder / "D.DAT", "Not a trace file name");
    boxes.Clear();

    // A patient who is not yet known is added without a question, so any form that appears is a
    // failure.
    ShellFormAnswer noForm([](TShellForm& form) {
        ADD_FAILURE() << "no question expected: " << form.GetCaption();
    });
    const std::string path = folder.string() + "/";
    OWL::TDialogDriver previous = OWL::SetDialogDriver(AnswerFolder(path.c_str()));
    program.App.GetMainWindow()->SendMessage(WM_COMMAND, 145, 0);
    OWL::SetDialogDriver(previous);

    EXPECT_EQ(program.App.CurrentPatient.LastName, "Dahl");
    EXPECT_EQ(program.App.CurrentPatient.PatientId, "D-9");
    ASSERT_GT(program.App.CurrentPatient.PatNum, 0);
    EXPECT_TRUE(program.App.PatientSelected);
    EXPECT_EQ(program.App.ImportFolder, folder.string() + "/");
    // The descriptions come in order of trace number, so this also checks that A.TRC is stored
    // before b.trc.
    EXPECT_EQ(DescriptionsOf(program.App, program.App.CurrentPatient.PatNum),
              (std::vector<std::string>{"First visit", "Second visit"}));
    // Selecting enters record mode, which may only warn that this machine
    // has no acquisition interface.
    for (const auto& box : boxes.Boxes()) {
        EXPECT_EQ(box.caption, "Record Error") << box.text;
    }
}

TEST(PatientDiskCopyTest, ADosDiskIsTranslatedForThePatientOfItsPatFil) {
    win::MessageBoxRecorder boxes;
    StartedProgram program("disk-dos");
    ASSERT_NE(program.App.Database, nullptr);
    calytest::ScratchFolder disk;
    const fs::path folder = disk.Path();
    // The lines that matter are the first (name), the fourth (birth date) and the sixth (ID); the
    // others are left blank.
    WriteFile(folder / "PAT.FIL", "Smith, John A\r\n\r\n\r\n3/4/1962\r\n\r\nab12\r\n");
    std::string data(1200, '\0');
    for (std::size_t i = 0; i < data.size(); ++i) {
        // Gives a repeatable pattern that wraps at a byte: i = 36 gives 252, and i = 37 gives 259,
        // which becomes 3.
        data[i] = static_cast<char>((i * 7) & 0xFF);
    }
    WriteFile(folder / "ABCDEFB.CLY", data);
    // The companion belongs to ABCDEFB.CLY although its name differs in case. Its first line
    // becomes the description of the stored trace.
    WriteFile(folder / "abcdefb.dat", "Morning session\r\n"
                                      "3 PROTOCOL 1200 TRUE TRUE TRUE\r\n"
                                      "1 2 5 10\r\n100\r\n20 40 100 200\r\n4\r\n0 0 0 0\r\n"
                                      "X Y 1 2 3 4 5 6 7 8 9 10\r\n");
    // A file with an unrelated extension must not add a trace.
    WriteFile(folder / "NOTES.TXT", "x");
    boxes.Clear();

    const std::string path = folder.string();
    OWL::TDialogDriver previous = OWL::SetDialogDriver(AnswerFolder(path.c_str()));
    program.App.GetMainWindow()->SendMessage(WM_COMMAND, 145, 0);
    OWL::SetDialogDriver(previous);

    const PatientRecord& patient = program.App.CurrentPatient;
    EXPECT_EQ(patient.FirstName, "John");
    EXPECT_EQ(patient.Initial, "A");
    EXPECT_EQ(patient.LastName, "Smith");
    EXPECT_EQ(patient.PatientId, "AB12");
    ASSERT_GT(patient.PatNum, 0);
    EXPECT_EQ(DescriptionsOf(program.App, patient.PatNum),
              std::vector<std::string>{"Morning session"});
}

TEST(PatientDiskCopyTest, AKnownPatientIsAskedAboutAndSkippingCopiesNothing) {
    win::MessageBoxRecorder boxes;
    StartedProgram program("disk-known");
    ASSERT_NE(program.App.Database, nullptr);
    // Remembered so that the end of the test can show that the traces joined this same record.
    const int current = program.App.CurrentPatient.PatNum;
    calytest::ScratchFolder disk;
    const fs::path folder = disk.Path();
    // The disk carries the current patient's own data, which makes the program find a match and
    // ask.
    std::ofstream(folder / "PATINFO.CLY") << program.App.CurrentPatient;
    WriteRecording(folder / "A.TRC", "From the disk");
    const std::string path = folder.string();
    OWL::TDialogDriver previous = OWL::SetDialogDriver(AnswerFolder(path.c_str()));

    // Skip: nothing is copied.
    int asked = 0;
    {
        // The inner scope removes this answer before the next one is installed, so the same disk
        // can be offered twice with different replies.
        ShellFormAnswer skip([&](TShellForm& form) {
            ASSERT_NE(dynamic_cast<TConfirmImportForm*>(&form), nullptr);
            ++asked;
            ClickButton(form, "Skip");
        });
        program.App.CmCopyPatientDisk();
    }
    EXPECT_EQ(asked, 1);
    // The patient had no traces before, so an empty list means that skipping copied nothing.
    EXPECT_TRUE(DescriptionsOf(program.App, current).empty());

    // Copy: the disk's traces join the patient found.
    {
        ShellFormAnswer copy([&](TShellForm& form) { ClickButton(form, "Copy"); });
        program.App.CmCopyPatientDisk();
    }
    OWL::SetDialogDriver(previous);
    // The same number shows that copying did not switch to a newly added record for the same
    // person.
    EXPECT_EQ(program.App.CurrentPatient.PatNum, current);
    EXPECT_EQ(DescriptionsOf(program.App, current), std::vector<std::string>{"From the disk"});
}

TEST(PatientDiskCopyTest, AFolderWithoutPatientFileOrAccessSaysSo) {
    win::MessageBoxRecorder boxes;
    StartedProgram program("disk-none");
    calytest::ScratchFolder disk;
    // The folder does hold a trace, so it is the missing patient file that stops the copy, not an
    // empty disk.
    WriteRecording(disk.Path() / "A.TRC", "Nobody's");
    const std::string path = disk.Path().string();
    OWL::TDialogDriver previous = OWL::SetDialogDriver(AnswerFolder(path.c_str()));
    boxes.Clear();
    program.App.CmCopyPatientDisk();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Patient information file not found.");
    EXPECT_EQ(boxes.Boxes()[0].caption, "Error loading file.");

    // This folder was not created. Copying to a folder would make it, but copying from one reports
    // that it cannot be accessed.
    const std::string missing = (disk.Path() / "gone").string();
    OWL::SetDialogDriver(AnswerFolder(missing.c_str()));
    boxes.Clear();
    program.App.CmCopyPatientDisk();
    OWL::SetDialogDriver(previous);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Cannot access directory " + missing + ".");
    // Neither failure may change the current patient.
    EXPECT_EQ(program.App.CurrentPatient.LastName, "Berg");
}

// ---- importing old trace folders ----------------------------------------------------

TEST(DosTraceImportTest, SoundTracesAreStoredAndDamagedOnesNamed) {
    win::MessageBoxRecorder boxes;
    StartedProgram program("import-trc");
    boxes.Clear();
    calytest::ScratchFolder disk;
    const fs::path folder = disk.Path();
    // This text is no patient record, yet the import of the traces goes ahead all the same.
    WriteFile(folder / "patinfo.cly", "written by an old installation");
    docviewtest::RecordingOptions options;
    options.frames = 300;
    options.description = "Swallow";
    auto recording = docviewtest::MakeRecording(options);
    ASSERT_TRUE(docviewtest::WriteRecordingFile(*recording, folder / "a.trc"));
    const std::string whole = ReadFile(folder / "a.trc");
    WriteFile(folder / "B.TRC", whole.substr(0, whole.size() / 2)); // truncated
    // The mixed-case extension still counts as a trace file, so this file has to be named among
    // the damaged ones.
    WriteFile(folder / "C.Trc", "not a recording at all");
    options.description = "Open wide";
    auto second = docviewtest::MakeRecording(options);
    ASSERT_TRUE(docviewtest::WriteRecordingFile(*second, folder / "D.TRC"));

    ImportAnswers answers;
    answers.Folder = folder.string() + "/";
    // std::ref makes the driver use this very object. A copy would fill its own Offered, and the
    // checks below would see an empty one.
    OWL::TDialogDriver previous = OWL::SetDialogDriver(std::ref(answers));
    program.App.CopyTracesFromFolder();
    OWL::SetDialogDriver(previous);

    // The path is remembered without the trailing slash that was typed.
    EXPECT_EQ(program.App.ExternalDrivePath, folder.string());
    ASSERT_EQ(answers.Offered.size(), 1u);
    // Four files have a trace extension, but the two damaged ones are sorted out before the list
    // is shown and cannot be picked.
    ASSERT_EQ(answers.Offered[0].size(), 2u);
    EXPECT_NE(answers.Offered[0][0].find("EMG EGN    Swallow"), std::string::npos)
        << answers.Offered[0][0];
    // Both damaged files are named in one box, not in a box each.
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text,
              "An error occurred while attempting to read the file B.TRC, C.Trc.");
    EXPECT_EQ(boxes.Boxes()[0].caption, "File read error.");
    const std::vector<std::string> stored = program.StoredDescriptions();
    // Pick is empty, so both offered entries were selected and stored.
    EXPECT_EQ(stored, (std::vector<std::string>{"Swallow", "Open wide"}));
}

TEST(DosTraceImportTest, DosProgramRecordingsOpenAsDocumentsOfThePatient) {
    win::MessageBoxRecorder boxes;
    StartedProgram program("import-dos");
    boxes.Clear();
    calytest::ScratchFolder disk;
    const fs::path folder = disk.Path();
    // An empty patient file is enough here; the patient is the one already selected in the
    // program.
    WriteFile(folder / "pat.fil", "");
    // A recording of the program's own older format and its text header
    // (the companion holds the description in its first line).
    std::string data(1200, '\0');
    for (std::size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<char>((i * 7) & 0xFF);
    }
    const std::string header = "Morning session\r\n"
                               "3 PROTOCOL 1200 TRUE TRUE TRUE\r\n"
                               "1 2 5 10\r\n100\r\n20 40 100 200\r\n4\r\n0 0 0 0\r\n"
                               "X Y 1 2 3 4 5 6 7 8 9 10\r\n";
    WriteFile(folder / "ABCDEFB.CLY", data);
    WriteFile(folder / "abcdefb.dat", header);
    // Type I is never listed; an unknown extension neither.
    WriteFile(folder / "ABCDEFI.CLY", data);
    WriteFile(folder / "ABCDEFI.DAT", header);
    WriteFile(folder / "NOTES.TXT", "x");

    ImportAnswers answers;
    answers.Folder = folder.string();
    OWL::TDialogDriver previous = OWL::SetDialogDriver(std::ref(answers));
    program.App.CopyTracesFromFolder();
    OWL::SetDialogDriver(previous);

    ASSERT_EQ(answers.Offered.size(), 1u);
    ASSERT_EQ(answers.Offered[0].size(), 1u);
    EXPECT_NE(answers.Offered[0][0].find(" Sweep    Morning session"), std::string::npos)
        << answers.Offered[0][0];
    TClyDocManager& manager = *program.App.GetClyDocManager();
    // Recordings in this format are opened as documents, so the result is looked for in the
    // document manager and not in the database.
    ASSERT_EQ(manager.GetDocList().size(), 1u);
    auto* doc = dynamic_cast<TDataDocument*>(manager.GetDocList().front());
    ASSERT_NE(doc, nullptr);
    EXPECT_STREQ(doc->GetTitle(), "ABCDEFB.CLY");
    EXPECT_EQ(std::string(doc->GetDocPath()), (folder / "ABCDEFB.CLY").string());
    // The name comes from the current patient, since pat.fil is empty. The initial "B" is written
    // with a full stop.
    EXPECT_STREQ(doc->GetData()->PatientName(), "Ann B. Berg");
    EXPECT_EQ(std::string(doc->GetData()->Date()).size(), 10u);
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST(DosTraceImportTest, ImportingWithoutAPatientStoresNothing) {
    win::MessageBoxRecorder boxes;
    StartedProgram program("import-nopatient");
    // Only the flag is cleared; CurrentPatient still holds Ann Berg. The refusal therefore depends
    // on the flag and not on the record being empty.
    program.App.PatientSelected = false;
    boxes.Clear();
    calytest::ScratchFolder disk;
    program.App.ImportDosTraces(disk.Path().string() + "/");
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Select a patient before copying traces into the database.");
}

// ---- the folder dialog, the list and the file-error box ------------------------------

TEST(FolderDialogTest, TypedPathComesBackWholeAndCancelGivesNothing) {
    win::MessageBoxRecorder boxes;
    StartedProgram program("folder-dialog");
    bool networkShown = true;
    // Starts as the opposite of what is expected, so the test fails if the dialog is never shown.
    bool browseShown = false;
    std::string caption;
    const OWL::TDialogDriver previous = OWL::SetDialogDriver([&](OWL::TDialog& d) {
        // The cast to a reference throws if another kind of dialog turns up, so a wrong dialog
        // cannot pass unnoticed.
        auto& dialog = dynamic_cast<TDirectoryDlg&>(d);
        caption = dialog.GetCaption();
        // isVisibleTo asks whether the button would show once the dialog does. The dialog is not
        // on the screen yet, so isVisible would be false for every child.
        browseShown = dialog.Browse->GetWidget()->isVisibleTo(dialog.GetWidget());
        networkShown = dialog.BrowseNetwork->GetWidget()->isVisibleTo(dialog.GetWidget());
        EXPECT_EQ(dialog.Path->GetText(), "/media/usb");
        d.ShowWindow(SW_SHOW);
        // Lets the pending layout and paint events run, so that the picture shows the finished
        // dialog.
        QApplication::processEvents();
        const fs::path out = fs::path(CALYRA_TEST_OUTPUT_DIR) / "patients";
        fs::create_directories(out);
        const QImage picture = d.GetWidget()->grab().toImage();
        picture.save(QString::fromStdString((out / "folder-dialog.png").string()));
        // The browse button is drawn where it stands; where the hidden one
        // would stand there is only the dialog's plain background.
        EXPECT_GT(Colours(picture, WidgetRect(*dialog.Browse->GetWidget(), *d.GetWidget())), 2u);
        // The background can be checked only when the network button is hidden, which depends on
        // whether a network folder is set on this machine.
        if (!networkShown) {
            EXPECT_LE(Colours(picture, WidgetRect(*dialog.BrowseNetwork->GetWidget(), *d.GetWidget())), 2u);
        }
        dialog.Path->SetText("/media/usb/traces/");
        d.CloseWindow(IDOK);
    });
    const std::optional<std::string> chosen =
        program.App.ChooseDirectory("Copy to an external drive", "/media/usb");
    // The trailing slash is returned as typed; ChooseDirectory does not tidy the path.
    EXPECT_EQ(chosen, "/media/usb/traces/");
    EXPECT_EQ(caption, "Copy to an external drive");
    EXPECT_TRUE(browseShown);
    EXPECT_EQ(networkShown, !NetworkFolder().empty());

    OWL::SetDialogDriver(AnswerFolder(nullptr));
    // Cancel gives no value at all, which callers can tell apart from an empty path.
    EXPECT_EQ(program.App.ChooseDirectory("Copy from an external drive", ""), std::nullopt);
    OWL::SetDialogDriver(previous);
}

TEST(FolderDialogTest, BrowseTakesTheFolderTheBrowserChose) {
    StartedProgram program("folder-browse");
    std::string root;
    // Replaces the real folder browser with one that notes where browsing starts and answers at
    // once. The former browser is kept and restored at the end.
    const TFolderBrowser browser = SetFolderBrowser([&](const std::string& from, const std::string&) {
        root = from;
        return std::string("/srv/old disk");
    });
    const OWL::TDialogDriver previous = OWL::SetDialogDriver([&](OWL::TDialog& d) {
        // The click runs the browser before it returns, so the chosen folder is already in the
        // path field when OK closes the dialog.
        dynamic_cast<TDirectoryDlg&>(d).Browse->Click();
        d.CloseWindow(IDOK);
    });
    EXPECT_EQ(program.App.ChooseDirectory("Copy", "/tmp"), "/srv/old disk");
    // Browsing starts at the root and not at the "/tmp" the dialog was opened with.
    EXPECT_EQ(root, "/");
    OWL::SetDialogDriver(previous);
    SetFolderBrowser(browser);
}

TEST(FileErrorBoxTest, TextTakesThePathOnlyWhereItHasPlaceForIt) {
    win::MessageBoxRecorder boxes;
    StartedProgram program("file-error");
    boxes.Clear();
    // The counter keeps running over the whole process, so the check at the end uses the
    // difference.
    const unsigned beeps = win::MessageBeepCount();
    // The first number selects the message and the second the caption. Text 1038 has a place for
    // the path, while 1007 has none and ignores the one it is given.
    program.App.ShowFileError(1038, 1000, "/media/usb");
    program.App.ShowFileError(1007, 32507, "/media/usb");
    program.App.ShowFileError(1002, 32506);
    ASSERT_EQ(boxes.Count(), 3u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Cannot access directory /media/usb.");
    EXPECT_EQ(boxes.Boxes()[0].caption, "Error loading file.");
    EXPECT_EQ(boxes.Boxes()[0].type, MB_OK | MB_ICONSTOP);
    EXPECT_EQ(boxes.Boxes()[1].text, "Disk full.");
    EXPECT_EQ(boxes.Boxes()[1].caption, "File write error.");
    // No path was passed for this message, so its placeholder stays in the text as it is.
    EXPECT_EQ(boxes.Boxes()[2].text, "An error occurred while attempting to read the file %s.");
    EXPECT_EQ(win::MessageBeepCount() - beeps, 3u);
}

TEST(ImportFileDialogTest, FirstEntryIsPickedAndADoubleClickTakesTheSelection) {
    StartedProgram program("import-list");
    // The dialog works on this object: it supplies the entries, and after OK it holds the indices
    // that were selected.
    OWL::TListBoxData data;
    data.AddString("  05/14/2024     Sweep    Morning session");
    data.AddString("  05/14/2024       XY     Evening session");
    data.AddString("  05/15/2024    Sono      Joint sounds");
    const OWL::TDialogDriver previous = OWL::SetDialogDriver([&](OWL::TDialog& d) {
        auto& dialog = dynamic_cast<TImportFileDialog&>(d);
        EXPECT_EQ(dialog.List->GetSelIndexes(), std::vector<int>{0});
        EXPECT_STREQ(dialog.GetCaption(), "Select a Trace");
        // Adds a second row to the one preselected, which also shows that the list takes more than
        // one selection.
        dialog.List->SetSel(2, true);
        d.ShowWindow(SW_SHOW);
        QApplication::processEvents();
        const fs::path out = fs::path(CALYRA_TEST_OUTPUT_DIR) / "patients";
        fs::create_directories(out);
        const QImage picture = d.GetWidget()->grab().toImage();
        picture.save(QString::fromStdString((out / "import-list.png").string()));
        // Rows 0 and 2 show selected, row 1 does not (probed past the text).
        auto* list = dynamic_cast<QListWidget*>(dialog.List->GetWidget());
        ASSERT_NE(list, nullptr);
        const auto rowColour = [&](int row) {
            const QRect item = list->visualItemRect(list->item(row));
            // The point lies 4 pixels in from the row's right edge, at half its height. It is
            // mapped from the list's viewport to the dialog, because the picture shows the whole
            // dialog.
            const QPoint at = list->viewport()->mapTo(d.GetWidget(), QPoint(item.right() - 4, item.center().y()));
            return picture.pixelColor(at);
        };
        EXPECT_NE(rowColour(0), QColor(Qt::white));
        EXPECT_NE(rowColour(2), QColor(Qt::white));
        EXPECT_EQ(rowColour(1), QColor(Qt::white));
        // Nothing else closes the dialog here, so the handler itself has to end it with OK for
        // Execute to return IDOK.
        dialog.CmListDoubleClick();
    });
    TImportFileDialog dialog(program.App.GetMainWindow(), TImportFileDialog::kDialogId, data, &program.App);
    EXPECT_EQ(dialog.Execute(), IDOK);
    // Row 0 is still included: the double-click takes the whole selection and not just the row
    // added last.
    EXPECT_EQ(data.GetSelIndices(), (std::vector<int>{0, 2}));
    OWL::SetDialogDriver(previous);
}

} // namespace
