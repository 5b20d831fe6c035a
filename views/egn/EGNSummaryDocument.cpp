/*
 * Keeps the marked windows of a jaw recording as measured records and moves them to and from the
 * database. The constructor looks at what the recording holds and fills the label slots and the
 * channel list; the slots then decide what Mark measures, the list which channel rows are stored.
 * Mark subtracts the values left by SetReferenceFrame, so the reference has to be set before a
 * window is marked. Commit writes a complete new analysis and removes the previous one in a single
 * transaction. Open reads back only the window positions and one width, and passes each window
 * through Mark again.
 */
#include "views/egn/EGNSummaryDocument.h"

#include "data/RawDataFile.h"
#include "database/FirebirdDatabase.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "platform/ibpp/ibpp.h"
#include "views/egn/EGNNarrative.h"
#include "docview/StoredSummary.h"
#include "docview/SummaryStorage.h"
#include "views/egn/SummaryStorage.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <algorithm>
#include <optional>
#include <vector>

using clydocvw::LoadAppString;

namespace {

// Strings of the main program: the measurement labels.
constexpr unsigned kSlant = 5000;
constexpr unsigned kVertical = 5012;
constexpr unsigned kAP = 5013;
constexpr unsigned kLateral = 5014;
constexpr unsigned kHorizontal = 5015;
constexpr unsigned kFrontal = 5016;
constexpr unsigned kSagittal = 5017;
constexpr unsigned kVelocity = 5047;
constexpr unsigned kDiffVertical = 5049;
constexpr unsigned kDiffAP = 5050;

// A label as the document keeps it: at most 39 characters; none when the
// program has no such string.
std::optional<std::string> LoadLabel(unsigned id) {
    std::string text = LoadAppString(id);
    if (text.empty()) {
        // An empty slot switches the measurement off: Mark skips it and the summary view gives it
        // no row.
        return std::nullopt;
    }
    if (text.size() > 39) {
        text.resize(39);
    }
    return text;
}

constexpr const char* kPropertyName = "EGN Summary";

} // namespace

// ---------------------------------------------------------------------------
// Records and channel values.

TEGNRecord::TEGNRecord(unsigned start, unsigned length, short number)
    : TDataMarker(start, length, number) {}

// Turns a code from the document's ChannelKinds into the field it names, which is how WriteEGNRows
// gets the value for each stored channel row.
float TEGNRecord::GetValue(int kind) const {
    switch (kind) {
    case EGNVertical: return Vertical;
    case EGNAP: return AP;
    case EGNLateral: return Lateral;
    case EGNHorizontalRotation: return HorizontalRotation;
    case EGNFrontalRotation: return FrontalRotation;
    case EGNSagittalRotation: return SagittalRotation;
    case EGNSlant: return Slant;
    case EGNVelocity: return Velocity;
    default: return 0.0f;
    }
}

// Samples are interleaved, one value per channel in each frame, so the index is the frame times
// the channel count plus the channel's slot. With 8 channels, frame 10 and slot 3 give index 83.
double EGNChannelValue(RawDataFile* recording, unsigned frame, int channel) {
    if (!recording) {
        return 0.0;
    }
    const int slot = recording->GetChannelOrder(channel);
    // Slot 255 or a negative slot counts as not recorded and must be caught here, before the cast
    // to unsigned and the gain lookup use it.
    if (slot == 255 || slot < 0) {
        return 0.0;
    }
    const unsigned index = frame * recording->NumberOfChannels() + static_cast<unsigned>(slot);
    // The frame is tested by itself as well as the index, because the unsigned product above can
    // wrap for a huge frame and land on a valid index.
    if (frame >= recording->SampleCount() || index >= recording->MaxIndex()) {
        return 0.0;
    }
    const double raw = (*recording)[index];
    // Channels 2, 12 and 13 are rotations and take twice the factor of the others: a raw value
    // times gain of 0.25 gives 40 degrees for a rotation and 20 mm for a translation.
    const bool rotation = channel == 2 || channel == 12 || channel == 13;
    return raw * recording->gain_as_float(slot) * (rotation ? 160.0 : 80.0);
}

