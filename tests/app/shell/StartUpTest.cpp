// The program starting on a fresh registry and data folder: the main
// window with its menu and status bar, the database, the recording named
// on the command line, the splash at a normal start, and closing.

#include "app/shell/CALYRAApp.h"

#include "app/shell/ClyDocManager.h"
#include "app/shell/MDIFrame.h"
#include "app/shell/RecoveredFiles.h"
#include "app/shell/SplashDialog.h"
#include "docview/DataDocument.h"
#include "views/egn/EGNSweepView.h"
#include "docview/SweepView.h"
#include "platform/owl/Gadgets.h"
#include "platform/owl/Gdi.h"
#include "platform/owl/StatusBar.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Registry.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/docview/core/TestRecordings.h"
#include "views/egn/OrthoView.h"

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

std::vector<int> GadgetIds(const OWL::TStatusBar& bar) {
    std::vector<int> ids;
    for (const OWL::TGadget* gadget : bar.GetGadgets()) {
        ids.push_back(gadget->GetId());
    }
    return ids;
}

bool SettingsKeyHasWindowRectangle(const std::string& settingsKey) {
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, (settingsKey + "\\CALYRA").c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return false;
    }
    DWORD value = 0;
    DWORD size = sizeof value;
    DWORD type = 0;
    const bool found =
        RegQueryValueEx(key, "W", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS;
    RegCloseKey(key);
    return found;
}

} // namespace

TEST(StartUpTest, ATraceOnTheCommandLineOpensInItsFirstViewOnAFreshDatabase) {
    docviewtest::EnsureQtApp();
    shelltest::ProgramEnvironment environment("start-trace");
    win::MessageBoxRecorder boxes;
    const auto trace = docviewtest::WriteTestTrace("command-line");

    CALYRAApp app(shelltest::Arguments({trace.string()}));
    EXPECT_EQ(app.TraceToOpen, trace.string());
    app.InitInstance();

    // The main window.
    auto* frame = dynamic_cast<TCALYRAMDIFrame*>(app.GetMainWindow());
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(frame->IsWindow());
    EXPECT_STREQ(frame->GetClassName(), "CALYRA_WINDOW");
    EXPECT_STREQ(frame->GetCaption(), "Calyra - Patient Mode");
    ASSERT_NE(app.StatusBar, nullptr);
    EXPECT_EQ(GadgetIds(*app.StatusBar), (std::vector<int>{80, OWL::IDG_MESSAGE, 75, 76, 77, 78}));
    EXPECT_FALSE(app.IsSecondStart());

    // The recording comes first: the database connects once its view has
    // been drawn.
    EXPECT_EQ(app.Database, nullptr);

    // The recording: open in its first view, marked changed (it is not in
    // the database yet).
    EXPECT_EQ(app.SplashDialog, nullptr);
    TClyDocManager* manager = app.GetClyDocManager();
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(manager->GetDocList().size(), 1u);
    auto* doc = dynamic_cast<TDataDocument*>(manager->FindDocument(trace.c_str()));
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(doc->IsOpen());
    EXPECT_TRUE(doc->IsDirty());
    // An EMG and jaw-tracking recording: its first view is the jaw-tracking
    // sweep (the last trace view before "Trace Information" that takes it).
    auto* view = dynamic_cast<TEGNSweepView*>(doc->GetViewList());
    ASSERT_NE(view, nullptr);
    auto* child = dynamic_cast<CALYRAMDIChild*>(view->GetParentO());
    ASSERT_NE(child, nullptr);
    EXPECT_STREQ(child->GetCaption(), view->GetViewName());

    // What a person sees; then the database: a fresh embedded one, made in
    // the user's data folder, with its state in the status bar as if it had
    // connected first.
    for (int pass = 0; pass < 200 && !app.Database; ++pass) {
        docviewtest::ProcessEvents();
    }
    ASSERT_NE(app.Database, nullptr);
    for (const auto& box : boxes.Boxes()) {
        ADD_FAILURE() << "unexpected box: " << box.caption << ": " << box.text;
    }
    auto* status = dynamic_cast<OWL::TTextGadget*>(app.StatusBar->GadgetWithId(80));
    ASSERT_NE(status, nullptr);
    const std::string shown = status->GetText();
    EXPECT_FALSE(shown.empty());
    app.ShowDatabaseStatus();
    EXPECT_EQ(status->GetText(), shown);
    docviewtest::ProcessEvents();
    const QImage picture = frame->GetWidget()->grab().toImage();
    EXPECT_GT(picture.width(), 400);
    picture.save(QString::fromStdString((shelltest::OutputFolder() / "main-window-with-trace.png").string()));

    // The recording is in no database, and no patient is selected: closing
    // asks whether to save it (No lets the program end); the settings are
    // written.
    boxes.QueueAnswer(IDNO);
    EXPECT_TRUE(app.CanClose());
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "This file has not been saved.\n\nDo you want to save it?");
    EXPECT_TRUE(SettingsKeyHasWindowRectangle(app.SettingsKey));
}

