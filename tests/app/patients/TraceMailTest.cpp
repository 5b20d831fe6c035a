// Mailing a trace on a started program with a fresh database: a fake
// mail composer ("xdg-email") first on PATH records its arguments and the
// bytes of the file it was asked to attach.

#include "app/shell/CALYRAApp.h"

#include "app/patients/TraceMail.h"
#include "app/shell/ClyDocManager.h"
#include "app/shell/RecordingStream.h"
#include "data/RawDataFile.h"
#include "database/FirebirdDatabase.h"
#include "docview/DataDocument.h"
#include "platform/owl/Frame.h"
#include "platform/win/DropFiles.h"
#include "platform/win/MessageBox.h"
#include "platform/win/TempFile.h"
#include "tests/app/patients/SentRecording.h"
#include "tests/app/shell/StartedProgram.h"
#include "tests/support/EnvironmentScope.h"
#include "tests/support/FileText.h"
#include "tests/support/ScratchFolder.h"
#include "tests/docview/core/TestRecordings.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

namespace fs = std::filesystem;

namespace {

using calytest::ReadWholeFile;
using calytest::SplitLines;

// A composer that writes its arguments (one a line) to "args" and the
// attached file's bytes to "attachment" in its folder, then exits with
// the code in the file "exit" (0 without it).
class FakeComposer {
public:
    // Writes the shell script and puts its folder in front of the existing PATH, so a lookup of
    // "xdg-email" finds this one before an installed one, while sh and cat are still found further
    // along. The script appends to "args" but overwrites "attachment", so the arguments of several
    // runs pile up until Forget is called.
    FakeComposer() {
        const fs::path script = folder_.Path() / "xdg-email";
        std::ofstream(script) << "#!/bin/sh\n"
                                 "out='" << folder_.Path().string() << "'\n"
                                 "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$out/args\"; done\n"
                                 "while [ $# -gt 0 ]; do\n"
                                 "  if [ \"$1\" = --attach ]; then cat \"$2\" > \"$out/attachment\"; fi\n"
                                 "  shift\n"
                                 "done\n"
                                 "[ -f \"$out/exit\" ] && exit $(cat \"$out/exit\")\n"
                                 "exit 0\n";
        // The script must be executable by its owner, or it could not be started as a program. The
        // stream above was a temporary, so the file is already flushed and closed here.
        fs::permissions(script, fs::perms::owner_all);
        const char* path = std::getenv("PATH");
        path_.emplace("PATH", folder_.Path().string() + ":" + (path ? path : "/usr/bin:/bin"));
    }

    // Replaces an earlier code, since the stream truncates the file. The script reads it at the
    // end of each run, so a change takes effect from the next run on.
    void ExitWith(int code) { std::ofstream(folder_.Path() / "exit") << code; }
    // The script creates "args" when it records its first argument, so this tells of a run since
    // the last Forget that had at least one argument.
    bool Ran() const { return fs::exists(folder_.Path() / "args"); }
    std::vector<std::string> Arguments() const { return SplitLines(ReadWholeFile(folder_.Path() / "args")); }
    std::string Attachment() const { return ReadWholeFile(folder_.Path() / "attachment"); }
    // Clears the records between runs but leaves "exit" in place, so a code set with ExitWith
    // stays in force. Removing a file that does not exist is no error here.
    void Forget() {
        fs::remove(folder_.Path() / "args");
        fs::remove(folder_.Path() / "attachment");
    }

private:
    calytest::ScratchFolder folder_;
    // Optional because its value needs the folder's path and is built in the constructor body. It
    // is declared after folder_, so it is destroyed first and PATH is dealt with before the folder
    // goes.
    std::optional<calytest::EnvironmentScope> path_;
};

struct StartedProgram : shelltest::StartedProgramWithPatient {
    explicit StartedProgram(const std::string& name) : StartedProgramWithPatient(name, shelltest::AnnBerg()) {}

