/*
 * Keeps a list's texts, selection and top row in the control's own fields and mirrors them into a
 * Qt list widget once there is one. Calls from the program change the fields first and then the
 * widget, blocking its signals around row and selection changes, so the parent hears nothing.
 * Changes by the user arrive as Qt signals, which update the fields and then send the parent
 * WM_COMMAND. A list of several selected items also keeps MultiSelection, whose ascending order
 * the binary searches rely on. Transfer copies texts and selection to and from the caller's data
 * object.
 */
#include "platform/owl/ListBox.h"

#include "platform/owl/QtText.h"
#include "platform/owl/WindowPrivate.h"
#include "platform/win/TextBuffer.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>

namespace OWL {

namespace {

// Folds the decoded text, so accented letters of code page 1252 compare without regard to case
// too. AddString and SetSorted share this key, which keeps their orders in agreement.
QString Lower(const std::string& text) {
    return detail::FromCp1252(text).toCaseFolded();
}

// The list widget. Backspace and Ctrl+letter reach the control as WM_CHAR
// with their control codes, as a Windows list box gets them, rather than
// as Qt's own list navigation.
class ListWidget : public QListWidget {
public:
    ListWidget(TListBox& control, QWidget* parent) : QListWidget(parent), Control(control) {
        // GetTopIndex and SetTopIndex treat the scroll bar's value as a row number, which holds
        // only while the list scrolls by whole items.
        setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
        setSelectionMode(QAbstractItemView::SingleSelection);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        UINT code = 0;
        if (event->key() == Qt::Key_Backspace) {
            code = 8;
        } else if ((event->modifiers() & Qt::ControlModifier) && event->key() >= Qt::Key_A &&
                   event->key() <= Qt::Key_Z) {
            // Ctrl+A gives 1, Ctrl+C gives 3 and Ctrl+Z gives 26, with or without Shift.
            code = static_cast<UINT>(event->key() - Qt::Key_A + 1);
        }
        if (code) {
            detail::DispatchGuard guard;
            Control.HandleMessage(WM_CHAR, code, 1);
            return;
        }
        QListWidget::keyPressEvent(event);
    }

    // Presses land on the viewport, past the window's event filter: the
    // control hears WM_LBUTTONDOWN first, then the list selects.
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) {
            const QPoint p = event->position().toPoint();
            detail::DispatchGuard guard;
            Control.HandleMessage(WM_LBUTTONDOWN, MK_LBUTTON,
                                  MAKELPARAM(static_cast<WORD>(p.x()), static_cast<WORD>(p.y())));
        }
        QListWidget::mousePressEvent(event);
    }

private:
    TListBox& Control;
};

// Calls the parent's handler directly instead of posting, so the parent has dealt with the
// notification when this returns. The control's id goes in the low word and the code in the high
// word; without a parent window the notification is dropped.
void Notify(TWindow& control, UINT code) {
    TWindow* parent = control.GetParentO();
    if (!parent || !parent->IsWindow()) {
        return;
    }
    detail::DispatchGuard guard;
    parent->HandleMessage(WM_COMMAND,
                          MAKEWPARAM(static_cast<WORD>(control.GetId()), static_cast<WORD>(code)),
                          reinterpret_cast<LPARAM>(control.GetHandle()));
}

} // namespace

// ---------------------------------------------------------------------------

void TListBoxData::AddString(const char* text, bool isSelected) {
    Strings.emplace_back(text ? text : "");
    if (isSelected) {
        SelIndex = static_cast<int>(Strings.size()) - 1;
        // Replaces any earlier selection, also one of several items; SelectAlso is the call that
        // adds to it.
        SelIndices.assign(1, SelIndex);
    }
}

void TListBoxData::Select(int index) {
    // Any index outside the list clears the selection, not just -1.
    SelIndex = index >= 0 && index < static_cast<int>(Strings.size()) ? index : -1;
    SelIndices.clear();
    if (SelIndex >= 0) {
        SelIndices.push_back(SelIndex);
    }
}

void TListBoxData::SelectAlso(int index) {
    if (index < 0 || index >= static_cast<int>(Strings.size())) {
        return;
    }
    // Inserting at the lower bound keeps the indices ascending and free of duplicates. With {2,
    // 5}, adding 3 gives {2, 3, 5} and SelIndex stays 2; adding 0 after that makes it 0.
    const auto at = std::lower_bound(SelIndices.begin(), SelIndices.end(), index);
    if (at == SelIndices.end() || *at != index) {
        SelIndices.insert(at, index);
    }
    SelIndex = SelIndices.front();
}

