// The ZQV marker list: its lines, the removal of deleted markers, and the
// dialog run from the X-Y view's command with a driver in place of the user.

#include "tests/docview/views/ViewTestSteps.h"
#include "tests/docview/views/ViewTestSupport.h"
#include "tests/views/egn/EgnTestSupport.h"

#include "platform/owl/Controls.h"
#include "platform/owl/Dialog.h"
#include "platform/owl/ListBox.h"
#include "views/egn/EGNViewModule.h"
#include "views/egn/XYGraph.h"
#include "views/egn/XYView.h"
#include "views/egn/ZQVMarkerDialog.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using viewtest::TraceDocument;
using namespace clyegnvw;

// A recording with `markers` ZQV markers of `channels` EMG levels; marker k
// has levels 10 k + i.
std::unique_ptr<RawDataFile> WithMarkers(int markers, int channels) {
    // The EMG option is switched on because the markers hold EMG levels.
    auto options = egntest::JawOptions(1000);
    options.emg = true;
    auto recording = docviewtest::MakeRecording(options);
    for (int k = 0; k < markers; ++k) {
        short position[3] = {static_cast<short>(100 * k), 0, 0};
        // All eight levels are filled whatever `channels` is, and the count passed below says how
        // many belong to the marker. Marker k = 3 with two channels has 30 and 31, so its first
        // level alone identifies it after others are removed.
        float levels[8] = {};
        for (int i = 0; i < 8; ++i) {
            levels[i] = static_cast<float>(10 * k + i);
        }
        recording->SaveZQVEMGPosition(static_cast<short>(k), position, levels, channels);
    }
    return recording;
}

TEST(ZQVMarkerListTest, LinesNumberTheMarkersAndListTheirLevels) {
    docviewtest::EnsureQtApp();
    auto recording = WithMarkers(2, 2);
    const std::vector<std::string> lines = ZQVMarkerLines(*recording);
    ASSERT_EQ(lines.size(), 2u);
    // Numbers start at 1 while the markers count from 0. Each level has one decimal and is
    // right-aligned, so 10.0 takes one leading space fewer than 0.0 and the columns stay in line.
    EXPECT_EQ(lines[0], "1        0.0        1.0 ");
    EXPECT_EQ(lines[1], "2       10.0       11.0 ");
    const std::string labels[2] = {"LTA", "RTA"};
    // Each label is right-aligned in six columns and followed by a space. With no channels the
    // heading is empty.
    EXPECT_EQ(ZQVHeading(labels, 2), "   LTA    RTA ");
    // Without EMG channels a line is the marker number alone.
    auto bare = WithMarkers(1, 0);
    EXPECT_EQ(ZQVMarkerLines(*bare), std::vector<std::string>{"1 "});
    EXPECT_EQ(ZQVHeading(labels, 0), "");
}

TEST(ZQVMarkerListTest, DeletedMarkersLeaveTheRecordingHighestFirst) {
    docviewtest::EnsureQtApp();
    auto recording = WithMarkers(5, 2);
    std::vector<std::string> lines = ZQVMarkerLines(*recording);
    // Lines 2 and 3 deleted: markers 1, 4 and 5 stay, renumbered 1 to 3.
    const std::vector<std::string> kept = {lines[0], lines[3], lines[4]};
    // Only the old count and the surviving lines are passed, so the text of the lines has to tell
    // which markers are gone. They must therefore keep their original numbers, here 1, 4 and 5.
    EXPECT_TRUE(RemoveDeletedZQVMarkers(*recording, 5, kept));
    ASSERT_EQ(recording->GetNumZQVPositions(), 3);
    EXPECT_FLOAT_EQ(recording->GetZQVEMGLevels(0)[0], 0.0f);
    // Level 30 shows that indices 1 and 2 went. Removing index 1 first would shift the rest down,
    // and index 2 would then take the marker with level 30 instead of the one with 20.
    EXPECT_FLOAT_EQ(recording->GetZQVEMGLevels(1)[0], 30.0f);
    EXPECT_FLOAT_EQ(recording->GetZQVEMGLevels(2)[0], 40.0f);
    // Every line deleted: every marker goes.
    EXPECT_TRUE(RemoveDeletedZQVMarkers(*recording, 3, {}));
    EXPECT_EQ(recording->GetNumZQVPositions(), 0);
}

class ZQVMarkerViewTest : public viewtest::ViewTest {
protected:
    void SetUp() override {
        viewtest::ViewTest::SetUp();
        app_->GetDocManager()->AttachTemplate(xyTemplate_);
    }