// ---------------------------------------------------------------------------
// Construction.

TEGNSummaryDocument::TEGNSummaryDocument(OWL::TDocument* parent)
    : TSummaryDocument(parent), VelocitySentence(DisplayXYVelocity()),
      LateralSentence(DisplayXYHorizontal()) {
    AnalysisType = "EGN";
    // Without a recording the channel list and all the label slots stay empty, so windows can be
    // marked but nothing is measured for them.
    RawDataFile* recording = GetData();
    if (!recording) {
        return;
    }
    // The order of the AddChannel calls is the order in which the channels are stored. Translation
    // adds five entries and rotation three, which fills MaxChannels exactly; a further channel
    // needs larger arrays.
    if (recording->TranslationData()) {
        VerticalLabel = AddChannel(EGNVertical, kVertical);
        APLabel = AddChannel(EGNAP, kAP);
        SlantLabel = AddChannel(EGNSlant, kSlant);
        LateralLabel = AddChannel(EGNLateral, kLateral);
        VelocityLabel = AddChannel(EGNVelocity, kVelocity);
    }
    if (recording->RotationData()) {
        FrontalLabel = AddChannel(EGNFrontalRotation, kFrontal);
        // The two difference labels bypass AddChannel, so they get no channel-list entry and no
        // stored value.
        DiffVerticalLabel = LoadLabel(kDiffVertical);
        HorizontalLabel = AddChannel(EGNHorizontalRotation, kHorizontal);
        DiffAPLabel = LoadLabel(kDiffAP);
        SagittalLabel = AddChannel(EGNSagittalRotation, kSagittal);
    }
}

TEGNSummaryDocument::~TEGNSummaryDocument() = default;

std::optional<std::string> TEGNSummaryDocument::AddChannel(int kind, unsigned id) {
    std::optional<std::string> label = LoadLabel(id);
    // The entry is made even when the label could not be loaded. Such a channel is still stored,
    // with the 0 its record field starts with, since Mark goes by the label slot. There is no
    // bounds check, so callers must stay within MaxChannels.
    ChannelKinds[ChannelCount] = kind;
    ChannelLabels[ChannelCount] = label.value_or("");
    ++ChannelCount;
    return label;
}

// ---------------------------------------------------------------------------
// Reference and marking.

void TEGNSummaryDocument::SetReferenceFrame(unsigned frame) {
    // Records that are already marked are not measured again; they keep their differences from the
    // earlier reference.
    ReferenceFrame = frame;
    RawDataFile* recording = GetData();
    if (!recording) {
        return;
    }
    // The array positions are vertical 0, A/P 1, lateral 2, horizontal 3, frontal 4 and sagittal
    // 5. Mark repeats these pairs of channel and position, so a change here has to be made there
    // too.
    if (recording->TranslationData()) {
        ReferenceValues[0] = static_cast<float>(EGNChannelValue(recording, frame, 1));
        ReferenceValues[1] = static_cast<float>(EGNChannelValue(recording, frame, 0));
        ReferenceValues[2] = static_cast<float>(EGNChannelValue(recording, frame, 3));
    }
    if (recording->RotationData()) {
        ReferenceValues[4] = static_cast<float>(EGNChannelValue(recording, frame, 12));
        ReferenceValues[3] = static_cast<float>(EGNChannelValue(recording, frame, 2));
        ReferenceValues[5] = static_cast<float>(EGNChannelValue(recording, frame, 13));
    }
}

