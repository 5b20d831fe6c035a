#pragma once

// TEMGZoomView: the zoomed view of the EMG sweep view. Over the zoomed
// channels it draws the EMG summary's marks: the silent periods (green
// dotted ticks) and, for the first marked window that overlaps the zoomed
// range, each muscle's onset (a dotted white XOR line).

#include "docview/ZoomView.h"
#include "shared/Export.h"

class TEMGSummaryDocument;

namespace clyemgvw {
constexpr int kEMGZoomViewMenu = 380;         // popup "&Options" of the zoom view
constexpr int kEMGZoomViewAccelerators = 380; // F2: start time
} // namespace clyemgvw

class CLY_EXPORT TEMGZoomView : public TZoomView {
public:
    TEMGZoomView(TDataDocument& doc, OWL::TWindow* parent = nullptr);
    ~TEMGZoomView() override;

    static const OWL::TResponseTable<TEMGZoomView> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    // String 1086 of the application ("Zoomed View").
    static const char* StaticName();
    const char* GetViewName() override;
    void Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) override;

    // The summary whose marks the view draws (not owned; null: none).
    void SetSummaryDocument(TEMGSummaryDocument* summary) { Summary = summary; }
    TEMGSummaryDocument* GetSummaryDocument() const { return Summary; }

    void CmZoomEnable(OWL::TCommandEnabler& ce);

protected:
    void SetupWindow() override;
    // The onset lines of the marked window overlapping the shown range.
    void DrawOnsets(OWL::TDC& dc);
    void DrawSilentPeriods(OWL::TDC& dc);
    // The y of channel `number`'s origin in the graph; false when the
    // channel is not shown.
    bool ChannelOriginY(int number, int& y);

private:
    TEMGSummaryDocument* Summary = nullptr;
};
