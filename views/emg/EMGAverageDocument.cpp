/*
 * Turns the EMG channels of a parent recording into smoothed envelopes, kept as a second recording
 * and as a thinned list of points. The constructor takes the source data from the parent document,
 * reads the stored window length and runs ComputeAverages, which fills both results in a single
 * pass over the frames. FilterWidth stores a new length, clears the points and runs the same pass
 * again. The source recording is only read here and belongs to the parent, so it has to outlive
 * this document.
 */
#include "views/emg/EMGAverageDocument.h"

#include "data/Filter.h"
#include "shared/RegistryPaths.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

std::string FilterKey() {
    return RegistryRootKey + "\\EMG\\Filter";
}

// A copy of the recording of the same sample width, emptied.
RawDataFile* EmptyCopyOf(RawDataFile* source) {
    // Stays null when the source is null or of none of the three sample widths; ComputeAverages
    // then leaves without attaching a recording.
    RawDataFile* copy = nullptr;
    if (auto* wide = dynamic_cast<RawDataFile16*>(source)) {
        copy = new RawDataFile16(wide);
    } else if (auto* twelve = dynamic_cast<RawDataFile12*>(source)) {
        copy = new RawDataFile12(twelve);
    } else if (auto* narrow = dynamic_cast<RawDataFile8*>(source)) {
        copy = new RawDataFile8(narrow);
    }
    return copy;
}

} // namespace

TEMGAverageDocument::TEMGAverageDocument(OWL::TDocument* parent)
    : TDataDocument(parent), SourceDocument(parent) {
    if (auto* trace = dynamic_cast<TDataDocument*>(parent)) {
        SourceData = trace->GetData();
    }
    FilterWidthMs = ReadFilterWidthSetting();
    ComputeAverages();
}

TEMGAverageDocument::~TEMGAverageDocument() {
    FreePoints();
}

int TEMGAverageDocument::ReadFilterWidthSetting() {
    HKEY key = nullptr;
    if (RegOpenKeyEx(RegistryRoot, FilterKey().c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return DefaultFilterWidthMs;
    }
    char text[20] = {};
    // One byte is held back because a registry string may be stored without its terminator. A
    // value too long for the buffer makes the query fail and so gives the default, as does text
    // that atoi turns into 0.
    DWORD size = sizeof text - 1;
    DWORD type = 0;
    const LONG result =
        RegQueryValueEx(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || type != REG_SZ) {
        return DefaultFilterWidthMs;
    }
    text[std::min<DWORD>(size, sizeof text - 1)] = '\0';
    const int ms = std::atoi(text);
    return ms < 1 ? DefaultFilterWidthMs : ms;
}

void TEMGAverageDocument::FilterWidth(int ms) {
    if (ms == FilterWidthMs) {
        return;
    }
    FilterWidthMs = ms;
    HKEY key = nullptr;
    if (RegCreateKeyEx(RegistryRoot, FilterKey().c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                       nullptr) == ERROR_SUCCESS) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", ms);
        RegSetValueEx(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                      static_cast<DWORD>(std::strlen(text) + 1));
        RegCloseKey(key);
    }
    // The points go first, so that an early return in ComputeAverages leaves an empty list instead
    // of points of the old length.
    FreePoints();
    ComputeAverages();
}

void TEMGAverageDocument::SetDescription(const char* text) {
    if (RawDataFile* averaged = GetData()) {
        averaged->Description(text ? text : "");
    }
    SetDirty(false);
}

const std::vector<double>& TEMGAverageDocument::GetPointValues(int number) const {
    static const std::vector<double> none;
    // Channel 4 is entry 0 and channel 11 entry 7. The result is a reference, so other numbers
    // need an empty vector that outlives the call.
    return number >= 4 && number <= 11 ? PointValues[number - 4] : none;
}

double TEMGAverageDocument::SourceScale(int slot) const {
    auto* trace = dynamic_cast<TDataDocument*>(SourceDocument);
    return trace ? trace->Scale(slot) : 1.0;
}

void TEMGAverageDocument::FreePoints() {
    PointCount = 0;
    PointSamples.clear();
    for (auto& values : PointValues) {
        values.clear();
    }
}

void TEMGAverageDocument::ComputeAverages() {
    if (!SourceData) {
        return;
    }
    RawDataFile* averaged = EmptyCopyOf(SourceData);
    if (!averaged) {
        return;
    }
    AttachData(averaged);
    averaged->rewrite();

    const int channels = std::min<int>(SourceData->NumberOfChannels(), 16);
    int baseline[16] = {};
    int number[16] = {};
    for (int slot = 0; slot < channels; ++slot) {
        number[slot] = SourceData->GetChannelNumber(slot);
        baseline[slot] = SourceData->GetAverage(number[slot]);
    }
    const unsigned frames = SourceData->SampleCount();
    const unsigned rate = SourceData->SampleRate();
    // Window length in frames, rounded to nearest and at least 2: at 2000 samples per second 32 ms
    // gives 64 frames, while 1 ms at 1000 gives 1 and is raised to 2.
    const int width = std::max(2, static_cast<int>(rate * 0.001 * FilterWidthMs + 0.5));

    PointCount = frames / static_cast<unsigned>(width);
    PointSamples.assign(PointCount, 0);
    for (auto& values : PointValues) {
        values.assign(PointCount, 0.0);
    }

    std::vector<std::unique_ptr<Filter<unsigned int>>> filters;
    for (int slot = 0; slot < channels; ++slot) {
        // Every slot gets a filter, used or not, so that filters can be indexed by slot like the
        // other arrays.
        filters.push_back(std::make_unique<Filter<unsigned int>>(width));
    }
    unsigned short out[16] = {};
    unsigned short in[16] = {};
    // Starting at a full count makes frame 0 yield the first point. With 100 frames and a width of
    // 32 there are 3 points, at frames 0, 32 and 64, and the loop ends after writing frame 64.
    unsigned counter = static_cast<unsigned>(width);
    unsigned point = 0;
    for (unsigned frame = 0; frame < frames && point < PointCount; ++frame) {
        const unsigned first = frame * static_cast<unsigned>(channels);
        for (int slot = 0; slot < channels; ++slot) {
            in[slot] = (*SourceData)[first + static_cast<unsigned>(slot)];
        }
        for (int slot = 0; slot < channels; ++slot) {
            if (number[slot] < 4 || number[slot] > 11) {
                // Not averaged: the other channels keep their samples.
                out[slot] = in[slot];
                continue;
            }
            // Distance from the channel's average: with a baseline of 2048, samples 2100 and 1996
            // both give 52.
            const unsigned deviation =
                static_cast<unsigned>(std::abs(static_cast<int>(in[slot]) - baseline[slot]));
            filters[slot]->Add(deviation);
            out[slot] = static_cast<unsigned short>(filters[slot]->Output());
        }
        averaged->write_sample(out, channels);
        if (++counter >= static_cast<unsigned>(width)) {
            counter = 0;
            for (int slot = 0; slot < channels; ++slot) {
                if (number[slot] >= 4 && number[slot] <= 11) {
                    PointValues[number[slot] - 4][point] = out[slot];
                }
            }
            PointSamples[point] = frame;
            ++point;
        }
    }
    // Statistics over the frames written (the buffer past them holds no
    // smoothed samples).
    averaged->CalculateStatistics(averaged->SampleCount(), true);
    SetDirty(false);
}
