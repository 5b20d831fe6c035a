// The application's program and documentation updates against the local
// HTTPS server: the whole road from the check to the fake installer, the
// failures that install nothing, the documentation after an up-to-date
// check, the set-up dialog (grabbed to PNG and probed), the restart
// dialog, the what's-new page and the web page window.

#include "app/reports/OnlineTransport.h"
#include "app/reports/UpdateCommands.h"
#include "app/reports/UpdateForms.h"
#include "app/reports/UpdateInstaller.h"
#include "app/reports/UpdateRun.h"
#include "app/reports/UpdateSettings.h"
#include "app/reports/WebPage.h"
#include "app/settings/SettingsPaths.h"
#include "app/shell/CALYRAApp.h"
#include "app/shell/ProgramVersion.h"
#include "platform/owl/Frame.h"
#include "platform/owl/StatusBar.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Registry.h"
#include "tests/app/reports/UpdateTestSupport.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/docview/core/TestRecordings.h"
#include "tests/support/EnvironmentScope.h"
#include "tests/support/FileText.h"
#include "tests/support/TestReportServer.h"
#include "tests/support/UrlCatcher.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QImage>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBrowser>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using namespace calyra::updates;

// An existing folder is no error here, so each test that saves a picture can call this. The folder
// lies outside the test's own environment folder, so the pictures remain for a person to look at.
fs::path OnlineOutput() {
    const fs::path folder = fs::path(CALYRA_TEST_OUTPUT_DIR) / "online";
    fs::create_directories(folder);
    return folder;
}

using calytest::ReadWholeFile;
using calytest::SplitLines;

// The pointer picks the type: with text the value is written as a string and the number is
// ignored, with null the number is written as a DWORD. A failed ASSERT leaves only this helper, so
// the calling test runs on with the failure recorded.
void SetValue(const char* name, const std::string* text, int number) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, UpdatesKeyPath().c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                             nullptr),
              ERROR_SUCCESS);
    if (text) {
        // The size counts the terminating null, as REG_SZ data needs. An empty text is therefore
        // written as one byte, not as a missing value.
        RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text->c_str()),
                      static_cast<DWORD>(text->size() + 1));
    } else {
        const DWORD value = static_cast<DWORD>(number);
        RegSetValueEx(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    }
    RegCloseKey(key);
}

// Each test gets a running program whose registry, temporary folder, update site and installer are
// all the test's own. A test first offers files and arms its answers, then asks for a check, waits
// for it, and reads the traces left in the boxes, the status bar, the settings and the installer's
// record.
class UpdateCommandsTest : public testing::Test {
protected:
    void SetUp() override {
        docviewtest::EnsureQtApp();
        // The server starts first because its address goes into the registry below, and the
        // registry must be filled before InitInstance so that start-up already sees these values.
        ASSERT_TRUE(server_.Start());
        ASSERT_TRUE(online::AddTrustedCaFile(testsupport::TestReportServer::TestCaFile()));
        online::SetTimeouts({2000, 2000, 1500});
        // The "/updates" part must match the paths under which OfferProgram and OfferDocuments add
        // their files.
        const std::string url = server_.BaseUrl().toStdString() + "/updates";
        SetValue("Update Server URL", &url, 0);
        // Start-up never looks for updates by itself here; the tests ask.
        SetValue("Frequency", nullptr, 3);
        record_ = environment_.Folder() / "installer-args";
        const fs::path script = environment_.Folder() / "fake-installer";
        // The script writes one argument per line to a ".part" file and renames it only when
        // complete. Installed() waits for the final name, so it can't read a half-written list.
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << record_.string() << ".part'\nmv '"
                              << record_.string() << ".part' '" << record_.string() << "'\n";
        // A file made by ofstream has no execute permission, and without it the script could not
        // be started.
        fs::permissions(script, fs::perms::owner_all);
        SetInstallerCommand({script.string()});

        app_ = std::make_unique<CALYRAApp>(shelltest::Arguments());
        app_->InitInstance();
        docviewtest::ProcessEvents();
        app_->WebDocumentsFolder = (environment_.Folder() / "web docs").string();
        // The control file's name follows from the running program's own version, so the offers
        // stay right when that version changes.
        control_ = ProgramControlFile(app_->ProductVersionMajor, app_->ProductVersionMinor);
        // The last four characters, a dot and three letters, are cut off: a name like "abc.inf"
        // gives "abc". The package is offered in the folder of that name.
        folder_ = control_.substr(0, control_.size() - 4);
        urls_.Opened.clear(); // the weekly page of the start-up
    }
    // The form driver goes first because it may hold references to local variables of the test
    // body, which has already ended. The installer command and the timeouts are set outside the
    // fixture's objects and would otherwise carry over into the next test.
    void TearDown() override {
        SetShellFormDriver({});
        // Null when the test has already closed the program itself, as the update-on-exit test
        // does.
        if (app_) {
            EXPECT_TRUE(app_->CanClose());
            app_.reset();
        }
        SetInstallerCommand({});
        online::SetTimeouts({});
    }

