// The preset lists of the settings store: reading a list (replacing the one
// held), writing it back, reloading it, and merging the presets an update
// delivers.
//
// Layout in the store: section "CALYRA" holds "MaxPresets", "NumPresets"
// (list 0) and "NumPresetsM" (list 1); preset n of list 0 is section
// "Preset<n>", of list 1 "PresetM<n>"; the five special presets have fixed
// sections. A preset of section n gets command id 150 + n.

#include "app/settings/PresetLists.h"

#include "app/settings/Preset.h"
#include "app/shell/CALYRAApp.h"
#include "platform/vcl/IniFiles.h"
#include "platform/win/Registry.h"
#include "shared/RegistryPaths.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace {

constexpr const char* kProgramSection = "CALYRA";
// Serves as the default when "Name" is read, so a missing section and one that holds this text
// look the same.
constexpr const char* kNoPreset = "***";
constexpr int kFirstPresetId = 150;
// Sections after a saved list are erased up to this number.
constexpr int kLastErasedSection = 29;

// These ids are the case labels of SpecialPresetSection, so the five must stay distinct.
constexpr int kEMGActivityId = 23562;
constexpr int kBiteRegistrationId = 23569;
constexpr int kAnimationId = 23594;
constexpr int kTScanId = kTScanPresetId;
constexpr int kMatScanId = kMatScanPresetId;

struct TListNames {
    const char* CountKey;
    const char* SectionPrefix;
};

// Any value other than 1 selects the names of list 0.
TListNames ListNames(int list) {
    return list == 1 ? TListNames{"NumPresetsM", "PresetM"} : TListNames{"NumPresets", "Preset"};
}

std::string SectionName(const TListNames& names, int n) {
    return names.SectionPrefix + std::to_string(n);
}

bool NamesAPreset(const std::string& name) {
    return !name.empty() && name != kNoPreset;
}

// A usable preset read from `section`, or null when the section names no
// preset or is not usable.
std::unique_ptr<TPreset> ReadSpecial(VCL::TCustomIniFile& store, const char* section, int id,
                                     bool& named) {
    // `named` is set apart from the result so that a caller can tell a section without a preset
    // from one that names a preset but cannot be read. readLinked in ReadPresets depends on this
    // difference.
    const std::string name = store.ReadString(section, "Name", kNoPreset);
    named = NamesAPreset(name);
    if (!named) {
        return nullptr;
    }
    auto preset = std::make_unique<TPreset>(id, name.c_str());
    // The move is written out because a conditional expression does not move a local variable by
    // itself.
    return preset->Read(store, section) ? std::move(preset) : nullptr;
}

// The built-in presets of the modes the store holds no section for: four
// muscle channels (A and B pairs), wrap off, enabled.
std::unique_ptr<TPreset>
BuiltInMusclePreset(int id, const char* name, int length, const char* prompt, int gain,
                    int magnification,
                    std::initializer_list<std::pair<int, const char*>> channels) {
    auto preset = std::make_unique<TPreset>(id, name);
    int slot = 0;
    // The position in the list gives the slot and the first value of the pair the channel number:
    // {4, "TA-R"} in first place puts channel 4 into slot 0. The number of slots filled follows
    // the list, which is eight for MatScan.
    for (const auto& [number, label] : channels) {
        preset->SetChannel(slot++, ChannelRecord(number, gain, magnification, label));
    }
    preset->SetSampleLength(length);
    preset->SetSampleRate(1000);
    preset->SetDisplayType('B');
    preset->SetPrompt(prompt);
    preset->SetMusclesA(true);
    preset->SetMusclesB(true);
    preset->SetWrap(false);
    preset->SetEnabled(true);
    preset->UpdateDescription();
    return preset;
}

std::unique_ptr<TPreset> DefaultEMGActivityPreset() {
    auto preset = BuiltInMusclePreset(kEMGActivityId, "EMG Activity", 1000, "", 48, 10,
                                      {{4, "TA-R"}, {7, "TA-L"}, {5, "MM-R"}, {6, "MM-L"}});
    preset->SetModified(true);
    return preset;
}

std::unique_ptr<TPreset> DefaultTScanPreset() {
    return BuiltInMusclePreset(kTScanId, "T-Scan", 40000, "Bite on T-Scan sensor", 0, 1,
                               {{4, "TA-R"}, {7, "TA-L"}, {5, "MM-R"}, {6, "MM-L"}});
}

