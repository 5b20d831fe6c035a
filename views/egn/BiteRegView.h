#pragma once

// The live X-Y view of bite registration. While the acquisition runs, the
// main program hands it every filtered jaw-tracker sample and the current
// EMG levels: the jaw position moves as a cursor over the sagittal and
// frontal plots and one bar per EMG channel stands below them. On the
// user's keys the main program asks it to mark the current jaw position
// with the EMG levels of that moment, to mark ZQV positions (up to eight),
// the ZQV edge position and the target point; the marks go into the
// recording, and the clear-markers dialog takes them out again. A right
// click places a dotted horizontal reference line whose height the
// recording keeps.
//
// The view is an X-Y view with all its commands; its graph is a
// TBiteRegGraph whose data set is a TBiteRegDataSet.

#include "data/ChannelRecord.h"
#include "data/RawDataFile.h"
#include "platform/owl/Dialog.h"
#include "shared/Export.h"
#include "views/egn/BiteEMGIndicator.h"
#include "views/egn/XYDataSet.h"
#include "views/egn/XYGraph.h"
#include "views/egn/XYView.h"

#include <array>
#include <cstdint>
#include <memory>

class CLY_EXPORT TBiteRegDataSet : public TXYDataSet {
public:
    static constexpr int MaxEMGChannels = 8;
    static constexpr int BarWidth = 40;
    static constexpr int BarPitch = 160;

    // The plots cover the whole area, without velocity and horizontal
    // plots; one EMG bar per channel record stands above the time line.
    TBiteRegDataSet(RawDataFile* recording, double* scales, OWL::TPoint p1, OWL::TPoint p2,
                    OWL::TPoint p3, TTimeLine* timeLine, OWL::TColor* colours, int n,
                    const ChannelRecord* channels, int fullScale, int ticks);
    ~TBiteRegDataSet() override;

    // The base's display preparation, then the empty bars.
    void StartDisplay(OWL::TDC& dc, bool recompute) override;
    // Marker levels of a marked-position type: shown on the bars, kept in
    // the level table and stored in the recording with the bars' labels.
    void SetEMGLevels(const float* levels, int row);
    // Live levels drawn into the bars (dc null: the live DC).
    void UpdateEMGLevels(const float* levels, OWL::TDC* dc);
    // A ZQV marker at the live position with its levels; false when eight
    // exist or no box fits.
    bool AddZQVMarker(const float* levels, int count);

    int EMGChannelCount() const { return EMGCount; }
    clyegnvw::TEMGIndicator* Indicator(int i) const { return Indicators[i].get(); }
    float CurrentLevel(int i) const { return CurrentLevels[i]; }
    float LevelRow(int row, int column) const { return ZQVLevels[row][column]; }

private:
    int EMGCount;
    std::array<std::unique_ptr<clyegnvw::TEMGIndicator>, MaxEMGChannels> Indicators;
    float CurrentLevels[MaxEMGChannels] = {};
};

class CLY_EXPORT TBiteRegGraph : public TXYGraph {
public:
    TBiteRegGraph(int x, int y, int originX, int originY, int width, int height, RawDataFile* file,
                  double* scales, OWL::TColor* colours, int n, const ChannelRecord* channels,
                  int fullScale, int ticks);

    // The X-Y graph, then the dotted reference line.
    void Show(OWL::TDC& dc) override;
    // The client row of the reference line; 0 or less removes it.
    void AddHorizontalLine(int row) { HorizontalLine = row; }
    int GetHorizontalLine() const { return HorizontalLine; }
    TBiteRegDataSet* GetBiteRegDataSet() const;

private:
    int HorizontalLine = 0;
};

// The six check boxes of "Clear Bite Registration Markers", in the order
// of the boxes 521 to 526.
struct TClearMarkerStruct {
    std::uint16_t TargetPosition = 0;
    std::uint16_t MarkedPosition = 0;
    std::uint16_t EMGLevelMarkers = 0;
    std::uint16_t EdgePosition = 0;
    std::uint16_t ShimbashiMeasurement = 0;
    std::uint16_t HorizontalLine = 0;
};

class CLY_EXPORT TClearMarkerDialog : public OWL::TDialog {
public:
    static constexpr int DialogId = 520;
    static constexpr int FirstBoxId = 521; // 521 .. 526 in the buffer's order

    TClearMarkerDialog(OWL::TWindow* parent, TClearMarkerStruct* data);

protected:
    // Centres the dialog over its parent; all six boxes stay enabled.
    void SetupWindow() override;
};

class CLY_EXPORT TBiteRegView : public TXYView {
public:
    // n (0 to 8) EMG channel records are copied; fullScale (µV) and ticks
    // set the bars.
    TBiteRegView(TDataDocument& doc, int n, const ChannelRecord* channels, float fullScale,
                 int ticks, OWL::TWindow* parent = nullptr);
    ~TBiteRegView() override;

    static const OWL::TResponseTable<TBiteRegView> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    // The main program's string 1078 ("Bite Registration").
    const char* GetViewName() override;
    void Show(OWL::TDC& dc) override;

    // ---- Live interface of the bite-registration mode.
    void Start_Realtime_Mode();
    void End_Realtime_Mode();
    // One live sample; false when there is no graph to show it.
    bool UpdateDisplay(unsigned short vertical, unsigned short ap, unsigned short lateral);
    void UpdateEMGDisplay(const float* levels, OWL::TDC* dc = nullptr);
    void ZeroPoint(unsigned short vertical, unsigned short ap, unsigned short lateral);
    void MarkCurrentPosition(MarkedPositionType type);
    void SaveEMGLevels(const float* levels, int type);
    void MarkZQVPosition(const float* levels);
    void MarkZQVEdgePosition();
    void ZeroToZQVEdgePosition();
    // The target point at the last mouse point.
    void SetTargetPoint();
    void SetShimbashiMeasurements(float number, float toothWidth, float goldenVertical);
    // The clear-markers dialog; the checked kinds of marks leave the recording.
    void ClearMarkers();
    // What the dialog's boxes do, without the dialog.
    void ApplyClearMarkers(const TClearMarkerStruct& choice);

    // ---- Events and enablers.
    void EvRButtonUp(UINT modKeys, const OWL::TPoint& point) override;
    void EvSize(UINT sizeType, const OWL::TSize& size) override;
    void CmEnableBiteVerticalScale(OWL::TCommandEnabler& ce);
    void CmEnableBiteScale(OWL::TCommandEnabler& ce, double scale);

    bool IsLive() const { return Live; }
    int EMGChannelCount() const { return EMGCount; }
    TBiteRegGraph* GetBiteRegGraph() const;

private:
    int EMGCount;
    float FullScale;
    int Ticks;
    ChannelRecord Channels[TBiteRegDataSet::MaxEMGChannels];
    float SavedLevels[4][TBiteRegDataSet::MaxEMGChannels] = {};
    // Which rows were saved in this view, and the last one: a new graph
    // takes only those (the recording keeps the others untouched), the
    // last one last, so the bars show its levels.
    bool RowSaved[4] = {};
    int LastSavedRow = -1;
    bool Live = false;
};
