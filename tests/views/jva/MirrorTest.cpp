// The mirror display of the zoom view and the mirror question's dialog.

#include "views/jva/JVAZoomView.h"
#include "views/jva/MirrorDialog.h"
#include "views/jva/MirrorSweepGraph.h"

#include "tests/views/jva/ZoomTestSupport.h"

#include "views/jva/JVAViewModule.h"

#include "docview/DataChannel.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "platform/help/Help.h"
#include "platform/owl/CheckBox.h"
#include "platform/win/Resources.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <algorithm>

namespace {

using jvazoomtest::Burst;
using jvazoomtest::JVARecordingOptions;

// ---------------------------------------------------------------------------
// The dialog

class MirrorDialogTest : public ::testing::Test {
protected:
    void SetUp() override { docviewtest::EnsureQtApp(); }
    // Puts the driver back even when a test ends early; after a normal run this repeats the same
    // assignment without effect.
    void TearDown() override { OWL::SetDialogDriver(previous_); }

    // Runs the dialog with `buffer`, checks the given buttons, presses OK
    // and, when OK was refused, Cancel. Returns the dialog's result.
    int Drive(OWL::TWindow* parent, TMirrorTransferBuffer& buffer,
              std::initializer_list<int> check) {
        // The driver runs inside Execute below, so the captured references are still alive.
        // Copying the initializer_list does not copy its elements, but the caller's array outlives
        // this call.
        previous_ = OWL::SetDialogDriver([&, check](OWL::TDialog& dialog) {
            auto& mirror = dynamic_cast<TMirrorDialog&>(dialog);
            // Read before any click, so these two flags show what the dialog took over from the
            // buffer.
            startNo_ = mirror.Button(TMirrorDialog::NoId)->GetCheck() == BST_CHECKED;
            startLeft_ = mirror.Button(TMirrorDialog::LeftId)->GetCheck() == BST_CHECKED;
            for (const int id : check) {
                // A click, unlike setting the check mark directly, lets the buttons of a group
                // react to each other: choosing Yes also clears No.
                mirror.Button(id)->Click();
            }
            // Taken while the window exists; this also makes the position available whether or not
            // OK is accepted.
            placed_ = dialog.GetWindowRect();
            dialog.CloseWindow(IDOK);
            // A refused OK leaves the window in place, and that is how the refusal is recognised.
            okRefused_ = dialog.IsWindow();
            if (okRefused_) {
                // Without this the refused dialog would stay open and Execute would not return.
                dialog.CloseWindow(IDCANCEL);
            }
        });
        TMirrorDialog dialog(parent, &buffer);
        const int result = dialog.Execute();
        OWL::SetDialogDriver(previous_);
        return result;
    }

