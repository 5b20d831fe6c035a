#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <string>

#include "data/ChannelRecord.h"
#include "data/RecordingHeader.h"
#include "platform/win/GlobalMemory.h"
#include "platform/win/WinTypes.h"
#include "shared/Export.h"

// Marked jaw positions; also the rows of the stored EMG levels.
enum MarkedPositionType : short {
    MarkedOpen = 0,
    MarkedClose = 1,
    MarkedForward = 2,
    MarkedUserPoint = 3,
};

// Kind of a functional EMG recording (16-bit header code):
// 0 not set, 1 clench, 2 swallow, 3 other.
using EMGFunctionType = std::uint16_t;
// Kind of a jaw-tracking recording (16-bit header code): 0 not set, 1 range of
// motion, 2 JT/TENS, 3 freeway space, 4 other, 5 velocity.
using EGNFunctionType = std::uint16_t;
// Jaw-tracking sensor type (16-bit header code).
using EGNType = std::uint16_t;

// How FindValue compares a sample's difference from the value with the threshold.
enum Comparison : short {
    AtMost = 0,
    AtLeast = 1,
};

class SamplePyramid;

// Eight stored EMG levels (one row of a marked position or a ZQV marker).
using EMGLevelRow = std::array<float, 8>;

// One recording (trace) in memory: the 2740-byte recording header and a
// circular sample buffer. The subclasses RawDataFile8, RawDataFile12 and
// RawDataFile16 own the samples; this base holds the header and everything
// computed from it, and serves as a header-only recording when built from a
// stream (to learn the data width before choosing the class).
//
// Threads: the acquisition thread appends frames (write_sample) while the
// display reads; the ring positions and SampleCount are guarded by one lock.
// Random access to samples (operator[], write, replace) takes no lock.
class CLY_EXPORT RawDataFile {
public:
    // FileStatus values.
    static constexpr int StatusInvalid = 0;   // not read, or not a recording
    static constexpr int StatusNoBuffer = 1;  // header only: sample buffer not available
    static constexpr int StatusGood = 2;

    // An empty recording with the defaults of a new recording and no buffer.
    RawDataFile();
    // Reads the header alone from a seekable binary stream positioned at the
    // start of a recording image; the stream is then left at the first sample.
    explicit RawDataFile(std::istream& in);
    virtual ~RawDataFile();
    RawDataFile(const RawDataFile&) = delete;
    RawDataFile& operator=(const RawDataFile&) = delete;

    // ---- Virtual operations -------------------------------------------------
    virtual void CalculateGains();
    // Appends one frame of n values; false when the buffer is full and the
    // recording is not continuous (or there is no buffer).
    virtual bool write_sample(unsigned short* values, int n);
    // Stores a value at an absolute buffer index (ignored outside the buffer).
    virtual void write(unsigned int index, unsigned short value);
    // The sample at an absolute buffer index (0 outside the buffer).
    virtual unsigned short operator[](unsigned int index);
    virtual void replace(unsigned int index, unsigned short value);
    virtual void CalculateStatistics(unsigned int frames, bool force);
    virtual void ReOrderData();
    virtual void flush();
    // Writes the whole image; the base writes nothing and returns false.
    virtual bool save(std::ostream& out);
    virtual void InitializeSampling(unsigned int count, ChannelRecord* channels, bool continuous);
    // "1X", "2X", "5X", "10X" by the slot's gain code; "?" otherwise.
    virtual const char* GainString(int slot);
    // Millimetres belonging to the gain code of the slot holding the channel.
    virtual int GainInMM(int number);

    // ---- Header copy, name --------------------------------------------------
    void CopyHeader(RawDataFile* other);
    const std::string& GetName() const { return name_; }
    void SetName(const char* name);

