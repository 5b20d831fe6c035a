/*
 * Holds the English texts of the recording presets and hands them out by number. AddPresetStrings
 * puts them into a resource module's string table, and PresetString later reads one back through
 * the program's own module, so the texts must have been added to that module before a lookup can
 * find them. Nothing is cached here: each lookup goes to the module again.
 */
#include "app/settings/PresetStrings.h"

#include "docview/DisplaySettings.h"
#include "platform/owl/Module.h"

namespace calyra {

void AddPresetStrings(win::ResourceModule& resources) {
    // The texts are stored as they stand, formats included: an entry with %d still needs an int
    // filled in by the code that shows it.
    resources.AddStrings({
        {IDS_PRESET_MENU_HINT, "Recording Preset operations"},
        {IDS_HINT_NEW_PRESET, "Create a new recording Preset"},
        {IDS_HINT_DELETE_PRESET, "Remove a recording Preset"},
        {IDS_HINT_EDIT_PRESET, "Change a recording Preset"},
        {IDS_HINT_NEXT_PRESET, "Load the next Preset in the sequence"},
        {IDS_HINT_RESTORE_PRESETS, "Restore default recording Presets"},
        {IDS_HINT_ORDER_PRESETS, "Change the order of the Presets"},
        {IDS_EDIT_PRESET_CAPTION, "Edit a recording Preset."},
        {IDS_PRESET_NAME_UNIQUE, "The Preset name must be unique."},
        {IDS_SELECT_LABELS, "Select some labels for the muscle channels."},
        {IDS_PRESET_EDITOR_ERROR, "Preset Editor Error"},
        {IDS_ENTER_PRESET_NAME, "Enter a name for this Preset."},
        {IDS_ENTER_SAMPLE_RATE,
         "Enter the number of samples per second (Hz). The valid range is from 150  to 1000."},
        {IDS_SECONDS_RANGE, "The number of seconds to record must be between 1 and %d."},
        {IDS_SELECT_CHANNELS, "Select some channels to record."},
        {IDS_DELETE_PRESET_CAPTION, "Delete a recording Preset."},
        {IDS_TOO_MANY_CHANNELS, "You have selected too many channels."},
        {IDS_KIND_EMG, "EMG"},
        {IDS_KIND_EGN, "EGN"},
        {IDS_KIND_JVA, "JVA"},
        {IDS_KIND_ROTATIONS, "Rotations"},
        {IDS_DISPLAY_SWEEP, "Sweep"},
        {IDS_DISPLAY_XY, "X/Y"},
        {IDS_AT_HERTZ, " at %d Hertz"},
        {IDS_DISPLAY_MASTICATION_SWEEP, "Mastication Sweep"},
        {IDS_RATE_WARNING, "The sample rate should normally be set to 1000Hz. Would you like to "
                           "over-ride this setting?"},
        {IDS_ORDER_PRESETS_CAPTION, "Change Preset Order"},
        {IDS_RESTORE_PRESETS_QUESTION, "This will delete your current recording presets and "
                                       "replace them with the defaults.\n Would you "
                                       "like to continue?"},
        {IDS_RESTORE_DEFAULT_PRESETS, "Restore Default Presets"},
        {IDS_RESTORE_PRESETS_FAILED,
         "Restore failed: couldn't find .INI file in Calyra program directory."},
    });
}

std::string PresetString(UINT id) {
    const OWL::TModule* module = GetClyModule();
    // Without a module the result is an empty string, not a failure, so a caller cannot tell that
    // case from an id that has no text.
    return module ? module->LoadString(id) : std::string();
}

} // namespace calyra
