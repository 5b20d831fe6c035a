// The dated reminders: which reminders come due on a given day, what each
// answer writes back, the yearly re-arming and retiring, damaged dates,
// and the reminder dialog itself.

#include "app/shell/Reminders.h"

#include "app/patients/RegistryKey.h"
#include "platform/owl/Window.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/docview/core/TestRecordings.h"

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using calyra::ParseReminderDate;
using calyra::RegistryKey;
using calyra::TReminderDate;

// Parent key of the reminders under HKEY_CURRENT_USER. Each reminder is one subkey, so the helpers
// append a backslash and the name, while the check itself gets the bare parent and walks what it
// finds there.
const std::string kPath = "Software\\Halvorstead\\Calyra\\Reminders";

// One reminder's values; a missing optional is a missing value.
struct Reminder {
    // The text has a default so that a test sets just the dates it is about. A row that wants the
    // value missing has to reset it, as "without a text" does.
    std::optional<std::string> Text = "Time to calibrate the jaw tracker.";
    std::optional<std::string> Date;
    std::optional<std::string> TriggerDate;
    std::optional<std::string> ResetDate;
    std::optional<std::string> Interval;
    std::optional<int> Special;
    std::optional<int> Delete;
};

class RemindersTest : public ::testing::Test {
protected:
    // Stores one reminder as a subkey. An empty optional is skipped, not erased, so writing over
    // an existing name would leave old values behind; tests that reuse a name delete the whole
    // tree first. The ASSERT leaves only this helper, not the calling test.
    void Write(const std::string& name, const Reminder& r) {
        const RegistryKey key = RegistryKey::Create(HKEY_CURRENT_USER, kPath + "\\" + name);
        ASSERT_TRUE(key.IsOpen());
        const auto text = [&](const char* value, const std::optional<std::string>& v) {
            if (v) {
                key.WriteString(value, *v);
            }
        };
        text("Text", r.Text);
        text("Date", r.Date);
        text("TriggerDate", r.TriggerDate);
        text("ResetDate", r.ResetDate);
        text("Interval", r.Interval);
        if (r.Special) {
            key.WriteInteger("Special", *r.Special);
        }
        if (r.Delete) {
            key.WriteInteger("Delete", *r.Delete);
        }
    }

    // Opens the key anew for each read, so the answer is what the registry holds after the check
    // and not something the test kept from Write.
    std::optional<std::string> Value(const std::string& name, const char* value) {
        return RegistryKey::Open(HKEY_CURRENT_USER, kPath + "\\" + name, false).ReadString(value);
    }
    // Tells a deleted reminder from a kept one by whether its subkey can still be opened.
    bool Exists(const std::string& name) {
        return RegistryKey::Open(HKEY_CURRENT_USER, kPath + "\\" + name, false).IsOpen();
    }

    // Runs the check on `today`, answering every reminder with `answer`;
    // returns the texts shown, in order.
    std::vector<std::string> Check(const std::string& today, int answer) {
        std::vector<std::string> shown;
        // The callback takes the place of the dialog: it records the text, then hands back the
        // same answer for every due reminder. A test that needs different answers has to call
        // Check more than once, and the registry keeps its state between the calls.
        calyra::CheckReminders(HKEY_CURRENT_USER, kPath, ParseReminderDate(today),
                               [&](const std::string& text, bool special) {
                                   shown.push_back(text);
                                   // Overwritten at each reminder shown, so after a check with
                                   // several due it tells about the last one alone.
                                   lastSpecial = special;
                                   return answer;
                               });
        return shown;
    }

    // gtest builds a new fixture for each test, so the environment is set up before the test body
    // runs and torn down after it, and lastSpecial starts out false each time.
    shelltest::ProgramEnvironment environment_{"reminders"};
    bool lastSpecial = false;
};

