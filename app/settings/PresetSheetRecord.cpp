// Between a preset and the record of the preset sheet: filling the record
// from the preset, and writing an accepted record back, which rebuilds the
// preset's channels from the default channel table.

#include "app/settings/PresetSheetRecord.h"

#include "app/settings/Preset.h"
#include "app/settings/PresetChannels.h"
#include "platform/owl/ComboBoxData.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The array is zeroed first and at most N - 1 characters are copied, so a terminator remains and
// nothing of an earlier text survives. LengthText, with its 6 bytes, keeps 5 characters.
template <std::size_t N> void CopyText(char (&target)[N], const std::string& text) {
    std::memset(target, 0, N);
    std::memcpy(target, text.data(), std::min(text.size(), N - 1));
}

// strnlen stops at the array's end, so a field filled to its last byte without a NUL is still read
// within its bounds.
std::string Text(const char* text, std::size_t size) {
    return std::string(text, strnlen(text, size));
}

std::uint16_t Flag(bool on) {
    return on ? 1 : 0;
}

// Appends a copy of `row` with `gain` and, when given, `label`.
void Append(TPreset& preset, int& slot, const ChannelRecord& row, int gain,
            const char* label = nullptr) {
    // Each call uses one slot and advances the caller's counter, so the channels end up without
    // gaps. A null label keeps the table's own; an empty one is not null and replaces it.
    preset.SetChannel(slot++, ChannelRecord(row.ChannelNumber(), gain, row.ChannelMagnification(),
                                            label ? label : row.ChannelLabel()));
}

} // namespace

// A negative count is stored as 0 and one above 16 as 16, and only that many numbers are read from
// the source. Entries past Count keep their old values, which is why Contains stops at Count.
void ChannelList::Assign(int count, const int* channels) {
    Count = std::clamp(count, 0, static_cast<int>(Channels.size()));
    std::copy_n(channels, Count, Channels.begin());
}

bool ChannelList::Contains(int channel) const {
    return std::find(Channels.begin(), Channels.begin() + Count, channel) !=
           Channels.begin() + Count;
}

int RecordChannelCount(const PresetSheetRecord& record) {
    // Adds up the flags themselves, so they must be exactly 0 or 1. Pairs 1 + 4 and 2 + 3 with the
    // rotations give 2 * 2 + 3 * 1 = 7.
    return 2 * (record.MusclePair14 + record.MusclePair23 + record.MusclePair58 +
                record.MusclePair67 + record.Vibrations) +
           3 * (record.Translations + record.Rotations);
}

