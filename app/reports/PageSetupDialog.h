#pragma once

// TPageSetupDialog: "Page Layout Options", where the user sets the margins,
// the gap between printed views, the views per page, the orientation and
// the options of the printouts of views. It exchanges its values through
// the page-layout record (TPageLayoutRecord), owned by the caller, and
// closes on OK only with margins of 0 or more and, without print
// templates, at least one view per page. "&Templates..." asks its parent
// for the print-template editor (command 147) while it stays open.

#include "app/shell/PageLayout.h"
#include "platform/owl/CheckBox.h"
#include "platform/owl/Controls.h"
#include "platform/owl/Dialog.h"

namespace win {
class ResourceModule;
}

class TPageSetupDialog : public OWL::TDialog {
public:
    static constexpr int kResourceId = 1650;
    static constexpr int kLeftId = 1655;
    static constexpr int kRightId = 1654;
    static constexpr int kTopId = 1653;
    static constexpr int kBottomId = 1651;
    static constexpr int kSeparationId = 1652;
    static constexpr int kViewsPerPageId = 1656;
    static constexpr int kSequenceId = 1657;
    static constexpr int kSinglePageId = 1658;
    static constexpr int kUseTemplatesId = 1659;
    static constexpr int kOrientationGroupId = 1660;
    static constexpr int kLandscapeId = 1661;
    static constexpr int kPortraitId = 1662;
    static constexpr int kTemplatesId = 1663;
    static constexpr int kOrientationLabelId = 1664;
    static constexpr int kViewsPerPageLabelId = 1665;
    // The command that opens the print-template editor.
    static constexpr UINT kCmEditPrintTemplates = 147;

    TPageSetupDialog(OWL::TWindow* parent, TPageLayoutRecord& record, OWL::TResId resId = kResourceId,
                     OWL::TModule* module = nullptr);

    static const OWL::TResponseTable<TPageSetupDialog> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    // The dialog template (resource 1650) of the program's resources.
    static void AddDialogResource(win::ResourceModule& resources);

    // Takes the controls into the record, then lets the dialog close only
    // when the record is valid; otherwise says why ("Page Layout Error").
    bool CanClose() override;

    // The controls, for the program and its tests.
    OWL::TEdit* ViewsPerPage;
    OWL::TCheckBox* SinglePage;
    OWL::TCheckBox* UseTemplates;
    OWL::TRadioButton* Portrait;
    OWL::TRadioButton* Landscape;
    OWL::TButton* Templates;
    OWL::TStatic* OrientationLabel;
    OWL::TStatic* ViewsPerPageLabel;

protected:
    void SetupWindow() override;

private:
    // With print templates the views per page, the single-page option and
    // the orientation have no say, and the template editor has.
    void UpdateEnabling();
    void CmUseTemplates();
    void CmTemplates();

    TPageLayoutRecord* Record;
};
