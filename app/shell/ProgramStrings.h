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

// Document manager texts.
constexpr UINT IDS_DOCUMENT_TYPE = 32501;       // "--Document Type--"
constexpr UINT IDS_ADD_VIEW = 32502;            // "--Add View--"
constexpr UINT IDS_TRACE_ALREADY_LOADED = 32512; // "Trace already loaded."

// Fills the program's string table.
void AddProgramStrings(win::ResourceModule& resources);

} // namespace calyra
