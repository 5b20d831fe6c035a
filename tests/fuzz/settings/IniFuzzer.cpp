// libFuzzer target: arbitrary bytes as an INI settings file. Every section,
// key and value the file form reads from it is written into a new file,
// which is read again: the two must give the same content.

#include "platform/vcl/IniFiles.h"
#include "tests/fuzz/settings/SettingsFuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Content = std::vector<std::tuple<std::string, std::string, std::string>>;

Content Read(const VCL::TIniFile& ini) {
    Content content;
    // ReadString does not change the file; the const object is read through a copy of its name.
    VCL::TIniFile reader(ini.GetFileName());
    for (const std::string& section : reader.ReadSections()) {
        for (const std::string& key : reader.ReadSection(section)) {
            content.emplace_back(section, key, reader.ReadString(section, key, "\x01<missing>"));
        }
    }
    return content;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& folder = settingsfuzz::ScratchHives();
    const std::string input = folder + "/input.ini";
    const std::string output = folder + "/output.ini";
    {
        std::ofstream out(input, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::remove(output.c_str());
    const Content first = Read(VCL::TIniFile(input));
    {
        VCL::TIniFile written(output);
        for (const auto& [section, key, value] : first) {
            try {
                written.WriteString(section, key, value);
            } catch (const VCL::EIniFileException&) {
                settingsfuzz::Lost("a key read from the INI file cannot be written");
            }
        }
    }
    if (Read(VCL::TIniFile(output)) != first) {
        settingsfuzz::Lost("the INI file reads back differently");
    }
    return 0;
}
