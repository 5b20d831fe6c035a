// The sliding notice: where its timer moves it, how it fades and closes,
// and what a click sends.

#include "app/shell/NotifyForm.h"

#include "platform/owl/Window.h"
#include "tests/app/shell/CommandRecorder.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/docview/core/TestRecordings.h"

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A window that keeps the commands posted to it.
class CommandTarget : public shelltest::CommandRecorder {
public:
    CommandTarget() : shelltest::CommandRecorder(nullptr, "Target", &shelltest::ProgramModule()) {
        Attr.Style = WS_OVERLAPPEDWINDOW;
    }
};

class NotifyFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        docviewtest::EnsureQtApp();
        ASSERT_TRUE(target_.Create());
    }
    void TearDown() override {
        if (NotifyForm) {
            NotifyForm->FormClose();
        }
        QApplication::processEvents();
        TNotifyForm::SetWorkArea(QRect());
    }
    static void Ticks(TNotifyForm& form, int count) {
        for (int i = 0; i < count; ++i) {
            form.Timer1Timer();
        }
    }
    static void Click(TNotifyForm& form) {
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(4, 4), QPointF(4, 4),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(form.Text, &release);
    }

    CommandTarget target_;
};

TEST_F(NotifyFormTest, SlidesUpFastThenSlowShowsThreeSecondsFadesAndFreesItself) {
    TNotifyForm::SetWorkArea(QRect(0, 0, 1024, 740));
    auto* notice = new TNotifyForm(nullptr, "A new report is ready.", 230, target_.GetHandle());
    notice->Show();
    EXPECT_EQ(NotifyForm, notice);
    EXPECT_EQ(notice->GetCaption(), "Notification");
    EXPECT_EQ(notice->GetLeft(), 1024 - 200);
    EXPECT_EQ(notice->GetTop(), 740) << "it starts just below the work area";
    EXPECT_EQ(notice->GetTargetTop(), 660);
    EXPECT_EQ(notice->GetState(), TNotifyForm::SlidingIn);
    EXPECT_EQ(notice->TimerInterval(), 10);

    struct Step {
        int ticks; // since the start
        int top;
    };
    // 2 pixels a tick while the top is at least half the height above its
    // place (40), then 1 pixel a tick.
    const Step steps[] = {{1, 738}, {20, 700}, {21, 698}, {22, 697}, {58, 661}};
    int done = 0;
    for (const Step& s : steps) {
        Ticks(*notice, s.ticks - done);
        done = s.ticks;
        EXPECT_EQ(notice->GetTop(), s.top) << "after " << s.ticks << " ticks";
        EXPECT_EQ(notice->GetState(), TNotifyForm::SlidingIn);
    }
    Ticks(*notice, 1);
    EXPECT_EQ(notice->GetTop(), 660);
    EXPECT_EQ(notice->GetState(), TNotifyForm::Showing);
    EXPECT_EQ(notice->TimerInterval(), 3000);
    EXPECT_TRUE(notice->TimerActive());

    Ticks(*notice, 1);
    EXPECT_EQ(notice->GetState(), TNotifyForm::Fading);
    EXPECT_EQ(notice->TimerInterval(), 10);
    Ticks(*notice, 1);
    EXPECT_EQ(notice->GetAlpha(), 251);
    EXPECT_NEAR(notice->GetDialog()->windowOpacity(), 251 / 255.0, 0.01);
    Ticks(*notice, 62);
    EXPECT_EQ(notice->GetAlpha(), 3) << "63 steps of 4 from 255";
    EXPECT_TRUE(notice->IsVisible());
    Ticks(*notice, 1);
    EXPECT_FALSE(notice->IsVisible());
    EXPECT_EQ(NotifyForm, nullptr);
    QApplication::processEvents();
    EXPECT_TRUE(target_.Commands.empty()) << "closing by itself sends nothing";
}

