// The EMG sweep view's noise operations on the zoom window: the noise
// test, noise removal, the spectra of a marked window and the
// low-frequency cutoff settings.

#include "views/emg/EMGSweepView.h"

#include "views/emg/ActivityDialogs.h"
#include "views/emg/EMGFrequencyView.h"
#include "views/emg/EMGNoiseDialogs.h"
#include "views/emg/EMGNoiseRemoval.h"
#include "views/emg/EMGSummaryDocument.h"
#include "views/emg/EMGViewModule.h"

#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "docview/Spectrum.h"
#include "docview/DocViewModule.h"
#include "docview/SweepGraph.h"
#include "docview/ZoomView.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace clyemgvw;

// Hands the window to RemoveEMGNoise and returns its result unchanged; without a recording it
// returns kNoiseBustMargin and touches nothing.
int TEMGSweepView::RemoveNoise(double frequency, unsigned start, int count, bool useCutoff) {
    RawDataFile* recording = Document->GetData();
    if (!recording) {
        return kNoiseBustMargin;
    }
    return RemoveEMGNoise(*recording, frequency, start, count, useCutoff);
}

// Measures the window twice through the summary document, before and after RemoveNoise, and puts
// channel k's two levels in results[k][0] and results[k][1]. The caller must supply at least
// NumberOfChannels() rows. If the second marking fails, the result is false with column 0 written
// and column 1 untouched.
bool TEMGSweepView::TestForNoise(double frequency, unsigned start, int count, double results[][2]) {
    RawDataFile* recording = Document->GetData();
    if (!SummaryDoc || !recording || count <= 0) {
        return false;
    }
    // Zero and negative counts were turned away above, so the cast cannot wrap to a huge width.
    const unsigned width = static_cast<unsigned>(count);
    TEMGRecord* record = SummaryDoc->MarkWindow(start, width);
    if (!record) {
        return false;
    }
    const int muscles = SummaryDoc->NumberOfChannels();
    for (int k = 0; k < muscles; ++k) {
        results[k][0] = record->Level(k);
    }
    // The mark was made just to read the levels, and comes off before the same window is marked
    // again.
    SummaryDoc->UnMark(record);

    // Built before RemoveNoise works on the samples and alive until the function returns, so it
    // spans the second measurement and the failing return as well.
    const TEMGWindowKeeper keeper(*recording, start, width);
    RemoveNoise(frequency, start, count, false);
    record = SummaryDoc->MarkWindow(start, width);
    if (!record) {
        return false;
    }
    for (int k = 0; k < muscles; ++k) {
        results[k][1] = record->Level(k);
    }
    SummaryDoc->UnMark(record);
    return true;
}

void TEMGSweepView::CmNoiseTest() {
    RawDataFile* recording = Document->GetData();
    if (!ZoomCursor || !recording || ZoomWidth == 0 || ZoomWidth > recording->SampleCount()) {
        return;
    }
    const unsigned count = recording->SampleCount();
    unsigned start = SampleNumberFromCursor(ZoomCursor->GetPosition());
    // A window that would run past the end is moved back to end one sample short of it: with 1000
    // samples, a width of 200 and a start of 900, it starts at 799 and covers 799 to 998. When the
    // width equals the whole recording it starts at 0, which keeps the unsigned subtraction from
    // wrapping.
    if (start + ZoomWidth > count) {
        start = count > ZoomWidth ? count - ZoomWidth - 1 : 0;
    }
    double results[8][2] = {};
    if (!TestForNoise(Noisebust_Frequency(), start, static_cast<int>(ZoomWidth), results)) {
        return;
    }
    TEMGNoiseTransfer transfer;
    const std::string unit = clydocvw::LoadAppString(clydocvw::IDS_MICROVOLT);
    const std::vector<EMGChannelSlot> channels = EMGChannels(*recording);
    // Row k of the results belongs to entry k of EMGChannels, so the summary must number its
    // channels in that same order. Rows past the last channel keep the transfer's initial
    // contents.
    for (std::size_t k = 0; k < 8; ++k) {
        if (k < channels.size()) {
            const char* label = recording->ChannelLabel(channels[k].Slot);
            std::snprintf(transfer.Labels[k], sizeof transfer.Labels[k], "%s", label ? label : "");
            // The noise shown is the level lost by the removal: 12.5 before and 10.0 after gives
            // 2.5.
            std::snprintf(transfer.Amounts[k], sizeof transfer.Amounts[k], "%4.1f %s",
                          results[k][0] - results[k][1], unit.c_str());
        }
    }
    TEMGNoiseDialog dialog(this, &transfer, TEMGNoiseDialog::kResourceId, &clyemgvw::Module());
    dialog.Execute();
}

