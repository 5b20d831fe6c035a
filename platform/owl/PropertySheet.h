#pragma once

// Property sheets: a modal dialog of tabbed pages with OK, Cancel, Apply
// and, when asked for, Help buttons.
//
// The sheet makes a page's window the first time the page is shown (so a
// page's SetupWindow runs then). Showing a page calls its SetActive;
// leaving it, by another tab, by OK or by Apply, calls its KillActive,
// which by default asks the page's CanClose: a page that refuses stays
// shown and the sheet stays open. OK ends Execute with IDOK once the shown
// page let itself be left; Cancel ends it with IDCANCEL. A page reports a
// change of the user's with the sheet's PageChanged, which enables Apply.
// F1 sends the sheet WM_HELP; the Help button calls the shown page's Help.
//
//   TMySheet sheet(parent);               // adds its pages
//   if (sheet.Execute() == IDOK) { ... }

#include "platform/owl/Dialog.h"
#include "shared/Export.h"

#include <vector>

class QTabBar;
class QPushButton;

namespace OWL {

class TPropertySheet;

// Sheet and page flags.
constexpr DWORD PSH_HASHELP = 0x00000200;
constexpr DWORD PSP_HASHELP = 0x00000020;

// Buttons of PressButton.
constexpr int PSBTN_OK = 3;
constexpr int PSBTN_APPLYNOW = 4;
constexpr int PSBTN_CANCEL = 5;
constexpr int PSBTN_HELP = 6;

// One page: a child dialog made from a template whose style has WS_CHILD.
class CLY_EXPORT TPropertyPage : public TDialog {
public:
    TPropertyPage(TPropertySheet* sheet, TResId resId, const char* title = nullptr,
                  TModule* module = nullptr);

    TPropertySheet* GetSheet() const;
    DWORD GetFlags() const { return Flags; }
    void SetFlags(DWORD flags) { Flags = flags; }

    // The page becomes the shown one.
    virtual int SetActive();
    // The page is to be left; true lets it go. The default asks CanClose.
    virtual bool KillActive();
    // The sheet's Help button while the page is shown.
    virtual void Help();

private:
    DWORD Flags = 0;
};

class CLY_EXPORT TPropertySheet : public TDialog {
public:
    TPropertySheet(TWindow* parent, const char* title, UINT startPage = 0, bool isWizard = false,
                   DWORD flags = 0, TModule* module = nullptr);

    DWORD GetFlags() const { return Flags; }
    // Adds `page` (made with this sheet as its parent) as the last tab.
    void AddPage(TPropertyPage& page);
    int GetPageCount() const { return static_cast<int>(Pages.size()); }
    TPropertyPage* GetPage(int index) const;
    // The shown page (null before the sheet is made).
    TPropertyPage* GetCurrentPage() const;
    int GetCurrentPageIndex() const { return Current; }
    // Shows page `index`, leaving the shown one first; false when that
    // page refused to be left.
    bool SelectPage(int index);
    // A page reports a change: Apply becomes enabled.
    void PageChanged(TPropertyPage& page);
    bool IsChanged() const { return Changed; }
    // Presses one of the sheet's buttons (PSBTN_OK, PSBTN_APPLYNOW,
    // PSBTN_CANCEL, PSBTN_HELP) as a click would.
    void PressButton(int button);

    void CmOk() override;
    // The shown page was asked when it was left; the others are not asked
    // again.
    bool CanClose() override { return true; }

protected:
    void SetupWindow() override;
    QWidget* GetChildParentWidget() const override;
    // Asked by OK once the shown page let itself be left; false keeps the
    // sheet open. The default accepts.
    virtual bool CanFinish() { return true; }

private:
    bool LeaveCurrentPage();
    void ShowPage(int index);
    void Apply();

    DWORD Flags;
    UINT StartPage;
    std::vector<TPropertyPage*> Pages; // children of the sheet
    int Current = -1;
    bool Changed = false;
    QTabBar* Tabs = nullptr;
    QWidget* PageArea = nullptr;
    QPushButton* ApplyButton = nullptr;
};

} // namespace OWL
