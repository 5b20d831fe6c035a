#pragma once

// TTabControl: a strip of tabs over a QTabBar. Each tab has a text (code
// page 1252), an item value of the caller's and a tooltip. When the tabs do
// not fit, the strip scrolls through arrow buttons and keeps the selected
// tab in view. When the user selects another tab, EvSelChange runs; by
// default the parent hears TCN_SELCHANGE (WM_COMMAND with the control).
// SetSel does not notify.

#include "platform/owl/Controls.h"
#include "shared/Export.h"

#include <string>

constexpr UINT TCN_SELCHANGE = 0xFDD9; // -551 as a notification code

namespace OWL {

class CLY_EXPORT TTabControl : public TControl {
public:
    TTabControl(TWindow* parent, int id, int x, int y, int w, int h, TModule* module = nullptr);

    const char* GetClassName() override { return "SysTabControl32"; }

    int GetCount() const;
    // Inserts a tab at `index` (-1: the end); returns its index.
    int Insert(const char* text, LPARAM data, int index = -1);
    bool Delete(int index);
    void DeleteAll();
    std::string GetText(int index) const;
    bool SetText(int index, const char* text);
    LPARAM GetData(int index) const;
    int GetSel() const;
    // Selects tab `index` without notifying; returns the previous one.
    int SetSel(int index);
    // The tab's rectangle in the control's client coordinates (empty when
    // there is no such tab).
    TRect GetItemRect(int index) const;
    void SetTip(int index, const char* text);
    std::string GetTip(int index) const;
    // The tab at `point` (client coordinates), -1 when none.
    int TabFromPoint(const TPoint& point) const;

    virtual void EvSelChange();

protected:
    QWidget* CreateWidget(QWidget* parentWidget) override;
    bool UsesBackBuffer() const override { return false; }
};

} // namespace OWL
