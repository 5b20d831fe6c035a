// The summary views open the narrative through the document manager by
// the key "EGNNAR": after asking for the recording type when it is unset,
// once while it is open, and again after it closed.

#include "tests/views/egn/EgnTestSupport.h"

#include "app/shell/ClyDocManager.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "platform/owl/Application.h"
#include "platform/owl/CheckBox.h"
#include "platform/owl/Dialog.h"
#include "platform/owl/Frame.h"
#include "platform/win/MessageBox.h"
#include "views/egn/EGNNarrative.h"
#include "views/egn/EGNSummaryDocument.h"
#include "views/egn/EGNSummaryView.h"
#include "views/egn/RecordingTypeDialog.h"
#include "views/egn/XYSummaryDocument.h"
#include "views/egn/XYSummaryView.h"

#include <gtest/gtest.h>

using namespace egntest;

namespace {

// Sets up an application with an MDI frame and a document manager, because the narrative is opened
// by looking up a template there.
class SummaryNarrativeTest : public ::testing::Test {
protected:
    void SetUp() override {
        docviewtest::EnsureQtApp();
        app_ = std::make_unique<OWL::TApplication>("Calyra");
        frame_ = new OWL::TMDIFrame("Calyra", 0);
        app_->SetMainWindow(frame_);
        app_->SetDocManager(new TClyDocManager(TClyDocManager::kModeMDI, app_.get()));
        // The templates are attached by reference to members of this fixture. They have to outlive
        // the manager, which is why TearDown resets the application itself.
        for (OWL::TDocTemplate* tpl : std::initializer_list<OWL::TDocTemplate*>{&egnSummary_, &narrative_, &xySummary_}) {
            app_->GetDocManager()->AttachTemplate(*tpl);
        }
        ASSERT_TRUE(frame_->Create());
        data_ = new TDataDocument();
        data_->AttachData(MakeJawRecording(true, false, 100).release());
    }
    void TearDown() override {
        OWL::SetDialogDriver(previous_);
        // Works on a copy of the list, since deleting a document changes the list being walked.
        for (OWL::TDocument* doc : std::vector<OWL::TDocument*>(app_->GetDocManager()->GetDocList())) {
            // Clears the flag on the document and its children, so that none counts as having
            // unsaved changes when it is deleted.
            doc->SetDirty(false);
            for (OWL::TDocument* child : doc->GetChildDocs()) {
                child->SetDirty(false);
            }
            delete doc;
        }
        app_.reset();
        // Lets events still queued by the closed windows run out before the next test starts.
        docviewtest::ProcessEvents();
    }
    // Answers the recording type dialog with a button, or cancels it (0).
    void AnswerType(int button) {
        previous_ = OWL::SetDialogDriver([this, button](OWL::TDialog& dialog) {
            // Counted before the branch, so a cancelled dialog counts as well.
            ++typeDialogs_;
            if (button == 0) {
                dialog.CloseWindow(IDCANCEL);
                return;
            }
            // The button is named by its control id. The cast to a reference throws if another
            // kind of dialog opens, so a wrong dialog can't pass unnoticed.
            dynamic_cast<TEGNInfoDialog&>(dialog).Button(button)->SetCheck(BST_CHECKED);
            dialog.CloseWindow(IDOK);
        });
    }
    // The summary view is on the same document's list, so the cast picks out the narrative views
    // alone.
    int NarrativeViews(OWL::TDocument& doc) {
        int count = 0;
        for (OWL::TView* view = doc.GetViewList(); view; view = doc.NextView(view)) {
            count += dynamic_cast<TEGNNarrativeView*>(view) ? 1 : 0;
        }
        return count;
    }

