#pragma once

// The main program's string table: the texts the shared view libraries
// load from the program's module by number (the module the program hands
// to SetClyModule), and the template descriptions and document manager
// texts of the program itself. The application object fills its module
// with AddProgramStrings at start-up.

#include "platform/win/Resources.h"
#include "platform/win/WinTypes.h"

namespace calyra {

// Template descriptions (view names).
constexpr UINT IDS_EGN_SWEEP = 1032;            // "EGN Sweep"
constexpr UINT IDS_DUAL_XY_VIEW = 1034;         // "Dual X-Y View"
constexpr UINT IDS_COMBINED_SWEEP = 1084;       // "Combined Sweep"
constexpr UINT IDS_TRACE_INFORMATION = 1089;    // "Trace Information"
constexpr UINT IDS_MUSCLES_EMG_SWEEP = 1090;    // "Muscles (EMG Sweep)"
constexpr UINT IDS_TMJ_VIBRATIONS = 1091;       // "TMJ Vibrations (JVA Sweep)"
constexpr UINT IDS_JAW_TRACKER_EGN_SWEEP = 1092; // "Jaw Tracker (EGN Sweep)"
constexpr UINT IDS_JAW_TRACKER_XY = 1093;       // "Jaw Tracker X-Y"
constexpr UINT IDS_3D_JAW_TRACKER = 1096;       // "3D Jaw Tracker"
constexpr UINT IDS_MASTICATION_SWEEP = 1192;    // "Mastication Sweep"
constexpr UINT IDS_ORTHOGRAPHIC_EGN = 1270;     // "Orthographic EGN"
constexpr UINT IDS_EMG_AVERAGED_VIEW = 1275;    // "EMG Averaged View"
constexpr UINT IDS_TENS_SWEEP_VIEW = 1276;      // "TENS Sweep View"
constexpr UINT IDS_EMG_EGN_SWEEP = 1277;        // "EMG/EGN Sweep"

// Start-up, command line and file drop.
constexpr UINT IDS_ERROR_LOADING_FILE = 1000;   // "Error loading file."
constexpr UINT IDS_COULD_NOT_OPEN_FILE = 1003;  // "Could not open the file %s."
constexpr UINT IDS_PROGRAM_NAME = 1054;         // "Calyra"
constexpr UINT IDS_DRAG_DROP_ERROR = 1230;      // "Drag and Drop Error"
constexpr UINT IDS_SELECT_PATIENT_TO_DROP = 1231; // "You need to select a patient before ..."
constexpr UINT IDS_PATIENT_MODE = 1261;         // "Patient Mode"
constexpr UINT IDS_LEGAL_NOTICE = 1299;         // the splash's legal-notice line

// Document manager texts.
constexpr UINT IDS_DOCUMENT_TYPE = 32501;       // "--Document Type--"
constexpr UINT IDS_ADD_VIEW = 32502;            // "--Add View--"
constexpr UINT IDS_TRACE_ALREADY_LOADED = 32512; // "Trace already loaded."
constexpr UINT IDS_UNABLE_TO_CLOSE = 32505;      // "Unable to close data file."
constexpr UINT IDS_FILE_NOT_SAVED = 32508;       // "This file has not been saved.\n\nDo you want to save it?"
constexpr UINT IDS_ALREADY_SAVED = 32509;        // "This file has already been saved."
constexpr UINT IDS_SUMMARY_NOT_SAVED = 32513;    // "This summary has not been saved.\n\nDo you want to save it?"
constexpr UINT IDS_DELETE_TRACE_QUESTION = 1147; // "Would you like to delete this trace?"
constexpr UINT IDS_DELETE_TRACE_FAILED = 1148;   // "An error occurred while trying to deleting the trace."
constexpr UINT IDS_FILES_SAVED = 1149;           // "File(s) saved successfully."
constexpr UINT IDS_DELETE_TRACE_DOCUMENT = 1160; // "Delete Trace Document"
constexpr UINT IDS_REMOVE_PHI = 1283;            // "Remove PHI? (The name will be replaced with a number.)"
constexpr UINT IDS_EXPORT_DATA = 1284;           // "Export Data"
// Names the analysis-views menu looks for in a view's name.
constexpr UINT IDS_EGN_SUMMARY = 1081;           // "EGN Summary"
constexpr UINT IDS_EMG_SUMMARY = 1082;           // "EMG Summary"
constexpr UINT IDS_JVA_SWEEP = 1033;             // "JVA Sweep"
constexpr UINT IDS_XY_SUMMARY = 1098;            // "X-Y Summary"
constexpr UINT IDS_ACP_SUMMARY = 1199;           // "ACP Summary"
constexpr UINT IDS_ACC_SUMMARY = 1273;           // "ACC Summary"

// Database configuration, creation and connection.
constexpr UINT IDS_WARNING = 1155;                 // "Warning"
constexpr UINT IDS_DEFAULT_DATABASE_NAME = 1264;   // "default"
constexpr UINT IDS_COULD_NOT_CREATE_FILE = 1265;   // "Could not create file %s : %s"
constexpr UINT IDS_DATABASE_ERROR = 3206;          // "Database Error"
constexpr UINT IDS_DATABASE_CONNECTION = 3209;     // "Database connection: "
constexpr UINT IDS_CONNECTION_LOCAL = 3210;        // "LOCAL"
constexpr UINT IDS_CONNECTION_SERVER = 3211;       // "SERVER"
constexpr UINT IDS_CONNECTION_NONE = 3212;         // "NONE"
constexpr UINT IDS_REPLACE_DATABASE_FILE = 3213;   // "The database file %s already exists.\n..."
constexpr UINT IDS_DATABASE_CREATION_ERROR = 3214; // "Database Creation Error"
constexpr UINT IDS_NETWORK_SERVER_CAPTION = 3217;  // "Network Server?"
constexpr UINT IDS_NETWORK_SERVER_PROMPT = 3218;   // "Enter the name of the Calyra database server:"
constexpr UINT IDS_SEND_LOCAL_DATA = 3219;         // "Would you like to send new data ..."
constexpr UINT IDS_NETWORK_RECONNECTED = 3220;     // "Network Reconnected"
constexpr UINT IDS_NETWORK_UNAVAILABLE = 3221;     // "Network Connection Unavailable"
constexpr UINT IDS_USE_LOCAL_DATABASE = 3222;      // "Calyra couldn't connect to the network ..."
constexpr UINT IDS_UNABLE_TO_CONNECT = 3223;       // "Unable to connect to the patient database %s"
constexpr UINT IDS_CREATE_DATABASE = 3242;         // "Create Database"

// The upgrade of a database of an older schema version.
constexpr UINT IDS_DATABASE_IS_VERSION = 3243;      // "The database you are trying to open is version %d.%d.\n"
constexpr UINT IDS_NEEDS_CONVERSION = 3201;         // "Before Calyra can open it, it needs to be converted ..."
constexpr UINT IDS_BACKUP_BEFORE_CONVERSION = 3202; // "(A backup copy of the original will be made ...)\n"
constexpr UINT IDS_PERFORM_CONVERSION = 3203;       // "Do you want to perform this conversion?"
constexpr UINT IDS_VERSION_MISMATCH = 3204;         // "Database Version Mismatch"
constexpr UINT IDS_NEEDS_DATABASE_VERSION = 3205;   // "This version of Calyra needs database version %d.%d"
constexpr UINT IDS_UPDATING_DATABASE = 3207;        // "Updating database..."
constexpr UINT IDS_CONVERSION_FAILED = 3208;        // "The database conversion failed."

// The database wizard and its maintenance actions.
constexpr UINT IDS_REPLACE_BACKUP_FILE = 3234;    // "The backup file %s already exists.\n..."
constexpr UINT IDS_BACKUP_FAILED = 3235;          // "The backup failed. Use the Repair option ..."
constexpr UINT IDS_CREATE_BEFORE_RESTORE = 3236;  // "Create a new database first. ..."
constexpr UINT IDS_RESTORE_FAILED = 3237;         // "The restore failed. Choose another backup ..."
constexpr UINT IDS_ERROR_DELETING_DATABASE = 3238; // "Error Deleting Database"

// Converting an old flat-file patient database.
constexpr UINT IDS_SCANNING_OLD_DATABASE = 3230;     // "Scanning old database..."
constexpr UINT IDS_CONVERSION_ERROR = 3231;          // "Database Conversion Error"
constexpr UINT IDS_CONVERTING_DATABASE = 3232;       // "Converting Database"
constexpr UINT IDS_OLD_DATABASE_NOT_READ = 3233;     // "Could not open old database file %s."

// Settings store.
constexpr UINT IDS_RESTORE_DEFAULTS_QUESTION = 1281; // "This will restore all program settings ..."
constexpr UINT IDS_RESTORE_DEFAULT_SETTINGS = 1282;  // "Restore Default Settings"

// The application's database operations.
constexpr UINT IDS_DATABASES_MUST_DIFFER = 3224; // "Source and destination databases must be different."

// Moving patients between databases: the export, the import, the local
// copy and sending local data after offline work.
constexpr UINT IDS_WRONG_DATABASE_VERSION = 3200;  // "Wrong database version (%d.%d)."
constexpr UINT IDS_UNABLE_TO_CREATE_DATABASE = 3216; // "Unable to create patient database %s."
constexpr UINT IDS_DATABASE_FILE_FILTER = 3225;    // "Calyra database files (*.FDB)|*.FDB"
constexpr UINT IDS_CHOOSE_DATABASE_FILE = 3226;    // "Choose a Folder and Database File Name"
constexpr UINT IDS_EXPORTING_PATIENTS = 3227;      // "Exporting Patient Data"
constexpr UINT IDS_PATIENTS_EXPORTED = 3228;       // "Patients Exported:  %d\n..."
constexpr UINT IDS_PATIENT_EXPORT_RESULTS = 3229;  // "Patient Export Results"
constexpr UINT IDS_ERROR_COPYING_DATABASE = 3239;  // "Error Copying Database"
constexpr UINT IDS_DATABASE_COPY_RESULTS = 3240;   // "Database Copy Results"
constexpr UINT IDS_ERROR_IMPORTING_DATABASE = 3241; // "Error Importing Database"
constexpr UINT IDS_NEW_PATIENTS_ADDED = 3244;      // "New Patients Added: %d\n..."
constexpr UINT IDS_DATABASE_IMPORT_RESULTS = 3245; // "Database Import Results"
constexpr UINT IDS_ERROR_EXPORTING_DATABASE = 3246; // "Error Exporting Database"

// Fills the program's string table.
void AddProgramStrings(win::ResourceModule& resources);

} // namespace calyra