    // Puts up the three files of a program update: the manifest, its signature beside it with
    // ".sig" added, and the package in the version's folder. The signature covers the manifest
    // only.
    void OfferProgram(const std::string& version, bool goodSignature) {
        const QByteArray manifest = updatestest::ProgramManifest(version, "calyra.deb", package_);
        QByteArray signature = key_.Sign(manifest);
        if (!goodSignature) {
            // Flips the lowest bit of the first byte, so 0x40 would become 0x41. The length stays
            // right, which leaves the signature check itself as the thing that must refuse it.
            signature[0] = static_cast<char>(signature[0] ^ 1);
        }
        server_.AddFile(QString::fromStdString("/updates/" + control_), manifest);
        server_.AddFile(QString::fromStdString("/updates/" + control_ + ".sig"), signature);
        server_.AddFile(QString::fromStdString("/updates/" + folder_ + "/calyra.deb"), package_);
    }
    // The message becomes the text of the question put to the user, and Guide.pdf is the document
    // opened on a yes. As with the program, the manifest is what gets signed, not the tar.
    void OfferDocuments(const QByteArray& tar, const std::string& message) {
        const QByteArray manifest = updatestest::DocumentsManifest("webdoc-7.tar", tar, message, "Guide.pdf");
        server_.AddFile("/updates/webdoc.inf", manifest);
        server_.AddFile("/updates/webdoc.inf.sig", key_.Sign(manifest));
        server_.AddFile("/updates/webdoc/webdoc-7.tar", tar);
    }
    // Runs the event loop until no update runs (at most 20 s).
    void WaitForUpdates() {
        QElapsedTimer waited;
        waited.start();
        // Returns at once when nothing is running, so a test that must know that a check started
        // has to look at UpdateRunning itself before waiting.
        while (app_->UpdateRunning && waited.elapsed() < 20000) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
        ASSERT_FALSE(app_->UpdateRunning);
    }
    // The installer's arguments, once it has run (empty after 5 s without).
    std::string Installed() const {
        QElapsedTimer waited;
        waited.start();
        // The installer is a process of its own, so its record can appear some time after the
        // program has finished with the update. Polling the file is the only link to it.
        while (!fs::exists(record_) && waited.elapsed() < 5000) {
            QThread::msleep(10);
        }
        return fs::exists(record_) ? ReadWholeFile(record_) : std::string();
    }
    std::string StatusText() const {
        // A std::string must not be built from a null pointer, so a missing status bar or text is
        // turned into an empty string.
        return app_->StatusBar && app_->StatusBar->GetText() ? app_->StatusBar->GetText() : "";
    }
    // Answers the restart dialog with `button` (0 now, 1 on exit, 2 cancel).
    void AnswerRestart(int button) {
        // Only arms the answer, so it must be called before the check that leads to the dialog. A
        // form of another kind fails the test and gets no click.
        SetShellFormDriver([this, button](TShellForm& form) {
            auto* dialog = dynamic_cast<TUpdateRestartDialog*>(&form);
            ASSERT_NE(dialog, nullptr);
            restartShown_ = true;
            (button == 0 ? dialog->NowButton : button == 1 ? dialog->LaterButton : dialog->Cancel)->click();
        });
    }