// The text is cut at fixed places, four characters for the year, two for the month and the rest
// for the day, and each piece is read by itself. "2026031" thus gives day 1 and is a real date,
// while "2026-3-1" splits into 2026, "-3" and "-1" and gives negative numbers.
TEST(ReminderDateTest, PiecesAreReadAsAtolReadsThemAndBadDatesAreEarliest) {
    struct Case {
        const char* text;
        long y, m, d;
        bool real;
    };
    const Case cases[] = {
        {"20260315", 2026, 3, 15, true},   {"2026031", 2026, 3, 1, true},
        {"2026", 2026, 0, 0, false},       {"", 0, 0, 0, false},
        {"20261340", 2026, 13, 40, false}, {"abcdefgh", 0, 0, 0, false},
        {"2026-3-1", 2026, -3, -1, false}, {"20250229", 2025, 2, 29, false},
        {"20240229", 2024, 2, 29, true},   {"99999999", 9999, 99, 99, false},
    };
    // The first day of year 1 is a real date, so only a damaged one can sort before it. That holds
    // even for "99999999", whose year 9999 would put it last if the fields alone were compared.
    // This order is what makes a damaged date count as due.
    const TReminderDate earliest = ParseReminderDate("00010101");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const TReminderDate date = ParseReminderDate(c.text);
        EXPECT_EQ(date.Year, c.y);
        EXPECT_EQ(date.Month, c.m);
        EXPECT_EQ(date.Day, c.d);
        EXPECT_EQ(date.IsReal(), c.real);
        // A date that is no calendar date sorts before every real one.
        EXPECT_EQ(date < earliest, !c.real);
    }
    // One day after 31 December has to carry into the month and the year.
    EXPECT_EQ(ParseReminderDate("20261231").AddDays(1).Text(), "20270101");
    // 2025 has no 29 February, so the day is pulled back to the month's last one.
    EXPECT_EQ(ParseReminderDate("20240229").InYear(2025).Text(), "20250228");
    EXPECT_EQ(ParseReminderDate("20261340").InYear(2027).Text(), "20271340")
        << "a bad month stays as it was";
}

