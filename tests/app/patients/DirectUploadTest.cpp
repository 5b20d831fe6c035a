// Direct upload of a trace and the e-mail settings: the two forms (with
// pictures), the upload account's private file, and the command on a
// started program against the local usage server, with every way it can
// fail leaving neither a log row nor a temporary file behind.

#include "app/shell/CALYRAApp.h"

#include "app/patients/DirectMailForm.h"
#include "app/patients/DirectUpload.h"
#include "app/patients/EmailSetupForm.h"
#include "app/patients/RegistryKey.h"
#include "app/reports/OnlineCrc.h"
#include "app/reports/OnlineEndpoints.h"
#include "app/reports/OnlineTransport.h"
#include "app/reports/UsageAccount.h"
#include "app/reports/UsageReport.h"
#include "app/settings/SettingsPaths.h"
#include "app/shell/ClyDocManager.h"
#include "shared/RegistryPaths.h"
#include "app/shell/RecordingStream.h"
#include "data/RawDataFile.h"
#include "database/FirebirdDatabase.h"
#include "docview/DataDocument.h"
#include "platform/owl/Frame.h"
#include "platform/win/DropFiles.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Registry.h"
#include "platform/win/TempFile.h"
#include "tests/app/patients/SentRecording.h"
#include "tests/app/shell/StartedProgram.h"
#include "tests/docview/core/TestRecordings.h"
#include "tests/support/EnvironmentScope.h"
#include "tests/support/RegistryScope.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestReportServer.h"

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The pictures go under CALYRA_TEST_OUTPUT, or under test-output in the working directory when the
// variable is not set. The folder is made on demand, and one that already exists is no error, so
// each caller can save straight away.
fs::path OnlineOutputFolder() {
    const char* root = std::getenv("CALYRA_TEST_OUTPUT");
    const fs::path folder = fs::path(root ? root : "test-output") / "online";
    fs::create_directories(folder);
    return folder;
}

// The form is shown without a modal loop, so pending events are handled by hand to let it lay out
// and paint before the grab. The image returned to the assertions is the same one that is saved.
QImage Picture(TShellForm& form, const char* name) {
    form.GetDialog()->show();
    QApplication::processEvents();
    const QImage image = form.GetDialog()->grab().toImage();
    image.save(QString::fromStdString((OnlineOutputFolder() / name).string()));
    return image;
}

// White and grey have equal channels and so never count as red. Pure red (255, 0, 0) passes, while
// a blurred glyph edge such as (255, 128, 128) does not, so a match needs a nearly solid pixel.
bool IsRed(QRgb pixel) { return qRed(pixel) > 200 && qGreen(pixel) < 80 && qBlue(pixel) < 80; }

// Whether any pixel of the widget's area in the picture is red.
bool HasRed(const QImage& image, const QWidget* widget) {
    // geometry() is in the parent's coordinates, so the rectangle fits the picture only for a
    // widget placed directly on the dialog, and at a device pixel ratio of 1.
    const QRect area = widget->geometry();
    // QRect's bottom() and right() name the last row and column inside the rectangle, hence <= in
    // both loops.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (IsRed(image.pixel(x, y))) {
                return true;
            }
        }
    }
    return false;
}

// Whether the widget's area holds dark (text) pixels.
bool HasText(const QImage& image, const QWidget* widget) {
    const QRect area = widget->geometry();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            // qGray runs from 0 for black to 255 for white. Below 90 counts as dark, so a mid-grey
            // of 128 in a border or shadow is not taken for text.
            if (qGray(image.pixel(x, y)) < 90) {
                return true;
            }
        }
    }
    return false;
}

// Returns the unpacked bytes, or an empty string for input that is not one complete gzip stream.
std::string Gunzip(const QByteArray& bytes) {
    z_stream stream{};
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer in place of its own
    // format. It then also checks the trailer's checksum and length before it reports the end of
    // the stream.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) {
        return {};
    }
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    std::string out;
    char buffer[16384];
    int result = Z_OK;
    // Each pass offers the whole buffer again and appends only what was filled: 40000 unpacked
    // bytes arrive as 16384, 16384 and 7232. Input that is cut short cannot loop for ever, because
    // inflate returns Z_BUF_ERROR once it can make no progress.
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        result = inflate(&stream, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - stream.avail_out);
    }
    inflateEnd(&stream);
    // Output gathered before an error is dropped, so a damaged stream never passes for a shorter
    // recording.
    return result == Z_STREAM_END ? out : std::string();
}

