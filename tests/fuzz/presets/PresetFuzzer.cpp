// A preset section from outside bytes: reading never fails in any other way
// than refusing the section, and a preset that was read survives being
// written and read again unchanged.

#include "app/settings/Preset.h"
#include "platform/vcl/IniFiles.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>

namespace calyra {
// The description's texts come from the program's string table, which this
// harness does not load: the description is not what is tested here.
std::string PresetString(unsigned int) {
    return {};
}
} // namespace calyra

namespace {

// The process id in the name keeps fuzzing processes that run side by side from overwriting each
// other's input: process 4711 writes /tmp/preset-fuzz-4711-in.ini.
std::string ScratchFile(const char* name) {
    return "/tmp/preset-fuzz-" + std::to_string(::getpid()) + "-" + name;
}

// A store in memory: what a preset writes is read back as written.
class MemoryStore : public VCL::TCustomIniFile {
public:
    MemoryStore() : VCL::TCustomIniFile("memory") {}
    std::string ReadString(const std::string& section, const std::string& ident,
                           const std::string& defaultValue) override {
        const auto found = Values.find(Key(section, ident));
        // A key that was not written gives the caller's default, so a value that Write leaves out
        // comes back as the default Read asks for.
        return found == Values.end() ? defaultValue : found->second;
    }
    void WriteString(const std::string& section, const std::string& ident,
                     const std::string& value) override {
        Values[Key(section, ident)] = value;
    }
    // Nothing needs clearing: each input gets a new store, so no key of an earlier preset can
    // linger.
    void EraseSection(const std::string&) override {}

private:
    static std::string Key(const std::string& section, const std::string& ident) {
        // The byte 0x01 keeps the two parts apart, so "ab" with "c" and "a" with "bc" stay
        // different keys. Lower case makes lookups ignore case.
        std::string key = section + '\x01' + ident;
        for (char& c : key) {
            // tolower is undefined for negative values other than EOF, which a plain char above
            // 0x7F can be; hence the cast.
            c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
        }
        return key;
    }
    std::map<std::string, std::string> Values;
};

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "preset round trip differs: %s\n", what);
        std::abort();
    }
}

void Compare(const TPreset& a, const TPreset& b) {
    Check(a.GetPrompt() == b.GetPrompt(), "prompt");
    Check(a.GetSampleRate() == b.GetSampleRate(), "rate");
    Check(a.GetSampleLength() == b.GetSampleLength(), "length");
    Check(a.GetOrder() == b.GetOrder(), "order");
    Check(a.GetDisplayType() == b.GetDisplayType(), "display type");
    Check(a.GetNumChannels() == b.GetNumChannels(), "channel count");
    // A differing channel count has already aborted above, so an index below a's count is also
    // below b's.
    for (int i = 0; i < a.GetNumChannels(); ++i) {
        Check(a.GetChannel(i).ChannelNumber() == b.GetChannel(i).ChannelNumber(), "channel number");
        Check(a.GetChannel(i).ChannelGain() == b.GetChannel(i).ChannelGain(), "channel gain");
        Check(std::string(a.GetChannel(i).ChannelLabel()) == b.GetChannel(i).ChannelLabel(),
              "channel label");
    }
    for (int i = 0; i < TPreset::LabelCount; ++i) {
        Check(a.GetLabel(i) == b.GetLabel(i), "section label");
    }
    Check(a.GetJointVibrations() == b.GetJointVibrations() && a.GetWrap() == b.GetWrap() &&
              a.GetEraseAhead() == b.GetEraseAhead() && a.GetMetronome() == b.GetMetronome() &&
              a.GetFreewaySpace() == b.GetFreewaySpace() &&
              a.GetNoisebuster() == b.GetNoisebuster(),
          "options");
    Check(a.GetMusclesA() == b.GetMusclesA() && a.GetMusclesC() == b.GetMusclesC() &&
              a.GetTranslationData() == b.GetTranslationData() &&
              a.GetRotationData() == b.GetRotationData(),
          "channel groups");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input = ScratchFile("in.ini");
    {
        // The inner block closes the stream, so the bytes are flushed to the file before the INI
        // reader opens it.
        std::ofstream file(input, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    VCL::TIniFile source(input);
    // Removed now because a failing Check aborts and would leave the file behind. The section is
    // read only afterwards, so the round trip relies on what source took in when it was
    // constructed.
    std::remove(input.c_str());

    TPreset preset(151, "Fuzz");
    if (preset.Read(source, "P")) {
        MemoryStore target;
        preset.Write(target, "P");
        // Built with the same arguments as the first preset, so fields that Read leaves alone
        // start out equal and a difference points to the stored values.
        TPreset back(151, "Fuzz");
        Check(back.Read(target, "P"), "the written preset is refused");
        Compare(preset, back);
    }
    return 0;
}
