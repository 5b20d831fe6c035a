#include "views/mastication/RMSSettings.h"

#include "platform/win/Registry.h"
#include "shared/RegistryPaths.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace clychwvw {
namespace {

const char* const kTimeConstantSubKey = "\\EMG Mastication\\RMS Time Constant";
const char* const kThresholdSubKey = "\\EMG Mastication\\RMS Threshold";

// The default value of the key as a number (atof, truncated); 0 when the
// key or value is missing or holds no number. The key is created when
// missing.
int ReadSetting(const char* subKey) {
    const std::string path = RegistryRootKey + subKey;
    HKEY key = nullptr;
    if (RegCreateKeyEx(RegistryRoot, path.c_str(), 0, nullptr, 0, KEY_READ, nullptr, &key,
                       nullptr) != ERROR_SUCCESS) {
        return 0;
    }
    char text[21] = {};
    DWORD size = 20;
    DWORD type = 0;
    const LONG result =
        RegQueryValueEx(key, "", nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || type != REG_SZ) {
        return 0;
    }
    text[20] = '\0';
    const double value = std::atof(text);
    // Text far beyond an int is no setting anybody made.
    if (!(value > -1e9 && value < 1e9)) {
        return 0;
    }
    return static_cast<int>(value);
}

void WriteSetting(const char* subKey, int value) {
    const std::string path = RegistryRootKey + subKey;
    HKEY key = nullptr;
    if (RegCreateKeyEx(RegistryRoot, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                       nullptr) != ERROR_SUCCESS) {
        return;
    }
    char text[20];
    const int length = std::snprintf(text, sizeof text, "%d", value);
    RegSetValueEx(key, "", 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                  static_cast<DWORD>(length + 1));
    RegCloseKey(key);
}

} // namespace

int ReadRMSTimeConstant() {
    const int value = ReadSetting(kTimeConstantSubKey);
    return value <= 0 ? kDefaultRMSTimeConstant : value;
}

int ReadRMSThreshold() {
    const int value = ReadSetting(kThresholdSubKey);
    return value < 0 ? 0 : value;
}

void WriteRMSSettings(int timeConstant, int threshold) {
    WriteSetting(kTimeConstantSubKey, timeConstant);
    WriteSetting(kThresholdSubKey, threshold);
}

} // namespace clychwvw
