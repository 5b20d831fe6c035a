// TXYDataSet::Display: plots a jaw-tracking recording into the X-Y plots,
// one point per 10 ms of recording: the path in the sagittal, frontal and
// horizontal planes (opening pens while the jaw opens, closing pens while
// it closes), the speed against the opening in the velocity plot, and in
// live mode the rotation needles. Whole drawings end with the annotations.

#include "views/egn/XYDataSet.h"

#include "docview/GraphSymbol.h"
#include "platform/owl/DC.h"
#include "views/egn/RotationIndicator.h"
#include "views/egn/TimeLine.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <vector>

namespace {

// ComputeCentres takes this answer from GetChannelOrder to mean that the channel has no slot, and
// leaves that channel's baseline as it was.
constexpr int kNotRecorded = 255;

// Moves the seven values of a history on by one: the oldest leaves, `value`
// comes last.
void ShiftIn(double (&history)[7], double value) {
    // Spelt out: a loop would become a call of memmove.
    history[0] = history[1];
    // Oldest first matters: each value is copied down before its own place is overwritten. In the
    // reverse order the newest entry would spread over the whole history.
    history[1] = history[2];
    history[2] = history[3];
    history[3] = history[4];
    history[4] = history[5];
    history[5] = history[6];
    history[6] = value;
}

// A point of a plot: inline for a plot of the plain kind.
[[gnu::always_inline]] inline void PlotPoint(OWL::TDC& dc, TDataChannel* channel, bool plain, double x,
                                             double y, HPEN pen) {
    // The callers work out `plain` once per drawing from the exact type of the plot, so a plot of
    // a derived class goes through DisplayPoint.
    if (plain) {
        channel->DisplayValue(dc, x, y, pen);
    } else {
        channel->DisplayPoint(dc, x, y, pen);
    }
}

} // namespace

// Sets the baselines that the traces are measured from. Display runs it while Initialized is still
// false, before the first step, because DrawSteps takes its centres once at the start. A live
// drawing uses at most the first 1000 frames: 5000 frames give n = 1000, 300 frames give n = 300.
void TXYDataSet::ComputeCentres(bool live) {
    RawDataFile& data = *Data;
    unsigned n = data.SampleCount();
    if (live) {
        n = std::min(n, 1000u);
    }
    data.CalculateStatistics(n, live);
    // Baseline is indexed by slot, so a recording that claims more channels than MaxChannels is
    // cut to what the array is meant to hold.
    const int slots = std::min<int>(data.NumberOfChannels(), MaxChannels);
    for (int slot = 0; slot < slots; ++slot) {
        Baseline[slot] = data.GetAverage(data.GetChannelNumber(slot));
    }
    if (data.TranslationData()) {
        // The vertical channel is measured from its minimum, not its mean, so this has to come
        // after the averages are stored.
        if (VerticalSlot >= 0 && VerticalSlot < slots) {
            Baseline[VerticalSlot] = data.GetMinimum(1);
        }
        // A ZeroVertical of 0 means that no zero position has been taken yet. The three zeros are
        // set together, and a position that is already set is kept.
        if (ZeroVertical == 0) {
            ZeroVertical = static_cast<unsigned short>(Centre(VerticalSlot));
            ZeroAP = static_cast<unsigned short>(Centre(APSlot));
            ZeroLateral = static_cast<unsigned short>(Centre(LateralSlot));
        }
    }
    if (live && ShowRotations && n > 0) {
        // The live dials centre on the mean of the first frames.
        const int channels = data.NumberOfChannels();
        // These means replace the averages stored above for the same slots.
        for (int number : {2, 12, 13}) {
            const int slot = data.GetChannelOrder(number);
            if (slot == kNotRecorded || slot >= slots) {
                continue;
            }
            double sum = 0.0;
            for (unsigned f = 0; f < n; ++f) {
                // Values lie frame after frame: with 8 channels, slot 2 of frame 3 is value 3 * 8
                // + 2 = 26.
                sum += data[f * channels + static_cast<unsigned>(slot)];
            }
            Baseline[slot] = static_cast<int>(sum / n);
        }
    }
}

// Starts a drawing; a recording of fewer than 100 samples draws nothing. Live drawings ignore
// `pace`. PacedDivisor is above 0 afterwards only when a paced drawing has steps left, and
// ContinueDisplay goes by that.
void TXYDataSet::Display(OWL::TDC& dc, int live, int pace) {
    PacedDivisor = 0;
    if (!Data || Data->SampleCount() < 100) {
        return;
    }
    const bool isLive = live > 0;
    const int channels = Data->NumberOfChannels();
    // DrawSteps reads each frame into an array of MaxChannels values, so a larger frame must not
    // get past this point.
    if (channels <= 0 || channels > MaxChannels) {
        return;
    }
    if (!Initialized) {
        Initialized = true;
        ComputeCentres(isLive);
    }
    const int paced = isLive ? 0 : std::max(pace, 0);
    NextStepDue = 0.0;
    if (DrawSteps(dc, isLive, paced, 0.0)) {
        PacedDivisor = paced;
    }
}