    OWL::TDialogDriver previous_;
    // The driver stores its findings in these members, so they describe the latest Drive call and
    // can be checked after the dialog is gone.
    bool okRefused_ = false;
    bool startNo_ = false;
    bool startLeft_ = false;
    OWL::TRect placed_;
};

TEST_F(MirrorDialogTest, OKWaitsForACompleteAnswer) {
    struct Case {
        std::initializer_list<int> check;
        bool closes;
        TMirrorTransferBuffer result;
    } cases[] = {
        {{}, true, {1, 0, 1, 0}},                     // No as given
        {{TMirrorDialog::YesId}, true, {0, 1, 1, 0}}, // Yes with the preset side
        {{TMirrorDialog::YesId, TMirrorDialog::RightId}, true, {0, 1, 0, 1}},
        {{TMirrorDialog::NoId, TMirrorDialog::RightId},
         true,
         {1, 0, 0, 1}}, // No with a side closes
    };
    for (const Case& c : cases) {
        // The order is No, Yes, Left, Right. Starting from No with Left preset, clicks on Yes and
        // Right must turn {1, 0, 1, 0} into {0, 1, 0, 1}, one change in each pair.
        TMirrorTransferBuffer buffer{1, 0, 1, 0};
        const int result = Drive(nullptr, buffer, c.check);
        EXPECT_TRUE(startNo_);
        EXPECT_TRUE(startLeft_);
        EXPECT_EQ(okRefused_, !c.closes);
        if (c.closes) {
            EXPECT_EQ(result, IDOK);
            EXPECT_EQ(buffer.No, c.result.No);
            EXPECT_EQ(buffer.Yes, c.result.Yes);
            EXPECT_EQ(buffer.Left, c.result.Left);
            EXPECT_EQ(buffer.Right, c.result.Right);
        }
    }
}

TEST_F(MirrorDialogTest, YesWithoutASideKeepsTheDialogOpen) {
    // With neither side preset, the click on Yes leads to {0, 1, 0, 0}, which is incomplete. The
    // IDCANCEL expected below comes from Drive's second attempt to close.
    TMirrorTransferBuffer buffer{1, 0, 0, 0};
    EXPECT_EQ(Drive(nullptr, buffer, {TMirrorDialog::YesId}), IDCANCEL);
    EXPECT_TRUE(okRefused_);
    // No is complete with or without a side, Yes needs a side, and an answer with neither No nor
    // Yes is incomplete.
    const std::pair<TMirrorTransferBuffer, bool> answers[] = {
        {{1, 0, 0, 0}, true}, {{0, 1, 0, 0}, false}, {{0, 1, 1, 0}, true},
        {{0, 1, 0, 1}, true}, {{0, 0, 0, 0}, false}, {{1, 0, 0, 1}, true},
    };
    for (const auto& [answer, complete] : answers) {
        EXPECT_EQ(TMirrorDialog::IsComplete(answer), complete);
    }
}

TEST_F(MirrorDialogTest, TheDialogSitsAtTheParentsLeftEdgeHalfWayDown) {
    // The parent is made tall so that half way down differs clearly from its top edge. With an
    // outer top of 30 and a height of 800, a dialog 200 high would belong at 30 + (800 - 200) / 2
    // = 330.
    OWL::TWindow parent(nullptr, "Tall");
    parent.Attr.X = 40;
    parent.Attr.Y = 30;
    parent.Attr.W = 700;
    parent.Attr.H = 800;
    ASSERT_TRUE(parent.Create());
    TMirrorTransferBuffer buffer;
    // The answer does not matter here, since Drive notes the position before it tries to close the
    // dialog.
    Drive(&parent, buffer, {});
    const OWL::TRect outer = parent.GetWindowRect();
    EXPECT_EQ(placed_.left, outer.left);
    EXPECT_EQ(placed_.top, outer.top + (outer.Height() - placed_.Height()) / 2);
}

TEST_F(MirrorDialogTest, HelpShowsTheDialogsTopicAndTheDialogAsksBothQuestions) {
    HelpRecorder help;
    previous_ = OWL::SetDialogDriver([](OWL::TDialog& dialog) {
        docviewtest::SavePngIn("jva", dialog.GetWidget()->grab().toImage(), "mirror-dialog.png");
        // Sends the command that a press of the Help button produces. Help does not end the
        // dialog, so it has to be cancelled afterwards.
        dialog.SendMessage(WM_COMMAND, TMirrorDialog::HelpId);
        dialog.CloseWindow(IDCANCEL);
    });
    TMirrorTransferBuffer buffer;
    TMirrorDialog dialog(nullptr, &buffer);
    EXPECT_EQ(dialog.Execute(), IDCANCEL);
    OWL::SetDialogDriver(previous_);
    ASSERT_EQ(help.Requests().size(), 1u);
    EXPECT_EQ(help.Requests()[0].Command, HH_HELP_CONTEXT);
    EXPECT_EQ(help.Requests()[0].Data, 1750u);
    const win::DialogTemplate* resource =
        clyjvavw::Module().GetResources().FindDialog(TMirrorDialog::DialogId);
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(resource->caption, "Lateral (Mirror) Vibration");
    std::vector<std::string> texts;
    // The texts are collected from the dialog resource and compared whole but in any order. The
    // ampersands count too, so a lost access key fails the test.
    for (const win::DialogItemTemplate& item : resource->items) {
        texts.push_back(item.text);
    }
    for (const char* text :
         {"Is there a mirror image vibration?", "If Yes, which side appears to be the originator?",
          "&No", "&Yes", "&Left", "&Right", "&OK", "&Cancel", "Help"}) {
        EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << text;
    }
}

// ---------------------------------------------------------------------------
// The mirror display

class ZoomAccess : public TJVAZoomView {
public:
    using TJVAZoomView::TJVAZoomView;
    using TSweepView::GridOn;
};

class MirrorDisplayTest : public jvazoomtest::JVAViewTest {
protected:
    ZoomAccess* OpenZoom(const JVARecordingOptions& options, unsigned first, unsigned width) {
        TDataDocument& document = OpenDocument(options);
        auto* view = new ZoomAccess(document);
        ShowView(*view, "Zoom", 900, 500);
        // The mirrored trace is drawn in the grid colour, so grid lines would be mistaken for it
        // when pixels are counted.
        view->GridOn = false;
        TSweepView::TZoomRequest request{first, width};
        // SendMessage returns after the message has been handled, so a pointer to the local
        // request is enough.
        view->SendMessage(clydocvw::WM_MOVEZOOM, 0, reinterpret_cast<LPARAM>(&request));
        Repaint(*view);
        return view;
    }
    // Rows (logical y) of pixels of colour c in column x, within `reach`
    // of the baseline y0, without the baseline's own three rows.
    // With `other`, the pixels of any colour but c.
    static std::vector<int> RowsOf(const OWL::TWindow& view, OWL::TColor c, int x, int y0,
                                   int reach, bool other = false) {
        std::vector<int> rows;
        for (int y = y0 - reach; y <= y0 + reach; ++y) {
            // The comparison with `other` flips the colour test: false keeps pixels equal to c,
            // true keeps the rest. With y0 = 100 and reach = 20 the rows looked at are 80 to 98
            // and 102 to 120, and the result is in ascending order.
            if (std::abs(y - y0) > 1 && (LogicalPixel(view, x, y) == c) != other) {
                rows.push_back(y);
            }
        }
        return rows;
    }
};

TEST_F(MirrorDisplayTest, MirrorModeDrawsTheOtherJointInvertedOverTheOriginator) {
    JVARecordingOptions options;
    // A right-joint (channel 8) burst only; the left joint (11) is quiet.
    options.bursts = {Burst{8, 1000, 400, 100.0, 0.1, false}};
    ZoomAccess* view = OpenZoom(options, 1000, 400);
    TSweepGraph* graph = view->GetGraph();
    ASSERT_NE(graph, nullptr);
    TDataChannel* left = graph->GetDataChannel(11);
    TDataChannel* right = graph->GetDataChannel(8);
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    // The baselines are kept as plain numbers because switching mirror mode changes the view's
    // graph; the graph and channel pointers fetched above are not used after the switch.
    const int leftY = left->Origin().y;
    const int rightY = right->Origin().y;
    // Less than half the distance between the baselines, so the two searches cannot overlap:
    // baselines 200 apart give 98 rows on either side.
    const int reach = std::abs(leftY - rightY) / 2 - 2;
    // The burst's first positive peak (a quarter period: 10 frames).
    const int x = static_cast<int>(view->CursorPositionFromSample(10));
    const OWL::TColor grid = GetGridColor();
    const OWL::TColor background = GetBackgroundColor();
    jvazoomtest::SaveJVAPng(*view, "zoom-normal.png");
    const std::vector<int> rightRows = RowsOf(*view, background, x, rightY, reach, true);
    ASSERT_FALSE(rightRows.empty());
    // The rows ascend, so if the first one is greater than the baseline, all of them are.
    const bool rightAbove = rightRows.front() > rightY;
    // The quiet left joint shows nothing in the grid colour yet, so whatever appears there later
    // comes from mirror mode.
    EXPECT_TRUE(RowsOf(*view, grid, x, leftY, reach).empty());

    // The originator, whose band receives the overlay, comes first and the joint to be inverted
    // second.
    view->EnterMirrorMode(11, 8);
    Repaint(*view);
    ASSERT_TRUE(view->InMirrorMode());
    ASSERT_NE(dynamic_cast<TMirrorSweepGraph*>(view->GetGraph()), nullptr);
    const std::vector<int> mirrored = RowsOf(*view, grid, x, leftY, reach);
    ASSERT_FALSE(mirrored.empty());
    // The mirrored trace swings to the other side of the left baseline.
    for (const int y : mirrored) {
        EXPECT_EQ(y > leftY, !rightAbove) << y;
    }
    // And the right joint is still drawn in its own band.
    EXPECT_FALSE(RowsOf(*view, background, x, rightY, reach, true).empty());
    jvazoomtest::SaveJVAPng(*view, "zoom-mirror.png");

    // Leaving has to bring back an ordinary graph and also clear the overlay from the left band.
    view->LeaveMirrorMode();
    Repaint(*view);
    EXPECT_FALSE(view->InMirrorMode());
    EXPECT_EQ(dynamic_cast<TMirrorSweepGraph*>(view->GetGraph()), nullptr);
    EXPECT_TRUE(RowsOf(*view, grid, x, leftY, reach).empty());
}

TEST_F(MirrorDisplayTest, ScalingToTheVibrationFitsTheLargestSwingIntoAThirdOfTheBand) {
    JVARecordingOptions options;
    options.bursts = {Burst{11, 1000, 400, 100.0, 0.4, false}};
    ZoomAccess* view = OpenZoom(options, 1000, 400);
    view->EnterMirrorMode(11, 8);
    Repaint(*view);
    auto* graph = dynamic_cast<TMirrorSweepGraph*>(view->GetGraph());
    ASSERT_NE(graph, nullptr);
    view->ScaleToVibration();
    TDataChannel* left = graph->GetDataChannel(11);
    const double band = std::abs(left->Extent().y - left->Origin().y);
    // The burst's amplitude is a fraction of 65535, so 0.4 makes a swing of 26214. For a band of
    // 90 logical units the expected scale is 30 / 26214.
    const double swing = 0.4 * 65535.0;
    EXPECT_NEAR(left->VerticalScale(), band / 3.0 / swing, band / 3.0 / swing * 0.01);
    // Both joints get the same scale although only the left one vibrates, so their swings stay
    // comparable.
    EXPECT_DOUBLE_EQ(graph->GetDataChannel(8)->VerticalScale(), left->VerticalScale());
    // The mirrored channel keeps its inversion.
    TDataChannel* mirrored = graph->GetMirrorDataSet()->GetDataChannelFromChannelNumber(8);
    // The inversion is a negative scale of equal size, so a rescale that lost the sign would draw
    // the overlay upright.
    EXPECT_DOUBLE_EQ(mirrored->VerticalScale(), -left->VerticalScale());
    Repaint(*view);
    jvazoomtest::SaveJVAPng(*view, "zoom-mirror-scaled.png");
}

TEST_F(MirrorDisplayTest, ASmallVibrationLeavesTheScaleAlone) {
    JVARecordingOptions options;
    // The amplitude 0.1 gives a swing of 6553.5, a quarter of the one in the test above. Such a
    // swing must not be enlarged to fill a third of the band.
    options.bursts = {Burst{11, 1000, 400, 100.0, 0.1, false}};
    ZoomAccess* view = OpenZoom(options, 1000, 400);
    const double before = view->GetGraph()->GetDataChannel(11)->VerticalScale();
    view->ScaleToVibration();
    EXPECT_DOUBLE_EQ(view->GetGraph()->GetDataChannel(11)->VerticalScale(), before);
}

} // namespace
