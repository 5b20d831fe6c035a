#pragma once

// The program's string numbers of the jaw-tracker zeroing, the magnet check
// and the loopback test (their texts are in the program's string table).

#include "platform/win/WinTypes.h"

namespace calyra {

constexpr UINT IDS_CHECK_MAGNET_ALIGNMENT = 1010; // "Check magnet alignment:\n\n"
constexpr UINT IDS_EGN_CALIBRATION_ERROR = 1013;  // "EGN Calibration Error"
constexpr UINT IDS_CHECK_POWER_CONNECTION = 1253;
constexpr UINT IDS_CHECK_MAGNET_POSITION = 1254;
constexpr UINT IDS_LOOPBACK_FAIL = 1764;
constexpr UINT IDS_LOOPBACK_PASS = 1765;
constexpr UINT IDS_TESTING_VERTICAL = 1766;
constexpr UINT IDS_TESTING_AP = 1767;
constexpr UINT IDS_TESTING_LATERAL = 1768;
constexpr UINT IDS_UNABLE_TO_DETECT_EGN = 5079;

} // namespace calyra
