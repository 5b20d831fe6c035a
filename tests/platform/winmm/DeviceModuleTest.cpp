// The sound device's module: built beside the wave output layer with its
// entry, and not loaded while nothing asks for a device: opening and
// playing on the silent device leaves Qt Multimedia out of the process.

#include "platform/winmm/DeviceModule.h"
#include "platform/winmm/WaveOut.h"

#include "platform/win/OnDemandModule.h"
#include "tests/support/EnvironmentScope.h"

#include "tests/support/LoadedObjects.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include <string>

namespace {

TEST(DeviceModuleTest, TheModuleIsBuiltBesideTheLayerWithItsEntry) {
    const std::string path = winmm::DeviceModulePath();
    EXPECT_NE(path.find("/libclyplatform_winmm_device.so"), std::string::npos) << path;
    // Loaded in a child, so that this process keeps Qt Multimedia out.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const win::ModuleEntry module =
            win::LoadModuleEntry(path, winmm::kDeviceModuleEntry, "The sound device module");
        if (!module.Entry) {
            std::fprintf(stderr, "%s\n", module.Error.c_str());
        }
        _exit(module.Entry && calytest::IsLoaded("libQt6Multimedia") ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(DeviceModuleTest, TheSilentDeviceLeavesQtMultimediaUnloaded) {
    calytest::EnvironmentScope silent("CALYRA_AUDIO", "silent");
    WAVEFORMATEX format;
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 1;
    format.nSamplesPerSec = 8000;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 2;
    format.nAvgBytesPerSec = 16000;
    HWAVEOUT device = nullptr;
    ASSERT_EQ(waveOutOpen(&device, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    EXPECT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
    EXPECT_FALSE(calytest::IsLoaded("libQt6Multimedia"));
    EXPECT_TRUE(winmm::DeviceModuleError().empty());
}

} // namespace