bool TEGNSummaryDocument::Mark(unsigned start, unsigned length) {
    auto* record = new TEGNRecord(start, length, 0);
    // The summary takes the record over only when it accepts it. After a refusal the record still
    // belongs to this method and is deleted here.
    if (!TSummaryDocument::Mark(record)) {
        delete record;
        return false;
    }
    RawDataFile* recording = GetData();
    // Integer division picks the frame: start 100 with length 41 measures frame 120, and length 0
    // measures the start frame itself.
    const unsigned middle = start + length / 2;
    auto difference = [&](int channel, int reference) {
        const long double value = EGNChannelValue(recording, middle, channel);
        return static_cast<float>(value - static_cast<long double>(ReferenceValues[reference]));
    };
    // The slant is the length of the vertical and A/P movement taken together: 3 mm and 4 mm give
    // 5 mm.
    auto slant = [&] {
        return static_cast<float>(std::sqrt(static_cast<long double>(record->Vertical) * record->Vertical +
                                            static_cast<long double>(record->AP) * record->AP));
    };
    // The slant is worked out after each of its two parts. After the first step A/P is still 0 and
    // the slant equals the size of the vertical; the A/P step then replaces it with the combined
    // length.
    if (VerticalLabel) {
        record->Vertical = difference(1, 0);
        record->Slant = slant();
    }
    if (APLabel) {
        record->AP = difference(0, 1);
        record->Slant = slant();
    }
    // The velocity is taken as it is at the middle frame, not as a difference from the reference.
    if (VelocityLabel && recording) {
        record->Velocity = static_cast<float>(recording->Velocity(middle, 2));
    }
    if (LateralLabel) {
        record->Lateral = difference(3, 2);
    }
    if (FrontalLabel) {
        record->FrontalRotation = difference(12, 4);
    }
    if (HorizontalLabel) {
        record->HorizontalRotation = difference(2, 3);
    }
    if (SagittalLabel) {
        record->SagittalRotation = difference(13, 5);
    }
    // A new window makes the old text stale. Emptying it lets the narrative view generate it
    // again.
    SetNarrativeText("");
    return true;
}

void TEGNSummaryDocument::UnMark(TDataMarker* marker) {
    TSummaryDocument::UnMark(marker);
    SetNarrativeText("");
    // Removing the last window leaves nothing to store, so the summary then counts as unchanged
    // and an unforced Commit writes nothing.
    SetDirty(NumberOfMarkers() > 0);
}

void TEGNSummaryDocument::UnMarkAll() {
    TSummaryDocument::UnMarkAll();
    SetDirty(false);
}

void TEGNSummaryDocument::GenerateNarrative() {
    // Clearing first means that a summary without a recording ends up with an empty narrative
    // instead of its old one.
    Narrative.clear();
    if (RawDataFile* recording = GetData()) {
        clyegnvw::BuildEGNNarrative(Narrative, *recording, {VelocitySentence, LateralSentence});
    }
}

// ---------------------------------------------------------------------------
// Storing and loading.

