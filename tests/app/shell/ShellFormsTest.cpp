// The prompt, progress and error forms, driven through their buttons.

#include "app/shell/ExtendedErrorForm.h"
#include "app/shell/ProgressForms.h"
#include "app/shell/PromptForms.h"

#include "platform/help/Help.h"
#include "platform/win/Cp1252.h"
#include "platform/win/MessageBox.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/docview/core/TestRecordings.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs `form` modally with `drive` in place of the user.
int Drive(TShellForm& form, const std::function<void()>& drive) {
    // The driver is called from within ShowModal, so the clicks happen while the form is modal and
    // its result is what ShowModal returns. The lambda refers to the caller's drive, so the former
    // driver is put back before returning. It ignores which form it is given and would act for any
    // shell form shown meanwhile.
    const TShellFormDriver previous = SetShellFormDriver([&](TShellForm&) { drive(); });
    const int result = form.ShowModal();
    SetShellFormDriver(previous);
    return result;
}

void SavePicture(TShellForm& form, const char* name) {
    // The dialog has to be shown and its events handled first, or the grab could catch an
    // unfinished layout. The form is left showing.
    form.GetDialog()->show();
    QApplication::processEvents();
    form.GetDialog()->grab().save(
        QString::fromStdString((shelltest::OutputFolder() / name).string()));
}

// Covers the three ways out. OK converts the box's text to code page 1252 and stores it in Text;
// the Cancel button and a rejected dialog both give mrCancel, and Text stays empty even though
// something was typed.
TEST(TextFormTest, OkTakesTheTextAndCancelLeavesItEmpty) {
    docviewtest::EnsureQtApp();
    TTextForm form(nullptr, "Change Label", "Enter a new label for the user defined column.");
    EXPECT_EQ(form.GetCaption(), "Change Label");
    EXPECT_EQ(form.GetDialog()->size(), QSize(355, 190));
    EXPECT_EQ(Drive(form,
                    [&] {
                        // Code page 1252 crosses to Qt and back: "Größe µV".
                        form.Edit->setText(QString::fromUtf8("Gr\xC3\xB6\xC3\x9F"
                                                             "e \xC2\xB5V"));
                        SavePicture(form, "text-form.png");
                        form.OKButton->click();
                    }),
              mrOk);
    // In code page 1252 the letters ö, ß and µ are the single bytes F6, DF and B5. The literal is
    // split because "e" is a hex digit and would otherwise be read as part of the escape before
    // it.
    EXPECT_EQ(form.Text, "Gr\xF6\xDF"
                         "e \xB5V");

    TTextForm cancelled(nullptr, "Change Label", "Enter a new label for the user defined column.");
    EXPECT_EQ(Drive(cancelled,
                    [&] {
                        cancelled.Edit->setText("typed but not taken");
                        cancelled.Button1->click();
                    }),
              mrCancel);
    EXPECT_TRUE(cancelled.Text.empty());

    // Closed by Escape or the frame: cancelled too.
    TTextForm escaped(nullptr, "Server", "Server name:");
    EXPECT_EQ(Drive(escaped, [&] { escaped.GetDialog()->reject(); }), mrCancel);
}

// One form object is shown twice. The box is looked at inside the second drive, since the showing
// itself empties it, and pressing the button there replaces the earlier "Yesterday" with an empty
// text.
TEST(InputFormTest, EachShowingStartsEmptyAndDoneTakesTheText) {
    docviewtest::EnsureQtApp();
    TInputForm form;
    form.SetCaption("When did this happen?");
    EXPECT_EQ(Drive(form,
                    [&] {
                        form.Edit1->setText("Yesterday");
                        form.Button1->click();
                    }),
              mrOk);
    EXPECT_EQ(form.Text, "Yesterday");
    // The same form shown again starts with an empty box.
    EXPECT_EQ(Drive(form,
                    [&] {
                        EXPECT_TRUE(form.Edit1->text().isEmpty());
                        form.Button1->click();
                    }),
              mrOk);
    EXPECT_EQ(form.Text, "");
}

