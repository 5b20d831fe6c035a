// The preset commands of the application: the preset bar and the entries
// of the "&Presets" menu, choosing a preset, and creating, editing,
// deleting, ordering, restoring and selecting presets.

#include "app/settings/Preset.h"
#include "app/settings/PresetBar.h"
#include "app/settings/PresetLists.h"
#include "app/settings/PresetStrings.h"
#include "app/shell/CALYRAApp.h"
#include "app/shell/ClyButton.h"
#include "app/shell/ListDialogs.h"
#include "platform/owl/DecoratedFrame.h"
#include "platform/owl/Frame.h"
#include "platform/owl/Harbor.h"
#include "platform/owl/Menu.h"
#include "platform/vcl/IniFiles.h"
#include "platform/win/MessageBox.h"

#include <algorithm>
#include <filesystem>

namespace {

constexpr int kRecordMode = 1;
constexpr int kPresetMenu = 1; // the "&Presets" popup of the record mode's menu bar
constexpr int kLargeFontHeight = 25;
constexpr int kSmallFontHeight = 20;
// Command ids of modes that the menu entries leave out.
constexpr int kFirstModeId = 95;
constexpr int kLastModeId = 99;

bool IsModeId(int id) {
    return id >= kFirstModeId && id <= kLastModeId;
}

// The menu bar of a frame (null when it has none).
HMENU MenuBarOf(OWL::TWindow* window) {
    auto* frame = dynamic_cast<OWL::TFrameWindow*>(window);
    return frame && frame->GetMenuDescr() ? frame->GetMenuDescr()->GetHandle() : nullptr;
}

// "&1 Name" to "&9 Name", "&0 Name", then the name alone.
std::string EntryText(int number, const std::string& name) {
    return number <= 10 ? "&" + std::to_string(number % 10) + " " + name : name;
}

// A list dialog hands back at most this many characters of an item.
constexpr std::size_t kListedNameLength = 15;

std::string ListedName(const std::string& text) {
    return text.substr(0, kListedNameLength);
}

// The "&Presets" menu's own commands: Create, Edit, Delete, Change Order
// and, in ZQV mode, Filter Realtime EMG. Every other item is a preset's
// entry.
constexpr UINT kPresetMenuCommands[] = {101, 113, 102, 136, 243};

bool IsPresetEntry(UINT id) {
    return std::find(std::begin(kPresetMenuCommands), std::end(kPresetMenuCommands), id) ==
           std::end(kPresetMenuCommands);
}

// Removes every preset entry from the menu: after the list was read again
// the presets carry new command ids, so entries are not found by the ids
// of the presets now in memory.
void RemovePresetEntries(HMENU presetMenu) {
    for (int i = ::GetMenuItemCount(presetMenu) - 1; i >= 0; --i) {
        if (IsPresetEntry(::GetMenuItemID(presetMenu, i))) {
            ::DeleteMenu(presetMenu, static_cast<UINT>(i), MF_BYPOSITION);
        }
    }
}

bool HoldsPresetEntries(HMENU presetMenu) {
    for (int i = 0; i < ::GetMenuItemCount(presetMenu); ++i) {
        if (IsPresetEntry(::GetMenuItemID(presetMenu, i))) {
            return true;
        }
    }
    return false;
}

// Every entry is created enabled: the T-Scan and MatScan presets' commands
// are greyed by their own enablers while their program is not installed.
void AppendPresetEntry(HMENU presetMenu, const TPreset& preset, int number) {
    ::AppendMenu(presetMenu, MF_STRING, static_cast<UINT_PTR>(preset.GetId()),
                 EntryText(number, preset.GetName()).c_str());
}

} // namespace

// The first ordered preset named exactly `name`, or null.
TPreset* CALYRAApp::FindOrderedPreset(const std::string& name) const {
    const auto found =
        std::find_if(OrderedPresets.begin(), OrderedPresets.end(),
                     [&name](const TPreset* preset) { return preset->GetName() == name; });
    return found == OrderedPresets.end() ? nullptr : *found;
}

