#pragma once

// TLiveEMGView: the EMG levels of a recording being made. The main
// program's live EMG monitor feeds it: UpdateAverages when the statistics
// were refreshed, UpdateDisplay with the frames recorded so far on every
// tick, ResetIndicators when recording starts over, and RealtimeFiltering
// to switch the live mains filter on or off. Each update consumes every
// frame recorded since the previous one through the view's own reader and
// shows their mean rectified level per channel in microvolts, one bar per
// EMG channel in a single row.

#include "docview/EMGLevelView.h"
#include "shared/Export.h"

#include <memory>

class RawDataReader;
class SFFTDataHandler;

class CLY_EXPORT TLiveEMGView : public TEMGLevelView {
public:
    TLiveEMGView(TDataDocument& doc, OWL::TWindow* parent = nullptr);
    ~TLiveEMGView() override;

    // "LIVE EMG".
    const char* GetViewName() override;

    // The view follows another live recording (a new reader, and a new
    // filter when filtering is on).
    void SetDataFile(RawDataFile* file);
    // Bars in one row, baselines at mid-scale until UpdateAverages.
    void CreateIndicators() override;
    // Switches the live mains filter on (window `width`) or off.
    void RealtimeFiltering(bool on, int width);
    // Baselines from the recording's channel averages.
    void UpdateAverages();
    // Shows the level of the frames recorded since the last update; with
    // filtering on it waits until the recording is `width` samples ahead.
    void UpdateDisplay(unsigned frames, OWL::TDC* dc) override;
    // Back to the recording's start, filter emptied, every bar at 0.
    void ResetIndicators();

    bool Filtering() const { return LiveFilter != nullptr; }
    int GetLiveFilterWidth() const { return LiveFilterWidth; }
    int GetBaseline(int i) const { return i >= 0 && i < IndicatorCount ? Baselines[i] : 0; }
    int GetChannelSlot(int i) const { return i >= 0 && i < IndicatorCount ? ChannelSlots[i] : -1; }

protected:
    void SetupWindow() override;

private:
    // Draws every bar at its current level on `dc`.
    void DrawLevels(OWL::TDC& dc);

    std::unique_ptr<RawDataReader> Reader;
    std::unique_ptr<SFFTDataHandler> LiveFilter;
    int LiveFilterWidth = 0;
    int ChannelSlots[MaxIndicators] = {};
};