TEST(StartUpTest, ANormalStartShowsTheSplashAndAKeyPressClosesIt) {
    docviewtest::EnsureQtApp();
    shelltest::ProgramEnvironment environment("start-splash-key");
    win::MessageBoxRecorder boxes;
    CALYRAApp app(shelltest::Arguments());
    app.InitInstance();
    ASSERT_NE(app.SplashDialog, nullptr);
    EXPECT_NE(app.SplashTimer, 0u);
    EXPECT_EQ(app.SplashDialog->GetVersionText(), "Version " CALYRA_TEST_VERSION);
    // The database waits for the splash to close.
    EXPECT_EQ(app.Database, nullptr);

    docviewtest::ProcessEvents();
    QWidget* splash = app.SplashDialog->GetWidget();
    ASSERT_NE(splash, nullptr);
    // What shows: the picture inside the window's rounded region.
    QImage picture = splash->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(app.SplashDialog->GetHandle(), region), ERROR);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (!PtInRegion(region, x, y)) {
                picture.setPixel(x, y, qRgba(0, 0, 0, 0));
            }
        }
    }
    picture.save(QString::fromStdString((shelltest::OutputFolder() / "splash.png").string()));
    const int w = TSplashDialog::kPictureWidth;
    const int h = TSplashDialog::kPictureHeight;
    EXPECT_EQ(picture.width(), w);
    EXPECT_EQ(picture.height(), h);
    // Rounded corners (a 12 by 12 ellipse): the corner pixels are cut off,
    // the pixels six in from each corner and the edges' middles are not.
    for (const QPoint corner : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1)}) {
        EXPECT_FALSE(PtInRegion(region, corner.x(), corner.y())) << corner.x() << "," << corner.y();
    }
    for (const QPoint inside : {QPoint(6, 6), QPoint(w - 7, h - 7), QPoint(w / 2, 0), QPoint(0, h / 2)}) {
        EXPECT_TRUE(PtInRegion(region, inside.x(), inside.y())) << inside.x() << "," << inside.y();
    }
    DeleteObject(region);

    // The two text controls: each as wide as its text, centred, at y = 53
    // and y = 330, white text on black.
    struct Text {
        int id;
        int top;
        std::string text;
    };
    const Text texts[] = {{TSplashDialog::kVersionControlId, TSplashDialog::kVersionTop,
                           "Version " CALYRA_TEST_VERSION},
                          {TSplashDialog::kNoticeControlId, TSplashDialog::kNoticeTop,
                           app.SplashDialog->GetNoticeText()}};
    for (const Text& t : texts) {
        OWL::TWindow* control = app.SplashDialog->GetDlgItemWindow(t.id);
        ASSERT_NE(control, nullptr) << t.id;
        EXPECT_EQ(control->GetCaption(), t.text);
        const QRect box = control->GetWidget()->geometry();
        EXPECT_EQ(box.top(), t.top) << t.id;
        EXPECT_LE(std::abs(box.left() + box.width() / 2 - w / 2), 1) << t.id;
        EXPECT_GT(box.width(), 40) << t.id;
        int white = 0;
        int black = 0;
        for (int y = box.top(); y <= box.bottom(); ++y) {
            for (int x = box.left(); x <= box.right(); ++x) {
                const QRgb pixel = picture.pixel(x, y);
                white += qRed(pixel) > 200 && qGreen(pixel) > 200 && qBlue(pixel) > 200;
                black += qRed(pixel) == 0 && qGreen(pixel) == 0 && qBlue(pixel) == 0;
            }
        }
        EXPECT_GT(white, 20) << t.id;
        EXPECT_GT(black, box.width() * box.height() / 3) << t.id;
        // The picture beside the text is as black as the control's own
        // ground: the text shows no box.
        for (const int x : {box.left() - 6, box.right() + 6, 10, w - 11}) {
            const QRgb beside = picture.pixel(x, box.top() + box.height() / 2);
            EXPECT_EQ(qRed(beside) + qGreen(beside) + qBlue(beside), 0) << t.id << " at x " << x;
        }
    }

    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    QCoreApplication::sendEvent(splash, &press);
    EXPECT_EQ(app.SplashDialog, nullptr);
    EXPECT_EQ(app.SplashTimer, 0u);
    docviewtest::ProcessEvents();
    // The deferred start-up connected the database.
    EXPECT_NE(app.Database, nullptr);
    boxes.QueueAnswer(IDYES);
    EXPECT_TRUE(app.CanClose());
}