void CALYRAApp::CreatePresetBar(OWL::TFrameWindow* frame) {
    if (Mode != kRecordMode || !frame) {
        return;
    }
    HMENU menuBar = MenuBarOf(frame);
    HMENU presetMenu = menuBar ? ::GetSubMenu(menuBar, kPresetMenu) : nullptr;

    if (PresetBar) {
        PresetBar->Destroy();
        delete PresetBar;
        PresetBar = nullptr;
    }
    if (presetMenu) {
        RemovePresetEntries(presetMenu);
    }

    PresetBar =
        new TPresetBar(frame, GetMainWindow(), LargeIcons ? kLargeFontHeight : kSmallFontHeight);
    int number = 0;
    for (TPreset* preset : OrderedPresets) {
        if (!preset->IsEnabled()) {
            continue;
        }
        if (static_cast<int>(PresetBar->GetButtons().size()) < TPresetBar::MaxButtons) {
            auto* button = new TClyButton(PresetBar, preset->GetId(), preset->GetName().c_str(), 0,
                                          0, 100, 20);
            PresetBar->AddButton(new TPresetButton(*button, preset));
        }
        if (presetMenu) {
            AppendPresetEntry(presetMenu, *preset, ++number);
        }
    }

    if (Harbor && &Harbor->GetFrame() == frame) {
        Harbor->Insert(*PresetBar, OWL::alTop);
    } else if (auto* decorated = dynamic_cast<OWL::TDecoratedMDIFrame*>(frame)) {
        decorated->Insert(*PresetBar, OWL::TDecoratedMDIFrame::Top);
    }
}

void CALYRAApp::PreProcessMenu(HMENU menuBar) {
    if (Mode != kRecordMode || !menuBar) {
        return;
    }
    // Only a menu without entries gets them: the fixed part of the menu is
    // one item shorter outside ZQV mode, so its length cannot tell.
    HMENU presetMenu = ::GetSubMenu(menuBar, kPresetMenu);
    if (!presetMenu || HoldsPresetEntries(presetMenu)) {
        return;
    }
    int number = 0;
    for (const TPreset* preset : OrderedPresets) {
        if (!preset->IsEnabled() || IsModeId(preset->GetId())) {
            continue;
        }
        AppendPresetEntry(presetMenu, *preset, ++number);
    }
}

void CALYRAApp::RebuildPresetMenus() {
    auto* frame = dynamic_cast<OWL::TFrameWindow*>(GetMainWindow());
    CreatePresetBar(frame);
    PreProcessMenu(MenuBarOf(frame));
}

void CALYRAApp::StoreAndRebuildPresets(bool saveInDemoMode) {
    if (saveInDemoMode || !DemoMode || ZQVMode) {
        SavePresets(PresetListKind);
        LoadPresets();
    }
    RebuildPresetMenus();
}

TPreset* CALYRAApp::ChoosePreset(const char* caption) {
    if (OrderedPresets.empty()) {
        return nullptr;
    }
    if (OrderedPresets.size() == 1) {
        return OrderedPresets.front();
    }
    OWL::TListBoxData names;
    for (const TPreset* preset : OrderedPresets) {
        if (preset->IsEnabled() && !IsModeId(preset->GetId())) {
            names.AddString(preset->GetName().c_str());
        }
    }
    if (names.GetStrings().empty()) {
        return nullptr;
    }
    TChoiceDialog dialog(GetMainWindow(), TChoiceDialog::kDialogId, caption, names, false, this);
    if (dialog.Execute() != IDOK) {
        return nullptr;
    }
    return FindOrderedPreset(ListedName(names.GetSelString()));
}

void CALYRAApp::CmOrderPresets() {
    OWL::TListBoxData names;
    for (const TPreset* preset : OrderedPresets) {
        if (preset->IsEnabled()) {
            names.AddString(preset->GetName().c_str());
        }
    }
    TOrderDialog dialog(GetMainWindow(), TOrderDialog::kDialogId,
                        calyra::PresetString(calyra::IDS_ORDER_PRESETS_CAPTION).c_str(), names,
                        this);
    if (dialog.Execute() != IDOK) {
        return;
    }
    const std::vector<std::string>& ordered = names.GetStrings();
    for (std::size_t j = 0; j < ordered.size(); ++j) {
        if (TPreset* preset = FindOrderedPreset(ListedName(ordered[j]))) {
            preset->SetOrder(static_cast<int>(j) + 1);
        }
    }
    std::stable_sort(
        OrderedPresets.begin(), OrderedPresets.end(),
        [](const TPreset* a, const TPreset* b) { return a->GetOrder() < b->GetOrder(); });
    if (!DemoMode) {
        SavePresets(PresetListKind);
        LoadPresets();
    }
    RebuildPresetMenus();
}

