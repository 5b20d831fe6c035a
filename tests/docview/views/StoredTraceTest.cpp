// A stored trace opened through the main program's document manager and
// templates: it shows in the combined sweep, which opens its zoom view by
// the key "ZOOM". And recordings that are damaged or empty: the views
// refuse or show them, and never crash.

#include "tests/docview/core/TestApplication.h"
#include "tests/docview/views/ViewTestSupport.h"

#include "app/shell/ClyDocManager.h"
#include "app/shell/ClyDocTemplate.h"
#include "docview/DataDocument.h"
#include "docview/DocViewModule.h"
#include "docview/SweepGraph.h"
#include "platform/win/MessageBox.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace viewtest;
using docviewtest::RecordingOptions;

namespace {

// Builds a whole application with an MDI frame, the document manager of the main program and two
// templates, so a file is opened by its path and the views come from the templates.
class StoredTraceTest : public ::testing::Test {
protected:
    void SetUp() override {
        docviewtest::EnsureQtApp();
        app_ = std::make_unique<OWL::TApplication>("Calyra");
        frame_ = new OWL::TMDIFrame("Calyra", 0);
        // The size is set before Create() below, which makes the window from these attributes.
        frame_->Attr.W = 1400;
        frame_->Attr.H = 1000;
        app_->SetMainWindow(frame_);
        app_->SetDocManager(new TClyDocManager(TClyDocManager::kModeMDI, app_.get()));
        app_->GetDocManager()->AttachTemplate(combined_);
        app_->GetDocManager()->AttachTemplate(zoom_);
        ASSERT_TRUE(frame_->Create());
    }
    // Documents go first, while the application and its manager still exist. The application is
    // then reset here and not left to the destructor: the templates are declared after app_, so
    // they would be destroyed before it.
    void TearDown() override {
        docviewtest::DeleteDocuments(*app_);
        app_.reset();
        docviewtest::ProcessEvents();
    }

    // Opens a trace file in the combined sweep.
    TSweepView* Open(const std::filesystem::path& path) {
        // Names the template explicitly, so even a file with unreadable content gets a combined
        // sweep.
        OWL::TDocument* doc = app_->GetDocManager()->CreateDoc(&combined_, path.string().c_str());
        // EXPECT and not ASSERT, as ASSERT can be used only in functions returning void. On
        // failure the result is null, and the callers check it.
        EXPECT_NE(doc, nullptr);
        document_ = dynamic_cast<TDataDocument*>(doc);
        auto* view = doc ? dynamic_cast<TSweepView*>(doc->GetViewList()) : nullptr;
        EXPECT_NE(view, nullptr);
        docviewtest::ProcessEvents();
        return view;
    }
    // Walks the document's views and returns the first zoom view, or null if none is open.
    static TZoomView* ZoomOf(TDataDocument& doc) {
        for (OWL::TView* view = doc.GetViewList(); view; view = doc.NextView(view)) {
            if (auto* zoom = dynamic_cast<TZoomView*>(view)) {
                return zoom;
            }
        }
        return nullptr;
    }

