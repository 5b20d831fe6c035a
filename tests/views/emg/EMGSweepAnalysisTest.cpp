// A stored EMG analysis opened in the EMG sweep view: the noise-busted
// windows come back as they were marked (32 samples earlier, 64 wider),
// are cleaned and marked again with every number as stored, and the
// reopened summary is neither changed nor unsaved.

#include "views/emg/EMGSummaryDocument.h"
#include "views/emg/EMGSweepView.h"
#include "views/emg/EMGZoomView.h"

#include "docview/DataDocument.h"
#include "platform/owl/Application.h"
#include "platform/owl/DocView.h"
#include "platform/owl/Frame.h"
#include "tests/database/DatabaseFixture.h"
#include "tests/docview/core/TestRecordings.h"
#include "tests/views/emg/EmgTestRecordings.h"

#include <gtest/gtest.h>

namespace {

constexpr int kTrace = 9;

class SweepProbe : public TEMGSweepView {
public:
    explicit SweepProbe(TDataDocument& doc) : TEMGSweepView(doc) {}
    static const char* StaticName() { return TEMGSweepView::StaticName(); }
    using TEMGSweepView::ZoomWidth;
};

class EMGSweepAnalysisTest : public dbtest::DatabaseTest {
protected:
    void SetUp() override {
        docviewtest::EnsureQtApp();
        dbtest::DatabaseTest::SetUp();
        AddPatient(1);
        AddTrace(kTrace, 1);
        app_ = std::make_unique<OWL::TApplication>("Calyra");
        frame_ = new OWL::TMDIFrame("Calyra", 0);
        frame_->Attr.W = 1400;
        frame_->Attr.H = 1000;
        app_->SetMainWindow(frame_);
        app_->SetDocManager(new OWL::TDocManager(2, app_.get()));
        app_->GetDocManager()->AttachTemplate(sweep_);
        app_->GetDocManager()->AttachTemplate(zoom_);
        ASSERT_TRUE(frame_->Create());
    }
    void TearDown() override {
        for (OWL::TDocument* doc :
             std::vector<OWL::TDocument*>(app_->GetDocManager()->GetDocList())) {
            doc->SetDirty(false);
            delete doc;
        }
        app_.reset();
        docviewtest::ProcessEvents();
        dbtest::DatabaseTest::TearDown();
    }
    // A sweep view of a fresh copy of the clenching recording.
    SweepProbe* Open() {
        emgtest::ClenchSignal signal;
        signal.Clenches = {{1500, 2500}};
        signal.HumCounts = 300.0;
        auto* doc = new TDataDocument(nullptr);
        doc->SetTemplate(&sweep_);
        doc->AttachData(emgtest::MakeClenchRecording(6000, signal).release());
        doc->SetDatabaseTrace(database.get(), kTrace);
        doc->SetDirty(false);
        auto* view = dynamic_cast<SweepProbe*>(app_->GetDocManager()->CreateView(*doc, &sweep_));
        docviewtest::ProcessEvents();
        return view;
    }

    docviewtest::UserRegistryScope registry_;
    docviewtest::AppStringsScope strings_;
    std::unique_ptr<OWL::TApplication> app_;
    OWL::TMDIFrame* frame_ = nullptr;
    OWL::TDocTemplateT<TDataDocument, SweepProbe> sweep_{"EMGSweep", "EMGSWP", nullptr, nullptr,
                                                         OWL::dtHidden};
    OWL::TDocTemplateT<TDataDocument, TEMGZoomView> zoom_{"EMG Zoom", "ZOOMEM", nullptr, nullptr,
                                                          OWL::dtHidden};
};

TEST_F(EMGSweepAnalysisTest, AStoredAnalysisIsMarkedAgainAsItWasMarked) {
    SweepProbe* first = Open();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(first->BeginZoom(true));
    docviewtest::ProcessEvents();
    first->MoveZoom(first->CursorPositionFromSample(1500));
    first->EvMark();
    TEMGSummaryDocument* stored = first->GetSummaryDocument();
    ASSERT_EQ(stored->NumberOfMarkers(), 1);
    const unsigned start = stored->GetMark(static_cast<short>(0))->GetStart();
    ASSERT_EQ(stored->GetMark(static_cast<short>(0))->GetLength(), 960u);
    stored->SetTitle("Clench");
    ASSERT_TRUE(stored->Commit(true));
    const int number = stored->GetAnalysisNumber();
    ASSERT_GT(number, 0);
    EXPECT_EQ(QueryInt("select EMGMARKERWIDTH from EMGSUMMARY"), 960);

    // Another view of the recording as stored opens the analysis.
    SweepProbe* second = Open();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->EvOpenAnalysis(static_cast<WPARAM>(number), 0), 0);
    TEMGSummaryDocument* reopened = second->GetSummaryDocument();
    ASSERT_NE(reopened, nullptr);
    ASSERT_EQ(reopened->NumberOfMarkers(), 1);
    EXPECT_EQ(second->ZoomWidth, 1024u);
    EXPECT_EQ(reopened->GetMark(static_cast<short>(0))->GetStart(), start);
    EXPECT_EQ(reopened->GetMark(static_cast<short>(0))->GetLength(), 960u);
    EXPECT_EQ(reopened->GetAnalysisNumber(), number);
    EXPECT_TRUE(reopened->IsSaved());
    EXPECT_FALSE(reopened->GetDirtyFlag());
    EXPECT_FALSE(second->GetDocument().IsDirty());
}