void CALYRAApp::CmNewPreset() {
    if (!PresetList) {
        PresetList = std::make_unique<std::vector<std::shared_ptr<TPreset>>>();
    }
    if (static_cast<int>(PresetList->size()) >= MaxPresets) {
        return;
    }
    auto preset = std::make_shared<TPreset>(151 + static_cast<int>(PresetList->size()), "");
    if (EditPreset(*preset, false) != IDOK) {
        return;
    }
    preset->SetEnabled(true);
    preset->SetModified(true);
    PresetList->push_back(preset);
    StoreAndRebuildPresets(false);
}

void CALYRAApp::CmEditPreset() {
    TPreset* preset = ChoosePreset(calyra::PresetString(calyra::IDS_EDIT_PRESET_CAPTION).c_str());
    if (!preset || EditPreset(*preset, false) != IDOK) {
        return;
    }
    if (!DemoMode || ZQVMode) {
        try {
            VCL::TRegistryIniFile store(SettingsKey, KEY_ALL_ACCESS);
            // A built-in special preset has no section yet: it goes into its
            // fixed one rather than onto the settings key itself.
            const std::string section = preset->GetSection().empty()
                                            ? SpecialPresetSection(preset->GetId())
                                            : preset->GetSection();
            if (!section.empty()) {
                preset->Write(store, section.c_str());
            }
        } catch (const std::exception&) {
            // The preset in memory keeps the edit.
        }
    }
    RebuildPresetMenus();
}

void CALYRAApp::CmDeletePreset() {
    TPreset* preset = ChoosePreset(calyra::PresetString(calyra::IDS_DELETE_PRESET_CAPTION).c_str());
    if (!preset) {
        return;
    }
    if (HMENU menuBar = MenuBarOf(GetMainWindow())) {
        if (HMENU presetMenu = ::GetSubMenu(menuBar, kPresetMenu)) {
            ::DeleteMenu(presetMenu, static_cast<UINT>(preset->GetId()), MF_BYCOMMAND);
        }
    }
    const std::string name = preset->GetName();
    if (PresetList) {
        const auto found = std::find_if(
            PresetList->begin(), PresetList->end(),
            [&name](const std::shared_ptr<TPreset>& p) { return p->GetName() == name; });
        if (found != PresetList->end()) {
            // The bar's buttons refer to the preset: they go first.
            OrderedPresets.erase(
                std::remove(OrderedPresets.begin(), OrderedPresets.end(), found->get()),
                OrderedPresets.end());
            PresetList->erase(found);
        }
        for (const std::shared_ptr<TPreset>& remaining : *PresetList) {
            remaining->SetModified(true);
        }
    }
    StoreAndRebuildPresets(false);
}

void CALYRAApp::CmRestorePresets() {
    const std::string iniFile = ProgramFolder + "/" + IniFileName;
    std::error_code error;
    if (!std::filesystem::is_regular_file(iniFile, error)) {
        return;
    }
    OWL::TWindow* main = GetMainWindow();
    MessageBeep(MB_ICONQUESTION);
    const int answer =
        MessageBox(main ? main->GetHandle() : nullptr,
                   calyra::PresetString(calyra::IDS_RESTORE_PRESETS_QUESTION).c_str(),
                   calyra::PresetString(calyra::IDS_RESTORE_DEFAULT_PRESETS).c_str(),
                   MB_YESNO | MB_ICONQUESTION);
    if (answer != IDYES) {
        return;
    }
    LoadPresets(iniFile.c_str());
    for (const std::shared_ptr<TPreset>& preset : *PresetList) {
        preset->SetModified(true);
    }
    SavePresets(PresetListKind);
    // The list is new: the bar and the menu entries must not keep the old presets.
    RebuildPresetMenus();
}

void CALYRAApp::CmSelectPreset(UINT id) {
    if (Mode != kRecordMode) {
        return;
    }
    for (TPreset* preset : OrderedPresets) {
        if (preset->IsEnabled() && static_cast<UINT>(preset->GetId()) == id) {
            if (OWL::TWindow* main = GetMainWindow()) {
                main->PostMessage(calyra::kMsgPresetChosen, id, reinterpret_cast<LPARAM>(preset));
            }
            return;
        }
    }
}