    std::unique_ptr<OWL::TApplication> app_;
    OWL::TMDIFrame* frame_ = nullptr;
    TClyDocTemplateT<TDataDocument, TSweepView> combined_{"Combined Sweep", "*.TRC", nullptr, "TRC", 0xFFFF,
                                                          0, nullptr};
    // Hidden template without a file extension; "ZOOM" is the key it is found by.
    TClyDocTemplateT<TDataDocument, TZoomView> zoom_{"Zoom", "ZOOM", nullptr, nullptr, 0xFFFF,
                                                     OWL::dtHidden, nullptr};
    TDataDocument* document_ = nullptr;
    docviewtest::AppStringsScope strings_;
    docviewtest::UserRegistryScope registry_;
};

TEST_F(StoredTraceTest, ATraceFileShowsInTheSweepWithItsZoom) {
    RecordingOptions options;
    options.frames = 8000;
    const auto path = docviewtest::WriteTestTrace("stored_trace", options);
    TSweepView* view = Open(path);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(document_->GetData(), nullptr);
    EXPECT_EQ(document_->GetData()->SampleCount(), 8000u);
    EXPECT_STREQ(view->GetViewName(), "Combined Sweep");

    view->SendMessage(WM_COMMAND, clydocvw::CM_ZOOM);
    docviewtest::ProcessEvents();
    TZoomView* zoom = ZoomOf(*document_);
    ASSERT_NE(zoom, nullptr);
    zoom->UpdateWindow();
    // copy() detaches the picture from the back buffer, which the zoom goes on drawing into.
    const QImage atStart = zoom->GetBackBuffer()->copy();
    // Two steps right: the zoom shows another window of the trace.
    view->SendMessage(WM_KEYDOWN, VK_RIGHT);
    // The keys go to the sweep, not to the zoom: the sweep moves the position and the zoom has to
    // follow.
    view->SendMessage(WM_KEYDOWN, VK_RIGHT);
    docviewtest::ProcessEvents();
    view->UpdateWindow();
    zoom->UpdateWindow();
    EXPECT_NE(*zoom->GetBackBuffer(), atStart);
    SaveScreenPng(*frame_->GetClientWindow(), "stored_trace_sweep_and_zoom.png");
    docviewtest::SaveWindowPng(*view, "stored_trace_sweep.png");
    docviewtest::SaveWindowPng(*zoom, "stored_trace_zoom.png");
    EXPECT_STREQ(zoom->GetViewName(), "Zoomed View");
}

TEST_F(StoredTraceTest, AnUnreadableFileGivesAViewWithoutARecording) {
    const auto folder = docviewtest::ScratchFolder("unreadable_trace");
    const auto path = folder / "BROKEN.TRC";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // file is opened.
    std::ofstream(path, std::ios::binary) << "not a recording";
    // Has to exist before Open(), since the error boxes it records may come up during opening.
    win::MessageBoxRecorder boxes;
    TSweepView* view = Open(path);
    ASSERT_NE(view, nullptr);
    view->Invalidate(true);
    view->UpdateWindow();
    // Without a recording the zoom is refused. The key and the copy that follow must then do
    // nothing harmful, and no zoom view may appear.
    EXPECT_FALSE(view->BeginZoom(true));
    view->SendMessage(WM_KEYDOWN, VK_F6);
    view->SendMessage(WM_COMMAND, clydocvw::CM_EDITCOPY);
    EXPECT_EQ(ZoomOf(*document_), nullptr);
    EXPECT_EQ(document_->GetData(), nullptr);
    // The document said so twice, then stopped trying.
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Unable to open data file.");
    EXPECT_EQ(boxes.Boxes()[0].caption, "File read error.");
}

using DamagedRecordingTest = ViewTest;

// Passing mostly means getting through: each case is opened, painted, zoomed where possible and
// painted again, with no check on the picture itself.
TEST_F(DamagedRecordingTest, EmptyOrOvercountedRecordingsNeverCrashTheViews) {
    struct Case {
        const char* name;
        RecordingOptions options;
        unsigned sampleCount; // the header's frame count; 0 keeps the real one
    };
    RecordingOptions noChannels;
    noChannels.jaw = false;
    noChannels.emg = false;
    noChannels.frames = 100;
    RecordingOptions empty;
    empty.frames = 0;
    RecordingOptions overcounted;
    overcounted.frames = 500;
    RecordingOptions pausedPastTheEnd;
    pausedPastTheEnd.frames = 500;
    // 499 is the last frame index of the 500, so the second pause has no frames after it.
    pausedPastTheEnd.pauses = {200, 499};
    const std::vector<Case> cases = {
        {"no channels", noChannels, 0},
        {"no frames", empty, 0},
        {"count beyond the buffer", overcounted, 50000},
        {"pauses", pausedPastTheEnd, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SweepProbe* view = OpenSweep(c.options, 600, 400);
        ASSERT_NE(view, nullptr);
        if (c.sampleCount) {
            // Raised after the view has opened on the real count: the header now claims 50000
            // frames over a buffer of 500. The scale change then makes the view deal with the new
            // count.
            Document().GetData()->SampleCount(c.sampleCount);
            view->VnScaleChanged(0);
        }
        view->Invalidate(true);
        view->UpdateWindow();
        // Either answer is accepted. If the zoom is refused, the steps inside are skipped and the
        // case goes on with the label dialog.
        if (view->BeginZoom(true)) {
            docviewtest::ProcessEvents();
            ZoomProbe* zoom = Zoom(*view);
            ASSERT_NE(zoom, nullptr);
            // Jumps to the end, where an overstated count points furthest past the data, steps
            // back, presses F5 twice and returns to the start.
            for (UINT key : {VK_END, VK_LEFT, VK_F5, VK_F5, VK_HOME}) {
                view->SendMessage(WM_KEYDOWN, key);
            }
            docviewtest::ProcessEvents();
            zoom->SendMessage(WM_COMMAND, clydocvw::CM_HORIZONTALSCALE);
            zoom->Invalidate(true);
            zoom->UpdateWindow();
            zoom->EvRButtonUp(0, OWL::TPoint(200, 100));
            zoom->UpdateWindow();
        }
        // Also runs for recordings without channels or frames, where there is nothing to label.
        view->ShowLabelDialog();
        view->HideLabelDialog();
        view->Invalidate(true);
        view->UpdateWindow();
    }
}

} // namespace