    // Must stay the first member: the temporary folder and the signing key below are built from
    // its folder, and members are built in order of declaration and destroyed in reverse.
    shelltest::ProgramEnvironment environment_{"updates"};
    // Downloads land below TMPDIR, so this keeps them in the test's folder, where the tests look
    // for "calyra-<user id>/updates".
    calytest::EnvironmentScope temp_{"TMPDIR", environment_.Folder().string()};
    updatestest::TestUpdateKey key_{environment_.Folder()};
    testsupport::TestReportServer server_;
    win::MessageBoxRecorder boxes_;
    // "file" is in the list because an installed guide is opened as a file address.
    calytest::UrlCatcher urls_{"http", "https", "file"};
    std::unique_ptr<CALYRAApp> app_;
    fs::path record_;
    std::string control_;
    std::string folder_;
    bool restartShown_ = false;
    // 50000 bytes and an ending of 11, so 50011 in all. The distinct ending makes a cut-off or
    // shifted copy differ when the whole content is compared.
    const QByteArray package_ = QByteArray(50000, 'd') + "package end";
};

TEST_F(UpdateCommandsTest, GoodUpdateGoesToTheInstallerAndTheProgramCloses) {
    OfferProgram("99.0", true);
    AnswerRestart(0);
    app_->CheckForProgramUpdate(true);
    WaitForUpdates();
    EXPECT_TRUE(restartShown_);
    // Installed() gives an empty string if the installer never ran, and the count below then stops
    // the test before it indexes the arguments.
    const std::vector<std::string> args = SplitLines(Installed());
    ASSERT_EQ(args.size(), 3u) << "the signed manifest, its signature and the package";
    EXPECT_EQ(QByteArray::fromStdString(ReadWholeFile(args[0])),
              updatestest::ProgramManifest("99.0", "calyra.deb", package_));
    EXPECT_EQ(ReadWholeFile(args[1]).size(), 64u);
    EXPECT_EQ(QByteArray::fromStdString(ReadWholeFile(args[2])), package_);
    // The user's id is part of the folder name, so the expected path is put together at run time.
    EXPECT_EQ(fs::path(args[2]).parent_path(), environment_.Folder() / ("calyra-" + std::to_string(getuid())) / "updates");
    EXPECT_EQ(ReadUpdateSettings().LastUpdate, FormatDay(calyra::TodayDayNumber()));
    EXPECT_TRUE(ReadUpdateRestartFlag()) << "the next start shows what is new";
    // The fake installer only notes its arguments and leaves the files where they are, so the test
    // removes them.
    for (const std::string& file : args) {
        fs::remove(file);
    }
}

TEST_F(UpdateCommandsTest, UpdateOnExitInstallsWhenTheProgramEnds) {
    OfferProgram("99.0", true);
    AnswerRestart(1);
    app_->CheckForProgramUpdate(true);
    WaitForUpdates();
    EXPECT_TRUE(app_->InstallUpdateAtExit);
    // The update is ready but must wait: no record may exist while the program is still open.
    EXPECT_FALSE(fs::exists(record_));
    EXPECT_TRUE(app_->CanClose());
    // Destroying the program completes the exit, and only then is the installer's record awaited.
    // It also leaves app_ null, which TearDown allows for.
    app_.reset();
    const std::vector<std::string> args = SplitLines(Installed());
    ASSERT_EQ(args.size(), 3u);
    EXPECT_EQ(QByteArray::fromStdString(ReadWholeFile(args[2])), package_);
    for (const std::string& file : args) {
        fs::remove(file);
    }
}

