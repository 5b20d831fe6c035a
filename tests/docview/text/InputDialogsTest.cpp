// The number and text dialogs with their range validators, driven as a
// user would: typing into the edit and pressing OK.

#include "tests/docview/text/TextTestSupport.h"

#include "docview/InputDialogs.h"
#include "platform/owl/ComboBox.h"
#include "platform/owl/ComboBoxData.h"
#include "platform/owl/Controls.h"
#include "platform/win/MessageBox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

// Both ids are registered as templates in CallerModule and passed to the dialog constructors, so
// the two places must agree.
constexpr int kNumberDialog = 400;
constexpr int kStringDialog = 401;

// A caller's module with the two dialog templates the classes expect.
OWL::TModule& CallerModule() {
    // Built on the first call and shared by all later ones. The module name matters beyond
    // identification: the range message box is expected to carry it as its caption.
    static OWL::TModule module("CLYEMGVW", [](win::ResourceModule& r) {
        win::DialogTemplate number;
        number.caption = "Template caption";
        number.cx = 120;
        number.cy = 60;
        number.style = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
        // The edit has to stay the first item, because the text template below replaces items[0]
        // and keeps the two buttons after it.
        number.items = {
            {"EDIT", "", kNumberEditId, 10, 10, 60, 12,
             ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
            {"BUTTON", "OK", IDOK, 10, 36, 40, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
            {"BUTTON", "Cancel", IDCANCEL, 64, 36, 40, 14, BS_PUSHBUTTON | WS_TABSTOP},
        };
        r.AddDialog(kNumberDialog, number);
        // Copying keeps the size, the style and the OK and Cancel buttons, so only the caption and
        // the input control differ.
        win::DialogTemplate text = number;
        text.caption = "Summary Title";
        // For a drop-down combo box the height of 60 includes the opened list. CBS_DROPDOWN gives
        // an editable field, which the typed-text cases depend on.
        text.items[0] = {
            "COMBOBOX", "", kStringComboBoxId, 10, 10, 100, 60, OWL::CBS_DROPDOWN | WS_TABSTOP};
        r.AddDialog(kStringDialog, text);
    });
    return module;
}

// Runs the dialog with `steps` standing in for the user, each step getting
// the dialog; returns Execute's answer.
int Drive(OWL::TDialog& dialog, const std::function<void(OWL::TDialog&)>& steps) {
    // The steps must be installed before Execute, which runs them while the dialog is up. The
    // earlier driver is put back afterwards, so one test's steps don't run in another dialog.
    OWL::TDialogDriver previous = OWL::SetDialogDriver(steps);
    const int result = dialog.Execute();
    OWL::SetDialogDriver(previous);
    return result;
}

OWL::TEdit& NumberEdit(OWL::TDialog& dialog) {
    // Only for dialogs built from the number template and only from inside a step: the cast result
    // is dereferenced without a check.
    return *dynamic_cast<OWL::TEdit*>(dialog.GetDlgItemWindow(kNumberEditId));
}

void PressOk(OWL::TDialog& dialog) {
    // A click on OK doesn't have to close the dialog. When the validator refuses the text the
    // window stays open, and a step can correct the edit and press again.
    dynamic_cast<OWL::TButton*>(dialog.GetDlgItemWindow(IDOK))->Click();
}

// Types characters into a single-line edit as the keyboard would.
void Type(OWL::TEdit& edit, const std::string& text) {
    // One key event per character lets the edit's filter accept or drop each one separately,
    // unlike SetText, which sets the whole text at once. sendEvent delivers synchronously, so
    // GetText is up to date when the loop ends.
    for (char c : text) {
        const QString key(QChar::fromLatin1(c));
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, key);
        QApplication::sendEvent(edit.GetWidget(), &press);
    }
}

class InputDialogsTest : public texttest::TextViewTest {
protected:
    void SetUp() override {
        texttest::TextViewTest::SetUp();
        // The number dialogs are constructed without a module, while their owner window carries
        // the caller's module with the templates.
        owner_ = std::make_unique<OWL::TWindow>(nullptr, "Owner", &CallerModule());
        ASSERT_TRUE(owner_->Create());
    }
    void TearDown() override {
        // The owner window goes before the base fixture is torn down, in the reverse order of
        // SetUp.
        owner_.reset();
        texttest::TextViewTest::TearDown();
    }
    std::unique_ptr<OWL::TWindow> owner_;
};

struct ValidityCase {
    const char* text;
    bool valid;
};

TEST(RangeValidatorTest, FloatRangeChecksCharactersAndValue) {
    // Both bounds belong to the range: "0" and "5" pass while "5.01" fails. A leading plus sign is
    // accepted, and empty text is not a value.
    TFloatRangeValidator positive(0.0f, 5.0f);
    for (const ValidityCase& c :
         {ValidityCase{"5", true}, ValidityCase{"0", true}, ValidityCase{"2.5", true},
          ValidityCase{"5.01", false}, ValidityCase{"-1", false}, ValidityCase{"", false},
          ValidityCase{"1e2", false}, ValidityCase{"+4.5", true}}) {
        EXPECT_EQ(positive.IsValid(c.text), c.valid) << c.text;
    }
    TFloatRangeValidator signedRange(-2.0f, 2.0f);
    for (const ValidityCase& c :
         {ValidityCase{"-1.5", true}, ValidityCase{"-2.5", false}, ValidityCase{"2", true}}) {
        EXPECT_EQ(signedRange.IsValid(c.text), c.valid) << c.text;
    }
    // While typing: the minus sign only where the range goes below 0.
    char minus[] = "-";
    EXPECT_FALSE(positive.IsValidInput(minus, false));
    // A lone "-" is no complete number, yet it has to pass here, or "-1.5" could never be typed
    // one character at a time.
    EXPECT_TRUE(signedRange.IsValidInput(minus, false));
}

TEST(RangeValidatorTest, IntegerRangeSkipsLeadingSpacesAndRefusesEmptyText) {
    // Both ends count again, so 80 passes and 81 fails. The twenty-digit text is too large even
    // for a 64-bit integer and must be refused, not wrapped into some value between 1 and 80.
    TIntegerRangeValidator distance(1, 80);
    for (const ValidityCase& c :
         {ValidityCase{"  12", true}, ValidityCase{"12", true}, ValidityCase{"80", true},
          ValidityCase{"", false}, ValidityCase{"  ", false}, ValidityCase{"0", false},
          ValidityCase{"81", false}, ValidityCase{"1a", false}, ValidityCase{"-5", false},
          ValidityCase{"99999999999999999999", false}}) {
        EXPECT_EQ(distance.IsValid(c.text), c.valid) << c.text;
    }
}

TEST_F(InputDialogsTest, AFloatOutsideTheRangeIsRefusedWithTheRangeInTheMessage) {
    NumberStruct buffer;
    std::strcpy(buffer.text, "2.5");
    char caption[] = "Cycle Threshold";
    // The dialog works on the caller's buffer: its text fills the edit at the start, and OK writes
    // the accepted text back. The buffer must therefore outlive the dialog.
    TFloatDialog dialog(owner_.get(), kNumberDialog, caption, 0.0f, 5.0f, &buffer);
    win::MessageBoxRecorder boxes;
    std::string shown;
    std::string title;
    const int result = Drive(dialog, [&](OWL::TDialog& d) {
        title = d.GetCaption();
        shown = NumberEdit(d).GetText();
        // 5.01 is just above the upper bound, so the first OK produces the message box and leaves
        // the dialog open. 4.5 then passes, and the second OK ends Execute with IDOK.
        NumberEdit(d).SetText("5.01");
        PressOk(d);
        EXPECT_TRUE(d.IsWindow()); // still open
        NumberEdit(d).SetText("4.5");
        PressOk(d);
    });
    EXPECT_EQ(result, IDOK);
    // The caption handed to the constructor wins over the template's "Template caption".
    EXPECT_EQ(title, "Cycle Threshold");
    EXPECT_EQ(shown, "2.5");
    EXPECT_STREQ(buffer.text, "4.5");
    // Two presses of OK but one box, since only the refused value reports. The assertion also
    // guards the index into Boxes() below.
    ASSERT_EQ(boxes.Count(), 1u);
    const win::RecordedMessageBox box = boxes.Boxes()[0];
    // The float bounds 0.0 and 5.0 appear without decimals.
    EXPECT_EQ(box.text, "Value is not in the range 0 to 5.");
    EXPECT_EQ(box.caption, "CLYEMGVW");
    EXPECT_EQ(box.type & MB_ICONMASK, MB_ICONEXCLAMATION);
}

TEST_F(InputDialogsTest, AnIntegerDialogAcceptsLeadingSpacesAndNeverAnEmptyEdit) {
    NumberStruct buffer;
    std::strcpy(buffer.text, "50");
    char caption[] = "Distance Between Molars";
    TIntegerDialog dialog(owner_.get(), kNumberDialog, caption, 1, 80, &buffer);
    win::MessageBoxRecorder boxes;
    int result = Drive(dialog, [&](OWL::TDialog& d) {
        NumberEdit(d).SetText("");
        PressOk(d);
        EXPECT_TRUE(d.IsWindow());
        NumberEdit(d).SetText("  12");
        PressOk(d);
    });
    EXPECT_EQ(result, IDOK);
    // The buffer receives the text as typed, spaces included, and not a number formatted anew.
    EXPECT_STREQ(buffer.text, "  12");
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Value is not in the range 1 to 80.");

    // Cancel leaves the buffer as it was.
    std::strcpy(buffer.text, "50");
    // The same dialog object runs a second time. 7 lies within 1 to 80, so only the Cancel button
    // keeps it out of the buffer.
    result = Drive(dialog, [&](OWL::TDialog& d) {
        NumberEdit(d).SetText("7");
        dynamic_cast<OWL::TButton*>(d.GetDlgItemWindow(IDCANCEL))->Click();
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_STREQ(buffer.text, "50");
}

TEST_F(InputDialogsTest, TheNumberEditTakesFiveCharactersAndOnlyThoseTheFilterAllows) {
    NumberStruct buffer;
    char caption[] = "Scale";
    TFloatDialog positive(owner_.get(), kNumberDialog, caption, 0.0f, 5.0f, &buffer);
    std::string typed;
    Drive(positive, [&](OWL::TDialog& d) {
        // The minus is dropped because the range starts at 0, then "1.25" goes in, "x" is dropped,
        // and "9" becomes the fifth and last character: "1.259".
        Type(NumberEdit(d), "-1.25x9");
        typed = NumberEdit(d).GetText();
    });
    EXPECT_EQ(typed, "1.259");

    TFloatDialog signedRange(owner_.get(), kNumberDialog, caption, -2.0f, 2.0f, &buffer);
    Drive(signedRange, [&](OWL::TDialog& d) {
        // With a lower bound of -2 the same keyboard path lets the minus through, and OK stores
        // the text in the buffer.
        Type(NumberEdit(d), "-1.5");
        typed = NumberEdit(d).GetText();
        PressOk(d);
    });
    EXPECT_EQ(typed, "-1.5");
    EXPECT_STREQ(buffer.text, "-1.5");
}

TEST_F(InputDialogsTest, TheStringDialogShowsTheListAndReturnsTheChoiceOrTheTypedText) {
    OWL::TComboBoxData data;
    data.AddString("Left side");
    // The second argument marks this string as the selected one, which is why the combo box opens
    // with "Right side".
    data.AddString("Right side", true);
    // The data object is used in both directions: it fills the list and the edit field, and after
    // OK it holds the answer. It must outlive the dialog.
    TStringDialog dialog(owner_.get(), &data, kStringDialog, &CallerModule());
    std::string shown;
    int count = 0;
    int result = Drive(dialog, [&](OWL::TDialog& d) {
        auto* box = dynamic_cast<OWL::TComboBox*>(d.GetDlgItemWindow(kStringComboBoxId));
        shown = box->GetText();
        count = box->GetCount();
        // This text matches no list entry, so the index comes back as -1 and the selection is the
        // text itself. The list keeps its two strings.
        box->SetText("Both sides, alternating");
        PressOk(d);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(shown, "Right side");
    EXPECT_EQ(count, 2);
    EXPECT_EQ(data.GetStrings().size(), 2u);
    EXPECT_EQ(data.GetSelIndex(), -1);
    EXPECT_EQ(data.GetSelection(), "Both sides, alternating");

    // The data still holds the typed text from the first run, so the dialog opens with it.
    // Choosing entry 0 then replaces it, and index and text agree again.
    result = Drive(dialog, [&](OWL::TDialog& d) {
        auto* box = dynamic_cast<OWL::TComboBox*>(d.GetDlgItemWindow(kStringComboBoxId));
        shown = box->GetText();
        box->SetSelIndex(0);
        PressOk(d);
    });
    EXPECT_EQ(shown, "Both sides, alternating");
    EXPECT_EQ(data.GetSelIndex(), 0);
    EXPECT_EQ(data.GetSelection(), "Left side");

    // The typed text is cut at 119 characters.
    Drive(dialog, [&](OWL::TDialog& d) {
        // The limit shows in the data after OK: of the 200 characters set here, the first 119 come
        // back.
        dynamic_cast<OWL::TComboBox*>(d.GetDlgItemWindow(kStringComboBoxId))
            ->SetText(std::string(200, 'x').c_str());
        PressOk(d);
    });
    EXPECT_EQ(data.GetSelection(), std::string(119, 'x'));
}

} // namespace
