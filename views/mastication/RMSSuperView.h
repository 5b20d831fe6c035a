#pragma once

// TRMSSuperView, "RMS Superimposed View": one panel per muscle of an EMG
// mastication analysis; in each panel the RMS curves of the accepted
// chewing cycles are drawn on top of each other, every cycle spread over
// the panel's width (a time-normalised overlay), against the time axis of
// the longest accepted cycle.
//
// The panels fill the client area in two columns (one when the analysis
// has a single muscle), in the order of the channel pairs 9/10, 8/11, 5/6
// and 4/7 from the bottom row up; a muscle without its partner leaves the
// next muscle to take the free column, so every panel stays on screen.
//
// The view sits on the analysis's RMS trace document; the graphs are built
// at the first paint after construction, a resize or a scale change.

#include "docview/SweepView.h"
#include "platform/owl/DocView.h"
#include "platform/win/WinGdiTypes.h"
#include "shared/Export.h"

#include <vector>

class TEMGMasticationDocument;
class TRMSSweepGraph;

class CLY_EXPORT TRMSSuperView : public TSweepView {
public:
    static constexpr int kMaxPanels = 8;

    TRMSSuperView(TEMGMasticationDocument& analysis, OWL::TWindow* parent = nullptr);
    ~TRMSSuperView() override;

    static const OWL::TResponseTable<TRMSSuperView> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    // "RMS Superimposed View".
    static const char* StaticName();
    const char* GetViewName() override;
    void Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) override;
    void Show(OWL::TDC& dc) override;

    void EvSize(UINT sizeType, const OWL::TSize& size) override;
    bool VnCycleToggled(LPARAM item);
    bool VnScaleChanged(LPARAM item);
    // The amplitude multiplier is fixed here: the command changes nothing.
    void EvChangeMultiplier();
    void CeZoom(OWL::TCommandEnabler& ce);

    TEMGMasticationDocument* GetAnalysis() const { return Analysis; }
    // The graph of panel k (null before the first paint or beyond the panels).
    TRMSSweepGraph* MuscleGraph(int k) const;
    // The numbers of the cycles overlaid in every panel at the last paint.
    const std::vector<int>& DrawnCycles() const { return Drawn; }

    // Where panel k of `count` sits in a client area of width x height:
    // left, bottom (y up), width and height. Two columns, filled from the
    // bottom-left row by row; one column for a single panel.
    struct TPanel {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };
    static TPanel PanelPlace(int k, int count, int width, int height);

protected:
    // The muscles in panel order: indices of the analysis's muscles.
    std::vector<int> PanelOrder() const;
    void BuildMuscleGraphs();
    void DeleteMuscleGraphs();

private:
    TEMGMasticationDocument* Analysis;
    TRMSSweepGraph* MuscleGraphs[kMaxPanels] = {};
    std::vector<int> Drawn;
};