// Every number of a stored analysis comes back when it is reopened: the
// windows are marked again at their own samples and measured on the same
// samples, cleaned as they were. Marking leaves the recording as it was,
// so a trace saved after marking holds what was recorded.
TEST_F(EMGSweepAnalysisTest, AStoredAnalysisReopensWithEveryNumberAsStored) {
    SweepProbe* first = Open();
    ASSERT_NE(first, nullptr);
    RawDataFile& recorded = *dynamic_cast<TDataDocument&>(first->GetDocument()).GetData();
    std::vector<unsigned short> samples(recorded.DataEnd());
    for (unsigned i = 0; i < samples.size(); ++i)
        samples[i] = recorded[i];
    ASSERT_TRUE(first->BeginZoom(true));
    docviewtest::ProcessEvents();
    // The user widens the sweep before marking: its pixels now cover other
    // samples than those of a sweep opened later.
    first->GetParentO()->SetWindowPos(nullptr, 0, 0, 1310, 700, SWP_NOZORDER);
    docviewtest::ProcessEvents();
    for (unsigned sample : {1490u, 3077u}) {
        first->MoveZoom(first->CursorPositionFromSample(sample));
        first->EvMark();
    }
    TEMGSummaryDocument* stored = first->GetSummaryDocument();
    ASSERT_EQ(stored->NumberOfMarkers(), 2);
    for (unsigned i = 0; i < samples.size(); ++i)
        ASSERT_EQ(recorded[i], samples[i]) << "sample " << i << " was rewritten";
    EXPECT_FALSE(first->GetDocument().GetDirtyFlag());
    // The windows were measured cleaned of the hum: below their raw level.
    auto* raw = new TEMGSummaryDocument(&first->GetDocument());
    for (short w = 0; w < stored->NumberOfMarkers(); ++w) {
        const TDataMarker* marker = stored->GetMark(w);
        const TEMGRecord* measured = raw->MarkWindow(marker->GetStart(), marker->GetLength());
        ASSERT_NE(measured, nullptr);
        for (int m = 0; m < stored->NumberOfChannels(); ++m)
            EXPECT_LT(dynamic_cast<TEMGRecord*>(stored->GetMark(w))->Level(m), measured->Level(m))
                << "window " << w << " muscle " << m;
    }
    raw->SetDirty(false);

    stored->SetDisplayMode(EMGTypeFunctional);
    stored->SetTitle("exp1");
    const std::string narrative = stored->GetNarrative();
    ASSERT_TRUE(stored->Commit(true));
    const int number = stored->GetAnalysisNumber();
    ASSERT_GT(number, 0);

    // The trace as it would be saved now: the first view's samples.
    SweepProbe* second = Open();
    ASSERT_NE(second, nullptr);
    RawDataFile& reloaded = *dynamic_cast<TDataDocument&>(second->GetDocument()).GetData();
    for (unsigned i = 0; i < samples.size(); ++i)
        reloaded.write(i, recorded[i]);
    EXPECT_EQ(second->EvOpenAnalysis(static_cast<WPARAM>(number), 0), 0);
    TEMGSummaryDocument* reopened = second->GetSummaryDocument();
    ASSERT_NE(reopened, nullptr);
    ASSERT_EQ(reopened->NumberOfMarkers(), stored->NumberOfMarkers());
    ASSERT_EQ(reopened->NumberOfChannels(), stored->NumberOfChannels());
    EXPECT_EQ(reopened->DisplayMode(), EMGTypeFunctional);
    EXPECT_EQ(reopened->GetNarrative(), narrative);
    for (short w = 0; w < stored->NumberOfMarkers(); ++w) {
        auto* was = dynamic_cast<TEMGRecord*>(stored->GetMark(w));
        auto* is = dynamic_cast<TEMGRecord*>(reopened->GetMark(w));
        ASSERT_NE(was, nullptr);
        ASSERT_NE(is, nullptr);
        EXPECT_EQ(is->GetStart(), was->GetStart()) << "window " << w;
        EXPECT_EQ(is->GetLength(), was->GetLength()) << "window " << w;
        EXPECT_EQ(is->GetNumber(), was->GetNumber()) << "window " << w;
        for (int m = 0; m < stored->NumberOfChannels(); ++m) {
            EXPECT_EQ(is->Level(m), was->Level(m)) << "window " << w << " muscle " << m;
            EXPECT_EQ(is->OnsetTime(m), was->OnsetTime(m)) << "window " << w << " muscle " << m;
            EXPECT_EQ(is->OnsetSample(m), was->OnsetSample(m)) << "window " << w << " muscle " << m;
            EXPECT_EQ(is->MedianFrequency(m), was->MedianFrequency(m))
                << "window " << w << " muscle " << m;
        }
    }
    for (int m = 0; m < stored->NumberOfChannels(); ++m) {
        EXPECT_EQ(reopened->Mean(m), stored->Mean(m)) << m;
        EXPECT_EQ(reopened->StandardDeviation(m), stored->StandardDeviation(m)) << m;
        EXPECT_EQ(reopened->Timing(m), stored->Timing(m)) << m;
        const std::string mean =
            QueryText("select cast(EMGCHANNELAVE as varchar(40)) from EMGCHANNEL where EMGCHANNELNUM = " +
                      std::to_string(stored->ChannelNumber(m)));
        EXPECT_NEAR(std::stod(mean), reopened->Mean(m), 1e-9 * reopened->Mean(m)) << m;
    }
    EXPECT_EQ(reopened->BalanceRatios(), stored->BalanceRatios());
    EXPECT_EQ(reopened->SynergyRatios(), stored->SynergyRatios());
}

} // namespace
