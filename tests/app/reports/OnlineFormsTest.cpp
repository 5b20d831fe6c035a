// The forms of the online report service: the questionnaire's sequence and
// the narrative its answers make, its detail forms (which never hand back
// an earlier showing's text), the account form (masked password, only an
// https: set-up page opens), the confirmation form and the notice, each
// grabbed to PNG and probed.

#include "app/reports/Questionnaire.h"
#include "app/reports/ReportForms.h"
#include "app/shell/NotifyForm.h"
#include "platform/win/MessageBox.h"
#include "tests/app/shell/FormDriver.h"
#include "tests/docview/core/TestRecordings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

// Takes the browser's place: keeps every address it is asked to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // In the order of opening. The tests clear it between cases and read its size to see whether
    // anything was opened.
    std::vector<QUrl> opened;
public Q_SLOTS:
    // QDesktopServices calls this by its name as text, through Qt's meta-object system. It must
    // therefore remain a slot taking a QUrl, and renaming it means changing the string passed to
    // setUrlHandler.
    void open(const QUrl& url) { opened.push_back(url); }
};

namespace {

namespace fs = std::filesystem;
using namespace calyra::reports;

// Without the environment variable the pictures go to a folder relative to the working directory.
// Creating the folder again does no harm, so Grab can call this for each picture.
fs::path OnlineOutputFolder() {
    const char* root = std::getenv("CALYRA_TEST_OUTPUT");
    const fs::path folder = fs::path(root ? root : "test-output") / "online";
    fs::create_directories(folder);
    return folder;
}

// Shows the form without running it modally, which is why it also works on forms whose ShowModal
// has already returned. The probes use the returned image; the PNG is for looking at. The form is
// left showing.
QImage Grab(TShellForm& form, const std::string& name) {
    QDialog* dialog = form.GetDialog();
    dialog->show();
    // Lets pending show and layout events run first, so that the picture has the final positions.
    QApplication::processEvents();
    const QImage image = dialog->grab().toImage().convertToFormat(QImage::Format_RGB32);
    image.save(QString::fromStdString((OnlineOutputFolder() / (name + ".png")).string()));
    return image;
}

// True when some pixel of the rectangle differs clearly from the form's
// background (text, a frame, an edit's border is drawn there).
bool Drawn(const QImage& image, const QRect& area) {
    // The pixel near the bottom left corner stands for the background, so nothing may be drawn
    // there on a form probed this way. The area must lie inside the image, since it is not
    // clipped.
    const QRgb background = image.pixel(2, image.height() - 2);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            // Compares brightness, not colour. With a background of 240 a pixel of 179 counts as
            // drawn and one of 180 does not.
            if (std::abs(qGray(p) - qGray(background)) > 60) {
                return true;
            }
        }
    }
    return false;
}

using Driver = shelltest::FormDriver;

// A null button is reported as a failure instead of crashing, but the ASSERT returns from this
// helper alone and the calling test goes on. As with a real mouse, click() does nothing on a
// disabled button.
void Click(QAbstractButton* button) {
    ASSERT_NE(button, nullptr);
    button->click();
}

class OnlineFormsTest : public ::testing::Test {
protected:
    // Qt needs its application object before any widget is built, and the tests build their forms
    // in their bodies, after this has run.
    void SetUp() override { docviewtest::EnsureQtApp(); }
    // Takes the place of real message boxes: it gives the queued answers in order and records what
    // was asked. Googletest builds a new fixture for each test, so no answers carry over.
    win::MessageBoxRecorder boxes;
};

// ---- the questionnaire's sequence --------------------------------------------------