    // ---- Ring and sample buffer ---------------------------------------------
    void CheckWrap(unsigned int& position) const;
    unsigned int DataStart() const;
    unsigned int DataEnd() const;
    // Cuts the recording back to `frame` frames.
    void SetOffset(unsigned int frame);
    // Empties the recording: SampleCount, DataStart and DataEnd 0.
    void rewrite();
    bool full() const;
    unsigned int SampleTotal() const { return sampleTotal_; }
    void SampleTotal(unsigned int frames) { sampleTotal_ = frames; }
    void CalcSampleTotal();
    unsigned int MaxIndex() const { return maxIndex_; }
    bool Continuous() const { return continuous_; }
    void Continuous(bool continuous) { continuous_ = continuous; }
    int FileStatus() const { return fileStatus_; }
    void FileStatus(int status) { fileStatus_ = status; }
    // Direct access to the samples: each LockDataBuffer pairs with one
    // UnlockDataBuffer. Null when the recording has no buffer. Whoever
    // locks may write, so both count as a change of the samples.
    void* LockDataBuffer();
    void UnlockDataBuffer();
    // The samples for reading only (bytes of an 8-bit recording, else
    // 16-bit words); null when the recording has no buffer. The buffer
    // stays in place for the recording's life.
    const void* SampleBuffer() const { return SampleData(); }
    // Bytes of one sample in that buffer: 1 (8-bit), 2 (12- and 16-bit),
    // 0 for a recording that keeps no samples.
    int SampleBytes() const { return BytesPerSample(); }

    // ---- Min/max pyramid --------------------------------------------------------
    // Counts the changes of the samples and of where they lie in the
    // buffer; frames appended without overwriting any are not counted.
    std::uint64_t SampleEdits() const { return sampleEdits_.load(std::memory_order_acquire); }
    // Each slot's bounds over blocks of the frames before the write
    // position (buffer frames 0 to DataEnd / channels), brought up to date
    // here: built afresh after a change, extended by appended frames. Null
    // without samples. Valid until SampleEdits() changes; the display's
    // thread asks for it, one caller at a time.
    const SamplePyramid* MinMaxPyramid();

    // ---- Sampling set-up and gains ------------------------------------------
    float GainMultiplier(int code) const;
    double gain_as_float(int slot) const;
    static double GainToMagnification(int code);
    int VelocityGain() const;
    int ChannelMagnification(int slot) const;
    // Takes the 8 amplifier gains of the EMG channels 4 to 11.
    void SetHardwareGains(double* amplifierGains);
    float VoltageScaleFactor();
    float ScaleFactor() const;
    void MagnetScale(float scale);
    unsigned short DataWidth() const;
    void DataWidth(unsigned short width);
    unsigned short MaximumValue() const;
    void DataMax(unsigned short value);

    // ---- Channel table -------------------------------------------------------
    void AddChannel(int number, unsigned char gain, const char* label);
    int GetChannelNumber(int slot) const;
    unsigned char ChannelGain(int slot) const;
    const char* ChannelLabel(int slot) const;
    int GetChannelOrder(int number) const;
    bool ChannelPresent(int number) const;
    unsigned short NumberOfChannels() const;

    // ---- Data-present bits -----------------------------------------------------
    void EnableMusclesA();
    void EnableMusclesB();
    void EnableMusclesC();
    void EnableMusclesD();
    void EnableTranslationData();
    void EnableRotationData();
    void EnableVibrationData();
    void EnableTScanData();
    void EnableMatScanData();
    bool MusclesAData() const;
    bool MusclesBData() const;
    bool MusclesCData() const;
    bool MusclesDData() const;
    bool TranslationData() const;
    bool RotationData() const;
    bool VibrationData() const;
    bool TScanData() const;
    bool MatScanData() const;
    unsigned short ChannelsPresent() const;

    // ---- Pauses and sections -----------------------------------------------------
    bool AddPause(int frame);
    void DeleteLastPause();
    void ClearPauses();
    int NumberOfPauses() const;
    int GetPause(int i) const;
    void SaveSectionHeader(int i, const char* text);
    const char* GetSectionHeader(int i) const;

