// "Enter Shimbashi Measurements": what the form shows for the values it is
// given, and which entries OK accepts, by table.

#include "app/acquisition/ToothWidthForm.h"

#include "platform/win/MessageBox.h"
#include "tests/app/acquisition/JawTrackerTestSupport.h"
#include "tests/docview/core/TestRecordings.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using calyra::TToothWidthForm;

// Shows the form through the form driver, runs `steps` on it and returns
// the modal result.
int RunForm(TToothWidthForm& form, const std::function<void(TToothWidthForm&)>& steps) {
    // The driver is called with the shown form while ShowModal runs. The reference cast throws if
    // some other form appears.
    const TShellFormDriver previous = SetShellFormDriver(
        [&](TShellForm& shown) { steps(dynamic_cast<TToothWidthForm&>(shown)); });
    const int result = form.ShowModal();
    // Put back so that later forms do not run these steps, whose references end with this call.
    SetShellFormDriver(previous);
    return result;
}

TEST(ToothWidthFormTest, ShowsTheMeasurementsAndTheUsualPercentage) {
    docviewtest::EnsureQtApp();
    // The arguments are tooth width, Shimbashi and ratio, in that order. Zeros stand for unknown
    // values: the first two edits stay empty and the percentage falls back to 77.5.
    TToothWidthForm fresh(0.0f, 0.0f, 0.0f);
    RunForm(fresh, [](TToothWidthForm& form) {
        EXPECT_EQ(form.GetCaption(), "Enter Shimbashi Measurements");
        EXPECT_EQ(form.ShimbashiEdit->text(), "");
        EXPECT_EQ(form.WidthEdit->text(), "");
        EXPECT_EQ(form.RatioEdit->text(), "77.5");
        // The picture is searched inside each edit's rectangle, drawn in by 2 or 3 pixels to leave
        // out the border, whose dark pixels could pass for text.
        const QImage picture = form.GetDialog()->grab().toImage();
        acquisitiontest::SavePicture(picture, "shimbashi-form.png");
        // The percentage shows in dark ink in its edit.
        EXPECT_TRUE(acquisitiontest::HasColour(picture,
                                               form.RatioEdit->geometry().adjusted(2, 2, -2, -2),
                                               [](QColor c) { return c.lightness() < 80; }));
        // The empty Shimbashi edit shows none.
        EXPECT_FALSE(acquisitiontest::HasColour(
            picture, form.ShimbashiEdit->geometry().adjusted(3, 3, -3, -3),
            [](QColor c) { return c.lightness() < 80; }));
    });

    // Values show with one decimal, so 8.46 becomes 8.5. The ratio is shown as a percentage, 100 /
    // 1.25 = 80.0.
    TToothWidthForm known(8.46f, 20.0f, 1.25f);
    RunForm(known, [](TToothWidthForm& form) {
        EXPECT_EQ(form.ShimbashiEdit->text(), "20.0");
        EXPECT_EQ(form.WidthEdit->text(), "8.5");
        EXPECT_EQ(form.RatioEdit->text(), "80.0");
    });
}

struct Entry {
    const char* shimbashi;
    const char* width;
    const char* percentage;
    bool accepted;
};

TEST(ToothWidthFormTest, OKTakesOnlyMeasurementsInTheirRanges) {
    docviewtest::EnsureQtApp();
    // The limits themselves are refused, and 29.9 and 5.1 lie just inside them. Each refused row
    // has a single bad entry, so a failure points to that one check.
    const Entry entries[] = {
        {"20", "8", "77.5", true},    {"29.9", "8", "99", true}, {"5.1", "2.1", "50", true},
        {"30.0", "8", "77.5", false}, // Shimbashi below 30 only
        {"5", "8", "77.5", false},    // and above 5
        {"20", "2", "77.5", false},   // tooth width above 2
        {"20", "8", "100", false},    // percentage below 100
        {"20", "8", "0", false},      {"20", "8", "-50", false}, {"abc", "8", "77.5", false},
        {"20", "", "77.5", false},    {"20", "8", "x", false},
    };
    for (const Entry& e : entries) {
        SCOPED_TRACE(std::string(e.shimbashi) + " / " + e.width + " / " + e.percentage);
        TToothWidthForm form(7.0f, 10.0f, 1.6f);
        // The beep counter runs on across rows, so only the difference belongs to this one.
        const unsigned beeps = win::MessageBeepCount();
        const int result = RunForm(form, [&](TToothWidthForm& shown) {
            shown.ShimbashiEdit->setText(e.shimbashi);
            shown.WidthEdit->setText(e.width);
            shown.RatioEdit->setText(e.percentage);
            shown.OKButton->click();
        });
        // A refused OK beeps once, and the modal result is then mrCancel.
        EXPECT_EQ(result, e.accepted ? mrOk : mrCancel);
        EXPECT_EQ(win::MessageBeepCount() - beeps, e.accepted ? 0u : 1u);
        if (e.accepted) {
            EXPECT_FLOAT_EQ(form.Shimbashi, std::stof(e.shimbashi));
            EXPECT_FLOAT_EQ(form.ToothWidth, std::stof(e.width));
            // The percentage is stored as its inverse: 50 gives 2.0 and 77.5 about 1.29.
            EXPECT_FLOAT_EQ(form.Ratio, 100.0f / std::stof(e.percentage)) << "the scale";
        }
    }
}

// Refusal does not restore the fields. 40 is a number, so it is stored although it is out of
// range, while "wide" does not convert and leaves the width at 7. Code that shows the form must
// therefore go by the modal result before using its values.
TEST(ToothWidthFormTest, ARefusedEntryKeepsWhatConvertedAndTheOldValueOfWhatDidNot) {
    docviewtest::EnsureQtApp();
    TToothWidthForm form(7.0f, 10.0f, 1.6f);
    RunForm(form, [](TToothWidthForm& shown) {
        shown.ShimbashiEdit->setText("40");
        shown.WidthEdit->setText("wide");
        shown.OKButton->click();
    });
    EXPECT_FLOAT_EQ(form.Shimbashi, 40.0f);
    EXPECT_FLOAT_EQ(form.ToothWidth, 7.0f);
}

} // namespace