void TListBoxData::Clear() {
    Strings.clear();
    SelIndex = -1;
    SelIndices.clear();
}

std::string TListBoxData::GetSelString() const {
    // No upper bound to check: strings are only appended or cleared together, and Clear resets the
    // index with them.
    return SelIndex >= 0 ? Strings[static_cast<std::size_t>(SelIndex)] : std::string();
}

// ---------------------------------------------------------------------------

const TResponseTable<TListBox> TListBox::ResponseTable{{&TControl::ResponseTable}, {}};

TListBox::TListBox(TWindow* parent, int id, int x, int y, int w, int h, TModule* module)
    : TControl(parent, id, nullptr, x, y, w, h, module) {
    Attr.Style |= LBS_NOTIFY | WS_BORDER | WS_VSCROLL;
    EnableTransfer();
}

TListBox::TListBox(TWindow* parent, int resourceId, TModule* module)
    : TControl(parent, resourceId, module) {
    EnableTransfer();
}

QWidget* TListBox::CreateWidget(QWidget* parentWidget) {
    auto* list = new ListWidget(*this, parentWidget);
    // The widget's selection mode and its signal are settled here, while the other methods test
    // the style at each call. The styles for several selected items therefore have to be in
    // Attr.Style before the widget is made.
    if (IsMultiple()) {
        list->setSelectionMode((Attr.Style & LBS_EXTENDEDSEL) != 0
                                   ? QAbstractItemView::ExtendedSelection
                                   : QAbstractItemView::MultiSelection);
        QObject::connect(list, &QListWidget::itemSelectionChanged, [this, list]() {
            // Rebuilt from the first row to the last, which gives the ascending order
            // ShowMultiSelection and SetSel search in.
            MultiSelection.clear();
            for (int i = 0; i < list->count(); ++i) {
                if (list->item(i)->isSelected()) {
                    MultiSelection.push_back(i);
                }
            }
            // Both fields are up to date before the parent is told, since its handler may ask for
            // the selection.
            Selection = list->currentRow();
            Notify(*this, LBN_SELCHANGE);
        });
    } else {
        QObject::connect(list, &QListWidget::currentRowChanged, [this](int row) {
            // A row that Selection already holds is no change, so the parent is not told of it.
            if (row != Selection) {
                Selection = row;
                Notify(*this, LBN_SELCHANGE);
            }
        });
    }
    QObject::connect(list, &QListWidget::itemDoubleClicked,
                     [this](QListWidgetItem*) { Notify(*this, LBN_DBLCLK); });
    return list;
}

void TListBox::SetupWindow() {
    TControl::SetupWindow();
    // Items added before the widget existed are only in the fields until this point.
    ShowItems();
}

// Puts the items, the selection and the top item into the widget.
void TListBox::ShowItems() {
    auto* list = dynamic_cast<QListWidget*>(GetWidget());
    if (!list) {
        return;
    }
    // Unblocked, emptying the list could signal a row change to -1, and the handler from
    // CreateWidget would overwrite Selection before it is shown.
    const QSignalBlocker block(list);
    list->clear();
    for (const std::string& item : Items) {
        list->addItem(detail::FromCp1252(item));
    }
    list->setCurrentRow(Selection);
    if (Selection < 0) {
        list->clearSelection();
    }
    if (Top >= 0 && Top < list->count()) {
        list->scrollToItem(list->item(Top), QAbstractItemView::PositionAtTop);
    }
    // Comes last because setCurrentRow can itself change which rows are selected when the mode
    // allows several.
    ShowMultiSelection();
}

void TListBox::ShowMultiSelection() {
    auto* list = dynamic_cast<QListWidget*>(GetWidget());
    if (!list || !IsMultiple()) {
        return;
    }
    const QSignalBlocker block(list);
    for (int i = 0; i < list->count(); ++i) {
        list->item(i)->setSelected(
            std::binary_search(MultiSelection.begin(), MultiSelection.end(), i));
    }
}

std::vector<int> TListBox::GetSelIndexes() const {
    if (!IsMultiple()) {
        return Selection >= 0 ? std::vector<int>{Selection} : std::vector<int>{};
    }
    return MultiSelection;
}

int TListBox::GetSelCount() const {
    return static_cast<int>(GetSelIndexes().size());
}

