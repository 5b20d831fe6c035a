/*
 * Holds what a graph needs to draw a recording: channels, baselines, scales and the range shown.
 * Sample questions are passed on to the recording, while lookups by index or slot answer a neutral
 * value when out of range.
 */
#include "docview/DataSet.h"

#include "data/RawDataFile.h"

#include <algorithm>

TDataSet::TDataSet(RawDataFile* data, double* scales) : RawDataReader(data) {
    std::fill(std::begin(Baseline), std::end(Baseline), Data->MaximumValue() / 2);
    for (int slot = 0; slot < MaxChannels; ++slot) {
        // A copy, so later changes to the caller's array do not reach this data set; a non-null
        // array must hold 16 values.
        Scales[slot] = scales ? scales[slot] : 1.0;
    }
    Channels.reserve(MaxChannels);
    Length = Data->SampleTotal();
}

TDataSet::~TDataSet() = default;

void TDataSet::AddChannel(TDataChannel* channel) {
    if (channel) {
        // This creates a new shared owner, so a raw pointer may be handed over only once; a second
        // time would delete the channel twice.
        Channels.emplace_back(channel);
    }
}

void TDataSet::AddChannel(std::shared_ptr<TDataChannel> channel) {
    if (channel) {
        Channels.push_back(std::move(channel));
    }
}

TDataChannel* TDataSet::GetDataChannel(int index) const {
    if (index < 0 || index >= NumberOfGraphChannels()) {
        return nullptr;
    }
    return Channels[static_cast<std::size_t>(index)].get();
}

TDataChannel* TDataSet::GetDataChannelFromChannelNumber(int number) const {
    for (const auto& channel : Channels) {
        if (channel->ChannelNumber() == number) {
            return channel.get();
        }
    }
    return nullptr;
}

void TDataSet::ShowLabels(OWL::TDC& dc) {
    for (const auto& channel : Channels) {
        channel->DisplayLabels(dc);
    }
}

bool TDataSet::ContinueDisplay(OWL::TDC&, double) {
    // A divisor of 0 makes DisplayPending answer false, so a subclass without paced drawing has no
    // steps left over.
    PacedDivisor = 0;
    return false;
}

void TDataSet::SetDataLimits(unsigned int first, unsigned int count) {
    Offset = first;
    Length = count;
}

unsigned int TDataSet::SampleCount() const { return Data->SampleCount(); }

unsigned short TDataSet::SampleRate() const { return Data->SampleRate(); }

unsigned short TDataSet::NumberOfChannels() const { return Data->NumberOfChannels(); }

void TDataSet::CalculateStatistics(unsigned int frames, bool force) {
    Data->CalculateStatistics(frames, force);
}

double TDataSet::Scale(int slot) const {
    return slot >= 0 && slot < MaxChannels ? Scales[slot] : 1.0;
}

int TDataSet::GetBaseline(int slot) const {
    return slot >= 0 && slot < MaxChannels ? Baseline[slot] : 0;
}
