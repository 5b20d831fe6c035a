// Property sheets and the controls their pages use: pages made when first
// shown, a page that refuses to be left, OK, Cancel and Apply; radio
// button groups by WS_GROUP; combo boxes with typed text; control bars
// placing their control gadgets; deleting menu items.

#include "TestSupport.h"

#include "platform/owl/CheckBox.h"
#include "platform/owl/ComboBox.h"
#include "platform/owl/ControlBar.h"
#include "platform/owl/Menu.h"
#include "platform/owl/PropertySheet.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdint>

using namespace OWL;

namespace {

// Runs a two-page property sheet from an in-memory dialog template and checks paging, refusal,
// closing, radio groups and combo box transfer; two further cases cover control bar layout and
// menu deletion. In the sheet cases a Driver is installed first, then Execute hands it the shown
// sheet, and its steps press the button that ends the dialog. The pages record calls in counters
// and let the steps switch refusal on through Allow, so tests read state from the pages as well as
// from the sheet.
constexpr int kFirstPage = 700;
constexpr int kSecondPage = 701;

// The module is a function-local static, so its templates are registered on the first call and the
// same module serves each Sheet made afterwards.
TModule& SheetModule() {
    static TModule module("SHEETS", [](win::ResourceModule& r) {
        win::DialogTemplate first;
        first.caption = "First";
        first.cx = 150;
        first.cy = 80;
        first.style = WS_CHILD | WS_VISIBLE;
        // WS_GROUP opens a new radio group: A and B form one, C and D the other. The label between
        // them carries no group mark, and the check box has its own, so it stays outside the radio
        // groups.
        first.items = {
            {"BUTTON", "&Check", 10, 5, 5, 60, 10, BS_AUTOCHECKBOX | WS_GROUP},
            {"BUTTON", "A", 11, 5, 20, 30, 10, BS_AUTORADIOBUTTON | WS_GROUP},
            {"BUTTON", "B", 12, 40, 20, 30, 10, BS_AUTORADIOBUTTON},
            {"STATIC", "between", -1, 75, 20, 30, 8, SS_LEFT},
            {"BUTTON", "C", 13, 5, 35, 30, 10, BS_AUTORADIOBUTTON | WS_GROUP},
            {"BUTTON", "D", 14, 40, 35, 30, 10, BS_AUTORADIOBUTTON},
            {"COMBOBOX", "", 15, 5, 50, 60, 13, CBS_DROPDOWN},
        };
        r.AddDialog(kFirstPage, first);
        // Starts as a copy of the first template, so the child and visible styles carry over and
        // just the caption, size and controls are replaced.
        win::DialogTemplate second = first;
        second.caption = "Second";
        second.cx = 200;
        second.cy = 60;
        second.items = {{"EDIT", "", 20, 5, 5, 80, 12, WS_BORDER}};
        r.AddDialog(kSecondPage, second);
    });
    return module;
}

#pragma pack(push, 1)
// The members follow the order in which FirstPage constructs its transferring controls: the check
// box, then the four radio buttons. Packing keeps them contiguous, so a control added to the page
// needs a matching member here or its transfer turned off.
struct FirstBuffer {
    std::uint16_t Check;
    std::uint16_t Radios[4];
};
#pragma pack(pop)

class FirstPage : public TPropertyPage {
public:
    explicit FirstPage(TPropertySheet* sheet) : TPropertyPage(sheet, kFirstPage) {
        Check = new TCheckBox(this, 10);
        // Control ids 11 to 14 must stay consecutive in the template, because index i is bound to
        // id 11 + i: Radios[0] is A and Radios[3] is D.
        for (int i = 0; i < 4; ++i) {
            Radios[i] = new TRadioButton(this, 11 + i);
        }
        Combo = new TComboBox(this, 15);
        // FirstBuffer has no member for the combo box, so it is left out of the page's transfer;
        // its test calls Transfer on it directly.
        Combo->DisableTransfer();
        SetTransferBuffer(&Buffer);
    }
    int SetActive() override {
        ++Activations;
        return TPropertyPage::SetActive();
    }
    bool CanClose() override {
        // What the tab strip shows while the page decides (and, refusing,
        // would show its message).
        auto* tabs = GetSheet() && GetSheet()->GetWidget() ? GetSheet()->GetWidget()->findChild<QTabBar*>() : nullptr;
        // -2 means no tab bar was found, which keeps that case apart from the initial -1 and from
        // a real tab index.
        TabWhileAsked = tabs ? tabs->currentIndex() : -2;
        return Allow;
    }
    void SetupWindow() override {
        TPropertyPage::SetupWindow();
        ++Setups;
    }
    // Starts with the check box set and one button chosen in each group: B (index 1) and C (index
    // 2).
    FirstBuffer Buffer{1, {0, 1, 1, 0}};
    int TabWhileAsked = -1;
    TCheckBox* Check;
    TRadioButton* Radios[4];
    TComboBox* Combo;
    bool Allow = true;
    int Activations = 0;
    int Setups = 0;
};

class SecondPage : public TPropertyPage {
public:
    explicit SecondPage(TPropertySheet* sheet) : TPropertyPage(sheet, kSecondPage) {}
    void SetupWindow() override {
        TPropertyPage::SetupWindow();
        ++Setups;
    }
    void Help() override { ++HelpCalls; }
    int Setups = 0;
    int HelpCalls = 0;
};

// Pages are added in the order First, Second, which gives them the indexes 0 and 1 that the tests
// pass to SelectPage.
class Sheet : public TPropertySheet {
public:
    Sheet() : TPropertySheet(nullptr, "Properties", 0, false, PSH_HASHELP, &SheetModule()) {
        First = new FirstPage(this);
        Second = new SecondPage(this);
        AddPage(*First);
        AddPage(*Second);
    }
    FirstPage* First;
    SecondPage* Second;
};

// Runs `steps` on the sheet Execute shows, instead of a person.
class Driver {
public:
    // Must be constructed before Execute and outlive it. The reference cast throws std::bad_cast
    // if the dialog shown is not a Sheet, and the destructor puts the previous driver back for
    // later tests.
    explicit Driver(std::function<void(Sheet&)> steps) {
        previous_ =
            SetDialogDriver([steps](TDialog& dialog) { steps(dynamic_cast<Sheet&>(dialog)); });
    }
    ~Driver() { SetDialogDriver(previous_); }

private:
    TDialogDriver previous_;
};

TEST(PropertySheet, PagesAreMadeWhenShownAndARefusingPageStaysShown) {
    Sheet sheet;
    Driver driver([](Sheet& s) {
        EXPECT_EQ(s.GetCurrentPageIndex(), 0);
        EXPECT_EQ(s.First->Setups, 1);
        EXPECT_EQ(s.First->Activations, 1);
        EXPECT_FALSE(s.Second->IsWindow());
        // The transfer buffer reached the controls, radio groups included.
        EXPECT_EQ(s.First->Check->GetCheck(), BST_CHECKED);
        EXPECT_EQ(s.First->Radios[1]->GetCheck(), BST_CHECKED);
        EXPECT_EQ(s.First->Radios[2]->GetCheck(), BST_CHECKED);

        s.First->Allow = false;
        EXPECT_FALSE(s.SelectPage(1));
        EXPECT_EQ(s.GetCurrentPageIndex(), 0);
        // OK also asks the current page, so with Allow false the sheet's window is still there
        // afterwards.
        s.PressButton(PSBTN_OK);
        EXPECT_TRUE(s.IsWindow());

        s.First->Allow = true;
        EXPECT_TRUE(s.SelectPage(1));
        EXPECT_EQ(s.Second->Setups, 1);
        s.PressButton(PSBTN_HELP);
        EXPECT_EQ(s.Second->HelpCalls, 1);
        EXPECT_TRUE(s.SelectPage(0));
        EXPECT_EQ(s.First->Setups, 1); // made once
        EXPECT_EQ(s.First->Activations, 2);

        EXPECT_FALSE(s.IsChanged());
        s.PageChanged(*s.First);
        EXPECT_TRUE(s.IsChanged());
        s.PressButton(PSBTN_OK);
        EXPECT_FALSE(s.IsWindow());
    });
    EXPECT_EQ(sheet.Execute(), IDOK);
}

// A click on another tab while the page refuses to be left: the tab of the
// page that shows stays lit, while the page is asked (and shows why it
// refuses) and afterwards; let go, the clicked tab is lit with its page.
TEST(PropertySheet, TheClickedTabIsLitOnlyOnceItsPageShows) {
    Sheet sheet;
    Driver driver([](Sheet& s) {
        auto* tabs = s.GetWidget()->findChild<QTabBar*>();
        ASSERT_NE(tabs, nullptr);
        s.First->Allow = false;
        // A real mouse click goes through the tab bar's own handling, which SelectPage would not
        // exercise.
        QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(1).center());
        EXPECT_EQ(s.First->TabWhileAsked, 0);
        EXPECT_EQ(tabs->currentIndex(), 0);
        EXPECT_EQ(s.GetCurrentPageIndex(), 0);

        s.First->Allow = true;
        QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(1).center());
        EXPECT_EQ(s.First->TabWhileAsked, 0);
        EXPECT_EQ(tabs->currentIndex(), 1);
        EXPECT_EQ(s.GetCurrentPageIndex(), 1);
        s.PressButton(PSBTN_CANCEL);
    });
    EXPECT_EQ(sheet.Execute(), IDCANCEL);
}

