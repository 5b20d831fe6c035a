// The application's small commands: the amplifier gains, the insurance
// documents, tiling the chewing-pattern views, the reminder check on its
// message, the firewall look at start-up, and the mailer's hand-over.

#include "app/shell/CALYRAApp.h"

#include "app/patients/DatabaseConfig.h"
#include "app/patients/DosTraceFolder.h"
#include "app/patients/RegistryKey.h"
#include "app/shell/ACPTiling.h"
#include "app/shell/AmplifierGainDialog.h"
#include "app/shell/ClyMailer.h"
#include "app/shell/FirewallCheck.h"
#include "app/shell/NotifyForm.h"
#include "app/shell/Reminders.h"
#include "platform/owl/FileDialog.h"
#include "platform/owl/Frame.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Resources.h"
#include "platform/winmm/PlaySound.h"
#include "platform/winmm/WaveBytes.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/docview/core/TestRecordings.h"
#include "tests/support/UrlCatcher.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Each test gets a whole application started on a freshly written trace. Naming a trace on the
// command line makes it open a recording instead of the splash, so the commands can be tried
// straight after InitInstance.
class SmallCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        docviewtest::EnsureQtApp();
        const auto trace = docviewtest::WriteTestTrace("small-commands");
        app_ = std::make_unique<CALYRAApp>(shelltest::Arguments({trace.string()}));
        app_->InitInstance();
        ASSERT_NE(app_->GetMainWindow(), nullptr);
    }
    void TearDown() override {
        // The application goes first, while the drivers it might call are still in place. The
        // drivers are global and their lambdas capture locals of the test by reference, so they
        // must not stay set for the next test.
        app_.reset();
        OWL::SetFileDialogDriver({});
        OWL::SetDialogDriver({});
        calyra::SetFirewallProbeFactory({});
    }

    int Enabled(UINT id) { return shelltest::CommandState(*app_, id); }

    // Declared before app_ so that the private registry and folders are in place when SetUp
    // creates the application, and are still there when it is destroyed.
    shelltest::ProgramEnvironment environment_{"small-commands"};
    // The count covers the whole test, so a later check includes the boxes of earlier steps.
    win::MessageBoxRecorder boxes_;
    // Takes the place of the file manager.
    calytest::UrlCatcher urls_{"file"};
    std::unique_ptr<CALYRAApp> app_;
};

TEST_F(SmallCommandsTest, TheCommandsAreOfferedByTheirRules) {
    EXPECT_EQ(Enabled(138), 1) << "amplifier gains";
    EXPECT_EQ(Enabled(215), 1) << "insurance documents";
    EXPECT_EQ(Enabled(380), 0) << "tiling without two mastication analyses";
}

TEST_F(SmallCommandsTest, AmplifierGainsAreEditedInPairs) {
    // Eight different values show which channel fills each edit box.
    app_->EMGGain = {1, 2, 3, 4, 5, 6, 7, 8};
    // The driver acts as the user while the form is up, so it must be set before the command is
    // routed.
    SetShellFormDriver([](TShellForm& form) {
        auto& gains = dynamic_cast<calyra::TAmplifierGainDialog&>(form);
        // Filled from channels 1, 2, 5 and 6.
        EXPECT_EQ(gains.Edit14->text(), "1");
        EXPECT_EQ(gains.Edit23->text(), "2");
        EXPECT_EQ(gains.Edit58->text(), "5");
        EXPECT_EQ(gains.Edit67->text(), "6");
        gains.Edit14->setText("1000");
        gains.Edit23->setText("2000");
        gains.Edit58->setText("5000");
        gains.Edit67->setText("6000");
        gains.OKButton->click();
    });
    EXPECT_TRUE(app_->RouteCommand(138));
    // TearDown does not clear this driver, so each test that sets it has to do so itself.
    SetShellFormDriver({});
    // Each edit box writes two channels: Edit14 sets 1 and 4, Edit23 sets 2 and 3, Edit58 sets 5
    // and 8, Edit67 sets 6 and 7. Channel 4 held 4 and now holds 1000, taken from Edit14.
    EXPECT_EQ(app_->EMGGain,
              (std::array<double, 8>{1000, 2000, 2000, 1000, 5000, 6000, 6000, 5000}));

    // Cancel keeps them.
    SetShellFormDriver([](TShellForm& form) {
        // The driver changes the text but never clicks OK, so channel 1 must still hold 1000
        // afterwards.
        dynamic_cast<calyra::TAmplifierGainDialog&>(form).Edit14->setText("1");
    });
    app_->RouteCommand(138);
    SetShellFormDriver({});
    EXPECT_EQ(app_->EMGGain[0], 1000);
}

