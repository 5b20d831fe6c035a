/*
 * Builds reproducible synthetic recordings and gives the view tests their Qt application, picture
 * output and temporary program state. A value depends on nothing but the options, the channel
 * number and the frame, so two runs with the same options draw the same traces. The channel list
 * fixes the slot order, the recording is filled frame by frame in that order, and its statistics
 * are computed last; a trace file is such a recording saved into a scratch folder. The two scope
 * classes replace process-wide state while they live and put the former state back when destroyed.
 */
#include "tests/docview/core/TestRecordings.h"

#include "app/shell/ProgramStrings.h"

#include "data/ChannelRecord.h"
#include "docview/DisplaySettings.h"
#include "platform/owl/Window.h"
#include "platform/win/FileTime.h"

#include <QApplication>
#include <QImage>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <unistd.h>

namespace docviewtest {
namespace {

constexpr double kPi = std::numbers::pi;

// Deterministic noise in [-1, 1] from a frame and a channel.
double Noise(unsigned int frame, int number) {
    // Unsigned arithmetic wraps by definition, and no state is carried from call to call, so
    // frames can be computed in any order with the same result.
    std::uint32_t x = frame * 2654435761u ^ static_cast<std::uint32_t>(number) * 40503u;
    x ^= x >> 13;
    x *= 0x5bd1e995u;
    x ^= x >> 15;
    // The low 16 bits are spread evenly over the range: 0 gives -1 and 65535 gives 65535 / 32767.5
    // - 1 = 1.
    return (x & 0xFFFF) / 32767.5 - 1.0;
}

// Jaw opening in [0, 1] at time t: two open-close cycles.
double Opening(double t) {
    // The cycles run from 0.4 to 1.6 s (peak 1 at 1.0 s) and from 2.6 to 3.6 s (peak 0.6 at 3.1
    // s). They must not overlap, or the sum could leave [0, 1].
    auto cycle = [](double u) { return u > 0.0 && u < 1.0 ? std::pow(std::sin(kPi * u), 2.0) : 0.0; };
    return cycle((t - 0.4) / 1.2) + 0.6 * cycle((t - 2.6) / 1.0);
}

// EMG envelope in [0, 1]: a clench and a shorter, weaker one.
double Clench(double t) {
    // The bursts last from 1.7 to 2.5 s and from 3.8 to 4.3 s, outside both opening cycles, so
    // muscle activity and jaw movement are drawn apart.
    auto burst = [](double u) { return u > 0.0 && u < 1.0 ? std::sin(kPi * u) : 0.0; };
    return burst((t - 1.7) / 0.8) + 0.5 * burst((t - 3.8) / 0.5);
}

const char* LabelFor(int number) {
    switch (number) {
    case 0: return "A/P";
    case 1: return "Vert";
    case 2: return "H-Rot";
    case 3: return "Lat";
    case 4: return "LTA";
    case 5: return "RTA";
    case 6: return "LMM";
    case 7: return "RMM";
    case 8: return "LDA";
    case 9: return "RDA";
    case 10: return "LSCM";
    case 11: return "RSCM";
    case 12: return "F-Rot";
    case 13: return "S-Rot";
    default: return "?";
    }
}

} // namespace

// The order here is the slot order of the recording. With all three groups on there are 14
// channels and channel 4 sits in slot 6; with EMG alone it sits in slot 0.
std::vector<int> ChannelNumbersFor(const RecordingOptions& options) {
    std::vector<int> numbers;
    if (options.jaw) {
        numbers.insert(numbers.end(), {1, 0, 3});
    }
    if (options.rotations) {
        numbers.insert(numbers.end(), {2, 12, 13});
    }
    if (options.emg) {
        for (int n = 4; n <= 11; ++n) {
            numbers.push_back(n);
        }
    }
    return numbers;
}

unsigned short SampleFor(const RecordingOptions& options, int number, unsigned int frame) {
    const double full = options.width == 8 ? 255.0 : options.width == 12 ? 4095.0 : 65535.0;
    // A rate of zero puts every frame at time 0, which avoids the division and leaves just the
    // noise to vary.
    const double t = options.rate ? static_cast<double>(frame) / options.rate : 0.0;
    double value = 0.5; // fraction of the full scale
    switch (number) {
    case 1: value = 0.15 + 0.45 * Opening(t) + 0.002 * Noise(frame, number); break;
    case 0: value = 0.5 + 0.12 * Opening(t) + 0.002 * Noise(frame, number); break;
    case 3: value = 0.5 + 0.05 * std::sin(2 * kPi * t / 2.5) + 0.002 * Noise(frame, number); break;
    case 2:
    case 12:
    // The period grows with the channel number, 3 s for channel 2 and 13 s for channel 12, so the
    // rotation curves can be told apart.
    case 13: value = 0.5 + 0.08 * std::sin(2 * kPi * t / (number + 1.0)); break;
    default: {
        // EMG (and joint sounds on 8 and 11): noise around the mid value
        // whose amplitude follows the clench envelope.
        const bool joint = options.vibration && (number == 8 || number == 11);
        // Each higher EMG channel is a little weaker: at the clench peak channel 4 has amplitude
        // 0.004 + 0.06 = 0.064, while channel 11 has its clench part scaled by 0.58.
        const double amplitude = joint ? 0.02 + 0.2 * Opening(t) : 0.004 + 0.06 * Clench(t) * (1.0 - 0.06 * (number - 4));
        // Rectified noise rises from zero; otherwise it swings around half scale.
        value = options.rectifiedEmg ? amplitude * std::abs(Noise(frame, number)) : 0.5 + amplitude * Noise(frame, number);
        break;
    }
    }
    // A listed frame overrides the computed value with full scale, on channels 4 to 11 alone; jaw
    // and rotation traces keep their curves.
    for (unsigned int saturated : options.saturatedFrames) {
        if (saturated == frame && number >= 4 && number <= 11) {
            return static_cast<unsigned short>(full);
        }
    }
    // Halves round away from zero, so a mid value of 0.5 becomes 128 at 8 bits (127.5) and 32768
    // at 16 bits (32767.5).
    return static_cast<unsigned short>(std::lround(std::clamp(value, 0.0, 1.0) * full));
}

std::unique_ptr<RawDataFile> MakeRecording(const RecordingOptions& options) {
    const std::vector<int> numbers = ChannelNumbersFor(options);
    const auto channels = static_cast<unsigned int>(numbers.size());
    // At least one sample is reserved, even without channels or frames. The constructors below
    // take bytes: 14 channels of 1000 frames need 14000 at 8 bits and 28000 at 12 or 16 bits.
    const unsigned int samples = std::max(1u, channels * options.frames);
    std::unique_ptr<RawDataFile> recording;
    if (options.width == 8) {
        recording = std::make_unique<RawDataFile8>(samples);
    } else if (options.width == 12) {
        recording = std::make_unique<RawDataFile12>(samples * 2);
    } else {
        recording = std::make_unique<RawDataFile16>(samples * 2);
    }
    std::vector<ChannelRecord> records;
    // Records and samples both follow the order of numbers, so slot s carries the label and the
    // data of the same channel.
    for (int number : numbers) {
        records.emplace_back(number, options.gainCode, options.magnification, LabelFor(number));
    }
    recording->InitializeSampling(channels, records.data(), false);
    recording->SampleRate(options.rate);
    recording->SamplePeriod(options.rate ? options.frames * 1000 / options.rate : 0);
    if (options.jaw) {
        recording->EnableTranslationData();
    }
    if (options.rotations) {
        recording->EnableRotationData();
    }
    if (options.emg) {
        recording->EnableMusclesA();
        recording->EnableMusclesB();
        recording->EnableMusclesC();
        recording->EnableMusclesD();
    }
    if (options.vibration) {
        recording->EnableVibrationData();
    }
    recording->QuickScan(options.quickScan ? 1 : 0);
    recording->Description(options.description.c_str());
    recording->PatientName(options.patient.c_str());
    recording->Date(options.date.c_str());
    recording->SetName(options.name.c_str());
    if (options.startTime) {
        SYSTEMTIME start;
        start.wYear = 2024;
        start.wMonth = 5;
        start.wDay = 14;
        start.wHour = 9;
        start.wMinute = 30;
        FILETIME time;
        SystemTimeToFileTime(&start, &time);
        recording->SetTime(time);
    }
    std::vector<unsigned short> frame(channels);
    for (unsigned int f = 0; f < options.frames; ++f) {
        for (unsigned int s = 0; s < channels; ++s) {
            frame[s] = SampleFor(options, numbers[s], f);
        }
        recording->write_sample(frame.data(), static_cast<int>(channels));
    }
    for (int pause : options.pauses) {
        recording->AddPause(pause);
    }
    for (std::size_t i = 0; i < options.sectionHeaders.size(); ++i) {
        recording->SaveSectionHeader(static_cast<int>(i), options.sectionHeaders[i].c_str());
    }
    // Runs after the last frame is written, so that the statistics cover the whole recording.
    recording->CalculateStatistics(recording->SampleCount(), true);
    return recording;
}

// Starts empty: a second call with the same name in one process deletes what the first one left
// there. The process id keeps test programs running at the same time apart.
std::filesystem::path ScratchFolder(const std::string& name) {
    std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                   ("calyra-docview-" + std::to_string(::getpid())) / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

bool WriteRecordingFile(RawDataFile& recording, const std::filesystem::path& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    return out && recording.save(out) && out.good();
}

std::filesystem::path WriteTestTrace(const std::string& name, const RecordingOptions& options) {
    const std::filesystem::path path = ScratchFolder(name) / (name + ".TRC");
    std::unique_ptr<RawDataFile> recording = MakeRecording(options);
    WriteRecordingFile(*recording, path);
    return path;
}

void EnsureQtApp() {
    if (!QApplication::instance()) {
        // QApplication keeps referring to argc and argv after construction, so they must be static
        // too.
        static int argc = 1;
        static char name[] = "docview_tests";
        static char* argv[] = {name, nullptr};
        // Never destroyed: the application lives as long as the process.
        static QApplication* app = new QApplication(argc, argv);
        static_cast<void>(app);
    }
}

void ProcessEvents() {
    // Deferred deletions are sent explicitly because processEvents does not deliver them outside a
    // running event loop. Repeating lets events posted by one round be handled in the next, and
    // the fixed count keeps a steady source of events from blocking a test.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

std::filesystem::path OutputFolder(const std::string& area) {
    const char* env = std::getenv("CALYRA_TEST_OUTPUT");
    std::filesystem::path folder = env && *env ? env : std::filesystem::temp_directory_path();
    folder /= area;
    std::filesystem::create_directories(folder);
    return folder;
}

std::filesystem::path SavePngIn(const std::string& area, const QImage& image, const std::string& name) {
    const std::filesystem::path path = OutputFolder(area) / name;
    image.save(QString::fromStdString(path.string()), "PNG");
    return path;
}

std::filesystem::path SavePng(const QImage& image, const std::string& name) {
    return SavePngIn("docview", image, name);
}

std::filesystem::path SaveWindowPng(const OWL::TWindow& window, const std::string& name) {
    if (const QImage* buffer = window.GetBackBuffer()) {
        return SavePng(*buffer, name);
    }
    // Without a back buffer no picture is written, yet the path is still returned, so a path alone
    // does not prove that a file exists.
    return OutputFolder() / name;
}

OWL::TModule& AppStrings() {
    static OWL::TModule module("CALYRA-STRINGS", calyra::AddProgramStrings);
    return module;
}

// The initializer reads the former module before the body replaces it. Nested scopes must end in
// reverse order to restore the right one.
AppStringsScope::AppStringsScope() : previous_(GetClyModule()) { SetClyModule(&AppStrings()); }

AppStringsScope::~AppStringsScope() { SetClyModule(previous_); }

UserRegistryScope::UserRegistryScope() {
    static int counter = 0;
    folder_ = std::filesystem::temp_directory_path() /
              ("calyra-docview-registry-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    if (const char* old = std::getenv("CALYRA_USER_REGISTRY_DIR")) {
        // Copied at once, because the setenv below may invalidate the pointer from getenv. The
        // flag tells a variable that was set but empty from one that was not set.
        previous_ = old;
        hadPrevious_ = true;
    }
    ::setenv("CALYRA_USER_REGISTRY_DIR", folder_.c_str(), 1);
}

UserRegistryScope::~UserRegistryScope() {
    if (hadPrevious_) {
        ::setenv("CALYRA_USER_REGISTRY_DIR", previous_.c_str(), 1);
    } else {
        ::unsetenv("CALYRA_USER_REGISTRY_DIR");
    }
    // The error code overload keeps a failed removal from throwing out of the destructor, which
    // would end the program.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

} // namespace docviewtest
