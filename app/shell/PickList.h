#pragma once

// TPickList: one choice from a short list, offered as a pop-up menu at the
// mouse pointer. The window itself is never shown; it only owns the menu.
// Entry n (counted from 1) carries command n; a title, when given, heads
// the menu greyed, above a separator. One TPickList serves one choice:
// a second Execute has no menu left and returns 0.

#include "platform/owl/Window.h"

class TPickList : public OWL::TWindow {
public:
    // `titleId` 0: no title.
    TPickList(UINT titleId, OWL::TWindow* parent);
    ~TPickList() override;

    // Appends an entry; returns its command id.
    int AddItem(const char* text);
    // Shows the menu; returns the chosen entry's id, 0 when dismissed.
    int Execute();

    LRESULT EvCommand(UINT id, HWND hWndCtl, UINT notifyCode) override;
    void EvCommandEnable(OWL::TCommandEnabler& enabler) override;

    int GetCount() const { return Count; }

private:
    HMENU Menu;
    int Count = 0;
    int Choice = 0;
};