std::vector<std::string> UploadFilesIn(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    // With the error code given, a folder that cannot be opened yields no entries instead of
    // throwing. A temporary folder that was never created therefore counts as holding no upload
    // files.
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        // rfind with position 0 can match only at the start of the name, which makes it a prefix
        // test.
        if (entry.path().filename().string().rfind("upload-", 0) == 0) {
            names.push_back(entry.path().filename().string());
        }
    }
    return names;
}

// ---- the forms ----

TEST(DirectMailFormTest, OKStaysOpenUntilNameAndAddressAreGiven) {
    docviewtest::EnsureQtApp();
    struct Case {
        const char* attn;
        const char* email;
        bool accepted;
        const char* prompt;
    };
    // The row with both fields empty fixes the order of the checks: the name is asked for before
    // the address.
    const Case cases[] = {
        {"", "dr@example.org", false, "Please enter a name in the ATTN field."},
        {"Lab", "", false, "Please enter your E-Mail address"},
        {"", "", false, "Please enter a name in the ATTN field."},
        {"Lab", "dr@example.org", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.attn) + "/" + c.email);
        calyra::TDirectMailForm form(nullptr);
        form.ATTNEdit->setText(QString::fromUtf8(c.attn));
        form.EmailEdit->setText(QString::fromUtf8(c.email));
        // The beep counter keeps running across cases, so only the difference around the click is
        // compared.
        const unsigned beeps = win::MessageBeepCount();
        // click() runs the button's handler before it returns. The form is never executed modally,
        // so its result can be read directly on the next line.
        form.OKButton->click();
        EXPECT_EQ(form.GetModalResult(), c.accepted ? mrOk : mrNone);
        EXPECT_EQ(form.Prompt->text().toStdString(), c.prompt);
        EXPECT_EQ(win::MessageBeepCount() - beeps, c.accepted ? 0u : 1u);
    }
}

TEST(DirectMailFormTest, TheFormLooksAsDesignedAndPromptsInRed) {
    docviewtest::EnsureQtApp();
    calyra::TDirectMailForm form(nullptr);
    EXPECT_EQ(form.GetCaption(), "Send a Trace Directly to Halvorstead");
    EXPECT_EQ(form.GetDialog()->size(), QSize(505, 321));
    const QImage empty = Picture(form, "direct-mail-form.png");
    EXPECT_TRUE(HasText(empty, form.Label2));
    EXPECT_TRUE(HasText(empty, form.OKButton));
    // The prompt area must be free of red before the click. Otherwise the red found in the second
    // picture would prove nothing about the prompt.
    EXPECT_FALSE(HasRed(empty, form.Prompt));
    form.OKButton->click();
    const QImage prompted = Picture(form, "direct-mail-form-prompt.png");
    EXPECT_TRUE(HasRed(prompted, form.Prompt));
}

TEST(DirectMailFormTest, CommentsKeepTheirLinesWithLineFeedsOnly) {
    docviewtest::EnsureQtApp();
    calyra::TDirectMailForm form(nullptr);
    form.ATTNEdit->setText("Dr Berg");
    form.EmailEdit->setText("dr@example.org");
    form.Memo->setPlainText("first line\nsecond line");
    form.OKButton->click();
    EXPECT_EQ(form.Attn, "Dr Berg");
    // The memo text has no final line break, but the stored comments do: every line is closed with
    // a bare line feed, the last one too.
    EXPECT_EQ(form.Comments, "first line\nsecond line\n");
    // The address part uses CR LF while the comments keep their bare line feeds, so the mail text
    // mixes both kinds on purpose of this format.
    EXPECT_EQ(calyra::DirectMailText(form.EMail, form.Comments),
              "\r\nSender's e-mail address: dr@example.org\r\n\r\nfirst line\nsecond line\n");
    // Without comments the text stops right after the address, with no blank line or trailing
    // break.
    EXPECT_EQ(calyra::DirectMailText("dr@example.org", ""), "\r\nSender's e-mail address: dr@example.org");
}

