// The About box: its fields (version block, database, InstaCal version),
// the surprises of April 1, Ctrl+click and right click, the web address
// rule, and its pictures.

#include "app/shell/AboutArtwork.h"
#include "app/shell/AboutForm.h"
#include "app/shell/CALYRAApp.h"
#include "app/shell/MDIFrame.h"
#include "platform/owl/Frame.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Registry.h"
#include "platform/winmm/PlaySound.h"
#include "tests/app/shell/PictureFixtures.h"
#include "tests/app/shell/StartedProgram.h"
#include "tests/support/UrlCatcher.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using picturetest::Near;
using picturetest::PixelAt;

constexpr const char* kBoardKey = "SOFTWARE\\Measurement Computing";

// Makes the sub-key, and the board key above it, in the machine hive. A null version leaves the
// sub-key without a "Version" value, which is a case of its own for the reader of the version.
void SetVersion(const std::string& subKey, const char* version) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, (std::string(kBoardKey) + "\\" + subKey).c_str(), 0, nullptr, 0,
                             KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    if (version) {
        RegSetValueEx(key, "Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(version),
                      static_cast<DWORD>(std::strlen(version) + 1));
    }
    RegCloseKey(key);
}

// Opens the key instead of creating it, so that asking cannot bring about what the test wants to
// rule out.
bool BoardKeyExists() {
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kBoardKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(key);
    return true;
}

std::string Text(const QLabel* label) {
    return label->text().toStdString();
}

// Pending paint events are handled first so that the picture shows the current state. The
// coordinates of the returned image are those of the dialog, which is why tests can look up pixels
// by a child's geometry.
QImage Grab(TAboutForm& form, const char* name) {
    QApplication::processEvents();
    const QImage image = form.GetDialog()->grab().toImage();
    image.save(QString::fromStdString((shelltest::OutputFolder() / name).string()));
    return image;
}

// Runs the About box against a started program. Members are destroyed in reverse order: the form
// goes before the program whose main window is its parent, and the message box recorder outlives
// both.
class AboutFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The program has already started by now, as a member, so boxes recorded during its start
        // are dropped here.
        boxes_.Clear();
        sndPlaySound(nullptr, 0); // a sound an earlier box left playing
    }
    // Takes the date as a parameter so that a test can choose April 1 or an ordinary day whatever
    // the real date is. The reference holds until the next call, which replaces the form.
    TAboutForm& Form(QDate today) {
        form_ = std::make_unique<TAboutForm>(program_.App.GetMainWindow()->GetHandle(), "Server", &program_.App,
                                             today);
        form_->GetDialog()->show();
        form_->FormShow();
        QApplication::processEvents();
        return *form_;
    }
    // Requires the main window to be an MDI frame, since the result of the cast is used unchecked.
    OWL::TMDIClient& Client() {
        return *dynamic_cast<OWL::TMDIFrame*>(program_.App.GetMainWindow())->GetClientWindow();
    }

    win::MessageBoxRecorder boxes_;
    shelltest::StartedProgram program_{"about"};
    std::unique_ptr<TAboutForm> form_;
};

TEST(AboutTextsTest, TheDatabaseTextFollowsTheConnectionType) {
    EXPECT_EQ(calyra::AboutDatabaseText(0), "Server");
    EXPECT_EQ(calyra::AboutDatabaseText(1), "Client");
    EXPECT_EQ(calyra::AboutDatabaseText(2), "");
    EXPECT_EQ(calyra::AboutDatabaseText(-1), "");
}

TEST(AboutTextsTest, TheInstaCalVersionIsTheFirstReadableOneAndNothingIsCreated) {
    shelltest::ProgramEnvironment environment("about-instacal");
    // No key: nothing, and the key is not made by asking.
    EXPECT_EQ(calyra::ReadInstaCalVersion(), "");
    EXPECT_FALSE(BoardKeyExists());

    // A sub-key of another product, one without a version, then two with one.
    SetVersion("Data Acquisition", "9.9");
    EXPECT_EQ(calyra::ReadInstaCalVersion(), "") << "no sub-key names the set-up software";
    SetVersion("InstaCal 5", nullptr);
    EXPECT_EQ(calyra::ReadInstaCalVersion(), "");
    // The lower-case name must count too, because 6.73 is stored nowhere else. The search ends
    // there and does not go on to the higher 7.10.
    SetVersion("instacal 6", "6.73");
    SetVersion("Universal InstaCal", "7.10");
    EXPECT_EQ(calyra::ReadInstaCalVersion(), "6.73");
}

