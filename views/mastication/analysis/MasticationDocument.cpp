/*
 * Holds the chewing cycles found in a jaw-tracking recording, together with the selected cycle,
 * the averaged pattern, the normal pattern and the class choices that views ask for. Analyze
 * detects cycles and then processes them, while MoveCycleBoundary edits the list by hand and
 * repeats just the processing. The selected cycle is kept as a copy, not as a reference into the
 * list, so code that changes a listed cycle has to copy it back. Recording data and both patterns
 * can be absent, and the accessors then answer with null, zero or an empty cycle. Selecting or
 * toggling a cycle is announced to the whole document tree of the recording.
 */
#include "views/mastication/analysis/MasticationDocument.h"

#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "platform/help/Help.h"
#include "views/mastication/analysis/DocumentTree.h"
#include "views/mastication/analysis/NormalPattern.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

constexpr const char* kPropertyName = "Mastication";
// Room reserved in the cycle lists: a chewing recording rarely holds more.
constexpr std::size_t kReservedCycles = 50;

} // namespace

// The parent is tested with dynamic_cast, so RecordingDocument is null when the parent is some
// other kind of document. GetData and NotifyRecordingViews check for that. The analysis limits are
// copied from the global settings here, one copy per document.
TMasticationDocument::TMasticationDocument(OWL::TDocument* parent)
    : TSummaryDocument(parent), RecordingDocument(dynamic_cast<TDataDocument*>(parent)),
      Starting(GlobalStartingCycleNumber()), MaximumCycles(GlobalDefaultNumberOfCycles()),
      SDLimit(GlobalStandardDeviationThreshold()), Occlusal(GlobalOcclusalThreshold()) {
    CycleList.reserve(kReservedCycles);
    ACPCycleList.reserve(kReservedCycles);
    AnalysisType = kAnalysisType;
    LoadClassNames();

    TNormalPatternTable normal = LoadNormalPattern();
    NormalPattern = std::move(normal.Pattern);
    NormalTCP = std::move(normal.TerminalPosition);

    if (RawDataFile* data = GetData()) {
        // Trace type 'O' turns Analyze into a no-op for this document. Without recording data
        // neither flag is assigned here.
        Disabled = data->TraceType() == 'O';
        Left = data->ChewingSide() == 1;
    }
}

TMasticationDocument::~TMasticationDocument() = default;

// ---------------------------------------------------------------------------
// Document operations.

bool TMasticationDocument::Close() {
    return TSummaryDocument::Close();
}

bool TMasticationDocument::CanClose() {
    return TSummaryDocument::CanClose();
}

bool TMasticationDocument::Mark(unsigned, unsigned) {
    return false;
}

// The match is exact and case-sensitive. Any other name gives 0 and is not passed on to the base
// class.
int TMasticationDocument::FindProperty(const char* name) {
    return name && std::strcmp(name, kPropertyName) == 0 ? kMasticationProperty : 0;
}

int TMasticationDocument::PropertyFlags(int index) {
    if (index == kMasticationProperty) {
        return 1;
    }
    // Indexes below kMasticationProperty are the base class's to answer; those above it are
    // unknown and give 0.
    return index < kMasticationProperty ? TSummaryDocument::PropertyFlags(index) : 0;
}

const char* TMasticationDocument::PropertyName(int index) {
    if (index == kMasticationProperty) {
        return kPropertyName;
    }
    return index < kMasticationProperty ? TSummaryDocument::PropertyName(index) : nullptr;
}

void TMasticationDocument::Help(unsigned long id) {
    RH_ShowHelp(reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1)), ChewHelpPath(),
                HH_HELP_CONTEXT, static_cast<DWORD_PTR>(id));
}

RawDataFile* TMasticationDocument::GetData() const {
    return RecordingDocument ? RecordingDocument->GetData() : nullptr;
}

// ---------------------------------------------------------------------------
// Analysis.