TEST(EmailSetupFormTest, TheAddressKeepsOneUpperCasePrefix) {
    docviewtest::EnsureQtApp();
    struct Case {
        const char* stored;
        const char* shown;
        const char* typed;
        const char* result;
    };
    const Case cases[] = {
        {"SMTP:lab@example.org", "lab@example.org", "lab@example.org", "SMTP:lab@example.org"},
        {"lab@example.org", "lab@example.org", "smtp:new@example.org", "SMTP:new@example.org"},
        {"x SMTP:lab@example.org", "lab@example.org", "Mail smtp:a@b.org", "SMTP:a@b.org"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        calyra::TEmailSetupForm form(nullptr, "Lab", c.stored, {});
        EXPECT_EQ(form.EmailEdit->text().toStdString(), c.shown);
        form.EmailEdit->setText(QString::fromUtf8(c.typed));
        form.OKButton->click();
        EXPECT_EQ(form.GetModalResult(), mrOk);
        EXPECT_EQ(form.ResultName, "Lab");
        EXPECT_EQ(form.ResultAddress, c.result);
    }
}

TEST(EmailSetupFormTest, OneFieldAloneBeepsAndBothEmptyStoreNothing) {
    docviewtest::EnsureQtApp();
    {
        // An address without a name is refused: the form stays open and beeps once.
        calyra::TEmailSetupForm form(nullptr, "Lab", "SMTP:lab@example.org", {});
        form.NameEdit->clear();
        const unsigned beeps = win::MessageBeepCount();
        form.OKButton->click();
        EXPECT_EQ(form.GetModalResult(), mrNone);
        EXPECT_EQ(win::MessageBeepCount() - beeps, 1u);
    }
    {
        // Clearing both fields is accepted as having no recipient. The address must then come back
        // empty, not as a bare "SMTP:" prefix.
        calyra::TEmailSetupForm form(nullptr, "Lab", "SMTP:lab@example.org", {});
        form.NameEdit->clear();
        form.EmailEdit->clear();
        form.OKButton->click();
        EXPECT_EQ(form.GetModalResult(), mrOk);
        EXPECT_EQ(form.ResultName, "");
        EXPECT_EQ(form.ResultAddress, "");
    }
}

TEST(EmailSetupFormTest, TheAccountPasswordIsMaskedAndNeverShown) {
    docviewtest::EnsureQtApp();
    const calyra::TUsageAccount stored{"practice-7", "s3cret"};
    struct Case {
        const char* name;
        const char* password;
        bool accepted;
        bool changed;
        calyra::TUsageAccount result;
    };
    // An empty password means "unchanged" only while the account name is the stored one. With
    // another name, or with no name beside a typed password, the entry is incomplete and OK
    // refuses it.
    const Case cases[] = {
        {"practice-7", "", true, false, stored},             // kept
        {"practice-7", "n3w", true, true, {"practice-7", "n3w"}},
        {"", "", true, true, {}},                            // removed
        {"practice-8", "", false, false, {}},                // a new name needs its password
        {"", "n3w", false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "/" + c.password);
        calyra::TEmailSetupForm form(nullptr, "", "", stored);
        EXPECT_EQ(form.PasswordEdit->echoMode(), QLineEdit::Password);
        // The field starts empty even though a password is stored, so neither its text nor its
        // length is given away.
        EXPECT_EQ(form.PasswordEdit->text(), "");
        form.AccountNameEdit->setText(QString::fromUtf8(c.name));
        form.PasswordEdit->setText(QString::fromUtf8(c.password));
        form.OKButton->click();
        EXPECT_EQ(form.GetModalResult(), c.accepted ? mrOk : mrNone);
        // The results are compared only for accepted entries; in the refused rows the last two
        // columns are just fillers.
        if (c.accepted) {
            EXPECT_EQ(form.AccountChanged, c.changed);
            EXPECT_EQ(form.ResultAccount.Name, c.result.Name);
            EXPECT_EQ(form.ResultAccount.Password, c.result.Password);
        }
    }
    calyra::TEmailSetupForm form(nullptr, "Halvorstead", "SMTP:lab@example.org", stored);
    EXPECT_EQ(form.GetCaption(), "Trace E-Mail Address");
    form.PasswordEdit->setText("typed");
    const QImage image = Picture(form, "email-setup-form.png");
    EXPECT_TRUE(HasText(image, form.Label1));
    // displayText() gives the masking characters. Comparing with five copies of the first one
    // checks the five letters of "typed" without depending on which character the style uses for
    // masking.
    EXPECT_EQ(form.PasswordEdit->displayText(), QString(5, form.PasswordEdit->displayText().at(0)));
    EXPECT_NE(form.PasswordEdit->displayText(), "typed");
}

TEST(UsageAccountTest, TheAccountLivesInAFileOfTheUsersAloneAndNotInTheSettings) {
    calytest::ScratchFolder folder;
    // Declared after the folder, so it is destroyed before the folder it works in.
    calytest::RegistryScope hives(folder.Path());
    EXPECT_FALSE(calyra::ReadUsageAccount().IsSetUp());
    // The byte E9 on its own is not valid UTF-8, so this password shows that the bytes are stored
    // and read back as they are. The hex escape ends at the "t", which is no hex digit.
    ASSERT_TRUE(calyra::WriteUsageAccount({"practice-7", "s3cr\xe9t"}));
    const std::string path = calyra::UsageAccountFile();
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: 0600 lets the owner read and
    // write and gives group and others nothing.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const calyra::TUsageAccount back = calyra::ReadUsageAccount();
    EXPECT_EQ(back.Name, "practice-7");
    EXPECT_EQ(back.Password, "s3cr\xe9t");
    // Nothing of it in the settings store.
    std::ifstream hive(win::UserRegistryFile());
    std::stringstream text;
    text << hive.rdbuf();
    // Only the ASCII start of the password is searched for, so the check does not depend on how
    // the E9 byte would have been written.
    EXPECT_EQ(text.str().find("s3cr"), std::string::npos);

    // A file others may read is not trusted.
    ::chmod(path.c_str(), 0644);
    // The content is unchanged here; the wider mode alone makes the account read as not set up.
    EXPECT_FALSE(calyra::ReadUsageAccount().IsSetUp());
    ::chmod(path.c_str(), 0600);
    // A line break in the name is refused, and the refused write must leave the earlier account in
    // place, as the next line checks.
    EXPECT_FALSE(calyra::WriteUsageAccount({"a\nb", "c"}));
    EXPECT_TRUE(calyra::ReadUsageAccount().IsSetUp());
    // Writing an empty account is how one is removed: the file itself goes, rather than staying
    // behind empty.
    ASSERT_TRUE(calyra::WriteUsageAccount({}));
    EXPECT_FALSE(fs::exists(path));
}

// ---- the command on a started program ----

struct UploadProgram : shelltest::StartedProgramWithPatient {
    // The base class and the members are built before this body runs, so TMPDIR changes only once
    // the base constructor is done. What is written to the temporary folder after that lands in
    // the scratch folder.
    explicit UploadProgram(const std::string& name) : StartedProgramWithPatient(name, shelltest::AnnBerg()) {
        temp.emplace("TMPDIR", scratch.Path().string());
    }

    // Opens the trace the way a user does, by dropping its file on the program. The result is null
    // when no root document is current or it is of another type, so callers check it first.
    TDataDocument* OpenTrace(const std::string& name) {
        DropFiles({docviewtest::WriteTestTrace(name).string()});
        return dynamic_cast<TDataDocument*>(App.GetClyDocManager()->GetCurrentRootDoc());
    }

    // Counts the log rows in a new transaction on every call, so the figure is not taken from a
    // view of the database older than the command under test.
    int LogRows() {
        IBPP::Database db = App.Database->GetDatabase();
        IBPP::Transaction tr = IBPP::TransactionFactory(db);
        tr->Start();
        IBPP::Statement st = IBPP::StatementFactory(db, tr);
        st->Execute("select count(*) from SENTTRACES");
        // If no row is fetched the count stays at -1, which matches neither of the expected values
        // 0 and 1.
        int64_t count = -1;
        if (st->Fetch()) {
            st->Get(1, count);
        }
        tr->Commit();
        return static_cast<int>(count);
    }

    std::vector<std::string> UploadFilesLeft() { return UploadFilesIn(win::UserTempFolder()); }

    // Members are destroyed in reverse order, so TMPDIR is put back before the scratch folder it
    // points to goes away.
    calytest::ScratchFolder scratch;
    std::optional<calytest::EnvironmentScope> temp;
};

// Fills the direct-mail form and presses OK (or Cancel).
class FormFiller {
public:
    explicit FormFiller(bool ok) {
        // The driver is set for the whole program, so the previous one is kept and put back by the
        // destructor. The flag is captured by value because the lambda outlives the constructor's
        // parameter.
        previous_ = SetShellFormDriver([ok](TShellForm& form) {
            auto* mail = dynamic_cast<calyra::TDirectMailForm*>(&form);
            // The driver can be handed other kinds of form as well; those are left alone.
            if (!mail) {
                return;
            }
            if (!ok) {
                mail->CancelButton->click();
                return;
            }
            mail->ATTNEdit->setText("Dr Kline");
            mail->EmailEdit->setText("dr@example.org");
            // There is no final line break here; the form adds it, and the server is expected to
            // receive "left TMJ\nplease call\n".
            mail->Memo->setPlainText("left TMJ\nplease call");
            mail->OKButton->click();
        });
    }
    ~FormFiller() { SetShellFormDriver(previous_); }

private:
    TShellFormDriver previous_;
};

class DirectUploadTest : public ::testing::Test {
protected:
    // If the server does not start, the fatal assertion keeps the test body from running. The
    // certificate, the short time-outs and the account have to be in place before the first upload
    // is sent.
    void SetUp() override {
        ASSERT_TRUE(server.Start());
        online::AddTrustedCaFile(testsupport::TestReportServer::TestCaFile());
        online::SetTimeouts({2000, 2000, 2000});
        server.SetUsageAccount("practice-7", "s3cret");
    }
    // The time-outs outlive the fixture, so they are reset here, also for the test that raises
    // them itself.
    void TearDown() override { online::SetTimeouts({}); }

    // Stores the service address and the same account that SetUp gave the server, so an upload is
    // accepted unless a test changes one of them afterwards.
    void Configure(UploadProgram& program, const std::string& url) {
        calyra::RegistryKey::Create(RegistryRoot, online::UpdatesKey())
            .WriteString(online::kUsageServerUrlValue, url);
        ASSERT_TRUE(calyra::WriteUsageAccount({"practice-7", "s3cret"}));
        (void)program;
    }

    testsupport::TestReportServer server;
    // Recording lasts for the whole test. Tests call Clear() just before the command, so boxes
    // shown while the program started or opened the trace are not counted.
    win::MessageBoxRecorder boxes;
};

TEST_F(DirectUploadTest, TheTraceArrivesAnonymisedWithItsCrcAndTheLogRowStays) {
    UploadProgram program("upload-sent");
    ASSERT_NE(program.App.Database, nullptr);
    Configure(program, server.BaseUrl().toStdString());
    TDataDocument* doc = program.OpenTrace("uploaded");
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(program.Enabled(224));
    FormFiller filler(true);
    boxes.Clear();
    program.App.RouteCommand(224);

    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Success");
    EXPECT_EQ(boxes.Boxes()[0].text, "Your trace has been sent to Halvorstead.");
    ASSERT_EQ(server.UsageUploads().size(), 1u);
    const testsupport::ReceivedUsageUpload upload = server.UsageUploads()[0];
    EXPECT_TRUE(upload.crcMatched);
    // The checksum is taken over the file as it travelled, still compressed, and not over the
    // unpacked recording.
    EXPECT_EQ(upload.CRC, online::Crc32(upload.File));
    EXPECT_EQ(upload.Name, "practice-7");
    EXPECT_EQ(upload.Password, "s3cret");
    EXPECT_EQ(upload.Compressed, 1);
    // The server is told the name of the trace's own file, not that of the temporary "upload-"
    // file.
    EXPECT_EQ(upload.Filename, fs::path(doc->GetDocPath()).filename().string());
    EXPECT_EQ(upload.Attn, "Dr Kline");
    EXPECT_EQ(upload.Text, "\r\nSender's e-mail address: dr@example.org\r\n\r\nleft TMJ\nplease call\n");

    // The recording that arrived carries the log number for the name.
    std::string number;
    ASSERT_NE(patientstest::ReadSentRecording(Gunzip(upload.File), number), nullptr);
    // The open document still has its patient's name, so the name was replaced only in what was
    // sent.
    EXPECT_STREQ(doc->GetData()->PatientName(), "Test Patient");
    EXPECT_EQ(program.LogRows(), 1);
    EXPECT_TRUE(program.UploadFilesLeft().empty());
}

TEST_F(DirectUploadTest, EveryFailureRemovesTheLogRowAndTheFileAndSaysSo) {
    struct Case {
        const char* name;
        bool account;
        bool serverUp;
        testsupport::Misbehaviour what;
        int status;
        const char* caption;
    };
    // The status is used only by the last row, where the service answers properly but with code 3.
    // A missing account has a caption of its own, since nothing is sent in that case.
    const Case cases[] = {
        {"not set up", false, true, testsupport::Misbehaviour::None, 0, "Send Error"},
        {"server down", true, false, testsupport::Misbehaviour::None, 0, "Failure"},
        {"time-out", true, true, testsupport::Misbehaviour::Timeout, 0, "Failure"},
        {"HTTP error", true, true, testsupport::Misbehaviour::HttpError, 0, "Failure"},
        {"SOAP fault", true, true, testsupport::Misbehaviour::Fault, 0, "Failure"},
        {"CRC refused", true, true, testsupport::Misbehaviour::Status, 3, "Failure"},
    };
    // All rows share one program, so each also starts from what the one before left behind. A log
    // row or file that was not removed would show up in the later counts too.
    UploadProgram program("upload-failed");
    ASSERT_NE(program.OpenTrace("refused"), nullptr);
    FormFiller filler(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set up afresh on every pass, because the first row deletes the account and the second
        // changes the address.
        Configure(program, c.serverUp ? server.BaseUrl().toStdString() : "https://localhost:1");
        if (!c.account) {
            ASSERT_TRUE(calyra::WriteUsageAccount({}));
        }
        // Cleared first, so that the misbehaviour of the previous row cannot answer this upload.
        server.ClearBehaviours();
        server.SetBehaviour(testsupport::ServerService::Usage, "UploadFile", {c.what, c.status});
        boxes.Clear();
        program.App.RouteCommand(224);
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].caption, c.caption);
        // Only the opening sentence is compared, which leaves the text after it free to differ
        // between failures.
        if (std::string(c.caption) == "Failure") {
            EXPECT_EQ(boxes.Boxes()[0].text.rfind("An error occurred while sending the trace.", 0), 0u);
        }
        EXPECT_EQ(boxes.Boxes()[0].type, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
        EXPECT_EQ(program.LogRows(), 0);
        EXPECT_TRUE(program.UploadFilesLeft().empty());
    }
}

