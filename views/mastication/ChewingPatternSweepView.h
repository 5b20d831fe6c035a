#pragma once

// TChewingPatternSweepView: the average chewing pattern of a jaw-tracking
// analysis as a time sweep (TACPSweepGraph) over one average cycle. The
// user clicks or drags a cursor along the time axis; the view shows the
// cursor time and the pattern's three positions there, and tells the other
// views of the recording the cursor time (view notification 114 with the
// address of a double in ms), so that a chewing cycle view can follow it.
// It follows the cursor time that such a view sends the same way.
//
// The view belongs to the recording document of the analysis. Its graph is
// built at the first paint and rebuilt after a size change or a change of
// the analysis. Drawing goes to a DC prepared by SetupDC (origin bottom
// left, y up); mouse x positions are client pixels in both systems.

#include "shared/Export.h"
#include "views/mastication/CycleTimeSweepView.h"

class TACP;
class TACPSweepGraph;
class TMasticationDocument;

class CLY_EXPORT TChewingPatternSweepView : public TCycleTimeSweepView {
public:
    TChewingPatternSweepView(TMasticationDocument& doc, OWL::TWindow* parent = nullptr);
    ~TChewingPatternSweepView() override;

    static const OWL::TResponseTable<TChewingPatternSweepView> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    // "Average Chewing Pattern Sweep" (string 3006 of the main program).
    static const char* StaticName();
    const char* GetViewName() override;

    void Show(OWL::TDC& dc) override;

    void EvSize(UINT sizeType, const OWL::TSize& size) override;
    void EvKeyDown(UINT key, UINT repeatCount, UINT flags) override;
    void EvLButtonUp(UINT modKeys, const OWL::TPoint& point) override;
    void EvRButtonUp(UINT modKeys, const OWL::TPoint& point) override;

    bool VnViewClosedHere(LPARAM view);
    bool VnDataChanged(LPARAM item);
    bool VnCycleToggled(LPARAM item);
    // Message 0x801E: a picture of the view, only while there is a pattern.
    LRESULT EvCopyPattern(WPARAM width, LPARAM height);
    void CmCopyPicture();
    void CeCopyPicture(OWL::TCommandEnabler& ce);
    void CmCopyACP();
    void CeCopyACP(OWL::TCommandEnabler& ce);
    void CmGridToggle();
    void CeGrid(OWL::TCommandEnabler& ce);

    TACPSweepGraph* GetPatternGraph() const;
    OWL::TPoint GetGraphOrigin() const { return GraphOrigin; }

private:
    // What the graph was built on: the pattern and its mean times.
    struct TPatternState {
        const TACP* Pattern = nullptr;
        double CycleTime = 0.0;
        double OpeningTime = 0.0;
        double ClosingTime = 0.0;
        bool operator==(const TPatternState&) const = default;
    };
    TPatternState CurrentPattern() const;
    void ForgetGraph();
    void CreateCursor(int x) override;
    void ShowCursorTime(int x);
    void ShowCursorReadouts(int x) override;
    // The mean cycle time of the analysis, 0 without one.
    double MeanCycleTime() const;

    TMasticationDocument* Doc;
    static constexpr int kGraphLeft = 70;
    OWL::TPoint GraphOrigin{kGraphLeft, 40};
    TPatternState DrawnPattern;
};
