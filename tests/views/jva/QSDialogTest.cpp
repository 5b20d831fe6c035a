// The quick-scan measurements dialog: which numbers let it close, what it
// writes back, and Enter moving through its controls.

#include "views/jva/QSDialog.h"

#include "views/jva/JVAViewModule.h"

#include "platform/owl/CheckBox.h"
#include "platform/owl/Controls.h"
#include "platform/owl/Validators.h"
#include "platform/owl/Window.h"
#include "platform/win/Focus.h"
#include "platform/win/MessageBox.h"
#include "tests/docview/core/TestRecordings.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <cstring>
#include <functional>
#include <string>

namespace {

class Parent : public OWL::TWindow {
public:
    Parent() : OWL::TWindow(nullptr, "Main") {
        SetModule(&clyjvavw::Module());
        Attr.W = 300;
        Attr.H = 200;
        // Attr holds the creation attributes, so the size has to be set before Create.
        Create();
    }
};

// Execute runs the dialog modally, and the driver stands in for the user: `drive` gets the dialog
// and works its controls. The cast is unchecked, so only a TQSDialog may be run through here.
int RunDialog(OWL::TDialog& dialog, const std::function<void(TQSDialog&)>& drive) {
    OWL::TDialogDriver previous =
        OWL::SetDialogDriver([&](OWL::TDialog& d) { drive(static_cast<TQSDialog&>(d)); });
    const int result = dialog.Execute();
    // The installed driver refers to `drive` by reference, so it must not stay in place after this
    // function returns.
    OWL::SetDialogDriver(previous);
    return result;
}

class QSDialogTest : public ::testing::Test {
protected:
    // Qt needs its application object before any widget is made.
    void SetUp() override { docviewtest::EnsureQtApp(); }
};

TEST_F(QSDialogTest, ClosesOnlyWithAnOpeningOf1To60AndADeflectionOf0To15) {
    struct Case {
        const char* Opening;
        const char* Deflection;
        bool Closes;
    };
    // The refused pairs lie just outside the ranges or have an empty field. The accepted ones are
    // both ends of each range, 1 with 0 and 60 with 15, and numbers padded with a blank.
    const Case cases[] = {
        {"0", "5", false}, {"61", "5", false},  {"81", "5", false},
        {"", "5", false},  {"40", "16", false}, {"40", "", false},
        {"1", "0", true},  {"60", "15", true},  {" 7", " 3", true},
    };
    // The window, buffer and dialog are made afresh for each pair, so no text or result carries
    // over from the one before.
    for (const Case& c : cases) {
        Parent parent;
        win::MessageBoxRecorder boxes;
        TQSTransferBuffer buffer = MakeQSTransferBuffer(20, 2);
        TQSDialog dialog(&parent, TQSDialog::kDialogId, &buffer);
        bool closedAtOnce = false;
        const int result = RunDialog(dialog, [&](TQSDialog& qs) {
            qs.OpeningEdit()->SetText(c.Opening);
            qs.DeflectionEdit()->SetText(c.Deflection);
            qs.CloseWindow(IDOK);
            // This is read inside the driver, right after the attempt, because once Execute has
            // returned it no longer shows whether that attempt closed the window.
            closedAtOnce = !qs.IsWindow();
        });
        EXPECT_EQ(closedAtOnce, c.Closes) << c.Opening << "/" << c.Deflection;
        EXPECT_EQ(result == IDOK, c.Closes) << c.Opening << "/" << c.Deflection;
        // A refused value keeps the dialog open without a message.
        EXPECT_EQ(boxes.Count(), 0u) << c.Opening << "/" << c.Deflection;
        if (c.Closes) {
            // The text comes back as typed, with its blank: " 7" is not turned into "7".
            EXPECT_STREQ(buffer.Opening, c.Opening);
            EXPECT_STREQ(buffer.Deflection, c.Deflection);
        }
    }
}

TEST_F(QSDialogTest, TheOpeningEditTypesTheSameRangeTheDialogCloses) {
    Parent parent;
    TQSTransferBuffer buffer = MakeQSTransferBuffer(20, 2);
    TQSDialog dialog(&parent, TQSDialog::kDialogId, &buffer);
    auto* validator = dynamic_cast<OWL::TRangeValidator*>(dialog.OpeningEdit()->GetValidator());
    // The cast gives null for a missing validator or one of another type, and the lines below use
    // the pointer, so the test has to stop here.
    ASSERT_NE(validator, nullptr);
    EXPECT_EQ(validator->GetMin(), TQSDialog::kMinOpening);
    EXPECT_EQ(validator->GetMax(), 60);
    EXPECT_TRUE(validator->IsValid("60"));
    EXPECT_FALSE(validator->IsValid("61"));
    auto* deflection = dynamic_cast<OWL::TRangeValidator*>(dialog.DeflectionEdit()->GetValidator());
    ASSERT_NE(deflection, nullptr);
    EXPECT_EQ(deflection->GetMin(), 0);
    EXPECT_EQ(deflection->GetMax(), 15);
    // The "%2d" texts the dialog starts with stay editable.
    char padded[] = " 7";
    // IsValidInput judges text while it is being typed, and takes a writable string, so an array
    // is passed and not a literal.
    EXPECT_TRUE(validator->IsValidInput(padded, false));
}

TEST_F(QSDialogTest, ShowsTheBufferAndWritesTheSideOfTheDeflection) {
    Parent parent;
    // The sign of the deflection goes into the two button states and its size into the text,
    // padded to two places: 6 gives " 6" with Left checked.
    TQSTransferBuffer buffer = MakeQSTransferBuffer(42, 6);
    EXPECT_STREQ(buffer.Opening, "42");
    EXPECT_STREQ(buffer.Deflection, " 6");
    EXPECT_EQ(buffer.Left, BST_CHECKED);
    EXPECT_EQ(buffer.Right, BST_UNCHECKED);
    TQSDialog dialog(&parent, TQSDialog::kDialogId, &buffer);
    const int result = RunDialog(dialog, [&](TQSDialog& qs) {
        EXPECT_EQ(qs.OpeningEdit()->GetText(), "42");
        EXPECT_EQ(qs.DeflectionEdit()->GetText(), " 6");
        EXPECT_EQ(qs.LeftButton()->GetCheck(), static_cast<UINT>(BST_CHECKED));
        EXPECT_EQ(qs.RightButton()->GetCheck(), static_cast<UINT>(BST_UNCHECKED));
        EXPECT_EQ(qs.GetWidget()->windowTitle().toStdString(), "Edit Quickscan Measurements");
        docviewtest::SavePngIn("jva", qs.GetWidget()->grab().toImage(), "qs_dialog.png");
        qs.OpeningEdit()->SetText("38");
        qs.DeflectionEdit()->SetText("4");
        // Both buttons are set explicitly, so the result does not depend on one clearing the
        // other.
        qs.RightButton()->Check();
        qs.LeftButton()->Uncheck();
        qs.CloseWindow(IDOK);
    });
    // The checks below read what OK writes back, so they mean nothing unless the dialog closed
    // with it.
    ASSERT_EQ(result, IDOK);
    EXPECT_EQ(QSNumberFromText(buffer.Opening), 38);
    EXPECT_EQ(buffer.Right, BST_CHECKED);
    EXPECT_EQ(buffer.Left, BST_UNCHECKED);
    // A deflection to the right is negative.
    EXPECT_EQ(QSDeflection(buffer), -4);
}

TEST_F(QSDialogTest, ANegativeDeflectionChecksRightAndCancelKeepsTheBuffer) {
    Parent parent;
    TQSTransferBuffer buffer = MakeQSTransferBuffer(35, -9);
    EXPECT_STREQ(buffer.Deflection, " 9");
    EXPECT_EQ(QSDeflection(buffer), -9);
    TQSDialog dialog(&parent, TQSDialog::kDialogId, &buffer);
    const int result = RunDialog(dialog, [&](TQSDialog& qs) {
        EXPECT_EQ(qs.RightButton()->GetCheck(), static_cast<UINT>(BST_CHECKED));
        qs.OpeningEdit()->SetText("12");
        qs.CmCancel();
    });
    EXPECT_EQ(result, IDCANCEL);
    // The edit held "12" when the dialog was cancelled, so the old "35" shows that the fields are
    // not copied back on cancel.
    EXPECT_STREQ(buffer.Opening, "35");
}

TEST_F(QSDialogTest, EnterMovesOnFromTheEditsAndClosesOnOk) {
    Parent parent;
    TQSTransferBuffer buffer = MakeQSTransferBuffer(30, 3);
    TQSDialog dialog(&parent, TQSDialog::kDialogId, &buffer);
    // The focused control as the program's application reports it.
    win::FocusProvider previous = win::SetFocusProvider([&dialog]() -> HWND {
        QWidget* focus = dialog.GetWidget() ? dialog.GetWidget()->focusWidget() : nullptr;
        for (OWL::TWindow* control :
             {static_cast<OWL::TWindow*>(dialog.OpeningEdit()),
              static_cast<OWL::TWindow*>(dialog.DeflectionEdit()), dialog.GetDlgItemWindow(IDOK)}) {
            if (control && focus && control->GetWidget() == focus) {
                return control->GetHandle();
            }
        }
        return nullptr;
    });
    const int result = RunDialog(dialog, [&](TQSDialog& qs) {
        qs.OpeningEdit()->SetFocus();
        // With the focus in the opening edit, CmOk only moves on to the deflection edit and leaves
        // the dialog open.
        qs.CmOk();
        // A failure here leaves only the lambda, not the test; the result check at the end still
        // runs.
        ASSERT_TRUE(qs.IsWindow());
        EXPECT_EQ(::GetFocus(), qs.DeflectionEdit()->GetHandle());
        qs.GetDlgItemWindow(IDOK)->SetFocus();
        // Now the focus is on the OK button, so the same command closes the dialog. 30 and 3 are
        // within the ranges, so nothing holds it back.
        qs.CmOk();
    });
    win::SetFocusProvider(previous);
    EXPECT_EQ(result, IDOK);
}

// Anything that is not wholly a number gives -1, which lies below both ranges and so cannot pass
// for a valid entry. "1x" is refused as a whole, not read as 1.
TEST(QSNumberTest, ReadsWholeNumbersWithBlanks) {
    EXPECT_EQ(QSNumberFromText(" 5"), 5);
    EXPECT_EQ(QSNumberFromText("15"), 15);
    EXPECT_EQ(QSNumberFromText(""), -1);
    EXPECT_EQ(QSNumberFromText("  "), -1);
    EXPECT_EQ(QSNumberFromText("1x"), -1);
    EXPECT_EQ(QSNumberFromText(nullptr), -1);
    // An opening the dialog cannot show is cut to two digits.
    EXPECT_STREQ(MakeQSTransferBuffer(123, 0).Opening, "99");
}

} // namespace