int TListBox::SetSel(int index, bool select) {
    if (index < 0 || index >= GetCount()) {
        return LB_ERR;
    }
    if (!IsMultiple()) {
        return SetSelIndex(select ? index : -1) == LB_ERR ? LB_ERR : 0;
    }
    const auto at = std::lower_bound(MultiSelection.begin(), MultiSelection.end(), index);
    const bool present = at != MultiSelection.end() && *at == index;
    // Selecting a selected item, or deselecting an unselected one, changes nothing and still
    // counts as success.
    if (select && !present) {
        MultiSelection.insert(at, index);
    } else if (!select && present) {
        MultiSelection.erase(at);
    }
    ShowMultiSelection();
    return 0;
}

int TListBox::GetCount() const {
    return static_cast<int>(Items.size());
}

std::string TListBox::GetString(int index) const {
    return index >= 0 && index < GetCount() ? Items[static_cast<std::size_t>(index)]
                                            : std::string();
}

int TListBox::GetString(char* buffer, int size, int index) const {
    if (index < 0 || index >= GetCount()) {
        win::CopyToBuffer("", buffer, size);
        return LB_ERR;
    }
    return win::CopyToBuffer(Items[static_cast<std::size_t>(index)], buffer, size);
}

int TListBox::GetStringLen(int index) const {
    // Counts the stored code page 1252 bytes, the length a char buffer needs without its
    // terminator.
    return index >= 0 && index < GetCount()
               ? static_cast<int>(Items[static_cast<std::size_t>(index)].size())
               : LB_ERR;
}

int TListBox::AddString(const char* text) {
    const std::string item = text ? text : "";
    int index = GetCount();
    if (IsSorted()) {
        const QString key = Lower(item);
        // Finds the first item that sorts after the new one, so equal texts keep the order they
        // were added in: "pear" added to "Apple", "Pear", "Plum" goes to index 2.
        const auto at = std::find_if(Items.begin(), Items.end(), [&key](const std::string& other) {
            return Lower(other) > key;
        });
        index = static_cast<int>(at - Items.begin());
    }
    return InsertString(item.c_str(), index);
}

int TListBox::InsertString(const char* text, int index) {
    if (index == -1) {
        index = GetCount();
    }
    // An index equal to the count appends. The index is taken as given even with the sort style;
    // only AddString looks for the sorted place.
    if (index < 0 || index > GetCount()) {
        return LB_ERR;
    }
    Items.insert(Items.begin() + index, text ? text : "");
    // The selection follows its item: with item 2 selected, inserting at 2 moves it to 3,
    // inserting at 3 leaves it. No selection (-1) stays below every valid index.
    if (Selection >= index) {
        ++Selection;
    }
    for (int& selected : MultiSelection) {
        selected += selected >= index ? 1 : 0;
    }
    if (auto* list = dynamic_cast<QListWidget*>(GetWidget())) {
        const QSignalBlocker block(list);
        list->insertItem(index, detail::FromCp1252(Items[static_cast<std::size_t>(index)]));
        list->setCurrentRow(Selection);
    }
    return index;
}

int TListBox::DeleteString(int index) {
    if (index < 0 || index >= GetCount()) {
        return LB_ERR;
    }
    Items.erase(Items.begin() + index);
    if (Selection == index) {
        Selection = -1;
    } else if (Selection > index) {
        --Selection;
    }
    // The deleted index goes first, then the higher ones move down: {1, 3, 4} without item 3
    // becomes {1, 4} and then {1, 3}.
    std::erase(MultiSelection, index);
    for (int& selected : MultiSelection) {
        selected -= selected > index ? 1 : 0;
    }
    if (auto* list = dynamic_cast<QListWidget*>(GetWidget())) {
        const QSignalBlocker block(list);
        // takeItem hands the item over to the caller, so it has to be deleted here.
        delete list->takeItem(index);
        list->setCurrentRow(Selection);
        // Keeps the widget from passing the deleted item's selection on to a neighbour.
        if (Selection < 0) {
            list->clearSelection();
        }
    }
    return GetCount();
}

void TListBox::ClearList() {
    Items.clear();
    Selection = -1;
    MultiSelection.clear();
    Top = 0;
    ShowItems();
}

int TListBox::GetSelIndex() const {
    return Selection;
}

