/*
 * Fills a resource module with the program's texts, each stored under the number by which it is
 * looked up. Some entries use a literal number and others an IDS_ constant from the header, but
 * both share one number space, so a new text needs a number that neither kind has taken. Entries
 * are grouped by the feature that uses them, not in numeric order. Many texts are printf-style
 * formats whose conversions must match the caller's arguments in number, order and type: 1144
 * takes an integer and then a double, 1233 the patient and then the Patient Id. Rewording such a
 * text must keep its conversions.
 */
#include "app/shell/ProgramStrings.h"

namespace calyra {

// The numbers 1081, 1096, 1098 and 32513 are entered twice, as a literal and through a constant,
// with the same text both times, so an edit has to change both entries. A hex escape swallows
// every hex digit after it: "\xB5" ends properly before "V" and "\xA9" before a space, but a digit
// or a letter from A to F there would join the escape. "%-3d" pads on the right to three places,
// so 300 gives "Integral <300Hz" and 50 gives "Integral <50 Hz". File filters are description and
// pattern pairs separated by bars.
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
        // The X-Y graph and view of the jaw-tracking library.
        {1085, "X-Y"},
        // The bite-registration view of the jaw-tracking library.
        {1078, "Bite Registration"},
        {5002, "HORIZONTAL"},
        {5003, "R - FRONTAL - L"},
        {5006, "A - SAGITTAL - P"},
        {5007, "P - SAGITTAL - A"},
        {5008, "C - VELOCITY - O"},
        {5009, "C - Estimated VELOCITY - O"},
        {5010, "Right"},
        {5011, "Left"},
        {5012, "Vertical"},
        {5013, "Ant./Post."},
        {5014, "Lateral"},
        {5047, "Velocity"},
        {5054, " %g mm per division"},
        {5055, " %g mm/sec per division"},
        {32504, "Unable to open data file."},
        {32506, "File read error."},
        {32511, "Insufficient memory for view."},
        {32524, "Value is not in the range %lg to %lg."},

        // The jaw-tracking summaries, their views and narrative (their axis
        // names and "Velocity" are the X-Y graph's above).
        {1081, "EGN Summary"},
        {1098, "X-Y Summary"},
        {1179, "mm/sec"},
        {1187, "EGN Narrative"},
        {5015, "Horizontal Rotations"},
        {5016, "Frontal Rotations"},
        {5017, "Sag. Rot."},
        {5021, "Up"},
        {5023, "Bk"},
        {5037, "Window"},
        {5049, "Diff. Vertical"},
        {5050, "Diff. A/P"},
        {32513, "This summary has not been saved.\n\nDo you want to save it?"},

        // The EMG view library's texts: its sweep and zoom views among them.
        {1031, "EMG Sweep"},
        {1044, "There is not enough data in this trace for the Zoom operation."},
        {1045, "Zoom Operation"},
        {1158, "EMG Activity"},
        {1182, "EMG Frequency Spectra"},
        {1184, "Averaged EMG"},
        {5025, "Ave. \xB5V"},
        {5026, "Hz"},
        {5051, "Enter the inter-molar distance"},
        {5096, "Ave. ms"},
        {5097, "SD \xB5V"},
        {5101, "\xB5V      ms      Hz"},
        // The ZQV view library's texts.
        {1076, "Sweep"},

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
        // Jaw-tracker zeroing, the magnet check and the loopback test.
        {1010, "Check magnet alignment:\n\n"},
        {1013, "EGN Calibration Error"},
        {1253, "Check the interface power connection (is the red light on?) and magnet position."},
        {1254, "Check the magnet position and orientation."},
        {1764, "FAIL"},
        {1765, "PASS"},
        {1766, "Testing Vertical..."},
        {1767, "Testing A/P..."},
        {1768, "Testing Lateral..."},
        {5079, "Unable to detect the EGN. Please check the connection."},

