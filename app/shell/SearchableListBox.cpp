/*
 * Keeps a growing prefix of typed characters and lets the base list box look it up. EvChar works
 * out a candidate text and Search stores it only once an item matches, so the kept text is one
 * that was found. The mouse and key handlers clear it before the base class moves the selection.
 */
#include "app/shell/SearchableListBox.h"

#include "platform/win/MessageBox.h"

using namespace OWL;

namespace {

constexpr UINT kCtrlL = 12;
constexpr UINT kBackspace = 8;

// The codes from VK_PRIOR to VK_HOME are consecutive and take in Page Down and End. Left and Right
// are left out and keep the search text.
bool IsNavigationKey(UINT key) {
    return (key >= VK_PRIOR && key <= VK_HOME) || key == VK_UP || key == VK_DOWN;
}

} // namespace

const TResponseTable<TSearchableListBox> TSearchableListBox::ResponseTable{
    {&TListBox::ResponseTable}, {}};

TSearchableListBox::TSearchableListBox(TWindow* parent, int resourceId, TModule* module)
    : TListBox(parent, resourceId, module) {}

TSearchableListBox::~TSearchableListBox() = default;

void TSearchableListBox::EvLButtonDown(UINT modKeys, const TPoint& point) {
    SearchText.clear();
    TListBox::EvLButtonDown(modKeys, point);
}

void TSearchableListBox::EvKeyDown(UINT key, UINT repeatCount, UINT flags) {
    if (IsNavigationKey(key)) {
        SearchText.clear();
    }
    TListBox::EvKeyDown(key, repeatCount, flags);
}

void TSearchableListBox::EvChar(UINT key, UINT, UINT) {
    const char c = static_cast<char>(key);
    if (key == kCtrlL) {
        SearchText.clear();
        SetSelIndex(0);
        Search(std::string());
        return;
    }
    if (key == kBackspace) {
        if (SearchText.size() == 1) {
            SearchText.clear();
            SetSelIndex(0);
        } else if (SearchText.empty()) {
            ::MessageBeep(MB_ICONHAND);
        } else {
            // With "abc" typed this looks up "ab" again, which may select an earlier item.
            Search(SearchText.substr(0, SearchText.size() - 1));
        }
        return;
    }
    Search(SearchText + c);
}

void TSearchableListBox::Search(const std::string& candidate) {
    // Starting at -1 searches the whole list, not just the items after the selection.
    const int found = SetSelString(candidate.c_str(), -1);
    if (found >= 0) {
        SearchText = candidate;
        SetTopIndex(found);
    } else {
        ::MessageBeep(MB_ICONHAND);
        SearchText.clear();
        SetSelIndex(0);
    }
}
