// The measurements asked before a recording: maximum opening and the
// quick-scan form (the chewing information's dialog is tested with the
// chewing views, where it lives).

#include "app/acquisition/MeasurementDialogs.h"

#include "platform/owl/CheckBox.h"
#include "platform/owl/Controls.h"
#include "platform/owl/Window.h"
#include "platform/win/MessageBox.h"
#include "tests/app/acquisition/AcquisitionTestSupport.h"
#include "tests/support/DialogDriver.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

namespace {

// A real main window for the dialogs to belong to. The size goes into Attr before Create, which
// builds the window from it.
class Parent : public OWL::TWindow {
public:
    Parent() : OWL::TWindow(nullptr, "Main") {
        SetModule(&acqtest::TestModule());
        Attr.W = 300;
        Attr.H = 200;
        Create();
    }
};

using calytest::RunDialog;

// Shows the form modally with `drive` acting as the user. The previous driver is put back
// afterwards, so that a later form does not run a lambda whose captured locals are gone.
int RunForm(TShellForm& form, const std::function<void(TShellForm&)>& drive) {
    TShellFormDriver previous = SetShellFormDriver(drive);
    const int result = form.ShowModal();
    SetShellFormDriver(previous);
    return result;
}

} // namespace

TEST(MaxOpenDialogTest, AcceptsOnly1To80) {
    struct Case {
        const char* Text;
        bool Accepted;
    };
    // Both limits are tried with their outer neighbours: 1 and 80 pass, 0 and 81 do not, and an
    // empty edit is refused like a number out of range.
    for (const Case& c : {Case{"0", false}, Case{"81", false}, Case{"", false}, Case{"1", true},
                          Case{"80", true}, Case{"45", true}}) {
        Parent parent;
        win::MessageBoxRecorder boxes;
        TMaxOpenBuffer buffer;
        TMaxOpenDialog dialog(&parent, TMaxOpenDialog::kDialogId, &buffer);
        bool closedAtOnce = false;
        const int result = RunDialog(dialog, [&](OWL::TDialog& d) {
            auto& max = static_cast<TMaxOpenDialog&>(d);
            max.Edit()->SetText(c.Text);
            max.CloseWindow(IDOK);
            // Looked at while the driver is still running: an accepted entry has already destroyed
            // the window here, while a refused one leaves it standing for another try.
            closedAtOnce = !max.IsWindow();
        });
        EXPECT_EQ(closedAtOnce, c.Accepted) << c.Text;
        EXPECT_EQ(result == IDOK, c.Accepted) << c.Text;
        // The buffer is checked only after an accepted entry, when the dialog has handed its text
        // over.
        if (c.Accepted) {
            EXPECT_STREQ(buffer.Text, c.Text);
            EXPECT_EQ(MaxOpenFromText(buffer.Text), std::atoi(c.Text));
        }
    }
}

