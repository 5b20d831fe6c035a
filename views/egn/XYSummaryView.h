#pragma once

// TXYSummaryView: the window of the "X-Y Summary": a scrollable text table
// of the jaw-tracking measurements of the summary's recording (velocities,
// maximum opening, lateral movements, rotations and, for a resting
// recording, the rest, pulse, tap and marked positions), drawn on the
// summary colour in the summary font. It copies its first block of values
// or their labels to the clipboard, opens the narrative view and sets the
// recording's type.

#include "docview/SummaryPageView.h"
#include "shared/Export.h"

#include <string>
#include <vector>

class RawDataFile;
class TXYSummaryDocument;

namespace OWL {
class TButton;
}

// The table's lines for a recording, as the view draws them (tabs
// separate a label from its value).
CLY_EXPORT std::vector<std::string> XYSummaryLines(const RawDataFile& recording);
// The clipboard lines: the first block of values, and their labels.
CLY_EXPORT std::string XYSummaryValues(const RawDataFile& recording);
CLY_EXPORT std::string XYSummaryLabels(const RawDataFile& recording);

class CLY_EXPORT TXYSummaryView : public TSummaryPageView {
public:
    TXYSummaryView(OWL::TDocument& doc, OWL::TWindow* parent = nullptr);
    ~TXYSummaryView() override;

    static const OWL::TResponseTable<TXYSummaryView> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    static const char* StaticName();
    // "X-Y Summary", and " - " with the summary's title when it has one.
    const char* GetViewName() override;

    void Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) override;
    void EvSize(UINT sizeType, const OWL::TSize& size) override;

    void CmCopy();
    void CmCopyLabels();
    void CeAlways(OWL::TCommandEnabler& ce);
    void CmNarrative();
    void CmSelectType();

private:
    TXYSummaryDocument* Summary;
    OWL::TButton* NarrativeButton;
    int ButtonWidth;
    int ButtonHeight;
    std::string ViewName;
};