    // ---- Position markers ------------------------------------------------------
    bool SavePositionMarker(unsigned int frame);
    bool DeletePositionMarker(int i);
    int GetNumberOfPositionMarkers() const;
    unsigned int GetPositionMarker(int i) const;

    // ---- Marked jaw positions (raw values of channels 1, 0, 3) -----------------
    void MarkUserPoint(int vertical, int ap, int lateral);
    void MarkUserOpenPoint(int vertical, int ap, int lateral);
    void MarkUserClosePoint(int vertical, int ap, int lateral);
    void MarkUserForwardPoint(int vertical, int ap, int lateral);
    void GetUserPoint(int& vertical, int& ap, int& lateral) const;
    void GetUserOpenPoint(int& vertical, int& ap, int& lateral) const;
    void GetUserClosePoint(int& vertical, int& ap, int& lateral) const;
    void GetUserForwardPoint(int& vertical, int& ap, int& lateral) const;
    void SetJawtrackerZero(int vertical, int ap, int lateral);
    void GetJawtrackerZero(int& vertical, int& ap, int& lateral) const;
    void MarkVerticalPosition(float position);
    float GetMarkedVerticalPosition() const;

    // ---- EMG levels and bite-registration labels ---------------------------------
    void SaveEMGLevels(MarkedPositionType type, float* levels, int count);
    EMGLevelRow GetEMGLevels(MarkedPositionType type) const;
    void SetBiteRegEMGLabel(int i, const char* label);
    const char* GetBiteRegEMGLabel(int i) const;

    // ---- ZQV markers --------------------------------------------------------------
    void SaveZQVEMGPosition(short n, short* position, float* levels, int count);
    void GetZQVEMGPosition(short n, short* position) const;
    EMGLevelRow GetZQVEMGLevels(short n) const;
    void DeleteZQVMarker(unsigned int n);
    short GetNumZQVPositions() const;
    short GetNumberOfZQVEMGChannels() const;
    void MarkZQVEdgePosition(int vertical, int ap, int lateral);
    void GetZQVEdgePosition(int& vertical, int& ap, int& lateral) const;
    float GetZQVToothWidth() const;
    void SetZQVToothWidth(float width);
    float GetZQVGoldenVertical() const;
    void SetZQVGoldenVertical(float vertical);
    float GetShimbashiNumber() const;
    void SetShimbashiNumber(float number);

    // ---- Descriptive fields ---------------------------------------------------------
    const char* Description() const;
    void Description(const char* text);
    const char* PatientName() const;
    void PatientName(const char* name);
    const char* DoctorName() const;
    void DoctorName(const char* name);
    const char* PatientId() const;
    void PatientId(const char* id);
    // Writes the whole image as save does, but with the patient's name
    // replaced by `number` in decimal and the patient ID blank, so that no
    // identifier of the patient leaves with the copy. The recording keeps
    // its own name and ID afterwards.
    bool SaveAnonymised(std::ostream& out, int number);
    const char* Date() const;
    void Date(const char* date);
    const char* BolusType() const;
    void BolusType(char* type);
    short ChewingSide() const;
    void ChewingSide(short side);
    void GetTime(FILETIME& time) const;
    void SetTime(FILETIME& time);
    unsigned short Metronome() const;
    void Metronome(unsigned short value);
    short TraceType() const;
    void TraceType(short type);
    short QuickScan() const;
    void QuickScan(short flag);
    unsigned short SampleRate() const;
    void SampleRate(unsigned short rate);
    unsigned int SamplePeriod() const;
    void SamplePeriod(unsigned int milliseconds);
    unsigned int SampleCount() const;
    void SampleCount(unsigned int frames);
    short LateralDeflection() const;
    void LateralDeflection(short value);
    unsigned short MaximumOpening() const;
    void MaximumOpening(unsigned short value);
    int LeftExcursion() const;
    void LeftExcursion(int value);
    int RightExcursion() const;
    void RightExcursion(int value);
    int Protrusion() const;
    void Protrusion(int value);
    int ProtrusionDirection() const;
    void ProtrusionDirection(int value);
    EMGFunctionType EMGFunction() const;
    void EMGFunction(EMGFunctionType function);
    EGNFunctionType EGNFunction() const;
    void EGNFunction(EGNFunctionType function);
    void SetEGNType(EGNType type);

