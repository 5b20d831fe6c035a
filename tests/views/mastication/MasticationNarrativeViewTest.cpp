// The mastication narrative view: the narrative generated when the
// analysis has none, the same text on a second opening, the user's edits
// written back to the analysis, and the view's name.

#include "tests/docview/views/ViewTestSteps.h"
#include "tests/docview/views/ViewTestSupport.h"
#include "tests/views/mastication/MasticationTestSupport.h"
#include "tests/views/mastication/PatternTestSupport.h"

#include "views/mastication/MasticationNarrativeView.h"

#include <QPlainTextEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

namespace {

using viewtest::OpenView;
// The fixture ties one analysis document to a narrative template registered with the document
// manager, and each test opens the view on that pair. Text is then compared at three places: the
// document's NarrativeText(), the view's GetText() and the Qt editor behind the view. The document
// keeps its line ends as CR LF while the editor works with a bare LF, so expected strings differ
// by where they are read.
class MasticationNarrativeViewTest : public viewtest::ViewTest {
protected:
    void SetUp() override {
        viewtest::ViewTest::SetUp();
        app_->GetDocManager()->AttachTemplate(narrativeTemplate_);
        analysis_ = patterntest::MakeAnalysis(true);
        analysis_.Document->SetTemplate(&narrativeTemplate_);
    }

    // Each call opens another view on the same document, so a test can hold two at once. The
    // result is checked for null before use.
    TMasticationNarrativeView* Open() {
        return OpenView<TMasticationNarrativeView>(*app_, *analysis_.Document, narrativeTemplate_, 600, 300);
    }
    // The cast gives null when the view's widget is not a plain text editor, so callers check the
    // result before using it.
    static QPlainTextEdit* Editor(TMasticationNarrativeView& view) {
        return qobject_cast<QPlainTextEdit*>(view.GetWidget());
    }

    using NarrativeTemplate = OWL::TDocTemplateT<TMasticationDocument, TMasticationNarrativeView>;
    NarrativeTemplate narrativeTemplate_{"Mastication Narrative", "CHWNAR", nullptr, nullptr, 0};
    patterntest::Analysis analysis_;
};

TEST_F(MasticationNarrativeViewTest, AnAnalysisWithoutANarrativeGetsOneWhenTheViewOpens) {
    // Without this precondition a narrative already present in the document would pass for a
    // generated one.
    ASSERT_TRUE(analysis_.Document->NarrativeText().empty());
    TMasticationNarrativeView* view = Open();
    ASSERT_NE(view, nullptr);
    EXPECT_STREQ(view->GetViewName(), "Mastication Narrative");
    EXPECT_EQ(view->GetAnalysis(), analysis_.Document);
    const std::string generated = analysis_.Document->NarrativeText();
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test.
    EXPECT_EQ(generated.rfind("Mastication Narrative\r\nThe patient chewed a bolus", 0), 0u)
        << generated;
    std::string shown;
    view->GetText(shown);
    EXPECT_EQ(shown, generated);
    ASSERT_NE(Editor(*view), nullptr);
    EXPECT_TRUE(Editor(*view)->toPlainText().startsWith("Mastication Narrative\n"));
    chewtest::SavePng(view->GetWidget()->grab().toImage(), "mastication_narrative_view.png");
}

TEST_F(MasticationNarrativeViewTest, TheUsersEditsGoBackToTheAnalysisAndAreShownAgain) {
    TMasticationNarrativeView* view = Open();
    ASSERT_NE(view, nullptr);
    QPlainTextEdit* editor = Editor(*view);
    ASSERT_NE(editor, nullptr);
    // The cursor goes to the end first so that the new sentence follows the generated text instead
    // of splitting it.
    editor->moveCursor(QTextCursor::End);
    editor->insertPlainText("\nChewing was slow but even.");
    ASSERT_TRUE(view->IsModified());
    EXPECT_TRUE(view->VnCommit(false));
    const std::string stored = analysis_.Document->NarrativeText();
    // The LF typed into the editor has to arrive in the document as CR LF.
    EXPECT_NE(stored.find("\r\nChewing was slow but even."), std::string::npos);
    EXPECT_TRUE(analysis_.Document->IsDirty());

    // A second view shows the stored text: nothing is generated again.
    TMasticationNarrativeView* other = Open();
    ASSERT_NE(other, nullptr);
    std::string shown;
    other->GetText(shown);
    EXPECT_EQ(shown, stored);
    // Opening the second view must leave the document's own text untouched, the user's sentence
    // included.
    EXPECT_EQ(analysis_.Document->NarrativeText(), stored);
}

} // namespace