TEST_F(OnlineFormsTest, NoToEveryTopicReachesTheReviewAndAnEmptyQuestionnaireIsConfirmedFirst) {
    // One answer for each of the seven topics. They are queued before ShowModal because the
    // questions are asked while it runs.
    for (int i = 0; i < 7; ++i) {
        boxes.QueueAnswer(IDNO);
    }
    boxes.QueueAnswer(IDNO);  // "didn't answer Yes": keep the form open
    boxes.QueueAnswer(IDYES); // then submit it empty
    TQuestionnaire form;
    // Shows that the callback ran to its end. Without it, a form that closed early would skip all
    // the checks inside unnoticed.
    bool reviewed = false;
    // The driver has to exist before ShowModal, which does not return until the form closes. The
    // callback gets the form while it is showing and must close it.
    Driver driver([&](TShellForm& shown) {
        auto& q = dynamic_cast<TQuestionnaire&>(shown);
        // isVisibleTo asks whether the button would show if the dialog did, so the answer does not
        // depend on the dialog's own state.
        EXPECT_TRUE(q.DoneButton->isVisibleTo(q.GetDialog()));
        EXPECT_FALSE(q.ContinueButton->isVisibleTo(q.GetDialog()));
        EXPECT_EQ(q.Prompt->text().toStdString(), "Review answers if desired, then click Done to submit");
        // With this attribute set, mouse clicks pass the tab bar by. It must be off at the review
        // so that the user can return to any page.
        EXPECT_FALSE(q.PageControl1->tabBar()->testAttribute(Qt::WA_TransparentForMouseEvents));
        Click(q.DoneButton);
        // The first click uses up the queued No and the second the Yes, which closes the form.
        EXPECT_EQ(q.GetModalResult(), mrNone) << "No keeps the questionnaire open";
        Click(q.DoneButton);
        reviewed = true;
    });
    EXPECT_EQ(form.ShowModal(), mrOk);
    EXPECT_TRUE(reviewed);
    EXPECT_EQ(form.Narrative(), "");
    const auto asked = boxes.Boxes();
    // Seven topics and two confirmations. The size is asserted because the lines below index into
    // the list.
    ASSERT_EQ(asked.size(), 9u);
    EXPECT_EQ(asked[0].text, "Do you have any symptoms related to your jaw?");
    EXPECT_EQ(asked[0].caption, "Jaw");
    EXPECT_EQ(asked[6].caption, "Treatment");
    // Index 7 is the first box after the seven topics, the confirmation that was answered with No.
    EXPECT_EQ(asked[7].text,
              "You didn't answer Yes to any of the questions. Are you sure you want to submit the questionnaire?");
}

TEST_F(OnlineFormsTest, AYesShowsItsPageAndLocksTheTabsUntilTheReview) {
    boxes.QueueAnswer(IDNO);  // jaw
    // The questions stop at the first Yes, so two answers are enough until Next is clicked.
    boxes.QueueAnswer(IDYES); // pain
    TQuestionnaire form;
    Driver driver([&](TShellForm&) {
        // Pages count from 0 in the order of the topics, so pain, the second topic, is page 1.
        EXPECT_EQ(form.PageControl1->currentIndex(), 1);
        EXPECT_EQ(form.Prompt->text().toStdString(), "Record answers, then click Next to continue");
        EXPECT_TRUE(form.PageControl1->tabBar()->testAttribute(Qt::WA_TransparentForMouseEvents));
        EXPECT_TRUE(form.ContinueButton->isVisibleTo(form.GetDialog()));
        Click(form.Control("HeadacheYes"));
        // Five topics remain after jaw and pain. Their answers must be queued before the click on
        // Next, which asks them all and leads to the review.
        for (int i = 0; i < 5; ++i) {
            boxes.QueueAnswer(IDNO);
        }
        Click(form.ContinueButton);
        EXPECT_TRUE(form.DoneButton->isVisibleTo(form.GetDialog()));
        // No answer is queued for a confirmation, because the headache answer makes the
        // questionnaire non-empty and it is submitted without asking.
        Click(form.DoneButton);
    });
    EXPECT_EQ(form.ShowModal(), mrOk);
    EXPECT_EQ(form.Narrative(), "Headaches reported.\n");
}

// ---- the narrative of the answers --------------------------------------------------------

struct AnswerCase {
    // Goes into the trace, so a failure in the shared loop tells which case it belongs to.
    const char* name;
    std::function<void(TQuestionnaire&)> answer;         // clicks on the questionnaire
    // Null when the answers must not open a detail form; the loop then fails if one appears.
    std::function<void(TShellForm&)> details;            // fills the detail form shown
    // Compared character for character, including line ends and the blanks where a detail was left
    // empty.
    std::string narrative;
};

void SetText(QLineEdit* edit, const char* text) { edit->setText(QString::fromLatin1(text)); }

