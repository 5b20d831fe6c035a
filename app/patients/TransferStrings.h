#pragma once

// String ids of the trace transfer commands: the ASCII export, copying
// traces to and from folders, and their file-error boxes.

#include "platform/win/WinTypes.h"

namespace calyra {

constexpr UINT IDS_ERROR_LOADING_FILE_CAPTION = 1000; // "Error loading file."
constexpr UINT IDS_READ_FILE_ERROR = 1002;            // "An error occurred while attempting to read the file %s."
constexpr UINT IDS_DISK_FULL = 1007;                  // "Disk full."
constexpr UINT IDS_DISK_FULL_CHANGE = 1016;           // "This disk is full. Put another disk in ..."
constexpr UINT IDS_CANNOT_ACCESS_FOLDER = 1038;       // "Cannot access directory %s."
constexpr UINT IDS_KIND_EMG = 1071;                   // "EMG"
constexpr UINT IDS_KIND_EGN = 1072;                   // "EGN"
constexpr UINT IDS_KIND_JVA = 1073;                   // "JVA"
constexpr UINT IDS_PRESET_LINE = 1143;                // "Preset: %s"
constexpr UINT IDS_RATE_LINE = 1144;                  // "Sampled at %d Hertz for %4.1f seconds"
constexpr UINT IDS_DESCRIPTION_LINE = 1145;           // "Description: "
constexpr UINT IDS_COPY_FROM_PROMPT = 1150;           // "Copy from an external drive"
constexpr UINT IDS_COPY_TO_PROMPT = 1151;             // "Copy to an external drive"
constexpr UINT IDS_COPYING_PATIENT_DATA = 1153;       // "Copying Patient Data..."
constexpr UINT IDS_WARNING_CAPTION = 1155;            // "Warning"
constexpr UINT IDS_NOT_A_FILE_NAME = 1173;            // "Not a valid file name."
constexpr UINT IDS_TEXT_FILE_FILTER = 1174;           // "Text Files(*.txt)|*.TXT|"
constexpr UINT IDS_UNIT_MM = 1176;                    // "mm"
constexpr UINT IDS_UNIT_PA = 1177;                    // "Pa"
constexpr UINT IDS_UNIT_MICROVOLT = 1178;             // "µV"
constexpr UINT IDS_CONVERTING_TRACE = 1180;           // "Converting trace to text file %s.\nPlease wait..."
constexpr UINT IDS_OTHER_PATIENT_ON_DISK = 1189;      // "This disk already contains patient information. ..."
constexpr UINT IDS_SELECT_PATIENT_FIRST = 1190;       // "Select a patient before copying traces into the database."
constexpr UINT IDS_FILE_READ_ERROR = 32506;           // "File read error."
constexpr UINT IDS_FILE_WRITE_ERROR = 32507;          // "File write error."
constexpr UINT IDS_UNABLE_TO_WRITE_FILE = 32552;      // "Unable to write file %s to disk."

} // namespace calyra
