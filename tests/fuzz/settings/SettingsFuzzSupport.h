#pragma once

// What the settings fuzz targets share: their scratch hives and a snapshot
// of a registry tree to compare.

#include "platform/win/Registry.h"

#include <string>
#include <tuple>
#include <vector>

namespace settingsfuzz {

// Points the user and machine hives into a scratch folder of the process
// (once) and returns that folder.
const std::string& ScratchHives();

// Every key below `root`\`path` (path "" is the root) with its values, in
// enumeration order: (key path, is the key itself, value name, type, data).
using Entry = std::tuple<std::string, bool, std::string, DWORD, std::vector<BYTE>>;
std::vector<Entry> Snapshot(HKEY root, const std::string& path);

// Aborts with `what` on standard error: a round trip lost something.
[[noreturn]] void Lost(const char* what);

} // namespace settingsfuzz