    // The repaint makes the view build its graph, which the tests need in order to see whether the
    // dialog's outcome discards it. A null view is returned for the caller to check.
    TXYView* Open(std::unique_ptr<RawDataFile> recording) {
        document_ = TraceDocument(std::move(recording), xyTemplate_);
        auto* view =
            dynamic_cast<TXYView*>(app_->GetDocManager()->CreateView(*document_, &xyTemplate_));
        if (view) {
            SizeClient(*view, 900, 600);
            Repaint(*view);
        }
        return view;
    }

    // Runs the view's marker list with `drive` in place of the user.
    static void Run(TXYView& view, const std::function<void(TZQVMarkerDialog&)>& drive) {
        // The driver is called while the dialog is open. The cast to a reference throws if the
        // command opens any other kind of dialog.
        const OWL::TDialogDriver previous = OWL::SetDialogDriver(
            [&](OWL::TDialog& d) { drive(dynamic_cast<TZQVMarkerDialog&>(d)); });
        view.CmZQVMarkers();
        // The driver is global, so the previous one is put back for dialogs opened later.
        OWL::SetDialogDriver(previous);
    }

    using XYTemplate = OWL::TDocTemplateT<TDataDocument, TXYView>;
    XYTemplate xyTemplate_{"X-Y", "XY", nullptr, nullptr, 0};
};

TEST_F(ZQVMarkerViewTest, OkAfterDeletingLinesRemovesThoseMarkers) {
    TXYView* view = Open(WithMarkers(5, 2));
    ASSERT_NE(view, nullptr);
    std::string caption;
    std::string heading;
    Run(*view, [&](TZQVMarkerDialog& dialog) {
        caption = dialog.GetCaption();
        // If the control is missing, the heading stays empty and the comparison after the dialog
        // fails.
        if (auto* text = dynamic_cast<OWL::TStatic*>(dialog.GetDlgItemWindow(kZQVHeadingId))) {
            heading = text->GetText();
        }
        ASSERT_EQ(dialog.GetList()->GetCount(), 5);
        EXPECT_TRUE(dialog.DeleteAllowed());
        dialog.GetList()->SetSelIndex(1);
        dialog.CmDelete();
        dialog.GetList()->SetSelIndex(1);
        dialog.CmDelete();
        dialog.CloseWindow(IDOK);
    });
    EXPECT_EQ(caption, "Marked Muscle Levels");
    EXPECT_EQ(heading, "   LTA    RTA ");
    RawDataFile* data = document_->GetData();
    ASSERT_EQ(data->GetNumZQVPositions(), 3);
    // Old marker 4, whose levels start at 30, is now the second one.
    EXPECT_FLOAT_EQ(data->GetZQVEMGLevels(1)[0], 30.0f);
    EXPECT_TRUE(document_->IsDirty());
    EXPECT_EQ(view->GetGraph(), nullptr); // rebuilt at the next paint
}

TEST_F(ZQVMarkerViewTest, CancelKeepsEveryMarker) {
    TXYView* view = Open(WithMarkers(3, 2));
    ASSERT_NE(view, nullptr);
    Run(*view, [](TZQVMarkerDialog& dialog) {
        dialog.GetList()->SetSelIndex(0);
        dialog.CmDelete();
        // The line leaves the dialog's list at once, but the recording is changed only by OK, so
        // Cancel leaves all three markers, a clean document and the graph as it was.
        EXPECT_EQ(dialog.GetList()->GetCount(), 2);
        dialog.CloseWindow(IDCANCEL);
    });
    EXPECT_EQ(document_->GetData()->GetNumZQVPositions(), 3);
    EXPECT_FALSE(document_->IsDirty());
    EXPECT_NE(view->GetGraph(), nullptr);
}

TEST(ZQVMarkerDialogTest, WithoutDeletingTheListCanOnlyBeRead) {
    docviewtest::EnsureQtApp();
    OWL::TListBoxData list;
    list.AddString("1 ");
    list.AddString("2 ");
    TZQVMarkerTransfer transfer;
    // The transfer holds only a pointer, so the list must outlive the dialog.
    transfer.List = &list;
    // The final false forbids deleting.
    TZQVMarkerDialog dialog(nullptr, &transfer, 2, false);
    const OWL::TDialogDriver previous = OWL::SetDialogDriver([](OWL::TDialog& d) {
        auto& markers = dynamic_cast<TZQVMarkerDialog&>(d);
        // A line is selected first, so that the unchanged count comes from the ban and not from an
        // empty selection.
        markers.GetList()->SetSelIndex(0);
        markers.CmDelete();
        EXPECT_EQ(markers.GetList()->GetCount(), 2);
        d.CloseWindow(IDOK);
    });
    EXPECT_EQ(dialog.Execute(), IDOK);
    OWL::SetDialogDriver(previous);
    // Closing with OK must also hand back both strings unchanged.
    EXPECT_EQ(list.GetStrings().size(), 2u);
}

} // namespace