    // ---- Jaw-tracking results (computed by CalculateEGNMeasurements) -----------------
    bool EGNMeasurementsCalculated() const;
    unsigned char RestingEGN() const;
    float MaxOpeningVelocity() const;
    float MaxClosingVelocity() const;
    bool TENSPulsePresent() const;
    void GetPulsePosition(float* position) const;
    void GetRestPosition(float* position) const;
    void GetTapPosition(float* position) const;
    bool ProtrusionPresent() const;
    unsigned int ProtrusionOffset() const;
    float ProtrusionLength() const;
    float PulseTapFrontalAngle() const;
    float PulseTapSagittalAngle() const;
    float RestTapAPDistance() const;
    float MinimumFrontalRotation() const;
    float MaximumFrontalRotation() const;
    float MinimumHorizontalRotation() const;
    float MaximumHorizontalRotation() const;
    float MinimumSagittalRotation() const;
    float MaximumSagittalRotation() const;
    float MaximumSlant() const;
    void GetMaxOpenPosition(float* position) const;
    float LateralToLeft() const;
    float LateralToRight() const;
    void GetMarkedTargetPosition(float* position) const;
    void GetMarkedOpenPosition(float* position) const;
    void GetMarkedClosePosition(float* position) const;
    void GetMarkedForwardPosition(float* position) const;

    // ---- Statistics (by channel number; 0 when the channel is not recorded) -----------
    unsigned short GetMinimum(int number) const;
    unsigned short GetMaximum(int number) const;
    unsigned short GetAverage(int number) const;
    void GetChannelMinAndMax(int number, unsigned short& min, unsigned short& max);
    void ZeroEMGAverages();

    // ---- Centric occlusion and jaw-tracking measurements ------------------------------
    unsigned int FindCOPoint(unsigned int frames);
    void SetCOPoint(unsigned int frame);
    unsigned int Get_CO_Offset() const;
    void CalculateEGNMeasurements();

    // ---- Values and searches over one channel (absolute frames) ----------------------
    double GetEGNChannelValue(int number, unsigned int frame);
    double GetSlant(unsigned int frame);
    double Velocity(unsigned int frame, int n);
    unsigned int GetOffset(int number, unsigned short value);
    unsigned short GetCorrespondingValue(int a, unsigned short value, int b);
    void GetMaxMinOffsets(unsigned int from, unsigned int to, int number, unsigned int& maxFrame,
                          unsigned int& minFrame);
    unsigned int FindValue(int number, unsigned short value, unsigned int from, unsigned int to,
                           int threshold, Comparison comparison);
    unsigned int FindInflectionPoint(int number, unsigned int from, unsigned int to);
    bool CheckForLimiting(int number, unsigned short margin, int run, unsigned int first,
                          unsigned int frames);
    bool IsElevatorMuscle(int number) const;
    bool IsWorkingSide(int number, short side) const;

    // ---- Changing samples ----------------------------------------------------------------
    void FilterChannel(int number, int width, unsigned int from, unsigned int to);
    void ScaleChannel(int number, double factor, unsigned int from, unsigned int to);
    void TrimSamplesFromStart(unsigned int n);

protected:
    // The header image, as stored in a recording file.
    RecordingHeader& Header() { return header_; }
    const RecordingHeader& Header() const { return header_; }

    // Sets the header fields of a new recording (everything else zero).
    void SetNewRecordingDefaults();
    // Allocates the zeroed sample block; FileStatus 2 when it succeeded, else 1.
    // Returns the locked address or null. A block that a stream read is
    // about to fill (`forReading`) is zeroed by the read where it falls short.
    void* AllocateSamples(std::size_t bytes, bool forReading = false);
    void FreeSamples();
    void SetMaxIndex(unsigned int samples) {
        SamplesChanged();
        maxIndex_ = samples;
    }