TEST_F(DirectUploadTest, TheWindowsKeepTheirEventsWhileTheServerIsSlow) {
    UploadProgram program("upload-slow");
    Configure(program, server.BaseUrl().toStdString());
    ASSERT_NE(program.OpenTrace("slow"), nullptr);
    server.SetBehaviour(testsupport::ServerService::Usage, "UploadFile", {testsupport::Misbehaviour::Timeout, 0});
    FormFiller filler(true);
    // More than 20 ticks at 20 ms apart means over 400 ms of event handling during the command. Qt
    // does not save up missed timeouts, so a blocked thread could not catch up on them afterwards.
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(20);
    program.App.RouteCommand(224);
    ticker.stop();
    // The upload waited for its time-out on a worker while the user
    // interface thread went on with its timers.
    EXPECT_GT(ticks, 20);
    EXPECT_EQ(program.LogRows(), 0);
}

TEST_F(DirectUploadTest, CancellingTheUploadEndsItAtOnceAndKeepsNothing) {
    UploadProgram program("upload-cancel-sending");
    Configure(program, server.BaseUrl().toStdString());
    ASSERT_NE(program.OpenTrace("cancel-sending"), nullptr);
    // The service never answers; the user gives up while the progress form shows.
    server.SetBehaviour(testsupport::ServerService::Usage, "UploadFile", {testsupport::Misbehaviour::Timeout, 0});
    // Far longer than the values from SetUp, so the click on Cancel comes well before any time-out
    // could end the upload.
    online::SetTimeouts({20000, 20000, 20000});
    FormFiller filler(true);
    bool clicked = false;
    QTimer watch;
    // RouteCommand returns only when the upload has ended, so the click has to come from a timer
    // that fires while the command is still running. The form is found by its title and the button
    // by its text.
    QObject::connect(&watch, &QTimer::timeout, [&clicked] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            // The flag limits this to a single click, although the timer goes on firing until the
            // command returns.
            if (!clicked && top->isVisible() && top->windowTitle() == QStringLiteral("Send Direct")) {
                for (QPushButton* button : top->findChildren<QPushButton*>()) {
                    if (button->text() == QStringLiteral("Cancel")) {
                        button->click();
                        clicked = true;
                    }
                }
            }
        }
    });
    watch.start(100);
    boxes.Clear();
    program.App.RouteCommand(224);
    watch.stop();
    ASSERT_TRUE(clicked) << "no progress form with Cancel showed";
    // An upload that had run on to its time-out would say "Failure".
    EXPECT_EQ(boxes.Count(), 0u) << "a cancelled upload is no failure to report";
    EXPECT_EQ(program.LogRows(), 0);
    EXPECT_TRUE(program.UploadFilesLeft().empty());
}