std::unique_ptr<TPreset> DefaultMatScanPreset() {
    return BuiltInMusclePreset(kMatScanId, "MatScan", 30000, "Stand on MatScan sensor", 0, 1,
                               {{4, "M1-R"},
                                {7, "M1-L"},
                                {5, "M2-R"},
                                {6, "M2-L"},
                                {8, "M3-R"},
                                {11, "M3-L"},
                                {9, "M4-R"},
                                {10, "M4-L"}});
}

// The value "Name" of `subKey` below `root` (empty when it cannot be read).
std::string RegistryName(HKEY root, const std::string& subKey) {
    HKEY key = nullptr;
    if (RegOpenKeyEx(root, subKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return {};
    }
    // The last byte is kept out of `size` and stays zero, since a registry string need not end
    // with one. A value that does not fit makes the query fail and reads as an empty name.
    char buffer[1024] = {};
    DWORD size = sizeof buffer - 1;
    DWORD type = REG_NONE;
    const LONG result =
        RegQueryValueEx(key, "Name", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || type != REG_SZ) {
        return {};
    }
    // The stored size normally counts the closing zero: "Abc" has size 4, and strnlen cuts it back
    // to 3 characters.
    return std::string(buffer, strnlen(buffer, size));
}

// A missing value, a wrong type and a value too large for a DWORD all give 0, the same as a stored
// zero.
DWORD ReadCount(HKEY programSection, const char* name) {
    DWORD value = 0;
    DWORD size = sizeof value;
    DWORD type = REG_NONE;
    if (RegQueryValueEx(programSection, name, nullptr, &type, reinterpret_cast<BYTE*>(&value),
                        &size) != ERROR_SUCCESS ||
        type != REG_DWORD) {
        return 0;
    }
    return value;
}

// Copies the values of the preset key `from` into the new key `to` (both
// below HKEY_CURRENT_USER). A preset section is flat: values only.
bool CopyPresetValues(const std::string& from, const std::string& to) {
    HKEY source = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, from.c_str(), 0, KEY_READ, &source) != ERROR_SUCCESS) {
        return false;
    }
    HKEY target = nullptr;
    // This call also opens a key that already exists; values there under other names would remain
    // beside the copied ones.
    if (RegCreateKeyEx(HKEY_CURRENT_USER, to.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                       KEY_ALL_ACCESS, nullptr, &target, nullptr) != ERROR_SUCCESS) {
        RegCloseKey(source);
        return false;
    }
    bool copied = true;
    std::vector<BYTE> data(4096);
    for (DWORD index = 0;; ++index) {
        char name[kMaxRegistryKeyName + 1] = {};
        DWORD nameSize = sizeof name;
        DWORD dataSize = static_cast<DWORD>(data.size());
        DWORD type = REG_NONE;
        LONG result =
            RegEnumValue(source, index, name, &nameSize, nullptr, &type, data.data(), &dataSize);
        // The failed call has put the needed size into dataSize and may have changed nameSize, so
        // the buffer grows and the name size is set again before the same index is read once more.
        if (result == ERROR_MORE_DATA) {
            data.resize(dataSize);
            nameSize = sizeof name;
            result = RegEnumValue(source, index, name, &nameSize, nullptr, &type, data.data(),
                                  &dataSize);
        }
        if (result == ERROR_NO_MORE_ITEMS) {
            break;
        }
        // The first value that cannot be read or written ends the copy with false, and
        // MergeNewPresets then does not count the section.
        if (result != ERROR_SUCCESS ||
            RegSetValueEx(target, name, 0, type, data.data(), dataSize) != ERROR_SUCCESS) {
            copied = false;
            break;
        }
    }
    RegCloseKey(target);
    RegCloseKey(source);
    return copied;
}

} // namespace

// ReadPresets and SavePresets spell out the same section names, so a change here has to be made
// there too. Ids of numbered presets give an empty string.
std::string SpecialPresetSection(int id) {
    switch (id) {
    case kEMGActivityId:
        return "EMGActivityPreset";
    case kBiteRegistrationId:
        return "Bite Registration";
    case kAnimationId:
        return "AnimationPreset";
    case kTScanId:
        return "T-Scan";
    case kMatScanId:
        return "Mat-Scan";
    default:
        return {};
    }
}

