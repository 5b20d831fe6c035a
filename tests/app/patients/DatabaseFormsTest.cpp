// The character-set, client-connect and conversion-done forms, driven
// through the form driver as a user would.

#include "app/patients/DatabaseForms.h"
#include "platform/win/Cp1252.h"
#include "platform/win/MessageBox.h"
#include "tests/docview/core/TestRecordings.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using namespace calyra;

namespace {

// A name selects the first item that begins with it. "ISO8859_1" gives 2 although "ISO8859_13" at
// 11 begins the same way, so the order of the list decides. "win1251" falls back to item 0, which
// shows that letter case counts.
TEST(CharSetForm, SelectsTheFirstItemBeginningWithTheName) {
    const struct {
        const char* charSet;
        int item;
    } cases[] = {
        {"WIN1251", 13}, {"NONE", 1}, {"ISO8859_1", 2}, {"ISO8859_13", 11},
        {"UTF8", 0},     {"", 1},     {"win1251", 0},   {"TIS620", 25},
    };
    for (const auto& c : cases) {
        TCharSetForm form(c.charSet);
        EXPECT_EQ(form.CharSetListBox.ItemIndex, c.item) << c.charSet;
        // The form keeps the name as given even when no item matched: "win1251" selects item 0,
        // yet CharSet still reads "win1251".
        EXPECT_EQ(form.CharSet, c.charSet);
    }
    const TCharSetForm form("UTF8");
    EXPECT_EQ(form.Caption, "Choose a Database Connection Charater Set");
    EXPECT_EQ(form.CharSetListBox.Items.size(), 26u);
    EXPECT_EQ(form.CharSetListBox.Items[0], "<Windows Default>");
    EXPECT_EQ(form.CharSetListBox.Items[20], "WIN1258 - Vienamese");
}

TEST(CharSetForm, ClickTakesTheNameUpToTheFirstBlank) {
    TCharSetForm form("WIN1252");
    form.CharSetListBox.ItemIndex = 22;
    form.CharSetListBoxClick();
    EXPECT_EQ(form.CharSet, "GB_2312");
    form.CharSetListBox.ItemIndex = 1;
    form.CharSetListBoxClick();
    EXPECT_EQ(form.CharSet, "NONE");
    form.CharSetListBox.ItemIndex = 0;
    form.CharSetListBoxClick();
    EXPECT_EQ(form.CharSet, "");
    // The marker lets the check tell a handler that leaves CharSet alone from one that writes to
    // it. Index -1 is the list's state without a selection.
    form.CharSet = "KEPT";
    form.CharSetListBox.ItemIndex = -1;
    form.CharSetListBoxClick();
    EXPECT_EQ(form.CharSet, "KEPT") << "no selection changes nothing";
}

TEST(ClientConnectForm, OkTakesTheChosenItem) {
    TClientConnectForm form;
    EXPECT_EQ(form.Caption, "Database Connection");
    EXPECT_EQ(form.RadioGroup.ItemIndex, 0);
    // The driver takes the place of the user: ShowModal hands it the form and returns what it
    // returns. The driver installed before is kept, because the setting outlives this form and
    // would answer the forms of later tests. The cast to a reference throws if another kind of
    // form arrives.
    const TDatabaseFormDriver previous = SetDatabaseFormDriver([](TDatabaseForm& f) {
        auto& connect = dynamic_cast<TClientConnectForm&>(f);
        connect.RadioGroup.ItemIndex = 2;
        connect.OKButtonClick();
        return IDOK;
    });
    EXPECT_EQ(form.ShowModal(), IDOK);
    SetDatabaseFormDriver(previous);
    EXPECT_EQ(form.Choice, 2);
}

TEST(ConversionDoneForm, OkNeedsAName) {
    // A null caption leaves the form's own default. The second argument is the starting state of
    // the checkbox.
    TConversionDoneForm form(nullptr, true);
    EXPECT_EQ(form.Caption, "Conversion Finished");
    EXPECT_TRUE(form.ConnectCheckbox);

    // Cleared by hand, so that the true found below can only come from the refused OK.
    form.NameEditFocused = false;
    EXPECT_FALSE(form.OKButtonClick());
    EXPECT_TRUE(form.NameEditFocused);
    EXPECT_EQ(form.DatabaseName, "");

    form.DBNameEdit = "Clinic";
    // The box started checked; Connect must follow its state at the moment of OK.
    form.ConnectCheckbox = false;
    EXPECT_TRUE(form.OKButtonClick());
    EXPECT_EQ(form.DatabaseName, "Clinic");
    EXPECT_FALSE(form.Connect);

    const TConversionDoneForm created("Create Database", false);
    EXPECT_EQ(created.Caption, "Create Database");
    EXPECT_FALSE(created.ConnectCheckbox);
}

// The dialog a form shows (the last visible one).
QDialog* ShownDialog() {
    // Stays null when no dialog is visible, which the callers check before they use it.
    QDialog* dialog = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* d = qobject_cast<QDialog*>(widget); d && d->isVisible()) {
            dialog = d;
        }
    }
    return dialog;
}