    docviewtest::AppStringsScope strings_;
    win::MessageBoxRecorder boxes_;
    std::unique_ptr<OWL::TApplication> app_;
    OWL::TMDIFrame* frame_ = nullptr;
    OWL::TDocTemplateT<TEGNSummaryDocument, TEGNSummaryView> egnSummary_{"EGN Summary", "EGNSUM", nullptr, "EGN",
                                                                        OWL::dtHidden};
    // Shares its document class with the template above and differs in the view, which lets a
    // narrative open on a summary document that already exists.
    OWL::TDocTemplateT<TEGNSummaryDocument, TEGNNarrativeView> narrative_{"EGN Narrative", "EGNNAR", nullptr, "EGN",
                                                                          OWL::dtHidden};
    OWL::TDocTemplateT<TXYSummaryDocument, TXYSummaryView> xySummary_{"X-Y Summary", "XYSUM", nullptr, "EGN",
                                                                      OWL::dtHidden};
    TDataDocument* data_ = nullptr;
    OWL::TDialogDriver previous_;
    int typeDialogs_ = 0;
};

TEST_F(SummaryNarrativeTest, TheEGNSummaryViewAsksForTheTypeFirstAndOpensOneNarrative) {
    auto* summary = new TEGNSummaryDocument(data_);
    auto* view = dynamic_cast<TEGNSummaryView*>(app_->GetDocManager()->CreateView(*summary, &egnSummary_));
    ASSERT_NE(view, nullptr);

    // Cancelling leaves the type unset, so no narrative may open and the next attempt has to ask
    // again.
    AnswerType(0);
    view->CmNarrative();
    EXPECT_EQ(typeDialogs_, 1);
    EXPECT_EQ(NarrativeViews(*summary), 0);

    // Puts the original driver back first, so that the next AnswerType saves that one and not the
    // cancelling driver.
    OWL::SetDialogDriver(previous_);
    // Choosing button 501 sets the recording type to 1.
    AnswerType(501);
    view->CmNarrative();
    EXPECT_EQ(data_->GetData()->EGNFunction(), 1);
    ASSERT_EQ(NarrativeViews(*summary), 1);
    auto* narrative = dynamic_cast<TEGNNarrativeView*>(view->GetNarrativeView());
    ASSERT_NE(narrative, nullptr);
    EXPECT_STREQ(narrative->GetViewName(), "EGN Narrative");
    // The narrative was generated for the recording type on opening.
    EXPECT_EQ(summary->GetNarrative().rfind("The patient's maximum", 0), 0u);

    view->CmNarrative();
    EXPECT_EQ(NarrativeViews(*summary), 1);
    // Closes the narrative behind the summary view's back. The view has to report null afterwards,
    // or the next command would work with a deleted view instead of opening a new one.
    delete narrative;
    EXPECT_EQ(view->GetNarrativeView(), nullptr);
    view->CmNarrative();
    EXPECT_EQ(NarrativeViews(*summary), 1);
    // One cancelled and one answered dialog; once the type is set, later openings don't ask.
    EXPECT_EQ(typeDialogs_, 2);
}

TEST_F(SummaryNarrativeTest, TheXYSummaryViewOpensTheSameNarrative) {
    // The type is set beforehand and no dialog answer is installed, so the narrative has to open
    // without asking.
    data_->GetData()->EGNFunction(3);
    auto* summary = new TXYSummaryDocument(data_);
    auto* view = dynamic_cast<TXYSummaryView*>(app_->GetDocManager()->CreateView(*summary, &xySummary_));
    ASSERT_NE(view, nullptr);
    view->CmNarrative();
    EXPECT_EQ(typeDialogs_, 0);
    EXPECT_EQ(NarrativeViews(*summary), 1);
    view->CmNarrative();
    EXPECT_EQ(NarrativeViews(*summary), 1);
    // Type 3 gives a different opening sentence from type 1 in the test above, so the text follows
    // the recording type.
    EXPECT_EQ(summary->GetNarrative().rfind("The patient's mandible rested", 0), 0u);
    summary->SetTitle("Freeway");
    EXPECT_STREQ(view->GetViewName(), "X-Y Summary - Freeway");
}

TEST_F(SummaryNarrativeTest, TheXYSummaryViewPaintsItsTable) {
    auto* summary = new TXYSummaryDocument(data_);
    auto* view = dynamic_cast<TXYSummaryView*>(app_->GetDocManager()->CreateView(*summary, &xySummary_));
    ASSERT_NE(view, nullptr);
    docviewtest::Canvas canvas(500, 400, OWL::TColor(255, 255, 255));
    OWL::TRect rect = canvas.Rect();
    view->Paint(canvas.DC(), true, rect);
    SavePng(canvas, "xy-summary-view.png");
    // A point near the bottom right corner, clear of the text, shows that the background covers
    // the whole canvas.
    EXPECT_EQ(canvas.At(490, 390), GetSummaryColor());
    // Label column and the value column at the first tab stop.
    EXPECT_GT(canvas.CountOther(GetSummaryColor(), QRect(0, 30, 140, 20)), 20);
    EXPECT_GT(canvas.CountOther(GetSummaryColor(), QRect(160, 30, 70, 20)), 10);
    EXPECT_GT(view->GetContentHeight(), 250);
}

} // namespace