// Today is 15 June 2026 in every row. A trigger date counts by its month and day: 2005-03-10
// stands for 10 March 2026 and is due, 2005-09-10 for 10 September and is not. The damaged dates
// "20270640" and "2027" carry next year's number and are still due, since they sort before every
// real date. A reset date that has passed without Delete hides the reminder, because it is armed
// for next year instead.
TEST_F(RemindersTest, DueByDate) {
    struct Case {
        const char* what;
        Reminder reminder;
        bool shown;
    };
    // Builds a row's reminder from the defaults and applies the row's own changes, so each row
    // names just the values that matter to it. It returns by value, so the table owns its
    // reminders.
    const auto with = [](auto set) {
        Reminder r;
        set(r);
        return r;
    };
    const std::vector<Case> cases = {
        {"no dates at all", with([](Reminder&) {}), true},
        {"due yesterday", with([](Reminder& r) { r.Date = "20260614"; }), true},
        {"due today", with([](Reminder& r) { r.Date = "20260615"; }), true},
        {"due tomorrow", with([](Reminder& r) { r.Date = "20260616"; }), false},
        {"due next year", with([](Reminder& r) { r.Date = "20270101"; }), false},
        {"without a text", with([](Reminder& r) {
             r.Text.reset();
             r.Date = "20200101";
         }),
         false},
        {"trigger date passed this year", with([](Reminder& r) { r.TriggerDate = "20050310"; }),
         true},
        {"trigger date later this year", with([](Reminder& r) { r.TriggerDate = "20050910"; }),
         false},
        {"month 13", with([](Reminder& r) { r.Date = "20261301"; }), true},
        {"day 40", with([](Reminder& r) { r.Date = "20270640"; }), true},
        {"letters", with([](Reminder& r) { r.Date = "next week"; }), true},
        {"too short", with([](Reminder& r) { r.Date = "2027"; }), true},
        {"reset date passed, not deleted", with([](Reminder& r) {
             r.Date = "20200101";
             r.ResetDate = "20260101";
         }),
         false},
        {"reset date ahead", with([](Reminder& r) {
             r.Date = "20200101";
             r.ResetDate = "20261201";
         }),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All rows share the name "one", and a check may write dates back. Without the delete, a
        // row that leaves Date out, such as "trigger date passed this year", would run against the
        // Date of an earlier row. On the first pass there may be nothing to delete, so the result
        // is not looked at.
        RegDeleteTree(HKEY_CURRENT_USER, kPath.c_str());
        Write("one", c.reminder);
        EXPECT_EQ(Check("20260615", IDCANCEL).size(), c.shown ? 1u : 0u);
    }
}

// The interval is counted in days from the day of the check, not from the stored date: 15 June
// plus 14 is 29 June, while 1 June plus 14 would be today again. A missing, zero, negative or
// unreadable interval falls back to seven days, 22 June. The value "20" runs over the month's end
// to 5 July.
TEST_F(RemindersTest, RemindMeLaterPostponesByTheInterval) {
    struct Case {
        std::optional<std::string> interval;
        const char* date;
    };
    const Case cases[] = {{std::string("14"), "20260629"}, {std::nullopt, "20260622"},
                          {std::string("0"), "20260622"},  {std::string("soon"), "20260622"},
                          {std::string("-3"), "20260622"}, {std::string("20"), "20260705"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interval.value_or("(none)"));
        RegDeleteTree(HKEY_CURRENT_USER, kPath.c_str());
        Reminder r;
        r.Date = "20260601";
        r.Interval = c.interval;
        Write("later", r);
        ASSERT_EQ(Check("20260615", calyra::kRemindLater).size(), 1u);
        EXPECT_EQ(Value("later", "Date"), c.date);
        // The next day lies before every postponed date in the table, the nearest being 22 June,
        // so nothing may come up.
        EXPECT_TRUE(Check("20260616", IDCANCEL).empty()) << "not shown again before then";
    }
}

// Both reminders get the same answer in one check. The yearly one keeps the month and day of its
// trigger date and moves to the year after the check, 2005-03-10 becoming 2027-03-10, written to
// both values. The one without a trigger date takes the day of the check instead, 15 June, a year
// on.
TEST_F(RemindersTest, DontShowAgainMovesToTheTriggerDateAfterThisYear) {
    Reminder yearly;
    yearly.TriggerDate = "20050310";
    yearly.Date = "20260101";
    Write("yearly", yearly);
    Reminder once;
    once.Date = "20260101";
    Write("once", once);
    ASSERT_EQ(Check("20260615", calyra::kDontShowAgain).size(), 2u);
    EXPECT_EQ(Value("yearly", "Date"), "20270310");
    EXPECT_EQ(Value("yearly", "TriggerDate"), "20270310");
    EXPECT_EQ(Value("once", "Date"), "20270615") << "today's day next year";

    // Dismissed on 29 February, it comes back on the last day of February:
    // the 29th does not exist next year.
    Reminder leap;
    leap.Date = "20240101";
    Write("leap", leap);
    // This check runs in 2024 while the two earlier reminders are still stored. Their dates now
    // lie in 2027, so they stay quiet and only the leap one is answered.
    Check("20240229", calyra::kDontShowAgain);
    EXPECT_EQ(Value("leap", "Date"), "20250228");
    EXPECT_TRUE(Check("20240301", IDCANCEL).empty());
}

// IDCANCEL is neither of the two answers that write something. The stored trigger date keeps even
// its old year 2005, because a Date is present and no arming is needed, and the unchanged Date
// makes the reminder due again the next day.
TEST_F(RemindersTest, ClosingTheDialogChangesNothing) {
    Reminder r;
    r.Date = "20260601";
    r.TriggerDate = "20050310";
    Write("esc", r);
    ASSERT_EQ(Check("20260615", IDCANCEL).size(), 1u);
    EXPECT_EQ(Value("esc", "Date"), "20260601");
    EXPECT_EQ(Value("esc", "TriggerDate"), "20050310");
    EXPECT_EQ(Check("20260616", IDCANCEL).size(), 1u) << "shown again at the next start";
}

// With no Date, the check works one out from the trigger date by putting it in the current year,
// and writes it to both values even though nothing is shown. 2005-09-10 becomes 2026-09-10, and
// the last check shows that the day itself already counts as due.
TEST_F(RemindersTest, AReminderWithATriggerDateAndNoDateIsArmedForThisYear) {
    Reminder r;
    r.TriggerDate = "20050910";
    Write("armed", r);
    EXPECT_TRUE(Check("20260615", IDCANCEL).empty());
    EXPECT_EQ(Value("armed", "Date"), "20260910");
    EXPECT_EQ(Value("armed", "TriggerDate"), "20260910");
    EXPECT_EQ(Check("20260910", IDCANCEL).size(), 1u);
}

// The Date is overdue, yet the passed reset date is looked at first and keeps the reminder from
// showing. The new year comes from the check, not from the stored value: a reset date of
// 2024-04-01 goes to 2027-04-01, not to 2025. Date and TriggerDate move together to 2027-03-10,
// and without Delete the key stays.
TEST_F(RemindersTest, AResetDateThatCameReArmsForNextYearWithoutShowing) {
    Reminder r;
    r.Date = "20260101";
    r.TriggerDate = "20050310";
    r.ResetDate = "20240401";
    Write("reset", r);
    EXPECT_TRUE(Check("20260615", IDCANCEL).empty());
    EXPECT_EQ(Value("reset", "TriggerDate"), "20270310");
    EXPECT_EQ(Value("reset", "Date"), "20270310");
    EXPECT_EQ(Value("reset", "ResetDate"), "20270401");
    EXPECT_TRUE(Exists("reset"));
}

// Registry subkeys are listed by index, so removing one in the middle of a walk can move its
// follower into the freed place and past the walk's next index. A passed reset date with Delete
// set shows the reminder one last time and then removes its key, even when the dialog is just
// closed.
TEST_F(RemindersTest, ARetiredReminderIsShownOnceAndDeletedWithoutSkippingTheNext) {
    // "a" retires; "b" follows it in the walk and must still be looked at.
    Reminder retiring;
    retiring.Text = "Last notice about the old amplifier.";
    retiring.Date = "20260101";
    retiring.ResetDate = "20260301";
    retiring.Delete = 1;
    Write("a", retiring);
    Reminder next;
    next.Text = "Back up the database.";
    next.Date = "20260101";
    Write("b", next);
    // Delete alone does not retire a reminder. The reset date is still ahead on 15 June, so this
    // one is shown as an ordinary overdue reminder and kept, which makes the third text below.
    Reminder notYet;
    notYet.Date = "20260101";
    notYet.ResetDate = "20261101";
    notYet.Delete = 1;
    Write("c", notYet);

    const std::vector<std::string> shown = Check("20260615", IDCANCEL);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0], "Last notice about the old amplifier.");
    EXPECT_EQ(shown[1], "Back up the database.");
    EXPECT_FALSE(Exists("a"));
    EXPECT_TRUE(Exists("b"));
    EXPECT_TRUE(Exists("c")) << "its reset date has not come";
}

