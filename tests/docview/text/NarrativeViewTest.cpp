// The narrative view: the summary's narrative in an editor, committed back
// to the summary, printed with the shrinking layout.

#include "tests/docview/text/TextTestSupport.h"

#include "docview/DataMarker.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "docview/NarrativeView.h"
#include "docview/SummaryDocument.h"
#include "platform/owl/Clipboard.h"
#include "platform/owl/Menu.h"

#include <QPlainTextEdit>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// A summary whose file operations give fixed answers, so the view can be tested without a file
// behind it.
class TestSummary : public TSummaryDocument {
public:
    explicit TestSummary(OWL::TDocument* parent) : TSummaryDocument(parent) {}
    bool Open(int, const char*) override { return true; }
    bool Close() override { return true; }
    bool CanClose() override { return true; }
    bool Mark(unsigned, unsigned) override { return false; }
    void GenerateNarrative() override {
        // The count lets a test show that a commit took its text from the editor and did not have
        // the summary generate one.
        ++Generated;
        Narrative = "Generated narrative";
    }
    int Generated = 0;
};

// Counts the summary's narrative events.
class NarrativeListener : public OWL::TWindowView {
public:
    explicit NarrativeListener(OWL::TDocument& doc) : OWL::TWindowView(doc) {}
    static const OWL::TResponseTable<NarrativeListener> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }
    // Reached through the response table below when the summary announces a narrative change.
    // Tests read the count to see how many times a commit reached the summary.
    bool VnNarrative(LPARAM) {
        ++Events;
        return true;
    }
    int Events = 0;
};

// The base view's table is chained in, so events other than 104 are still looked up there.
const OWL::TResponseTable<NarrativeListener> NarrativeListener::ResponseTable{
    {&OWL::TWindowView::ResponseTable}, {OWL::OnViewNotify(104, &NarrativeListener::VnNarrative)}};

using NarrativeTemplate = OWL::TDocTemplateT<TestSummary, TNarrativeView>;

class NarrativeViewTest : public texttest::TextViewTest {
protected:
    // Must run before Replace, which uses the summary and listener created here. The listener is
    // attached before the view opens. The result is null if OpenView yields no narrative view, so
    // tests assert on it first.
    TNarrativeView* Open(int width = 500, int height = 300) {
        summary_ = new TestSummary(nullptr);
        listener_ = new NarrativeListener(*summary_);
        return dynamic_cast<TNarrativeView*>(OpenView(*summary_, template_, width, height));
    }
    static QPlainTextEdit* Editor(TNarrativeView& view) {
        return qobject_cast<QPlainTextEdit*>(view.GetWidget());
    }
    // Text the summary replaces its narrative with (event 104 reloads the view).
    void Replace(const std::string& text) {
        // Setting the text raises event 104, which the listener counts too. Both resets therefore
        // come after it, and a test sees only the dirty flag and events caused by its own later
        // steps.
        summary_->SetNarrativeText(text);
        summary_->SetDirty(false);
        listener_->Events = 0;
    }

    NarrativeTemplate template_{"Narrative", "NARR", nullptr, nullptr, 0};
    TestSummary* summary_ = nullptr;
    NarrativeListener* listener_ = nullptr;
};