TEST(StartUpTest, TheSplashClosesOnItsOwnTimerOnly) {
    docviewtest::EnsureQtApp();
    shelltest::ProgramEnvironment environment("start-splash-timer");
    win::MessageBoxRecorder boxes;
    CALYRAApp app(shelltest::Arguments());
    app.InitInstance();
    ASSERT_NE(app.SplashDialog, nullptr);

    MSG other;
    other.message = WM_TIMER;
    other.wParam = app.SplashTimer + 1;
    EXPECT_FALSE(app.ProcessAppMsg(other));
    EXPECT_NE(app.SplashDialog, nullptr);

    MSG own = other;
    own.wParam = app.SplashTimer;
    EXPECT_FALSE(app.ProcessAppMsg(own)); // handled as usual afterwards
    EXPECT_EQ(app.SplashDialog, nullptr);
    EXPECT_TRUE(app.CanClose());
}

TEST(StartUpTest, TheSplashLeavesNoTimerBehindWhetherItClosesOrTheProgramEnds) {
    docviewtest::EnsureQtApp();
    shelltest::ProgramEnvironment environment("start-splash-ends");
    win::MessageBoxRecorder boxes;
    const auto threadTimers = [] {
        return QCoreApplication::instance()->findChildren<QTimer*>(Qt::FindDirectChildrenOnly).size();
    };
    const qsizetype timersBefore = threadTimers();
    {
        // Closed by its timer's message, with no event loop running after it.
        CALYRAApp app(shelltest::Arguments());
        app.InitInstance();
        ASSERT_NE(app.SplashDialog, nullptr);
        EXPECT_EQ(threadTimers(), timersBefore + 1);
        MSG own;
        own.message = WM_TIMER;
        own.wParam = app.SplashTimer;
        app.ProcessAppMsg(own);
        EXPECT_EQ(threadTimers(), timersBefore);
        EXPECT_TRUE(app.CanClose());
    }
    UINT_PTR splashTimer = 0;
    {
        // The program ends while the splash still shows.
        CALYRAApp app(shelltest::Arguments());
        app.InitInstance();
        ASSERT_NE(app.SplashDialog, nullptr);
        splashTimer = app.SplashTimer;
        EXPECT_TRUE(app.CanClose());
    }
    EXPECT_FALSE(::KillTimer(nullptr, splashTimer));
    EXPECT_EQ(threadTimers(), timersBefore);
}

TEST(StartUpTest, ASecondStartBringsTheRunningOneForwardAndEndsWithZero) {
    docviewtest::EnsureQtApp();
    shelltest::ProgramEnvironment environment("second-start");
    win::MessageBoxRecorder boxes;
    CALYRAApp first(shelltest::Arguments());
    first.InitInstance();
    ASSERT_FALSE(first.IsSecondStart());
    OWL::TFrameWindow* running = first.GetMainWindow();
    running->ShowWindow(SW_MINIMIZE);
    docviewtest::ProcessEvents();
    ASSERT_TRUE(running->IsIconic());
    {
        CALYRAApp second(shelltest::Arguments());
        EXPECT_EQ(second.Run(), 0);
        EXPECT_TRUE(second.IsSecondStart());
        EXPECT_EQ(second.SplashDialog, nullptr);
        EXPECT_EQ(second.GetDocManager(), nullptr); // nothing else was started
    }
    docviewtest::ProcessEvents();
    EXPECT_FALSE(running->IsIconic());
    EXPECT_TRUE(first.CanClose());
}

TEST(StartUpTest, TheStartAfterAnEndedSessionTellsOnceWhereTheKeptRecordingIs) {
    docviewtest::EnsureQtApp();
    shelltest::ProgramEnvironment environment("start-recovered");
    win::MessageBoxRecorder boxes;
    const auto recording = docviewtest::MakeRecording();
    const std::string kept = calyra::KeepRecording(*recording);
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(kept.rfind(calyra::RecoveredFolder() + "/", 0), 0u);

    CALYRAApp app(shelltest::Arguments());
    app.ReportRecoveredFiles();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_NE(boxes.Boxes().front().text.find(kept), std::string::npos);
    // The box says how the file is opened, as there is no menu command for it.
    EXPECT_NE(boxes.Boxes().front().text.find("drag the file from the folder " + calyra::RecoveredFolder()),
              std::string::npos);
    // Told once: the next start says nothing.
    app.ReportRecoveredFiles();
    EXPECT_EQ(boxes.Count(), 1u);
    EXPECT_TRUE(std::filesystem::exists(kept));
}