void FillPresetSheetRecord(const TPreset& preset, PresetSheetRecord& record,
                           OWL::TComboBoxData& rateChoices, int interfaceChannels,
                           bool matScanLabels) {
    // Starts from a zeroed record, because the code below only sets the flags that apply;
    // leftovers could turn on two radio choices of one group.
    record = PresetSheetRecord{};
    CopyText(record.Name, preset.GetName().substr(0, 14));
    CopyText(record.Instructions, preset.GetPrompt().substr(0, 255));
    char length[32];
    // The preset holds milliseconds and the sheet shows seconds: 2500 becomes "2.5" and 15000
    // becomes "15". StorePresetSheetRecord multiplies by 1000 again.
    std::snprintf(length, sizeof length, "%g", preset.GetSampleLength() * 0.001);
    CopyText(record.LengthText, length);
    record.SampleRate = static_cast<std::uint16_t>(preset.GetSampleRate());

    // The list belongs to the caller and may hold entries already, so it is emptied before the
    // five rates 1000 to 5000 are added. The record keeps only a pointer to it, so the list must
    // live as long as the record is used.
    rateChoices.Clear();
    for (int rate = 1000; rate <= 5000; rate += 1000) {
        rateChoices.AddString(std::to_string(rate).c_str());
    }
    record.RateChoices = &rateChoices;
    record.MatScanLabels = matScanLabels ? 1 : 0;
    record.InterfaceChannels = interfaceChannels;

    // One letter holds both the display and the extra tasks: M is X / Y with mastication, N is
    // sweep with mastication, O adds speech to M. Letters without a case, such as the B written on
    // storing, show as sweep.
    switch (preset.GetDisplayType()) {
    case 'A':
        record.ShowXY = 1;
        break;
    case 'C':
        record.ShowOverlapped = 1;
        break;
    case 'F':
        record.ShowLevels = 1;
        break;
    case 'M':
        record.ShowXY = record.Mastication = 1;
        break;
    case 'N':
        record.ShowSweep = record.Mastication = 1;
        break;
    case 'O':
        record.ShowXY = record.Mastication = record.Speech = 1;
        break;
    default:
        record.ShowSweep = 1;
        break;
    }
    record.AutoStop = Flag(!preset.GetWrap());

    const int count = preset.GetNumChannels();
    // Looks a channel up by its number, not by its position, and gives -1 when the preset has no
    // such channel. The callers turn -1 into 0, the 1X code.
    const auto gainOf = [&](int number) -> int {
        for (int i = 0; i < count; ++i) {
            if (preset.GetChannel(i).ChannelNumber() == number) {
                return preset.GetChannel(i).ChannelGain();
            }
        }
        return -1;
    };
    if (preset.GetJointVibrations()) {
        record.Vibrations = 1;
        record.JvaMagnification = static_cast<std::uint16_t>(std::max(gainOf(8), 0));
    }
    record.Noisebuster = Flag(preset.GetNoisebuster());
    record.Interpreter = Flag(preset.GetInterpreter());

    // The metronome choices exclude each other, so exactly one flag is set. If a preset has
    // several on, the first one tested wins: normal, then slow, then clench. The task and protocol
    // groups below work the same way.
    if (preset.GetMetronome()) {
        record.MetronomeNormal = 1;
    } else if (preset.GetSlowMetronome()) {
        record.MetronomeSlow = 1;
    } else if (preset.GetClenchMetronome()) {
        record.MetronomeClench = 1;
    } else {
        record.MetronomeOff = 1;
    }

    if (preset.GetClench()) {
        record.TaskClench = 1;
    } else if (preset.GetSwallow()) {
        record.TaskSwallow = 1;
    } else {
        record.TaskOther = 1;
    }

    if (preset.GetFreewaySpace()) {
        record.FreewaySpace = 1;
    } else if (preset.GetJTTENS()) {
        record.JTTens = 1;
    } else if (preset.GetROM()) {
        record.Rom = 1;
    } else if (preset.GetVelocity()) {
        record.Velocity = 1;
    } else {
        record.EgnOther = 1;
    }

    // Muscles: each set group names its channels' labels (1 to 8) and the
    // EMG magnification; the last matching channel decides the latter.
    struct TMuscleChannel {
        // The preset's channel number, which is the muscle label plus 3 in every row of the table
        // below: channel 4 carries muscle 1, channel 11 muscle 8.
        int Number;
        int Label; // 1-based muscle label, 0 when the channel gives none
        bool GivesMagnification;
    };
    struct TMuscleGroup {
        bool Set;
        std::uint16_t PresetSheetRecord::*Pair;
        TMuscleChannel First;
        TMuscleChannel Second;
    };
    const TMuscleGroup groups[] = {
        {preset.GetMusclesA(), &PresetSheetRecord::MusclePair14, {4, 1, true}, {7, 4, false}},
        {preset.GetMusclesB(), &PresetSheetRecord::MusclePair23, {5, 2, true}, {6, 3, false}},
        {preset.GetMusclesC(), &PresetSheetRecord::MusclePair58, {8, 5, true}, {11, 8, false}},
        {preset.GetMusclesD(), &PresetSheetRecord::MusclePair67, {9, 6, true}, {10, 7, true}},
    };
    // The record has one EMG magnification for all pairs, so a later group overwrites an earlier
    // one's: with pairs 1 + 4 and 6 + 7 set and their channels present, the gain of channel 9 or
    // 10 remains.
    for (const TMuscleGroup& group : groups) {
        if (!group.Set) {
            continue;
        }
        record.*group.Pair = 1;
        for (int i = 0; i < count; ++i) {
            const ChannelRecord& channel = preset.GetChannel(i);
            for (const TMuscleChannel& muscle : {group.First, group.Second}) {
                if (channel.ChannelNumber() != muscle.Number) {
                    continue;
                }
                if (muscle.GivesMagnification) {
                    record.EmgMagnification = static_cast<std::uint16_t>(channel.ChannelGain());
                }
                CopyText(record.Labels[muscle.Label - 1], channel.ChannelLabel());
            }
        }
    }

    if (preset.GetTranslationData()) {
        record.Translations = 1;
        // The channel numbers do not follow the order of the fields: vertical is 1, A/P is 0 and
        // lateral is 3.
        record.VerticalMagnification = static_cast<std::uint16_t>(std::max(gainOf(1), 0));
        record.APMagnification = static_cast<std::uint16_t>(std::max(gainOf(0), 0));
        record.LateralMagnification = static_cast<std::uint16_t>(std::max(gainOf(3), 0));
    }
    if (preset.GetRotationData()) {
        record.Rotations = 1;
        record.FrontalMagnification = static_cast<std::uint16_t>(std::max(gainOf(12), 0));
        record.HorizontalMagnification = static_cast<std::uint16_t>(std::max(gainOf(2), 0));
        record.SagittalMagnification = static_cast<std::uint16_t>(std::max(gainOf(13), 0));
    }
}

