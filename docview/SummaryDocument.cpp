/*
 * Keeps a summary's markers, title, narrative and saved state consistent with one another. Mark,
 * UnMark and UnMarkAll first settle what happens to a saved summary through CheckForNewAnalysis,
 * then change the list, the numbers and the colours, and finally notify the trace document's
 * views. Emptying the narrative is what makes GetNarrative generate it again. Commit sets the
 * saved flag, and Revert or CheckForNewAnalysis clears it.
 */
#include "docview/SummaryDocument.h"

#include "docview/DataDocument.h"
#include "platform/owl/ComboBoxData.h"
#include "platform/win/Focus.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Registry.h"
#include "shared/RegistryPaths.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kMaxMarkersValue = "MaxMarkers";
constexpr const char* kDescriptionProperty = "Description";
constexpr const char* kSummaryDocumentText = "Summary Document";

// The marker limit. The setting "MaxMarkers" is written as 12 when it is
// missing; whatever it holds, the limit is 12, the number of marker colours.
int ReadMaxMarkers() {
    constexpr int kLimit = TSummaryDocument::kMarkerColorCount;
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, RegistryRootKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                       KEY_READ | KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return kLimit;
    }
    // The content is not used; the query only tells whether the value can be read. It also fails
    // for a value longer than these 20 bytes, which is then replaced by 12.
    BYTE buffer[20] = {};
    DWORD size = sizeof buffer;
    if (RegQueryValueEx(key, kMaxMarkersValue, nullptr, nullptr, buffer, &size) != ERROR_SUCCESS) {
        const DWORD value = kLimit;
        RegSetValueEx(key, kMaxMarkersValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                      sizeof value);
    }
    // A stored value below or above the limit is read as the limit.
    RegCloseKey(key);
    return kLimit;
}

} // namespace

// UnMark finds a marker's slot by comparing colours, so the entries must stay distinct. Their
// order is the order in which AssignColor hands them out.
const OWL::TColor TSummaryDocument::MarkerColors[kMarkerColorCount] = {
    {255, 0, 255}, {0, 255, 0},   {235, 192, 0}, {0, 255, 255}, {255, 0, 0},   {0, 0, 255},
    {128, 0, 255}, {0, 170, 0},   {255, 150, 0}, {0, 128, 255}, {170, 0, 0},   {0, 0, 170},
};

TSummaryDocument::TSummaryDocument(OWL::TDocument* parent)
    : OWL::TFileDocument(parent), DataDocument(parent), MaxMarkers(ReadMaxMarkers()) {
    Markers.reserve(kMarkerColorCount);
}

TSummaryDocument::~TSummaryDocument() = default;

// Close and CanClose stay for each summary to answer; these are the answers
// they share: Close has the document manager flush the summary (asking the
// user about unsaved changes) and leaves it clean; CanClose asks only when
// there are unsaved changes.
bool TSummaryDocument::Close() {
    // A refused flush returns before the dirty flag is cleared.
    if (HasDocManager() && !GetDocManager().FlushDoc(*this)) {
        return false;
    }
    SetDirty(false);
    return true;
}

bool TSummaryDocument::CanClose() {
    if (!IsDirty()) {
        return true;
    }
    // Without a document manager there is nobody to ask, so unsaved changes do not hold up
    // closing.
    return HasDocManager() ? GetDocManager().FlushDoc(*this) : true;
}

// ---------------------------------------------------------------------------
// Commit and revert.

bool TSummaryDocument::Commit(bool force) {
    // Read before the file document's Commit, which may change the flag, and put back afterwards.
    const bool dirty = IsDirty();
    if (!OWL::TFileDocument::Commit(force)) {
        return false;
    }
    SetDirty(dirty);
    SavedFlag = true;
    return true;
}

bool TSummaryDocument::Revert(bool clear) {
    OWL::TFileDocument::Revert(clear);
    // The reload runs before the resets, so a number, title or saved flag it sets is cleared
    // below, while markers it adds stay.
    if (!clear) {
        Open(0, nullptr);
    }
    AnalysisNum = 0;
    SavedFlag = false;
    SetTitle("");
    SetNarrativeText("");
    // Last, so that changes made during the reload do not leave the summary dirty.
    SetDirty(false);
    return true;
}