TEST_F(UpdateCommandsTest, CancelledUpdateIsDeletedAndNothingRecorded) {
    OfferProgram("99.0", true);
    AnswerRestart(2);
    app_->CheckForProgramUpdate(true);
    WaitForUpdates();
    EXPECT_TRUE(restartShown_);
    // With the download thrown away there is nothing left to install, so a direct request must be
    // turned down too.
    EXPECT_FALSE(app_->InstallProgramUpdate());
    EXPECT_FALSE(fs::exists(record_));
    EXPECT_FALSE(ReadUpdateRestartFlag());
    // is_empty throws if the folder doesn't exist, so this also requires that the folder itself
    // was made and kept.
    EXPECT_TRUE(fs::is_empty(environment_.Folder() / ("calyra-" + std::to_string(getuid())) / "updates"));
}

TEST_F(UpdateCommandsTest, BadSignatureInstallsNothingAndSaysSo) {
    OfferProgram("99.0", false);
    // Armed although the dialog must not appear: if it did, the click would start the installer
    // and the checks below would show it.
    AnswerRestart(0);
    app_->CheckForProgramUpdate(true);
    WaitForUpdates();
    EXPECT_FALSE(restartShown_);
    EXPECT_EQ(StatusText(), "The update's signature is not valid; nothing was installed");
    // No request for the package shows that the signature is checked before the download, not
    // after it.
    EXPECT_EQ(server_.RequestCount(QString::fromStdString("GET /updates/" + folder_ + "/calyra.deb")), 0);
    EXPECT_FALSE(fs::exists(record_));
}

TEST_F(UpdateCommandsTest, UnreachableSiteIsNotUpToDate) {
    // Nothing is expected to listen on port 1, so the connection is refused. The address is
    // replaced after start-up, which works because the check reads the setting afresh.
    const std::string url = "https://localhost:1/updates";
    SetValue("Update Server URL", &url, 0);
    app_->CheckForProgramUpdate(true);
    WaitForUpdates();
    EXPECT_EQ(StatusText(), "Can't connect to update site");
    EXPECT_FALSE(app_->ShowWebDocs);
}

TEST_F(UpdateCommandsTest, WithoutUpdateSiteOnlyTheAskedCheckSaysSo) {
    const std::string none;
    SetValue("Update Server URL", &none, 0);
    // SetUp's value of 3 would by itself keep an unasked check from running. With 0 the missing
    // site is the reason left for the silence.
    SetValue("Frequency", nullptr, 0);
    app_->CheckForProgramUpdate(false);
    EXPECT_FALSE(app_->UpdateRunning);
    EXPECT_EQ(boxes_.Count(), 0u);
    app_->CheckForProgramUpdate(true);
    EXPECT_FALSE(app_->UpdateRunning);
    ASSERT_EQ(boxes_.Count(), 1u);
    EXPECT_EQ(boxes_.Boxes()[0].text, "Updates are not available: no update site is set up.");
}

TEST_F(UpdateCommandsTest, DeclinedConnectionStillMovesTheDate) {
    SetValue("Connection", nullptr, 1);
    // The answer is queued before the check because the question comes up inside the call. No wait
    // follows, since a refusal must leave no update running.
    boxes_.QueueAnswer(IDNO);
    OfferProgram("99.0", true);
    app_->CheckForProgramUpdate(true);
    EXPECT_FALSE(app_->UpdateRunning);
    ASSERT_EQ(boxes_.Count(), 1u);
    EXPECT_EQ(boxes_.Boxes()[0].text, "Can Calyra connect to the internet to look for program updates?");
    EXPECT_EQ(boxes_.Boxes()[0].caption, "Internet Update");
    EXPECT_EQ(ReadUpdateSettings().LastUpdate, FormatDay(calyra::TodayDayNumber()));
    EXPECT_EQ(server_.RequestCount(QString::fromStdString("GET /updates/" + control_)), 0);
}

