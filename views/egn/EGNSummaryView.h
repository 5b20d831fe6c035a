#pragma once

// TEGNSummaryView: an EGN summary as a text table, one row per available
// measurement and one column per marked window, with the recording's
// description below. It copies the first window's values or the row
// labels to the clipboard as tab-separated text, opens the EGN narrative
// view and sets the recording's type.

#include "docview/SummaryPageView.h"
#include "shared/Export.h"

#include <string>

class TEGNSummaryDocument;
class TEGNRecord;

namespace OWL {
class TButton;
}

// The direction words of a window's rotation ("L-Dwn", "R-Bk", ...): the
// side turns with the sign of the rotation and the opening or closing of
// the window (its velocity's sign).
CLY_EXPORT std::string FrontalDirection(float rotation, float velocity);
CLY_EXPORT std::string HorizontalDirection(float rotation, float velocity);

class CLY_EXPORT TEGNSummaryView : public TSummaryPageView {
public:
    TEGNSummaryView(OWL::TDocument& doc, OWL::TWindow* parent = nullptr);
    ~TEGNSummaryView() override;

    static const OWL::TResponseTable<TEGNSummaryView> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    static const char* StaticName();
    // "EGN Summary", and " - " with the summary's title when it has one.
    const char* GetViewName() override;

    void Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) override;
    bool EvEraseBkgnd(HDC dc) override;

    // The clipboard texts: the first window's values, and the row labels.
    std::string ValuesText() const;
    std::string LabelsText() const;

    void CmCopy();
    void CmCopyLabels();
    void CeCopy(OWL::TCommandEnabler& ce);
    void CmNarrative();
    void CeNarrative(OWL::TCommandEnabler& ce);
    void CmSelectType();

    OWL::TButton* GetNarrativeButton() const { return NarrativeButton; }

protected:
    void SetupWindow() override;

private:
    OWL::TButton* NarrativeButton;
    TEGNSummaryDocument* SummaryDoc;
};
