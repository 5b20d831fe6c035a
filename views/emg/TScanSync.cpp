/*
 * Converts between a recording's frame numbers and the scanner's 100-ns times, and wraps the
 * window messages and registry values that go with them. TimeOfFrame turns a frame into a time
 * that PostTimeToMainFrame can send, and FrameOfTime turns a time back into a frame, clamped by
 * ShiftedFrame. The registered message numbers sit in one table, filled on the first lookup. Each
 * settings call opens and closes the registry key for itself, so no handle outlives a call.
 */
#include "views/emg/TScanSync.h"

#include "platform/owl/Window.h"
#include "platform/win/Registry.h"
#include "platform/win/WinMessages.h"
#include "shared/RegistryPaths.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace clyemgvw {

// Multiplying before dividing leaves one truncation, at the end: frame 1001 at 2000 frames per
// second gives 1001000 / 2000 = 500 ms. The early return also keeps a negative frame from becoming
// a huge number in the unsigned cast.
std::uint64_t MillisecondsOfFrame(std::int64_t frame, std::int64_t offsetFrames, unsigned rate) {
    const std::int64_t shifted = frame + offsetFrames;
    if (rate == 0 || shifted <= 0) {
        return 0;
    }
    return static_cast<std::uint64_t>(shifted) * 1000u / rate;
}

std::uint64_t TimeOfFrame(std::uint64_t start, std::int64_t frame, std::int64_t offsetFrames,
                          unsigned rate) {
    return start + MillisecondsOfFrame(frame, offsetFrames, rate) * kTicksPerMs;
}

// Undoes TimeOfFrame up to its rounding to whole milliseconds: frame 1001 at 2000 frames per
// second went out as 500 ms and comes back as 1000. For 2.5 seconds the sum is 2 x 2000 + 5000000
// x 2000 / 10000000 = 5000.
unsigned FrameOfTime(std::uint64_t time, std::uint64_t start, unsigned rate,
                     std::int64_t offsetFrames, unsigned count) {
    if (count == 0 || rate == 0) {
        return 0;
    }
    // The times are unsigned, so an earlier time would wrap round to a huge offset if it were
    // subtracted.
    const std::uint64_t offset = time > start ? time - start : 0;
    // Whole seconds and the rest apart: the product stays far inside 64 bits.
    const std::uint64_t frames = offset / kTicksPerSecond * rate + offset % kTicksPerSecond * rate / kTicksPerSecond;
    return ShiftedFrame(static_cast<std::int64_t>(frames), offsetFrames, count);
}

// Takes off the offset that MillisecondsOfFrame adds. With an offset of 30 and 100 frames, frame
// 20 gives 0 and frame 150 gives 120, which is cut to 99.
unsigned ShiftedFrame(std::int64_t frame, std::int64_t offsetFrames, unsigned count) {
    const std::int64_t shifted = frame - offsetFrames;
    if (count == 0 || shifted < 0) {
        return 0;
    }
    if (static_cast<std::uint64_t>(shifted) >= count) {
        return count - 1;
    }
    return static_cast<unsigned>(shifted);
}

namespace {

// The position in this table is the message index, so the order must keep to the formula in the
// header: bite 2, line C is 1 + 4 x 1 + 2 = 7.
constexpr const char* kMessageNames[kTScanMessageCount] = {
    "Tscan_Calyra-SynchRecording", "Tscan_Calyra-ALine",       "Tscan_Calyra-BLine",
    "Tscan_Calyra-CLine",          "Tscan_Calyra-DLine",       "Tscan_Calyra-ALine-Bite2",
    "Tscan_Calyra-BLine-Bite2",    "Tscan_Calyra-CLine-Bite2", "Tscan_Calyra-DLine-Bite2",
    "Tscan_Calyra-ALine-Bite3",    "Tscan_Calyra-BLine-Bite3", "Tscan_Calyra-CLine-Bite3",
    "Tscan_Calyra-DLine-Bite3",    "Tscan_Calyra-ALine-Bite4", "Tscan_Calyra-BLine-Bite4",
    "Tscan_Calyra-CLine-Bite4",    "Tscan_Calyra-DLine-Bite4"};

} // namespace

const char* TScanMessageName(int index) {
    return index >= 0 && index < kTScanMessageCount ? kMessageNames[index] : nullptr;
}

int TScanMessageIndex(UINT msg) {
    // Registered on first use, when the window system's table exists.
    static const std::array<UINT, kTScanMessageCount> numbers = [] {
        std::array<UINT, kTScanMessageCount> n{};
        for (int i = 0; i < kTScanMessageCount; ++i) {
            n[static_cast<std::size_t>(i)] = RegisterWindowMessage(kMessageNames[i]);
        }
        return n;
    }();
    // RegisterWindowMessage returns 0 on failure, so without this test message 0 would match a
    // name that could not be registered.
    if (msg == 0) {
        return -1;
    }
    for (int i = 0; i < kTScanMessageCount; ++i) {
        if (numbers[static_cast<std::size_t>(i)] == msg) {
            return i;
        }
    }
    return -1;
}

// Climbs two parents, from the child frame to the MDI client and on to the main frame. The message
// is posted, so the caller does not wait for it to be handled.
bool PostTimeToMainFrame(OWL::TWindow* viewFrame, UINT msg, std::uint64_t time) {
    OWL::TWindow* client = viewFrame ? viewFrame->GetParentO() : nullptr;
    OWL::TWindow* main = client ? client->GetParentO() : nullptr;
    if (!main || !main->GetHandle()) {
        return false;
    }
    return main->PostMessage(msg, LowHalf(time), HighHalf(time));
}

namespace {

// Creates the sub-key when it does not exist, so even a first read leaves it in the registry. The
// caller must close the key; null means it could not be opened.
HKEY OpenTScanKey() {
    HKEY key = nullptr;
    const std::string path = RegistryRootKey + "\\TScan";
    if (RegCreateKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                       KEY_READ | KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return nullptr;
    }
    return key;
}

void WriteValue(HKEY key, const char* name, int value) {
    char text[16];
    const int n = std::snprintf(text, sizeof text, "%d", value);
    // Written without the terminating zero.
    RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), static_cast<DWORD>(n));
}

} // namespace

int ReadTScanSetting(const char* name, int whenMissing) {
    HKEY key = OpenTScanKey();
    if (!key) {
        return whenMissing;
    }
    char text[32] = {};
    // One byte is held back for the terminator, because WriteValue stores the text without one.
    DWORD size = sizeof(text) - 1;
    DWORD type = 0;
    int value = whenMissing;
    if (RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) == ERROR_SUCCESS &&
        type == REG_SZ) {
        text[size < sizeof(text) ? size : sizeof(text) - 1] = '\0';
        char* end = nullptr;
        const long read = std::strtol(text, &end, 10);
        // strtol leaves `end` at the start when it finds no digits; that text is replaced by the
        // default, while "12x" still reads as 12.
        if (end != text) {
            value = static_cast<int>(read);
        } else {
            WriteValue(key, name, whenMissing);
        }
    } else {
        WriteValue(key, name, whenMissing);
    }
    RegCloseKey(key);
    return value;
}

void WriteTScanSetting(const char* name, int value) {
    if (HKEY key = OpenTScanKey()) {
        WriteValue(key, name, value);
        RegCloseKey(key);
    }
}

} // namespace clyemgvw