TEST_F(NotifyFormTest, WithTheTaskBarAtTheTopItStillEndsInTheBottomRightCorner) {
    TNotifyForm::SetWorkArea(QRect(0, 40, 1280, 984));
    auto* notice = new TNotifyForm(nullptr, "Unread reports.", 0, nullptr);
    notice->Show();
    Ticks(*notice, 200);
    EXPECT_EQ(notice->GetTop(), 1024 - 80);
    EXPECT_EQ(notice->GetLeft(), 1280 - 200);
}

TEST_F(NotifyFormTest, AClickSendsTheCommandOnlyWhenThereIsOneAndCloses) {
    struct Case {
        int command;
        bool withTarget;
        std::vector<int> sent;
    };
    const Case cases[] = {{230, true, {230}}, {0, true, {}}, {230, false, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        target_.Commands.clear();
        auto* notice = new TNotifyForm(nullptr, "A new report is ready.", c.command,
                                       c.withTarget ? target_.GetHandle() : nullptr);
        notice->Show();
        Ticks(*notice, 5); // still sliding in
        Click(*notice);
        EXPECT_FALSE(notice->IsVisible()) << "closed at once";
        QApplication::processEvents();
        EXPECT_EQ(NotifyForm, nullptr);
        EXPECT_EQ(target_.Commands, c.sent);
    }
}

TEST_F(NotifyFormTest, LooksLikeATipWithItsText) {
    TNotifyForm::SetWorkArea(QRect(0, 0, 1024, 740));
    auto* notice = new TNotifyForm(nullptr, "2 new Calyra report(s) ready for review.", 230,
                                   target_.GetHandle());
    notice->Show();
    Ticks(*notice, 59);
    QApplication::processEvents();
    const QImage picture = notice->GetDialog()->grab().toImage();
    picture.save(QString::fromStdString((shelltest::OutputFolder() / "notice.png").string()));
    ASSERT_EQ(picture.size(), QSize(200, 80));
    // The tip colour fills the panel where there is no text.
    const QColor tip = notice->GetDialog()->palette().color(QPalette::ToolTipBase);
    EXPECT_EQ(QColor(picture.pixel(100, 70)).rgb(), tip.rgb());
    // The text starts at the label's top left in dark ink, on two lines.
    const auto inked = [&](int top, int bottom) {
        for (int y = top; y < bottom; ++y) {
            for (int x = 8; x < 190; ++x) {
                if (QColor(picture.pixel(x, y)).lightness() < 100) {
                    return true;
                }
            }
        }
        return false;
    };
    EXPECT_TRUE(inked(8, 22)) << "first line";
    EXPECT_TRUE(inked(24, 38)) << "second line (word wrap)";
    EXPECT_FALSE(inked(44, 72)) << "nothing below";
    // The lowered frame: a dark edge at the top left.
    EXPECT_LT(QColor(picture.pixel(0, 40)).lightness(), tip.lightness());
}

} // namespace

// The program's end frees the notices still on the screen, one showing and
// one already closing, and the closing one's own pending free then frees
// nothing twice (the sanitizer build sees a leak or a double free).
TEST_F(NotifyFormTest, TheProgramsEndFreesNoticesStillOnTheScreenOnce) {
    TNotifyForm::SetWorkArea(QRect(0, 0, 1024, 740));
    auto* closing = new TNotifyForm(nullptr, "A report is ready.", 0, nullptr);
    closing->Show();
    auto* showing = new TNotifyForm(nullptr, "Another report is ready.", 0, nullptr);
    showing->Show();
    EXPECT_EQ(NotifyForm, showing);
    closing->FormClose();
    TNotifyForm::FreeAll();
    EXPECT_EQ(NotifyForm, nullptr);
    QApplication::processEvents();
    // A notice made afterwards lives and frees itself as before.
    auto* later = new TNotifyForm(nullptr, "A third report is ready.", 0, nullptr);
    later->Show();
    EXPECT_EQ(NotifyForm, later);
    later->FormClose();
    QApplication::processEvents();
    EXPECT_EQ(NotifyForm, nullptr);
}
