#pragma once

// The texts of the recording presets in the program's string table: the
// parts of a preset's description, the preset editor's messages and the
// captions of the preset commands. The application object adds them to its
// module at start-up; PresetString loads one from the program's module.

#include "platform/win/Resources.h"
#include "platform/win/WinTypes.h"

#include <string>

namespace calyra {

// Description of a preset.
constexpr UINT IDS_KIND_EMG = 1071;                  // "EMG"
constexpr UINT IDS_KIND_EGN = 1072;                  // "EGN"
constexpr UINT IDS_KIND_JVA = 1073;                  // "JVA"
constexpr UINT IDS_KIND_ROTATIONS = 1075;            // "Rotations"
constexpr UINT IDS_DISPLAY_SWEEP = 1076;             // "Sweep"
constexpr UINT IDS_DISPLAY_XY = 1077;                // "X/Y"
constexpr UINT IDS_AT_HERTZ = 1079;                  // " at %d Hertz"
constexpr UINT IDS_DISPLAY_MASTICATION_SWEEP = 1192; // "Mastication Sweep"
constexpr UINT IDS_DISPLAY_MASTICATION_XY = 1193;    // empty

// Preset commands and the editor.
constexpr UINT IDS_EDIT_PRESET_CAPTION = 1012;   // "Edit a recording Preset."
constexpr UINT IDS_PRESET_NAME_UNIQUE = 1018;    // "The Preset name must be unique."
constexpr UINT IDS_SELECT_LABELS = 1019;         // "Select some labels for the muscle channels."
constexpr UINT IDS_PRESET_EDITOR_ERROR = 1020;   // "Preset Editor Error"
constexpr UINT IDS_ENTER_PRESET_NAME = 1021;     // "Enter a name for this Preset."
constexpr UINT IDS_ENTER_SAMPLE_RATE = 1022;     // "Enter the number of samples per second ..."
constexpr UINT IDS_SECONDS_RANGE = 1023;         // "The number of seconds to record must be ..."
constexpr UINT IDS_SELECT_CHANNELS = 1024;       // "Select some channels to record."
constexpr UINT IDS_DELETE_PRESET_CAPTION = 1028; // "Delete a recording Preset."
constexpr UINT IDS_TOO_MANY_CHANNELS = 1036;     // "You have selected too many channels."
constexpr UINT IDS_RATE_WARNING = 1157;          // "The sample rate should normally be ..."
constexpr UINT IDS_ORDER_PRESETS_CAPTION = 1220; // "Change Preset Order"
constexpr UINT IDS_RESTORE_PRESETS_QUESTION =
    1223; // "This will delete your current recording presets ..."
constexpr UINT IDS_RESTORE_DEFAULT_PRESETS = 1224; // "Restore Default Presets"
constexpr UINT IDS_RESTORE_PRESETS_FAILED = 1225;  // "Restore failed: couldn't find .INI file ..."
constexpr UINT IDS_PRESET_MENU_HINT = 100;         // "Recording Preset operations"

// Status hints of the preset commands.
constexpr UINT IDS_HINT_NEW_PRESET = 101;
constexpr UINT IDS_HINT_DELETE_PRESET = 102;
constexpr UINT IDS_HINT_EDIT_PRESET = 113;
constexpr UINT IDS_HINT_NEXT_PRESET = 117;
constexpr UINT IDS_HINT_RESTORE_PRESETS = 127;
constexpr UINT IDS_HINT_ORDER_PRESETS = 136;

// Adds the preset texts to the program's string table.
void AddPresetStrings(win::ResourceModule& resources);

// String `id` of the program's module (GetClyModule); empty when there is
// no module or no such string.
std::string PresetString(UINT id);

} // namespace calyra
