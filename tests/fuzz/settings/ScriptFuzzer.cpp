// libFuzzer target: arbitrary bytes as a settings update script. What the
// reader takes from it is imported into an empty store and exported; that
// text must read again, import again and export to the same text.

#include "app/settings/RegistryScript.h"
#include "platform/win/Cp1252.h"
#include "platform/win/Registry.h"
#include "tests/fuzz/settings/SettingsFuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr const char* kAllowed = "Software";

bool ImportIntoEmptyStore(const std::string& text, bool mustRead) {
    std::vector<calyra::TRegistryScriptKey> keys;
    calyra::TRegistryScriptError error;
    if (!calyra::ParseRegistryScript(text, keys, error)) {
        if (mustRead) {
            settingsfuzz::Lost("an exported script does not read");
        }
        return false;
    }
    RegDeleteTree(HKEY_CURRENT_USER, nullptr);
    if (!calyra::ImportRegistryScript(keys, kAllowed, error)) {
        if (mustRead) {
            settingsfuzz::Lost("an exported script does not import");
        }
        return false;
    }
    return true;
}

// Key names compare without regard to case, and the export spells the
// top key as asked: the snapshots compare key paths in one case.
std::vector<settingsfuzz::Entry> Content() {
    auto entries = settingsfuzz::Snapshot(HKEY_CURRENT_USER, "");
    for (auto& entry : entries) {
        for (char& c : std::get<0>(entry)) {
            c = static_cast<char>(win::Cp1252ToUpper(static_cast<unsigned char>(c)));
        }
    }
    return entries;
}

std::string Export() {
    std::string text = "Windows Registry Editor Version 5.00\r\n\r\n";
    ExportRegistryKey(HKEY_CURRENT_USER, kAllowed, text);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    settingsfuzz::ScratchHives();
    if (!ImportIntoEmptyStore(std::string(reinterpret_cast<const char*>(data), size), false)) {
        return 0;
    }
    const auto imported = Content();
    const std::string first = Export();
    ImportIntoEmptyStore(first, true);
    if (Content() != imported) {
        settingsfuzz::Lost("the exported script imports to other settings");
    }
    if (Export() != first) {
        settingsfuzz::Lost("the script exports differently the second time");
    }
    return 0;
}