TEST_F(OnlineFormsTest, EachAnswerAddsItsSentenceInSlotOrder) {
    // Most entries click an answer, fill the detail form it opens and give the sentence expected.
    // The last one clicks slots 24, 4 and 12, yet the text comes out as 4, 12, 24: the order is
    // that of the slots, not of the clicks.
    const AnswerCase cases[] = {
        {"jaw lock without details", [](TQuestionnaire& q) { Click(q.Control("RadioButton6")); },
         [](TShellForm& f) {
             EXPECT_EQ(f.GetCaption(), "Jaw locked open");
             Click(dynamic_cast<TStartEndForm&>(f).Button1);
         },
         "Jaw locked open .\n"},
        {"jaw lock with start and duration", [](TQuestionnaire& q) { Click(q.Control("RadioButton56")); },
         [](TShellForm& f) {
             // The cast to a reference throws if another kind of form is showing, so it also
             // checks that the right form was opened.
             auto& form = dynamic_cast<TStartEndForm&>(f);
             SetText(form.StartEdit, "in 2019");
             SetText(form.DurationEdit, "a day");
             Click(form.Button1);
         },
         "Jaw locked closed starting in 2019, persisting a day.\n"},
        {"pain: left start only, right duration only", [](TQuestionnaire& q) { Click(q.Control("RadioButton4")); },
         [](TShellForm& f) {
             auto& form = dynamic_cast<TPainForm&>(f);
             EXPECT_EQ(f.GetCaption(), "Which joints have been painful?");
             // The left side has a start but no duration and is reported without one. The right
             // side has a duration but no start and adds no sentence.
             SetText(form.LeftStartEdit, "last May");
             SetText(form.RightDurationEdit, "weeks");
             Click(form.Button1);
         },
         "Left joint pain beginning last May.\n"},
        {"popping on the right, edits empty", [](TQuestionnaire& q) { Click(q.Control("RadioButton1")); },
         [](TShellForm& f) {
             auto& form = dynamic_cast<TJointNoiseForm&>(f);
             // The edits of a side stay disabled until a noise is chosen for it, so the check is
             // made before and after the click.
             EXPECT_FALSE(form.RightStartEdit->isEnabled());
             // The number is the button's id in the group, and 2 is the one reported as popping.
             Click(form.RightGroup->button(2));
             EXPECT_TRUE(form.RightStartEdit->isEnabled());
             Click(form.Done);
         },
         "Right sounds described as popping, beginning  and persisting .\n"},
        {"treatments: none ticked", [](TQuestionnaire& q) { Click(q.Control("RadioButton46")); },
         [](TShellForm& f) { Click(dynamic_cast<TTreatmentForm&>(f).Button1); }, "Previous treatments: .\n"},
        {"treatments: two and a named other", [](TQuestionnaire& q) { Click(q.Control("RadioButton46")); },
         [](TShellForm& f) {
             auto& form = dynamic_cast<TTreatmentForm&>(f);
             Click(form.CheckBoxes[0]);
             Click(form.CheckBoxes[3]);
             EXPECT_FALSE(form.Edit1->isVisibleTo(form.GetDialog()));
             // The last box is for a treatment not listed. Ticking it reveals the edit, and the
             // narrative takes the typed name in place of a fixed one.
             Click(form.CheckBoxes[7]);
             EXPECT_TRUE(form.Edit1->isVisibleTo(form.GetDialog()));
             SetText(form.Edit1, "Botox");
             Click(form.Button1);
         },
         "Previous treatments: Medication, Splint therapy, Botox.\n"},
        {"a blow to the head", [](TQuestionnaire& q) { Click(q.Control("RadioButton34")); },
         [](TShellForm& f) {
             auto& form = dynamic_cast<TInputForm&>(f);
             EXPECT_EQ(f.GetCaption(), "When did this happen?");
             SetText(form.Edit1, "in 2001");
             Click(form.Button1);
         },
         "A blow to the head or jaw occurred in 2001.\n"},
        {"ear sounds on the left and eye pain on the right",
         [](TQuestionnaire& q) {
             // The eye answer opens no detail form. If it did, the caption check below, which
             // expects the ear's form, would fail.
             Click(q.Control("RightEyePainCheckBox"));
             Click(q.Control("LeftEarNoise"));
         },
         [](TShellForm& f) {
             EXPECT_EQ(f.GetCaption(), "Left ear sounds");
             auto& form = dynamic_cast<TStartEndForm&>(f);
             SetText(form.StartEdit, "2018");
             Click(form.Button1);
         },
         "Right eye pain reported.\nLeft ear ringing, buzzing, or hissing sounds starting 2018.\n"},
        {"medication without a headache answer is left out",
         [](TQuestionnaire& q) {
             // Sets the text from code, with neither headache nor migraine answered Yes. The
             // medication is then dropped and the narrative stays empty.
             q.HeadMedEdit->setPlainText("aspirin");
             Click(q.Control("RadioButton11"));
         },
         nullptr, ""},
        {"medication with migraines",
         [](TQuestionnaire& q) {
             Click(q.Control("MigraineYes"));
             // A Yes to migraines enables the medication edit, and its text now becomes a sentence
             // of its own.
             EXPECT_TRUE(q.HeadMedEdit->isEnabled());
             q.HeadMedEdit->setPlainText("aspirin daily");
         },
         nullptr, "Migraine headaches reported.\nHeadache medications: aspirin daily.\n"},
        {"orthodontics with teeth removed",
         [](TQuestionnaire& q) {
             Click(q.Control("OrthoYes"));
             // The box may lie on a tab page that is not the current one. It then counts as hidden
             // to the dialog even when it is switched on, so being visible to its own parent is
             // accepted too.
             EXPECT_TRUE(q.OrthoCheckBox->isVisibleTo(q.GetDialog()) || q.OrthoCheckBox->isVisibleTo(q.OrthoCheckBox->parentWidget()));
             Click(q.OrthoCheckBox);
         },
         nullptr, "Orthodontic treatment reported. Teeth were removed to make more room.\n"},
        {"orthodontics switched back to No",
         [](TQuestionnaire& q) {
             Click(q.Control("OrthoYes"));
             Click(q.OrthoCheckBox);
             // Going back to No must clear the tick as well as hide the box. A tick left behind
             // unseen could still put the removed teeth into the narrative.
             Click(q.Control("RadioButton41"));
             EXPECT_FALSE(q.OrthoCheckBox->isChecked());
             EXPECT_FALSE(q.OrthoCheckBox->isVisibleTo(q.OrthoCheckBox->parentWidget()));
         },
         nullptr, ""},
        {"plain answers join in slot order",
         [](TQuestionnaire& q) {
             Click(q.Control("RadioButton32")); // sleep apnea, slot 24
             Click(q.Control("RadioButton8"));  // opening wide, slot 4
             Click(q.Control("RadioButton20")); // tired after eating, slot 12
         },
         nullptr,
         "Difficulty opening wide or yawning reported.\nJaw fatigue after eating reported.\n"
         "A diagnosis of sleep apnea reported.\n"},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Used up only by the cases with an empty narrative. Answers left over stay in the queue,
        // but all of them are Yes, so they change nothing for later cases.
        boxes.QueueAnswer(IDYES); // an empty narrative is submitted anyway
        // A new questionnaire for each case, so no answer or detail text is carried over.
        TQuestionnaire form;
        Driver driver([&](TShellForm& shown) {
            // Calling an empty std::function would throw. The assert reports the unexpected form
            // by name instead.
            ASSERT_TRUE(c.details) << "no detail form expected";
            c.details(shown);
        });
        // The questionnaire is not shown here, so no topic questions are asked. The driver is
        // already in place because a click inside answer can open a detail form at once.
        c.answer(form);
        // Called directly as the form is not on screen. It builds the narrative, or asks first
        // when there is nothing to report.
        form.DoneButtonClick();
        EXPECT_EQ(form.Narrative(), c.narrative);
        EXPECT_EQ(form.GetModalResult(), mrOk);
    }
}