// Looks through sections 1 to `count` and skips gaps in the numbering. The comparison is exact, so
// "Rest" and "REST" are different names here, while FindPreset treats them as equal. A count of 0
// finds nothing.
bool FindRegistryPreset(const std::string& iniFileName, const std::string& name,
                        const char* sectionPrefix, int count) {
    const std::string settingsKey = RegistryRootKey + "\\" + iniFileName;
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, settingsKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return false;
    }
    // The key was opened just to see whether it exists; the loop builds full paths from
    // HKEY_CURRENT_USER.
    RegCloseKey(key);
    for (int n = 1; n <= count; ++n) {
        const std::string section = settingsKey + "\\" + sectionPrefix + std::to_string(n);
        HKEY sub = nullptr;
        if (RegOpenKeyEx(HKEY_CURRENT_USER, section.c_str(), 0, KEY_READ, &sub) != ERROR_SUCCESS) {
            continue;
        }
        RegCloseKey(sub);
        if (RegistryName(HKEY_CURRENT_USER, section) == name) {
            return true;
        }
    }
    return false;
}

// Rebuilds PresetList from the numbered sections, then refreshes the special presets, and finally
// sorts and renumbers OrderedPresets. OrderedPresets owns nothing: its pointers refer to presets
// held by PresetList and by the special preset members.
void CALYRAApp::ReadPresets(VCL::TCustomIniFile& store, int list) {
    const TListNames names = ListNames(list);
    // The current MaxPresets is the default, so a store without the value keeps the limit already
    // in force, within the two bounds.
    MaxPresets = std::clamp(store.ReadInteger(kProgramSection, "MaxPresets", MaxPresets),
                            kMinPresets, kMostPresets);

    PresetList = std::make_unique<std::vector<std::shared_ptr<TPreset>>>();
    PresetList->reserve(static_cast<std::size_t>(MaxPresets));
    // The old pointers refer to presets of the list just replaced and must not be used any more.
    OrderedPresets.clear();

    int count = store.ReadInteger(kProgramSection, names.CountKey, MaxPresets);
    if (count > MaxPresets) {
        count = MaxPresets;
    }
    // A stored 0 is not taken as an empty list. Every number up to kMostPresets is tried, and
    // sections without a preset drop out in the loop.
    if (count == 0) {
        count = kMostPresets;
    }
    for (int n = 1; n <= count; ++n) {
        const std::string section = SectionName(names, n);
        const std::string name = store.ReadString(section, "Name", kNoPreset);
        if (!NamesAPreset(name)) {
            continue;
        }
        // The id follows the section number, not the place in the list: with sections 1 and 3
        // filled, the ids are 151 and 153. SavePresets numbers by place, so the second one is
        // written to section 2.
        auto preset = std::make_shared<TPreset>(kFirstPresetId + n, name.c_str());
        if (!preset->Read(store, section)) {
            continue;
        }
        // Order 0 means that none was stored; the section number takes its place.
        if (preset->GetOrder() == 0) {
            preset->SetOrder(n);
        }
        PresetList->push_back(preset);
        OrderedPresets.push_back(preset.get());
    }

    bool named = false;
    // This preset is replaced on every read, by the stored one or by the default. It is not added
    // to OrderedPresets, so FindPreset does not find it.
    if (auto read = ReadSpecial(store, "EMGActivityPreset", kEMGActivityId, named)) {
        EMGActivityPreset = std::move(read);
    } else {
        EMGActivityPreset = DefaultEMGActivityPreset();
    }

    // A preset held from an earlier read stays when the store has no usable one. Its pointer is
    // added after the replacement, since moving a new preset in destroys the old one.
    const auto readHeld = [&](const char* section, int id, std::unique_ptr<TPreset>& held) {
        if (auto read = ReadSpecial(store, section, id, named)) {
            held = std::move(read);
        }
        if (held) {
            OrderedPresets.push_back(held.get());
        }
    };
    readHeld("Bite Registration", kBiteRegistrationId, BiteRegistrationPreset);
    readHeld("AnimationPreset", kAnimationId, AnimationPreset);

    // There are three outcomes: a usable section replaces the held preset, a section without a
    // name brings in the built-in one, and a named but unreadable section leaves the held one as
    // it is.
    const auto readLinked = [&](const char* section, int id, std::unique_ptr<TPreset>& held,
                                std::unique_ptr<TPreset> (*builtIn)()) {
        if (auto read = ReadSpecial(store, section, id, named)) {
            held = std::move(read);
        } else if (!named) {
            held = builtIn();
        }
        if (held) {
            OrderedPresets.push_back(held.get());
            // The size already includes this preset, so with 12 entries before it, it gets order
            // 13.
            if (held->GetOrder() == 0) {
                held->SetOrder(static_cast<int>(OrderedPresets.size()));
            }
        }
    };
    readLinked("T-Scan", kTScanId, TScanPreset, &DefaultTScanPreset);
    readLinked("Mat-Scan", kMatScanId, MatScanPreset, &DefaultMatScanPreset);

    // The sort is stable, so presets with equal order stay in the sequence in which they were
    // added. Renumbering then closes gaps and ties: orders 1, 3, 3, 7 become 1, 2, 3, 4.
    std::stable_sort(
        OrderedPresets.begin(), OrderedPresets.end(),
        [](const TPreset* a, const TPreset* b) { return a->GetOrder() < b->GetOrder(); });
    int order = 1;
    for (TPreset* preset : OrderedPresets) {
        preset->SetOrder(order++);
    }
}