TEST_F(DirectUploadTest, CancellingTheFormSendsNothing) {
    UploadProgram program("upload-cancel");
    Configure(program, server.BaseUrl().toStdString());
    ASSERT_NE(program.OpenTrace("cancelled"), nullptr);
    FormFiller filler(false);
    boxes.Clear();
    program.App.RouteCommand(224);
    EXPECT_EQ(boxes.Count(), 0u);
    // Counted at the server, so this shows that no request arrived at all, not merely that none
    // succeeded.
    EXPECT_EQ(server.RequestCount("UploadFile"), 0);
    EXPECT_EQ(program.LogRows(), 0);
    EXPECT_TRUE(program.UploadFilesLeft().empty());
}

TEST_F(DirectUploadTest, TheUploadFileIsPrivateAndNamedByTheSystem) {
    calytest::ScratchFolder scratch;
    calytest::EnvironmentScope temp("TMPDIR", scratch.Path().string());
    const std::unique_ptr<RawDataFile> recording = docviewtest::MakeRecording();
    ASSERT_NE(recording, nullptr);
    const calyra::TUploadFile file = calyra::PrepareUploadFile(*recording, 42);
    ASSERT_FALSE(file.Path.empty());
    EXPECT_TRUE(file.Compressed);
    // parent_path() has no trailing slash while UserTempFolder() ends in one, so it is added
    // before comparing.
    EXPECT_EQ(fs::path(file.Path).parent_path().string() + "/", win::UserTempFolder());
    // UploadFilesIn looks for this very prefix. If the name changed here alone, every check that
    // no upload file is left would pass without finding anything.
    EXPECT_EQ(fs::path(file.Path).filename().string().rfind("upload-", 0), 0u);
    struct stat info {};
    ASSERT_EQ(::stat(file.Path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    struct stat folder {};
    ASSERT_EQ(::stat(win::UserTempFolder().c_str(), &folder), 0);
    // The folder is closed to others as well: 0700 keeps them from even listing the names in it.
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    calyra::RemoveUploadFile(file.Path);
    EXPECT_TRUE(UploadFilesIn(win::UserTempFolder()).empty());
}

TEST_F(DirectUploadTest, TheCommandsAreThereWhereTheyBelong) {
    UploadProgram program("upload-enable");
    // The e-mail settings need no open trace, while the upload command is enabled only once there
    // is one.
    EXPECT_TRUE(program.Enabled(223));
    EXPECT_FALSE(program.Enabled(224)); // no trace
    ASSERT_NE(program.OpenTrace("enabled"), nullptr);
    EXPECT_TRUE(program.Enabled(224));
}

TEST_F(DirectUploadTest, TheEmailSettingsStoreTheRecipientAndTheAccount) {
    UploadProgram program("upload-setup");
    program.App.EMailName = "Halvorstead";
    program.App.EMailAddress = "SMTP:lab@example.org";
    // FormFiller answers only the direct-mail form, so this test sets a driver of its own and puts
    // the previous one back by hand. The assertion inside the lambda leaves only the lambda, not
    // the test.
    TShellFormDriver previous = SetShellFormDriver([](TShellForm& form) {
        auto* setup = dynamic_cast<calyra::TEmailSetupForm*>(&form);
        ASSERT_NE(setup, nullptr);
        setup->NameEdit->setText("Lab Two");
        setup->EmailEdit->setText("smtp:two@example.org");
        setup->AccountNameEdit->setText("practice-9");
        setup->PasswordEdit->setText("pw9");
        setup->OKButton->click();
    });
    program.App.RouteCommand(223);
    SetShellFormDriver(previous);
    EXPECT_EQ(program.App.EMailName, "Lab Two");
    // The prefix typed in lower case arrives in upper case, so the form's result is what the
    // program keeps.
    EXPECT_EQ(program.App.EMailAddress, "SMTP:two@example.org");
    EXPECT_EQ(calyra::ReadUsageAccount().Name, "practice-9");
    EXPECT_EQ(calyra::ReadUsageAccount().Password, "pw9");
}

// ---- the usage report's due check at start-up ----

TEST(UsageReportCheckTest, TheReportStartsOnlyWhenDueAndAgreedTo) {
    shelltest::StartedProgram program("usage-check");
    const std::string key = online::UpdatesKey();
    // The first start scheduled the first report four weeks ahead.
    const int today = calyra::TodayDayNumber();
    EXPECT_EQ(calyra::RegistryKey::Open(RegistryRoot, key, false).ReadInteger("ReportDate"), today + 28);
    EXPECT_EQ(calyra::CurrentUsageReportThread(), nullptr);

    struct Case {
        const char* name;
        int reportDate;
        bool agreed;
        bool thread;
        int after;
    };
    // A report dated today is not yet due; only an earlier date is. When it is due but not agreed
    // to, no thread starts, yet the date still moves on to today + 28, so the question does not
    // come up again at the next start.
    const Case cases[] = {
        {"not due", today, true, false, today},
        {"due and opted out", today - 1, false, false, today + 28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calyra::RegistryKey::Create(RegistryRoot, key).WriteInteger("ReportDate", c.reportDate);
        calyra::RegistryKey::Create(RegistryRoot, key).WriteString("Report EMailbox Name", "box-1");
        ASSERT_TRUE(calyra::WriteSendUsageReport(c.agreed));
        // Set back on every pass, so that a check made earlier does not count for this one.
        program.App.UsageReportChecked = false;
        program.App.CheckUsageReport();
        EXPECT_EQ(calyra::CurrentUsageReportThread() != nullptr, c.thread);
        EXPECT_EQ(calyra::RegistryKey::Open(RegistryRoot, key, false).ReadInteger("ReportDate"), c.after);
        // Stopped in every row, so that a thread started against expectation does not run on into
        // the next one.
        calyra::StopUsageReportThread();
    }
}

} // namespace