void StorePresetSheetRecord(const PresetSheetRecord& record, TPreset& preset) {
    preset.SetName(Text(record.Name, sizeof record.Name));
    preset.SetPrompt(Text(record.Instructions, sizeof record.Instructions));
    const std::string length = Text(record.LengthText, sizeof record.LengthText);
    // strtod stops at the first character that is no part of a number and gives 0 for an empty
    // text. "2.5" is stored as 2500; the cast drops any fraction of a millisecond.
    preset.SetSampleLength(static_cast<int>(std::strtod(length.c_str(), nullptr) * 1000));
    preset.SetSampleRate(record.SampleRate);
    preset.SetWrap(!record.AutoStop);

    // The letter that replaces C or B in the overlapped and sweep branches; 0 leaves the branch
    // its own letter. Speech counts only together with mastication.
    const char mastication = record.Mastication && record.Speech ? 'O'
                             : record.Mastication                ? 'N'
                                                                 : 0;
    // The display flags are tested in a fixed order and sweep is the fallback, so a record with
    // none set still gets a display type. Erase-ahead is set here only for overlapped and sweep.
    if (record.ShowXY) {
        preset.SetDisplayType(record.Mastication && record.Speech ? 'O'
                              : record.Mastication                ? 'M'
                                                                  : 'A');
    } else if (record.ShowOverlapped) {
        preset.SetDisplayType(mastication ? mastication : 'C');
        preset.SetEraseAhead(false);
    } else if (record.ShowLevels) {
        preset.SetDisplayType('F');
    } else {
        preset.SetDisplayType(mastication ? mastication : 'B');
        preset.SetEraseAhead(true);
    }

    preset.SetInterpreter(record.Interpreter);
    preset.SetNoisebuster(record.Noisebuster);
    preset.SetMetronome(record.MetronomeNormal);
    preset.SetSlowMetronome(record.MetronomeSlow);
    preset.SetClenchMetronome(record.MetronomeClench);
    preset.SetClench(record.TaskClench);
    preset.SetSwallow(record.TaskSwallow);
    preset.SetFreewaySpace(record.FreewaySpace);
    preset.SetJTTENS(record.JTTens);
    preset.SetROM(record.Rom);
    preset.SetVelocity(record.Velocity);

    const calyra::TDefaultChannelTable& table = calyra::DefaultChannelTable();
    // Emptied first, because the rebuilding starts at slot 0 and may fill fewer slots than before.
    preset.ClearChannels();
    int slot = 0;
    // Channels 8 and 11 carry muscles with pair 5 + 8; pairs 1 + 4 and
    // 2 + 3 rule the vibrations out as well.
    const bool vibrations =
        record.Vibrations && !record.MusclePair58 && !record.MusclePair14 && !record.MusclePair23;
    const bool anyMetronome =
        record.MetronomeNormal || record.MetronomeSlow || record.MetronomeClench;
    preset.SetJointVibrations(vibrations);
    if (record.Translations) {
        // The vibration rows enclose the translations: slot 0 is Vibrations[0], slots 1 to 3 are
        // the translations and slot 4 is Vibrations[2]. Without vibrations the translations start
        // at slot 0.
        if (vibrations) {
            Append(preset, slot, table.Vibrations[0], record.JvaMagnification);
        }
        preset.SetTranslationData(true);
        Append(preset, slot, table.Translations[0], record.VerticalMagnification);
        Append(preset, slot, table.Translations[1], record.APMagnification);
        Append(preset, slot, table.Translations[2], record.LateralMagnification);
        if (vibrations) {
            Append(preset, slot, table.Vibrations[2], record.JvaMagnification);
        }
    } else {
        preset.SetTranslationData(false);
        if (vibrations) {
            Append(preset, slot, table.Vibrations[0], record.JvaMagnification);
            if (anyMetronome) {
                // The metronome's row goes between the two vibration rows and takes the fixed 1X
                // gain, not the record's magnification.
                Append(preset, slot, table.Vibrations[1], calyra::kGain1X);
            }
            Append(preset, slot, table.Vibrations[2], record.JvaMagnification);
        }
    }
    preset.SetRotationData(record.Rotations);
    if (record.Rotations) {
        // The table's rotation rows run horizontal, frontal, sagittal, unlike the record's fields,
        // so each gain must stay paired with its row.
        Append(preset, slot, table.Rotations[0], record.HorizontalMagnification);
        Append(preset, slot, table.Rotations[1], record.FrontalMagnification);
        Append(preset, slot, table.Rotations[2], record.SagittalMagnification);
    }

    // Each set pair appends its two muscle rows with the record's labels.
    struct TPairRows {
        std::uint16_t Set;
        void (TPreset::*SetFlag)(bool);
        int Row;
        int FirstLabel;
        int SecondLabel;
    };
    const TPairRows pairs[] = {
        {record.MusclePair14, &TPreset::SetMusclesA, 0, 1, 4},
        {record.MusclePair23, &TPreset::SetMusclesB, 2, 2, 3},
        {record.MusclePair58, &TPreset::SetMusclesC, 4, 5, 8},
        {record.MusclePair67, &TPreset::SetMusclesD, 6, 6, 7},
    };
    for (const TPairRows& pair : pairs) {
        (preset.*pair.SetFlag)(pair.Set != 0);
        // The preset's flag has been written by now, so a pair that was switched off is cleared
        // and merely adds no channels.
        if (!pair.Set) {
            continue;
        }
        const std::string first = Text(record.Labels[pair.FirstLabel - 1], sizeof record.Labels[0]);
        const std::string second =
            Text(record.Labels[pair.SecondLabel - 1], sizeof record.Labels[0]);
        Append(preset, slot, table.Muscles[static_cast<std::size_t>(pair.Row)],
               record.EmgMagnification, first.c_str());
        Append(preset, slot, table.Muscles[static_cast<std::size_t>(pair.Row) + 1],
               record.EmgMagnification, second.c_str());
    }

    preset.SetModified(true);
    preset.SetEnabled(true);
    // Comes last, when the name, the flags and the channels all hold their new values.
    preset.UpdateDescription();
}
