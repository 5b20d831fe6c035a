// A stored EMG trace opened through the program's own template registry
// and document manager: it shows in the EMG sweep view, whose zoom opens
// the EMG zoomed view by its key.

#include "app/shell/ClyDocManager.h"
#include "app/shell/ProgramStrings.h"
#include "app/shell/TemplateRegistry.h"

#include "docview/DataDocument.h"
#include "docview/DocViewModule.h"
#include "platform/owl/Application.h"
#include "platform/owl/Dialog.h"
#include "platform/owl/Frame.h"
#include "tests/docview/core/TestRecordings.h"
#include "views/emg/EMGSweepView.h"
#include "views/emg/EMGZoomView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(EMGTraceOpeningTest, AStoredEMGTraceOpensInTheEMGSweepWithItsZoom) {
    docviewtest::EnsureQtApp();
    docviewtest::UserRegistryScope registry;
    docviewtest::AppStringsScope strings;
    auto app = std::make_unique<OWL::TApplication>("Calyra");
    calyra::AddProgramStrings(app->GetResources());
    auto* frame = new OWL::TMDIFrame("Calyra", 0);
    frame->Attr.W = 1400;
    frame->Attr.H = 1000;
    app->SetMainWindow(frame);
    calyra::TTemplateList templates;
    calyra::RegisterDocumentTemplates(templates, *app, false);
    app->SetDocManager(new TClyDocManager(TClyDocManager::kModeMDI, app.get()));
    templates.AttachTo(*app->GetDocManager());
    ASSERT_TRUE(frame->Create());

    docviewtest::RecordingOptions options;
    options.frames = 6000;
    const auto path = docviewtest::WriteTestTrace("emg_trace", options);
    auto& manager = static_cast<TClyDocManager&>(*app->GetDocManager());
    // The EMG sweep, asked for by its view kind as the program asks for it
    // when it opens a stored EMG analysis (the joint-vibration sweep comes
    // first among the "*.TRC" templates).
    OWL::TDocTemplate* tpl = manager.FindTraceTemplate(*docviewtest::MakeRecording(options),
                                                       TClyDocManager::kViewEMGSweep);
    ASSERT_NE(tpl, nullptr);
    EXPECT_STREQ(tpl->GetDescription(), "Muscles (EMG Sweep)");
    OWL::TDocument* doc = manager.CreateDoc(tpl, path.string().c_str());
    ASSERT_NE(doc, nullptr);
    docviewtest::ProcessEvents();
    auto* sweep = dynamic_cast<TEMGSweepView*>(doc->GetViewList());
    ASSERT_NE(sweep, nullptr);
    EXPECT_STREQ(sweep->GetViewName(), "EMG Sweep");
    EXPECT_STREQ(doc->GetTemplate()->GetDescription(), "Muscles (EMG Sweep)");

    // The generated recording's gains are low and its EMG function is not
    // set: the zoom asks for it first ("Functional EMG Type").
    std::vector<std::string> asked;
    auto previous = OWL::SetDialogDriver([&](OWL::TDialog& dialog) {
        asked.push_back(dialog.GetCaption());
        dialog.CloseWindow(IDCANCEL);
    });
    sweep->SendMessage(WM_COMMAND, clydocvw::CM_ZOOM);
    docviewtest::ProcessEvents();
    OWL::SetDialogDriver(previous);
    EXPECT_EQ(asked, (std::vector<std::string>{"Functional EMG Type"}));
    TEMGZoomView* zoom = nullptr;
    for (OWL::TView* view = doc->GetViewList(); view; view = doc->NextView(view))
        zoom = zoom ? zoom : dynamic_cast<TEMGZoomView*>(view);
    ASSERT_NE(zoom, nullptr);
    EXPECT_NE(zoom->GetSummaryDocument(), nullptr);
    EXPECT_STREQ(zoom->GetViewName(), "Zoomed View");

    for (OWL::TDocument* open : std::vector<OWL::TDocument*>(manager.GetDocList())) {
        open->SetDirty(false);
        delete open;
    }
    app.reset();
    docviewtest::ProcessEvents();
}

} // namespace