    // Header read shared by every stream reader: reads the header of length L
    // (its first 2740 bytes laid over what the header already holds, the rest
    // skipped) and checks the format mark and the image's consistency with
    // the stream. Returns false (FileStatus 0) when the image is not a usable
    // recording. bytesPerSample 0 takes it from the header's data width.
    bool ReadHeader(std::istream& in, int bytesPerSample);
    // Applies the version upgrades of an older image and marks it current.
    // `upgradeAllPauses` selects the 16-bit rule for moving old pause tables.
    void UpgradeVersion(bool upgradeAllPauses);
    // Reads the data byte count of samples into the buffer after the header;
    // whatever the stream does not deliver stays zero.
    bool ReadSamples(std::istream& in);
    // Writes the header and the samples in ring order; shared by every writer.
    bool WriteImage(std::ostream& out, bool scrambleNames);
    // Finishing steps of every full read: gains, statistics, measurements.
    void FinishRead();

    // Sets the four gain multipliers to unit x 1, 0.5, 0.2 and 0.1, the
    // maximum sample value, and replaces hardware gains of 0 by 1.0.
    void ApplyGains(float unit, unsigned short maximum);

    // Shared sample operations of the subclasses (they own the storage).
    // Appends one frame under the lock (the write_sample rules).
    bool AppendFrame(const unsigned short* values, int n);
    // Clears every sample to 0.
    void ClearSamples();
    // Copies the ring into a linear order starting at index 0.
    void RotateRingToStart();
    // Sets up the channel table for acquisition (the InitializeSampling rules).
    void SetUpChannels(unsigned int count, ChannelRecord* channels, bool continuous);
    // A linear copy: ring from 0 to `end`, room for `frames` frames.
    void SetLinearRing(unsigned int end, unsigned int frames);

    // Number of frames that lie wholly inside the buffer, at most SampleCount.
    unsigned int LinearFrames() const;
    // The slot of a recorded channel number, or -1.
    int SlotOf(int number) const;
    // Raw sample storage as seen by the shared read/write/statistics paths:
    // 8-bit samples are bytes, 12/16-bit samples 16-bit words in host order.
    virtual const void* SampleData() const { return nullptr; }
    virtual void* MutableSampleData() { return nullptr; }
    // 1 for byte samples, 2 for word samples, 0 without sample storage.
    virtual int BytesPerSample() const { return 0; }

    // The lock guarding the ring positions and SampleCount.
    mutable std::mutex lock_;

    // Every change of the samples or their place in the buffer calls this.
    void SamplesChanged() { sampleEdits_.fetch_add(1, std::memory_order_acq_rel); }

private:
    struct SampleView;
    struct JawChannels;
    struct TensResult;
    SampleView View() const;
    JawChannels Jaw() const;
    void SetRing(unsigned int start, unsigned int end);
    void StoreJawZerosAt(unsigned int frame);
    void ComputeRotations();
    void ComputeTranslations();
    template <typename Visit>
    void ForEachJawDistance(const SampleView& samples, const JawChannels& jaw, unsigned int step,
                            unsigned int frames, Visit&& visit) const;
    TensResult AnalyseTENS(const SampleView& samples, const JawChannels& jaw, unsigned int end);
    void StoreMarkedPositions(const JawChannels& jaw);
    void StoreMaximumOpening(const SampleView& samples, const JawChannels& jaw);
    void MarkPointAt(std::size_t at, int vertical, int ap, int lateral);
    void GetPointAt(std::size_t at, std::size_t oldAt, int& vertical, int& ap, int& lateral) const;