// The form shown as a dialog: its cp1252 caption and name appear as the
// same letters on screen, and what the user types comes back as cp1252.
TEST(ConversionDoneForm, DialogShowsAndReturnsCp1252Text) {
    docviewtest::EnsureQtApp();
    TConversionDoneForm form("Datenbank f\xFCr Z\xFCrich", false);
    // In code page 1252 the byte 80 is the euro sign, while Latin-1 has a control character there.
    // A plain Latin-1 conversion would pass the umlauts and fail on this one.
    form.DBNameEdit = "Praxis M\xFCller \x80";
    QString title;
    QString shownName;
    // ShowModal does not return until the dialog closes, so the user's part is queued first and
    // runs inside the dialog's event loop.
    QTimer::singleShot(0, [&] {
        QDialog* dialog = ShownDialog();
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        auto* edit = dialog->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        shownName = edit->text();
        edit->setText(QString::fromUtf8("Gr\u00F6\u00DFe \u00C9cole \u20AC"));
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
            if (button->text() == "OK") {
                button->click();
            }
        }
    });
    EXPECT_EQ(form.ShowModal(), IDOK);
    EXPECT_EQ(title, QString::fromUtf8("Datenbank f\u00FCr Z\u00FCrich"));
    EXPECT_EQ(shownName, QString::fromUtf8("Praxis M\u00FCller \u20AC"));
    // The literal is split because a hex escape takes in every hex digit that follows: without the
    // breaks, the "e" after DF and the "c" of "cole" would become part of the escapes.
    EXPECT_EQ(form.DatabaseName, "Gr\xF6\xDF" "e \xC9" "cole \x80");
}

// A name with characters the program's text cannot hold is refused with
// the message: the dialog stays with the name as typed, and the mended
// name is taken.
TEST(ConversionDoneForm, ANameOutsideCodePage1252IsRefusedUntilMended) {
    docviewtest::EnsureQtApp();
    TConversionDoneForm form("Conversion Finished", false);
    win::MessageBoxRecorder boxes;
    // The mu is the Greek letter U+03BC. Code page 1252 has only the micro sign U+00B5, which
    // looks the same.
    const QString typed = QString::fromUtf8("Praxis \u03A9\u03BC \u65E5\u672C");
    QString kept;
    QTimer::singleShot(0, [&] {
        QDialog* dialog = ShownDialog();
        ASSERT_NE(dialog, nullptr);
        auto* edit = dialog->findChild<QLineEdit*>();
        // Takes the first push button found in the dialog, so the test relies on OK being that
        // one.
        QPushButton* ok = dialog->findChild<QPushButton*>();
        edit->setText(typed);
        ok->click();
        kept = edit->text();
        EXPECT_TRUE(dialog->isVisible());
        edit->setText(QStringLiteral("Praxis"));
        ok->click();
    });
    EXPECT_EQ(form.ShowModal(), IDOK);
    EXPECT_EQ(kept, typed);
    // Two clicks on OK but one box: the mended name went through without a message.
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, win::OutsideCp1252Message);
    EXPECT_EQ(form.DatabaseName, "Praxis");
}

} // namespace
