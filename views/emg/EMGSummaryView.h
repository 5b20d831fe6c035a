#pragma once

// TEMGSummaryView: an EMG summary as a scrollable table. One row per
// muscle: the grand mean judged against the normal ranges, for a
// functional recording the left/right balance and temporalis/masseter
// synergy as coloured brackets with percentages, the standard deviations
// (more than four windows), the mean onset times, then one block of
// columns per marked window (level, onset time, median frequency) and,
// with exactly two windows, the percentage of the first to the second.
// Its menu switches the display mode, edits the normal ranges, sets the
// recording's EMG function, copies the means or labels, and opens the
// narrative view.

#include "docview/SummaryPageView.h"
#include "shared/Export.h"

#include <string>

class TEMGSummaryDocument;
class TWindowButton;

class CLY_EXPORT TEMGSummaryView : public TSummaryPageView {
public:
    TEMGSummaryView(OWL::TDocument& doc, OWL::TWindow* parent = nullptr);
    ~TEMGSummaryView() override;

    static const OWL::TResponseTable<TEMGSummaryView> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    static const char* StaticName();
    // "EMG Summary", with " - " and the summary's title when it has one.
    const char* GetViewName() override;

    void Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) override;
    bool EvEraseBkgnd(HDC dc) override;
    void EvKeyDown(UINT key, UINT repeatCount, UINT flags) override;

    // The clipboard texts: every muscle's grand mean ("% 4.1f\t"), and
    // every label ("%s\t").
    std::string MeansText() const;
    std::string LabelsText() const;

    void CmCopy();
    void CmCopyLabels();
    void CmNarrative();
    void CeNarrative(OWL::TCommandEnabler& ce);
    void CmNone();
    void CmResting();
    void CmFunctional();
    void CeNone(OWL::TCommandEnabler& ce);
    void CeResting(OWL::TCommandEnabler& ce);
    void CeFunctional(OWL::TCommandEnabler& ce);
    void CmSelectType();
    void CeSelectType(OWL::TCommandEnabler& ce);
    void CmThresholds();
    void CmReversePercentages();
    void CeReversePercentages(OWL::TCommandEnabler& ce);
    void CmZQVThresholds();
    void CmHelp();

    TWindowButton* GetNarrativeButton() const { return NarrativeButton; }
    TWindowButton* GetHelpButton() const { return HelpButton; }

protected:
    void SetupWindow() override;

private:
    void SetMode(int mode);
    // The view, or the main window while the view has no window.
    OWL::TWindow* DialogParent();

    TWindowButton* HelpButton;
    TWindowButton* NarrativeButton;
    TEMGSummaryDocument* SummaryDoc;
};
