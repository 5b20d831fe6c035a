// The recording preset: its channel slots, its store section and its
// description.

#include "app/settings/Preset.h"

#include "app/settings/PresetChannels.h"
#include "app/settings/PresetStrings.h"
#include "platform/vcl/IniFiles.h"

#include <algorithm>
#include <climits>
#include <cstdio>

namespace {

// The Y/N options in the order a section is read.
struct TOptionKey {
    // The member pointer lets one loop in Read store each flag into whichever preset it is working
    // on, through `read.*option.Field`.
    const char* Key;
    bool TPreset::*Field;
};

// The decimal value of the leading sign and digits of at most the first 10
// characters of `text`; 0 when there are none.
int LeadingNumber(const std::string& text) {
    // Ten characters bound the value to 9999999999, so the sum below fits a long long; "12ab"
    // gives 12 and "-5" gives -5.
    const std::string head = text.substr(0, 10);
    std::size_t i = 0;
    bool negative = false;
    if (i < head.size() && (head[i] == '+' || head[i] == '-')) {
        negative = head[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < head.size() && head[i] >= '0' && head[i] <= '9'; ++i) {
        value = value * 10 + (head[i] - '0');
    }
    value = negative ? -value : value;
    // Ten digits can still exceed an int: "9999999999" comes out as INT_MAX instead of wrapping.
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// A Y/N value: yes only for an upper-case Y first. False when the value is
// empty (it has no first character).
bool ReadOption(VCL::TCustomIniFile& store, const std::string& section, const char* key,
                bool defaultValue, bool& value) {
    // A missing key yields the default letter, so only a key that is present but blank reaches the
    // failure below.
    const std::string text = store.ReadString(section, key, defaultValue ? "Y" : "N");
    if (text.empty()) {
        return false;
    }
    value = text[0] == 'Y';
    return true;
}

const char* YesNo(bool value) {
    return value ? "Y" : "N";
}

// Only 'A', 'M' and 'N' have a text of their own; every other code, the default 'B' included,
// reads as a sweep.
std::string DisplayText(int displayType) {
    switch (displayType) {
    case 'A':
        return calyra::PresetString(calyra::IDS_DISPLAY_XY);
    case 'M':
        return calyra::PresetString(calyra::IDS_DISPLAY_MASTICATION_XY);
    case 'N':
        return calyra::PresetString(calyra::IDS_DISPLAY_MASTICATION_SWEEP);
    default:
        return calyra::PresetString(calyra::IDS_DISPLAY_SWEEP);
    }
}

} // namespace

// A factor other than 2, 5 or 10 falls back to 1X. That covers the 0 that LeadingNumber returns
// for a line without a factor.
int GainCodeFromFactor(int factor) {
    switch (factor) {
    case 2:
        return calyra::kGain2X;
    case 5:
        return calyra::kGain5X;
    case 10:
        return calyra::kGain10X;
    default:
        return calyra::kGain1X;
    }
}

// Inverse of GainCodeFromFactor for the four known codes: 32 gives 5, and 5 gives 32 again. An
// unknown code is treated as factor 1.
int GainFactorFromCode(int code) {
    switch (code) {
    case calyra::kGain2X:
        return 2;
    case calyra::kGain5X:
        return 5;
    case calyra::kGain10X:
        return 10;
    default:
        return 1;
    }
}

// Splits at the first two commas only, so a label may itself contain commas. "8,5,TMJ-R" becomes
// channel 8, gain code 32 and label "TMJ-R"; a bare "4" becomes channel 4 at 1X with an empty
// label.
ChannelRecord ParseChannelLine(const std::string& line) {
    std::string numberText = line;
    std::string factorText;
    std::string label;
    const std::size_t first = line.find(',');
    if (first != std::string::npos) {
        numberText = line.substr(0, first);
        const std::string rest = line.substr(first + 1);
        const std::size_t second = rest.find(',');
        // Without a second comma `second` is npos, and substr then takes the whole remainder as
        // the factor.
        factorText = rest.substr(0, second);
        if (second != std::string::npos) {
            label = rest.substr(second + 1);
        }
    }
    int number = LeadingNumber(numberText);
    // LeadingNumber returns 0 both for a real zero and for text without digits, yet 0 is a valid
    // channel. The first character decides: "0,1,A/P" stays channel 0, while "" and "abc" become
    // the empty channel 255.
    if (number == 0 && (numberText.empty() || numberText[0] != '0')) {
        number = TPreset::EmptyChannel;
    }
    return ChannelRecord(number, GainCodeFromFactor(LeadingNumber(factorText)), 1, label.c_str());
}

// ---------------------------------------------------------------------------

TPreset::TPreset(int id, const char* name) : Id(id), Name(name ? name : "") {
    // This only sets memory aside; GetLabelCount stays 0 until SetLabel or Read adds labels.
    Labels.reserve(LabelCount);
    // The slots must carry EmptyChannel from the start, because SetChannel recognises a free slot
    // by that number.
    ClearChannels();
}

void TPreset::SetChannel(int index, const ChannelRecord& channel) {
    if (index < 0 || index >= MaxChannels) {
        return;
    }
    ChannelRecord& slot = Channels[static_cast<std::size_t>(index)];
    // This test has to come before the copy, which overwrites the number it looks at. Replacing an
    // occupied slot leaves the count alone.
    if (slot.ChannelNumber() == EmptyChannel && NumChannels < MaxChannels) {
        ++NumChannels;
    }
    slot = channel;
}

void TPreset::RemoveChannel(int number) {
    if (NumChannels == 0) {
        return;
    }
    const auto found =
        std::find_if(Channels.begin(), Channels.end(),
                     [number](const ChannelRecord& c) { return c.ChannelNumber() == number; });
    if (found == Channels.end()) {
        return;
    }
    // Closes the gap so that the recording order is kept: 4, 7, 5 without 7 becomes 4, 5. Write
    // and DeriveChannelGroups look only at slots below NumChannels, so used slots have to stay
    // together at the front.
    std::move(found + 1, Channels.end(), found);
    // The shift leaves the last slot without a value of its own, so it is reset to empty.
    Channels.back() = ChannelRecord(EmptyChannel, 0, 1, "");
    --NumChannels;
}

void TPreset::ClearChannels() {
    Channels.fill(ChannelRecord(EmptyChannel, 0, 1, ""));
    NumChannels = 0;
}

std::string TPreset::GetLabel(int index) const {
    if (index < 0 || index >= static_cast<int>(Labels.size())) {
        return {};
    }
    return Labels[static_cast<std::size_t>(index)];
}

void TPreset::SetLabel(int index, const std::string& label) {
    if (index < 0 || index >= LabelCount) {
        return;
    }
    // The list grows only as far as needed: setting label 3 on an empty list creates four entries,
    // the first three blank.
    if (static_cast<int>(Labels.size()) <= index) {
        Labels.resize(static_cast<std::size_t>(index) + 1);
    }
    Labels[static_cast<std::size_t>(index)] = label;
}

// JointVibrations must already hold its final value, since it decides what channels 8 and 11 mean.
// Channel 1 matches no case, so a preset with only that channel returns false.
bool TPreset::DeriveChannelGroups() {
    bool usable = false;
    for (int i = 0; i < NumChannels; ++i) {
        switch (Channels[static_cast<std::size_t>(i)].ChannelNumber()) {
        case 0:
        case 3:
            TranslationData = usable = true;
            break;
        case 2:
        case 12:
        case 13:
            RotationData = usable = true;
            break;
        case 4:
        case 7:
            MusclesA = usable = true;
            break;
        case 5:
        case 6:
            MusclesB = usable = true;
            break;
        case 8:
        case 11:
            // With joint vibrations on, these two channels carry vibration signals, so they make
            // the preset usable without marking muscle group C.
            if (!JointVibrations) {
                MusclesC = true;
            }
            usable = true;
            break;
        case 9:
        case 10:
            MusclesD = usable = true;
            break;
        default:
            break;
        }
    }
    return usable;
}

bool TPreset::Read(VCL::TCustomIniFile& store, const std::string& section) {
    // Read into a copy: an unusable section leaves this preset untouched.
    TPreset read(*this);
    // Remembered so that a later Write with a null section goes back to the same place. The name
    // is not read here; the copy keeps the one the preset already had.
    read.Section = section;
    read.Prompt = store.ReadString(section, "Prompt", "");
    read.SampleRate = store.ReadInteger(section, "SampleRate", 1000);
    read.SampleLength = store.ReadInteger(section, "SampleLength", 10000);
    read.Order = store.ReadInteger(section, "Order", 0);

    const std::string display = store.ReadString(section, "DisplayType", "B");
    // Guards the access to the first character below.
    if (display.empty()) {
        return false;
    }
    // Going through unsigned char keeps a character above 127 from turning into a negative code.
    read.DisplayType = static_cast<unsigned char>(display[0]);

    read.Labels.clear();
    // Blank labels are stored too, so after a successful read the list has exactly LabelCount
    // entries, with "Label1" at index 0.
    for (int n = 1; n <= LabelCount; ++n) {
        read.Labels.push_back(store.ReadString(section, "Label" + std::to_string(n), ""));
    }

    // Caps the stored count at the array size: 20 is read as 16. A negative count passes through,
    // skips the loop and is raised to 0 afterwards, and the section is then rejected for having no
    // usable channel.
    const int count =
        std::min(store.ReadInteger(section, "NumChannels", 1), static_cast<int>(MaxChannels));
    read.ClearChannels();
    for (int i = 0; i < count; ++i) {
        read.Channels[static_cast<std::size_t>(i)] =
            ParseChannelLine(store.ReadString(section, "Channel" + std::to_string(i), ""));
    }
    read.NumChannels = std::max(count, 0);

    // The table sits inside the member function because the fields it points to are private.
    static const TOptionKey options[] = {
        {"JointVibrations", &TPreset::JointVibrations},
        {"Interpreter", &TPreset::Interpreter},
        {"Noisebuster", &TPreset::Noisebuster},
        {"Metronome", &TPreset::Metronome},
        {"SlowMetronome", &TPreset::SlowMetronome},
        {"ClenchMetronome", &TPreset::ClenchMetronome},
        {"Erase-Ahead", &TPreset::EraseAhead},
        {"Wrap", &TPreset::Wrap},
        {"Clench", &TPreset::Clench},
        {"Swallow", &TPreset::Swallow},
        {"ROM", &TPreset::ROM},
        {"Velocity", &TPreset::Velocity},
        {"JTTENS", &TPreset::JTTENS},
        {"FreewaySpace", &TPreset::FreewaySpace},
    };
    for (const TOptionKey& option : options) {
        // Erase-ahead and wrap are on when their key is missing, matching the member initialisers;
        // all other options default to off.
        const bool defaultValue =
            option.Field == &TPreset::EraseAhead || option.Field == &TPreset::Wrap;
        if (!ReadOption(store, section, option.Key, defaultValue, read.*option.Field)) {
            return false;
        }
    }

    // Has to follow the options loop, which supplies the JointVibrations value this call depends
    // on.
    if (!read.DeriveChannelGroups()) {
        return false;
    }
    // Must be set before UpdateDescription, which leaves the description empty for a disabled
    // preset.
    read.Enabled = 1;
    read.UpdateDescription();
    *this = read;
    return true;
}

bool TPreset::Write(VCL::TCustomIniFile& store, const char* section) {
    // An explicit target is used for this call only; the remembered Section does not change.
    const std::string target = section ? std::string(section) : Section;
    store.WriteString(target, "Name", Name);
    store.WriteString(target, "Prompt", Prompt);
    store.WriteInteger(target, "SampleRate", SampleRate);
    store.WriteInteger(target, "SampleLength", SampleLength);
    store.WriteInteger(target, "Order", Order);
    store.WriteString(target, "DisplayType", std::string(1, static_cast<char>(DisplayType)));
    store.WriteInteger(target, "NumChannels", NumChannels);
    store.WriteString(target, "JointVibrations", YesNo(JointVibrations));
    store.WriteString(target, "Interpreter", YesNo(Interpreter));
    store.WriteString(target, "Metronome", YesNo(Metronome));
    store.WriteString(target, "SlowMetronome", YesNo(SlowMetronome));
    store.WriteString(target, "ClenchMetronome", YesNo(ClenchMetronome));
    store.WriteString(target, "Noisebuster", YesNo(Noisebuster));
    store.WriteString(target, "Erase-Ahead", YesNo(EraseAhead));
    store.WriteString(target, "Wrap", YesNo(Wrap));
    store.WriteString(target, "Clench", YesNo(Clench));
    store.WriteString(target, "Swallow", YesNo(Swallow));
    store.WriteString(target, "ROM", YesNo(ROM));
    store.WriteString(target, "Velocity", YesNo(Velocity));
    store.WriteString(target, "JTTENS", YesNo(JTTENS));
    store.WriteString(target, "FreewaySpace", YesNo(FreewaySpace));

    int n = 1;
    // `n` runs on from this loop into the next, which blanks the remaining keys up to "Label11" so
    // that no older label survives in the section.
    for (const std::string& label : Labels) {
        store.WriteString(target, "Label" + std::to_string(n++), label);
    }
    for (; n <= LabelCount; ++n) {
        store.WriteString(target, "Label" + std::to_string(n), "");
    }

    int i = 0;
    // Gain codes are turned back into factors, the form ParseChannelLine expects: channel 8 with
    // code 32 and label "TMJ-R" is written as "8,5,TMJ-R".
    for (; i < NumChannels; ++i) {
        const ChannelRecord& channel = Channels[static_cast<std::size_t>(i)];
        char line[64];
        std::snprintf(line, sizeof line, "%d,%d,%s", channel.ChannelNumber(),
                      GainFactorFromCode(channel.ChannelGain()), channel.ChannelLabel());
        store.WriteString(target, "Channel" + std::to_string(i), line);
    }
    // Overwrites lines left by a longer channel list. ParseChannelLine would take "0" as channel
    // 0, not as an empty slot, so a reader has to stop at NumChannels as Read does.
    for (; i < MaxChannels; ++i) {
        store.WriteString(target, "Channel" + std::to_string(i), "0");
    }
    Modified = 0;
    return true;
}

// Call this after the flags, display type or sample rate change; the setters do not refresh the
// text.
void TPreset::UpdateDescription() {
    Description.clear();
    if (!IsEnabled()) {
        return;
    }
    std::string kinds;
    // Each kind ends in a space and later ones are preceded by "+ ", so kinds A and B give "A + B
    // ".
    const auto add = [&kinds](UINT id) {
        if (!kinds.empty()) {
            kinds += "+ ";
        }
        kinds += calyra::PresetString(id) + " ";
    };
    if (JointVibrations) {
        add(calyra::IDS_KIND_JVA);
    }
    if (MusclesA || MusclesB || MusclesC || MusclesD) {
        add(calyra::IDS_KIND_EMG);
    }
    if (TranslationData) {
        add(calyra::IDS_KIND_EGN);
    }
    if (RotationData) {
        add(calyra::IDS_KIND_ROTATIONS);
    }
    if (kinds.empty()) {
        return;
    }
    // Drops the trailing space left by `add`; the check above guarantees there is one.
    kinds.pop_back();
    char rate[64];
    // The resource text serves as the format string, so it must contain exactly one integer
    // conversion for the rate.
    std::snprintf(rate, sizeof rate, calyra::PresetString(calyra::IDS_AT_HERTZ).c_str(),
                  SampleRate);
    Description = kinds + " " + DisplayText(DisplayType) + rate;
}