TEST(PropertySheet, CancelEndsWithoutAskingThePage) {
    Sheet sheet;
    Driver driver([](Sheet& s) {
        // If Cancel asked the page, this refusal would keep the sheet open and Execute would not
        // return IDCANCEL.
        s.First->Allow = false;
        s.PressButton(PSBTN_CANCEL);
    });
    EXPECT_EQ(sheet.Execute(), IDCANCEL);
}

TEST(PropertySheet, RadioButtonsFormGroupsByTheTemplatesGroupMarks) {
    Sheet sheet;
    Driver driver([](Sheet& s) {
        TRadioButton** radios = s.First->Radios;
        radios[0]->Click(); // A: unchecks B, leaves C and D
        EXPECT_EQ(radios[0]->GetCheck(), BST_CHECKED);
        EXPECT_EQ(radios[1]->GetCheck(), BST_UNCHECKED);
        EXPECT_EQ(radios[2]->GetCheck(), BST_CHECKED);
        radios[3]->Click(); // D: unchecks C only
        EXPECT_EQ(radios[2]->GetCheck(), BST_UNCHECKED);
        EXPECT_EQ(radios[0]->GetCheck(), BST_CHECKED);
        radios[3]->Click(); // a checked radio button stays checked
        EXPECT_EQ(radios[3]->GetCheck(), BST_CHECKED);

        // Copies the controls back over the starting values, so Radios goes from {0, 1, 1, 0} to A
        // and D set, matching the clicks above.
        s.First->TransferData(tdGetData);
        EXPECT_EQ(s.First->Buffer.Radios[0], 1);
        EXPECT_EQ(s.First->Buffer.Radios[1], 0);
        EXPECT_EQ(s.First->Buffer.Radios[3], 1);
        s.PressButton(PSBTN_CANCEL);
    });
    sheet.Execute();
}

