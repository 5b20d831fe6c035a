#pragma once

// TJVASummaryView: a joint-vibration summary as a scrollable text table.
// One row per measurement; first a column pair with the averages of both
// joints over every marked vibration (left then right, or right then left
// while the sides are reversed), then one boxed column pair per marked
// vibration with its own values. On the side that is the mirror image of
// the other the total integral shows as a percentage of the originator's.
// The view copies the averages (or their labels) to the clipboard as
// tab-terminated fields, swaps the sides (kept per user as "Reverse" under
// the JVA settings key), and opens the summary's narrative view.

#include "docview/SummaryPageView.h"
#include "shared/Export.h"

#include <string>

class TJVASummaryDocument;
class TWindowButton;

class CLY_EXPORT TJVASummaryView : public TSummaryPageView {
public:
    TJVASummaryView(OWL::TDocument& doc, OWL::TWindow* parent = nullptr);
    ~TJVASummaryView() override;

    static const OWL::TResponseTable<TJVASummaryView> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    static const char* StaticName();
    // "JVA Summary", with " - " and the summary's title when it has one.
    const char* GetViewName() override;
    // The window's answer and the summary's (which may ask to save it).
    bool CanClose() override;

    void Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) override;
    bool EvEraseBkgnd(HDC dc) override;
    void EvKeyDown(UINT key, UINT repeatCount, UINT flags) override;

    // The clipboard texts: one line of 21 tab-terminated fields, the left
    // side first whatever the display order: the raw averages, or labels.
    std::string ValuesText() const;
    std::string LabelsText() const;

    void CmCopy();
    void CmCopyLabels();
    // Opens the summary's narrative view ("JVANAR") unless one is open.
    void CmNarrative();
    void CeNarrative(OWL::TCommandEnabler& ce);
    // Swaps the sides of every view of the summary and keeps the choice.
    void CmReverseSides();
    void CeReverseSides(OWL::TCommandEnabler& ce);
    void CmHelp();

    TJVASummaryDocument* GetSummary() const { return SummaryDoc; }
    TWindowButton* GetNarrativeButton() const { return NarrativeButton; }
    TWindowButton* GetHelpButton() const { return HelpButton; }

protected:
    void SetupWindow() override;

private:
    TJVASummaryDocument* SummaryDoc;
    TWindowButton* HelpButton;
    TWindowButton* NarrativeButton;
    std::string Caption;
};
