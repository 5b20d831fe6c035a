#pragma once

// Recordings for the view library's tests: a generated EMG plus
// jaw-tracking trace with known, deterministic samples, written to a
// recording file when a test needs one on disk; the Qt application every
// window needs; a stand-in for the main program's string table (the shared
// strings the plot classes load by number); and PNG output for inspection.
//
// Link the target `docview_test_support`.

#include "data/RawDataFile.h"
#include "platform/owl/Module.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class QImage;

namespace OWL {
class TWindow;
}

namespace docviewtest {

// What the generated recording holds.
struct RecordingOptions {
    int width = 16;                  // 8, 12 or 16 bits per sample
    unsigned int frames = 5000;      // frames recorded
    unsigned short rate = 1000;      // frames per second
    bool jaw = true;                 // channels 0 (A/P), 1 (vertical), 3 (lateral)
    bool rotations = false;          // channels 2, 12 and 13 as well
    bool emg = true;                 // channels 4 to 11
    bool vibration = false;          // vibration data: channels 8 and 11 carry joint sounds
    bool rectifiedEmg = false;       // EMG as levels from 0 (an averaged recording), not around the middle
    bool quickScan = false;
    unsigned char gainCode = 0;      // gain code of every slot (0, 16, 32, 48)
    unsigned char magnification = 1; // magnification byte of every slot
    std::vector<int> pauses;         // frames at which the recording was paused
    std::vector<std::string> sectionHeaders; // header i of section i
    // Frames at which every EMG channel is forced to the converter's top
    // value (a saturated sample).
    std::vector<unsigned int> saturatedFrames;
    std::string description = "Clench and open-close test";
    std::string patient = "Test Patient";
    std::string date = "05/14/2024"; // month/day/year
    bool startTime = true;           // a start time of 2024-05-14 09:30 UTC
    std::string name = "Test trace"; // the recording's name (the document title)
};

// The channel numbers of the recording's slots, in slot order.
std::vector<int> ChannelNumbersFor(const RecordingOptions& options);

// The sample value the generator puts into slot `slot` (channel `number`)
// at `frame`, for the options' width.
unsigned short SampleFor(const RecordingOptions& options, int number, unsigned int frame);

// The recording in memory, statistics computed.
std::unique_ptr<RawDataFile> MakeRecording(const RecordingOptions& options = {});

// A fresh, empty folder for one test's files (under the temporary folder).
std::filesystem::path ScratchFolder(const std::string& name);

// Writes the recording as a recording file; returns false when it failed.
bool WriteRecordingFile(RawDataFile& recording, const std::filesystem::path& path);
// MakeRecording then WriteRecordingFile into the scratch folder as
// "<name>.TRC"; returns the path.
std::filesystem::path WriteTestTrace(const std::string& name, const RecordingOptions& options = {});

// Makes the process's QApplication (offscreen in tests) once.
void EnsureQtApp();
// Lets queued events (posted messages, deferred deletions) run.
void ProcessEvents();

// $CALYRA_TEST_OUTPUT/<area>/ (created); each view library's tests have
// their own area.
std::filesystem::path OutputFolder(const std::string& area = "docview");
// Saves an image or a window's back buffer as a PNG in the docview area;
// returns the path.
std::filesystem::path SavePng(const QImage& image, const std::string& name);
// Saves an image as a PNG in `area`; returns the path.
std::filesystem::path SavePngIn(const std::string& area, const QImage& image, const std::string& name);
std::filesystem::path SaveWindowPng(const OWL::TWindow& window, const std::string& name);

// A module holding the main program's shared strings that the view
// library loads by number (the texts the main program registers).
OWL::TModule& AppStrings();
// Installs AppStrings() with SetClyModule for the object's lifetime (the
// previous module is put back afterwards).
class AppStringsScope {
public:
    AppStringsScope();
    ~AppStringsScope();
    AppStringsScope(const AppStringsScope&) = delete;
    AppStringsScope& operator=(const AppStringsScope&) = delete;

private:
    OWL::TModule* previous_;
};

// Redirects the per-user registry to a fresh folder for the object's lifetime.
class UserRegistryScope {
public:
    UserRegistryScope();
    ~UserRegistryScope();
    UserRegistryScope(const UserRegistryScope&) = delete;
    UserRegistryScope& operator=(const UserRegistryScope&) = delete;

private:
    std::filesystem::path folder_;
    std::string previous_;
    bool hadPrevious_ = false;
};

} // namespace docviewtest
