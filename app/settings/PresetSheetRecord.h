#pragma once

// The record the preset sheet's pages share: the preset edit command fills
// it from a preset, every page shows and changes it, and the command writes
// it back into the preset when the sheet ends with OK. Flags are 0 or 1;
// magnification codes are the gain codes 0, 16, 32, 48 (1X, 2X, 5X, 10X).

#include "platform/win/WinTypes.h"

#include <array>
#include <cstdint>

namespace OWL {
class TComboBoxData;
}
class TPreset;

struct PresetSheetRecord {
    std::uint16_t MusclePair14 = 0;
    std::uint16_t MusclePair23 = 0;
    std::uint16_t MusclePair58 = 0;
    std::uint16_t MusclePair67 = 0;
    std::uint16_t TaskClench = 0;
    std::uint16_t TaskSwallow = 0;
    std::uint16_t TaskOther = 0;
    std::uint16_t Vibrations = 0;
    std::uint16_t Translations = 0;
    std::uint16_t Rotations = 0;
    std::uint16_t FreewaySpace = 0;
    std::uint16_t JTTens = 0;
    std::uint16_t Rom = 0;
    std::uint16_t Velocity = 0;
    std::uint16_t EgnOther = 0;
    std::uint16_t Mastication = 0;
    std::uint16_t Speech = 0;
    std::uint16_t Noisebuster = 0;
    std::uint16_t Interpreter = 0;
    std::uint16_t ShowSweep = 0;
    std::uint16_t ShowOverlapped = 0;
    std::uint16_t ShowXY = 0;
    std::uint16_t ShowLevels = 0;
    std::uint16_t MetronomeOff = 0;
    std::uint16_t MetronomeSlow = 0;
    std::uint16_t MetronomeNormal = 0;
    std::uint16_t MetronomeClench = 0;
    std::uint16_t AutoStop = 0;
    char Name[16] = {};
    char LengthText[6] = {};
    char Instructions[257] = {};
    OWL::TComboBoxData* RateChoices = nullptr; // owned by the caller
    std::uint16_t SampleRate = 0;
    std::uint16_t EmgMagnification = 0;
    std::uint16_t JvaMagnification = 0;
    std::uint16_t VerticalMagnification = 0;
    std::uint16_t APMagnification = 0;
    std::uint16_t LateralMagnification = 0;
    std::uint16_t FrontalMagnification = 0;
    std::uint16_t HorizontalMagnification = 0;
    std::uint16_t SagittalMagnification = 0;
    char Labels[8][11] = {};
    std::int32_t InterfaceChannels = 0;
    std::uint8_t MatScanLabels = 0;
};

// One acquisition unit's channel set: a count and up to 16 channel numbers.
struct ChannelList {
    int Count = 0;
    std::array<int, 16> Channels{};

    // Stores `count` numbers (at most 16) from `channels`.
    void Assign(int count, const int* channels);
    bool Contains(int channel) const;
};

// The record of `preset` (the edit command's filling). `interfaceChannels`
// is what the acquisition interface offers; `matScanLabels` is set while
// the partner link is MatScan. The rate choices are the caller's.
void FillPresetSheetRecord(const TPreset& preset, PresetSheetRecord& record,
                           OWL::TComboBoxData& rateChoices, int interfaceChannels,
                           bool matScanLabels);
// Writes an accepted record back into `preset`, rebuilding its channel list
// from the default channel table; the preset becomes enabled and modified.
void StorePresetSheetRecord(const PresetSheetRecord& record, TPreset& preset);

// The channel count a record asks for: 2 per muscle pair and for the
// vibrations, 3 each for translations and rotations.
int RecordChannelCount(const PresetSheetRecord& record);
