// The combined screen's EMG summary in a real embedded database: stored as
// a "COMBO" analysis under a title chosen from the ZQV summary names, and
// reopened in a multi-sweep view by the main program's message 0x8018.

#include "tests/database/DatabaseFixture.h"
#include "tests/views/zqv/MultiSweepTestSupport.h"

#include "views/emg/EMGSummaryView.h"
#include "views/emg/EMGZoomView.h"
#include "views/zqv/MultiSummaryDocument.h"

#include "docview/DataDocument.h"
#include "docview/InputDialogs.h"
#include "platform/owl/Application.h"
#include "platform/owl/ComboBox.h"
#include "platform/owl/ComboBoxData.h"
#include "platform/owl/Dialog.h"
#include "platform/owl/Frame.h"
#include "platform/win/Registry.h"
#include "shared/RegistryPaths.h"
#include "tests/docview/core/TestApplication.h"
#include "tests/docview/core/TestRecordings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace zqvtest;

namespace {

constexpr int kTrace = 11;

class ComboSummaryTest : public dbtest::DatabaseTest {
protected:
    // The patient with number 1 goes in before the trace that names it, and the templates are
    // attached before the frame is created. The three names become the list that a title dialog
    // offers.
    void SetUp() override {
        docviewtest::EnsureQtApp();
        dbtest::DatabaseTest::SetUp();
        AddPatient(1);
        AddTrace(kTrace, 1);
        frame_ = docviewtest::StartApplication(app_, 1400, 900);
        for (OWL::TDocTemplate* tpl :
             std::initializer_list<OWL::TDocTemplate*>{&multi_, &emgZoom_, &emgSummary_}) {
            app_->GetDocManager()->AttachTemplate(*tpl);
        }
        ASSERT_TRUE(frame_->Create());
        SetSummaryNames({"Before TENS", "After TENS", "Follow-up"});
    }
    // The order matters. The documents hold the raw database pointer given in OpenView, so they
    // are deleted while the application and the database still exist; the application goes next,
    // and the database fixture is torn down last. Restoring the driver first keeps a late dialog
    // from reaching a lambda bound to this fixture.
    void TearDown() override {
        OWL::SetDialogDriver(previousDriver_);
        docviewtest::DeleteDocuments(*app_);
        app_.reset();
        docviewtest::ProcessEvents();
        dbtest::DatabaseTest::TearDown();
    }

    // Stores the names as values T1, T2 and so on, so list position i becomes value i + 1. A
    // failed ASSERT leaves just this helper, and the caller would run on with no names stored.
    static void SetSummaryNames(const std::vector<std::string>& names) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, (RegistryRootKey + ZQVSummariesSubKey).c_str(),
                                 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                                 nullptr),
                  ERROR_SUCCESS);
        for (std::size_t i = 0; i < names.size(); ++i) {
            RegSetValueEx(key, ("T" + std::to_string(i + 1)).c_str(), 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(names[i].data()),
                          static_cast<DWORD>(names[i].size()));
        }
        RegCloseKey(key);
    }

    // A multi-sweep view on a new trace document of the stored trace.
    MultiProbe* OpenView() {
        // The document takes over the recording through release(). It is not freed here: TearDown
        // deletes it with the application's other documents. The trace number set below is what
        // the first test expects in TRACENUM.
        auto* data = new TDataDocument(nullptr);
        data->SetTemplate(&multi_);
        data->AttachData(JawAndMuscles().release());
        data->SetDatabaseTrace(database.get(), kTrace);
        data->SetDirty(false);
        auto* view = dynamic_cast<MultiProbe*>(app_->GetDocManager()->CreateView(*data, &multi_));
        EXPECT_NE(view, nullptr);
        docviewtest::ProcessEvents();
        return view;
    }

    // Picks entry `index` of the offered names (OK), or cancels with -1;
    // remembers the names offered.
    void AnswerTitle(int index) {
        // Call this once in a test. A second call would save the first lambda as the previous
        // driver, and TearDown would put that back instead of the driver from before the test.
        previousDriver_ = OWL::SetDialogDriver([this, index](OWL::TDialog& dialog) {
            ++titleDialogs_;
            auto* choice = dynamic_cast<TStringDialog*>(&dialog);
            // A dialog of another kind is cancelled too, but it has been counted by now, so an
            // unexpected question shows up in titleDialogs_.
            if (!choice || index < 0) {
                dialog.CloseWindow(IDCANCEL);
                return;
            }
            offered_ = choice->GetData()->GetStrings();
            // An index past the end leaves the dialog's text as it was and still answers OK.
            if (index < static_cast<int>(offered_.size())) {
                choice->GetComboBox()->SetText(offered_[static_cast<std::size_t>(index)].c_str());
            }
            dialog.CloseWindow(IDOK);
        });
    }

    using MultiTemplate = OWL::TDocTemplateT<TDataDocument, MultiProbe>;
    MultiTemplate multi_{"EMG/EGN Sweep", "MULTI", nullptr, nullptr, OWL::dtHidden};
    OWL::TDocTemplateT<TDataDocument, TEMGZoomView> emgZoom_{"EMG Zoom", "ZOOMEM", nullptr, nullptr,
                                                             OWL::dtHidden};
    OWL::TDocTemplateT<TEMGSummaryDocument, TEMGSummaryView> emgSummary_{
        "EMG Summary", "EMGSUM", nullptr, nullptr, OWL::dtHidden};
    docviewtest::AppStringsScope strings_;
    docviewtest::UserRegistryScope registry_;
    // Declared after the templates, so it is destroyed before them even when TearDown has not
    // reset it.
    std::unique_ptr<OWL::TApplication> app_;
    OWL::TMDIFrame* frame_ = nullptr;
    OWL::TDialogDriver previousDriver_;
    int titleDialogs_ = 0;
    std::vector<std::string> offered_;
};

