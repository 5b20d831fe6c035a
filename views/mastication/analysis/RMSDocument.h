#pragma once

// TEMG_RMSDocument: the RMS trace of an EMG recording. A child document of
// the recording's TDataDocument, it holds a 16-bit copy of the recording
// (same channels, sample rate and length) in which every sample is the
// root-mean-square of its channel's deviation from the channel's stored
// average over a moving window of the RMS time constant. Every channel is
// processed, the jaw channels too; values stay in raw units (the EMG
// analysis converts them to microvolts).
//
// The trace is attached to the TDataDocument base, which owns it; each
// recomputation (ChangeTimeConstant) replaces the RawDataFile16 object, so
// holders of RMSData() fetch it again afterwards. After construction and
// after every recomputation the document is clean and its 16 display scale
// factors are what they were before (the parent's after construction).
//
// The analyses saved from the trace refer to the parent's stored trace:
// the document takes the parent's database and trace number.

#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "shared/Export.h"

// The 16-bit recording that holds an RMS trace: a copy of the raw
// recording (converted from 8 or 12 bits) whose samples the RMS pass
// overwrites in place and then marks as a linear recording of its frames.
class CLY_EXPORT TRMSTraceFile : public RawDataFile16 {
public:
    explicit TRMSTraceFile(RawDataFile16* other) : RawDataFile16(other) {}
    explicit TRMSTraceFile(RawDataFile12* other) : RawDataFile16(other) {}
    explicit TRMSTraceFile(RawDataFile8* other) : RawDataFile16(other) {}

    // The recording holds `frames` frames from buffer index 0 on, as if
    // they had just been written frame by frame into the emptied buffer.
    void SetWrittenFrames(unsigned frames);
};

class CLY_EXPORT TEMG_RMSDocument : public TDataDocument {
public:
    // The time constant the document templates build with, ms.
    static constexpr int kDefaultTimeConstant = 100;

    // The RMS trace of the recording held by the recording document
    // `parent` (a TDataDocument), built with `timeConstant` ms. Without a
    // recording there is no trace (RMSData() null, IsOpen() false).
    explicit TEMG_RMSDocument(OWL::TDocument* parent, int timeConstant = kDefaultTimeConstant);
    ~TEMG_RMSDocument() override;
    TEMG_RMSDocument(const TEMG_RMSDocument&) = delete;
    TEMG_RMSDocument& operator=(const TEMG_RMSDocument&) = delete;

    // A trace is attached.
    bool IsOpen() override;
    // The base's properties (11).
    int PropertyCount() override { return TDataDocument::NextProperty - 1; }
    // Makes the parent document dirty (not this one), writes the text into
    // the description of the raw recording and of the RMS trace, and tells
    // this document's views (101).
    void SetDescription(const char* text) override;

    // Rebuilds the trace with `timeConstant` ms when it differs from the
    // current time constant; otherwise nothing happens.
    void ChangeTimeConstant(int timeConstant);
    // The time constant (ms) that built the current trace.
    int TimeConstant() const { return Constant; }
    // The current RMS trace (a new object after every recomputation); null
    // when the parent had no recording.
    TRMSTraceFile* RMSData() const { return Trace; }
    // The parent's raw recording (the one it holds now); null when it had
    // none when this document was made.
    RawDataFile* RawData() const;
    // The recording document given as parent; null when the parent is none.
    TDataDocument* GetParentDataDocument() const { return ParentDocument; }

    // The moving window's length in samples for a time constant of
    // `timeConstantMs` at `sampleRate` Hz: the nearest whole number of
    // samples, at least 1 and at most `frames` (a window longer than the
    // recording is cut to the recording; a recording without frames gets
    // a window of 1).
    static int WindowLength(unsigned sampleRate, int timeConstantMs, unsigned frames);

    // Builds the RMS trace of `data` in place: every sample of `data`
    // (frames 0 .. frames - 1, linear from index 0) is overwritten with the
    // RMS of its channel's deviation from the channel's stored average over
    // a centred window of `window` samples; the window shrinks over the
    // last window / 2 + 1 output samples. Then the statistics are
    // recomputed and the EMG channels' stored averages set to 0. The
    // recording's sample count and ring positions end as those of the
    // frames written into the emptied buffer. No allocation per sample.
    static void CalculateRMSInPlace(TRMSTraceFile& data, int window);

private:
    // Replaces the trace by the RMS trace of the raw recording with time
    // constant `timeConstant` ms, keeping the display scale factors.
    void CalculateRMS(int timeConstant);

    TDataDocument* ParentDocument;
    // The parent held a recording when this document was made (a parent
    // without one is not asked to open one again).
    bool HasRecording;
    TRMSTraceFile* Trace = nullptr;
    int Constant = kDefaultTimeConstant;
};
