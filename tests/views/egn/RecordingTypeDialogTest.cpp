// The "EGN Recording Type" dialog: the buttons it starts with, OK refused
// until a type is chosen, and the type it stores.

#include "tests/views/egn/EgnTestSupport.h"

#include "docview/DataDocument.h"
#include "platform/owl/CheckBox.h"
#include "views/egn/EGNViewModule.h"
#include "views/egn/RecordingTypeDialog.h"

#include <gtest/gtest.h>

using namespace egntest;

namespace {

// Plays the user in a modal dialog: a driver callback receives the open dialog, sets its buttons
// and closes it, so the tests need no input. Drive() installs such a callback, runs
// SelectEGNFunction() on the shared document and leaves the outcome in okRefused_, result_ and the
// document itself, which the tests then compare. Installing a driver returns the one before it,
// which is kept in previous_ for TearDown() to put back.
class RecordingTypeDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        docviewtest::EnsureQtApp();
        data_.AttachData(MakeJawRecording(true, false, 20).release());
        // Cleared after attaching, so that a dirty flag seen later can only come from the dialog.
        data_.SetDirty(false);
    }
    void TearDown() override { OWL::SetDialogDriver(previous_); }
    // Runs the dialog: checks `choose` (0: none) and presses OK, then
    // cancels when OK was refused. Returns the button checked at the start.
    int Drive(int choose) {
        int checkedAtStart = 0;
        previous_ = OWL::SetDialogDriver([&, choose](OWL::TDialog& dialog) {
            auto& info = dynamic_cast<TEGNInfoDialog&>(dialog);
            for (int id : {501, 502, 503, 504, 506}) {
                if (info.Button(id)->GetCheck() == BST_CHECKED) {
                    checkedAtStart = id;
                }
            }
            if (choose) {
                for (int id : {501, 502, 503, 504, 506}) {
                    // Unchecks the other four as well, since the dialog may open with a stored
                    // type already checked.
                    info.Button(id)->SetCheck(id == choose ? BST_CHECKED : BST_UNCHECKED);
                }
            }
            dialog.CloseWindow(IDOK);
            // A window that outlives CloseWindow(IDOK) means the dialog refused to close.
            okRefused_ = dialog.IsWindow();
        });
        result_ = SelectEGNFunction(data_);
        OWL::SetDialogDriver(previous_);
        return checkedAtStart;
    }

    TDataDocument data_;
    OWL::TDialogDriver previous_;
    bool okRefused_ = false;
    bool result_ = false;
};

TEST_F(RecordingTypeDialogTest, AnUnsetRecordingRefusesOKUntilATypeIsChosen) {
    EXPECT_EQ(Drive(0), 0);
    EXPECT_TRUE(okRefused_);
    EXPECT_FALSE(result_);
    EXPECT_EQ(data_.GetData()->EGNFunction(), 0);
    EXPECT_FALSE(data_.IsDirty());
}

TEST_F(RecordingTypeDialogTest, EachButtonStoresItsType) {
    struct Case {
        int button;
        EGNFunctionType type;
    } cases[] = {{501, 1}, {502, 2}, {503, 3}, {504, 4}, {506, 5}};
    for (const Case& c : cases) {
        // From the second case on, the document still holds the previous type and is dirty.
        data_.SetDirty(false);
        Drive(c.button);
        EXPECT_TRUE(result_) << c.button;
        EXPECT_FALSE(okRefused_);
        EXPECT_EQ(data_.GetData()->EGNFunction(), c.type);
        EXPECT_TRUE(data_.IsDirty());
        // The next time the dialog opens with that button checked.
        EXPECT_EQ(Drive(c.button), c.button);
    }
}

TEST_F(RecordingTypeDialogTest, TheBufferMapsCodesBothWays) {
    for (EGNFunctionType code = 0; code <= 5; ++code) {
        EXPECT_EQ(EGNFunctionOf(EGNInfoFor(code)), code);
    }
    // An unknown code falls back to 0, the value of an unset recording.
    EXPECT_EQ(EGNFunctionOf(EGNInfoFor(9)), 0);
}

TEST_F(RecordingTypeDialogTest, ADialogLargerThanItsParentSitsAtTheParentsCorner) {
    OWL::TWindow parent(nullptr, "Small");
    parent.Attr.X = 40;
    parent.Attr.Y = 30;
    parent.Attr.W = 60;
    parent.Attr.H = 50;
    ASSERT_TRUE(parent.Create());
    TEGNInfoStruct info;
    OWL::TRect placed;
    previous_ = OWL::SetDialogDriver([&](OWL::TDialog& dialog) {
        // Read inside the driver, while the dialog is still open.
        placed = dialog.GetWindowRect();
        dialog.CloseWindow(IDCANCEL);
    });
    TEGNInfoDialog dialog(&parent, &info, TEGNInfoDialog::DialogId, &clyegnvw::Module());
    dialog.Execute();
    EXPECT_EQ(placed.left, parent.GetWindowRect().left);
    EXPECT_EQ(placed.top, parent.GetWindowRect().top);
    // Confirms the premise: the dialog is wider than its parent, which is 60 wide.
    EXPECT_GT(placed.Width(), 60);
}

} // namespace