TEST_F(UpdateCommandsTest, UpToDateProgramThenNewDocumentation) {
    // Version 0.1 is older than the program, so the check ends as up to date, and that is what
    // leads on to the documentation.
    OfferProgram("0.1", true);
    OfferDocuments(updatestest::Tar({{"Guide.pdf", '0', "%PDF new guide", "", false}}), "A new guide is here. Open it?");
    boxes_.QueueAnswer(IDYES);
    app_->CheckForProgramUpdate(true);
    WaitForUpdates();
    ASSERT_EQ(boxes_.Count(), 1u);
    EXPECT_EQ(boxes_.Boxes()[0].caption, "New Content");
    EXPECT_EQ(boxes_.Boxes()[0].text, "A new guide is here. Open it?");
    EXPECT_TRUE(app_->ShowWebDocs);
    const fs::path guide = fs::path(app_->WebDocumentsFolder) / "Guide.pdf";
    EXPECT_EQ(ReadWholeFile(guide), "%PDF new guide");
    ASSERT_EQ(urls_.Opened.size(), 1u);
    // canonical resolves symbolic links and needs the file to exist, which the content check above
    // has shown.
    EXPECT_EQ(urls_.Opened[0], QUrl::fromLocalFile(QString::fromStdString(fs::canonical(guide).string())).toString().toStdString());
}

TEST_F(UpdateCommandsTest, DocumentationThatInstallsNothingLeavesWebdocsAlone) {
    OfferProgram("0.1", true);
    // The name climbs out of the documents folder, and the whole archive is expected to be
    // refused: no message, no document window, and no record of installed documents.
    const QByteArray tar = updatestest::Tar({{"../outside.pdf", '0', "x", "", false}});
    OfferDocuments(tar, "never shown");
    app_->CheckForProgramUpdate(true);
    WaitForUpdates();
    EXPECT_FALSE(app_->ShowWebDocs);
    EXPECT_EQ(boxes_.Count(), 0u);
    EXPECT_EQ(ReadUpdateSettings().InstalledDocs, "");
}

TEST_F(UpdateCommandsTest, CommandsOfThePartsAreInTheResponseTable) {
    OWL::TCommandEnabler enabler(129);
    EXPECT_TRUE(app_->RouteCommandEnable(enabler));
    EXPECT_TRUE(enabler.GetEnabled());
}

TEST_F(UpdateCommandsTest, SetupDialogShowsTheSettingsAndSavesThem) {
    SetValue("Frequency", nullptr, 2);
    SetValue("Connection", nullptr, 1);
    SetValue("PassiveFTP", nullptr, 0);
    // The checks sit inside the driver and would be skipped without a trace if the dialog never
    // opened. This flag catches that.
    bool shown = false;
    SetShellFormDriver([&](TShellForm& form) {
        auto* setup = dynamic_cast<TUpdateSetupForm*>(&form);
        ASSERT_NE(setup, nullptr);
        shown = true;
        EXPECT_EQ(form.GetCaption(), "Internet Update Setup");
        // The pixel positions tested below hold for exactly this size.
        EXPECT_EQ(form.GetDialog()->size(), QSize(452, 293));
        EXPECT_TRUE(setup->FrequencyItems->button(2)->isChecked());
        EXPECT_TRUE(setup->ConnectionItems->button(1)->isChecked());
        EXPECT_FALSE(setup->PassiveFTPBox->isChecked());
        EXPECT_FALSE(setup->Log->isChecked());
        EXPECT_TRUE(setup->Webdocs->isChecked());
        EXPECT_FALSE(setup->UsageReportBox->isChecked()) << "the usage report waits for consent";
        EXPECT_TRUE(setup->NowButton->isEnabled());
        const QImage picture = form.GetDialog()->grab().toImage();
        picture.save(QString::fromStdString((OnlineOutput() / "update-setup.png").string()));
        // The group frames and the buttons stand where the form puts them:
        // the dialog's background between them, something drawn on them.
        const QRgb background = picture.pixel(10, 10);
        EXPECT_EQ(picture.pixel(210, 100), background) << "between the two groups";
        EXPECT_NE(picture.pixel(31, 100), background) << "the frequency group's frame";
        EXPECT_NE(picture.pixel(233, 100), background) << "the connection group's frame";
        EXPECT_NE(picture.pixel(82, 256), background) << "the OK button";
        // The frequency moves from 2 to 0 and two boxes are switched on. Connection and PassiveFTP
        // aren't touched, so the checks after the dialog also show that unchanged values survive
        // the save.
        setup->FrequencyItems->button(0)->click();
        setup->Log->click();
        setup->UsageReportBox->click();
        setup->OKButton->click();
    });
    app_->ShowUpdateSetup();
    ASSERT_TRUE(shown);
    const TUpdateSettings settings = ReadUpdateSettings();
    EXPECT_EQ(settings.Frequency, 0);
    EXPECT_EQ(settings.Connection, 1);
    EXPECT_FALSE(settings.PassiveFTP);
    EXPECT_TRUE(settings.Logging);
    EXPECT_TRUE(settings.SendUsageReport);
    EXPECT_FALSE(app_->UpdateRunning);
}