void CALYRAApp::SavePresets(int list) {
    // An empty list leaves the store untouched, so its sections are not erased. Demo mode saves
    // nothing either, unless ZQVMode is set as well.
    if (!PresetList || PresetList->empty() || (DemoMode && !ZQVMode)) {
        return;
    }
    const TListNames names = ListNames(list);
    VCL::TRegistryIniFile store(SettingsKey, KEY_ALL_ACCESS);
    store.WriteInteger(kProgramSection, "MaxPresets", MaxPresets);
    store.WriteInteger(kProgramSection, names.CountKey, static_cast<int>(PresetList->size()));
    int n = 1;
    // n also advances past a disabled preset, so section numbers keep step with places in the list
    // and with the count written above. The section of a disabled preset is neither written nor
    // erased.
    for (const std::shared_ptr<TPreset>& preset : *PresetList) {
        if (preset->IsEnabled()) {
            preset->Write(store, SectionName(names, n).c_str());
        }
        ++n;
    }
    // n now stands one past the last preset: after 10 presets, sections 11 to 29 are erased. With
    // 29 or more presets the loop does nothing.
    for (; n <= kLastErasedSection; ++n) {
        store.EraseSection(SectionName(names, n));
    }
    const std::pair<const char*, TPreset*> specials[] = {
        {"EMGActivityPreset", EMGActivityPreset.get()},
        {"Bite Registration", BiteRegistrationPreset.get()},
        {"AnimationPreset", AnimationPreset.get()},
        {"T-Scan", TScanPreset.get()},
        {"Mat-Scan", MatScanPreset.get()},
    };
    for (const auto& [section, preset] : specials) {
        if (preset && preset->IsEnabled()) {
            preset->Write(store, section);
        }
    }
}

// A null path selects the registry, opened for reading only. The list read is the one
// PresetListKind names.
void CALYRAApp::LoadPresets(const char* iniPath) {
    std::unique_ptr<VCL::TCustomIniFile> store;
    if (iniPath) {
        store = std::make_unique<VCL::TIniFile>(iniPath);
    } else {
        store = std::make_unique<VCL::TRegistryIniFile>(SettingsKey, KEY_READ);
    }
    ReadPresets(*store, PresetListKind);
    if (!ZQVMode) {
        return;
    }
    TPreset* ultimate = FindPreset("ULTIMATE SCAN");
    // An empty first label is the sign that the labels have not been filled yet; if it has text,
    // none of them is changed.
    if (ultimate && ultimate->GetLabel(0).empty()) {
        for (int n = 1; n <= TPreset::LabelCount; ++n) {
            // Keys count from 1 and labels from 0, so "L1" goes to label 0. A missing key gives an
            // empty label.
            ultimate->SetLabel(n - 1,
                               store->ReadString("Section Labels", "L" + std::to_string(n), ""));
        }
        ultimate->SetModified(true);
    }
}

