// The JVA narrative view: the narrative generated when the summary has
// none, drawn in the editor, and the user's edits written back to the
// summary when the view closes.

#include "tests/docview/views/ViewTestSteps.h"
#include "tests/docview/views/ViewTestSupport.h"
#include "tests/views/jva/JVATestSupport.h"

#include "views/jva/JVANarrativeView.h"
#include "views/jva/JVASummaryDocument.h"

#include <QImage>
#include <QPlainTextEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using viewtest::OpenView;
// Pixels darker than the editor's background (text) in a rectangle.
int DarkPixels(const QImage& image, const QRect& area) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < 110)
                ++count;
    return count;
}

class JVANarrativeViewTest : public viewtest::ViewTest {
protected:
    void SetUp() override {
        viewtest::ViewTest::SetUp();
        app_->GetDocManager()->AttachTemplate(narrativeTemplate_);
        // Bursts on the left joint while the jaw opens.
        jvatest::JVARecordingOptions options;
        options.Frames = 24000;
        options.Bursts = {{11, 8100, 512, 250.0, 8000.0}, {11, 16100, 512, 180.0, 6000.0}};
        options.OpeningEnd = options.Frames;
        options.OpeningSlope = 0.5;
        trace_ = std::make_unique<jvatest::JVATrace>(jvatest::MakeJVARecording(options));
        summary_ = &trace_->Summary();
        summary_->SetTemplate(&narrativeTemplate_);
        summary_->SetMirrorVibration(JVAMirrorNone);
        ASSERT_NE(summary_->MarkWindow(8000, 1024), nullptr);
        ASSERT_NE(summary_->MarkWindow(16000, 1024), nullptr);
    }

    void TearDown() override {
        // The trace document goes first, with the summary and its views.
        trace_.reset();
        viewtest::ViewTest::TearDown();
    }

    TJVANarrativeView* Open() {
        return OpenView<TJVANarrativeView>(*app_, *summary_, narrativeTemplate_, 700, 420);
    }
    static QPlainTextEdit* Editor(TJVANarrativeView& view) {
        return qobject_cast<QPlainTextEdit*>(view.GetWidget());
    }

    using NarrativeTemplate = OWL::TDocTemplateT<TJVASummaryDocument, TJVANarrativeView>;
    NarrativeTemplate narrativeTemplate_{"JVA Narrative", "JVANAR", nullptr, nullptr, 0};
    std::unique_ptr<jvatest::JVATrace> trace_;
    TJVASummaryDocument* summary_ = nullptr;
};

TEST_F(JVANarrativeViewTest, OpensWithTheGeneratedNarrativeDrawn) {
    ASSERT_TRUE(summary_->NarrativeText().empty());
    TJVANarrativeView* view = Open();
    ASSERT_NE(view, nullptr);
    EXPECT_STREQ(view->GetViewName(), "JVA Narrative");
    EXPECT_EQ(view->GetJVASummary(), summary_);
    const std::string generated = summary_->NarrativeText();
    EXPECT_EQ(generated.rfind("Joint Vibration Analysis Results\r\n", 0), 0u) << generated;
    EXPECT_NE(generated.find("(Numerical values calculated by averaging 2 vibrations.)"),
              std::string::npos);
    std::string shown;
    view->GetText(shown);
    EXPECT_EQ(shown, generated);

    const QImage image = view->GetWidget()->grab().toImage();
    docviewtest::SavePngIn("jva", image, "jva_narrative_view.png");
    // The heading is drawn on the first line; the foot of the window,
    // below the last line, stays empty.
    EXPECT_GT(DarkPixels(image, QRect(0, 0, 300, 24)), 40);
    EXPECT_EQ(DarkPixels(image, QRect(20, image.height() - 40, image.width() - 60, 30)), 0);
}

TEST_F(JVANarrativeViewTest, EditsGoBackToTheSummaryWhenTheViewCloses) {
    TJVANarrativeView* view = Open();
    ASSERT_NE(view, nullptr);
    QPlainTextEdit* editor = Editor(*view);
    ASSERT_NE(editor, nullptr);
    editor->moveCursor(QTextCursor::End);
    editor->insertPlainText("\nThe left joint clicks on opening.");
    summary_->SetDirty(false);

    OWL::TWindow* child = view->GetParentO();
    ASSERT_NE(child, nullptr);
    child->CloseWindow();
    docviewtest::ProcessEvents();

    const std::string stored = summary_->NarrativeText();
    EXPECT_EQ(stored.rfind("Joint Vibration Analysis Results\r\n", 0), 0u);
    EXPECT_NE(stored.find("\r\nThe left joint clicks on opening."), std::string::npos) << stored;
    EXPECT_TRUE(summary_->IsDirty());

    // A new view shows the edited text: nothing is generated again.
    TJVANarrativeView* again = Open();
    ASSERT_NE(again, nullptr);
    std::string shown;
    again->GetText(shown);
    EXPECT_EQ(shown, stored);
}

} // namespace
