// The key "ZOOM" yields the zoom view's template, through which a sweep
// view of a trace opens its zoom view.

#include "app/shell/ClyDocManager.h"
#include "app/shell/ClyDocTemplate.h"
#include "app/shell/ProgramStrings.h"

#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "docview/SweepView.h"
#include "docview/ZoomView.h"
#include "tests/docview/core/TestRecordings.h"

#include "platform/owl/DocView.h"
#include "platform/owl/Module.h"

#include <gtest/gtest.h>

using namespace OWL;

// Three templates are attached to one manager and looked up by key. A trace is then opened through
// the pattern template, and its sweep view is asked to zoom. The test ties the resulting view back
// to the template registered under "ZOOM".
TEST(ZoomTemplateTest, TheZoomKeyOpensTheZoomViewOfASweepView) {
    docviewtest::EnsureQtApp();
    docviewtest::UserRegistryScope registry;
    TModule program("Calyra", calyra::AddProgramStrings);
    TModule* previousModule = GetClyModule();
    // The module is swapped in before templates and views exist, since the view name checked at
    // the end is a string of this program. The previous module is put back as the last step.
    SetClyModule(&program);

    // Part of the program's registration, in its order.
    TClyDocTemplateT<TDataDocument, TSweepView> combined(
        program.LoadString(calyra::IDS_COMBINED_SWEEP).c_str(), "COMBO", nullptr, nullptr, 0, 0, &program);
    TClyDocTemplateT<TDataDocument, TSweepView> information(
        program.LoadString(calyra::IDS_TRACE_INFORMATION).c_str(), "*.TRC", nullptr, "TRC", 255,
        calyra::kTemplateAutoDeleteSingleView, &program);
    TDocTemplateT<TDataDocument, TZoomView> zoom("Zoom", "ZOOM", nullptr, nullptr, calyra::kTemplateHidden,
                                                  &program);
    {
        // The inner block ends the manager's life while the three templates, which are locals of
        // the test, and the module still exist.
        TClyDocManager manager;
        manager.AttachTemplate(combined);
        manager.AttachTemplate(information);
        manager.AttachTemplate(zoom);
        EXPECT_EQ(manager.MatchKey("ZOOM"), &zoom);
        EXPECT_EQ(manager.MatchKey("COMBO"), &combined);

        const auto path = docviewtest::WriteTestTrace("zoom-key");
        // The path is no literal key, so it is the "*.TRC" pattern that has to match here.
        EXPECT_EQ(manager.MatchKey(path.c_str()), &information);
        TDocument* doc = manager.CreateDoc(manager.MatchKey(path.c_str()), path.c_str());
        ASSERT_NE(doc, nullptr);
        auto* trace = dynamic_cast<TDataDocument*>(doc);
        ASSERT_NE(trace, nullptr);
        auto* sweep = dynamic_cast<TSweepView*>(doc->GetViewList());
        ASSERT_NE(sweep, nullptr);
        EXPECT_EQ(manager.MatchKey(path.c_str()), nullptr); // that path is open now

        ASSERT_TRUE(sweep->BeginZoom(false));
        TZoomView* zoomView = nullptr;
        // The zoom view joins the same document's view list. The walk looks at the whole list, so
        // the test doesn't depend on where the new view is inserted.
        for (TView* view = doc->GetViewList(); view; view = doc->NextView(view)) {
            if (auto* z = dynamic_cast<TZoomView*>(view)) {
                zoomView = z;
            }
        }
        ASSERT_NE(zoomView, nullptr);
        // The template returns the view itself when the view is of its class, which links the
        // opened view to the "ZOOM" entry.
        EXPECT_EQ(zoom.IsMyKindOfView(*zoomView), zoomView);
        EXPECT_STREQ(zoomView->GetViewName(), "Zoomed View"); // string 1086 of the program
    }
    SetClyModule(previousModule);
}