namespace {

// Writes the analysis, EGN and X-Y rows and removes the analysis they
// replace (`previous`, 0 for none), all in `transaction`, and commits it;
// returns the new analysis number. Throws IBPP::Exception.
int WriteEGNRows(TEGNSummaryDocument& summary, IBPP::Database database,
                 IBPP::Transaction transaction, int previous) {
    RawDataFile* recording = summary.GetData();
    auto* data = dynamic_cast<TDataDocument*>(summary.GetDataDocument());
    IBPP::Date today;
    today.Today();
    // The second and third statements keep their prepared inserts through the loop below. The
    // first is used for everything else, including the generator calls inside the loop, which
    // would otherwise displace an insert.
    IBPP::Statement st1 = IBPP::StatementFactory(database, transaction);
    IBPP::Statement st2 = IBPP::StatementFactory(database, transaction);
    IBPP::Statement st3 = IBPP::StatementFactory(database, transaction);
    IBPP::Blob notes = clydocvw::WriteTextBlob(database, transaction, summary.GetNarrative());

    // One width is stored for the whole summary, taken from the first window, and Open gives it to
    // every window. Without windows it is 0.
    TDataMarker* first = summary.GetMark(static_cast<short>(0));
    const int width = first ? static_cast<int>(first->GetLength()) : 0;

    const int number = clydocvw::NextGeneratorValue(st1, "ANALYSISNUM_GEN");
    clydocvw::InsertAnalysisRow(st1, number, today, summary.GetTitle(), "EGN", notes,
                                data ? static_cast<int>(data->GetTraceNumber()) : 0);

    st1->Prepare("insert into EGNSUMMARY values(?, ?, ?, ?, ?)");
    st1->Set(1, static_cast<int32_t>(number));
    st1->Set(2, static_cast<int32_t>(width));
    st1->Set(3, recording && recording->RestingEGN() != 0);
    st1->Set(4, static_cast<int32_t>(recording ? recording->EGNFunction() : 0));
    st1->Set(5, static_cast<int32_t>(number));
    st1->Execute();

    st2->Prepare("insert into EGNMARKER values (?, ?, ?, ?)");
    st3->Prepare("insert into EGNCHANNEL values (?, ?, ?, ?, ?)");
    for (short index = 0; index < summary.NumberOfMarkers(); ++index) {
        TDataMarker* marker = summary.GetMark(index);
        // The marker's own key ties its channel rows to it. Three windows with eight channels make
        // 3 marker rows and 24 channel rows.
        const int key = clydocvw::NextGeneratorValue(st1, "EGNMARKER_GEN");
        st2->Set(1, static_cast<int32_t>(key));
        st2->Set(2, static_cast<int16_t>(marker->GetNumber()));
        st2->Set(3, static_cast<int32_t>(marker->GetStart()));
        st2->Set(4, static_cast<int32_t>(number));
        st2->Execute();
        auto* record = dynamic_cast<TEGNRecord*>(marker);
        for (int c = 0; c < summary.ChannelCount; ++c) {
            st3->Set(1, static_cast<int32_t>(0));
            st3->Set(2, summary.ChannelLabels[c]);
            st3->Set(3, record ? record->GetValue(summary.ChannelKinds[c]) : 0.0f);
            st3->Set(4, static_cast<int32_t>(summary.ChannelKinds[c]));
            st3->Set(5, static_cast<int32_t>(key));
            st3->Execute();
        }
    }
    // The recording's X-Y rows go under the same analysis number.
    if (recording) {
        clyegnvw::InsertXYRows(st1, number, *recording);
    }
    // The old analysis is deleted in the same transaction as the inserts, so a failure before the
    // commit leaves it in place.
    if (previous != 0) {
        clyegnvw::DeleteAnalysis(st1, previous);
    }
    transaction->Commit();
    return number;
}

using clydocvw::RollBack;

} // namespace

bool TEGNSummaryDocument::Commit(bool force) {
    if (!IsDirty() && !force) {
        return true;
    }
    // Read before the new number is set below; it names the analysis that this one replaces.
    const int previous = GetAnalysisNumber();

    IBPP::Transaction transaction = clyegnvw::BeginTitledCommit(*this, force);
    if (transaction.intf() == nullptr) {
        return false;
    }
    IBPP::Database database = clydocvw::SummaryDatabase(*this)->GetDatabase();

    int number = 0;
    try {
        number = WriteEGNRows(*this, database, transaction, previous);
    } catch (const IBPP::Exception&) {
        // The dirty flag and the old analysis number are left alone, so a later Commit can try
        // again and still replaces the right analysis.
        RollBack(transaction);
        return false;
    }
    SetDirty(false);
    SetAnalysisNumber(number);
    return true;
}

