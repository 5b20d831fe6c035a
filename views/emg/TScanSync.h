#pragma once

// The arithmetic and plumbing that keep the EMG views in step with the
// occlusion scanner program: times are 64-bit counts of 100-ns units on the
// recording's clock (the scale of RawDataFile::GetTime), carried in two
// 32-bit message parameters (low half in wParam, high half in lParam) to
// and from the main frame window; the views' settings live under the
// program key's "\TScan" sub-key.

#include "platform/win/WinTypes.h"
#include "shared/Export.h"

#include <cstdint>

namespace OWL {
class TWindow;
}

namespace clyemgvw {

// View to main frame: the time of the sample now shown (synchronisation).
constexpr UINT WM_TSCANSYNC = 0x800F;
// T-Scan level view to main frame: the time a clench began.
constexpr UINT WM_TSCANCLENCH = 0x801C;
// To the sweep view: arrange the T-Scan layout in wParam x lParam pixels.
constexpr UINT WM_TSCANLAYOUT = 0x8027;

// 100-ns units in a millisecond and in a second.
constexpr std::uint64_t kTicksPerMs = 10000;
constexpr std::uint64_t kTicksPerSecond = 10000000;

// The 64-bit time carried by a message's two parameters.
inline std::uint64_t TimeFromParams(WPARAM low, LPARAM high) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(high)) << 32) |
           static_cast<std::uint32_t>(low);
}
inline WPARAM LowHalf(std::uint64_t time) { return static_cast<WPARAM>(time & 0xFFFFFFFFu); }
inline LPARAM HighHalf(std::uint64_t time) { return static_cast<LPARAM>(time >> 32); }

// Whole milliseconds from the recording's start to frame `frame` (shifted
// by `offsetFrames`, the EMG recording's lead over the scanner's), in
// 64-bit arithmetic: frames beyond 4,294,967 would overflow a 32-bit
// product by 1000. A shifted frame before the start counts as the start;
// a zero rate gives 0.
CLY_EXPORT std::uint64_t MillisecondsOfFrame(std::int64_t frame, std::int64_t offsetFrames,
                                             unsigned rate);
// The scanner's time of a frame: start + whole milliseconds x 10000.
CLY_EXPORT std::uint64_t TimeOfFrame(std::uint64_t start, std::int64_t frame,
                                     std::int64_t offsetFrames, unsigned rate);
// The frame of a scanner time: (time - start) x rate / 10^7 - offsetFrames.
// A time before the start counts as the start; a frame before the first
// one is the first one (0), a frame past the last one is the last one
// (count - 1). A recording without frames or rate gives 0.
CLY_EXPORT unsigned FrameOfTime(std::uint64_t time, std::uint64_t start, unsigned rate,
                                std::int64_t offsetFrames, unsigned count);
// `frame` - `offsetFrames` within a recording of `count` frames: a frame
// before the first one is the first one (0), a frame past the last one is
// the last one (count - 1); 0 without frames.
CLY_EXPORT unsigned ShiftedFrame(std::int64_t frame, std::int64_t offsetFrames, unsigned count);

// The scanner's registered messages that reach the sweep view through its
// MDI child: index 0 "Tscan_Calyra-SynchRecording", then the A to D lines
// of bites 1 to 4 (index 1 + 4 x (bite - 1) + line, line 0 = A).
constexpr int kTScanMessageCount = 17;
CLY_EXPORT const char* TScanMessageName(int index);
// The index of a registered message number; -1 for any other message.
CLY_EXPORT int TScanMessageIndex(UINT msg);

// Posts a time message to the main frame window of a view's MDI child
// frame (the parent of the MDI client that holds it); false when there is
// no such window.
CLY_EXPORT bool PostTimeToMainFrame(OWL::TWindow* viewFrame, UINT msg, std::uint64_t time);

// An integer setting under the program key's "\TScan" sub-key (decimal
// text); when it is missing or unreadable `whenMissing` is written and
// returned.
CLY_EXPORT int ReadTScanSetting(const char* name, int whenMissing);
CLY_EXPORT void WriteTScanSetting(const char* name, int value);

} // namespace clyemgvw
