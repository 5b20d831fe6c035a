#pragma once

// HardwareInterface: the data-acquisition interface the program records
// through. The program owns one object, made on the first entry to record
// mode with the metronome's 360-value wave table, and deletes it through
// this interface at exit or when the attached units change.
//
// A board's driver implements it; today the simulated board of this folder
// is the only one. Every operation is called on the user-interface thread;
// the board fills the configured recording file from a thread of its own.

#include <string>

class ChannelRecord;
class RawDataFile;

class HardwareInterface {
public:
    // Status bits (Status(), ClearStatus()).
    static constexpr int kStatusReady = 0;
    static constexpr int kStatusAbsent = 1;
    static constexpr int kStatusNotConfigured = 16;
    static constexpr int kStatusNoResponse = 32;       // settle longer
    static constexpr int kStatusRateNotSupported = 64;
    static constexpr int kStatusJawTrackerMissing = 512;
    static constexpr int kStatusIncompatibleUnits = 1024;

    // The error code that is never reported to the user.
    static constexpr int kErrorNotReported = 22;

    // DeviceType() of the joint-vibration unit.
    static constexpr int kDeviceVibrationUnit = 14;

    virtual ~HardwareInterface() = default;

    // Clears the error state.
    virtual void Reset() = 0;
    // The channel numbers of unit `unit` (at most 16) into `channels`;
    // returns their count.
    virtual int GetChannels(int unit, int* channels) const = 0;
    // The most channels recordable at once.
    virtual int MaxChannels() const = 0;
    // The number of units found (0 to 2) and the identifier of unit
    // `index` (0 or 1; 0 when there is none).
    virtual int InterfaceCount() const = 0;
    virtual int InterfaceId(int index) const = 0;
    // The device's description text. With "HALVORSTEAD_CALIBRATION:" in it,
    // the number after its first ':' is the calibration value.
    virtual std::string DeviceInfo() const = 0;
    // The input range in volts: 10 or 20.
    virtual int InputRange() const = 0;
    // Status bits, see kStatus*.
    virtual int Status() const = 0;
    // False before jaw tracking, true after: the jaw-tracker sensors idle.
    virtual void SetIdle(bool idle) = 0;
    // One 16-bit sample of `channel` now, at gain code `gain`.
    virtual int ReadChannel(int channel, int gain) = 0;
    // Sets up a recording: `channelCount` channels described by `channels`
    // at `rate` samples per second per channel, written into `file`.
    // `metronome` records the metronome phase; `metronomeWithoutJaw` when
    // the jaw channels are not recorded; `continuous` wraps round at the
    // file's end instead of stopping; `filterWidth` is the jaw-tracker
    // filter's width in samples.
    virtual void Configure(int rate, int channelCount, const ChannelRecord* channels, RawDataFile* file,
                           bool metronome, bool metronomeWithoutJaw, bool continuous, int filterWidth) = 0;
    // One floating value of `channel` now, at gain code `gain`.
    virtual double ReadChannelValue(int channel, int gain) = 0;
    virtual void Start() = 0;
    // Writes again from the file's start.
    virtual void Restart() = 0;
    virtual void Stop() = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    // Zeroes jaw-tracker axis `axis` (0 to 2) towards the 16-bit `target`
    // at gain code `gain`; false on failure.
    virtual bool ZeroAxis(int axis, int target, int gain) = 0;
    // Non-zero when axis `axis` answers.
    virtual int DetectAxis(int axis, int reserved) = 0;
    // Non-zero when the loopback test of axis `axis` passes.
    virtual int TestAxis(int axis) = 0;
    // True when channel `channel` did not zero.
    virtual bool FailedToZero(int channel) const = 0;
    // The board's service function (command 106).
    virtual void RunServiceFunction() = 0;
    // The channel number of jaw-tracker axis `axis` (0 to 5).
    virtual int AxisChannel(int axis) const = 0;
    // The last error's code (kErrorNotReported is not shown) and its text,
    // or an empty text.
    virtual int ErrorCode() const = 0;
    virtual std::string ErrorText() const = 0;
    // The device's name, at most size - 1 characters and a zero.
    virtual void DeviceName(char* buffer, int size) const = 0;
    // True for units identified without the stored set-up.
    virtual bool IsAutoConfigured() const = 0;

    // Values read directly.
    virtual int GetResolution() const = 0;       // bits per sample: 8, 12 or 16
    virtual int DeviceType() const = 0;          // kDeviceVibrationUnit: the vibration unit
    virtual bool SupportsDirectRead() const = 0;
    virtual int UnitCount() const = 0;
    virtual bool IsAcquiring() const = 0;
    // Valid once the board has settled after Configure.
    virtual int ActualSampleRate() const = 0;
    virtual int IsConfigured() const = 0;
    // The metronome's phase, 0 to 359.
    virtual int MetronomePhase() const = 0;

    // Values set directly.
    // Gives the board another file to fill; returns the one it filled.
    virtual RawDataFile* SetDataFile(RawDataFile* file) = 0;
    // The raw jaw threshold of the maximum opening.
    virtual void SetMaxOpening(int threshold) = 0;
    // The six jaw-tracker axis scales.
    virtual void SetAxisScale(const double scales[6]) = 0;
    virtual void SetMagnetScale(double scale) = 0;
    // Clears the status bits in `bits` (exclusive-or).
    virtual void ClearStatus(int bits) = 0;
};