// Two different answers use the same detail form object, so text from the first could end up in
// the report as the answer to the second.
TEST_F(OnlineFormsTest, ADetailFormNeverHandsBackAnEarlierShowingsText) {
    TQuestionnaire form;
    int shown = 0;
    Driver driver([&](TShellForm& f) {
        auto& details = dynamic_cast<TStartEndForm&>(f);
        ++shown;
        // Checked at both showings. The second time it proves that the text typed at the first is
        // gone from the edit.
        EXPECT_TRUE(details.StartEdit->text().isEmpty());
        if (shown == 1) {
            SetText(details.StartEdit, "Mrs Earlier's answer");
            Click(details.Button1);
        }
        // The second showing is closed with the close box: no Done.
    });
    Click(form.Control("RadioButton6"));
    // The lock open answer is in slot 2 and the lock closed answer in slot 3, so both can be read
    // separately.
    EXPECT_EQ(form.Answer(2), "Jaw locked open starting Mrs Earlier's answer.\n");
    Click(form.Control("RadioButton56"));
    // Without this count the test would pass even if the second click had opened no form at all.
    EXPECT_EQ(shown, 2);
    // Closing without Done leaves just the start of the sentence. Done with empty edits would add
    // " .", as in the first case of the table of answers.
    EXPECT_EQ(form.Answer(3), "Jaw locked closed ") << "nothing of the earlier showing";
    // The form's stored result must be empty too, not only its edits, because the answer is made
    // from it.
    EXPECT_EQ(form.Details().StartEnd.Result, "");
}

