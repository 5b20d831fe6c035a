// Typed text that code page 1252 cannot hold is refused where it was typed:
// a Qt form does not close with OK while a box holds it, and the window
// layer's combo box leaves such characters out, saying so.

#include "TestSupport.h"

#include "platform/owl/ComboBox.h"
#include "platform/owl/KeptText.h"
#include "platform/owl/Window.h"
#include "platform/win/Cp1252.h"
#include "platform/win/MessageBox.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>

using namespace OWL;

namespace {

const QString kOutside = QString::fromUtf8("\u03A9\u03BC \u65E5\u672C");

} // namespace

TEST(KeptTextDialog, OkIsRefusedWhileAShownBoxHoldsTextTheProgramCannotKeep) {
    TKeptTextDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* line = new QLineEdit(QStringLiteral("plain"));
    auto* notes = new QPlainTextEdit;
    // A path kept in the file system's spelling, a box the user cannot see
    // and one the program filled read-only are not the user's to mend.
    auto* path = new QLineEdit(kOutside);
    KeepAsFileSystemName(*path);
    auto* hidden = new QLineEdit(kOutside);
    hidden->hide();
    auto* shown = new QLineEdit(kOutside);
    shown->setReadOnly(true);
    for (QWidget* box : std::initializer_list<QWidget*>{line, notes, path, hidden, shown}) {
        layout->addWidget(box);
    }
    int accepted = 0;
    QObject::connect(&dialog, &QDialog::accepted, [&accepted] { ++accepted; });

    win::MessageBoxRecorder boxes;
    struct Case {
        const char* what;
        std::function<void()> type;
        QWidget* refused; // null: OK closes the dialog
    };
    const Case cases[] = {
        {"line", [&] { line->setText(kOutside); }, line},
        {"notes", [&] { line->setText("ok"); notes->setPlainText(QStringLiteral("a\n") + kOutside); }, notes},
        {"emoji", [&] { notes->setPlainText(QString::fromUtf8("\U0001F600")); }, notes},
        {"mended", [&] { notes->setPlainText(QString::fromUtf8("Zo\u00EB \u20AC5")); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.Clear();
        c.type();
        EXPECT_EQ(FirstBoxOutsideCp1252(dialog), c.refused);
        dialog.accept();
        EXPECT_EQ(accepted, c.refused ? 0 : 1);
        ASSERT_EQ(boxes.Count(), c.refused ? 1u : 0u);
        if (c.refused) {
            EXPECT_EQ(boxes.Boxes()[0].text, win::OutsideCp1252Message);
            EXPECT_EQ(boxes.Boxes()[0].caption, win::OutsideCp1252Caption);
        }
    }
    EXPECT_EQ(line->text(), "ok");
    EXPECT_EQ(path->text(), kOutside);
    // Cancel is never refused.
    accepted = 0;
    line->setText(kOutside);
    dialog.reject();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST(KeptTextDialog, TheWindowLayersComboBoxLeavesSuchCharactersOutAndSaysSo) {
    TWindow host(nullptr, "host");
    host.Attr.W = 200;
    host.Attr.H = 60;
    ASSERT_TRUE(host.Create());
    auto* combo = new TComboBox(&host, 15, 0, 0, 150, 100, CBS_DROPDOWN, 40);
    ASSERT_TRUE(combo->Create());
    QLineEdit* line = qobject_cast<QComboBox*>(combo->GetWidget())->lineEdit();
    ASSERT_NE(line, nullptr);
    win::MessageBoxRecorder boxes;
    for (const QString& key : {QStringLiteral("a"), kOutside, QString::fromUtf8("\u00E9")}) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, key);
        QApplication::sendEvent(line, &press);
    }
    EXPECT_EQ(combo->GetText(), "a \xE9");
    EXPECT_EQ(line->text(), QString::fromUtf8("a \u00E9"));
    owltest::Drain();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Characters Left Out");
}