// Both answers leave the summary unsaved, so further marker changes do not ask again until it is
// saved once more. Anything but Yes, including a message box that fails, counts as No.
void TSummaryDocument::CheckForNewAnalysis() {
    const int answer = MessageBox(GetFocus(), "Would you like to create a new summary?",
                                  "Summary Changed", MB_YESNO | MB_ICONQUESTION);
    if (answer == IDYES) {
        // A new summary with the same markers: the next commit stores it anew.
        Revert(true);
    } else {
        // The stored summary is edited: its number stays, the narrative is
        // written again when next asked for.
        SavedFlag = false;
        SetNarrativeText("");
    }
}

// ---------------------------------------------------------------------------
// Title and narrative.

void TSummaryDocument::SetTitle(const char* title) {
    // A std::string must not be built from null, so null becomes an empty title.
    Title = title ? title : "";
    NotifyViews(kSummaryChanged);
}

void TSummaryDocument::SetNarrativeText(std::string text) {
    Narrative = std::move(text);
    // An empty text leaves the flag alone, so dropping the narrative to have it generated again is
    // not itself an unsaved change.
    if (!Narrative.empty()) {
        SetDirty(true);
    }
    NotifyViews(kNarrativeChanged);
}

// The reference gives direct access to the text: edits made through it neither set the dirty flag
// nor notify the views. If the generator leaves the text empty, the next call runs it again.
std::string& TSummaryDocument::GetNarrative() {
    if (Narrative.empty()) {
        GenerateNarrative();
    }
    return Narrative;
}

// ---------------------------------------------------------------------------
// Markers.

bool TSummaryDocument::Mark(TDataMarker* marker) {
    if (!marker) {
        return false;
    }
    // The refusals come before the saved-summary question, so a marker that is not added changes
    // nothing.
    if (NumberOfMarkers() >= MaxMarkers) {
        MessageBeep(MB_ICONHAND);
        return false;
    }
    const bool held = std::any_of(Markers.begin(), Markers.end(),
                                  [marker](const auto& m) { return m.get() == marker; });
    if (held) {
        return false; // already this summary's: adding it again would own it twice
    }
    // Asked before the marker is added, because Yes clears the dirty flag, which must be set
    // afterwards for the new marker.
    if (SavedFlag) {
        CheckForNewAnalysis();
    }
    // The colour is chosen while NextMarkerNumber is still this marker's own number.
    AssignColor(*marker);
    marker->Number(static_cast<short>(NextMarkerNumber));
    ++NextMarkerNumber;
    // From here the list owns the marker, and the caller must not delete it.
    Markers.emplace_back(marker);
    NotifyDataViews();
    // With this switched off, a subclass can add markers without making the summary dirty.
    if (MarkingDirty) {
        SetDirty(true);
    }
    return true;
}

void TSummaryDocument::AssignColor(TDataMarker& marker) {
    // Number 13 gets index (13 - 1) % 12 = 0, the first colour again, and no bit is set for it.
    if (NextMarkerNumber > kMarkerColorCount) {
        marker.SetColor(MarkerColors[(NextMarkerNumber - 1) % kMarkerColorCount]);
        return;
    }
    // Free slots are reused lowest first: with three markers and the second removed, the next one
    // is number 3 but takes the second colour.
    for (int i = 0; i < kMarkerColorCount; ++i) {
        if (!ColorsInUse.test(static_cast<std::size_t>(i))) {
            ColorsInUse.set(static_cast<std::size_t>(i));
            marker.SetColor(MarkerColors[i]);
            return;
        }
    }
    // Every colour is taken: the marker keeps its own.
}

void TSummaryDocument::UnMark(TDataMarker* marker) {
    if (SavedFlag) {
        CheckForNewAnalysis();
    }
    const auto it = std::find_if(Markers.begin(), Markers.end(),
                                 [marker](const auto& m) { return m.get() == marker; });
    if (it != Markers.end()) {
        // The colour must be read before the erase, which may destroy the marker. A colour that is
        // not in the table frees no slot.
        const auto colour = std::find(std::begin(MarkerColors), std::end(MarkerColors),
                                      (*it)->GetColor());
        if (colour != std::end(MarkerColors)) {
            ColorsInUse.reset(static_cast<std::size_t>(colour - std::begin(MarkerColors)));
        }
        Markers.erase(it);
    }
    // Closes the gap in the numbers: removing 2 of 1, 2, 3 turns 3 into 2, and the next marker
    // becomes 3. The remaining markers keep their colours.
    if (!Markers.empty()) {
        short number = 0;
        for (const auto& m : Markers) {
            m->Number(++number);
        }
        NextMarkerNumber = number + 1;
    } else {
        NextMarkerNumber = 1;
        // With the last marker gone, the summary counts as having nothing to save.
        SetDirty(false);
    }
    NotifyDataViews();
}

