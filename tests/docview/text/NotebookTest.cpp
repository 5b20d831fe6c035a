// The patient notebook: each opening starts a dated entry; typing and
// closing commits the text and the document asks to be saved.

#include "tests/docview/text/TextTestSupport.h"

#include "docview/NotebookDocument.h"
#include "docview/NotebookView.h"
#include "platform/win/MessageBox.h"

#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using NotebookTemplate = OWL::TDocTemplateT<TNotebookDocument, TNotebookView>;

// Opens a notebook with given text in a sized MDI child. The base fixture supplies the application
// and frame and clears the documents in its TearDown, so notebook_ is a plain pointer that is not
// deleted here.
class NotebookTest : public texttest::TextViewTest {
protected:
    TNotebookView* Open(const std::string& notes, int width = 500, int height = 300) {
        notebook_ = new TNotebookDocument(nullptr);
        // The text has to be in place before the view is made, because opening the view adds the
        // blank line and today's date after the notes it finds.
        notebook_->SetText(notes);
        // The cast gives null when no view was made or it has another type, so callers assert the
        // result before using it.
        return dynamic_cast<TNotebookView*>(OpenView(*notebook_, template_, width, height));
    }
    static QPlainTextEdit* Editor(TNotebookView& view) {
        return qobject_cast<QPlainTextEdit*>(view.GetWidget());
    }

    NotebookTemplate template_{"Notebook", "NOTES", nullptr, "PNB", 0};
    TNotebookDocument* notebook_ = nullptr;
};

TEST_F(NotebookTest, ANewDocumentIsAnUnchangedPatientNotebook) {
    TNotebookDocument doc(nullptr);
    EXPECT_STREQ(doc.GetTitle(), "Patient Notebook");
    EXPECT_FALSE(doc.IsDirty());
    EXPECT_EQ(doc.GetText(), "");
    doc.SetText("Notes");
    EXPECT_EQ(doc.GetText(), "Notes");
    EXPECT_FALSE(doc.IsDirty());
}

TEST_F(NotebookTest, TodaysDateIsWrittenAsMonthDayAndYear) {
    // The day has no leading zero: "March 3, 2026" matches, "March 03, 2026" does not.
    EXPECT_TRUE(
        QRegularExpression("^(January|February|March|April|May|June|July|August|September|October|"
                           "November|December) [1-9][0-9]?, [0-9]{4}$")
            .match(QString::fromStdString(TNotebookView::TodayText()))
            .hasMatch())
        << TNotebookView::TodayText();
}

TEST_F(NotebookTest, OpeningAnEmptyNotebookStartsADatedEntryAndClosingUntouchedChangesNothing) {
    win::MessageBoxRecorder boxes;
    TNotebookView* view = Open("");
    ASSERT_NE(view, nullptr);
    EXPECT_STREQ(view->GetViewName(), "Patient Notebook");
    const std::string expected = "\r\n\r\n" + TNotebookView::TodayText() + "\r\n";
    // Only the edit control holds the date line at this point; the document's own text is still
    // empty, as the checks after CanClose confirm.
    EXPECT_EQ(view->TEdit::GetText(), expected);
    int start = -1;
    int end = -1;
    view->GetSelection(start, end);
    // Both characters of a CRLF count in the caret position. With the date "March 3, 2026" that is
    // 4 + 13 + 2 = 19, the end of the text.
    EXPECT_EQ(start, static_cast<int>(expected.size()));
    EXPECT_EQ(end, start);
    docviewtest::SavePng(view->GetWidget()->grab().toImage(), "notebook_view_screen.png");

    EXPECT_TRUE(view->CanClose());
    EXPECT_FALSE(notebook_->IsDirty());
    EXPECT_EQ(notebook_->GetText(), "");
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(NotebookTest, TypingAndClosingCommitsTheTextAndAsksToSave) {
    TNotebookView* view = Open("March 3, 2026\r\nFirst visit.");
    ASSERT_NE(view, nullptr);
    QPlainTextEdit* editor = Editor(*view);
    // The caret stands after the new date line: typing goes there.
    editor->insertPlainText("Pain on opening.");

    win::MessageBoxRecorder boxes;
    // Cancel answers the question about saving, which makes CanClose return false. The typed text
    // is committed before that answer counts, so the document already has it.
    boxes.QueueAnswer(IDCANCEL);
    EXPECT_FALSE(view->CanClose());
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(notebook_->GetText(), "March 3, 2026\r\nFirst visit.\r\n\r\n" +
                                        TNotebookView::TodayText() + "\r\nPain on opening.");
    EXPECT_TRUE(notebook_->IsDirty());
    // After the commit the unsaved state lives in the document's dirty flag and no longer in the
    // view.
    EXPECT_FALSE(view->IsModified());
}

TEST_F(NotebookTest, PrintsTheNotesWithTheNarrativeLayout) {
    TNotebookView* view = Open("First visit.\r\nSecond visit.", 500, 300);
    ASSERT_NE(view, nullptr);
    // At the default 72 dpi one page pixel stands for one device unit, so a 500 by 300 rectangle
    // covers the whole client area.
    const QImage page = texttest::PrintPage(*view, "notebook_print");
    ASSERT_FALSE(page.isNull());
    // Two lines of notes, the blank line, and the date line.
    EXPECT_EQ(texttest::InkLines(page, QRect(0, 0, 500, 300)), 3);
}

} // namespace
