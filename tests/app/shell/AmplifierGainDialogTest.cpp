// "Amplifier Gains": what it shows, which entries OK takes, by table.

#include "app/shell/AmplifierGainDialog.h"

#include "platform/win/MessageBox.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/docview/core/TestRecordings.h"

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

using calyra::TAmplifierGainDialog;

// Shows the form modally and lets `steps` play the user on it, then returns the modal result. The
// driver holds a reference to `steps`, so the previous driver is put back before this function
// returns.
int RunForm(TAmplifierGainDialog& form, const std::function<void(TAmplifierGainDialog&)>& steps) {
    const TShellFormDriver previous = SetShellFormDriver(
        [&](TShellForm& shown) { steps(dynamic_cast<TAmplifierGainDialog&>(shown)); });
    const int result = form.ShowModal();
    SetShellFormDriver(previous);
    return result;
}

TEST(AmplifierGainDialogTest, ShowsThePairsGains) {
    docviewtest::EnsureQtApp();
    TAmplifierGainDialog form(nullptr);
    // The gains follow the order of the boxes: channels 1 & 4, 2 & 3, 5 & 8, 6 & 7. The third
    // value checks that 1e-3 is written out as "0.001" and not with an exponent.
    form.Gains = {5000.0, 2500.5, 1e-3, 12000.0};
    RunForm(form, [](TAmplifierGainDialog& shown) {
        EXPECT_EQ(shown.GetCaption(), "Amplifier Gains");
        EXPECT_EQ(shown.Edit14->text(), "5000");
        EXPECT_EQ(shown.Edit23->text(), "2500.5");
        EXPECT_EQ(shown.Edit58->text(), "0.001");
        EXPECT_EQ(shown.Edit67->text(), "12000");
        QApplication::processEvents();
        const QImage picture = shown.GetDialog()->grab().toImage();
        picture.save(
            QString::fromStdString((shelltest::OutputFolder() / "amplifier-gains.png").string()));
        EXPECT_EQ(picture.size(), QSize(271, 236));
        // Each pair's label is drawn left of its edit, in dark ink.
        const QList<QLabel*> labels = shown.GetDialog()->findChildren<QLabel*>();
        // An ASSERT because labels[0] is read next; a failure leaves only this lambda, and the
        // form is still ended by RunForm.
        ASSERT_EQ(labels.size(), 4);
        EXPECT_EQ(labels[0]->text(), "Channels 1 & 4");
        for (QLabel* label : labels) {
            // Searches the label's rectangle in the grabbed picture and stops at the first dark
            // pixel, with a lightness below 90 on the scale of 0 to 255. A label that has its text
            // but is not painted is found out this way.
            bool ink = false;
            const QRect r = label->geometry();
            for (int y = r.top(); y <= r.bottom() && !ink; ++y) {
                for (int x = r.left(); x <= r.right() && !ink; ++x) {
                    ink = QColor(picture.pixel(x, y)).lightness() < 90;
                }
            }
            EXPECT_TRUE(ink) << label->text().toStdString();
        }
    });
}

TEST(AmplifierGainDialogTest, OKTakesOnlyFourGainsAboveZero) {
    docviewtest::EnsureQtApp();
    // One row is one attempt: the four typed texts in box order, then the expected outcome.
    // `field` and `shown` are the parts of the message that vary, and stay empty for accepted
    // rows.
    struct Case {
        const char* texts[4];
        bool accepted;
        unsigned beeps;
        std::size_t boxes;
        const char* field;
        const char* shown;
    };
    // Every refusal is one message naming the first faulty box and the
    // range; the boxes after it are not read.
    const Case cases[] = {
        {{"1000", "2000", "3000", "4000.5"}, true, 0, 0, "", ""},
        {{" 7 ", "1e3", "0.5", "9"}, true, 0, 0, "", ""},
        {{"99999999999", "2000", "3000", "4000"}, true, 0, 0, "", ""},
        {{"0", "2000", "3000", "4000"}, false, 1, 1, "channels 1 & 4", "'0'"},
        {{"1000", "2000", "3000", "-5"}, false, 1, 1, "channels 6 & 7", "'-5'"},
        {{"1000", "abc", "0", "4000"}, false, 1, 1, "channels 2 & 3", "'abc'"},
        {{"1000", "2000", "0", "abc"}, false, 1, 1, "channels 5 & 8", "'0'"},
        {{"", "2000", "3000", "4000"}, false, 1, 1, "channels 1 & 4", "''"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.texts[0]) + "/" + c.texts[1] + "/" + c.texts[2] + "/" +
                     c.texts[3]);
        // A new recorder and a new form for each row keep the box count and the gains free of
        // earlier rows.
        win::MessageBoxRecorder boxes;
        TAmplifierGainDialog form(nullptr);
        // 5000 is typed in no row, so a refused entry that had already stored its first gains,
        // such as 1000, would be noticed below.
        form.Gains = {5000, 5000, 5000, 5000};
        // The beep counter runs on across rows, so the difference from this value is what counts.
        const unsigned beeps = win::MessageBeepCount();
        const int result = RunForm(form, [&](TAmplifierGainDialog& shown) {
            QLineEdit* edits[] = {shown.Edit14, shown.Edit23, shown.Edit58, shown.Edit67};
            for (int i = 0; i < 4; ++i) {
                edits[i]->setText(c.texts[i]);
            }
            shown.OKButton->click();
            // Checked while the driver still runs, straight after the click: later the form is
            // closed in either case, and a refused one then reports mrCancel.
            EXPECT_EQ(shown.IsVisible(), !c.accepted) << "a refused entry keeps the form open";
        });
        EXPECT_EQ(result, c.accepted ? mrOk : mrCancel);
        EXPECT_EQ(win::MessageBeepCount() - beeps, c.beeps);
        EXPECT_EQ(boxes.Count(), c.boxes);
        if (c.boxes > 0) {
            // For the row with "abc" the text is: The gain of channels 2 & 3 must be a number
            // greater than 0 ('abc' is not).
            EXPECT_EQ(boxes.Boxes()[0].text, std::string("The gain of ") + c.field +
                                                 " must be a number greater than 0 (" + c.shown + " is not).");
            EXPECT_EQ(boxes.Boxes()[0].caption, "Amplifier Gains");
        }
        if (c.accepted) {
            EXPECT_GT(form.Gains[0], 0.0);
            // The second gain is compared by value, so "1e3" must have been stored as 1000.
            EXPECT_DOUBLE_EQ(form.Gains[1], std::stod(c.texts[1]));
        } else {
            EXPECT_EQ(form.Gains, (std::array<double, 4>{5000, 5000, 5000, 5000})) << "unchanged";
        }
    }
}

} // namespace