// ---- the account, confirmation and notice forms ---------------------------------------------

TEST_F(OnlineFormsTest, TheAccountFormMasksThePasswordAndKeepsOnlyACompleteAccount) {
    TReportAccountForm form(nullptr, "https://reports.example.org/account_setup");
    // The fields are set before the form is shown. Showing copies them into the edits, and OK
    // copies the edits back.
    form.AccountNumber = "A-17";
    form.Password = "s3cret";
    // The counter runs on across tests, so the check below looks for an increase of one and not
    // for a fixed number.
    const unsigned beeps = win::MessageBeepCount();
    Driver driver([&](TShellForm&) {
        EXPECT_EQ(form.NumberEdit->text().toStdString(), "A-17");
        EXPECT_EQ(form.PasswordEdit->echoMode(), QLineEdit::Password);
        // The text Qt displays must differ from the one typed, whatever character the style uses
        // as a mask.
        EXPECT_NE(form.PasswordEdit->displayText().toStdString(), "s3cret");
        // The number is still filled in, so the refusal below is due to the empty password alone.
        form.PasswordEdit->clear();
        Click(form.OKButton);
        EXPECT_EQ(form.GetModalResult(), mrNone) << "an empty password keeps the form open";
        EXPECT_EQ(win::MessageBeepCount(), beeps + 1);
        form.NumberEdit->setText("B-2");
        // Byte E9 is the same letter in Latin-1 and in code page 1252. It passes through Qt's
        // Unicode and must come back as that single byte, where UTF-8 would give two.
        form.PasswordEdit->setText(QString::fromLatin1("n\xE9w"));
        Click(form.OKButton);
    });
    EXPECT_EQ(form.ShowModal(), mrOk);
    EXPECT_EQ(form.AccountNumber, "B-2");
    EXPECT_EQ(form.Password, "n\xE9w") << "code page 1252 in the program";

    const QImage image = Grab(form, "report-account");
    // The exact size in pixels guards the designed layout.
    EXPECT_EQ(image.width(), 461);
    EXPECT_EQ(image.height(), 272);
    // geometry() is relative to the widget's parent, so it can serve as an area of the picture for
    // widgets placed directly on the form.
    EXPECT_TRUE(Drawn(image, form.Label1->geometry()));
    EXPECT_TRUE(Drawn(image, form.NewAccountButton->geometry()));
    EXPECT_TRUE(Drawn(image, form.PasswordEdit->geometry()));
    EXPECT_EQ(form.GetCaption(), "Request a Report Account Information");
}

