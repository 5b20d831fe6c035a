#pragma once

// TPreset: a recording protocol. It names the channels to record (in
// recording order), the sample rate and length, how the live window draws
// the recording, the section labels between pauses and the protocol
// options (metronomes, tasks, jaw-tracker tests). Each preset lives as one
// section of the ini-style settings store and is copied by value.

#include "data/ChannelRecord.h"

#include <array>
#include <string>
#include <vector>

namespace VCL {
class TCustomIniFile;
}

class TPreset {
public:
    static constexpr int MaxChannels = 16;
    static constexpr int LabelCount = 11;
    static constexpr int EmptyChannel = 255;

    explicit TPreset(int id = 0, const char* name = nullptr);

    int GetId() const { return Id; }
    bool IsEnabled() const { return Enabled != 0; }
    void SetEnabled(bool enabled) { Enabled = enabled ? 1 : 0; }
    bool IsModified() const { return Modified != 0; }
    void SetModified(bool modified = true) { Modified = modified ? 1 : 0; }
    const std::string& GetSection() const { return Section; }

    const std::string& GetName() const { return Name; }
    void SetName(const std::string& name) { Name = name; }
    const std::string& GetPrompt() const { return Prompt; }
    void SetPrompt(const std::string& prompt) { Prompt = prompt; }
    const std::string& GetDescription() const { return Description; }

    int GetSampleLength() const { return SampleLength; }
    void SetSampleLength(int length) { SampleLength = length; }
    int GetSampleRate() const { return SampleRate; }
    void SetSampleRate(int rate) { SampleRate = rate; }
    int GetDisplayType() const { return DisplayType; }
    void SetDisplayType(int type) { DisplayType = type; }

    int GetNumChannels() const { return NumChannels; }
    // Slot `index` (0 to 15) itself.
    const ChannelRecord& GetChannel(int index) const {
        return Channels.at(static_cast<std::size_t>(index));
    }
    // Copies `channel` into slot `index`; filling an empty slot counts it.
    void SetChannel(int index, const ChannelRecord& channel);
    // Removes the first slot with this channel number; the later ones move down.
    void RemoveChannel(int number);
    void ClearChannels();

    bool GetMusclesA() const { return MusclesA; }
    void SetMusclesA(bool on) { MusclesA = on; }
    bool GetMusclesB() const { return MusclesB; }
    void SetMusclesB(bool on) { MusclesB = on; }
    bool GetMusclesC() const { return MusclesC; }
    void SetMusclesC(bool on) { MusclesC = on; }
    bool GetMusclesD() const { return MusclesD; }
    void SetMusclesD(bool on) { MusclesD = on; }
    bool GetTranslationData() const { return TranslationData; }
    void SetTranslationData(bool on) { TranslationData = on; }
    bool GetRotationData() const { return RotationData; }
    void SetRotationData(bool on) { RotationData = on; }
    bool GetJointVibrations() const { return JointVibrations; }
    void SetJointVibrations(bool on) { JointVibrations = on; }
    bool GetNoisebuster() const { return Noisebuster; }
    void SetNoisebuster(bool on) { Noisebuster = on; }
    bool GetInterpreter() const { return Interpreter; }
    void SetInterpreter(bool on) { Interpreter = on; }
    bool GetMetronome() const { return Metronome; }
    void SetMetronome(bool on) { Metronome = on; }
    bool GetSlowMetronome() const { return SlowMetronome; }
    void SetSlowMetronome(bool on) { SlowMetronome = on; }
    bool GetClenchMetronome() const { return ClenchMetronome; }
    void SetClenchMetronome(bool on) { ClenchMetronome = on; }
    bool GetEraseAhead() const { return EraseAhead; }
    void SetEraseAhead(bool on) { EraseAhead = on; }
    bool GetWrap() const { return Wrap; }
    void SetWrap(bool on) { Wrap = on; }
    bool GetClench() const { return Clench; }
    void SetClench(bool on) { Clench = on; }
    bool GetSwallow() const { return Swallow; }
    void SetSwallow(bool on) { Swallow = on; }
    bool GetROM() const { return ROM; }
    void SetROM(bool on) { ROM = on; }
    bool GetVelocity() const { return Velocity; }
    void SetVelocity(bool on) { Velocity = on; }
    bool GetJTTENS() const { return JTTENS; }
    void SetJTTENS(bool on) { JTTENS = on; }
    bool GetFreewaySpace() const { return FreewaySpace; }
    void SetFreewaySpace(bool on) { FreewaySpace = on; }
    int GetOrder() const { return Order; }
    void SetOrder(int order) { Order = order; }

    // Section label `index` (0 to 10); empty when the preset holds none there.
    std::string GetLabel(int index) const;
    void SetLabel(int index, const std::string& label);
    int GetLabelCount() const { return static_cast<int>(Labels.size()); }

    // Fills the preset from `section` of the store. False when the section
    // is not a usable preset (no recordable channel, or an empty display
    // type or option value); the preset is then left as it was, so a
    // caller never holds a half-read preset.
    bool Read(VCL::TCustomIniFile& store, const std::string& section);
    // Writes every key into `section`, or into the preset's own section when
    // `section` is null; clears the modified flag.
    bool Write(VCL::TCustomIniFile& store, const char* section = nullptr);
    // Rebuilds the one-line description shown as the bar button's hint.
    void UpdateDescription();

    // Sets the group flags from the channel slots below the channel count;
    // true when at least one of them can be recorded on its own.
    bool DeriveChannelGroups();

private:
    int Id;
    int Enabled = 0;
    int Modified = 0;
    std::string Section;
    std::string Name;
    std::string Prompt;
    std::string Description;
    std::vector<std::string> Labels;
    int NumChannels = 0;
    std::array<ChannelRecord, MaxChannels> Channels;
    int SampleLength = 10000;
    int SampleRate = 1000;
    int DisplayType = 'B';
    bool MusclesA = false;
    bool MusclesB = false;
    bool MusclesC = false;
    bool MusclesD = false;
    bool TranslationData = false;
    bool RotationData = false;
    bool JointVibrations = false;
    bool Noisebuster = false;
    bool Interpreter = false;
    bool Metronome = false;
    bool SlowMetronome = false;
    bool ClenchMetronome = false;
    bool EraseAhead = true;
    bool Wrap = true;
    bool Clench = false;
    bool Swallow = false;
    bool ROM = false;
    bool Velocity = false;
    bool JTTENS = false;
    bool FreewaySpace = false;
    int Order = 0;
};

// Gain codes of a channel and the factors a preset's channel line writes.
int GainCodeFromFactor(int factor);
int GainFactorFromCode(int code);

// One channel line of a preset section, "number,factor,label".
ChannelRecord ParseChannelLine(const std::string& line);