TEST_F(ComboSummaryTest, TheSummaryIsStoredAsComboUnderAChosenNameAndReopensInTheMultiSweep) {
    MultiProbe* view = OpenView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->BeginZoom(true));
    TEMGSummaryDocument* summary = view->SummaryDoc;
    ASSERT_NE(dynamic_cast<TMultiSummaryDocument*>(summary), nullptr);
    const unsigned width = view->ZoomWidth;
    // The marks also make the summary dirty, which the unforced Commit below depends on: the other
    // test shows that a clean summary is not stored.
    ASSERT_TRUE(summary->Mark(1000, width));
    ASSERT_TRUE(summary->Mark(4000, width));

    AnswerTitle(1);
    ASSERT_TRUE(summary->Commit(false));
    EXPECT_EQ(titleDialogs_, 1);
    EXPECT_EQ(offered_, (std::vector<std::string>{"Before TENS", "After TENS", "Follow-up"}));
    const int number = summary->GetAnalysisNumber();
    ASSERT_GT(number, 0);
    const std::string key = std::to_string(number);
    EXPECT_EQ(QueryText("select ANALYSISTYPE from ANALYSIS where ANALYSISNUM = " + key), "COMBO");
    EXPECT_EQ(QueryText("select ANALYSISTITLE from ANALYSIS where ANALYSISNUM = " + key),
              "After TENS");
    EXPECT_EQ(QueryInt("select TRACENUM from ANALYSIS where ANALYSISNUM = " + key), kTrace);
    EXPECT_EQ(QueryInt("select count(*) from EMGMARKER where EMGSUMMARYNUM = " + key), 2);

    // The main program opens the trace in the multi-sweep and sends 0x8018.
    MultiProbe* reopened = OpenView();
    ASSERT_NE(reopened, nullptr);
    // The analysis number travels in wParam. No marks are made on this second document, so the two
    // found below come from the database.
    reopened->SendMessage(clyemgvw::WM_OPENANALYSIS, static_cast<WPARAM>(number), 0);
    docviewtest::ProcessEvents();
    ASSERT_NE(dynamic_cast<TMultiSummaryDocument*>(reopened->SummaryDoc), nullptr);
    EXPECT_NE(reopened->ZoomView, nullptr);
    EXPECT_EQ(reopened->SummaryDoc->GetTitle(), "After TENS");
    ASSERT_EQ(reopened->SummaryDoc->NumberOfMarkers(), 2);
    EXPECT_EQ(reopened->SummaryDoc->GetMark(static_cast<short>(0))->GetStart(), 1000u);
    EXPECT_EQ(reopened->SummaryDoc->GetMark(static_cast<short>(1))->GetStart(), 4000u);
    // Still one dialog: reopening took the title from the stored analysis and asked nothing.
    EXPECT_EQ(titleDialogs_, 1);
}

TEST_F(ComboSummaryTest, ACleanSummaryAsksOnlyWhenForcedAndCancellingStoresNothing) {
    MultiProbe* view = OpenView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->BeginZoom(true));
    TEMGSummaryDocument* summary = view->SummaryDoc;
    // Clears whatever state the zoom left, so the first Commit meets a clean summary.
    summary->SetDirty(false);

    AnswerTitle(-1);
    // Clean and not forced: nothing to store, nothing asked.
    EXPECT_TRUE(summary->Commit(false));
    EXPECT_EQ(titleDialogs_, 0);
    // Forced without a title: the names are offered; Cancel stores nothing.
    EXPECT_FALSE(summary->Commit(true));
    EXPECT_EQ(titleDialogs_, 1);
    // No where clause is needed, as this test stores no other analysis; the queries at the end
    // likewise meet a single row.
    EXPECT_EQ(QueryInt("select count(*) from ANALYSIS"), 0);

    // With a title nothing is asked; the type is still "COMBO".
    summary->SetTitle("Typed title");
    // The new mark makes the summary dirty again, so an unforced Commit stores it. The driver
    // still cancels, so a title question here would show in the count.
    ASSERT_TRUE(summary->Mark(2000, view->ZoomWidth));
    EXPECT_TRUE(summary->Commit(false));
    EXPECT_EQ(titleDialogs_, 1);
    EXPECT_EQ(QueryText("select ANALYSISTYPE from ANALYSIS"), "COMBO");
    EXPECT_EQ(QueryText("select ANALYSISTITLE from ANALYSIS"), "Typed title");
}

} // namespace