TEST(PropertySheet, ComboBoxTransfersItsListAndTypedTextClearsTheSelection) {
    Sheet sheet;
    Driver driver([](Sheet& s) {
        TComboBox* combo = s.First->Combo;
        TComboBoxData data;
        data.AddString("one");
        data.AddString("two", true);
        combo->Transfer(&data, tdSetData);
        EXPECT_EQ(combo->GetSelIndex(), 1);
        EXPECT_EQ(combo->GetText(), "two");

        auto* line = qobject_cast<QComboBox*>(combo->GetWidget())->lineEdit();
        // Selecting the old text first makes the keystrokes replace "two" instead of being added
        // to it.
        line->selectAll();
        QTest::keyClicks(line, "typed");
        EXPECT_EQ(combo->GetSelIndex(), -1);
        TComboBoxData back;
        combo->Transfer(&back, tdGetData);
        EXPECT_EQ(back.GetStrings(), (std::vector<std::string>{"one", "two"}));
        EXPECT_EQ(back.GetSelIndex(), -1);
        EXPECT_EQ(back.GetSelection(), "typed");

        // Choosing an entry again replaces the typed text, and the reused data object must take
        // the new index and string over its old -1 and "typed".
        combo->SetSelIndex(0);
        combo->Transfer(&back, tdGetData);
        EXPECT_EQ(back.GetSelIndex(), 0);
        EXPECT_EQ(back.GetSelection(), "one");
        s.PressButton(PSBTN_CANCEL);
    });
    sheet.Execute();
}

TEST(ControlBar, TilesItsControlsLeftToRightAndTakesTheirHeight) {
    TWindow host(nullptr, "host");
    host.Attr.W = 300;
    host.Attr.H = 100;
    ASSERT_TRUE(host.Create());
    auto* bar = new TDockableControlBar(&host);
    // Both buttons are created at (0, 0); the positions checked below come from the bar's layout.
    auto* a = new TButton(bar, 1, "A", 0, 0, 40, 20);
    auto* b = new TButton(bar, 2, "B", 0, 0, 60, 30);
    bar->Insert(*new TControlGadget(*a));
    bar->Insert(*new TControlGadget(*b));
    ASSERT_TRUE(bar->Create());
    const std::vector<TControlGadget*> gadgets = bar->GetControlGadgets();
    ASSERT_EQ(gadgets.size(), 2u);
    // The expected values use a 2-pixel border and gap: A spans 2 to 42, B starts at 44 and ends
    // at 104. The wanted size is then 104 + 2 = 106 wide and 2 + 30 + 2 = 34 high, set by the
    // taller button.
    EXPECT_EQ(gadgets[0]->GetBounds(), TRect(2, 2, 42, 22));
    EXPECT_EQ(gadgets[1]->GetBounds(), TRect(44, 2, 104, 32));
    EXPECT_EQ(a->Attr.X, 2);
    TSize desired;
    bar->LayoutGadgets(desired);
    EXPECT_EQ(desired, TSize(106, 34));
}

TEST(Menus, DeleteMenuRemovesAnItemByCommandOrPosition) {
    TMenu menu;
    HMENU popup = CreatePopupMenu();
    AppendMenu(popup, MF_STRING, 151, "&1 First");
    AppendMenu(popup, MF_STRING, 152, "&2 Second");
    menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(popup), "&Presets");
    menu.AppendMenu(MF_STRING, 5, "Five");
    EXPECT_TRUE(menu.DeleteMenu(151, MF_BYCOMMAND)); // found inside the popup
    EXPECT_EQ(GetMenuItemCount(popup), 1);
    EXPECT_EQ(GetMenuItemID(popup, 0), 152u);
    EXPECT_FALSE(menu.DeleteMenu(151, MF_BYCOMMAND));
    // Position 1 is "Five", since the popup holds position 0, so the popup alone remains.
    EXPECT_TRUE(menu.DeleteMenu(1, MF_BYPOSITION));
    EXPECT_EQ(menu.GetMenuItemCount(), 1);
}

} // namespace