TEST_F(UpdateCommandsTest, SetupCancelWritesNothing) {
    SetShellFormDriver([](TShellForm& form) {
        auto* setup = dynamic_cast<TUpdateSetupForm*>(&form);
        // A real change is made before cancelling. The 3 written by SetUp must still be there
        // afterwards, which would prove nothing had the choice stayed at 3.
        setup->FrequencyItems->button(0)->click();
        setup->CancelButton->click();
    });
    app_->ShowUpdateSetup();
    EXPECT_EQ(ReadUpdateSettings().Frequency, 3);
    EXPECT_FALSE(app_->UpdateRunning);
}

TEST_F(UpdateCommandsTest, CheckNowWithNeverSavesAndChecksAtOnce) {
    OfferProgram("0.1", true);
    SetShellFormDriver([](TShellForm& form) {
        // Other forms are passed over without a failure here, because the check goes on after the
        // set-up dialog has closed.
        if (auto* setup = dynamic_cast<TUpdateSetupForm*>(&form)) {
            setup->FrequencyItems->button(3)->click();
            setup->NowButton->click();
        }
    });
    app_->ShowUpdateSetup();
    EXPECT_EQ(ReadUpdateSettings().Frequency, 3);
    EXPECT_TRUE(app_->UpdateRunning);
    WaitForUpdates();
    // Exactly one request: the button must start the check, and saving the settings must not start
    // a second one.
    EXPECT_EQ(server_.RequestCount(QString::fromStdString("GET /updates/" + control_)), 1);
}

TEST_F(UpdateCommandsTest, CheckNowIsDisabledWhileAnUpdateRuns) {
    OfferProgram("0.1", true);
    // The server leaves the manifest request unanswered, so the update is still running when the
    // dialog opens.
    server_.SetBehaviour(testsupport::ServerService::Files, QString::fromStdString("GET /updates/" + control_),
                         {testsupport::Misbehaviour::Timeout, 0});
    app_->CheckForProgramUpdate(true);
    ASSERT_TRUE(app_->UpdateRunning);
    // Starts as true so that the test fails if the driver is never called.
    bool enabled = true;
    SetShellFormDriver([&](TShellForm& form) {
        enabled = dynamic_cast<TUpdateSetupForm&>(form).NowButton->isEnabled();
        dynamic_cast<TUpdateSetupForm&>(form).CancelButton->click();
    });
    app_->ShowUpdateSetup();
    EXPECT_FALSE(enabled);
    // Closing the program ends the update that waits for the site.
    app_->UpdateFinished();
    EXPECT_FALSE(app_->UpdateRunning);
}