    // The dropped recording as the current document, with the patient's ID.
    TDataDocument* OpenTrace(const std::string& name) {
        // Goes the way a user's file drop goes, so the document is opened by the program itself
        // and becomes the current one.
        DropFiles({docviewtest::WriteTestTrace(name).string()});
        // The cast gives null when there is no current document or it is of another type. Callers
        // assert on the result before they go on.
        auto* doc = dynamic_cast<TDataDocument*>(App.GetClyDocManager()->GetCurrentRootDoc());
        if (doc && doc->GetData()) {
            doc->GetData()->PatientId("P-17");
            // Starts the document out clean, so a later IsDirty check speaks only of what the mail
            // command did.
            doc->SetDirty(false);
        }
        return doc;
    }

    std::string QueryText(const std::string& sql) {
        IBPP::Database db = App.Database->GetDatabase();
        IBPP::Transaction tr = IBPP::TransactionFactory(db);
        tr->Start();
        IBPP::Statement st = IBPP::StatementFactory(db, tr);
        st->Execute(sql);
        std::string value = "<none>";
        // IBPP counts columns from 1, and Get returns true when the column is null, not when it
        // succeeds.
        if (st->Fetch() && st->Get(1, value)) {
            value = "<null>";
        }
        tr->Commit();
        return value;
    }

    int LogRows() {
        // The count is cast to text because QueryText fetches its value into a string.
        return std::atoi(QueryText("select cast(count(*) as varchar(12)) from SENTTRACES").c_str());
    }
};

TEST(TraceMailTest, TheTraceIsHandedOverAnonymisedAndTheDepartureLogged) {
    win::MessageBoxRecorder boxes;
    FakeComposer composer;
    // Declared outside the block so that the path can still be checked after the program has been
    // destroyed.
    std::string attachment;
    {
        StartedProgram program("mail-sent");
        ASSERT_NE(program.App.Database, nullptr);
        program.App.EMailAddress = "SMTP:lab@example.org";
        TDataDocument* doc = program.OpenTrace("mailed");
        ASSERT_NE(doc, nullptr);
        boxes.Clear();
        ASSERT_TRUE(program.Enabled(222));
        program.App.RouteCommand(222);
        EXPECT_EQ(boxes.Count(), 0u);

        ASSERT_TRUE(composer.Ran());
        const std::vector<std::string> arguments = composer.Arguments();
        ASSERT_EQ(arguments.size(), 4u);
        EXPECT_EQ(arguments[0], "--utf8");
        EXPECT_EQ(arguments[1], "--attach");
        EXPECT_EQ(arguments[3], "lab@example.org");
        attachment = arguments[2];
        // Named as the document, in a folder of its own in the private
        // temporary folder, readable by the user alone.
        EXPECT_EQ(fs::path(attachment).filename(), fs::path(doc->GetDocPath()).filename());
        // The first parent is the folder made for this attachment, the second the temporary
        // folder. The slash is added because UserTempFolder returns its path with one at the end.
        EXPECT_EQ(fs::path(attachment).parent_path().parent_path().string() + "/", win::UserTempFolder());
        struct stat info{};
        ASSERT_EQ(stat(attachment.c_str(), &info), 0);
        // The mask drops the file type bits that st_mode also holds and leaves the permissions.
        EXPECT_EQ(info.st_mode & 0777, 0600u);

        // The copy carries the log number for the name and no patient ID.
        std::string number;
        // Also fills in number from the copy's name field; the queries below use it to find the
        // matching log row.
        const std::unique_ptr<RawDataFile> sent = patientstest::ReadSentRecording(composer.Attachment(), number);
        ASSERT_NE(sent, nullptr);
        EXPECT_EQ(composer.Attachment().find("P-17"), std::string::npos);
        EXPECT_STREQ(sent->Description(), "Clench and open-close test");

        // The log row keeps the name; the open document keeps name and ID
        // and is not changed.
        EXPECT_EQ(program.QueryText("select SENDNAME from SENTTRACES where SENTSEQUENCENUM = " + number),
                  "Test Patient");
        EXPECT_EQ(program.QueryText("select SENDDESCRIPTION from SENTTRACES where SENTSEQUENCENUM = " +
                                    number),
                  "Clench and open-close test");
        EXPECT_STREQ(doc->GetData()->PatientName(), "Test Patient");
        EXPECT_STREQ(doc->GetData()->PatientId(), "P-17");
        EXPECT_FALSE(doc->IsDirty());
        // The composer reads the file after the hand-over: it stays while
        // the program runs.
        EXPECT_TRUE(fs::exists(attachment));
    }
    // Leaving the block has destroyed the program, and with it both the attachment and its folder
    // must be gone.
    EXPECT_FALSE(fs::exists(attachment));
    EXPECT_FALSE(fs::exists(fs::path(attachment).parent_path()));
}

TEST(TraceMailTest, AFailedHandOverRemovesTheLogRowAndTheFileAndSaysWhy) {
    struct Case {
        int exit;
        const char* text;
    };
    const Case cases[] = {
        {1, "An unknown error occurred."},
        {2, "Attachment not found."},
        {3, "Send mail not supported."},
        {4, "An unknown error occurred."},
    };
    win::MessageBoxRecorder boxes;
    FakeComposer composer;
    StartedProgram program("mail-failed");
    ASSERT_NE(program.OpenTrace("refused"), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exit);
        // Without this, Ran would be true from the round before, and argument 2 would still name
        // the first round's attachment, because the script appends.
        composer.Forget();
        composer.ExitWith(c.exit);
        boxes.Clear();
        program.App.RouteCommand(222);
        ASSERT_TRUE(composer.Ran());
        // All rounds share one database, so a row left behind by one exit code would also show in
        // the later rounds.
        EXPECT_EQ(program.LogRows(), 0);
        EXPECT_FALSE(fs::exists(composer.Arguments().at(2)));
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].text, c.text);
        EXPECT_EQ(boxes.Boxes()[0].caption, "E-Mail Error");
        EXPECT_EQ(boxes.Boxes()[0].type, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
    }
}