// A form's button does not act while a box holds characters code page 1252
// has no byte for: the user is told, the form stays open with the text as
// typed, and nothing is taken; Cancel still cancels.
TEST(ShellFormTextTest, TextOutsideCodePage1252IsRefusedUntilMended) {
    docviewtest::EnsureQtApp();
    // Greek and Japanese characters, none of them in code page 1252. The Greek mu here is a
    // different character from the micro sign, which the code page does have.
    const QString outside = QString::fromUtf8("\u03A9\u03BC \u65E5\u672C");
    TTextForm text(nullptr, "Change Label", "Enter a new label for the user defined column.");
    TInputForm input;
    input.SetCaption("When did this happen?");
    struct Case {
        TShellForm* form;
        QLineEdit* box;
        QPushButton* ok;
        const std::string* taken;
    };
    // The rows point into the two forms above, so those must stay alive for as long as the table
    // is used. Both forms are held to the same rule through their own box, button and text.
    const Case cases[] = {{&text, text.Edit, text.OKButton, &text.Text},
                          {&input, input.Edit1, input.Button1, &input.Text}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form->GetCaption());
        win::MessageBoxRecorder boxes;
        // Both clicks fall in one modal run. The first is refused and leaves the dialog visible;
        // the second, after the text is mended, closes it with mrOk.
        const int result = Drive(*c.form, [&] {
            c.box->setText(outside);
            c.ok->click();
            EXPECT_TRUE(c.form->GetDialog()->isVisible());
            EXPECT_EQ(c.box->text(), outside) << "kept for the user to mend";
            c.box->setText(QString::fromUtf8("Zo\u00EB \u20AC5"));
            c.ok->click();
        });
        EXPECT_EQ(result, mrOk);
        // One box for two clicks: the refused text is reported and the mended one passes without a
        // word.
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].text, win::OutsideCp1252Message);
        EXPECT_EQ(boxes.Boxes()[0].caption, win::OutsideCp1252Caption);
        // ë is the byte EB and the euro sign the byte 80. The "5" stands in a literal of its own
        // so that it is not taken as a further hex digit.
        EXPECT_EQ(*c.taken, "Zo\xEB \x80" "5");
    }
    TTextForm cancelled(nullptr, "Change Label", "Enter a new label for the user defined column.");
    // Cancel takes nothing, so the text is not checked and no box appears, though the same
    // characters would have been refused on the other button.
    win::MessageBoxRecorder boxes;
    EXPECT_EQ(Drive(cancelled,
                    [&] {
                        cancelled.Edit->setText(outside);
                        cancelled.Button1->click();
                    }),
              mrCancel);
    EXPECT_EQ(boxes.Count(), 0u);
}

// Plays the caller's part: the form only reports Cancelled, and it is the loop that looks at the
// flag and stops. Cancelled in the third of seven steps, the loop ends with three steps done and
// the position at 3 * 100 / 7, which is 42 in whole numbers.
TEST(ProgressFormTest, PositionFollowsTheStepsAndCancelStays) {
    docviewtest::EnsureQtApp();
    TProgressForm form(nullptr, "Importing", "Importing patients from the old database.");
    EXPECT_EQ(form.GetCaption(), "Importing");
    EXPECT_FALSE(form.Cancelled);
    form.Show();
    EXPECT_TRUE(form.IsVisible());

    // A caller's loop: a step, the position, a look at Cancel.
    const int total = 7;
    int steps = 0;
    for (int step = 1; step <= total && !form.Cancelled; ++step) {
        form.SetPosition(step * 100 / total);
        ++steps;
        if (step == 3) {
            SavePicture(form, "progress-form.png");
            // Clicked twice to show that the flag is set and not toggled; a toggle would leave the
            // loop running to step 7.
            form.Cancel->click();
            form.Cancel->click();
        }
        QApplication::processEvents();
        form.Repaint();
    }
    EXPECT_EQ(steps, 3);
    EXPECT_TRUE(form.Cancelled);
    EXPECT_EQ(form.GetPosition(), 300 / total);
    // Cancel does not close the form; its caller does.
    EXPECT_TRUE(form.IsVisible());
    // A position above the range is held at 100.
    form.SetPosition(250);
    EXPECT_EQ(form.GetPosition(), 100);
    form.Hide();
}

// Escape and the window's close button are Cancel: they set the flag its
// caller looks at and leave the form showing until the caller hides it.
TEST(ProgressFormTest, EscapeAndTheCloseButtonCancelAndTheFormStays) {
    docviewtest::EnsureQtApp();
    for (const bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "close button");
        TProgressForm form(nullptr, "Online Reports", "Checking the report account...");
        form.Show();
        if (escape) {
            // sendEvent delivers the key at once, so the flag is set by the time it is checked.
            // The event may live on the stack because sendEvent does not take it over.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(form.Cancel, &press); // the focused button passes it on to the form
        } else {
            // QWidget::close returns false when the widget refuses the close event, which is how
            // the form stays open while still noting the cancel.
            EXPECT_FALSE(form.GetDialog()->close());
        }
        QApplication::processEvents();
        EXPECT_TRUE(form.Cancelled);
        EXPECT_TRUE(form.IsVisible());
        form.Hide();
        EXPECT_FALSE(form.IsVisible());
    }
}

