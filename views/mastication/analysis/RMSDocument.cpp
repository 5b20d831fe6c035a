#include "views/mastication/analysis/RMSDocument.h"

#include "data/Filter.h"
#include "data/RawDataFile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>

namespace {

constexpr int kSlots = 16;

// The nearest whole RMS value of a window mean of squared deviations. A
// running sum can leave a tiny negative mean where the window holds only
// zeros; that counts as 0.
unsigned short RoundedRoot(double meanSquare) {
    return meanSquare > 0.0
               ? static_cast<unsigned short>(static_cast<int>(std::sqrt(meanSquare) + 0.5))
               : 0;
}

bool HasSamplesOfItsOwn(RawDataFile* raw) {
    return dynamic_cast<RawDataFile16*>(raw) || dynamic_cast<RawDataFile12*>(raw) || dynamic_cast<RawDataFile8*>(raw);
}

// A 16-bit copy of the recording, converted from 8 or 12 bits as its class
// holds them; null for a recording without samples of its own.
TRMSTraceFile* SixteenBitCopy(RawDataFile* raw) {
    if (auto* sixteen = dynamic_cast<RawDataFile16*>(raw)) {
        return new TRMSTraceFile(sixteen);
    }
    if (auto* twelve = dynamic_cast<RawDataFile12*>(raw)) {
        return new TRMSTraceFile(twelve);
    }
    if (auto* eight = dynamic_cast<RawDataFile8*>(raw)) {
        return new TRMSTraceFile(eight);
    }
    return nullptr;
}

} // namespace

TEMG_RMSDocument::TEMG_RMSDocument(OWL::TDocument* parent, int timeConstant)
    : TDataDocument(parent), ParentDocument(dynamic_cast<TDataDocument*>(parent)),
      HasRecording(ParentDocument && ParentDocument->GetData() != nullptr) {
    if (ParentDocument) {
        SetDatabaseTrace(ParentDocument->GetDatabase(), ParentDocument->GetTraceNumber());
    }
    CalculateRMS(timeConstant);
    if (ParentDocument) {
        for (int slot = 0; slot < kSlots; ++slot) {
            Scale(slot, ParentDocument->Scale(slot));
        }
    }
}

TEMG_RMSDocument::~TEMG_RMSDocument() = default;

RawDataFile* TEMG_RMSDocument::RawData() const {
    return HasRecording ? ParentDocument->GetData() : nullptr;
}

bool TEMG_RMSDocument::IsOpen() {
    return Trace != nullptr;
}

void TEMG_RMSDocument::SetDescription(const char* text) {
    if (ParentDocument) {
        ParentDocument->SetDirty(true);
    }
    if (RawDataFile* raw = RawData()) {
        raw->Description(text);
    }
    if (Trace) {
        Trace->Description(text);
    }
    NotifyViews(vnDataChanged, 0);
}

void TEMG_RMSDocument::ChangeTimeConstant(int timeConstant) {
    if (timeConstant != Constant) {
        CalculateRMS(timeConstant);
    }
}

int TEMG_RMSDocument::WindowLength(unsigned sampleRate, int timeConstantMs, unsigned frames) {
    const double samples = static_cast<double>(sampleRate) * timeConstantMs * 0.001 + 0.5;
    const double longest = std::max(frames, 1U);
    if (!(samples >= 1.0)) {
        return 1;
    }
    return static_cast<int>(std::min(samples, longest));
}

void TEMG_RMSDocument::CalculateRMS(int timeConstant) {
    Constant = timeConstant;
    std::array<double, kSlots> scales{};
    for (int slot = 0; slot < kSlots; ++slot) {
        scales[static_cast<std::size_t>(slot)] = Scale(slot);
    }

    RawDataFile* raw = RawData();
    if (Trace && HasSamplesOfItsOwn(raw)) {
        // The previous trace goes before the copy is made, so that the copy
        // can take over its sample memory (already in place) instead of
        // faulting in as much again.
        delete DetachData();
        Trace = nullptr;
    }
    if (TRMSTraceFile* copy = SixteenBitCopy(raw)) {
        Trace = copy;
        AttachData(copy);
        CalculateRMSInPlace(*copy,
                            WindowLength(copy->SampleRate(), timeConstant, copy->SampleCount()));
    }

    SetDirty(false);
    for (int slot = 0; slot < kSlots; ++slot) {
        Scale(slot, scales[static_cast<std::size_t>(slot)]);
    }
}

void TRMSTraceFile::SetWrittenFrames(unsigned frames) {
    SetLinearRing(frames * NumberOfChannels(), frames);
    SampleCount(frames);
}

void TEMG_RMSDocument::CalculateRMSInPlace(TRMSTraceFile& data, int window) {
    const unsigned channels = std::min<unsigned>(data.NumberOfChannels(), kSlots);
    auto* words = static_cast<unsigned short*>(data.LockDataBuffer());
    if (channels == 0 || words == nullptr) {
        data.UnlockDataBuffer();
        return;
    }
    // Only frames that lie wholly inside the buffer are read.
    const unsigned frames = std::min(data.SampleCount(), data.MaxIndex() / channels);

    std::array<double, kSlots> baseline{};
    std::array<std::optional<Filter<double>>, kSlots> windows;
    for (unsigned i = 0; i < channels; ++i) {
        baseline[i] = data.GetAverage(data.GetChannelNumber(static_cast<int>(i)));
        windows[i].emplace(window);
    }
    const unsigned half = static_cast<unsigned>(std::max(window, 1)) / 2;

    // Output frame j is written once input frame j + half + 1 has entered
    // the window, so the writing position stays a frame or more behind the
    // reading position and the trace is computed in place.
    data.rewrite();
    const unsigned filling = std::min(frames, half + 1);
    for (unsigned s = 0; s < filling; ++s) {
        const unsigned short* input = words + static_cast<std::size_t>(s) * channels;
        for (unsigned i = 0; i < channels; ++i) {
            const double deviation = input[i] - baseline[i];
            windows[i]->Add(deviation * deviation);
        }
    }
    unsigned short* output = words;
    for (unsigned s = filling; s < frames; ++s, output += channels) {
        const unsigned short* input = words + static_cast<std::size_t>(s) * channels;
        for (unsigned i = 0; i < channels; ++i) {
            const double deviation = input[i] - baseline[i];
            Filter<double>& w = *windows[i];
            w.Add(deviation * deviation);
            output[i] = RoundedRoot(w.Output());
        }
    }
    // The tail: the window shrinks by its oldest sample per output frame.
    const unsigned short* end = words + static_cast<std::size_t>(frames) * channels;
    for (; output < end; output += channels) {
        for (unsigned i = 0; i < channels; ++i) {
            Filter<double>& w = *windows[i];
            w.DropOldest();
            output[i] = RoundedRoot(w.Output());
        }
    }
    data.UnlockDataBuffer();
    data.SetWrittenFrames(frames);

    data.CalculateStatistics(frames, true);
    // The trace's baseline is zero.
    data.ZeroEMGAverages();
}
