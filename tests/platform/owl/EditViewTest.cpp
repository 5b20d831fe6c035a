// The edit view: its buffer and selection in Windows text positions, the
// edit and search commands, and the dirty state it reports.

#include "TestSupport.h"

#include "platform/owl/Controls.h"
#include "platform/owl/EditView.h"
#include "platform/owl/InputDialog.h"
#include "platform/win/MessageBox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace OWL;

namespace {

// Drives a TEditView on a fresh document, partly through its own methods and WM_COMMAND messages,
// partly through the Qt editor beneath it, where a change counts as the user's. The view gives
// text and positions with "\r\n" as two characters, while Qt holds a single "\n", so tests compare
// both sides. The document owns the view and reports dirty when the user has changed the text.
// Message boxes are caught by a recorder, and dialogs are answered by an installed driver.
class EditViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        doc_ = std::make_unique<TDocument>(nullptr);
        view_ = new TEditView(*doc_);
        view_->Attr.W = 300;
        view_->Attr.H = 200;
        ASSERT_TRUE(view_->Create());
    }
    void TearDown() override {
        // view_ dangles from here on; the drain then runs what is still queued, so nothing spills
        // into the next test.
        doc_.reset(); // deletes the view
        owltest::Drain();
    }
    // Reaches past the view to the Qt widget, which exists only once Create() has succeeded.
    QPlainTextEdit* Editor() const { return qobject_cast<QPlainTextEdit*>(view_->GetWidget()); }

    std::unique_ptr<TDocument> doc_;
    TEditView* view_ = nullptr;
};

TEST_F(EditViewTest, BufferAndSelectionCountALineEndAsTwoCharacters) {
    view_->SetText("First line\r\nSecond");
    EXPECT_FALSE(view_->IsModified());
    // "First line" takes 0 to 9, "\r\n" takes 10 and 11, so "Second" runs from 12 to 18; in Qt's
    // own count it starts at 11.
    view_->SetSelection(12, 18);
    EXPECT_EQ(Editor()->textCursor().selectedText(), "Second");
    int start = 0;
    int end = 0;
    view_->GetSelection(start, end);
    EXPECT_EQ(start, 12);
    EXPECT_EQ(end, 18);

    // Asks for room beyond the present text, because a longer or different text may be written
    // into the buffer before it is unlocked.
    char* buffer = view_->LockBuffer(64);
    ASSERT_NE(buffer, nullptr);
    EXPECT_STREQ(buffer, "First line\r\nSecond");
    // One lock at a time.
    EXPECT_EQ(view_->LockBuffer(), nullptr);
    std::strcpy(buffer, "Replaced\r\ntext");
    // Passing true takes the buffer over as the new text. Like SetText(), this is the program's
    // change, so the view stays unmodified.
    view_->UnlockBuffer(buffer, true);
    EXPECT_EQ(view_->GetText(), "Replaced\r\ntext");
    EXPECT_EQ(Editor()->toPlainText(), "Replaced\ntext");
    EXPECT_FALSE(view_->IsModified());
}

TEST_F(EditViewTest, TheUsersChangesMakeTheDocumentDirtyUntilCleared) {
    view_->SetText("Notes");
    EXPECT_FALSE(doc_->IsDirty());
    // Goes in through Qt rather than SetText(), so it counts as the user's edit.
    Editor()->insertPlainText("More ");
    EXPECT_TRUE(view_->IsModified());
    EXPECT_TRUE(doc_->IsDirty());
    view_->ClearModify();
    EXPECT_FALSE(doc_->IsDirty());
}

TEST_F(EditViewTest, FindSelectsTheNextMatchIgnoringCaseAndSaysWhenThereIsNone) {
    view_->SetText("Left click.\r\nRight CLICK.");
    // The driver answers the modal Find dialog; the one it replaces is kept and put back as soon
    // as the command returns.
    TDialogDriver previous = SetDialogDriver([](TDialog& dialog) {
        auto& input = dynamic_cast<TInputDialog&>(dialog);
        EXPECT_EQ(dialog.GetCaption(), std::string("Find"));
        input.GetEdit()->SetText("click");
        dynamic_cast<TButton*>(dialog.GetDlgItemWindow(IDOK))->Click();
    });
    win::MessageBoxRecorder boxes;
    view_->HandleMessage(WM_COMMAND, CM_EDITFIND, 0);
    SetDialogDriver(previous);
    int start = 0;
    int end = 0;
    view_->GetSelection(start, end);
    EXPECT_EQ(start, 5);
    EXPECT_EQ(end, 10);

    // No dialog this time: the word is remembered. "Left click." and its line end fill 0 to 12,
    // "Right " 13 to 18, so "CLICK" is 19 to 24.
    view_->HandleMessage(WM_COMMAND, CM_EDITFINDNEXT, 0);
    view_->GetSelection(start, end);
    EXPECT_EQ(start, 19);
    EXPECT_EQ(end, 24);
    EXPECT_EQ(boxes.Count(), 0u);

    // The search does not wrap round to the first match; it reports the miss and leaves the
    // selection where it was.
    view_->HandleMessage(WM_COMMAND, CM_EDITFINDNEXT, 0);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Cannot find \"click\".");
    view_->GetSelection(start, end);
    EXPECT_EQ(start, 19);
}

