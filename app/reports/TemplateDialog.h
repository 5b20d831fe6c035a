#pragma once

// TTemplateDialog: "Edit Print Template", where the user edits one print
// template page by page on a picture of the page (TPageControl). A view
// chosen in "Available Views" goes into a cell by a click on it; a right
// click clears the cell. The page number (with its arrows), the rows, the
// columns and the orientation change the page shown and its grid. The
// dialog works on the caller's copy of the template, which it changes as
// the user goes; on OK the pages are numbered again without gaps.
//
// The editor keeps pages to 1 to 9 and rows and columns to 1 to 4: a
// template from the store with more shows what fits, and what lies beyond
// stays in it untouched.

#include "app/reports/PageControl.h"
#include "app/reports/PrintTemplate.h"
#include "platform/owl/CheckBox.h"
#include "platform/owl/Controls.h"
#include "platform/owl/Dialog.h"
#include "platform/owl/ListBox.h"
#include "platform/owl/ScrollBar.h"

#include <string>
#include <vector>

namespace win {
class ResourceModule;
}

class TTemplateDialog : public OWL::TDialog {
public:
    static constexpr int kResourceId = 8000;
    static constexpr int kNameId = 8001;
    static constexpr int kPageControlId = 8002;
    static constexpr int kOrientationFrameId = 8003;
    static constexpr int kPortraitId = 8004;
    static constexpr int kLandscapeId = 8005;
    static constexpr int kPageId = 8006;
    static constexpr int kRowsId = 8007;
    static constexpr int kColumnsId = 8008;
    static constexpr int kViewListId = 8010;
    static constexpr int kPageArrowsId = 1667;
    static constexpr int kHelpId = 9;
    // The editor's help topic, that of the command that opens it.
    static constexpr DWORD kHelpContext = 147;
    static constexpr int kMaxPages = 9;
    static constexpr int kMaxRows = 4;
    static constexpr int kMaxColumns = 4;

    TTemplateDialog(OWL::TWindow* parent, OWL::TResId resId, TPrintTemplate* printTemplate,
                    OWL::TModule* module = nullptr);

    static const OWL::TResponseTable<TTemplateDialog> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    // The dialog template (resource 8000) of the program's resources.
    static void AddDialogResource(win::ResourceModule& resources);

    // The views a template of that name offers (letter case counts), as
    // the program's string table names them; none for other names.
    static std::vector<std::string> ViewsForTemplate(const OWL::TModule* strings,
                                                     const std::string& name);

    // Numbers the pages again without gaps, then lets the dialog close.
    bool CanClose() override;

    int GetCurrentPage() const { return CurrentPage; }
    short GetCurrentOrientation() const { return CurrentOrientation; }
    int GetSelectedView() const { return SelectedView; }

    // The controls, for the program and its tests.
    TPageControl* PageControl;
    OWL::TScrollBar* PageArrows;
    OWL::TListBox* ViewList;
    OWL::TStatic* NameLabel;
    OWL::TRadioButton* Portrait;
    OWL::TRadioButton* Landscape;
    OWL::TEdit* PageEdit;
    OWL::TEdit* RowsEdit;
    OWL::TEdit* ColumnsEdit;

protected:
    void SetupWindow() override;

private:
    // Shows the current page: its number, grid, orientation and views. A
    // page beyond the last becomes the next new page.
    void ShowPage();
    // A number typed in an edit: its first two characters; 0 when none.
    static int EditNumber(const OWL::TEdit& edit);

    LRESULT EvCell(WPARAM action, LPARAM cell);
    void CmOrientation();
    void EvPageEdit(UINT notifyCode);
    void EvRowsEdit(UINT notifyCode);
    void EvColumnsEdit(UINT notifyCode);
    void EvPageArrows(UINT scrollCode);
    void EvViewList();
    void CmHelp();

    TPrintTemplate* Template;
    int CurrentPage = 1;
    short CurrentOrientation;
    int SelectedView = -1;
};