bool TEGNSummaryDocument::Open(int, const char* number) {
    const std::optional<int> analysis = clydocvw::ParseAnalysisNumber(number);
    if (!analysis) {
        // Nothing stored to load (a revert of a summary never stored).
        return false;
    }
    IBPP::Transaction transaction = clydocvw::StartSummaryTransaction(*this);
    if (transaction.intf() == nullptr) {
        return false;
    }
    IBPP::Database database = clydocvw::SummaryDatabase(*this)->GetDatabase();

    std::string title;
    std::string narrative;
    if (clyegnvw::ReadAnalysisRow(database, transaction, *analysis, title, narrative)) {
        SetTitle(title.c_str());
        SetAnalysisNumber(*analysis);
    }

    try {
        IBPP::Statement st = IBPP::StatementFactory(database, transaction);
        st->Prepare("select EGNMARKERWIDTH from EGNSUMMARY where EGNSUMMARYNUM = ?");
        st->Set(1, static_cast<int32_t>(*analysis));
        st->Execute();
        // Stays 0 when there is no EGNSUMMARY row; the windows are then measured at their start
        // frames.
        int32_t width = 0;
        if (st->Fetch()) {
            st->Get(1, width);
        }
        IBPP::Statement markers = IBPP::StatementFactory(database, transaction);
        markers->Prepare("select * from EGNMARKER where EGNSUMMARYNUM = ?");
        markers->Set(1, static_cast<int32_t>(*analysis));
        markers->Execute();
        std::vector<clydocvw::StoredMarkerRow> rows;
        // Columns are read by position, so 2 and 3 must match the marker number and start in the
        // insert of WriteEGNRows. The rows are gathered first because they are put in order as a
        // set.
        while (markers->Fetch()) {
            clydocvw::StoredMarkerRow row;
            markers->Get(2, row.Number);
            markers->Get(3, row.Start);
            rows.push_back(row);
        }
        // The stored channel values are not read. Mark measures each window again, against the
        // reference values held now. A negative width is raised to 0, since the cast would turn it
        // into a huge length.
        for (unsigned start : clydocvw::MarkerStartsInOrder(rows, GetMaxMarkers())) {
            Mark(start, static_cast<unsigned>(std::max<int32_t>(width, 0)));
        }
    } catch (const IBPP::Exception&) {
        // Whatever was loaded so far stays.
    }
    try {
        transaction->Commit();
    } catch (const IBPP::Exception&) {
        RollBack(transaction);
    }

    // The stored narrative is handed over last because every successful Mark above empties the
    // text.
    clydocvw::FinishOpening(*this, narrative);
    return false;
}

bool TEGNSummaryDocument::Revert(bool clear) { return TSummaryDocument::Revert(clear); }

bool TEGNSummaryDocument::Close() {
    return TSummaryDocument::Close();
}

bool TEGNSummaryDocument::CanClose() {
    return TSummaryDocument::CanClose();
}

// ---------------------------------------------------------------------------
// Properties.

int TEGNSummaryDocument::FindProperty(const char* name) {
    return name && std::strcmp(name, kPropertyName) == 0 ? EGNSummary : 0;
}

int TEGNSummaryDocument::PropertyFlags(int index) {
    if (index == EGNSummary) {
        return 1;
    }
    // Lower indexes belong to the base class; higher ones are unknown and get no flags.
    // PropertyName splits them the same way.
    return index < EGNSummary ? TSummaryDocument::PropertyFlags(index) : 0;
}

const char* TEGNSummaryDocument::PropertyName(int index) {
    if (index == EGNSummary) {
        return kPropertyName;
    }
    return index < EGNSummary ? TSummaryDocument::PropertyName(index) : nullptr;
}

int TEGNSummaryDocument::GetProperty(int index, void* dest, int textLen) {
    // The summary answers for its own property only while it is open; every other request goes to
    // the file document.
    if (index == EGNSummary && IsOpen()) {
        return CopyTextProperty(kPropertyName, dest, textLen);
    }
    return OWL::TFileDocument::GetProperty(index, dest, textLen);
}
