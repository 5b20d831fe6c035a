#include "platform/winmm/DeviceModule.h"

#include "platform/win/OnDemandModule.h"
#include "platform/winmm/WaveEngine.h"
#include "platform/winmm/WaveOut.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace winmm {

namespace {

bool SilentRequested() {
    const char* audio = std::getenv("CALYRA_AUDIO");
    return audio != nullptr && std::strcmp(audio, "silent") == 0;
}

std::once_flag moduleOnce;
win::ModuleEntry module;

// The module, loaded once on first use. A module that cannot be loaded is
// said once on the standard error; the sound then goes to the silent
// engine, as when there is no device.
MakeDeviceEngineFunction TheDeviceModule() {
    std::call_once(moduleOnce, [] {
        module =
            win::LoadModuleEntry(DeviceModulePath(), kDeviceModuleEntry, "The sound device module");
        if (!module.Entry) {
            std::fprintf(stderr, "Calyra: %s\n", module.Error.c_str());
        }
    });
    return reinterpret_cast<MakeDeviceEngineFunction>(module.Entry);
}

} // namespace

std::string DeviceModulePath() {
    return win::PathBeside(reinterpret_cast<const void*>(&DeviceModulePath), kDeviceModuleFile);
}

std::string DeviceModuleError() {
    return module.Error;
}

std::unique_ptr<WaveEngine> MakeDeviceEngine(const WAVEFORMATEX& wave) {
    if (SilentRequested() || QCoreApplication::instance() == nullptr) {
        return nullptr;
    }
    const MakeDeviceEngineFunction make = TheDeviceModule();
    if (!make) {
        return nullptr;
    }
    return std::unique_ptr<WaveEngine>(make(&wave, MakeSilentEngine(wave).release()));
}

} // namespace winmm