TEST_F(NarrativeViewTest, ShowsTheNarrativeInTheNarrativeFontWithWrappedLinesAndItsMenu) {
    TNarrativeView* view = Open();
    ASSERT_NE(view, nullptr);
    EXPECT_STREQ(view->GetViewName(), "Narrative");
    Replace("The opening was normal.\r\nNo clicking was heard.");
    QPlainTextEdit* editor = Editor(*view);
    ASSERT_NE(editor, nullptr);
    // The summary separates lines with "\r\n" and the editor with "\n"; the view converts when
    // loading and again when committing.
    EXPECT_EQ(editor->toPlainText(), "The opening was normal.\nNo clicking was heard.");
    EXPECT_EQ(editor->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(editor->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // The narrative face, "Times New Roman", is drawn with its metric twin.
    EXPECT_EQ(editor->font().family(), QString("Liberation Serif"));
    // Loading text from the summary must not count as an edit, or closing an untouched view would
    // commit.
    EXPECT_FALSE(view->IsModified());

    // Menu 32581 of the library: "&Edit" and "&Search" in the edit group.
    OWL::TMenuDescr* menu = view->GetViewMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetId().GetInt(), clydocvw::kEditViewMenu);
    EXPECT_EQ(menu->GetGroupCount(OWL::TMenuDescr::EditGroup), 2);
    OWL::TMenu bar(menu->GetHandle());
    ASSERT_EQ(bar.GetMenuItemCount(), 2);
    char text[32];
    // The entries are read by position, the usual way for popup entries, which are not addressed
    // by a command id.
    bar.GetMenuString(0, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "&Edit");
    bar.GetMenuString(1, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "&Search");

    docviewtest::SavePng(view->GetWidget()->grab().toImage(), "narrative_view_screen.png");
}

TEST_F(NarrativeViewTest, EditedTextIsCommittedToTheSummaryOnClose) {
    TNarrativeView* view = Open();
    ASSERT_NE(view, nullptr);
    Replace("Opening normal.");
    QPlainTextEdit* editor = Editor(*view);
    // The cursor is moved first so that the new line is appended and not inserted wherever the
    // reload left the cursor.
    editor->moveCursor(QTextCursor::End);
    editor->insertPlainText("\nClicking on the left.");
    EXPECT_TRUE(view->IsModified());

    // Asking whether the view can close is what triggers the commit. The edited text goes to the
    // summary with "\r\n" restored, the summary becomes dirty and sends one event 104, and the
    // view's modified flag is cleared.
    EXPECT_TRUE(view->CanClose());
    EXPECT_EQ(summary_->GetNarrative(), "Opening normal.\r\nClicking on the left.");
    EXPECT_TRUE(summary_->IsDirty());
    EXPECT_EQ(listener_->Events, 1);
    EXPECT_FALSE(view->IsModified());
    // The editor keeps the committed text.
    EXPECT_EQ(editor->toPlainText(), "Opening normal.\nClicking on the left.");
}

TEST_F(NarrativeViewTest, ClosingWithoutEditingLeavesTheSummaryAlone) {
    TNarrativeView* view = Open();
    ASSERT_NE(view, nullptr);
    Replace("Opening normal.");
    // With nothing modified, CanClose skips the commit: no dirty flag and no event.
    EXPECT_TRUE(view->CanClose());
    EXPECT_FALSE(summary_->IsDirty());
    EXPECT_EQ(listener_->Events, 0);
    // A forced commit hands the text over even when nothing was typed.
    EXPECT_TRUE(summary_->NotifyViews(OWL::vnCommit, 1));
    EXPECT_EQ(listener_->Events, 1);
    EXPECT_EQ(summary_->Generated, 0);
}

TEST_F(NarrativeViewTest, PrintsTheNarrativeLineByLineInsideTheViewsArea) {
    TNarrativeView* view = Open(500, 300);
    ASSERT_NE(view, nullptr);
    Replace("Line one of the narrative.\r\nLine two of the narrative.\r\nLine three.");
    const QImage page = texttest::PrintPage(*view, "narrative_print");
    ASSERT_FALSE(page.isNull());
    // Each of the three lines is short enough for the 500 pixel width, so none wraps and the ink
    // lines equal the text lines.
    EXPECT_EQ(texttest::InkLines(page, QRect(0, 0, 500, 300)), 3);
    // The margin is kept and nothing lands outside the view's area.
    EXPECT_EQ(texttest::DarkPixels(page, QRect(0, 0, 8, 300)), 0);
    // The view's area ends at row 300; the check starts at 310, leaving ten rows of tolerance.
    EXPECT_EQ(texttest::DarkPixels(page, QRect(0, 310, page.width(), page.height() - 310)), 0);
}

TEST_F(NarrativeViewTest, ALongNarrativeShrinksUntilItFitsAndOneThatNeverFitsPrintsNothing) {
    TNarrativeView* view = Open(500, 150);
    ASSERT_NE(view, nullptr);
    std::string twelve;
    for (int i = 1; i <= 12; ++i) {
        // Each line ends in a break, the last one too, which leaves an empty line at the end. It
        // has no ink, so twelve lines are counted.
        twelve += "Finding number " + std::to_string(i) + ".\r\n";
    }
    Replace(twelve);
    QImage page = texttest::PrintPage(*view, "narrative_shrunk");
    ASSERT_FALSE(page.isNull());
    // Twelve lines in 150 pixels leave at most 12.5 pixels for each, so the layout has to shrink
    // the text without losing a line.
    EXPECT_EQ(texttest::InkLines(page, QRect(0, 0, 500, 150)), 12);
    // The search covers the full page height, not just the view's area, so a line running past row
    // 150 would be found.
    const int last = texttest::LastInkRow(page, QRect(0, 0, 500, page.height()));
    EXPECT_GT(last, 0);
    EXPECT_LE(last, 150);

    std::string endless;
    // 400 lines in 150 pixels would leave less than half a pixel per line, so no font size can fit
    // them. The page is still produced but stays blank, with no cut-off part of the text.
    for (int i = 0; i < 400; ++i) {
        endless += "Word\r\n";
    }
    Replace(endless);
    page = texttest::PrintPage(*view, "narrative_too_long");
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(texttest::DarkPixels(page, page.rect()), 0);
}

TEST_F(NarrativeViewTest, CopyViewPutsAWhitePictureWithTheTextOnTheClipboard) {
    TNarrativeView* view = Open(400, 200);
    ASSERT_NE(view, nullptr);
    Replace("Copied narrative text.");
    // SendMessage returns after the view has handled the message, so the clipboard can be read at
    // once. A non-zero answer means the copy was made.
    EXPECT_NE(view->SendMessage(clydocvw::WM_COPYVIEW, 0, 0), 0);
    const QImage picture = texttest::ClipboardPicture();
    ASSERT_FALSE(picture.isNull());
    docviewtest::SavePng(picture, "narrative_copy.png");
    // The picture has the size of the view, not of the text. The single line must lie in the top
    // 40 rows, with the rest left white.
    EXPECT_EQ(picture.size(), QSize(400, 200));
    EXPECT_EQ(picture.pixelColor(2, 2), QColor(255, 255, 255));
    EXPECT_EQ(texttest::InkLines(picture, picture.rect()), 1);
    EXPECT_EQ(texttest::DarkPixels(picture, QRect(0, 40, 400, 160)), 0);
}

TEST_F(NarrativeViewTest, AnEmptyNarrativeOrADocumentThatIsNoSummaryIsHandledQuietly) {
    TNarrativeView* view = Open(400, 200);
    ASSERT_NE(view, nullptr);
    // Replace is not called here, so the view prints without any narrative text: a valid page with
    // no ink.
    const QImage page = texttest::PrintPage(*view, "narrative_empty");
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(texttest::DarkPixels(page, page.rect()), 0);

    // A view over a document that is no summary edits and commits nothing.
    using PlainTemplate = OWL::TDocTemplateT<OWL::TDocument, TNarrativeView>;
    // Declared before the document and view that use it, so it is still alive when the document is
    // deleted at the end.
    PlainTemplate plainTemplate("Plain", "PLAIN", nullptr, nullptr, 0);
    auto* plain = new OWL::TDocument(nullptr);
    auto* other = dynamic_cast<TNarrativeView*>(OpenView(*plain, plainTemplate));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->GetSummary(), nullptr);
    Editor(*other)->insertPlainText("Typed");
    // Typed text with no summary to receive it must not keep the view from closing.
    EXPECT_TRUE(other->CanClose());
    // The handler is called directly, and with no summary to reload from it still reports the
    // event as handled.
    EXPECT_TRUE(other->VnNarrativeChanged(0));
    delete plain;
}

} // namespace
