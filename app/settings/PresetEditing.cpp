// Editing one preset in the preset sheet: the record is filled from the
// preset, the sheet runs until it ends with a name no other preset of the
// list has, and an accepted record is written back.

#include "app/settings/Preset.h"
#include "app/settings/PresetEditor.h"
#include "app/settings/PresetSheetRecord.h"
#include "app/settings/PresetStrings.h"
#include "app/shell/CALYRAApp.h"
#include "platform/hw/HardwareInterface.h"
#include "platform/owl/ComboBoxData.h"
#include "platform/owl/Frame.h"
#include "platform/win/MessageBox.h"

#include <cstring>
#include <strings.h>

namespace {

// Channels the program records with when no acquisition interface answers.
constexpr int kChannelsWithoutInterface = 12;
constexpr int kMatScanLink = 2;

} // namespace

int CALYRAApp::EditPreset(TPreset& preset, bool special) {
    PresetSheetRecord record;
    OWL::TComboBoxData rateChoices;
    // The sheet offers as many channels as the interface records at once;
    // a special preset, or a program without an interface, gets the fixed
    // number.
    const int interfaceChannels = AcquisitionInterface && !special
                                      ? AcquisitionInterface->MaxChannels()
                                      : kChannelsWithoutInterface;
    FillPresetSheetRecord(preset, record, rateChoices, interfaceChannels, TScanLinkKind == kMatScanLink);
    const std::vector<ChannelList>* channelSets =
        special || JawTrackerChannelSets.empty() ? nullptr : &JawTrackerChannelSets;

    for (;;) {
        TPresetEditor editor(GetMainWindow(), record, HelpFile, channelSets, this);
        const int result = editor.Execute();
        if (result != IDOK) {
            return result;
        }
        bool unique = true;
        if (PresetList) {
            for (const std::shared_ptr<TPreset>& other : *PresetList) {
                if (other->GetId() != preset.GetId() &&
                    strcasecmp(other->GetName().c_str(),
                               std::string(record.Name, strnlen(record.Name, 16)).c_str()) == 0) {
                    unique = false;
                    break;
                }
            }
        }
        if (unique) {
            break;
        }
        OWL::TWindow* main = GetMainWindow();
        MessageBox(main ? main->GetHandle() : nullptr,
                   calyra::PresetString(calyra::IDS_PRESET_NAME_UNIQUE).c_str(),
                   calyra::PresetString(calyra::IDS_PRESET_EDITOR_ERROR).c_str(), MB_OK);
    }
    StorePresetSheetRecord(record, preset);
    return IDOK;
}
