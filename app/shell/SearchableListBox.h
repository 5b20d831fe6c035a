#pragma once

// TSearchableListBox: the list box of the program's list dialogs, with
// type-ahead search. The characters typed while the list has the focus
// build a search text; the first item that begins with it (without regard
// to case) is selected and scrolled to the top. A click, a navigation key
// (Page Up/Down, End, Home, Up, Down), Ctrl+L and a failed search start
// the search text afresh; Backspace takes back its last character.

#include "platform/owl/ListBox.h"

#include <string>

class TSearchableListBox : public OWL::TListBox {
public:
    TSearchableListBox(OWL::TWindow* parent, int resourceId, OWL::TModule* module = nullptr);
    ~TSearchableListBox() override;

    static const OWL::TResponseTable<TSearchableListBox> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    void EvLButtonDown(UINT modKeys, const OWL::TPoint& point) override;
    void EvChar(UINT key, UINT repeatCount, UINT flags) override;
    void EvKeyDown(UINT key, UINT repeatCount, UINT flags) override;

    const std::string& GetSearchText() const { return SearchText; }

private:
    // Selects the first item that begins with `candidate`; on failure beeps
    // and starts over from the first item.
    void Search(const std::string& candidate);

    std::string SearchText;
};