namespace {

// The library's channel-pair dialog ("EMG Frequency Display"), also the
// activity picture's muscles dialog.
constexpr int kChannelPairDialog = 100;

// A channel's label as the frequency view shows it: at most 10 characters.
std::string ShortLabel(RawDataFile& recording, int slot) {
    const char* label = recording.ChannelLabel(slot);
    // A null label becomes an empty string, since std::string must not be built from a null
    // pointer.
    return std::string(label ? label : "").substr(0, 10);
}

// The smoothed spectrum of one channel's window, as the view takes it over.
FFT_Results* WindowSpectrum(RawDataFile& recording, int slot, unsigned start, int count) {
    const std::vector<double> values = EMGWindowSpectrum(recording, slot, start, count);
    // The size is fixed here and must match the number of values copied in next.
    auto* spectrum = new FFT_Results(static_cast<int>(values.size()));
    std::copy(values.begin(), values.end(), spectrum->Values());
    return spectrum;
}

} // namespace

void TEMGSweepView::DisplayFFTGraphs(unsigned start, int count) {
    RawDataFile* recording = Document->GetData();
    if (!recording || !SummaryDoc) {
        return;
    }
    // The pairs to show, ticked in the channel-pair dialog.
    const std::array<TEMGSpectrumPair, 4> pairs = EMGSpectrumPairs(*recording);
    ActivityChannelBuffer buffer;
    for (std::size_t p = 0; p < pairs.size(); ++p) {
        std::snprintf(buffer.Texts[p], sizeof buffer.Texts[p], "%s", pairs[p].Caption.c_str());
    }
    TEMGChannelDialog dialog(this, &buffer, "EMG Frequency Display", kChannelPairDialog,
                             &clyemgvw::Module());
    if (dialog.Execute() != IDOK || !GetDocument().HasDocManager()) {
        return;
    }
    OWL::TDocManager& manager = GetDocument().GetDocManager();
    OWL::TDocTemplate* tpl = manager.MatchTemplate("EMGFFT");
    if (!tpl) {
        return;
    }
    for (std::size_t p = 0; p < pairs.size(); ++p) {
        const int a = pairs[p].First;
        const int b = pairs[p].Second;
        // A pair with channel number 0 on either side is skipped even when ticked.
        if (buffer.Checks[p] == 0 || a == 0 || b == 0) {
            continue;
        }
        auto* view = dynamic_cast<TEMGFrequencyView*>(manager.CreateView(*SummaryDoc, tpl));
        if (!view) {
            continue;
        }
        const int slotA = recording->GetChannelOrder(a);
        const int slotB = recording->GetChannelOrder(b);
        // The second channel of the pair goes in first, with its own label and spectrum. The label
        // strings are temporaries that die at the end of this statement, so the view cannot keep
        // the pointers.
        view->SetFFTData(b, ShortLabel(*recording, slotB).c_str(),
                         WindowSpectrum(*recording, slotB, start, count), a,
                         ShortLabel(*recording, slotA).c_str(),
                         WindowSpectrum(*recording, slotA, start, count));
        if (OWL::TWindow* window = view->GetWindow()) {
            window->Invalidate(true);
        }
    }
}

void TEMGSweepView::CmSetFrequencyCutoff() {
    const TEMGCutoffSettings settings = TEMGCutoffSettings::Read(true);
    TEMGCutoffTransfer transfer;
    std::snprintf(transfer.Cutoff, sizeof transfer.Cutoff, "%d", settings.Cutoff);
    for (std::size_t p = 0; p < 4; ++p) {
        transfer.Pairs[p] = settings.Pairs[p] ? BST_CHECKED : BST_UNCHECKED;
    }
    TEMGCutoffDialog dialog(this, &transfer, TEMGCutoffDialog::kResourceId, &clyemgvw::Module());
    // Cancelling leaves the stored settings as they were, because Write is reached after IDOK
    // alone.
    if (dialog.Execute() != IDOK) {
        return;
    }
    std::array<bool, 4> pairs{};
    for (std::size_t p = 0; p < 4; ++p) {
        pairs[p] = transfer.Pairs[p] == BST_CHECKED;
    }
    // strnlen bounds the read, so text that fills the buffer without a terminator does not run
    // past its end.
    TEMGCutoffSettings::Write(
        std::string(transfer.Cutoff, strnlen(transfer.Cutoff, sizeof transfer.Cutoff)), pairs);
}