TEST_F(AboutFormTest, ShowsTheVersionBlockTheDatabaseAndTheMakersAddresses) {
    // The version has to be stored before the form is made and shown, as nothing refreshes the
    // field afterwards.
    SetVersion("InstaCal", "6.73");
    TAboutForm& form = Form(QDate(2026, 6, 10));
    EXPECT_EQ(form.GetCaption(), "About Calyra");
    EXPECT_EQ(form.GetDialog()->size(), QSize(584, 460));
    EXPECT_EQ(Text(form.AppName), "Calyra");
    EXPECT_EQ(Text(form.Version), CALYRA_TEST_VERSION);
    EXPECT_EQ(Text(form.Database), "Server");
    EXPECT_EQ(Text(form.Label4), "InstaCal version");
    EXPECT_EQ(Text(form.InstacalVersion), "6.73");
    EXPECT_NE(form.Copyright->toPlainText().indexOf(QStringLiteral("Halvorstead")), -1);
    EXPECT_NE(form.Memo1->toPlainText().indexOf(QStringLiteral("Lakeport")), -1);
    EXPECT_EQ(Text(form.WebsiteURL), "https://www.halvorstead.com/");
    EXPECT_FALSE(form.Image2->isVisible()) << "no surprise on an ordinary day";
    EXPECT_FALSE(winmm::IsSoundPlaying());

    // The About picture: its dark blue sky and the condyle's disc.
    const QImage shot = Grab(form, "about.png");
    // The first sample lies 3 pixels inside the picture's corner. The second is placed by
    // percentage, so it follows the picture's size: in one 200 by 100 pixels it would lie at 132,
    // 30. The last argument of Near is the colour tolerance.
    const QRect picture = form.AboutImage->geometry();
    EXPECT_TRUE(Near(PixelAt(shot, picture.left() + 3, picture.top() + 3), calyra::kAboutSkyTop, 16));
    EXPECT_TRUE(Near(PixelAt(shot, picture.left() + picture.width() * 66 / 100,
                             picture.top() + picture.height() * 30 / 100),
                     calyra::kAboutCondyle, 16));
}

TEST_F(AboutFormTest, OnAprilFirstTheSurpriseShowsOnTheRightHalf) {
    TAboutForm& form = Form(QDate(2027, 4, 1));
    ASSERT_TRUE(form.Image2->isVisible());
    EXPECT_TRUE(winmm::IsSoundPlaying()) << "with its sound";
    const QSize outer = form.GetDialog()->frameGeometry().size();
    // For an outer size of 584 by 460 this is x 292, y 0, width 292 and height 230: the upper
    // right quarter.
    EXPECT_EQ(form.Image2->geometry(), QRect(outer.width() / 2, 0, outer.width() / 2, outer.height() / 2));
    const QImage shot = Grab(form, "about-april-first.png");
    EXPECT_TRUE(Near(PixelAt(shot, outer.width() / 2 + 3, 3), calyra::kSurpriseYellow, 8));
    // The About picture on the left stays uncovered.
    EXPECT_TRUE(Near(PixelAt(shot, 20, 20), calyra::kAboutSkyTop, 16));
}