// Draws the steps that have fallen due since Display began the paced drawing; `elapsedMs` counts
// from that start. PacedDivisor is cleared first and put back only while steps remain, so a call
// after the end returns false and draws nothing.
bool TXYDataSet::ContinueDisplay(OWL::TDC& dc, double elapsedMs) {
    const int pace = PacedDivisor;
    PacedDivisor = 0;
    if (pace <= 0 || !Data) {
        return false;
    }
    if (!DrawSteps(dc, false, pace, elapsedMs)) {
        return false;
    }
    PacedDivisor = pace;
    return true;
}

// Draws step after step. It returns true when a paced drawing has to wait for its next step, and
// false once no complete step is left. Filters, histories and NextStepDue are members, so a later
// call carries on where this one stopped.
bool TXYDataSet::DrawSteps(OWL::TDC& dc, bool isLive, int pace, double elapsedMs) {
    if (NextStepDue > elapsedMs) {
        return true;
    }
    RawDataFile& data = *Data;
    const int channels = data.NumberOfChannels();
    const double rate = data.SampleRate() > 0 ? data.SampleRate() : 1.0;
    // A step is 10 ms in whole frames: 10 frames at 1000 Hz. At 50 Hz the product 0.5 truncates to
    // 0, so the step becomes one frame and dt 0.02 s.
    int step = static_cast<int>(rate * 0.01);
    double dt = 0.01;
    if (step < 1) {
        step = 1;
        dt = 1.0 / rate;
    }
    // SampleIndex counts single values, not frames, hence the division by the channels: 1000 Hz
    // with 8 channels gives 0.125 ms per value, and index 80 is 10 ms.
    const double msPerValue = 1000.0 / rate / channels;
    const double stepSeconds = step / rate;
    const bool hasPauses = data.NumberOfPauses() > 0;

    auto inFrame = [channels](int slot) { return slot >= 0 && slot < channels; };
    // A damaged header may claim translation data without its channels.
    const bool translation = data.TranslationData() && inFrame(VerticalSlot) &&
                             (QuickScan || (inFrame(APSlot) && inFrame(LateralSlot)));

    // Whole drawings gather their lines into polylines.
    const bool batch = !isLive && pace <= 0;
    // An exact type test: a null plot and a plot of a derived class both answer false.
    auto plain = [](const TDataChannel* channel) {
        return channel != nullptr && typeid(*channel) == typeid(TDataChannel);
    };
    const bool plainVelocity = plain(VelocityPlot);
    const bool plainSagittal = plain(SagittalPlot);
    const bool plainFrontal = plain(FrontalPlot);
    const bool plainHorizontal = plain(HorizontalPlot);
    // What every step uses and no step changes: the centres, the factors and
    // the filters (held here, where the stores of a step cannot touch them).
    const double verticalCentre = Centre(VerticalSlot);
    const double apCentre = Centre(APSlot);
    const double lateralCentre = Centre(LateralSlot);
    const double verticalFactor = VerticalFactor;
    const double apFactor = APFactor;
    const double lateralFactor = LateralFactor;
    Filter<double>& verticalFilter = *VerticalFilter;
    Filter<double>& apFilter = *APFilter;
    Filter<double>& lateralFilter = *LateralFilter;
    // Each BeginBatch needs the EndBatch after the loop. That holds because a batch has no pace,
    // so it cannot take the early return inside the loop.
    if (batch) {
        for (auto& channel : Channels) {
            channel->BeginBatch();
        }
    }

    unsigned short frame[MaxChannels];
    // A whole drawing takes the recording's frame count and write position
    // once (see below).
    const Pass pass = batch ? TakePass() : Pass{};
    for (;;) {
        bool complete = true;
        if (batch) {
            // Nothing writes to the recording during a whole drawing: the
            // step's frames are read in one go.
            complete = ReadFrames(channels, step, frame, pass) != 0;
        } else {
            // Every frame of the step goes into the same buffer, so the last one is what gets
            // plotted. A step that cannot be filled at the end of the data is dropped.
            for (int i = 0; i < step; ++i) {
                if (read(channels, frame) == 0) {
                    complete = false;
                    break;
                }
            }
        }
        if (!complete) {
            break;
        }
        double target = 0.0;
        if (isLive || pace > 0) {
            const double t = std::trunc(SampleIndex * msPerValue);
            if (TimeLine) {
                TimeLine->SetCursorTime(dc, t);
            }
            // With a pace of 5, the step at 200 ms of recording is due 1000 ms after the start,
            // which is five times slower than recorded.
            target = pace * t;
        }

        if (translation) {
            double v = (verticalCentre - static_cast<double>(frame[VerticalSlot])) * verticalFactor;
            double ap = 0.0;
            double lat = 0.0;
            // A quick scan needs only the vertical channel; the other two filters are then fed 0.
            if (!QuickScan) {
                ap = (static_cast<double>(frame[APSlot]) - apCentre) * apFactor;
                lat = (static_cast<double>(frame[LateralSlot]) - lateralCentre) * lateralFactor;
            }
            verticalFilter.Add(v);
            v = verticalFilter.Output();
            apFilter.Add(ap);
            ap = apFilter.Output();
            lateralFilter.Add(lat);
            lat = lateralFilter.Output();
            const double dist = std::sqrt(v * v + ap * ap + lat * lat);

            // The count selects the speed method. Steps 1 to 7 fill history entries 0 to 6: the
            // first stores only a distance, the second gives a first speed, and the third to
            // seventh plot a two-point speed. From the eighth on, the speed comes from the seven
            // stored distances.
            int n = VelocityHistoryCount;
            if (n < 7) {
                VerticalHistory[n] = v;
                DistanceHistory[n] = dist;
            }
            if (n >= 7) {
                // The speed and the middle vertical, entry 3, are both taken before the new values
                // are shifted in, so the plotted pair comes from the same seven steps.
                const double speed = CalculateVelocity(DistanceHistory, stepSeconds);
                ShiftIn(DistanceHistory, dist);
                const int x = static_cast<int>(speed);
                Opening = speed >= 0.0;
                const double y = VerticalHistory[3];
                ShiftIn(VerticalHistory, v);
                if (VelocityPlot) {
                    PlotPoint(dc, VelocityPlot, plainVelocity, x, y, nullptr);
                }
            } else if (n >= 2) {
                const double simple = (dist - LastDistance) / dt;
                // The size is the mean of this and the previous speed, the sign that of this one:
                // -30 after +10 plots at -20. The point is drawn at the previous step's vertical.
                const double m = (std::fabs(simple) + std::fabs(LastSpeed)) * 0.5;
                const int x = simple >= 0.0 ? static_cast<int>(m) : -static_cast<int>(m);
                Opening = simple >= 0.0;
                if (VelocityPlot) {
                    PlotPoint(dc, VelocityPlot, plainVelocity, x, LastVertical, nullptr);
                }
                LastDistance = dist;
                LastSpeed = simple;
                LastVertical = static_cast<int>(v);
                ++VelocityHistoryCount;
            } else if (n == 1) {
                VelocityHistoryCount = 2;
                LastSpeed = (dist - LastDistance) / dt;
                LastDistance = dist;
                LastVertical = static_cast<int>(v);
            } else {
                VelocityHistoryCount = 1;
                LastDistance = dist;
            }

            // Opening was set by the speed above and picks the pen: null while opening, the plot's
            // closing pen otherwise. The first two steps of a recording leave Opening as it was.
            if (!QuickScan) {
                if (SagittalPlot) {
                    PlotPoint(dc, SagittalPlot, plainSagittal, ap, v,
                         Opening ? nullptr : static_cast<HPEN>(*SagittalPen));
                }
                if (FrontalPlot) {
                    PlotPoint(dc, FrontalPlot, plainFrontal, lat, v,
                         Opening ? nullptr : static_cast<HPEN>(*FrontalPen));
                }
                if (HorizontalPlot) {
                    PlotPoint(dc, HorizontalPlot, plainHorizontal, ap, -lat,
                         Opening ? nullptr : static_cast<HPEN>(*HorizontalPen));
                }
            }
        }

        // The dials take the step's last frame unfiltered. The frontal angle is turned in sign,
        // the other two are not.
        if (isLive) {
            if (HorizontalRotationIndicator && inFrame(HorizontalRotationSlot)) {
                HorizontalRotationIndicator->DisplayPoint(
                    dc,
                    (frame[HorizontalRotationSlot] - Centre(HorizontalRotationSlot)) *
                        HorizontalRotationFactor,
                    0.0, nullptr);
            }
            if (FrontalRotationIndicator && inFrame(FrontalRotationSlot)) {
                FrontalRotationIndicator->DisplayPoint(
                    dc,
                    -FrontalRotationFactor *
                        (frame[FrontalRotationSlot] - Centre(FrontalRotationSlot)),
                    0.0, nullptr);
            }
            if (SagittalRotationIndicator && inFrame(SagittalRotationSlot)) {
                SagittalRotationIndicator->DisplayPoint(
                    dc,
                    (frame[SagittalRotationSlot] - Centre(SagittalRotationSlot)) *
                        SagittalRotationFactor,
                    0.0, nullptr);
            }
        }

        if (pace > 0) {
            // The next step waits for its time in a later call.
            NextStepDue = target;
            // The step is drawn before its time is checked. The test at the top of DrawSteps then
            // holds back the following step until NextStepDue.
            if (target > elapsedMs) {
                return true;
            }
        }
    }

    if (batch) {
        for (auto& channel : Channels) {
            channel->EndBatch();
        }
    }
    // Paced drawings get here too, in the call that runs out of data, so their annotations appear
    // only after the last step.
    if (!isLive) {
        DrawAnnotations(dc, step, hasPauses);
    }
    return false;
}
