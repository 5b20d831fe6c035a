#pragma once

// TDataDocument: the document of one trace. It owns the trace's
// RawDataFile and the 16 per-slot display scale factors every view of the
// trace draws with. Views reach the samples through GetData(), which opens
// the document's file on first use; every caller must accept null.

#include "data/RawDataFile.h"
#include "data/TraceAnnotations.h"
#include "platform/owl/DocView.h"
#include "shared/Export.h"

#include <optional>

class FirebirdDatabase;

// Document events of the trace and summary documents (NotifyViews).
enum DataDocumentEvent {
    vnDataChanged = 101,     // data, markers, section headers or summary markers changed
    vnScaleChanged = 102,    // the display scale changed; item: the factor, truncated
    vnNarrativeChanged = 104,
    vnSwitchViewGroup = 105, // item: the view group
    vnSyncSample = 106,      // item: the sample to put the zoom cursors on
    vnWindowMarked = 107,
    vnImageTitleChanged = 110,
};

class CLY_EXPORT TDataDocument : public OWL::TFileDocument {
public:
    enum {
        PrevProperty = OWL::TFileDocument::NextProperty - 1,
        Description,
        NextProperty,
    };

    // No recording, scales 1.0, no database, trace number 0.
    explicit TDataDocument(OWL::TDocument* parent = nullptr);
    ~TDataDocument() override;

    // Reads the recording from `path` (the document's own path when empty).
    // After three failed attempts it refuses at once; the second and third
    // failure beep and show "Unable to open data file.".
    bool Open(int mode, const char* path = nullptr) override;
    bool Close() override;
    bool Commit(bool force = false) override;
    bool Revert(bool clear = false) override;
    // The dirty flag, a dirty child document, or a view answering vnIsDirty.
    bool IsDirty() override;
    // A recording is attached.
    bool IsOpen() override;
    bool CanClose() override;

    int PropertyCount() override { return NextProperty - 1; }
    int FindProperty(const char* name) override;
    int PropertyFlags(int index) override;
    const char* PropertyName(int index) override;
    // Property 11 with a recording: at most textLen - 2 characters of the
    // description; returns the number copied.
    int GetProperty(int index, void* dest, int textLen = 0) override;

    // Sets the recording's description, marks the document dirty, tells the
    // views (101) and passes the text on to child trace documents.
    virtual void SetDescription(const char* text);

    // The recording; opens the document first when none is attached.
    RawDataFile* GetData();
    // The recording's data-present bits; 0 without a recording.
    unsigned short DataPresent();
    // Takes ownership of a recording (the previous one is deleted), marks
    // the document dirty, updates the caption and scales and makes every
    // window view rebuild for it.
    void AttachData(RawDataFile* data);
    // Gives up the recording (the caller owns it) and clears the dirty flag.
    RawDataFile* DetachData();
    // The document title becomes the recording's name.
    void UpdateCaption();
    // Sets the display scale of the EMG slots (of every slot when the
    // recording has no vibration data), in child trace documents too, and
    // tells the views (102).
    void ChangeScale(double factor);
    double Scale(int slot) const;
    void Scale(int slot, double value);
    // Stores a marked jaw position: open, close, forward or user point.
    void MarkEGNPosition(MarkedPositionType type, int vertical, int ap, int lateral);

    // The database the recording is stored in and its trace number (0: not
    // stored). Only the main program sets them, when the recording has come
    // from the database or gone into it: its comment, EMG type and jaw marks
    // are then what the database holds.
    void SetDatabaseTrace(FirebirdDatabase* database, unsigned int traceNumber);
    // The comment, EMG type and jaw marks changed since the recording came
    // from the database or went into it; none for a recording not stored.
    TTraceEdits UnstoredEdits();
    FirebirdDatabase* GetDatabase() const { return Database; }
    unsigned int GetTraceNumber() const { return TraceNumber; }

    // Failed opens so far.
    int FailedOpenCount() const { return FailedOpens; }

protected:
    // The scale factors of a newly opened or attached recording.
    void UpdateScales();
    // Makes every window view's frame resize so the view rebuilds.
    void RefreshView();

private:
    // Reads the recording at `path`; null when it is not a usable one.
    static RawDataFile* ReadRecording(const char* path);
    void ReportOpenFailure();

    int FailedOpens = 0;
    RawDataFile* Data = nullptr;
    double Scales[16];
    FirebirdDatabase* Database = nullptr;
    unsigned int TraceNumber = 0;
    // What the database holds of a stored recording's annotations.
    std::optional<TTraceAnnotations> StoredAnnotations;
};