TEST(TraceMailTest, NoRowSurvivesWhenTheAttachmentCannotBeWritten) {
    win::MessageBoxRecorder boxes;
    FakeComposer composer;
    StartedProgram program("mail-no-file");
    ASSERT_NE(program.OpenTrace("unwritten"), nullptr);
    // A temporary folder that is a file: no private folder can be made.
    calytest::ScratchFolder scratch;
    std::ofstream(scratch.Path() / "not-a-folder") << "x";
    // Set only after the program has started and the trace is open, so that only the mail command
    // meets the unusable folder.
    calytest::EnvironmentScope temp("TMPDIR", (scratch.Path() / "not-a-folder").string());
    boxes.Clear();
    program.App.RouteCommand(222);
    EXPECT_FALSE(composer.Ran());
    EXPECT_EQ(program.LogRows(), 0);
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST(TraceMailTest, ALogRowThatCannotBeWrittenGivesNoNumberAndNothingLeaves) {
    win::MessageBoxRecorder boxes;
    FakeComposer composer;
    StartedProgram program("mail-no-log");
    ASSERT_NE(program.App.Database, nullptr);
    // The test recording bears the name "Test Patient", so the constraint makes the mail command's
    // own log entry fail, while other names are still accepted.
    program.Execute("alter table SENTTRACES add constraint NO_TEST_PATIENT check (SENDNAME <> 'Test Patient')");
    EXPECT_EQ(program.App.LogSentTrace("Test Patient", "refused"), 0);
    EXPECT_GT(program.App.LogSentTrace("Other Patient", "taken"), 0);
    EXPECT_EQ(program.LogRows(), 1);

    ASSERT_NE(program.OpenTrace("unlogged"), nullptr);
    boxes.Clear();
    program.App.RouteCommand(222);
    EXPECT_FALSE(composer.Ran());
    // The one row is the "Other Patient" entry made above; the command has added none.
    EXPECT_EQ(program.LogRows(), 1);
}

TEST(TraceMailTest, TheCommandNeedsATraceAndAComposer) {
    win::MessageBoxRecorder boxes;
    StartedProgram program("mail-enable");
    {
        FakeComposer composer;
        EXPECT_FALSE(program.Enabled(222)); // no document
        ASSERT_NE(program.OpenTrace("enabled"), nullptr);
        EXPECT_TRUE(program.Enabled(222));
    }
    // Without the composer on PATH the command is greyed.
    calytest::EnvironmentScope path("PATH", "/nonexistent");
    EXPECT_FALSE(program.Enabled(222));
    EXPECT_EQ(calyra::HandToMailComposer(calyra::MailComposerProgram(), {}, std::chrono::seconds(1)),
              calyra::kMailNotSupported);
}

TEST(TraceMailTest, OnlyAPlainAddressBecomesTheRecipient) {
    struct Case {
        const char* address;
        const char* recipient; // null: none passed
    };
    const Case cases[] = {
        {"SMTP:lab@example.org", "lab@example.org"},
        {"smtp:Lab@Example.org", "Lab@Example.org"},
        {"lab@example.org", "lab@example.org"},
        {"", nullptr},
        {"SMTP:", nullptr},
        {"no-at-sign", nullptr},
        {"--attach=/etc/passwd@x", nullptr},
        {"lab@example.org?attach=/etc/passwd", nullptr},
        {"lab@example.org&body=x", nullptr},
        {"Dr Lab <lab@example.org>", nullptr},
        // Encoded characters are checked as the mailto: reader will see them.
        {"lab@example.org%3Fattach%3D%2Fetc%2Fpasswd", nullptr},
        {"lab@example.org%253Fattach%253D%252Fetc%252Fpasswd", nullptr},
        {"lab@example.org%26body=x", nullptr},
        {"lab@example.org%00", nullptr},
        {"lab%2540example.org", "lab@example.org"},
        {"%6Cab@example.org", "lab@example.org"},
        {"lab%@example.org", "lab%@example.org"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        // These three arguments are expected in every case: a refused address only leaves out the
        // recipient, and the trace can still be mailed.
        std::vector<std::string> expected{"--utf8", "--attach", "/tmp/x/A.TRC"};
        if (c.recipient) {
            expected.push_back(c.recipient);
        }
        EXPECT_EQ(calyra::MailComposerArguments("/tmp/x/A.TRC", c.address), expected);
    }
}

TEST(TraceMailTest, ErrorTextsFollowTheMailResult) {
    // These results are not the composer's exit codes: exit code 2 leads to "Attachment not
    // found." in the failed hand-over test, whereas result 2 here is an unknown error. Numbers
    // without a text of their own, such as 99, get the general one.
    const std::pair<int, const char*> cases[] = {
        {1, "Cancelled by user."},        {3, "Logon failure."},
        {11, "Attachment not found."},    {14, "Unknown recipient."},
        {21, "Unknown recipient."},       {25, "Unknown recipient."},
        {26, "Send mail not supported."}, {2, "An unknown error occurred."},
        {99, "An unknown error occurred."},
    };
    for (const auto& [result, text] : cases) {
        EXPECT_EQ(calyra::MailErrorText(result), text) << result;
    }
}

TEST(TraceMailTest, AnAttachmentKeepsOnlyTheLastPartOfItsName) {
    // The leading "../../etc/" must not steer where the file is written; only "24051401.TRC" is
    // used, inside a new folder under the temporary one.
    const std::string path = calyra::WriteMailAttachment("../../etc/24051401.TRC", "bytes");
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(fs::path(path).filename(), "24051401.TRC");
    EXPECT_EQ(fs::path(path).parent_path().parent_path().string() + "/", win::UserTempFolder());
    EXPECT_EQ(ReadWholeFile(path), "bytes");
    calyra::RemoveMailAttachment(path);
    // Removing the attachment takes its folder along, so no empty folders gather in the temporary
    // folder.
    EXPECT_FALSE(fs::exists(fs::path(path).parent_path()));
    // A name ending in a slash has an empty last part, so there is nothing to call the file, and
    // the empty path reports the failure.
    EXPECT_EQ(calyra::WriteMailAttachment("folder/", "bytes"), "");
}

} // namespace
