#pragma once

// The sound device's module. The engine that sounds the default output
// device is built on Qt Multimedia, which brings the sound server's client
// and its codec libraries; it lives in a module of its own beside this
// library and is loaded when the first device engine is asked for, not
// when the program starts. A program that never sounds anything never
// loads it.

#include "shared/Export.h"

#include <string>

struct WAVEFORMATEX;

namespace winmm {

class WaveEngine;

// The module's entry: a new engine for the default output device, or null
// when there is none that takes the format. It takes the silent engine that
// keeps its position (and deletes it when it gives null).
using MakeDeviceEngineFunction = WaveEngine* (*)(const WAVEFORMATEX*, WaveEngine* clock);

inline constexpr const char* kDeviceModuleFile = "libclyplatform_winmm_device.so";
inline constexpr const char* kDeviceModuleEntry = "CalyraMakeDeviceEngine";

// The module's path: kDeviceModuleFile in this library's folder.
CLY_EXPORT std::string DeviceModulePath();

// Why the module of this process could not be loaded; empty when it was,
// or when no device engine was asked for yet.
CLY_EXPORT std::string DeviceModuleError();

} // namespace winmm
