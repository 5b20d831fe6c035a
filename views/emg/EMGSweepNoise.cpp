// The EMG sweep view's noise operations on the zoom window: the noise
// test, noise removal, the spectra of a marked window and the
// low-frequency cutoff settings.

#include "views/emg/EMGSweepView.h"

#include "views/emg/EMGNoiseDialogs.h"
#include "views/emg/EMGNoiseRemoval.h"
#include "views/emg/EMGSummaryDocument.h"
#include "views/emg/EMGViewModule.h"

#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "docview/SweepGraph.h"
#include "docview/ZoomView.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace clyemgvw;

int TEMGSweepView::RemoveNoise(double frequency, unsigned start, int count, bool useCutoff) {
    RawDataFile* recording = Document->GetData();
    if (!recording) {
        return kNoiseBustMargin;
    }
    return RemoveEMGNoise(*recording, frequency, start, count, useCutoff);
}

bool TEMGSweepView::TestForNoise(double frequency, unsigned start, int count, double results[][2]) {
    RawDataFile* recording = Document->GetData();
    if (!SummaryDoc || !recording || count <= 0) {
        return false;
    }
    const unsigned width = static_cast<unsigned>(count);
    TEMGRecord* record = SummaryDoc->MarkWindow(start, width);
    if (!record) {
        return false;
    }
    const int muscles = SummaryDoc->NumberOfChannels();
    const std::vector<EMGChannelSlot> channels = EMGChannels(*recording);
    const unsigned slots = recording->NumberOfChannels();
    std::vector<std::vector<unsigned short>> kept(channels.size());
    for (int k = 0; k < muscles; ++k) {
        results[k][0] = record->Level(k);
    }
    for (std::size_t k = 0; k < channels.size(); ++k) {
        kept[k].resize(width);
        for (unsigned j = 0; j < width; ++j) {
            kept[k][j] =
                (*recording)[(start + j) * slots + static_cast<unsigned>(channels[k].Slot)];
        }
    }
    SummaryDoc->UnMark(record);

    RemoveNoise(frequency, start, count, false);

    record = SummaryDoc->MarkWindow(start, width);
    if (record) {
        for (int k = 0; k < muscles; ++k) {
            results[k][1] = record->Level(k);
        }
    }
    for (std::size_t k = 0; k < channels.size(); ++k) {
        for (unsigned j = 0; j < width; ++j) {
            recording->write((start + j) * slots + static_cast<unsigned>(channels[k].Slot),
                             kept[k][j]);
        }
    }
    if (!record) {
        return false;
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
    for (std::size_t k = 0; k < 8; ++k) {
        if (k < channels.size()) {
            const char* label = recording->ChannelLabel(channels[k].Slot);
            std::snprintf(transfer.Labels[k], sizeof transfer.Labels[k], "%s", label ? label : "");
            std::snprintf(transfer.Amounts[k], sizeof transfer.Amounts[k], "%4.1f %s",
                          results[k][0] - results[k][1], unit.c_str());
        }
    }
    TEMGNoiseDialog dialog(this, &transfer, TEMGNoiseDialog::kResourceId, &clyemgvw::Module());
    dialog.Execute();
}

void TEMGSweepView::DisplayFFTGraphs(unsigned, int) {
    // The spectra of a marked window are shown in frequency views on the
    // summary, one per channel pair (EMGSpectrumPairs) the user picks in
    // the channel-pair dialog, each spectrum made by EMGWindowSpectrum.
    // Neither that dialog nor the frequency view is part of the library
    // yet; until they are, marking with spectra marks the window only.
}

void TEMGSweepView::CmSetFrequencyCutoff() {
    const TEMGCutoffSettings settings = TEMGCutoffSettings::Read(true);
    TEMGCutoffTransfer transfer;
    std::snprintf(transfer.Cutoff, sizeof transfer.Cutoff, "%d", settings.Cutoff);
    for (std::size_t p = 0; p < 4; ++p) {
        transfer.Pairs[p] = settings.Pairs[p] ? BST_CHECKED : BST_UNCHECKED;
    }
    TEMGCutoffDialog dialog(this, &transfer, TEMGCutoffDialog::kResourceId, &clyemgvw::Module());
    if (dialog.Execute() != IDOK) {
        return;
    }
    std::array<bool, 4> pairs{};
    for (std::size_t p = 0; p < 4; ++p) {
        pairs[p] = transfer.Pairs[p] == BST_CHECKED;
    }
    TEMGCutoffSettings::Write(
        std::string(transfer.Cutoff, strnlen(transfer.Cutoff, sizeof transfer.Cutoff)), pairs);
}