// The first CmOk, with the focus in the edit, only moves the focus to the OK button; the second,
// with the focus there, closes the dialog with IDOK.
TEST(MaxOpenDialogTest, EnterInTheEditGoesOnToOk) {
    Parent parent;
    TMaxOpenBuffer buffer;
    std::strcpy(buffer.Text, "42");
    TMaxOpenDialog dialog(&parent, TMaxOpenDialog::kDialogId, &buffer);
    const int result = RunDialog(dialog, [&](OWL::TDialog& d) {
        auto& max = static_cast<TMaxOpenDialog&>(d);
        EXPECT_EQ(max.Edit()->GetText(), "42");
        acqtest::SaveWidgetPng(*max.GetWidget(), "max_open_dialog.png");
        max.Edit()->GetWidget()->setFocus();
        max.CmOk();
        // A failed ASSERT inside the lambda leaves only the lambda, so the checks after RunDialog
        // still run.
        ASSERT_TRUE(max.IsWindow());
        EXPECT_EQ(max.GetWidget()->focusWidget(), max.GetDlgItemWindow(IDOK)->GetWidget());
        max.CmOk();
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_STREQ(buffer.Text, "42");
}

// ---------------------------------------------------------------------------
// Quick scan

namespace {

// One filling of the form. Measurements are kept as text so that empty and malformed entries can
// be expressed; Side and Direction are group indexes, with -1 for no choice.
struct Entries {
    const char* MaxOpen;
    const char* Deflection;
    int Side;
    const char* Left;
    const char* Right;
    const char* Protrusion;
    int Direction;
};

void Fill(TQuickScanForm& form, const Entries& e) {
    form.MaxOpenEdit->setText(QString::fromLatin1(e.MaxOpen));
    form.DeflectionEdit->setText(QString::fromLatin1(e.Deflection));
    form.SetDeflectionIndex(e.Side);
    form.LeftExcursionEdit->setText(QString::fromLatin1(e.Left));
    form.RightExcursionEdit->setText(QString::fromLatin1(e.Right));
    form.ProtrusionEdit->setText(QString::fromLatin1(e.Protrusion));
    form.SetProtrusionIndex(e.Direction);
}

} // namespace

TEST(QuickScanFormTest, RefusesEachWrongEntryWithItsText) {
    struct Case {
        Entries In;
        const char* Error; // null: accepted
    };
    // In each refused row the fields checked earlier are valid, so the expected message can come
    // only from the field under test. The rows also fix the limits: a deflection of 15 passes and
    // 16 fails, an excursion of 18 passes and 19 fails. An empty deflection is refused, whereas
    // empty excursions and an empty protrusion are accepted. A side or direction is demanded only
    // when its measurement is not zero.
    const Case cases[] = {
        {{"", "0", -1, "", "", "", -1}, "Check maximum opening distance measurement"},
        {{"0", "0", -1, "", "", "", -1}, "Check maximum opening distance measurement"},
        {{"45", "", -1, "", "", "", -1}, "Check lateral deflection measurement"},
        {{"45", "16", 0, "", "", "", -1}, "Check lateral deflection measurement"},
        {{"45", "4", -1, "", "", "", -1}, "Select deflection side"},
        {{"45", "0", -1, "19", "", "", -1}, "Check left excursion measurement"},
        {{"45", "0", -1, "8", "19", "", -1}, "Check right excursion measurement"},
        {{"45", "0", -1, "8", "9", "19", -1}, "Check protrusion measurement"},
        {{"45", "0", -1, "8", "9", "3", -1}, "Select protrusion direction"},
        {{"45", "0", -1, "", "", "", -1}, nullptr},
        {{"45", "15", 1, "18", "0", "0", -1}, nullptr},
        {{"45", "4", 0, "8", "9", "3", 2}, nullptr},
    };
    for (const Case& c : cases) {
        TQuickScanForm form(nullptr);
        // The beep counter runs on across forms, so only its difference from this starting value
        // counts.
        const unsigned beeps = win::MessageBeepCount();
        const int result = RunForm(form, [&](TShellForm& f) {
            auto& scan = static_cast<TQuickScanForm&>(f);
            Fill(scan, c.In);
            scan.OKButton->click();
        });
        if (c.Error) {
            // A refused OK does not end the form with mrOk; once the driver returns, the result is
            // mrCancel and the message can still be read from the form.
            EXPECT_EQ(result, mrCancel) << c.Error;
            EXPECT_EQ(form.ErrorText(), c.Error);
            EXPECT_EQ(win::MessageBeepCount(), beeps + 1);
        } else {
            EXPECT_EQ(result, mrOk) << c.In.MaxOpen << "/" << c.In.Deflection;
            EXPECT_EQ(form.ErrorText(), "");
            // All accepted rows enter 45 as the opening, so one expected value serves them.
            EXPECT_EQ(form.MaxOpening, 45);
        }
    }
}

// Starts from fields that are already set and changes some edits, to separate an empty edit, which
// keeps the old value, from a typed one, which replaces it. A typed 0 counts as a value: the
// deflection goes from 4 to 0, while the cleared left excursion stays 7.
TEST(QuickScanFormTest, TakesTheValuesAndKeepsThoseLeftEmpty) {
    TQuickScanForm form(nullptr);
    form.MaxOpening = 40;
    form.LateralDeflection = 4;
    form.DeflectionSide = 0;
    form.LeftExcursion = 7;
    form.RightExcursion = 6;
    form.Protrusion = 5;
    form.ProtrusionDirection = 1;
    const int result = RunForm(form, [&](TShellForm& f) {
        auto& scan = static_cast<TQuickScanForm&>(f);
        // The fields are in the edits, the groups show for numbers of 1 or more.
        EXPECT_EQ(scan.MaxOpenEdit->text(), "40");
        EXPECT_EQ(scan.DeflectionEdit->text(), "4");
        EXPECT_EQ(scan.DeflectionIndex(), 0);
        EXPECT_TRUE(scan.DeflectionGroup->isVisible());
        EXPECT_EQ(scan.ProtrusionIndex(), 1);
        EXPECT_TRUE(scan.ProtrusionGroup->isVisible());
        acqtest::SaveWidgetPng(*scan.GetDialog(), "quick_scan_form.png");
        // The group follows the text as it changes, without waiting for OK: 4 shows it and 0 hides
        // it.
        scan.DeflectionEdit->setText("0");
        EXPECT_FALSE(scan.DeflectionGroup->isVisible());
        scan.LeftExcursionEdit->clear();
        scan.RightExcursionEdit->setText("9");
        scan.ProtrusionEdit->clear();
        scan.OKButton->click();
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(form.MaxOpening, 40);
    EXPECT_EQ(form.LateralDeflection, 0);
    EXPECT_EQ(form.LeftExcursion, 7);
    EXPECT_EQ(form.RightExcursion, 9);
    // The cleared protrusion keeps its 5, and its direction stays 1 with it.
    EXPECT_EQ(form.Protrusion, 5);
    EXPECT_EQ(form.ProtrusionDirection, 1);
}

TEST(QuickScanFormTest, AnEmptyFormShowsNoNumbersAndHidesTheGroups) {
    TQuickScanForm form(nullptr);
    // The result is not looked at: the opening is empty when OK is clicked, so the form refuses
    // it, and that click is there to bring up the message for the second picture.
    RunForm(form, [&](TShellForm& f) {
        auto& scan = static_cast<TQuickScanForm&>(f);
        EXPECT_EQ(scan.MaxOpenEdit->text(), "");
        // The deflection alone starts as "0" and not empty, which matches the check that refuses
        // an empty deflection.
        EXPECT_EQ(scan.DeflectionEdit->text(), "0");
        EXPECT_EQ(scan.LeftExcursionEdit->text(), "");
        EXPECT_FALSE(scan.DeflectionGroup->isVisible());
        EXPECT_FALSE(scan.ProtrusionGroup->isVisible());
        EXPECT_EQ(scan.ErrorText(), "");
        // Only digits and '.' are taken, two at most.
        scan.MaxOpenEdit->clear();
        // insert() validates the new text as typing does. "a" and "x" are refused, "4" and "5"
        // make "45", and "7" would be a third character.
        for (const char* key : {"4", "a", "5", "x", "7"}) {
            scan.MaxOpenEdit->insert(QString::fromLatin1(key));
        }
        EXPECT_EQ(scan.MaxOpenEdit->text(), "45");
        scan.MaxOpenEdit->clear();
        scan.OKButton->click();
        acqtest::SaveWidgetPng(*scan.GetDialog(), "quick_scan_form_error.png");
    });
}

namespace {

// The limits leave room for the softened edges of letters: pure red on white with 40% of the white
// mixed in is (255, 102, 102) and counts, while an even mix, (255, 128, 128), does not. Grey never
// passes, since its three parts are equal.
bool IsRed(QRgb pixel) { return qRed(pixel) > 150 && qGreen(pixel) < 110 && qBlue(pixel) < 110; }

// Red pixels of an image within `area`, and the rectangle they fill.
int RedPixels(const QImage& image, const QRect& area, QRect& bounds) {
    int count = 0;
    // Starts as a null rectangle, which the union below replaces by the first red pixel's own
    // square. Without any red pixel it stays null and the count is 0.
    bounds = QRect();
    // QRect's bottom() and right() are the last row and column inside it, hence <= and the limits
    // of height - 1 and width - 1.
    for (int y = std::max(0, area.top()); y <= std::min(image.height() - 1, area.bottom()); ++y) {
        for (int x = std::max(0, area.left()); x <= std::min(image.width() - 1, area.right()); ++x) {
            if (IsRed(image.pixel(x, y))) {
                ++count;
                bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    return count;
}

// The red pixels of `text` drawn alone, on one line, in the label's font
// and colour over the dialog's background.
int RedPixelsOfText(const QLabel& label, const QString& text, const QColor& background) {
    // Font and background are those of the dialog, so the letters' edges blend to similar shades
    // and the two counts can be compared. The image leaves 10 pixels on either side and 5 above
    // and below, so nothing is clipped here.
    const QFontMetrics metrics(label.font());
    QImage image(metrics.horizontalAdvance(text) + 20, metrics.height() + 10, QImage::Format_RGB32);
    image.fill(background);
    QPainter painter(&image);
    painter.setFont(label.font());
    painter.setPen(Qt::red);
    // drawText at a point takes the baseline, so the ascent is added to the top margin.
    painter.drawText(QPoint(10, 5 + metrics.ascent()), text);
    painter.end();
    QRect bounds;
    return RedPixels(image, image.rect(), bounds);
}

} // namespace

// Each red message of the form is read whole: its text inside the dialog,
// above the buttons, and not cut (as many red pixels show as the message
// has when drawn alone). The key message once ran past the dialog's edge.
TEST(QuickScanFormTest, EveryMessageShowsWholeInsideTheDialog) {
    struct Case {
        Entries In; // null MaxOpen: a refused key typed instead
        const char* Error;
    };
    const Case cases[] = {
        {{nullptr, "", -1, "", "", "", -1}, "Only the digits 0 to 9 and '.' can be typed in a measurement"},
        {{"", "0", -1, "", "", "", -1}, "Check maximum opening distance measurement"},
        {{"45", "", -1, "", "", "", -1}, "Check lateral deflection measurement"},
        {{"45", "4", -1, "", "", "", -1}, "Select deflection side"},
        {{"45", "0", -1, "8", "9", "3", -1}, "Select protrusion direction"},
    };
    for (const Case& c : cases) {
        TQuickScanForm form(nullptr);
        RunForm(form, [&](TShellForm& f) {
            auto& scan = static_cast<TQuickScanForm&>(f);
            // A null MaxOpen selects the typed key, whose message appears without a click on OK.
            if (c.In.MaxOpen) {
                Fill(scan, c.In);
                scan.OKButton->click();
            } else {
                scan.MaxOpenEdit->insert(QStringLiteral("e"));
            }
            ASSERT_EQ(scan.ErrorText(), c.Error);
            QDialog* dialog = scan.GetDialog();
            const QImage picture = dialog->grab().toImage();
            // The distance of `c` from the start of the array is its index, 0 to 4, which gives
            // each picture its own name.
            acqtest::SavePng(picture, std::string("quick_scan_message_") + std::to_string(&c - cases) + ".png");
            QRect bounds;
            const int shown = RedPixels(picture, picture.rect(), bounds);
            const int whole = RedPixelsOfText(*scan.Error, QString::fromLatin1(c.Error),
                                              dialog->palette().color(QPalette::Window));
            // Guards the comparison below: if the reference text had hardly any red pixels, a
            // missing message would pass as whole.
            ASSERT_GT(whole, 50) << c.Error;
            // Five percent may be missing because the same letters can be smoothed differently at
            // another position. With 200 reference pixels, 190 must show.
            EXPECT_GE(shown, whole * 95 / 100) << c.Error << ": the message is cut";
            // In a picture 400 pixels wide the last red column may be 392, which leaves at least
            // seven clear columns at the right edge.
            EXPECT_LE(bounds.right(), picture.width() - 8) << c.Error;
            // geometry() is relative to the parent widget, so comparing it with picture rows
            // relies on the label and button lying directly in the dialog, and on one picture
            // pixel for each widget unit.
            EXPECT_LT(bounds.bottom(), scan.OKButton->geometry().top()) << c.Error;
            EXPECT_GE(bounds.top(), scan.Error->geometry().top()) << c.Error;
            f.GetDialog()->hide();
        });
    }
}

// A measurement is taken as the user sees it: a key the edits do not take
// is refused where it can be seen ("1e5" is not silently "15"), and a
// fraction is refused rather than cut to its whole part.
TEST(QuickScanFormTest, WhatIsTakenIsWhatTheUserSees) {
    TQuickScanForm form(nullptr);
    RunForm(form, [&](TShellForm& f) {
        auto& scan = static_cast<TQuickScanForm&>(f);
        scan.MaxOpenEdit->clear();
        const unsigned beeps = win::MessageBeepCount();
        for (const char* key : {"1", "e"}) {
            scan.MaxOpenEdit->insert(QString::fromLatin1(key));
        }
        EXPECT_EQ(scan.MaxOpenEdit->text(), "1");
        EXPECT_EQ(scan.ErrorText(), "Only the digits 0 to 9 and '.' can be typed in a measurement");
        // Of the two keys only the refused "e" beeps; the accepted "1" is silent.
        EXPECT_EQ(win::MessageBeepCount(), beeps + 1);
        f.GetDialog()->hide();
    });

    struct Case {
        Entries In;
        const char* Error;
    };
    // Each row puts ".5" in one field and leaves the others acceptable. The deflection and
    // protrusion rows also choose a side or direction, so a missing choice cannot be the reason
    // for the refusal.
    const Case cases[] = {
        {{".5", "0", -1, "", "", "", -1}, "Check maximum opening distance measurement"},
        {{"45", ".5", 0, "", "", "", -1}, "Check lateral deflection measurement"},
        {{"45", "0", -1, ".5", "", "", -1}, "Check left excursion measurement"},
        {{"45", "0", -1, "", ".5", "", -1}, "Check right excursion measurement"},
        {{"45", "0", -1, "", "", ".5", 1}, "Check protrusion measurement"},
    };
    for (const Case& c : cases) {
        TQuickScanForm fractions(nullptr);
        const int result = RunForm(fractions, [&](TShellForm& f) {
            auto& scan = static_cast<TQuickScanForm&>(f);
            Fill(scan, c.In);
            scan.OKButton->click();
        });
        EXPECT_EQ(result, mrCancel) << c.Error;
        EXPECT_EQ(fractions.ErrorText(), c.Error);
    }
    // "5." is the whole number 5.
    TQuickScanForm whole(nullptr);
    EXPECT_EQ(RunForm(whole, [&](TShellForm& f) {
                  auto& scan = static_cast<TQuickScanForm&>(f);
                  // The point is a permitted character and "5." fits the two-character limit, so
                  // it can be typed as it stands; nothing follows the point, so no fraction is
                  // lost.
                  Fill(scan, {"5.", "0", -1, "", "", "", -1});
                  scan.OKButton->click();
              }),
              mrOk);
    EXPECT_EQ(whole.MaxOpening, 5);
}
