#pragma once

// TEGNSummaryDocument: the analysis of a jaw-tracking recording. The user
// marks windows of the recording in the EGN sweep view; for each window the
// summary keeps a TEGNRecord with eight measurements taken at the window's
// middle frame against a reference frame (vertical, A/P, slant, lateral,
// the three rotations and the velocity). It stores itself as an analysis
// ("EGN") with its EGNSUMMARY, EGNMARKER and EGNCHANNEL rows, and the X-Y
// rows of its recording under the same analysis number, and reopens a
// stored analysis by re-measuring its windows.
//
// Which measurements exist depends on the recording: translation data
// gives vertical, A/P, slant, lateral and velocity; rotation data the three
// rotations (and the two "Diff." rows the summary view derives). A label
// slot left empty means the measurement is not available.

#include "docview/DataMarker.h"
#include "docview/SummaryDocument.h"
#include "shared/Export.h"

#include <optional>
#include <string>

class RawDataFile;

// The measurement kinds of the channel list; the code is what EGNCHANNUMBER stores.
enum EGNChannelKind : int {
    EGNVertical = 0,
    EGNAP = 1,
    EGNLateral = 2,
    EGNHorizontalRotation = 3,
    EGNFrontalRotation = 4,
    EGNSagittalRotation = 5,
    EGNSlant = 6,
    EGNVelocity = 7,
};

// One marked window with its measurements.
class CLY_EXPORT TEGNRecord : public TDataMarker {
public:
    TEGNRecord(unsigned start, unsigned length, short number);

    // The measurement of a kind; 0 for an unknown code.
    float GetValue(int kind) const;

    float Vertical = 0;
    float AP = 0;
    float Slant = 0;
    float Lateral = 0;
    float FrontalRotation = 0;
    float HorizontalRotation = 0;
    float SagittalRotation = 0;
    float Velocity = 0;
};

// A channel's value at a frame in mm (degrees for the rotations 2, 12 and
// 13), without a baseline: 0 when the channel is not recorded.
CLY_EXPORT double EGNChannelValue(RawDataFile* recording, unsigned frame, int channel);

class CLY_EXPORT TEGNSummaryDocument : public TSummaryDocument {
public:
    enum {
        PrevProperty = TSummaryDocument::NextProperty - 1,
        EGNSummary,
        NextProperty,
    };
    static constexpr int MaxChannels = 8;

    explicit TEGNSummaryDocument(OWL::TDocument* parent);
    ~TEGNSummaryDocument() override;

    // Loads the analysis whose number is given as decimal text: title,
    // narrative and the marked windows (measured again). Always false.
    bool Open(int mode, const char* number = nullptr) override;
    // The document manager's save question; false when the user cancels.
    bool Close() override;
    bool CanClose() override;
    // Stores the summary as a new analysis and deletes the one it replaces.
    bool Commit(bool force = false) override;
    bool Revert(bool clear = false) override;

    int PropertyCount() override { return NextProperty - 1; }
    int FindProperty(const char* name) override;
    int PropertyFlags(int index) override;
    const char* PropertyName(int index) override;
    int GetProperty(int index, void* dest, int textLen = 0) override;

    // Adds a window and measures it; false (the record discarded) when the
    // summary holds its maximum of markers.
    using TSummaryDocument::Mark;
    bool Mark(unsigned start, unsigned length) override;
    void UnMark(TDataMarker* marker) override;
    void UnMarkAll() override;
    void GenerateNarrative() override;

    // The frame the measurements are taken against, and its values.
    void SetReferenceFrame(unsigned frame);
    unsigned GetReferenceFrame() const { return ReferenceFrame; }
    const float* GetReferenceValues() const { return ReferenceValues; }

    // The channel list: kinds and labels, in the order they are stored.
    int ChannelCount = 0;
    int ChannelKinds[MaxChannels] = {};
    std::string ChannelLabels[MaxChannels];

    // The label slots; empty when the measurement is not available.
    std::optional<std::string> VerticalLabel;
    std::optional<std::string> SlantLabel;
    std::optional<std::string> APLabel;
    std::optional<std::string> LateralLabel;
    std::optional<std::string> VelocityLabel;
    std::optional<std::string> FrontalLabel;
    std::optional<std::string> DiffVerticalLabel;
    std::optional<std::string> HorizontalLabel;
    std::optional<std::string> DiffAPLabel;
    std::optional<std::string> SagittalLabel;

    // Narrative switches; they start as the X-Y display options
    // (velocity graph, horizontal graph) are set.
    bool VelocitySentence;
    bool LateralSentence;

private:
    // Adds a channel-list entry with its label (string `id` of the program).
    std::optional<std::string> AddChannel(int kind, unsigned id);

    unsigned ReferenceFrame = 0;
    float ReferenceValues[6] = {};
};