TEST_F(EditViewTest, ClearAllEmptiesTheTextAndUndoBringsItBack) {
    view_->SetText("Keep this");
    TCommandEnabler undoBefore(CM_EDITUNDO);
    view_->EvCommandEnable(undoBefore);
    EXPECT_FALSE(undoBefore.GetEnabled());

    // Unlike SetText(), which left nothing to undo, this clearing is an edit that can be undone
    // and marks the view modified.
    view_->HandleMessage(WM_COMMAND, CM_EDITCLEAR, 0);
    EXPECT_EQ(view_->GetText(), "");
    EXPECT_TRUE(view_->IsModified());
    TCommandEnabler undoAfter(CM_EDITUNDO);
    view_->EvCommandEnable(undoAfter);
    EXPECT_TRUE(undoAfter.GetEnabled());

    view_->HandleMessage(WM_COMMAND, CM_EDITUNDO, 0);
    EXPECT_EQ(view_->GetText(), "Keep this");
}

TEST_F(EditViewTest, CutAndCopyAreOfferedOnlyForASelection) {
    view_->SetText("Some text");
    TCommandEnabler none(CM_EDITCOPY);
    view_->EvCommandEnable(none);
    // Handled yet disabled: the view answers for the command itself even when it has nothing to
    // copy.
    EXPECT_TRUE(none.GetHandled());
    EXPECT_FALSE(none.GetEnabled());
    view_->SetSelection(0, 4);
    TCommandEnabler some(CM_EDITCUT);
    view_->EvCommandEnable(some);
    EXPECT_TRUE(some.GetEnabled());
}

} // namespace

namespace {

// A key typed into the editor, as the keyboard gives it.
void Type(QWidget& editor, const QString& text) {
    // The key code is 0, so only the event's text tells the editor which character was typed.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(&editor, &press);
}

} // namespace

// The program keeps an edit's text in code page 1252. Characters it has no
// byte for are refused as they are pasted or typed, with one message once
// the change is done, instead of turning into '?' when the text is saved.
TEST_F(EditViewTest, CharactersTheProgramCannotKeepAreRefusedWithAMessage) {
    win::MessageBoxRecorder boxes;
    view_->SetText("Notes: ");
    QPlainTextEdit* editor = Editor();
    editor->moveCursor(QTextCursor::End);
    editor->insertPlainText(
        QString::fromUtf8("Zo\u00EB \u00C6r\u00F8 \u03A9\u03BC\u03AD\u03B3\u03B1 \u65E5\u672C \u2713 "
                          "\U0001F600 \u20AC5"));
    // The five spaces are those that stood around the refused Greek, Japanese, tick and emoji. The
    // literal is split after \x80 because a hex escape would otherwise swallow the 5.
    EXPECT_EQ(view_->GetText(), "Notes: Zo\xEB \xC6r\xF8     \x80" "5");
    // Taking characters out must leave the cursor behind the pasted text, or the next typing would
    // land in the wrong place.
    EXPECT_EQ(editor->textCursor().position(), editor->toPlainText().size());
    EXPECT_EQ(boxes.Count(), 0u) << "not in the middle of the edit";
    owltest::Drain();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Characters Left Out");
    EXPECT_NE(boxes.Boxes()[0].type & MB_ICONEXCLAMATION, 0u);

    // A typed letter outside the code page is refused too; the text stays.
    editor->setFocus();
    Type(*editor, QString::fromUtf8("\u03A9"));
    Type(*editor, QStringLiteral("!"));
    EXPECT_EQ(view_->GetText(), "Notes: Zo\xEB \xC6r\xF8     \x80" "5!");
    owltest::Drain();
    // The refused letter adds one message; the "!" adds none.
    EXPECT_EQ(boxes.Count(), 2u);
}