TEST_F(OnlineFormsTest, OnlyAnHttpsSetUpPageOpensInTheBrowser) {
    UrlCatcher catcher;
    // Handlers are set for the forbidden schemes too. A wrong opening then ends up in the catcher,
    // where the test sees it, and not in a program on the desktop.
    for (const char* scheme : {"https", "http", "file", "ftp", "javascript"}) {
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &catcher, "open");
    }
    struct Case {
        const char* address;
        // True only for the https address with a host. One entry has the right scheme but no host,
        // and one is empty; both must be refused.
        bool opens;
    } cases[] = {
        {"https://reports.example.org/account_setup", true},
        {"http://reports.example.org/account_setup", false},
        {"file:///etc/passwd", false},
        {"ftp://example.org/", false},
        {"javascript:alert(1)", false},
        {"https:///no-host", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        // The catcher and the recorder are shared by all cases, so both are emptied before each
        // one.
        catcher.opened.clear();
        boxes.Clear();
        TReportAccountForm form(nullptr, c.address);
        Click(form.NewAccountButton);
        // Asserted because the first entry is read below when the page should open.
        ASSERT_EQ(catcher.opened.size(), c.opens ? 1u : 0u);
        if (c.opens) {
            // The address must reach the browser unchanged, and no message box may appear along
            // with it.
            EXPECT_EQ(catcher.opened[0].toString().toStdString(), c.address);
            EXPECT_EQ(boxes.Count(), 0u);
        } else {
            // A refusal must be told to the user: exactly one box, and nothing opened.
            ASSERT_EQ(boxes.Count(), 1u);
            EXPECT_EQ(boxes.Boxes()[0].caption, "Account Error");
        }
    }
    // Handlers are registered for the whole process. They are removed before the catcher goes out
    // of scope, so that later tests cannot reach a destroyed object.
    for (const char* scheme : {"https", "http", "file", "ftp", "javascript"}) {
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
}

TEST_F(OnlineFormsTest, TheConfirmationShowsTheTextReadOnlyAndSubmitIsOk) {
    TConfirmationForm form(nullptr);
    // Set before ShowModal, which puts it into the memo.
    form.Text = "You understand and agree to be billed $12.50 US.";
    Driver driver([&](TShellForm&) {
        EXPECT_EQ(form.Memo1->toPlainText().toStdString(), form.Text);
        EXPECT_TRUE(form.Memo1->isReadOnly());
        Click(form.OKButton);
    });
    EXPECT_EQ(form.ShowModal(), mrOk);
    const QImage image = Grab(form, "confirm-request");
    EXPECT_EQ(image.size(), QSize(722, 508));
    EXPECT_TRUE(Drawn(image, QRect(4, 4, 300, 20))) << "the text at the memo's top";
    EXPECT_TRUE(Drawn(image, form.OKButton->geometry()));
    // Shows that the text ends well above this area. It also requires the memo's own colour to be
    // within 60 grey levels of the form's, since that is what Drawn compares with.
    EXPECT_FALSE(Drawn(image, QRect(20, 300, 600, 100))) << "the memo below the text is blank";
    EXPECT_EQ(form.OKButton->text().toStdString(), "Submit");
}

TEST_F(OnlineFormsTest, TheNoticeShowsItsTextAndClosesOnAClick) {
    // Created with new and never deleted here, because the notice frees itself once it is closed.
    auto* notice = new TNotifyForm(nullptr, "2 new Calyra report(s) ready for review.", 0, nullptr);
    notice->Show();
    // The global pointer is set while a notice exists and cleared when it goes, which the last
    // check of the test relies on.
    EXPECT_EQ(NotifyForm, notice);
    EXPECT_EQ(notice->Text->text().toStdString(), "2 new Calyra report(s) ready for review.");
    const QImage image = Grab(*notice, "report-notice");
    EXPECT_TRUE(Drawn(image, notice->Text->geometry()));
    // A release without a press is enough to close the notice. The event goes to the text label,
    // which covers the place a user would click.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(notice->Text, &release);
    // The notice is hidden at once but still exists, so it can be asked. After the events below
    // have been processed the pointer must not be used, and only the global one is checked.
    EXPECT_FALSE(notice->IsVisible());
    QApplication::processEvents();
    EXPECT_EQ(NotifyForm, nullptr) << "the closed notice freed itself";
}

TEST_F(OnlineFormsTest, TheFormsLookAsDesigned) {
    // Shown through Grab and not ShowModal, so no topic questions are asked and no answers have to
    // be queued.
    TQuestionnaire questionnaire;
    questionnaire.PageControl1->setCurrentIndex(0);
    const QImage q = Grab(questionnaire, "questionnaire-jaw");
    EXPECT_EQ(q.size(), QSize(382, 558));
    EXPECT_EQ(questionnaire.GetCaption(), "TMJ Health Questionnaire");
    // One page per topic, which matches the seven questions of the sequence tests.
    EXPECT_EQ(questionnaire.PageControl1->count(), 7);
    EXPECT_EQ(questionnaire.PageControl1->tabText(3).toStdString(), "Eyes/Ears");
    // The offset of 20 across and 40 down leads past the tabs into the page itself.
    EXPECT_TRUE(Drawn(q, QRect(questionnaire.PageControl1->geometry().topLeft() + QPoint(20, 40), QSize(250, 30))))
        << "the first question's box on the Jaw page";
    // This page and the next are saved as pictures without being probed.
    questionnaire.PageControl1->setCurrentIndex(1);
    Grab(questionnaire, "questionnaire-pain");
    questionnaire.PageControl1->setCurrentIndex(6);
    Grab(questionnaire, "questionnaire-treatment");

    // Holds all the detail forms, so they can be grabbed without a questionnaire.
    TQuestionnaireDetails details;
    const QImage noise = Grab(details.JointNoise, "joint-noise");
    EXPECT_TRUE(Drawn(noise, details.JointNoise.Done->geometry()));
    Grab(details.Pain, "pain");
    Grab(details.StartEnd, "start-end");
    Grab(details.Treatment, "treatments");
}

} // namespace

#include "OnlineFormsTest.moc"