TEST_F(AboutFormTest, CtrlClickShowsTheSurpriseFurtherRightAndAPlainClickNothing) {
    // An ordinary date keeps the surprise hidden at first, so that only a click can bring it out.
    TAboutForm& form = Form(QDate(2026, 6, 10));
    QTest::mouseClick(form.AboutImage, Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
    EXPECT_FALSE(form.Image2->isVisible());
    EXPECT_FALSE(winmm::IsSoundPlaying());
    // Ctrl goes with the middle button here, so the surprise cannot depend on the left button.
    QTest::mouseClick(form.AboutImage, Qt::MiddleButton, Qt::ControlModifier, QPoint(30, 30));
    ASSERT_TRUE(form.Image2->isVisible());
    EXPECT_TRUE(winmm::IsSoundPlaying());
    const QSize outer = form.GetDialog()->frameGeometry().size();
    // With an outer width of 584 the surprise starts at 438 and is 292 wide, so it runs to 730 and
    // the right half of it is cut off by the box. The samples at 441 and 435 then fall on either
    // side of its left edge.
    EXPECT_EQ(form.Image2->geometry(), QRect(outer.width() * 3 / 4, 0, outer.width() / 2, outer.height() / 2));
    const QImage shot = Grab(form, "about-ctrl-click.png");
    EXPECT_TRUE(Near(PixelAt(shot, outer.width() * 3 / 4 + 3, 3), calyra::kSurpriseYellow, 8));
    EXPECT_FALSE(Near(PixelAt(shot, outer.width() * 3 / 4 - 3, 3), calyra::kSurpriseYellow, 8));
}

TEST_F(AboutFormTest, ARightClickOpensTheHiddenPhotographAndClosesTheBox) {
    const std::size_t before = Client().GetMDIChildren().size();
    // No result of the box is expected to be -1, so a driver that never ran fails the check below.
    int result = -1;
    // The driver is handed the form while it is shown modally and acts as the user. The cast to a
    // reference throws if another kind of form turns up.
    const TShellFormDriver previous = SetShellFormDriver([&](TShellForm& shown) {
        auto& form = dynamic_cast<TAboutForm&>(shown);
        QTest::mouseClick(form.AboutImage, Qt::RightButton, Qt::NoModifier, QPoint(40, 40));
        result = form.GetModalResult();
    });
    program_.App.RouteCommand(7003);
    // The driver refers to local variables of this test, so it must be replaced before they go.
    SetShellFormDriver(previous);
    EXPECT_EQ(result, mrCancel) << "the box closed";
    const auto children = Client().GetMDIChildren();
    ASSERT_EQ(children.size(), before + 1);
    EXPECT_EQ(std::string(children.back()->GetCaption()), "You found the easter egg!");
    EXPECT_TRUE(winmm::IsSoundPlaying()) << "the found sound plays on after the box closed";
    // Stops the sound that outlives the box, so that it does not reach into the next test.
    sndPlaySound(nullptr, 0);
}

TEST_F(AboutFormTest, TheAboutCommandShowsHowTheDatabaseIsReachedAndOkCloses) {
    struct Case {
        int type;
        const char* text;
    };
    for (const Case& c : {Case{0, "Server"}, Case{1, "Client"}, Case{2, ""}}) {
        program_.App.DatabaseType = c.type;
        // Type 2 expects an empty text, so the start value must differ from it; otherwise a box
        // that never appeared would pass.
        std::string shown = "unset";
        const TShellFormDriver previous = SetShellFormDriver([&](TShellForm& form) {
            auto& about = dynamic_cast<TAboutForm&>(form);
            shown = Text(about.Database);
            for (QPushButton* button : about.GetDialog()->findChildren<QPushButton*>()) {
                if (button->text() == QStringLiteral("OK")) {
                    button->click();
                }
            }
        });
        program_.App.RouteCommand(7003);
        SetShellFormDriver(previous);
        EXPECT_EQ(shown, c.text) << c.type;
    }
}

TEST_F(AboutFormTest, TheWebAddressOpensOnlyAsAWebPage) {
    TAboutForm& form = Form(QDate(2026, 6, 10));
    {
        // Covers the schemes tried below, so that a wrongly opened address lands in the list. The
        // inner block ends the catching before the colour checks.
        calytest::UrlCatcher catcher{"http", "https", "file", "ftp", "javascript", "mailto"};
        QTest::mouseClick(form.WebsiteURL, Qt::LeftButton);
        for (const char* address : {"file:///etc/passwd", "/usr/bin/xterm", "javascript:alert(1)",
                                    "ftp://files.example/x", "mailto:someone@example.com", "https://"}) {
            form.WebsiteURL->setText(QString::fromLatin1(address));
            form.WebsiteURLClick();
        }
        EXPECT_EQ(catcher.Opened, (std::vector<std::string>{"https://www.halvorstead.com/"}));
    }

    // The link lights up under the mouse and goes back when it leaves.
    const QColor normal = form.WebsiteURL->palette().color(QPalette::WindowText);
    // Calling the handlers directly keeps the check independent of where the real mouse pointer
    // is.
    form.WebsiteURLMouseEnter();
    EXPECT_NE(form.WebsiteURL->palette().color(QPalette::WindowText), normal);
    form.WebsiteURLMouseLeave();
    EXPECT_EQ(form.WebsiteURL->palette().color(QPalette::WindowText), normal);
}

} // namespace