        // Document manager.
        {IDS_DOCUMENT_TYPE, "--Document Type--"},
        {IDS_ADD_VIEW, "--Add View--"},
        {IDS_TRACE_ALREADY_LOADED, "Trace already loaded."},
        {IDS_UNABLE_TO_CLOSE, "Unable to close data file."},
        {IDS_FILE_NOT_SAVED, "This file has not been saved.\n\nDo you want to save it?"},
        {IDS_ALREADY_SAVED, "This file has already been saved."},
        {IDS_SUMMARY_NOT_SAVED, "This summary has not been saved.\n\nDo you want to save it?"},
        {IDS_DELETE_TRACE_QUESTION, "Would you like to delete this trace?"},
        {IDS_DELETE_TRACE_FAILED, "An error occurred while trying to deleting the trace."},
        {IDS_FILES_SAVED, "File(s) saved successfully."},
        {IDS_DELETE_TRACE_DOCUMENT, "Delete Trace Document"},
        {IDS_REMOVE_PHI, "Remove PHI? (The name will be replaced with a number.)"},
        {IDS_EXPORT_DATA, "Export Data"},
        {IDS_EGN_SUMMARY, "EGN Summary"},
        {IDS_EMG_SUMMARY, "EMG Summary"},
        {IDS_JVA_SWEEP, "JVA Sweep"},
        {IDS_XY_SUMMARY, "X-Y Summary"},
        {IDS_ACP_SUMMARY, "ACP Summary"},
        {IDS_ACC_SUMMARY, "ACC Summary"},
        // Hints of the document and Setup commands of the application.
        {121, "Enter comments for this trace\nTrace Comments"},
        {123, "Edit the list of default trace comments"},
        {124, "Customize Calyra font usage"},
        {125, "Change Calyra graph colors"},
        {126, "Configure program behavior"},
        {240, "Switch between the trace's analysis views\nManage Summary Views"},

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
        {IDS_DATABASE_IS_VERSION, "The database you are trying to open is version %d.%d.\n"},
        {IDS_NEEDS_CONVERSION, "Before Calyra can open it, it needs to be converted to version %d.%d.\n"},
        {IDS_BACKUP_BEFORE_CONVERSION, "(A backup copy of the original will be made before the conversion.)\n"},
        {IDS_PERFORM_CONVERSION, "Do you want to perform this conversion?"},
        {IDS_VERSION_MISMATCH, "Database Version Mismatch"},
        {IDS_NEEDS_DATABASE_VERSION, "This version of Calyra needs database version %d.%d"},
        {IDS_UPDATING_DATABASE, "Updating database..."},
        {IDS_CONVERSION_FAILED, "The database conversion failed."},
        // Printing all views: title, header and the template question.
        {1138, "Calyra Printout"},
        {1139, "Printed by %s"},
        {1140, "    Patient: %s"},
        {5077, "Use a template to format the printout?"},
        {5080, "Print"},
        // Region names of the print templates ("X-Y" and "EGN Narrative"
        // are the jaw-tracking library's above).
        {1035, "Mastication Narrative"},
        {1080, "Frequency Spectra"},
        {1096, "3D Jaw Tracker"},
        {1185, "Average EMG Activity"},
        {1186, "EMG Narrative"},
        {1195, "3D Skull Animation"},
        {1196, "3D Average Chewing Pattern"},
        {1723, "JVA Narrative"},
        {1724, "Wavelet Transform View"},
        {3006, "Average Chewing Pattern Sweep"},
        // The print-template editor: the views it offers, the template
        // names and the hint of its command.
        {147, "Edit print templates"},
        {1083, "JVA Summary"},
        {1094, "X-Y"},
        {1095, "Superimposed Vibrations"},
        {1097, "Chewing Motion"},
        {1194, "Segmented X-Y"},
        {1197, "Average Chewing Pattern"},
        {1200, "Average Chewing Cycle"},
        {1271, "EMG RMS Sweep"},
        {1272, "EMG RMS Zoomed View"},
        {1274, "RMS Superimposed View"},
        {5087, "T-Scan"},
        {5098, "EGN X-Y"},