    // The sample buffer: a movable global memory block, locked by its owner
    // from allocation to destruction.
    HGLOBAL block_ = nullptr;
    RecordingHeader header_;
    unsigned int sampleTotal_ = 0;
    unsigned int maxIndex_ = 0;
    int fileStatus_ = StatusInvalid;
    bool continuous_ = false;
    std::string name_;
    std::atomic<std::uint64_t> sampleEdits_{0};
    std::unique_ptr<SamplePyramid> pyramid_;
    std::uint64_t pyramidEdits_ = 0;
};

// An 8-bit recording: one unsigned byte per sample.
class CLY_EXPORT RawDataFile8 : public RawDataFile {
public:
    // A new recording with room for `bytes` samples.
    explicit RawDataFile8(unsigned int bytes);
    // Reads a whole recording image.
    explicit RawDataFile8(std::istream& in);
    // A linear copy of another 8-bit recording.
    explicit RawDataFile8(RawDataFile8* other);
    ~RawDataFile8() override;

    bool write_sample(unsigned short* values, int n) override;
    // Appends one byte at the write position (used by the import filters).
    void write(unsigned char value);
    void write(unsigned int index, unsigned short value) override;
    unsigned short operator[](unsigned int index) override;
    void replace(unsigned int index, unsigned short value) override;
    void ReOrderData() override;
    void flush() override;
    bool save(std::ostream& out) override;
    void InitializeSampling(unsigned int count, ChannelRecord* channels, bool continuous) override;

protected:
    const void* SampleData() const override { return data_; }
    void* MutableSampleData() override { return data_; }
    int BytesPerSample() const override { return 1; }

private:
    unsigned char* data_ = nullptr;
};

// A 12-bit recording: 16-bit words holding values 0 to 4095.
class CLY_EXPORT RawDataFile12 : public RawDataFile {
public:
    explicit RawDataFile12(unsigned int bytes);
    explicit RawDataFile12(std::istream& in);
    // A linear copy of another 12-bit (or 16-bit) recording.
    explicit RawDataFile12(RawDataFile12* other);
    // Conversion from an 8-bit recording (samples and marked points times 16).
    explicit RawDataFile12(RawDataFile8* other);
    ~RawDataFile12() override;

    void CalculateGains() override;
    bool write_sample(unsigned short* values, int n) override;
    void write(unsigned int index, unsigned short value) override;
    unsigned short operator[](unsigned int index) override;
    void replace(unsigned int index, unsigned short value) override;
    void ReOrderData() override;
    void flush() override;
    bool save(std::ostream& out) override;
    void InitializeSampling(unsigned int count, ChannelRecord* channels, bool continuous) override;

protected:
    // A recording without buffer, for the 16-bit constructors that fill it.
    RawDataFile12();
    // Reads a whole image. The 16-bit rules keep the new-recording defaults
    // under a short header, always unscramble the names and move every old
    // pause; the 12-bit rules clear the header first, unscramble from
    // version 4 on and move at most 4 old pauses.
    void ReadImage(std::istream& in, bool sixteenBit);

    const void* SampleData() const override { return data_; }
    void* MutableSampleData() override { return data_; }
    int BytesPerSample() const override { return 2; }
    unsigned short* Words() { return data_; }
    // Shifts the stored user, open, close and forward points left.
    void ScaleUserPoints(int shift);

private:
    bool AllocateWords(unsigned int bytes, bool forReading = false);

    unsigned short* data_ = nullptr;
};

// A 16-bit recording: full 16-bit values; otherwise as a 12-bit recording.
class CLY_EXPORT RawDataFile16 : public RawDataFile12 {
public:
    explicit RawDataFile16(unsigned int bytes);
    explicit RawDataFile16(std::istream& in);
    explicit RawDataFile16(RawDataFile16* other);
    // Conversion from 12 bits (samples and marked points shifted left by 4).
    explicit RawDataFile16(RawDataFile12* other);
    // Conversion from 8 bits (samples and marked points shifted left by 8).
    explicit RawDataFile16(RawDataFile8* other);

    void CalculateGains() override;

private:
    void WidenFrom12();
};