TEST_F(UpdateCommandsTest, RestartDialogLooksAsDesigned) {
    TUpdateRestartDialog dialog(nullptr);
    EXPECT_EQ(dialog.GetCaption(), "Program Updates Ready");
    EXPECT_EQ(dialog.GetDialog()->size(), QSize(394, 296));
    // Qt takes a single ampersand as a shortcut mark, so a doubled one shows as one: the button
    // reads "Close & Update Now".
    EXPECT_EQ(dialog.NowButton->text(), "Close && Update Now");
    dialog.GetDialog()->show();
    const QImage picture = dialog.GetDialog()->grab().toImage();
    picture.save(QString::fromStdString((OnlineOutput() / "update-restart.png").string()));
    EXPECT_NE(picture.pixel(30, 250), picture.pixel(5, 5)) << "the Update Now button";
    dialog.GetDialog()->hide();
}

TEST_F(UpdateCommandsTest, WhatsNewShowsOnceInTheWebPageWindow) {
    app_->ProgramFolder = environment_.Folder().string();
    const fs::path page = environment_.Folder() / "whatsnew.htm";
    std::ofstream(page) << "<html><body><h1>New in this version</h1><a href=\"https://example.org/more\">more</a>"
                           "</body></html>";
    app_->ShowWhatsNew();
    ASSERT_TRUE(app_->Updates && app_->Updates->WebPage);
    TWebPage* window = app_->Updates->WebPage;
    EXPECT_EQ(window->windowTitle(), "Calyra has been updated");
    EXPECT_TRUE(window->Browser()->toPlainText().contains("New in this version"));
    // Deleting the file is what makes the page appear once; the second ShowWhatsNew below finds
    // nothing to show.
    EXPECT_FALSE(fs::exists(page)) << "shown only once";
    docviewtest::ProcessEvents();
    window->grab().toImage().save(QString::fromStdString((OnlineOutput() / "whats-new.png").string()));
    // The signal is sent directly in place of a mouse click. Only the https link may reach the
    // browser; urls_ catches http as well, so a plain link let through would turn up in the list.
    Q_EMIT window->Browser()->anchorClicked(QUrl("https://example.org/more"));
    Q_EMIT window->Browser()->anchorClicked(QUrl("http://example.org/plain"));
    EXPECT_EQ(urls_.Opened, std::vector<std::string>{"https://example.org/more"});
    window->close();
    // The window is gone only after the events have run, so the local pointer must not be used
    // past this line.
    docviewtest::ProcessEvents();
    EXPECT_FALSE(app_->Updates->WebPage);
    app_->ShowWhatsNew(); // the page is gone: nothing happens
    EXPECT_FALSE(app_->Updates->WebPage);
}

TEST(WebPageTest, PlacementCaptionAndAddresses) {
    docviewtest::EnsureQtApp();
    // A screen of 1000 by 600 leaves 25 free on the left and right and 15 above and below: 1000 -
    // 2 * 25 = 950 and 600 - 2 * 15 = 570.
    EXPECT_EQ(TWebPage::Placement(1000, 600), QRect(25, 15, 950, 570));
    calytest::UrlCatcher urls{"https"};
    // QPointer turns null when the window is deleted, which is how the checks below see that it
    // closed. A plain pointer would dangle.
    QPointer<TWebPage> page = new TWebPage(nullptr, "");
    EXPECT_EQ(page->windowTitle(), "Current Halvorstead Events");
    page->ShowPage("https://example.org/events");
    docviewtest::ProcessEvents();
    EXPECT_EQ(urls.Opened, std::vector<std::string>{"https://example.org/events"});
    EXPECT_FALSE(page) << "a remote page leaves the window closed";
    // The first window has deleted itself by now, so taking over the pointer leaves nothing
    // behind.
    page = new TWebPage(nullptr, "Some page");
    page->ShowPage("/no/such/page.htm");
    docviewtest::ProcessEvents();
    EXPECT_FALSE(page) << "an unreachable address closes the window";
}

} // namespace