TEST(AnimatedProgressFormTest, ShowsCaptionPromptAndRunningAnimation) {
    docviewtest::EnsureQtApp();
    TAnimatedProgressForm form(nullptr, "Updating database...", "This may take several minutes.",
                               TCommonAVI::aviCopyFiles);
    EXPECT_EQ(form.GetCaption(), "Updating database...");
    EXPECT_EQ(form.Prompt->text(), "This may take several minutes.");
    EXPECT_EQ(static_cast<int>(form.GetAnimation()), 4);
    form.Show();
    EXPECT_TRUE(form.Animate1->isVisible());
    // A progress bar whose minimum and maximum are both 0 shows Qt's busy indicator instead of a
    // share done, and that serves as the running animation.
    EXPECT_EQ(form.Animate1->maximum(), 0);
    SavePicture(form, "animated-progress-form.png");
    form.Hide();

    // Built without a caption, the form falls back to its own default.
    TAnimatedProgressForm plain(nullptr);
    EXPECT_EQ(plain.GetCaption(), "Please wait...");
}

// The two flags say which buttons are expected. More information follows the details text, and
// Help follows the context number: 3223 shows the button and 0 hides it. The third case has
// details without help, so the two are shown to be independent.
struct ErrorFormCase {
    const char* details;
    int helpContext;
    bool moreInformation;
    bool help;
};

class ExtendedErrorFormTest : public ::testing::TestWithParam<ErrorFormCase> {};

TEST_P(ExtendedErrorFormTest, ButtonsFollowDetailsAndHelp) {
    docviewtest::EnsureQtApp();
    const ErrorFormCase& c = GetParam();
    TExtendedErrorForm form(nullptr, "Database Error",
                            "Unable to connect to the patient database clinic.fdb", c.details,
                            "calyra.chm", c.helpContext);
    EXPECT_EQ(form.ExtendedButton->isVisibleTo(form.GetDialog()), c.moreInformation);
    EXPECT_EQ(form.HelpButton->isVisibleTo(form.GetDialog()), c.help);
    EXPECT_TRUE(form.OKButton->isVisibleTo(form.GetDialog()));
    // Both recorders have to exist before the form is driven, since the clicks inside open the
    // details box and ask for help.
    win::MessageBoxRecorder boxes;
    HelpRecorder help;
    // OK comes last because it ends the modal run. The details and Help buttons leave the form
    // open, so both can be pressed in one showing.
    EXPECT_EQ(Drive(form,
                    [&] {
                        if (c.moreInformation) {
                            SavePicture(form, "extended-error-form.png");
                            form.ExtendedButton->click();
                        }
                        if (c.help) {
                            EXPECT_TRUE(form.HelpButton->isEnabled());
                            form.HelpButton->click();
                        }
                        form.OKButton->click();
                    }),
              mrOk);
    // Help opens the form's topic in the program's help file.
    const std::vector<HelpRequest> requests = help.Requests();
    // Fatal, since the first request is read just below. Where no help is expected, the count must
    // be 0.
    ASSERT_EQ(requests.size(), c.help ? 1u : 0u);
    if (c.help) {
        EXPECT_EQ(requests[0].File, "calyra.chm");
        EXPECT_EQ(requests[0].Command, HH_HELP_CONTEXT);
        EXPECT_EQ(requests[0].Data, static_cast<DWORD_PTR>(c.helpContext));
    }
    if (c.moreInformation) {
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].caption, "Error Details");
        EXPECT_EQ(boxes.Boxes()[0].text, c.details);
        // The low four bits of the type hold the choice of buttons, so the mask leaves the icon
        // and other flags out of the comparison.
        EXPECT_EQ(boxes.Boxes()[0].type & 0xF, MB_OK);
    } else {
        EXPECT_EQ(boxes.Count(), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ExtendedErrorFormTest,
                         ::testing::Values(ErrorFormCase{"", 0, false, false},
                                           ErrorFormCase{"I/O error during open of clinic.fdb",
                                                         3223, true, true},
                                           ErrorFormCase{"Connection refused", 0, true, false}));

} // namespace
