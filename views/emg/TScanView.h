#pragma once

// TTScanView: the EMG levels of a recording as one horizontal bar per EMG
// channel, for work beside the occlusion scanner program. It finds the
// clenches of the recording (the averaged EMG of a muscle 4 to 7 above the
// clench threshold for longer than 250 ms, ending after 400 ms below half
// of it), shows beside each bar how many milliseconds after the first
// muscle that muscle's activity began in the clench at the current
// sample, tells the main frame the clench's time (0x801C) and, with the
// sweep view's EMG summary attached, shows the summary's per-muscle areas
// between the scanner's lines C and D.
//
// It is the view of the template "T-Scan Activity" (key TSCAN); the EMG
// sweep view opens it in its T-Scan layout.

#include "docview/EMGLevelView.h"
#include "shared/Export.h"

#include <array>
#include <cstdint>
#include <vector>

class TEMGSummaryDocument;

namespace clyemgvw {
constexpr UINT CM_CLENCHTHRESHOLD = 390;
constexpr int kTScanViewMenu = 450;
constexpr UINT IDS_CLENCH_THRESHOLD_PROMPT = 455; // "Enter a new clench threshold value in microvolts"
} // namespace clyemgvw

// One clench: its first and last frame, and per EMG channel (in table
// order) the milliseconds from the earliest onset among channels 4 to 7 to
// that channel's onset; -1 for channels 8 to 11.
struct ClenchRec {
    std::uint32_t Start = 0;
    std::uint32_t End = 0;
    std::array<std::int32_t, 8> Onset{};
};

class CLY_EXPORT TTScanView : public TEMGLevelView {
public:
    TTScanView(TDataDocument& doc, OWL::TWindow* parent = nullptr);
    ~TTScanView() override;

    static const OWL::TResponseTable<TTScanView> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    void Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) override;
    // One bar per EMG channel, stacked, each the width of the client's
    // middle; full scale by the last EMG channel's display scale.
    void CreateIndicators() override;
    // The bars at `sample`, then the onsets of the clench there (posting
    // its time once per clench) and the summary's areas.
    void UpdateDisplay(unsigned sample, OWL::TDC* dc) override;

    // Rebuilds the clench list from the recording.
    void FindClenches();
    // The sweep view's summary (null: none) and averaging width in frames.
    void SetSummaryDocument(TEMGSummaryDocument* summary) { SummaryDoc = summary; }
    TEMGSummaryDocument* GetSummaryDocument() const { return SummaryDoc; }
    void SetAveragingWidth(int frames);
    int GetAveragingWidth() const { return WindowFrames; }

    const std::vector<ClenchRec>& GetClenches() const { return Clenches; }
    int GetClenchThreshold() const { return ClenchThreshold; }
    // A new threshold (µV): clenches found again and reported afresh, the
    // summary's T-Scan cursor cleared, the value stored.
    void SetClenchThreshold(int microvolts);
    // The clench shown at a sample (within 50000 / rate frames of it), or null.
    const ClenchRec* ClenchAt(unsigned sample) const;

    // ---- Handlers.
    void CmClenchThreshold();
    void EvKeyDown(UINT key, UINT repeatCount, UINT flags) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    // The recording's EMG channels in slot order (at most 8), their
    // baselines and channel numbers.
    struct EMGChannel {
        int Slot;
        int Number;
        int Baseline;
    };
    std::vector<EMGChannel> EMGChannels() const;
    void PostTime(UINT msg, unsigned frame);
    void DrawClenchTexts(OWL::TDC& dc, unsigned sample);

    int ClenchThreshold = 10;
    std::vector<ClenchRec> Clenches;
    std::uint32_t LastClenchStart = 0;
    std::uint64_t StartTime = 0;
    TEMGSummaryDocument* SummaryDoc = nullptr;
    float MicrovoltsPerCount = 0.0f;
};
