#pragma once

// TEMGAverageView: the smoothed EMG envelopes of an average document as a
// sweep of the stretch the EMG sweep view's zoom window covers (message
// 0x8001), with the point values written in microvolts along each EMG
// channel (at most 14 per channel), a copy of the values as text, and a
// command to change the window length.

#include "docview/SweepView.h"
#include "shared/Export.h"

#include <string>

class TEMGAverageDocument;

class CLY_EXPORT TEMGAverageView : public TSweepView {
public:
    static constexpr int MaxValuesPerChannel = 14;

    TEMGAverageView(TEMGAverageDocument& doc, OWL::TWindow* parent = nullptr);
    ~TEMGAverageView() override;

    static const OWL::TResponseTable<TEMGAverageView> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    // String 1184 "Averaged EMG" of the application.
    static const char* StaticName();
    const char* GetViewName() override;

    void Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) override;
    void Show(OWL::TDC& dc) override;
    void EvSize(UINT sizeType, const OWL::TSize& size) override;
    void EvKeyDown(UINT key, UINT repeatCount, UINT flags) override;

    // Nothing is marked in this view.
    void MarkWindow() override {}
    void UnMarkWindow() override {}
    void UnMarkAll() override {}
    int NumberOfMarkers() override { return 0; }

    // ---- Handlers.
    void CmCopy();
    void CmFilterWidth();
    LRESULT EvMoveZoom(WPARAM wParam, LPARAM lParam);
    bool VnScaleChanged(LPARAM item);
    void CmDisable(OWL::TCommandEnabler& ce);

    unsigned GetRangeStart() const { return RangeStart; }
    unsigned GetRangeWidth() const { return RangeWidth; }
    // The text CmCopy puts on the clipboard (builds the graph when needed).
    std::string PointsText();
    // The points of the range: [first, last) of the document's points.
    void PointsInRange(unsigned& first, unsigned& last) const;
    // Runs the window-length dialog's result through the document: the
    // length typed, as text.
    void ApplyFilterWidth(const char* text);

protected:
    void BuildAverageGraph();
    void DeleteGraph();
    void DrawPointValues(OWL::TDC& dc);

    TEMGAverageDocument* AverageDocument;
    unsigned RangeStart = 0;
    unsigned RangeWidth = 0;
};
