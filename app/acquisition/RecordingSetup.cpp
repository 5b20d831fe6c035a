// Recording set-up: arming the acquisition interface with a preset (the
// channel list, the data kinds, the recording file, configuring and
// settling the interface), the file's header at creation and at the end,
// and the stamp of patient, date, time and doctor.

#include "app/shell/CALYRAApp.h"

#include "app/acquisition/RecordingCodes.h"
#include "app/settings/Preset.h"
#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "platform/hw/HardwareInterface.h"
#include "platform/owl/Frame.h"
#include "platform/owl/StatusBar.h"
#include "platform/win/MessageBox.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <limits>
#include <thread>

namespace {

// The channel number that marks an empty slot, in a preset as well as in Channels.
constexpr int kNoChannel = 255;
constexpr int kPresetSlots = 16;
// Both settle times are in milliseconds. SettleInterface doubles from the first and still tries
// the maximum itself: 250, 500, 1000, 2000.
constexpr int kMaxSettleTime = 2000;
constexpr int kFirstSettleTime = 250;
constexpr std::size_t kDoctorNameChars = 25;

// Hourglass on for the object's life.
class THourglass {
public:
    THourglass() { Hourglass(true); }
    ~THourglass() { Hourglass(false); }
    // A copy would switch the hourglass off a second time when it is destroyed.
    THourglass(const THourglass&) = delete;
    THourglass& operator=(const THourglass&) = delete;
};

// The display magnification of a preset channel's gain code.
int MagnificationOfGainCode(int code) {
    switch (code) {
    case 0: return 1;
    case 16: return 2;
    case 32: return 5;
    default: return 10;
    }
}

// Lets the board settle for `milliseconds` while the program goes on: the
// windows paint and the timers run in a local loop of the user-interface
// thread. The user's own input waits until the test is over, as the mouse
// belongs to the main window meanwhile, so nothing starts a second
// recording or ends this one under the test.
void WaitWhileSettling(int milliseconds) {
    // Without a Qt application there are no events to serve, so the thread simply sleeps.
    if (!QCoreApplication::instance()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        return;
    }
    QEventLoop loop;
    // The timer is set before the loop starts, as exec returns only once quit has been called.
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

// Formats a single number. The format must take it as %lld, and text beyond 255 characters is cut
// off.
std::string Format(const char* format, long long value) {
    char text[256];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

} // namespace

// Beeps, shows the message over the main window and returns the button pressed, which CheckOpening
// and CheckLimiting compare with IDYES. Without a main window the box has no owner.
int CALYRAApp::RecordError(const std::string& text, UINT type, UINT beep) {
    ::MessageBeep(beep);
    OWL::TFrameWindow* main = GetMainWindow();
    return ::MessageBox(main ? main->GetHandle() : nullptr, text.c_str(), "Record Error", type);
}

// Copies the preset's data kinds into the members that CreateDataFile and ConfigureInterface read
// later, so it must run before them. Any of the three metronome kinds sets the one metronome flag.
void CALYRAApp::SetDataKinds(const TPreset& preset) {
    RecordMusclesA = preset.GetMusclesA();
    RecordMusclesB = preset.GetMusclesB();
    RecordMusclesC = preset.GetMusclesC();
    RecordMusclesD = preset.GetMusclesD();
    RecordJawTracking = preset.GetTranslationData();
    RecordRotation = preset.GetRotationData();
    RecordVibration = preset.GetJointVibrations();
    RecordMetronome = preset.GetMetronome() || preset.GetSlowMetronome() || preset.GetClenchMetronome();
    Continuous = preset.GetWrap();
}

// Arms the interface in two passes: a file at the preset's rate serves a trial run, then a second
// file is made for the rate the board really delivers. True means the interface is configured with
// that second file and only needs starting. With `test` false the method stops after the first
// file and returns false.
bool CALYRAApp::StartAcquisition(TPreset* preset, bool test) {
    if (DemoMode || !AcquisitionInterface || IsAcquiring()) {
        return false;
    }
    if (HardwareChanged()) {
        AcquisitionInterface.reset();
        InterfaceReplaced = true;
        EnterReviewMode();
        return false;
    }
    HardwareInterface& hw = *AcquisitionInterface;
    hw.Reset();
    if (hw.Status() != 0 || !preset) {
        return false;
    }
    // A preset from the offered list is copied, so the armed one outlives a new reading of that
    // list. StartRecording and EditCurrentPreset pass the armed preset itself, which needs no
    // copy. From here on the code uses CurrentPreset, not `preset`.
    if (preset != CurrentPreset.get()) {
        CurrentPreset = std::make_unique<TPreset>(*preset);
    }
    if (StatusBar) {
        StatusBar->SetHintText(CurrentPreset->GetDescription().c_str());
    }
    THourglass hourglass;
    SetDataKinds(*CurrentPreset);

    ChannelCount = 0;
    // Every slot is emptied first, so that no channel of the preset armed before stays behind.
    for (ChannelRecord& slot : Channels) {
        slot = ChannelRecord(kNoChannel, 0, 1, "");
    }
    // Each channel keeps its preset slot, while later loops walk slots 0 to ChannelCount - 1: a
    // preset's active channels must fill the first slots without a gap.
    for (int slot = 0; slot < kPresetSlots; ++slot) {
        const ChannelRecord& channel = CurrentPreset->GetChannel(slot);
        if (channel.ChannelNumber() != kNoChannel) {
            Channels[static_cast<std::size_t>(slot)] = channel;
            ++ChannelCount;
        }
    }

    if (test && hw.MaxChannels() < ChannelCount) {
        RecordError(Format("Too many channels are active (the data acquisition board supports a maximum of "
                           "%lld channels).",
                           hw.MaxChannels()),
                    MB_OK | MB_ICONEXCLAMATION, MB_ICONHAND);
        return false;
    }
    // With the vibration unit as the device, a preset that records any muscles is refused and the
    // program goes to review mode.
    if (DAQInterfaceType == HardwareInterface::kDeviceVibrationUnit &&
        (RecordMusclesA || RecordMusclesB || RecordMusclesC || RecordMusclesD)) {
        RecordError("Please unplug the Vibrel and try again.", MB_OK | MB_ICONHAND, MB_ICONHAND);
        EnterReviewMode();
        return false;
    }

    SampleLength = CurrentPreset->GetSampleLength();
    SampleRate = CurrentPreset->GetSampleRate();
    SampleTotal = 0;
    if (SampleRate > 0 && SampleLength > 0 && ChannelCount > 0) {
        // The length is in milliseconds and the total counts the samples of all channels. Dividing
        // before multiplying by the channels keeps whole frames: 2000 per second for 8000 ms is
        // 16000 frames, and 8 channels make 128000 samples. The 64-bit casts keep the product from
        // overflowing.
        SampleTotal = static_cast<std::uint64_t>(SampleRate) * static_cast<std::uint64_t>(SampleLength) / 1000u *
                      static_cast<std::uint64_t>(ChannelCount);
    }
    // Catches a rate, length or channel count that is not positive, and also a recording too short
    // for one frame.
    if (SampleTotal == 0) {
        return false;
    }

    MetronomeWithoutJawData = false;
    for (int slot = 0; slot < ChannelCount; ++slot) {
        ChannelRecord& channel = Channels[static_cast<std::size_t>(slot)];
        // The gain code becomes a display magnification, for example 16 becomes 2. The slots were
        // just copied from the preset, so each still holds its code here.
        channel = ChannelRecord(channel.ChannelNumber(), 0, MagnificationOfGainCode(channel.ChannelGain()),
                                channel.ChannelLabel());
    }
    JawZeroScale = 0.8;

    // The old file is freed before the new one is made, so that two recordings' buffers are not
    // held at once.
    RecordingFile.reset();
    RecordingFile = CreateDataFile(SampleRate);
    if (!RecordingFile) {
        return false;
    }
    if (RecordMetronome) {
        PrepareMetronome();
    }
    if (!test) {
        return false;
    }

    ConfigureInterface();
    // An equality, not a bit test: this message appears only when the missing jaw tracker is the
    // sole status bit.
    if (hw.Status() == calyra::recording::kStatusJawTrackerMissing) {
        RecordError("The Jaw Tracker interface was not detected. Close Calyra, check all connections and run the "
                    "Instacal software.",
                    MB_OK | MB_ICONEXCLAMATION, MB_ICONHAND);
        return false;
    }
    const char* notConfigured =
        "The data acquisition interface is not configured properly. Close Calyra and check all connections.";
    if (hw.IsConfigured() == 0) {
        RecordError(notConfigured, MB_OK | MB_ICONEXCLAMATION, MB_ICONHAND);
        return false;
    }

    if (!SettleInterface()) {
        return false;
    }

    // The rate is asked for after the trial run, and the total is worked out again from it: 8000
    // ms, 8 channels and 1998 per second give 127872 samples instead of 128000. A rate that is not
    // positive gives 0, for which CreateDataFile returns null.
    const int actualRate = hw.ActualSampleRate();
    SampleTotal = static_cast<std::uint64_t>(SampleLength) * static_cast<std::uint64_t>(ChannelCount) *
                  static_cast<std::uint64_t>(actualRate > 0 ? actualRate : 0) / 1000u;
    // The trial's file goes with its samples, so the recording starts in an empty one.
    // SettleInterface has stopped the board by now.
    RecordingFile.reset();
    RecordingFile = CreateDataFile(actualRate);
    if (!RecordingFile) {
        return false;
    }
    // Prepared again because the file it was first prepared with has been replaced.
    if (RecordMetronome) {
        PrepareMetronome();
    }
    // The interface was set up with the trial's file, which no longer exists; it must be given the
    // new one before anything starts it.
    ConfigureInterface();
    return true;
}

void CALYRAApp::ConfigureInterface() {
    if (!AcquisitionInterface) {
        return;
    }
    // Turns a filter time in milliseconds into a number of samples, rounded down: 10 ms at 2000
    // per second is 20. TakeInterfaceFromMonitor passes the same expression and has to stay in
    // step with it.
    const int filterWidth = SampleRate * EGN12BitRecordFilter / 1000;
    AcquisitionInterface->Configure(SampleRate, ChannelCount, Channels.data(), RecordingFile.get(), RecordMetronome,
                                    MetronomeWithoutJawData, Continuous, filterWidth);
}

// Runs the board briefly to see whether it responds, waiting longer after each failure. SettleTime
// is a member, so a wait that worked is where the next arming begins. The caller must have checked
// that the interface exists.
bool CALYRAApp::SettleInterface() {
    HardwareInterface& hw = *AcquisitionInterface;
    if (RecordJawTracking) {
        hw.SetIdle(false);
    }
    // From 250 ms a silent board gets four tries, 3750 ms in all, before 4000 ends the loop.
    // SettleTime must be above 0, as doubling 0 would never reach the limit.
    while (hw.Status() != calyra::recording::kStatusNotConfigured && SettleTime <= kMaxSettleTime) {
        hw.Reset();
        hw.Start();
        WaitWhileSettling(SettleTime);
        hw.Stop();
        // Only a missing response is worth a longer wait; other status bits leave the loop and are
        // judged below.
        if ((hw.Status() & calyra::recording::kStatusNoResponse) == 0) {
            break;
        }
        SettleTime *= 2;
    }
    // Several bits may be set at once. One message is shown, in the order not configured, no
    // response, rate not supported.
    const int status = hw.Status();
    const char* text = nullptr;
    UINT beep = MB_ICONEXCLAMATION;
    if (status & calyra::recording::kStatusNotConfigured) {
        text = "The data acquisition interface is not configured properly. Close Calyra and check all connections.";
        beep = MB_ICONHAND;
    } else if (status & calyra::recording::kStatusNoResponse) {
        text = "The data acquisition interface did not respond. Close and restart Calyra.";
    } else if (status & calyra::recording::kStatusRateNotSupported) {
        text = "The data acquisition interface does not support this sample rate.";
    }
    if (text) {
        RecordError(text, MB_OK | (beep == MB_ICONHAND ? MB_ICONHAND : MB_ICONEXCLAMATION), beep);
        // The next attempt starts with the short wait again, not with the one that failed.
        SettleTime = kFirstSettleTime;
        return false;
    }
    return true;
}

// Makes an empty file for the armed preset and fills in its header. SampleTotal, ChannelCount,
// Channels and the data kinds must be set before; null means that nothing could be made.
std::unique_ptr<RawDataFile> CALYRAApp::CreateDataFile(int rate) {
    if (!AcquisitionInterface || !CurrentPreset) {
        return nullptr;
    }
    const int resolution = AcquisitionInterface->GetResolution();
    // An 8-bit sample takes one byte, any other two: 128000 samples of 12 bits need 256000 bytes.
    const std::uint64_t bytes = resolution == 8 ? SampleTotal : SampleTotal * 2;
    // The files take their size as an unsigned int, so a larger one is refused here rather than
    // cut down by the cast.
    if (bytes == 0 || bytes > std::numeric_limits<unsigned int>::max()) {
        RecordError("There is not enough memory for a recording this long. Shorten the preset's sample length.",
                    MB_OK | MB_ICONEXCLAMATION, MB_ICONHAND);
        return nullptr;
    }
    std::unique_ptr<RawDataFile> file;
    switch (resolution) {
    case 8: file = std::make_unique<RawDataFile8>(static_cast<unsigned int>(bytes)); break;
    case 16: file = std::make_unique<RawDataFile16>(static_cast<unsigned int>(bytes)); break;
    default: file = std::make_unique<RawDataFile12>(static_cast<unsigned int>(bytes)); break;
    }
    if (file->FileStatus() != RawDataFile::StatusGood) {
        RecordError("There is not enough memory for a recording this long. Shorten the preset's sample length.",
                    MB_OK | MB_ICONEXCLAMATION, MB_ICONHAND);
        return nullptr;
    }
    file->InitializeSampling(static_cast<unsigned int>(ChannelCount), Channels.data(), Continuous);
    file->TraceType(static_cast<short>(CurrentPreset->GetDisplayType()));
    if (RecordMusclesA) file->EnableMusclesA();
    if (RecordMusclesB) file->EnableMusclesB();
    if (RecordMusclesC) file->EnableMusclesC();
    if (RecordMusclesD) file->EnableMusclesD();
    if (RecordJawTracking) file->EnableTranslationData();
    if (RecordRotation) file->EnableRotationData();
    if (RecordVibration) file->EnableVibrationData();
    file->SampleRate(static_cast<unsigned short>(rate));
    // The planned length; CompleteRecordingHeader replaces it with the length really recorded.
    file->SamplePeriod(static_cast<unsigned int>(SampleLength));
    std::array<double, 8> gains = EMGGain;
    file->SetHardwareGains(gains.data());
    file->Continuous(Continuous);
    // Both must be above 0, which also rules out a division by zero. The casts keep the fraction:
    // 3 over 2 gives 1.5.
    if (CalibrationValue > 0 && Magnet > 0) {
        file->MagnetScale(static_cast<float>(CalibrationValue) / static_cast<float>(Magnet));
    }
    // Vibration without jaw tracking makes a quick scan. LimitingMargin then leaves out channel 1,
    // and CompleteRecordingHeader writes the program's jaw measurements into the header.
    if (RecordVibration && !RecordJawTracking) {
        file->QuickScan(1);
    }
    return file;
}

// Searches the active slots by channel number. A result of 0 can also mean that the channel is not
// recorded.
int CALYRAApp::GetChannelGain(int channel) const {
    for (int slot = 0; slot < ChannelCount; ++slot) {
        if (Channels[static_cast<std::size_t>(slot)].ChannelNumber() == channel) {
            return Channels[static_cast<std::size_t>(slot)].ChannelGain();
        }
    }
    return 0;
}

// Reads the file from the document, so KeepRecording calls it after AttachData.
void CALYRAApp::StampRecording(TDataDocument* doc) {
    RawDataFile* file = doc ? doc->GetData() : nullptr;
    if (!file) {
        return;
    }
    file->PatientName(GetPatientDisplayName().c_str());
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char date[40];
    std::snprintf(date, sizeof date, "%02d/%02d/%4d", local.tm_mon + 1, local.tm_mday, local.tm_year + 1900);
    file->Date(date);
    FILETIME start = RecordingStartTime;
    // BeginRecording took this time just after starting the interface. KeepRecording reads it back
    // from the file to tell the partner where to trim.
    file->SetTime(start);
    file->DoctorName(GetDoctorName().substr(0, kDoctorNameChars).c_str());
}

// KeepRecording calls this before the opening check. The data is put in order first, as the
// statistics and measurements below are worked out from it.
void CALYRAApp::CompleteRecordingHeader(RawDataFile& file) {
    file.ReOrderData();
    const unsigned int frames = file.SampleCount();
    file.SampleTotal(frames);
    if (file.SampleRate() != 0) {
        // The period follows from the frames really taken, so a recording ended early gets its
        // true length: 5000 frames at 2000 per second are 2500 ms. The product is formed in 64
        // bits, as frames times 1000 can exceed 32.
        file.SamplePeriod(
            static_cast<unsigned int>(static_cast<std::uint64_t>(frames) * 1000u / file.SampleRate()));
    }
    file.CalculateStatistics(frames, true);
    file.CalculateEGNMeasurements();
    if (file.QuickScan()) {
        file.LateralDeflection(static_cast<short>(LateralDeflection));
        // A negative value leaves the header's field alone, while 0 is written as a measurement.
        // The direction goes in only along with a protrusion.
        if (LeftExcursion >= 0) {
            file.LeftExcursion(LeftExcursion);
        }
        if (RightExcursion >= 0) {
            file.RightExcursion(RightExcursion);
        }
        if (Protrusion >= 0) {
            file.Protrusion(Protrusion);
            file.ProtrusionDirection(ProtrusionDirection);
        }
    }
    if (!CurrentPreset) {
        return;
    }
    file.SetName(CurrentPreset->GetName().c_str());
    const int display = CurrentPreset->GetDisplayType();
    const bool muscles = file.MusclesAData() || file.MusclesBData() || file.MusclesCData() || file.MusclesDData();
    if (display != 'O' && display != 'M' && display != 'N' && !TScanWindow && muscles && ZQVMode) {
        // 'L' is the starting point for a muscle recording in ZQV mode. With jaw tracking and no
        // pause it becomes 'G' for a JTTENS preset, stays 'L' for a freeway space preset and
        // becomes 'A' otherwise; a single pause keeps 'L'.
        file.TraceType('L');
        if (file.TranslationData() && file.NumberOfPauses() == 0) {
            if (CurrentPreset->GetJTTENS()) {
                file.TraceType('G');
            } else if (!CurrentPreset->GetFreewaySpace()) {
                file.TraceType('A');
            }
        }
    }
    if (file.TraceType() == 'L') {
        // Pauses divide the recording into one section more than there are pauses, hence the <=:
        // two pauses give the labels 0, 1 and 2.
        for (int i = 0; i <= file.NumberOfPauses(); ++i) {
            file.SaveSectionHeader(i, CurrentPreset->GetLabel(i).c_str());
        }
    }
}
