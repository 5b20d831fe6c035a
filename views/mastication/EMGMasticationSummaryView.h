#pragma once

// TEMGMasticationSummaryView: the numeric page of an EMG chewing analysis.
// Per analysed muscle it prints the measures of the average chewing cycle
// (mean area, its SD and CV, peak amplitude and its SD, time to peak, time
// to 50 % peak, peak-to-occlusion time), the cycles that were averaged, the
// silent periods, a bar chart of each muscle's share of the elevator
// muscles' mean area, and the RMS parameters. The same painting serves the
// screen and the printer. Its menu "Copy to Clipboard" copies one row of
// measures at a time as tab-separated text.
//
// Without an average the page shows its labels with no values, says so,
// and copies no values.
//
// The page draws in the DC's default mapping: x to the right, y downwards.

#include "platform/owl/DocView.h"
#include "shared/Export.h"

#include <string>
#include <vector>

class TEMGMasticationDocument;
class TWindowButton;

namespace OWL {
class TCommandEnabler;
class TDC;
} // namespace OWL

class CLY_EXPORT TEMGMasticationSummaryView : public OWL::TWindowView {
public:
    // One bar of the chart as the last paint placed it, in logical units.
    struct TBar {
        OWL::TRect Rect; // outline, top-left to bottom-right
        int Percent = 0; // the muscle's share of the elevator muscles' total
        bool Elevator = false;
    };

    TEMGMasticationSummaryView(TEMGMasticationDocument& doc, OWL::TWindow* parent = nullptr);
    ~TEMGMasticationSummaryView() override;

    static const OWL::TResponseTable<TEMGMasticationSummaryView> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    static const char* StaticName();
    // "ACC Summary", with " - " and the document's title when it has one.
    const char* GetViewName() override;

    void Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) override;
    void EvSize(UINT sizeType, const OWL::TSize& size) override;
    bool EvEraseBkgnd(HDC dc) override;
    void EvKeyDown(UINT key, UINT repeatCount, UINT flags) override;

    // The clipboard text of a copy command: one value per muscle, tab
    // between them; empty when there is nothing to copy (no muscles, or a
    // row of values without an average).
    std::string RowText(UINT command) const;

    void CmCopyLabels();
    void CmCopyAreas();
    void CmCopySDs();
    void CmCopyCVs();
    void CmCopyPeaks();
    void CmCopyPeakSDs();
    void CmCopyPeakTimes();
    void CmCopyRisingTimes();
    void CmCopyPeakToCloseTimes();
    void CeCopyRow(OWL::TCommandEnabler& ce);
    void CmHelp();
    void CmNarrative();
    void CeNarrative(OWL::TCommandEnabler& ce);
    LRESULT EvCopyView(WPARAM width, LPARAM height);
    bool VnDataChanged(LPARAM);
    bool VnCommit(LPARAM);
    bool VnRevert(LPARAM);
    bool VnViewClosed(LPARAM view);

    OWL::TView* GetNarrativeView() const { return NarrativeView; }
    TWindowButton* GetHelpButton() const { return HelpButton; }
    int GetVerticalOffset() const { return VerticalOffset; }
    int GetContentWidth() const { return ContentWidth; }
    int GetContentHeight() const { return ContentHeight; }
    // The bars of the last paint, in muscle order; none when the elevator
    // muscles' total is not positive or there is no average.
    const std::vector<TBar>& Bars() const { return LastBars; }
    // Whether the document has an average chewing cycle to show.
    bool HasAverage() const;

protected:
    void SetupWindow() override;

private:
    void CopyRow(UINT command);
    void CopyText(const std::string& text);

    int ContentWidth = 0;
    int ContentHeight = 0;
    OWL::TView* NarrativeView = nullptr;
    int VerticalOffset = 0;
    TEMGMasticationDocument* Doc;
    TWindowButton* HelpButton = nullptr;
    std::string ViewName;
    std::vector<TBar> LastBars;
};
