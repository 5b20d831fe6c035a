// The type-ahead list box and the choice and ordering dialogs, driven by
// characters, keys, clicks and their buttons.

#include "app/shell/ListDialogs.h"

#include "platform/win/MessageBox.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/docview/core/TestRecordings.h"

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

using namespace OWL;

namespace {

// Runs `dialog` with `drive` in place of the user.
template <class Dialog> int Drive(Dialog& dialog, const std::function<void(Dialog&)>& drive) {
    // The driver receives the dialog while Execute runs and acts as the user would. The former
    // driver is kept so that it can be put back afterwards.
    const TDialogDriver previous = SetDialogDriver([&](TDialog& d) {
        // The dialog has to be on the screen first, because some drives ask the list for item
        // positions or take a picture.
        d.ShowWindow(SW_SHOW);
        // The cast is not checked. It holds because `dialog` is the one executed below; a drive
        // that opened another kind of dialog would get here with the wrong type.
        drive(static_cast<Dialog&>(d));
    });
    const int result = dialog.Execute();
    // The lambda refers to `drive`, a parameter of this function, so it must not stay installed
    // after the return.
    SetDialogDriver(previous);
    return result;
}

// `selected` is an index into `items`. The default of -1 equals no index, so nothing is marked as
// selected.
TListBoxData Data(const std::vector<std::string>& items, int selected = -1) {
    TListBoxData data;
    for (std::size_t i = 0; i < items.size(); ++i) {
        data.AddString(items[i].c_str(), static_cast<int>(i) == selected);
    }
    return data;
}

// Reads the texts in the order in which the list shows them, which in a sorted list differs from
// the order they were added.
std::vector<std::string> Strings(const TListBox& list) {
    std::vector<std::string> strings;
    for (int i = 0; i < list.GetCount(); ++i) {
        strings.push_back(list.GetString(i));
    }
    return strings;
}

// Pending events are processed first so that layout and painting are done before the window is
// grabbed. The picture goes to the output folder, and no check compares it.
void SavePicture(TWindow& window, const char* name) {
    QApplication::processEvents();
    window.GetWidget()->grab().save(
        QString::fromStdString((shelltest::OutputFolder() / name).string()));
}

// Keys: a plain value is a character (WM_CHAR); kKey | vk a key press.
constexpr UINT kKey = 0x10000;

// `selection` is the index expected after the last key, with -1 for none. `searchText` is compared
// as typed, so 'A', 'B', 'D' leave "ABD" although the match ignores case.
struct TypeAheadCase {
    const char* name;
    std::vector<std::string> items;
    std::vector<UINT> keys;
    int selection;
    const char* searchText;
    unsigned beeps;
};

class TypeAheadTest : public ::testing::TestWithParam<TypeAheadCase> {};

TEST_P(TypeAheadTest, KeysSelectAndScroll) {
    docviewtest::EnsureQtApp();
    const TypeAheadCase& c = GetParam();
    TWindow owner(nullptr, "Owner", &shelltest::ProgramModule());
    ASSERT_TRUE(owner.Create());
    TListBoxData data = Data(c.items);
    // The last argument asks for no sorting, so an index in the list is also the position in the
    // items of the case.
    TChoiceDialog dialog(&owner, TChoiceDialog::kDialogId, "Choose", data, false);
    unsigned beeps = 0;
    Drive<TChoiceDialog>(dialog, [&](TChoiceDialog& d) {
        // The beep counter runs on across tests, so its value is taken before the keys and
        // subtracted afterwards.
        const unsigned before = win::MessageBeepCount();
        for (UINT key : c.keys) {
            // The mark lies above the 16 bits that hold characters and virtual keys, so it can be
            // masked off without loss: kKey | VK_UP is 0x10026, and the list gets 0x26.
            if (key & kKey) {
                d.List->HandleMessage(WM_KEYDOWN, key & ~kKey, 1);
            } else {
                d.List->HandleMessage(WM_CHAR, key, 1);
            }
        }
        beeps = win::MessageBeepCount() - before;
        EXPECT_EQ(d.List->GetSelIndex(), c.selection);
        EXPECT_EQ(d.List->GetSearchText(), c.searchText);
        // The list is checked while the dialog is still open; closing it then ends Execute inside
        // Drive.
        d.CloseWindow(IDCANCEL);
    });
    EXPECT_EQ(beeps, c.beeps);
}

// "Abc" and "Abd" share two letters, so the third one decides between indexes 0 and 1. The mixed
// case lets the same names test that case is ignored.
const std::vector<std::string> kNames{"Abc", "Abd", "bcd", "Xyz"};

// 8 is Backspace and 12 is Ctrl+L. With {'b', 'x'}, 'b' selects "bcd" at 2; "bx" then matches
// nothing, so the list beeps, empties the search and goes back to 0. The x does not begin a new
// search, or "Xyz" at 3 would be selected. Up between 'a' and 'b' empties the search, so 'b' finds
// 2, whereas after Left the letters go on to "abd" and find 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, TypeAheadTest,
    ::testing::Values(
        TypeAheadCase{"EmptyListBeepsOnEveryCharacter", {}, {'a', 'b'}, -1, "", 2},
        TypeAheadCase{"PrefixSelectsTheFirstMatch", kNames, {'a', 'b'}, 0, "ab", 0},
        TypeAheadCase{"CaseIsIgnored", kNames, {'A', 'B', 'D'}, 1, "ABD", 0},
        TypeAheadCase{"NoMatchBeepsAndStartsOver", kNames, {'b', 'x'}, 0, "", 1},
        TypeAheadCase{"BackspaceOnOneCharacterSelectsTheFirst", kNames, {'x', 8}, 0, "", 0},
        TypeAheadCase{"BackspaceOnNothingBeeps", kNames, {8}, -1, "", 1},
        TypeAheadCase{"BackspaceSearchesTheShorterText", kNames, {'a', 'b', 'd', 8}, 0, "ab", 0},
        TypeAheadCase{"CtrlLStartsOver", kNames, {'x', 12}, 0, "", 0},
        TypeAheadCase{"UpStartsANewSearch", kNames, {'a', kKey | VK_UP, 'b'}, 2, "b", 0},
        TypeAheadCase{"DownStartsANewSearch", kNames, {'a', kKey | VK_DOWN, 'x'}, 3, "x", 0},
        TypeAheadCase{"LeftKeepsTheSearch", kNames, {'a', kKey | VK_LEFT, 'b', 'd'}, 1, "abd", 0},
        TypeAheadCase{"RightKeepsTheSearch", kNames, {'a', kKey | VK_RIGHT, 'x'}, 0, "", 1}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(TypeAheadTest, FoundItemBecomesTheTopItem) {
    docviewtest::EnsureQtApp();
    TWindow owner(nullptr, "Owner", &shelltest::ProgramModule());
    ASSERT_TRUE(owner.Create());
    std::vector<std::string> items;
    // Two digits keep the prefix clear: "item 3" does not match "Item 03" but first matches "Item
    // 30". Another 29 items follow that one, which gives the list room to scroll it to the top.
    for (int i = 0; i < 60; ++i) {
        char text[24];
        std::snprintf(text, sizeof text, "Item %02d", i);
        items.emplace_back(text);
    }
    TListBoxData data = Data(items);
    TChoiceDialog dialog(&owner, TChoiceDialog::kDialogId, "Choose", data, false);
    Drive<TChoiceDialog>(dialog, [&](TChoiceDialog& d) {
        for (char c : std::string("item 3")) {
            // The cast to unsigned char keeps a character above 127 from turning into a huge value
            // where char is signed.
            d.List->HandleMessage(WM_CHAR, static_cast<unsigned char>(c), 1);
        }
        EXPECT_EQ(d.List->GetSelIndex(), 30);
        EXPECT_EQ(d.List->GetTopIndex(), 30);
        d.CloseWindow(IDCANCEL);
    });
}

// Typed keys and a click reach the search through Qt, as the user gives them.
TEST(TypeAheadTest, QtKeysAndClicksDriveTheSearch) {
    docviewtest::EnsureQtApp();
    TWindow owner(nullptr, "Owner", &shelltest::ProgramModule());
    ASSERT_TRUE(owner.Create());
    TListBoxData data = Data(kNames);
    TChoiceDialog dialog(&owner, TChoiceDialog::kDialogId, "Choose", data, false);
    Drive<TChoiceDialog>(dialog, [&](TChoiceDialog& d) {
        auto* list = qobject_cast<QListWidget*>(d.List->GetWidget());
        // A failed ASSERT leaves this lambda and not the test around it; Drive still gets its turn
        // to restore the driver.
        ASSERT_NE(list, nullptr);
        auto press = [list](int key, const QString& text,
                            Qt::KeyboardModifiers mods = Qt::NoModifier) {
            // sendEvent delivers the key before it returns, so the checks can follow at once. The
            // text carries the character: "\b" and "\x0c" are the codes 8 and 12 of the table
            // above.
            QKeyEvent event(QEvent::KeyPress, key, mods, text);
            QApplication::sendEvent(list, &event);
        };
        press(Qt::Key_A, "a");
        press(Qt::Key_B, "b");
        press(Qt::Key_D, "d");
        EXPECT_EQ(d.List->GetSelIndex(), 1);
        // Backspace shortens "abd" to "ab" and searches again, so the selection moves from 1 back
        // to the first match at 0.
        press(Qt::Key_Backspace, "\b");
        EXPECT_EQ(d.List->GetSearchText(), "ab");
        EXPECT_EQ(d.List->GetSelIndex(), 0);
        press(Qt::Key_L, "\x0c", Qt::ControlModifier);
        EXPECT_EQ(d.List->GetSearchText(), "");

        press(Qt::Key_X, "x");
        EXPECT_EQ(d.List->GetSearchText(), "x");
        // visualItemRect is given in coordinates of the viewport, so the click below is sent to
        // the viewport and not to the list widget.
        const QPoint inThird = list->visualItemRect(list->item(2)).center();
        QMouseEvent click(QEvent::MouseButtonPress, inThird, list->viewport()->mapToGlobal(inThird),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &click);
        // A click drops the search text as well as selecting. The 'x' before it had pointed at
        // "Xyz" at 3, so the 2 below can come from the click alone.
        EXPECT_EQ(d.List->GetSearchText(), "");
        EXPECT_EQ(d.List->GetSelIndex(), 2);
        d.CloseWindow(IDCANCEL);
    });
}

// ---------------------------------------------------------------------------

TEST(ChoiceDialogTest, OkHandsBackTheSelectionAndDoubleClickTakesAnItem) {
    docviewtest::EnsureQtApp();
    TWindow owner(nullptr, "Owner", &shelltest::ProgramModule());
    ASSERT_TRUE(owner.Create());

    TListBoxData data = Data({"Swallow", "Bite", "Chew"}, 0);
    TChoiceDialog dialog(&owner, TChoiceDialog::kDialogId, "Choose a preset", data, false);
    EXPECT_EQ(Drive<TChoiceDialog>(dialog,
                                   [](TChoiceDialog& d) {
                                       EXPECT_STREQ(d.GetCaption(), "Choose a preset");
                                       EXPECT_EQ(d.List->GetSelIndex(), 0);
                                       EXPECT_TRUE(d.HasSelection());
                                       // The selection moves from 0 to "Chew", so the text read
                                       // after OK cannot be the one the list began with.
                                       d.List->HandleMessage(WM_CHAR, 'c', 1);
                                       // Pressing the real button, and not calling CloseWindow,
                                       // also tests that OK is wired to end the dialog with IDOK.
                                       dynamic_cast<TButton*>(d.GetDlgItemWindow(IDOK))->Click();
                                   }),
              IDOK);
    // The dialog writes its result into the caller's data: the strings are unchanged and the
    // selection is the new one.
    EXPECT_EQ(data.GetStrings(), (std::vector<std::string>{"Swallow", "Bite", "Chew"}));
    EXPECT_EQ(data.GetSelString(), "Chew");

    // A double click on an item, through the list widget.
    TListBoxData second = Data({"Swallow", "Bite", "Chew"});
    TChoiceDialog again(&owner, TChoiceDialog::kDialogId, "Choose a preset", second, false);
    EXPECT_EQ(
        Drive<TChoiceDialog>(again,
                             [](TChoiceDialog& d) {
                                 EXPECT_FALSE(d.HasSelection());
                                 auto* list = qobject_cast<QListWidget*>(d.List->GetWidget());
                                 const QPoint p = list->visualItemRect(list->item(1)).center();
                                 const QPoint g = list->viewport()->mapToGlobal(p);
                                 // A double click is played as Qt delivers it, with a press and a
                                 // release on the item ahead of the double-click event.
                                 QMouseEvent press(QEvent::MouseButtonPress, p, g, Qt::LeftButton,
                                                   Qt::LeftButton, Qt::NoModifier);
                                 QApplication::sendEvent(list->viewport(), &press);
                                 QMouseEvent release(QEvent::MouseButtonRelease, p, g,
                                                     Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
                                 QApplication::sendEvent(list->viewport(), &release);
                                 QMouseEvent twice(QEvent::MouseButtonDblClick, p, g,
                                                   Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
                                 QApplication::sendEvent(list->viewport(), &twice);
                             }),
        IDOK);
    // The drive never closes the dialog itself, so the IDOK came from the double click, which also
    // took the item under it.
    EXPECT_EQ(second.GetSelString(), "Bite");
}

TEST(ChoiceDialogTest, SortedListShowsAlphabeticallyAndIsCentred) {
    docviewtest::EnsureQtApp();
    TWindow owner(nullptr, "Owner", &shelltest::ProgramModule());
    // The style has to be set before Create, which makes the window from it.
    owner.Attr.Style = WS_OVERLAPPEDWINDOW;
    ASSERT_TRUE(owner.Create());
    // A known and roomy rectangle leaves margins on all sides of the dialog, so that they can be
    // compared.
    owner.MoveWindow(100, 80, 900, 700);
    TListBoxData data = Data({"Standard EMG", "bite force", "Chewing", "Abduction"}, 2);
    TChoiceDialog dialog(&owner, TChoiceDialog::kDialogId, "Choose a print template to edit", data,
                         true);
    EXPECT_EQ(
        Drive<TChoiceDialog>(dialog,
                             [&](TChoiceDialog& d) {
                                 // "bite force" stands between "Abduction" and "Chewing", so the
                                 // sorting ignores case; by character codes the small b would come
                                 // after "Standard EMG".
                                 EXPECT_EQ(Strings(*d.List),
                                           (std::vector<std::string>{"Abduction", "bite force",
                                                                     "Chewing", "Standard EMG"}));
                                 EXPECT_EQ(d.List->GetString(d.List->GetSelIndex()), "Chewing");
                                 // The dialog is centred when opposite margins agree. They are
                                 // compared within 8 pixels and not exactly.
                                 const TRect parent = owner.GetWindowRect();
                                 const TRect box = d.GetWindowRect();
                                 // Within the width of the window frame, which shows only once the
                                 // dialog is up.
                                 EXPECT_NEAR(box.left - parent.left, parent.right - box.right, 8);
                                 EXPECT_NEAR(box.top - parent.top, parent.bottom - box.bottom, 8);
                                 SavePicture(d, "choice-dialog.png");
                                 d.CloseWindow(IDOK);
                             }),
        IDOK);
    // OK hands back the strings in the sorted order, not the order given. A caller should
    // therefore go by the selected text and not by an index into its own list.
    EXPECT_EQ(data.GetStrings().front(), "Abduction");
    EXPECT_EQ(data.GetSelString(), "Chewing");
}

TEST(ChoiceDialogTest, EmptyListEndsWithoutSelection) {
    docviewtest::EnsureQtApp();
    TListBoxData data;
    // There is no owner window here, so the module is passed explicitly.
    TChoiceDialog dialog(nullptr, TChoiceDialog::kDialogId, "Choose", data, true,
                         &shelltest::ProgramModule());
    EXPECT_EQ(Drive<TChoiceDialog>(dialog,
                                   [](TChoiceDialog& d) {
                                       EXPECT_FALSE(d.HasSelection());
                                       // The double-click handler runs with nothing selected. It
                                       // still ends the dialog with IDOK, without failing on the
                                       // missing item.
                                       d.CmListDoubleClick();
                                   }),
              IDOK);
    EXPECT_TRUE(data.GetStrings().empty());
    // IDOK alone does not promise a choice: with an empty list the index is -1, which a caller has
    // to check.
    EXPECT_EQ(data.GetSelIndex(), -1);
}

// ---------------------------------------------------------------------------

struct OrderCase {
    // `order` and `selection` are what the caller's data should hold after OK. `selected` and
    // `selection` are both indexes, with -1 for none.
    const char* name;
    std::vector<std::string> items;
    int selected;
    std::vector<int> moves; // +1 Down, -1 Up
    std::vector<std::string> order;
    int selection;
};

class OrderDialogTest : public ::testing::TestWithParam<OrderCase> {};

TEST_P(OrderDialogTest, UpAndDownMoveTheSelectedItem) {
    docviewtest::EnsureQtApp();
    const OrderCase& c = GetParam();
    TListBoxData data = Data(c.items, c.selected);
    TOrderDialog dialog(nullptr, TOrderDialog::kDialogId, "Order Presets", data,
                        &shelltest::ProgramModule());
    EXPECT_EQ(Drive<TOrderDialog>(dialog,
                                  [&](TOrderDialog& d) {
                                      for (int move : c.moves) {
                                          // The buttons are found by their ids and clicked, so the
                                          // wiring from button to move is tested together with the
                                          // move itself.
                                          auto* button = dynamic_cast<TButton*>(
                                              d.GetDlgItemWindow(move < 0 ? TOrderDialog::kUpId
                                                                          : TOrderDialog::kDownId));
                                          button->Click();
                                      }
                                      // Closing with IDOK is what carries the new order into
                                      // `data`; Cancel would leave it alone.
                                      d.CloseWindow(IDOK);
                                  }),
              IDOK);
    EXPECT_EQ(data.GetStrings(), c.order);
    EXPECT_EQ(data.GetSelIndex(), c.selection);
}

// At 200 characters, a move that copied the text through a shorter buffer would cut it and fail
// the LongTextMovesWhole case.
const std::string kLong(200, 'L');

// Down twice on A takes A B C to B A C and then B C A, with the selection following to 2. In
// MovedItemStaysSelected, "Ab" goes from 2 to 1 and then to 0. If the list found the moved item
// again by its beginning, the first move would select "Abc" at 0, and the second Up would change
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, OrderDialogTest,
    ::testing::Values(
        OrderCase{"UpMovesOnePlace", {"A", "B", "C"}, 2, {-1}, {"A", "C", "B"}, 1},
        OrderCase{"DownMovesOnePlace", {"A", "B", "C"}, 0, {+1, +1}, {"B", "C", "A"}, 2},
        OrderCase{"UpOnTheFirstChangesNothing", {"A", "B", "C"}, 0, {-1}, {"A", "B", "C"}, 0},
        OrderCase{"DownOnTheLastChangesNothing", {"A", "B", "C"}, 2, {+1}, {"A", "B", "C"}, 2},
        OrderCase{"NoSelectionChangesNothing", {"A", "B"}, -1, {-1, +1}, {"A", "B"}, -1},
        // The moved item stays selected though an item above
        // it begins with its text.
        OrderCase{"MovedItemStaysSelected", {"Abc", "X", "Ab"}, 2, {-1, -1}, {"Ab", "Abc", "X"}, 0},
        OrderCase{"LongTextMovesWhole", {"A", kLong}, 1, {-1}, {kLong, "A"}, 0}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(OrderDialogTest, CancelLeavesTheCallersListAsItWas) {
    docviewtest::EnsureQtApp();
    TListBoxData data = Data({"First", "Second", "Third"}, 1);
    TOrderDialog dialog(nullptr, TOrderDialog::kDialogId, "Order Presets", data,
                        &shelltest::ProgramModule());
    EXPECT_EQ(Drive<TOrderDialog>(dialog,
                                  [](TOrderDialog& d) {
                                      d.CmMoveUp();
                                      // The dialog's own list did change, so the unchanged data at
                                      // the end shows that Cancel dropped the move and not that
                                      // the move failed.
                                      EXPECT_EQ(d.List->GetString(0), "Second");
                                      SavePicture(d, "order-dialog.png");
                                      dynamic_cast<TButton*>(d.GetDlgItemWindow(IDCANCEL))->Click();
                                  }),
              IDCANCEL);
    EXPECT_EQ(data.GetStrings(), (std::vector<std::string>{"First", "Second", "Third"}));
    // The selection is kept as well: it is still 1, although the item had moved to 0 inside the
    // dialog.
    EXPECT_EQ(data.GetSelIndex(), 1);
}

} // namespace