void TMasticationDocument::Analyze() {
    if (Disabled) {
        return;
    }
    // Detection comes first because processing works on the detected list. MoveCycleBoundary skips
    // this step, so a boundary set by hand is not detected anew.
    DetectCycles();
    ProcessCycles();
}

// ---------------------------------------------------------------------------
// Cycles.

int TMasticationDocument::NumberValid() const {
    int valid = 0;
    for (const TCycle& cycle : CycleList) {
        if (cycle.Valid() != 0) {
            ++valid;
        }
    }
    return valid;
}

namespace {

// Looks up by position counted from 1, without checking the number the cycle itself carries. In a
// list of three, 3 reads index 2, while 0 and 4 give a default cycle. The result is a copy, so
// changing it leaves the list alone.
TCycle CycleByNumber(const std::vector<TCycle>& list, short n) {
    if (n < 1 || n > static_cast<int>(list.size())) {
        return {};
    }
    return list[static_cast<std::size_t>(n - 1)];
}

} // namespace

TCycle TMasticationDocument::GetCycle(short n) const {
    return CycleByNumber(CycleList, n);
}

TCycle TMasticationDocument::GetACPCycle(short n) const {
    return CycleByNumber(ACPCycleList, n);
}

// Both end frames belong to a cycle, and the first match in list order wins. A frame between
// cycles gives a default cycle.
TCycle TMasticationDocument::FindCycle(std::uint32_t frame) const {
    for (const TCycle& cycle : CycleList) {
        if (cycle.Start() <= frame && frame <= cycle.End()) {
            return cycle;
        }
    }
    return {};
}

