// The application keeping the trace tab strip in step with the recordings.

#include "app/shell/CALYRAApp.h"

#include "app/shell/TraceTabs.h"
#include "docview/DataDocument.h"
#include "platform/owl/Frame.h"
#include "platform/win/MessageBox.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/docview/core/TestRecordings.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

// A named recording document with the given description.
std::unique_ptr<TDataDocument> Recording(const char* path, const std::string& description,
                                         bool emg = true) {
    auto doc = std::make_unique<TDataDocument>();
    doc->SetDocPath(path);
    docviewtest::RecordingOptions options;
    options.description = description;
    options.emg = emg;
    doc->AttachData(docviewtest::MakeRecording(options).release());
    return doc;
}

bool Shown(const TScrollingTabControl& tabs) {
    return !tabs.GetWidget()->isHidden();
}

TEST(TraceTabOpsTest, TabsFollowTheRecordingsAndTheStripShowsFromTwo) {
    docviewtest::EnsureQtApp();
    shelltest::ProgramEnvironment environment("trace-tabs");
    win::MessageBoxRecorder boxes;
    CALYRAApp app(shelltest::Arguments());
    app.InitInstance();
    ASSERT_NE(app.GetMainWindow(), nullptr);

    // Without a strip nothing happens.
    auto first = Recording("/traces/first.trc", "Open and close");
    app.AddTraceTab(*first);
    app.RemoveTraceTab(*first);

    auto* strip = new TScrollingTabControl(app.GetMainWindow(), 3100, 0, 0, 400, 24);
    strip->Attr.Style &= ~WS_VISIBLE;
    ASSERT_TRUE(strip->Create());
    app.TraceTabs = strip;

    app.EvDocumentCreated(*first);
    EXPECT_EQ(strip->GetCount(), 1);
    EXPECT_FALSE(Shown(*strip));
    EXPECT_EQ(strip->GetText(0), "EMG/EGN:Open and c");
    EXPECT_EQ(strip->GetTip(0), "Open and close");

    auto second = Recording("/traces/second.trc", "", false);
    app.EvDocumentCreated(*second);
    EXPECT_EQ(strip->GetCount(), 2);
    EXPECT_TRUE(Shown(*strip));
    EXPECT_EQ(strip->GetSel(), 1);
    EXPECT_EQ(strip->GetText(1), "EGN");

    // A new description renames the tab in place; the tip holds all of it.
    first->GetData()->Description("Maximum clench, left side");
    app.AddTraceTab(*first);
    EXPECT_EQ(strip->GetCount(), 2);
    EXPECT_EQ(strip->GetText(0), "EMG/EGN:Maximum cl");
    EXPECT_EQ(strip->GetTip(0), "Maximum clench, left side");

    // Unnamed recordings get no tab.
    TDataDocument unnamed;
    app.AddTraceTab(unnamed);
    EXPECT_EQ(strip->GetCount(), 2);

    // Selecting a tab of a recording without views changes nothing else.
    strip->SetSel(0);
    app.CmSelectTraceTab();
    EXPECT_EQ(strip->GetSel(), 0);

    app.EvDocumentClosed(*second);
    EXPECT_EQ(strip->GetCount(), 1);
    EXPECT_FALSE(Shown(*strip));
    EXPECT_EQ(strip->GetData(0), reinterpret_cast<LPARAM>(first.get()));

    app.EvDocumentClosed(*first);
    EXPECT_EQ(strip->GetCount(), 0);
    app.TraceTabs = nullptr;
    EXPECT_EQ(boxes.Count(), 0u);
}

} // namespace
