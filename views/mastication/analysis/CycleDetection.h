#pragma once

// The searches of chewing-cycle detection that stand on their own: the
// cycles of a recording's vertical channel, a channel's statistics over a
// stretch, and the silent periods of the elevator muscles within a chewing
// cycle. The document's own detection (DetectCycles, SetCycleEnds,
// ProcessCycles) uses them. (FindMotionStart, where a channel starts to
// move away from its level, is declared with the document, in
// MasticationDocument.h.)

#include "shared/Export.h"
#include "views/mastication/analysis/Cycle.h"

#include <vector>

class RawDataFile;

// True when the recording holds the three jaw channels 0, 1 and 3; the
// chewing analysis needs all of them.
CLY_EXPORT bool HasJawChannels(const RawDataFile& recording);

// The chewing cycles of the recording's vertical channel, numbered from 1
// in order, with their ends and terminal positions set. `occlusalThresholdMm`
// is how far above its low point the jaw must be to count as open. None
// without the jaw channels or a sample rate, or when the recording is too
// short to search (two 10 ms steps and ten frames).
CLY_EXPORT std::vector<TCycle> DetectChewingCycles(RawDataFile& recording,
                                                   double occlusalThresholdMm);

// Each cycle ends one frame before its successor starts (not before its
// own occlusion start) and its terminal position is the lowest vertical
// frame between its occlusion start and that start; the last cycle ends,
// and has its terminal position, one frame after its occlusion start.
CLY_EXPORT void SetChewingCycleEnds(RawDataFile& recording, std::vector<TCycle>& cycles);

// The 10 ms step of the searches in frames: the sample rate x 0.01,
// truncated, at least 1.
CLY_EXPORT unsigned DetectionStep(const RawDataFile& recording);

// The smallest and largest sample of the channel over the frames [first,
// last) and their mean (the sum over the count, truncated); the mean is
// also returned. All 0 for an empty range or a channel not recorded.
CLY_EXPORT int ChannelStatistics(RawDataFile& recording, int channel, unsigned first, unsigned last,
                                 int& minimum, int& maximum, int& mean);

// A stretch in which the elevator muscles are silent: frames [Start, End)
// of one chewing cycle.
struct SilentPeriod {
    unsigned Start = 0;
    unsigned End = 0;
    int Channel = 0;
    int Cycle = 0;
};

// A silence of one EMG channel within [first, last) after its burst: no
// swing across its mean of more than 20 % of its range for at least 9 ms,
// ended when the 10 ms average deviation rises above 15 % of the range.
// True when one was found and ended inside the range; `start` and `end`
// then hold its frames.
CLY_EXPORT bool FindSilentPeriod(RawDataFile& recording, int channel, unsigned first, unsigned last,
                                 unsigned& start, unsigned& end);

// The first stretch of chewing cycle `cycle` (frames [first, last)) in
// which both working-side and both balancing-side elevator muscles are
// silent together, appended to `periods`; nothing when there is none or
// the recording lacks two elevator muscles on either side. At most two
// muscles of each side take part (repeated labels add no third).
CLY_EXPORT void FindSilentPeriods(std::vector<SilentPeriod>& periods, RawDataFile& recording,
                                  int cycle, unsigned first, unsigned last);