int TMasticationDocument::ListIndex(short number) const {
    if (number < 1) {
        return -1;
    }
    // Cycles are numbered by their list position; a list whose numbers
    // have gaps is searched.
    const std::size_t position = static_cast<std::size_t>(number - 1);
    // The direct hit saves the search. With cycles numbered 1, 2, 4, number 4 points past the end
    // and the search finds it at index 2; number 3 lands on cycle 4, is not found by the search
    // either, and gives -1.
    if (position < CycleList.size() && CycleList[position].Number() == number) {
        return static_cast<int>(position);
    }
    for (std::size_t i = 0; i < CycleList.size(); ++i) {
        if (CycleList[i].Number() == number) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void TMasticationDocument::SetCycles(std::vector<TCycle> cycles) {
    CycleList = std::move(cycles);
    // The selection follows its number into the new list and takes over the new values. If that
    // number is gone, the selection becomes empty.
    if (!Current.IsEmpty()) {
        const int listed = ListIndex(Current.Number());
        Current = listed >= 0 ? CycleList[static_cast<std::size_t>(listed)] : TCycle();
    }
}

bool TMasticationDocument::MoveCycleBoundary(short number, TCycleBoundary boundary,
                                             std::uint32_t frame) {
    const int listed = ListIndex(number);
    if (listed < 0) {
        return false;
    }
    const std::size_t index = static_cast<std::size_t>(listed);
    TCycle& cycle = CycleList[index];

    // Each boundary stays strictly between its neighbours, so the phases
    // keep their order and the cycles do not overlap.
    std::uint64_t lower = 0;
    // The limits are 64-bit so that adding 1 to the highest frame number cannot wrap to 0. The
    // subtractions test for 0 first for the same reason.
    std::uint64_t upper = 0;
    switch (boundary) {
    case TCycleBoundary::Start:
        // The limit is the previous cycle's occlusion start, not its end, since SetCycleEnds sets
        // the ends again after the move.
        lower = index > 0 ? std::uint64_t{CycleList[index - 1].OcclusionStart()} + 1 : 0;
        upper = cycle.TurningPoint() > 0 ? std::uint64_t{cycle.TurningPoint()} - 1 : 0;
        break;
    case TCycleBoundary::TurningPoint:
        lower = std::uint64_t{cycle.Start()} + 1;
        upper = cycle.OcclusionStart() > 0 ? std::uint64_t{cycle.OcclusionStart()} - 1 : 0;
        break;
    case TCycleBoundary::OcclusionStart: {
        lower = std::uint64_t{cycle.TurningPoint()} + 1;
        if (index + 1 < CycleList.size()) {
            const std::uint32_t next = CycleList[index + 1].Start();
            upper = next > 0 ? std::uint64_t{next} - 1 : 0;
        } else {
            // The last cycle ends one frame after its occlusion start,
            // which must still lie inside the recording.
            const RawDataFile* data = GetData();
            // With 1000 frames the limit is 998, which leaves 999, the last frame, for the end.
            // With no data or fewer than two frames it is 0, below the lower limit of at least 1,
            // so the move is refused.
            const std::uint64_t frames = data ? data->SampleCount() : 0;
            upper = frames >= 2 ? frames - 2 : 0;
        }
        break;
    }
    }
    if (lower > upper) {
        return false; // no room for the boundary: the cycle stays as it is
    }
    // A request outside the limits is moved to the nearest one. For a turning point between start
    // 100 and occlusion start 180 the limits are 101 and 179, so a request for 250 stores 179.
    const std::uint32_t clamped = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(std::max<std::uint64_t>(frame, lower), upper));
    switch (boundary) {
    case TCycleBoundary::Start:
        cycle.SetStart(clamped);
        break;
    case TCycleBoundary::TurningPoint:
        cycle.SetTurningPoint(clamped);
        break;
    case TCycleBoundary::OcclusionStart:
        cycle.SetOcclusionStart(clamped);
        break;
    }

    SetCycleEnds();
    // The selected copy is refreshed before processing so that it already has the new boundary,
    // and once more afterwards to pick up what processing changed in the listed cycle.
    if (Current.Number() == number) {
        Current = CycleList[index];
    }
    ProcessCycles();
    if (Current.Number() == number) {
        Current = CycleList[index];
    }
    return true;
}

void TMasticationDocument::CurrentCycle(const TCycle& cycle) {
    Current = cycle;
    // Passes the address of the member, not of the argument, so the pointer does not depend on the
    // caller's object.
    NotifyRecordingViews(kCurrentCycleChanged, &Current);
}

void TMasticationDocument::ToggleCurrentCycle() {
    // Must run before the cycle is touched, as it may take the document out of its saved state and
    // drop the pattern.
    CheckStoredBeforeChange();
    const short number = Current.Number();
    const int listed = ListIndex(number);
    if (listed < 0) {
        return;
    }
    TCycle& cycle = CycleList[static_cast<std::size_t>(listed)];
    if (cycle.Valid() != 0) {
        cycle.SetRejected(1);
    } else {
        // Accepting a cycle withdraws its rejection, so that the next
        // validation does not silently reject it again.
        cycle.SetRejected(0);
        cycle.SetValid(1);
    }
    // The list element was changed, so the copy has to follow before the views are handed its
    // address.
    Current = cycle;

    CalculatePositions(true);
    CalculateTimes(true);
    CalculateLateralWidths(true);
    NotifyRecordingViews(kCycleToggled, &Current);
}

// ---------------------------------------------------------------------------
// The pattern and the normal pattern.

const TCycleAverage* TMasticationDocument::ACPVertical() const {
    // Points into Pattern and is null without one. Callers should fetch it again after a change,
    // because CheckStoredBeforeChange can destroy the pattern.
    return Pattern ? &Pattern->Vertical() : nullptr;
}
const TCycleAverage* TMasticationDocument::ACPAntPost() const {
    return Pattern ? &Pattern->AntPost() : nullptr;
}
const TCycleAverage* TMasticationDocument::ACPLateral() const {
    return Pattern ? &Pattern->Lateral() : nullptr;
}
const TCycleAverage* TMasticationDocument::ACPTime() const {
    return Pattern ? &Pattern->Time() : nullptr;
}
const TCycleAverage* TMasticationDocument::ACPVelocity() const {
    return Pattern ? &Pattern->Velocity() : nullptr;
}

double TMasticationDocument::FrontalOpeningAngle() const {
    // A result of 0.0 can also mean that there is no pattern; a null ACP accessor tells the two
    // cases apart.
    return Pattern ? Pattern->FrontalOpeningAngle() : 0.0;
}
double TMasticationDocument::HorizontalOpeningAngle() const {
    return Pattern ? Pattern->HorizontalOpeningAngle() : 0.0;
}
double TMasticationDocument::FrontalClosingAngle() const {
    return Pattern ? Pattern->FrontalClosingAngle() : 0.0;
}
double TMasticationDocument::HorizontalClosingAngle() const {
    return Pattern ? Pattern->HorizontalClosingAngle() : 0.0;
}
double TMasticationDocument::MaxOpeningVelocity() const {
    return Pattern ? Pattern->MaxOpeningVelocity() : 0.0;
}
double TMasticationDocument::MaxClosingVelocity() const {
    return Pattern ? Pattern->MaxClosingVelocity() : 0.0;
}
double TMasticationDocument::AverageOpeningVelocity() const {
    return Pattern ? Pattern->AverageOpeningVelocity() : 0.0;
}
double TMasticationDocument::AverageClosingVelocity() const {
    return Pattern ? Pattern->AverageClosingVelocity() : 0.0;
}

const TCycleStats* TMasticationDocument::NormalVertical() const {
    return NormalPattern ? &NormalPattern->Vertical() : nullptr;
}
const TCycleStats* TMasticationDocument::NormalAntPost() const {
    return NormalPattern ? &NormalPattern->AntPost() : nullptr;
}
const TCycleStats* TMasticationDocument::NormalLateral() const {
    return NormalPattern ? &NormalPattern->Lateral() : nullptr;
}
const TCycleStats* TMasticationDocument::NormalVelocity() const {
    return NormalPattern ? &NormalPattern->Velocity() : nullptr;
}
const TCycleStats* TMasticationDocument::NormalTCPVertical() const {
    // Tested separately from NormalPattern, as the two are loaded as separate pointers and one may
    // be null without the other.
    return NormalTCP ? &NormalTCP->Vertical() : nullptr;
}
const TCycleStats* TMasticationDocument::NormalTCPAntPost() const {
    return NormalTCP ? &NormalTCP->AntPost() : nullptr;
}
const TCycleStats* TMasticationDocument::NormalTCPLateral() const {
    return NormalTCP ? &NormalTCP->Lateral() : nullptr;
}

// ---------------------------------------------------------------------------
// Classes.

TCycleClass TMasticationDocument::PatternClass(int index) const {
    return index >= 0 && index < 5 ? Classes[index] : ClassNone;
}

void TMasticationDocument::SetClass(int index, TCycleClass value) {
    if (index >= 0 && index < 5) {
        Classes[index] = value;
        // Marks the document dirty even when the value is unchanged; an index outside 0 to 4
        // changes nothing.
        SetDirty(true);
    }
}

// Unlike SetClass, this leaves the dirty flag alone, so a caller that wants the clearing saved
// must set it.
void TMasticationDocument::ClearClasses() {
    for (TCycleClass& value : Classes) {
        value = ClassNone;
    }
}

// ---------------------------------------------------------------------------
// Helpers.

// The views of the analyses on a recording show the current cycle as much
// as the sweep does: the whole document tree of the recording hears it.
void TMasticationDocument::NotifyRecordingViews(int event, const void* item) {
    if (RecordingDocument) {
        // The item travels as a bare address in the LPARAM, so it must stay valid while the views
        // handle the event.
        NotifyDocumentTree(*RecordingDocument, event, reinterpret_cast<LPARAM>(item));
    }
}

void TMasticationDocument::CheckStoredBeforeChange() {
    if (!IsSaved()) {
        return;
    }
    CheckForNewAnalysis();
    // The second test detects whether CheckForNewAnalysis cleared the saved state. If it did, the
    // old average no longer belongs to the analysis being changed and is dropped; otherwise it
    // stays.
    if (!IsSaved()) {
        Pattern.reset();
    }
}
