#pragma once

// Preparing the joint sounds of a recording for the loudspeakers: the two
// vibration channels (11 to the left ear, 8 to the right) slowed down when
// asked, resampled to 44100 samples per second, raised in pitch so that the
// low joint frequencies become audible (two pitch-shift workers, one per
// channel), optionally soft-clipped and stored as a 16-bit stereo WaveFile.
// While the workers run, the user-interface thread waits in a local event
// loop behind the progress dialog, whose Cancel (or the end of the session,
// which closes it) stops both workers at their next sample.
//
// The settings live per user in "\JVA\Playback" of the program key:
// "Octaves" (a decimal text, the factor every frequency is multiplied by;
// "4" by default, and a value of 0 or below keeps 4) and "Filter" (a
// 32-bit number, soft clipping on when not zero; 1 by default). Missing
// values are written with their defaults.

#include "platform/owl/Dialog.h"
#include "shared/Export.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class RawDataFile;
class WaveFile;

namespace OWL {
class TProgressBar;
class TRadioButton;
class TStatic;
class TButton;
} // namespace OWL

namespace clyjvavw {

// The sound's sample rate and the pitch shift's frame size and oversampling.
constexpr int kPlaybackSampleRate = 44100;
constexpr int kPitchFrameSize = 4096;
constexpr int kPitchOversampling = 6;
// Pitch-shift progress reaches the progress bar once per this many samples.
constexpr unsigned kSamplesPerProgressStep = 100;

// The sub-key of the program key and its values.
inline constexpr const char* kPlaybackSubKey = "\\JVA\\Playback";
constexpr float kDefaultPitchFactor = 4.0f;

struct PlaybackSettings {
    float PitchFactor = kDefaultPitchFactor;
    bool SoftClipping = true;
};

// The stored settings; the key and missing values are created with their
// defaults.
CLY_EXPORT PlaybackSettings ReadPlaybackSettings();

// The soft clipping of a shifted value: (1 - |x|) 1.8 (1.5 x / (x^2 + 0.5)),
// which stays below 1 in size for |x| up to 1.
CLY_EXPORT float SoftClip(float x);

// A value from -1 to 1 as a signed 16-bit PCM sample: truncated y x 32767,
// limited to the sample's range.
CLY_EXPORT std::int16_t PcmSample(float y);

// The speed factor of a choice of the speed dialog: 1 normal, 2 half, 3
// quarter speed (anything else is normal).
CLY_EXPORT double PlaybackSpeedFactor(int choice);

// Frames of the prepared sound for a recording of `sampleCount` frames at
// `sampleRate`, played at `speed`: the recording's rate times the speed
// (truncated) is stretched to 44100 per second.
CLY_EXPORT unsigned PlaybackFrameCount(unsigned sampleCount, unsigned sampleRate, double speed);

// One channel of the recording (by channel number) resampled to `frames`
// values: value i lies `ratio` x i frames into the recording, interpolated
// linearly (the last frame stands for positions past it), truncated to a
// whole sample and scaled to -1 .. just below 1 by the data width. Empty
// when the channel is not recorded.
CLY_EXPORT std::vector<float> ResampleChannel(RawDataFile& recording, int channel,
                                              unsigned frames, double ratio);

// The dialogs' resources (progress 6090, speed 6095).
constexpr int kProgressDialogId = 6090;
constexpr int IDC_PROGRESS_TEXT = 6091;
constexpr int kPlaybackDialogId = 6095;
constexpr int IDC_SPEED_NORMAL = 6096;
constexpr int IDC_SPEED_HALF = 6097;
constexpr int IDC_SPEED_QUARTER = 6098;
constexpr int IDC_SPEED_GROUP = 6099;

} // namespace clyjvavw

// The progress of the sound's preparation: a text, a progress bar across
// the middle of the dialog and Cancel, which marks the dialog cancelled and
// leaves it open. It is modeless but takes the program's input while it is
// shown (the preparation waits behind it), so closing it from outside (the
// end of the session) cancels too.
class CLY_EXPORT TProgressDialog : public OWL::TDialog {
public:
    TProgressDialog(OWL::TWindow* parent, OWL::TResId dialog, const char* text,
                    OWL::TModule* module = nullptr);

    static const OWL::TResponseTable<TProgressDialog> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    void CmCancel() override;
    bool IsCancelled() const { return Cancelled; }
    // Null until the dialog's window exists.
    OWL::TProgressBar* GetProgressBar() const { return ProgressBar; }

protected:
    void SetupWindow() override;

private:
    std::string Text;
    OWL::TStatic* TextControl;
    OWL::TButton* CancelButton;
    OWL::TProgressBar* ProgressBar = nullptr;
    bool Cancelled = false;
};

// The speed dialog's transfer buffer: the three buttons' states (1 chosen).
struct TPlaybackSpeedStruct {
    std::uint16_t Normal = 1;
    std::uint16_t Half = 0;
    std::uint16_t Quarter = 0;
};
static_assert(sizeof(TPlaybackSpeedStruct) == 6, "three 16-bit button states");

// The choice (1, 2 or 3) a buffer holds, and a buffer holding a choice.
CLY_EXPORT int SpeedChoiceOf(const TPlaybackSpeedStruct& buffer);
CLY_EXPORT TPlaybackSpeedStruct SpeedBufferFor(int choice);

// "Select Playback Speed": Normal, 1/2 Speed and 1/4 Speed, and OK. It
// centres itself over its parent where it is smaller than the parent.
class CLY_EXPORT TPlaybackDialog : public OWL::TDialog {
public:
    TPlaybackDialog(OWL::TWindow* parent, TPlaybackSpeedStruct* buffer, OWL::TResId dialog,
                    OWL::TModule* module = nullptr);

protected:
    void SetupWindow() override;

private:
    OWL::TRadioButton* Normal;
    OWL::TRadioButton* Half;
    OWL::TRadioButton* Quarter;
};

// The recording's joint sounds at `speed` (1, 0.5 or 0.25) as a 16-bit
// stereo sound at 44100 per second; the dialog, when given, shows the
// progress and may cancel. Null when the user cancelled, and when the
// recording lacks a joint channel or the workers could not run (the user
// is told so).
CLY_EXPORT std::unique_ptr<WaveFile> MakePlaybackWave(RawDataFile* recording, double speed,
                                                      TProgressDialog* dialog);