// Works on the registry alone: PresetList is not touched, so merged presets appear with the next
// read of the settings.
void CALYRAApp::MergeNewPresets() {
    const std::string programSection = SettingsKey + "\\" + kProgramSection;
    DWORD counts[2] = {0, 0};
    HKEY section = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, programSection.c_str(), 0, KEY_READ, &section) ==
        ERROR_SUCCESS) {
        counts[0] = ReadCount(section, "NumPresets");
        counts[1] = ReadCount(section, "NumPresetsM");
        RegCloseKey(section);
    }

    const std::string newPresets = RegistryRootKey + "\\NewPresets";
    HKEY delivered = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, newPresets.c_str(), 0, KEY_READ, &delivered) !=
        ERROR_SUCCESS) {
        return;
    }
    // The names are gathered before anything is copied, because deleting subkeys during the
    // enumeration would shift the indexes.
    std::vector<std::string> subKeys;
    for (DWORD index = 0;; ++index) {
        char name[kMaxRegistryKeyName + 1] = {};
        DWORD size = sizeof name;
        if (RegEnumKeyEx(delivered, index, name, &size, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS) {
            break;
        }
        subKeys.emplace_back(name);
    }
    RegCloseKey(delivered);

    bool copiedAny = false;
    for (const std::string& subKey : subKeys) {
        if (subKey.compare(0, 6, "Preset") != 0) {
            continue;
        }
        // "PresetM3" also begins with "Preset", so the longer prefix decides the list.
        const int list = subKey.compare(0, 7, "PresetM") == 0 ? 1 : 0;
        const TListNames names = ListNames(list);
        const std::string from = newPresets + "\\" + subKey;
        const std::string name = RegistryName(HKEY_CURRENT_USER, from);
        if (name.empty()) {
            continue;
        }
        // A reference, so that a copied preset counts for the next one. With count 7 the copy goes
        // to section 8; the next search then covers section 8 too, and a name delivered twice is
        // copied once.
        DWORD& count = counts[list];
        if (FindRegistryPreset(IniFileName, name, names.SectionPrefix, static_cast<int>(count))) {
            continue;
        }
        const std::string to = SettingsKey + "\\" + SectionName(names, static_cast<int>(count) + 1);
        if (CopyPresetValues(from, to)) {
            ++count;
            copiedAny = true;
            RegDeleteTree(HKEY_CURRENT_USER, from.c_str());
        }
    }
    RegDeleteTree(HKEY_CURRENT_USER, newPresets.c_str());

    // The counts are written after the sections they cover exist. Both are stored, even if just
    // one list has grown.
    if (copiedAny) {
        HKEY program = nullptr;
        if (RegCreateKeyEx(HKEY_CURRENT_USER, programSection.c_str(), 0, nullptr,
                           REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &program,
                           nullptr) == ERROR_SUCCESS) {
            RegSetValueEx(program, "NumPresets", 0, REG_DWORD,
                          reinterpret_cast<const BYTE*>(&counts[0]), sizeof counts[0]);
            RegSetValueEx(program, "NumPresetsM", 0, REG_DWORD,
                          reinterpret_cast<const BYTE*>(&counts[1]), sizeof counts[1]);
            RegCloseKey(program);
        }
    }
}

// Ignores case and returns the first match in OrderedPresets. The pointer is not owned by the
// caller and may be invalid after the next ReadPresets.
TPreset* CALYRAApp::FindPreset(const std::string& name) const {
    for (TPreset* preset : OrderedPresets) {
        if (strcasecmp(preset->GetName().c_str(), name.c_str()) == 0) {
            return preset;
        }
    }
    return nullptr;
}

void CALYRAApp::ImportFactoryPresets(VCL::TCustomIniFile& factory) {
    // Each list has to be saved before the next is read, because ReadPresets replaces PresetList.
    // After the loop PresetList holds list 1, whatever PresetListKind says.
    for (int list = 0; list <= 1; ++list) {
        ReadPresets(factory, list);
        for (const std::shared_ptr<TPreset>& preset : *PresetList) {
            preset->SetModified(true);
        }
        try {
            SavePresets(list);
        } catch (const std::exception&) {
            // The settings key could not be written: the start goes on
            // with the presets read.
        }
    }
}