TEST_F(SmallCommandsTest, AnInsuranceDocumentOpensWithTheDesktopAndCancelOpensNothing) {
    const std::filesystem::path folder = environment_.Folder() / "Insurance";
    std::filesystem::create_directories(folder);
    const std::filesystem::path form = folder / "claim form.doc";
    std::ofstream(form) << "claim";
    app_->InsuranceFolder = folder.string();

    std::string startedIn;
    // The driver's return value serves as the dialog's result, and the folder is noted here
    // because the dialog is gone once the call returns.
    OWL::SetFileDialogDriver([&](OWL::TOpenSaveDialog& dialog) {
        startedIn = dialog.GetData().InitialDir;
        EXPECT_EQ(dialog.GetTitle(), "Open an Insurance Document");
        EXPECT_EQ(dialog.GetData().FilterPairs().size(), 3u);
        return IDCANCEL;
    });
    // A cancelled dialog gives 0 without any message box, which sets it apart from a failure,
    // which does show one.
    EXPECT_EQ(app_->OpenInsuranceDocument(), 0);
    EXPECT_EQ(startedIn, folder.string());
    EXPECT_TRUE(urls_.Opened.empty());
    EXPECT_EQ(boxes_.Count(), 0u);

    OWL::SetFileDialogDriver([&](OWL::TOpenSaveDialog& dialog) {
        dialog.GetData().FileName = form.string();
        return IDOK;
    });
    // The result follows the ShellExecute convention: values above 32 mean success, 32 and below
    // mean failure.
    EXPECT_GT(app_->OpenInsuranceDocument(), 32);
    ASSERT_EQ(urls_.Opened.size(), 1u);
    // The expected text is also made through QUrl, so the space in "claim form.doc" is written the
    // same way on both sides.
    EXPECT_EQ(urls_.Opened[0],
              QUrl::fromLocalFile(QString::fromStdString(form.string())).toString().toStdString());

    // A chosen file that is gone is reported and opens nothing.
    OWL::SetFileDialogDriver([&](OWL::TOpenSaveDialog& dialog) {
        dialog.GetData().FileName = (folder / "gone.doc").string();
        return IDOK;
    });
    EXPECT_LE(app_->OpenInsuranceDocument(), 32);
    // Still 1, from the document opened before; the missing file added nothing.
    EXPECT_EQ(urls_.Opened.size(), 1u);
    ASSERT_EQ(boxes_.Count(), 1u);
    EXPECT_EQ(boxes_.Boxes()[0].caption, "Error loading file.");
    EXPECT_EQ(boxes_.Boxes()[0].text,
              "Could not open the file " + (folder / "gone.doc").string() + ".");
}

