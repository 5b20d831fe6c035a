#pragma once

// TChew_XYDataSet: the data of the chewing X-Y graph. It lays out four
// square plots in the graph's area and draws a jaw-tracking recording into
// them, one point per 10 ms of recording:
//  - velocity (left of the top row): the jaw's speed away from its rest
//    position across, the opening up and down;
//  - frontal (middle of the top row): lateral across, vertical;
//  - sagittal (right of the top row): anteroposterior across, vertical,
//    mirrored with the anterior-to-left setting;
//  - horizontal (under the frontal plot): lateral across, anteroposterior.
//
// Positions are millimetres from the rest position: the vertical channel's
// minimum and the other channels' averages. Drawing uses the graph's
// logical space, y upward.

#include "docview/DataSet.h"
#include "platform/win/WinGdiTypes.h"
#include "shared/Export.h"
#include "views/mastication/JawChannels.h"

class RawDataFile;

// Channel numbers of the chewing X-Y plots (the velocity and frontal plots
// share one).
constexpr short kChewVelocityPlot = 17;
constexpr short kChewFrontalPlot = 17;
constexpr short kChewSagittalPlot = 18;
constexpr short kChewHorizontalPlot = 19;

class CLY_EXPORT TChew_XYDataSet : public TDataSet, public TJawChannels {
public:
    // The plots fill the square cells of the area from lowerLeft to
    // upperRight; `colours` is the display colour table (entries 17 to 20
    // are used). The position and the unit are not used. The data limits
    // become the whole recording.
    TChew_XYDataSet(OWL::TPoint position, OWL::TPoint lowerLeft, OWL::TPoint upperRight,
                    RawDataFile* data, double* scales, OWL::TColor* colours, double scaleFactor,
                    int units);
    ~TChew_XYDataSet() override;

    // Rewinds to the first sample of the data limits and starts every plot
    // (origin crosses).
    void StartDisplay(OWL::TDC& dc, bool recalculate) override;
    // Plots from the reader's position to the newest recorded frame. The
    // first call takes the rest position, over the first 500 frames when
    // `live` is above 0 (a growing recording), else over the whole
    // recording. Recordings of fewer than 50 frames draw nothing.
    void Display(OWL::TDC& dc, int live, int unused) override;

    // Makes the drawing stop at the end of the data limits (a zoom window);
    // otherwise it goes on to the newest frame.
    void EndAtDataLimit(bool on) { StopAtLimit = on; }

    TDataChannel* GetFrontalChannel() const { return FrontalChannel; }
    TDataChannel* GetSagittalChannel() const { return SagittalChannel; }
    TDataChannel* GetHorizontalChannel() const { return HorizontalChannel; }
    TDataChannel* GetVelocityChannel() const { return VelocityChannel; }
    // The side of the square plots.
    int PlotSize() const { return Size; }

protected:
    // Takes the rest position: channel averages, the vertical minimum.
    void TakeBaselines(int live);
    // Whether the three jaw-tracking channels lie inside a frame.
    bool HasJawChannels() const;

    TDataChannel* FrontalChannel = nullptr;
    TDataChannel* HorizontalChannel = nullptr;
    TDataChannel* SagittalChannel = nullptr;
    TDataChannel* VelocityChannel = nullptr;

private:
    int Size = 0;
    bool StopAtLimit = false;
};
