// The "Functional EMG Type" dialog driven as a user would: the button of
// the recording's function preselected, OK refused without a choice, the
// choice stored in the recording, cancelling changing nothing.

#include "views/emg/EMGInfoDialog.h"

#include "docview/DataDocument.h"
#include "platform/owl/CheckBox.h"
#include "tests/docview/core/TestRecordings.h"
#include "tests/views/emg/EmgTestRecordings.h"
#include "views/emg/EMGViewModule.h"

#include <gtest/gtest.h>

namespace {

// Puts a driver callback in the user's place: it receives the running dialog, works its buttons
// and closes it, so the modal call returns by itself. Drive runs SelectEMGFunction on a fresh
// recording under such a driver, restores the former one and returns an Outcome for the table to
// compare. The placement test executes the dialog directly and has its driver note the window's
// rectangle.
constexpr int kIds[] = {TEMGInfoDialog::ClenchId, TEMGInfoDialog::SwallowId,
                        TEMGInfoDialog::OtherId};

class EMGInfoDialogTest : public ::testing::Test {
protected:
    void SetUp() override { docviewtest::EnsureQtApp(); }
    void TearDown() override { OWL::SetDialogDriver(previous_); }

    // The driver fills the first two fields while the dialog is open; the others are read after it
    // has closed. CheckedAtStart stays 0 when no button was preselected.
    struct Outcome {
        int CheckedAtStart = 0;
        bool OkRefused = false;
        bool Result = false;
        EMGFunctionType Function = 0;
        bool Dirty = false;
    };
    // A recording of function `start`; the user checks `choose` (0: none)
    // and presses OK, or cancels when `cancel`; a refused OK is cancelled.
    Outcome Drive(EMGFunctionType start, int choose, bool cancel) {
        TDataDocument data;
        auto recording = emgtest::MakeEmgRecording(emgtest::StandardMuscles(), 10, 1000,
                                                   [](int, unsigned) { return 0; });
        recording->EMGFunction(start);
        data.AttachData(recording.release());
        // Cleared after attaching, so that a dirty document at the end can only come from the
        // dialog.
        data.SetDirty(false);
        Outcome outcome;
        previous_ = OWL::SetDialogDriver([&](OWL::TDialog& dialog) {
            // Throws std::bad_cast if another kind of dialog opens.
            auto& info = dynamic_cast<TEMGInfoDialog&>(dialog);
            for (int id : kIds)
                if (info.Button(id)->GetCheck() == BST_CHECKED)
                    outcome.CheckedAtStart = id;
            if (cancel) {
                dialog.CloseWindow(IDCANCEL);
                return;
            }
            // Each button is set explicitly, leaving exactly one checked whatever was preselected.
            // With 0 the preselection stands.
            if (choose)
                for (int id : kIds)
                    info.Button(id)->SetCheck(id == choose ? BST_CHECKED : BST_UNCHECKED);
            dialog.CloseWindow(IDOK);
            // A dialog that still has its window after IDOK has refused it, and must then be
            // cancelled or the modal call would not return.
            outcome.OkRefused = dialog.IsWindow();
            if (outcome.OkRefused)
                dialog.CloseWindow(IDCANCEL);
        });
        outcome.Result = SelectEMGFunction(data);
        OWL::SetDialogDriver(previous_);
        outcome.Function = data.GetData()->EMGFunction();
        outcome.Dirty = data.IsDirty();
        return outcome;
    }
    OWL::TDialogDriver previous_;
};

TEST_F(EMGInfoDialogTest, ChoicesByTable) {
    // Buttons 501, 502 and 503 store the functions 1, 2 and 3. Code 9 matches no button and starts
    // unchecked, like 0. Confirming an unchanged choice still marks the document dirty.
    struct Case {
        const char* name;
        EMGFunctionType start;
        int choose;
        bool cancel;
        int checkedAtStart;
        bool okRefused, result;
        EMGFunctionType function;
        bool dirty;
    } cases[] = {
        {"unset, no choice", 0, 0, false, 0, true, false, 0, false},
        {"unset, clench", 0, 501, false, 0, false, true, 1, true},
        {"clench to swallow", 1, 502, false, 501, false, true, 2, true},
        {"other kept", 3, 0, false, 503, false, true, 3, true},
        {"cancelled", 2, 501, true, 502, false, false, 2, false},
        {"unknown code", 9, 503, false, 0, false, true, 3, true},
    };
    for (const Case& c : cases) {
        Outcome o = Drive(c.start, c.choose, c.cancel);
        EXPECT_EQ(o.CheckedAtStart, c.checkedAtStart) << c.name;
        EXPECT_EQ(o.OkRefused, c.okRefused) << c.name;
        EXPECT_EQ(o.Result, c.result) << c.name;
        EXPECT_EQ(o.Function, c.function) << c.name;
        EXPECT_EQ(o.Dirty, c.dirty) << c.name;
    }
}

TEST_F(EMGInfoDialogTest, CentredOverItsParentOrAtItsCorner) {
    // One parent is narrower than the dialog, the other is meant to be larger.
    for (int size : {60, 900}) {
        OWL::TWindow parent(nullptr, "Parent");
        parent.Attr.X = 40;
        parent.Attr.Y = 30;
        parent.Attr.W = size;
        parent.Attr.H = size;
        ASSERT_TRUE(parent.Create());
        TEMGInfoStruct info;
        OWL::TRect placed;
        previous_ = OWL::SetDialogDriver([&](OWL::TDialog& dialog) {
            placed = dialog.GetWindowRect();
            dialog.CloseWindow(IDCANCEL);
        });
        TEMGInfoDialog dialog(&parent, &info, clyemgvw::kEMGInfoDialog, &clyemgvw::Module());
        dialog.Execute();
        const OWL::TRect p = parent.GetWindowRect();
        // The width alone decides between corner and centre. A dialog 300 wide over a parent of
        // 900 would start (900 - 300) / 2 = 300 pixels from its left edge.
        if (size < placed.Width()) {
            EXPECT_EQ(placed.left, p.left);
            EXPECT_EQ(placed.top, p.top);
        } else {
            EXPECT_EQ(placed.left, p.left + (p.Width() - placed.Width()) / 2);
            EXPECT_EQ(placed.top, p.top + (p.Height() - placed.Height()) / 2);
        }
    }
}

} // namespace