TEST_F(SmallCommandsTest, ANewReportNoticeSlidesInOverTheProgram) {
    ASSERT_TRUE(app_->PostReportMessage("2 new Calyra report(s) ready for review.", 230));
    QApplication::processEvents();
    ASSERT_NE(NotifyForm, nullptr);
    EXPECT_EQ(NotifyForm->Text->text().toStdString(), "2 new Calyra report(s) ready for review.");
    EXPECT_TRUE(NotifyForm->IsVisible());
    EXPECT_EQ(NotifyForm->GetState(), TNotifyForm::SlidingIn);
    EXPECT_TRUE(NotifyForm->TimerActive());
    EXPECT_TRUE(winmm::IsSoundPlaying()) << "the notice's chime";
    // The global pointer is checked only after the events have run, so a deferred destruction of
    // the form has had its chance to finish.
    NotifyForm->FormClose();
    QApplication::processEvents();
    EXPECT_EQ(NotifyForm, nullptr);
}

TEST(NoticeSoundTest, TheChimeIsAShortPcmSoundAndAMissingSoundPlaysNothing) {
    win::ResourceModule resources("notice-sound");
    AddNoticeSoundResource(resources);
    HRSRC found = FindResource(resources.Handle(), MAKEINTRESOURCE(kNoticeSoundId), "WAVE");
    ASSERT_NE(found, nullptr);
    const DWORD size = SizeofResource(resources.Handle(), found);
    const auto wave =
        winmm::ReadPcmWave(LockResource(LoadResource(resources.Handle(), found)), size);
    ASSERT_TRUE(wave.has_value());
    EXPECT_EQ(wave->Format.nChannels, 1);
    EXPECT_EQ(wave->Format.wBitsPerSample, 16);
    // Sample bytes divided by bytes per second gives the length; the limits keep the chime between
    // a tenth and half a second.
    const double seconds = static_cast<double>(wave->SampleBytes) / wave->Format.nAvgBytesPerSec;
    EXPECT_GT(seconds, 0.1);
    EXPECT_LT(seconds, 0.5);
    // Loud enough to hear in the middle of each tone.
    const auto* samples = reinterpret_cast<const std::int16_t*>(wave->Samples);
    // Two bytes make one sample, because the sound is 16-bit mono as checked above.
    const std::size_t count = wave->SampleBytes / 2;
    int loudest = 0;
    // Looks at 100 samples around the quarter point; with 8000 samples that is 1950 to 2049. A
    // stretch is searched because a single sample may fall near a zero crossing. The index is
    // unsigned, so count / 4 must be at least 50.
    for (std::size_t i = count / 4 - 50; i < count / 4 + 50; ++i) {
        loudest = std::max(loudest, std::abs(static_cast<int>(samples[i])));
    }
    EXPECT_GT(loudest, 4000);
    EXPECT_FALSE(winmm::PlayWaveResource(resources.Handle(), 95));
}

