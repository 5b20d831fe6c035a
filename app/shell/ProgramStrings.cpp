#include "app/shell/ProgramStrings.h"

namespace calyra {

void AddProgramStrings(win::ResourceModule& resources) {
    // Texts are code page 1252: "\xB5" is the micro sign.
    resources.AddStrings({
        // Shared by the plot and view classes of the view libraries, and
        // the program's own start-up, command-line and file-drop texts.
        {IDS_ERROR_LOADING_FILE, "Error loading file."},
        {IDS_COULD_NOT_OPEN_FILE, "Could not open the file %s."},
        {1026, "Limiting occurred on the following channel(s):\n"},
        {IDS_PROGRAM_NAME, "Calyra"},
        {1084, "Combined Sweep"},
        {1086, "Zoomed View"},
        {1089, "Trace Information"},
        {1142, "Patient: %s"},
        {1143, "Preset: %s"},
        {1144, "Sampled at %d Hertz for %4.1f seconds"},
        {1145, "Description: "},
        {1146, "Channel\tAmplification"},
        {1155, "Warning"},
        {1161, "Narrative"},
        {1164, "L"},
        {1165, "R"},
        {1166, "P"},
        {1167, "A"},
        {1168, "O"},
        {1169, "C"},
        {1176, "mm"},
        {1178, "\xB5V"},
        {1206, "Mastication"},
        {1221, "Recorded on %s"},
        {1222, "Recorded by %s."},
        {IDS_DRAG_DROP_ERROR, "Drag and Drop Error"},
        {IDS_SELECT_PATIENT_TO_DROP, "You need to select a patient before Calyra will accept dropped files."},
        {1236, "%d-bit data"},
        {1237, "Channel\tMagnification"},
        {IDS_PATIENT_MODE, "Patient Mode"},
        {IDS_RESTORE_DEFAULTS_QUESTION,
         "This will restore all program settings to the defaults.\n Would you like to continue?"},
        {IDS_RESTORE_DEFAULT_SETTINGS, "Restore Default Settings"},
        {IDS_LEGAL_NOTICE, "Copyright \xA9 Halvorstead. All rights reserved."},
        {5000, "Slant"},
        {5001, "Seconds"},
        {5018, "L-"},
        {5019, "R-"},
        {5020, "Dwn"},
        {5022, "Fwd"},
        {5090, "Muscle Levels"},
        {5099, "%g \xB5V scale"},
        {32504, "Unable to open data file."},
        {32506, "File read error."},
        {32511, "Insufficient memory for view."},
        {32524, "Value is not in the range %lg to %lg."},

        // Template descriptions.
        {IDS_EGN_SWEEP, "EGN Sweep"},
        {IDS_DUAL_XY_VIEW, "Dual X-Y View"},
        {IDS_MUSCLES_EMG_SWEEP, "Muscles (EMG Sweep)"},
        {IDS_TMJ_VIBRATIONS, "TMJ Vibrations (JVA Sweep)"},
        {IDS_JAW_TRACKER_EGN_SWEEP, "Jaw Tracker (EGN Sweep)"},
        {IDS_JAW_TRACKER_XY, "Jaw Tracker X-Y"},
        {IDS_3D_JAW_TRACKER, "3D Jaw Tracker"},
        {IDS_MASTICATION_SWEEP, "Mastication Sweep"},
        {IDS_ORTHOGRAPHIC_EGN, "Orthographic EGN"},
        {IDS_EMG_AVERAGED_VIEW, "EMG Averaged View"},
        {IDS_TENS_SWEEP_VIEW, "TENS Sweep View"},
        {IDS_EMG_EGN_SWEEP, "EMG/EGN Sweep"},

        // The shell's small dialogs and the live modes' timer.
        {1009, "System unable to start real-time display: no system timers currently available."},
        {1039, "with teeth together."},
        {1040, "with teeth at rest."},
        {1043, "Error"},

        // Document manager.
        {IDS_DOCUMENT_TYPE, "--Document Type--"},
        {IDS_ADD_VIEW, "--Add View--"},
        {IDS_TRACE_ALREADY_LOADED, "Trace already loaded."},

        // Database configuration, creation and connection.
        {IDS_DEFAULT_DATABASE_NAME, "default"},
        {IDS_COULD_NOT_CREATE_FILE, "Could not create file %s : %s"},
        {IDS_DATABASE_ERROR, "Database Error"},
        {IDS_DATABASE_CONNECTION, "Database connection: "},
        {IDS_CONNECTION_LOCAL, "LOCAL"},
        {IDS_CONNECTION_SERVER, "SERVER"},
        {IDS_CONNECTION_NONE, "NONE"},
        {IDS_REPLACE_DATABASE_FILE, "The database file %s already exists.\nDo you want to replace it?"},
        {IDS_DATABASE_CREATION_ERROR, "Database Creation Error"},
        {IDS_NETWORK_SERVER_CAPTION, "Network Server?"},
        {IDS_NETWORK_SERVER_PROMPT, "Enter the name of the Calyra database server:"},
        {IDS_SEND_LOCAL_DATA, "Would you like to send new data from the local database to the network database?"},
        {IDS_NETWORK_RECONNECTED, "Network Reconnected"},
        {IDS_NETWORK_UNAVAILABLE, "Network Connection Unavailable"},
        {IDS_USE_LOCAL_DATABASE, "Calyra couldn't connect to the network database. Would you like to use a local database?"},
        {IDS_UNABLE_TO_CONNECT, "Unable to connect to the patient database %s"},
        {IDS_CREATE_DATABASE, "Create Database"},
    });
}

} // namespace calyra