        // Trace transfer: the ASCII export, copying traces to and from
        // folders, the old patient database and their file-error boxes.
        {105, "Copy selected trace files from an external drive to the hard disk"},
        {114, "Copy selected trace files to a folder"},
        {116, "Convert this trace to an ASCII file"},
        {1002, "An error occurred while attempting to read the file %s."},
        {1007, "Disk full."},
        {1016, "This disk is full. Put another disk in the drive and choose OK to continue."},
        {1038, "Cannot access directory %s."},
        {1053, "Could not open patient database in %s."},
        {1071, "EMG"},
        {1072, "EGN"},
        {1073, "JVA"},
        {1150, "Copy from an external drive"},
        {1151, "Copy to an external drive"},
        {1153, "Copying Patient Data..."},
        {1173, "Not a valid file name."},
        {1174, "Text Files(*.txt)|*.TXT|"},
        {1177, "Pa"},
        {1180, "Converting trace to text file %s.\nPlease wait..."},
        {1189, "This disk already contains patient information.  Please insert a different disk and try again."},
        {1190, "Select a patient before copying traces into the database."},
        {1205, "The patient database was not found in %s. Create a new database?"},
        {1241, "Warning: the patient database is write protected. You will not be able to save changes."},
        {32507, "File write error."},
        {32552, "Unable to write file %s to disk."},
    });
    // Patient selection.
    resources.AddStrings({
        {1232, "Duplicate Patient"},
        {1233, "There is already a patient (%s) with the Patient Id '%s'."},
        {1234, "E-Mail Error"},
        // The application's database operations.
        {IDS_DATABASES_MUST_DIFFER, "Source and destination databases must be different."},
    });
    // The database wizard and its maintenance actions.
    resources.AddStrings({
        {IDS_REPLACE_BACKUP_FILE, "The backup file %s already exists.\nDo you want to replace it?"},
        {IDS_BACKUP_FAILED, "The backup failed. Use the Repair option and try again."},
        {IDS_CREATE_BEFORE_RESTORE, "Create a new database first. Then restore the backup copy to it."},
        {IDS_RESTORE_FAILED, "The restore failed. Choose another backup copy and try again."},
        {IDS_ERROR_DELETING_DATABASE, "Error Deleting Database"},
    });
    // Converting an old flat-file patient database.
    resources.AddStrings({
        {IDS_SCANNING_OLD_DATABASE, "Scanning old database..."},
        {IDS_CONVERSION_ERROR, "Database Conversion Error"},
        {IDS_CONVERTING_DATABASE, "Converting Database"},
        {IDS_OLD_DATABASE_NOT_READ, "Could not open old database file %s."},
    });
    // Moving patients between databases.
    resources.AddStrings({
        {IDS_WRONG_DATABASE_VERSION, "Wrong database version (%d.%d)."},
        {IDS_UNABLE_TO_CREATE_DATABASE, "Unable to create patient database %s."},
        {IDS_DATABASE_FILE_FILTER, "Calyra database files (*.FDB)|*.FDB"},
        {IDS_CHOOSE_DATABASE_FILE, "Choose a Folder and Database File Name"},
        {IDS_EXPORTING_PATIENTS, "Exporting Patient Data"},
        {IDS_PATIENTS_EXPORTED,
         "Patients Exported:  %d\nTraces Exported:    %d\nSummaries Exported: %d\nImages Exported: %d"},
        {IDS_PATIENT_EXPORT_RESULTS, "Patient Export Results"},
        {IDS_ERROR_COPYING_DATABASE, "Error Copying Database"},
        {IDS_DATABASE_COPY_RESULTS, "Database Copy Results"},
        {IDS_ERROR_IMPORTING_DATABASE, "Error Importing Database"},
        {IDS_NEW_PATIENTS_ADDED,
         "New Patients Added: %d\nNew Traces Added:   %d\nNew Summaries Added: %d\nNew Images Added:     %d"},
        {IDS_DATABASE_IMPORT_RESULTS, "Database Import Results"},
        {IDS_ERROR_EXPORTING_DATABASE, "Error Exporting Database"},
    });
    // The JVA X-Y graph's frontal panel.
    resources.AddStrings({
        {5043, "R - FRONTAL - L"},
    });
    // Copying an old patient disk; the title of a patient image being stored.
    resources.AddStrings({
        {1152, "Patient information file not found."},
        {1266, "Add Image"},
        {1267, "Enter a title and description for the image."},
    });
    // The joint-vibration spectra and summary table: the percent axis, the
    // averages heading and the mark of a clipped vibration.
    resources.AddStrings({
        {5027, "%"},
        {5038, "Average"},
        {5056, "LIMITED"},
    });
    // The joint-vibration summary: its table's row labels and the
    // questions asked while marking a window.
    resources.AddStrings({
        {1154, "This area contains a limited vibration that should not be analyzed. Do you want to mark it anyway?"},
        {1156, "This area contains a limited Jaw Tracker measurement that may invalidate the quality control "
               "function's results. Do you want to mark it anyway?"},
        {1183, "Use the slant measurement entered during recording (%d mm) instead of the measured value (%d mm) ?"},
        {5029, "Total Integral"},
        {5030, "Integral <%-3dHz"},
        {5031, "Integral >%-3dHz"},
        {5032, ">%-3d/<%-3d Ratio"},
        {5033, "Peak Amplitude"},
        {5034, "Peak Frequency"},
        {5035, "Med. Frequency"},
        {5036, "Distance to CO"},
        {5041, "Max. Opening"},
        {5042, "Lat. Deflection"},
        {5048, "Est. Velocity"},
        {5094, "Protrusion"},
        {5095, "Excursions"},
    });
    // The doctor's diagnosis form and the mean-frequency view of the
    // joint-vibration analysis.
    resources.AddStrings({
        {1121, "Condition"},
        {1123, "Left       Right"},
        {1124, "NORMAL DISK/CONDYLE RELATION"},
        {1125, "Quiet"},
        {1126, "Eminence Click"},
        {1127, "DISK MOVEMENT"},
        {1128, "DISPLACED DISK WITH REDUCTION"},
        {1129, "without DJD"},
        {1130, "with DJD"},
        {1131, "DISPLACED DISK WITHOUT REDUCTION"},
        {1132, "Quiet"},
        {1133, "with DJD"},
        {1134, "with Vibration"},
        {1135, "DEGENERATIVE JOINT DISEASE"},
        {1136, "Early"},
        {1137, "Advanced"},
        {1163, "Frequency Means"},
    });
    // The link with the occlusion programs: starting the partner.
    resources.AddStrings({
        {5089, "Unable to start the T-Scan program\n"},
        {5093, "Unable to start the MatScan program\n"},
    });
    // Program updates: the hint of the set-up command.
    resources.AddStrings({
        {129, "Automatic update setup"},
    });
    // The insurance-documents command: the dialog's title and filter.
    resources.AddStrings({
        {1226, "Open an Insurance Document"},
        {1227, "All Files (*.*)|*.*|Documents (*.doc)|*.DOC|Text Files (*.txt)|*.TXT"},
    });
}

} // namespace calyra
