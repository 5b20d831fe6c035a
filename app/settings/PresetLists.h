#pragma once

// Look-ups in the stored preset lists.

#include <string>

// The bounds of the stored "MaxPresets": a list holds at most that many
// presets, however large its stored count is.
inline constexpr int kMinPresets = 16;
inline constexpr int kMostPresets = 30;

// True when one of the sections `sectionPrefix`1 to `sectionPrefix`<count>
// of the settings key RegistryRootKey\<iniFileName> carries the "Name"
// `name` (compared exactly).
bool FindRegistryPreset(const std::string& iniFileName, const std::string& name,
                        const char* sectionPrefix, int count);

// Command ids of the special presets that record together with the T-Scan
// and the MatScan program.
constexpr int kTScanPresetId = 202;
constexpr int kMatScanPresetId = 207;

// The fixed store section of a special preset's command id (the EMG
// activity, bite registration, animation, T-Scan and MatScan presets);
// empty for any other id.
std::string SpecialPresetSection(int id);