void TSummaryDocument::UnMarkAll() {
    if (SavedFlag) {
        CheckForNewAnalysis();
    }
    // Number, list and colour bits are reset together; bits left set would keep their colours from
    // new markers.
    NextMarkerNumber = 1;
    Markers.clear();
    ColorsInUse.reset();
    SetNarrativeText("");
    NotifyDataViews();
    SetDirty(false);
}

// The argument type picks the overload: short is a position counted from 0, unsigned a sample. A
// plain int converts equally well to both and does not compile.
TDataMarker* TSummaryDocument::GetMark(short index) const {
    if (index < 0 || index >= NumberOfMarkers()) {
        return nullptr;
    }
    return Markers[static_cast<std::size_t>(index)].get();
}

TDataMarker* TSummaryDocument::GetMark(unsigned sample) const {
    for (const auto& m : Markers) {
        if (m->Contains(sample)) {
            return m.get();
        }
    }
    return nullptr;
}

TDataMarker* TSummaryDocument::GetMark(unsigned start, unsigned length) const {
    for (const auto& m : Markers) {
        if (m->Overlaps(start, length)) {
            return m.get();
        }
    }
    return nullptr;
}

void TSummaryDocument::NotifyDataViews() {
    if (DataDocument) {
        DataDocument->NotifyViews(kSummaryChanged);
    }
}

RawDataFile* TSummaryDocument::GetData() const {
    // The cast also gives null for a null parent, so both cases end in a null recording.
    auto* trace = dynamic_cast<TDataDocument*>(DataDocument);
    return trace ? trace->GetData() : nullptr;
}

// ---------------------------------------------------------------------------
// Properties.

int TSummaryDocument::FindProperty(const char* name) {
    if (name && std::strcmp(name, kDescriptionProperty) == 0) {
        return Description;
    }
    return OWL::TFileDocument::FindProperty(name);
}

int TSummaryDocument::PropertyFlags(int index) {
    if (index == Description) {
        return OWL::pfGetText;
    }
    // Lower indexes belong to the file document, and higher ones have no flags.
    return index < Description ? OWL::TFileDocument::PropertyFlags(index) : 0;
}

const char* TSummaryDocument::PropertyName(int index) {
    if (index == Description) {
        return kDescriptionProperty;
    }
    return index < Description ? OWL::TFileDocument::PropertyName(index) : nullptr;
}

int TSummaryDocument::GetProperty(int index, void* dest, int textLen) {
    if (index == Description && dynamic_cast<TDataDocument*>(DataDocument)) {
        if (!dest || textLen <= 0) {
            return 0;
        }
        // At most textLen - 2 characters are copied, then the zero: a size of 10 gives the 8
        // characters "Summary ", and all 16 need a size of 18. A size of 1 gets only the zero.
        const int length = std::min(static_cast<int>(std::strlen(kSummaryDocumentText)),
                                    std::max(textLen - 2, 0));
        std::memcpy(dest, kSummaryDocumentText, static_cast<std::size_t>(length));
        static_cast<char*>(dest)[length] = '\0';
        return length;
    }
    return OWL::TFileDocument::GetProperty(index, dest, textLen);
}

// ---------------------------------------------------------------------------

int LoadComboBoxFromRegistry(OWL::TComboBoxData* data, std::string key) {
    HKEY handle = nullptr;
    // A missing key is created empty, so the result is then 1; 0 means the key could not be
    // opened.
    if (RegCreateKeyEx(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ,
                       nullptr, &handle, nullptr) != ERROR_SUCCESS) {
        return 0;
    }
    int calls = 0;
    for (DWORD index = 0;; ++index) {
        char name[256];
        // RegEnumValue overwrites the size with the name's length, so it must be set again for
        // each value.
        DWORD nameSize = sizeof name;
        // Counted before the call, so the one that ends the loop is included: three values give 4.
        ++calls;
        if (RegEnumValue(handle, index, name, &nameSize, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS) {
            break;
        }
        BYTE value[512] = {};
        DWORD size = sizeof value;
        // A value longer than 512 bytes fails here and is skipped, though its enumeration call
        // still counts. Without combo box data the values are only counted.
        if (RegQueryValueEx(handle, name, nullptr, nullptr, value, &size) == ERROR_SUCCESS && data) {
            // The text up to its first zero (or the buffer's end).
            const auto* text = reinterpret_cast<const char*>(value);
            // Registry text need not end in a zero, so the search for one stops at the size read.
            data->AddString(std::string(text, strnlen(text, size)).c_str());
        }
    }
    RegCloseKey(handle);
    return calls;
}