// With no dates at all the reminder is due at once. Its 600 characters reach the dialog as 511,
// and the Special value of 1 arrives as the callback's second argument.
TEST_F(RemindersTest, ASpecialReminderIsAskedAsSpecialAndALongTextIsCut) {
    Reminder r;
    r.Special = 1;
    r.Text = std::string(600, 'x');
    Write("special", r);
    const std::vector<std::string> shown = Check("20260615", IDCANCEL);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(lastSpecial);
    EXPECT_EQ(shown[0].size(), 511u);
}

// ---- the dialog ----

class ParentWindow : public OWL::TWindow {
public:
    // Gives the dialog a real, created window as its parent; the style makes it an ordinary framed
    // window.
    ParentWindow() : OWL::TWindow(nullptr, "Parent", &shelltest::ProgramModule()) {
        Attr.Style = WS_OVERLAPPEDWINDOW;
    }
};

// A special reminder offers only OK, which counts as "remind me later"; an ordinary one offers the
// later and don't-show buttons and no OK. Each row opens its own dialog and presses one button
// through the driver, and the answer comes back as the result of Execute.
TEST(ReminderDialogTest, ButtonsFollowTheKindAndGiveTheirAnswers) {
    docviewtest::EnsureQtApp();
    ParentWindow parent;
    ASSERT_TRUE(parent.Create());
    parent.MoveWindow(40, 40, 900, 700);
    struct Case {
        bool special;
        int button;
        int answer;
    };
    const Case cases[] = {
        {false, calyra::TReminderDialog::kRemindLaterId, calyra::kRemindLater},
        {false, calyra::TReminderDialog::kDontShowId, calyra::kDontShowAgain},
        {true, calyra::TReminderDialog::kOkButtonId, calyra::kRemindLater},
        {false, IDCANCEL, IDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        calyra::TReminderDialog dialog(
            &parent,
            "Your annual calibration check is due. Please calibrate the jaw tracker and test every "
            "EMG sensor before the next patient arrives.",
            c.special, calyra::TReminderDialog::kDialogId, &shelltest::ProgramModule());
        // The driver runs inside Execute in place of the user. It captures the loop's locals by
        // reference, so the previous driver has to be put back before the pass ends.
        const OWL::TDialogDriver previous = OWL::SetDialogDriver([&](OWL::TDialog& shown) {
            // A cast to a reference throws if some other dialog is shown, so the lines below can
            // rely on the type.
            auto& d = dynamic_cast<calyra::TReminderDialog&>(shown);
            EXPECT_EQ(d.TextStatic->GetText(),
                      "Your annual calibration check is due. Please calibrate the jaw tracker and "
                      "test every EMG sensor before the next patient arrives.");
            QWidget* form = d.GetWidget();
            // isVisibleTo asks whether the button would show once the form does, so it gives an
            // answer before the form is on screen.
            EXPECT_EQ(d.OkButton->GetWidget()->isVisibleTo(form), c.special);
            EXPECT_EQ(d.LaterButton->GetWidget()->isVisibleTo(form), !c.special);
            EXPECT_EQ(d.DontShowButton->GetWidget()->isVisibleTo(form), !c.special);
            // The drawing is checked for one row only. The form must be shown and its events
            // handled before the grab, so that the picture holds a finished layout.
            if (!c.special && c.button == calyra::TReminderDialog::kRemindLaterId) {
                form->show();
                QApplication::processEvents();
                const QImage picture = d.GetWidget()->grab().toImage();
                picture.save(
                    QString::fromStdString((shelltest::OutputFolder() / "reminder.png").string()));
                // The text is drawn in dark ink at the static's top left.
                const QRect text = d.TextStatic->GetWidget()->geometry();
                // The static's geometry is used directly as picture coordinates. The first 14
                // pixel rows are searched for one pixel darker than lightness 90, and both loops
                // stop at the first hit.
                bool ink = false;
                for (int y = text.top(); y < text.top() + 14 && !ink; ++y) {
                    for (int x = text.left(); x <= text.right() && !ink; ++x) {
                        ink = QColor(picture.pixel(x, y)).lightness() < 90;
                    }
                }
                EXPECT_TRUE(ink) << "the reminder's text";
                // Wrapped at words onto a second line, and nothing lower.
                bool second = false;
                // Rows 14 to 29 of the static hold the second line. Ink here means the long text
                // was wrapped and not cut off at the right edge.
                for (int y = text.top() + 14; y < text.top() + 30; ++y) {
                    for (int x = text.left(); x <= text.right(); ++x) {
                        second = second || QColor(picture.pixel(x, y)).lightness() < 90;
                    }
                }
                EXPECT_TRUE(second);
                bool below = false;
                // QRect's bottom is the last row inside the rectangle, so this scans the ten rows
                // just above it. They have to stay free of ink.
                for (int y = text.bottom() - 10; y < text.bottom(); ++y) {
                    for (int x = text.left(); x <= text.right(); ++x) {
                        below = below || QColor(picture.pixel(x, y)).lightness() < 90;
                    }
                }
                EXPECT_FALSE(below);
            }
            // Cancel is called on the dialog directly. The other buttons go through WM_COMMAND
            // with the control's id in the low word and a notification code of 0, which is how
            // Windows reports a click.
            if (c.button == IDCANCEL) {
                d.CmCancel();
            } else {
                d.SendMessage(WM_COMMAND, static_cast<WPARAM>(c.button), 0);
            }
        });
        EXPECT_EQ(dialog.Execute(), c.answer);
        OWL::SetDialogDriver(previous);
    }
}

} // namespace