TEST(ACPTilingTest, ViewsGoToTheirHalvesAndTheCommandNeedsOneOfEachSide) {
    using calyra::TACPTiles;
    using calyra::TACPView;
    // Side 1 is a left-side recording, 2 a right-side one and 0 an unmarked one. The ids only
    // identify the views, so the results show which view took which slot.
    const auto pattern = [](int side, std::size_t id) {
        return TACPView{TACPView::Pattern, side, id};
    };
    const auto summary = [](int side, std::size_t id) {
        return TACPView{TACPView::Summary, side, id};
    };

    // Left-side recordings go to the right half.
    const TACPTiles tiles =
        calyra::ChooseACPTiles({pattern(1, 0), summary(1, 1), pattern(2, 2), summary(2, 3)});
    EXPECT_EQ(tiles.RightPattern, 0u);
    EXPECT_EQ(tiles.RightSummary, 1u);
    EXPECT_EQ(tiles.LeftPattern, 2u);
    EXPECT_EQ(tiles.LeftSummary, 3u);
    // A later view of the same kind and half replaces an earlier one; an
    // unmarked side counts as the left half.
    const TACPTiles later = calyra::ChooseACPTiles({pattern(0, 4), pattern(2, 5)});
    // View 4 is unmarked and takes the left slot first; view 5 then replaces it, leaving the right
    // half without a pattern.
    EXPECT_EQ(later.LeftPattern, 5u);
    EXPECT_EQ(later.RightPattern, TACPTiles::kNone);

    // Quarters of the workspace, halves truncated; empty slots left out.
    const std::vector<calyra::TACPPlace> places = calyra::PlaceACPTiles(tiles, 1001, 701);
    ASSERT_EQ(places.size(), 4u);
    // Each row holds id, X, Y, width and height. The order is left pattern, left summary, right
    // pattern, right summary, with each summary below its pattern.
    const int expected[4][5] = {
        {2, 0, 0, 500, 350}, {3, 0, 350, 500, 350}, {0, 500, 0, 500, 350}, {1, 500, 350, 500, 350}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(static_cast<int>(places[i].Id), expected[i][0]);
        EXPECT_EQ(places[i].X, expected[i][1]);
        EXPECT_EQ(places[i].Y, expected[i][2]);
        EXPECT_EQ(places[i].Width, expected[i][3]);
        EXPECT_EQ(places[i].Height, expected[i][4]);
    }
    ASSERT_EQ(calyra::PlaceACPTiles(later, 800, 600).size(), 1u);
    EXPECT_EQ(calyra::PlaceACPTiles(later, 800, 600)[0].Id, 5u);

    struct Case {
        const char* what;
        std::vector<TACPView> views;
        bool enabled;
    };
    // Tiling needs exactly two patterns, one for each half. Summaries neither count towards the
    // two nor get in the way, and an unmarked pattern pairs with a left-side recording because it
    // belongs to the left half.
    const Case cases[] = {
        {"left and right", {pattern(1, 0), pattern(2, 1)}, true},
        {"left and unmarked", {pattern(1, 0), pattern(0, 1), summary(1, 2)}, true},
        {"two right", {pattern(2, 0), pattern(2, 1)}, false},
        {"two left", {pattern(1, 0), pattern(1, 1)}, false},
        {"summaries only", {summary(1, 0), summary(2, 1)}, false},
        {"three patterns", {pattern(1, 0), pattern(2, 1), pattern(2, 2)}, false},
        {"nothing", {}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(calyra::CanTileACPs(c.views), c.enabled) << c.what;
    }
}

TEST_F(SmallCommandsTest, TheReminderMessageShowsTheDueReminders) {
    const calyra::RegistryKey reminder = calyra::RegistryKey::Create(
        HKEY_CURRENT_USER, "Software\\Halvorstead\\Calyra\\Reminders\\Calibration");
    // No date is stored with the reminder, and it is still expected to count as due.
    reminder.WriteString("Text", "Check the sensors' calibration.");
    std::vector<std::string> shown;
    OWL::SetDialogDriver([&](OWL::TDialog& dialog) {
        auto& asked = dynamic_cast<calyra::TReminderDialog&>(dialog);
        shown.push_back(asked.TextStatic->GetText());
        asked.SendMessage(WM_COMMAND, calyra::TReminderDialog::kRemindLaterId, 0);
    });
    // SendMessage returns only after the message has been handled, so the dialog has already been
    // answered when shown is read.
    app_->GetMainWindow()->SendMessage(0x8013, 0, 0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "Check the sensors' calibration.");
    // Choosing to be reminded later moves the date seven days on from today, in the same text form
    // the registry holds.
    const std::string in7 = calyra::TodayForReminders().AddDays(7).Text();
    EXPECT_EQ(reminder.ReadString("Date"), in7);
}

// Answers that the port is closed whichever port is asked about, and supplies the command for
// opening it, so the test does not depend on the machine's own firewall.
class ClosedPort : public calyra::TFirewallProbe {
public:
    calyra::TFirewallState Query(int) override {
        return {calyra::TFirewallState::PortClosed,
                "firewall-cmd --permanent --add-port=3050/tcp && firewall-cmd --reload"};
    }
};

TEST_F(SmallCommandsTest, TheFirewallIsAskedOnlyWhenThisComputerServesTheDatabase) {
    int asked = 0;
    // The factory runs once for each probe made, so asked shows whether a check was started at
    // all.
    calyra::SetFirewallProbeFactory([&] {
        ++asked;
        return std::make_unique<ClosedPort>();
    });
    app_->DatabaseType = calyra::LocalFileDatabase;
    app_->CheckFirewallPort();
    app_->DatabaseType = calyra::NetworkServerDatabase;
    app_->CheckFirewallPort();
    // Neither a local file nor a server elsewhere on the network needs a port open here, so no
    // probe is made.
    EXPECT_EQ(asked, 0);

    app_->DatabaseType = calyra::LocalServerDatabase;
    app_->CheckFirewallPort();
    ASSERT_NE(app_->FirewallCheck, nullptr);
    // The query has to finish and the event loop has to run before the box is looked for.
    app_->FirewallCheck->Wait();
    QApplication::processEvents();
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(boxes_.Count(), 1u);
    EXPECT_EQ(boxes_.Boxes()[0].caption, "Firewall");
    EXPECT_NE(boxes_.Boxes()[0].text.find("firewall-cmd --permanent --add-port=3050/tcp"),
              std::string::npos);
    // The type also carries button flags, so only the icon bits are compared.
    EXPECT_EQ(boxes_.Boxes()[0].type & MB_ICONINFORMATION, static_cast<UINT>(MB_ICONINFORMATION));
}

TEST(ClyMailerTest, SubjectAndNoteGoBeforeTheRecipientAndStrangeAddressesStayOut) {
    using V = std::vector<std::string>;
    // The "SMTP:" prefix is dropped, and the bare address comes last, after the options and the
    // attachment.
    EXPECT_EQ(calyra::TClyMailer::Arguments("/tmp/a.trc", "SMTP:doc@clinic.example", "Trace",
                                            "See attached."),
              (V{"--utf8", "--subject", "Trace", "--body", "See attached.", "--attach",
                 "/tmp/a.trc", "doc@clinic.example"}));
    // An address starting with dashes would be read by the composer as an option, so it is left
    // out. An empty subject or note leaves out its option as well.
    EXPECT_EQ(calyra::TClyMailer::Arguments("/tmp/a.trc", "--help@x", "", ""),
              (V{"--utf8", "--attach", "/tmp/a.trc"}));
    // Code page 1252 text reaches the composer as UTF-8.
    EXPECT_EQ(calyra::TClyMailer::Arguments("/tmp/a.trc", "", "Tr\xE9s", "")[2], "Tr\xC3\xA9s");
}

TEST(ClyMailerTest, WithoutAComposerTheMailIsNotSupported) {
    docviewtest::EnsureQtApp();
    const char* path = std::getenv("PATH");
    // Copied because the setenv call below may invalidate the pointer that getenv returned.
    const std::string saved = path ? path : "";
    setenv("PATH", "/nonexistent", 1);
    const int result = calyra::TClyMailer().SendMail(nullptr, "/tmp/a.trc", "doc@clinic.example",
                                                     "Doc", "", "", 9);
    // Restored before the check, so that later tests find their programs whatever the result.
    setenv("PATH", saved.c_str(), 1);
    EXPECT_EQ(result, 26);
}

TEST(FileRecordTest, TheSortDateIsYearMonthDayOfTheDateText) {
    // The parts are taken by position: year from characters 6 to 9, month from 0 and 1, day from 3
    // and 4.
    EXPECT_EQ(calyra::SortDateOf("03/07/2011"), "20110307");
    EXPECT_EQ(calyra::SortDateOf("12/31/1999 "), "19991231");
    // There is nothing at positions 6 to 9, so the year is "0000"; the month is "3/" and the day
    // "/1", giving "00003//1".
    EXPECT_EQ(calyra::SortDateOf("3/7/11"), "00003//1") << "a short text reads as 0 where it ends";
    EXPECT_EQ(calyra::SortDateOf(""), "00000000");
}

} // namespace