int TListBox::SetSelIndex(int index) {
    if (index < -1 || index >= GetCount()) {
        return LB_ERR;
    }
    Selection = index;
    if (auto* list = dynamic_cast<QListWidget*>(GetWidget())) {
        const QSignalBlocker block(list);
        list->setCurrentRow(index);
        if (index < 0) {
            list->clearSelection();
        }
    }
    return index;
}

int TListBox::SetSelString(const char* prefix, int startIndex) {
    const QString key = Lower(prefix ? prefix : "");
    const int count = GetCount();
    // The search begins after startIndex and tests startIndex itself last: with 5 items and
    // startIndex 3 the order is 4, 0, 1, 2, 3. An empty list skips the loop, so the remainder
    // never divides by zero.
    const int first = startIndex >= 0 && startIndex < count ? startIndex + 1 : 0;
    for (int n = 0; n < count; ++n) {
        const int i = (first + n) % count;
        if (Lower(Items[static_cast<std::size_t>(i)]).startsWith(key)) {
            return SetSelIndex(i);
        }
    }
    return LB_ERR;
}

int TListBox::GetTopIndex() const {
    if (auto* list = dynamic_cast<QListWidget*>(GetWidget()); list && list->count() > 0) {
        // Asks the widget, because scrolling by the user does not update Top.
        return list->verticalScrollBar()->value();
    }
    return Top;
}

int TListBox::SetTopIndex(int index) {
    if (index < 0 || index >= GetCount()) {
        return LB_ERR;
    }
    Top = index;
    if (auto* list = dynamic_cast<QListWidget*>(GetWidget())) {
        // Qt lays items out late. Without this the scroll bar could still have its old range and
        // cut the new value down to it.
        list->doItemsLayout();
        list->verticalScrollBar()->setValue(index);
    }
    return 0;
}

void TListBox::SetSorted(bool sorted) {
    if (!sorted) {
        Attr.Style &= ~LBS_SORT;
        return;
    }
    Attr.Style |= LBS_SORT;
    // Sorting moves the items, so the selection is remembered by its text and looked up again
    // afterwards.
    const std::string selected = GetString(Selection);
    // Tells a selected item with an empty text from no selection, as GetString returns an empty
    // string for both.
    const bool hasSelection = Selection >= 0;
    std::stable_sort(Items.begin(), Items.end(), [](const std::string& a, const std::string& b) {
        return Lower(a) < Lower(b);
    });
    if (hasSelection) {
        Selection =
            static_cast<int>(std::find(Items.begin(), Items.end(), selected) - Items.begin());
    }
    Top = 0;
    ShowItems();
}

UINT TListBox::Transfer(void* buffer, TTransferDirection direction) {
    auto** slot = static_cast<TListBoxData**>(buffer);
    // The buffer is read only for setting and getting; any other direction goes straight to the
    // size. A null data pointer in the slot leaves the list and the data as they are.
    if (direction == tdSetData && *slot) {
        const TListBoxData& data = **slot;
        Items.clear();
        Selection = -1;
        MultiSelection.clear();
        Top = 0;
        for (const std::string& item : data.GetStrings()) {
            // May also insert into a widget that still shows the old rows; ShowItems at the end
            // rebuilds it from the fields.
            AddString(item.c_str());
        }
        if (IsMultiple()) {
            // The indices address the caller's items as they stand (the
            // list of several selected items is not sorted).
            for (int index : data.GetSelIndices()) {
                if (index >= 0 && index < GetCount()) {
                    MultiSelection.push_back(index);
                }
            }
            Selection = MultiSelection.empty() ? -1 : MultiSelection.front();
        } else if (data.GetSelIndex() >= 0) {
            // Looked up by text, not by index, because AddString may have put the items in sorted
            // order.
            const auto at = std::find(Items.begin(), Items.end(), data.GetSelString());
            Selection = static_cast<int>(at - Items.begin());
        }
        ShowItems();
    } else if (direction == tdGetData && *slot) {
        TListBoxData& data = **slot;
        data.Clear();
        for (int i = 0; i < GetCount(); ++i) {
            data.AddString(Items[static_cast<std::size_t>(i)].c_str(),
                           !IsMultiple() && i == Selection);
        }
        if (IsMultiple()) {
            // The strings have to be in the data first, as SelectAlso ignores an index beyond
            // them.
            for (int index : MultiSelection) {
                data.SelectAlso(index);
            }
        }
    }
    return sizeof(TListBoxData*);
}

} // namespace OWL
