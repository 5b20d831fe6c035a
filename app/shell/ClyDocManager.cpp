/*
 * Picks document templates by file title or by a recording's contents, looks up open documents and
 * passes document events to the application. MatchKey cuts a path to its title, upper-cases it and
 * tries it on one template filter after another, while FindTraceTemplate goes by view names and
 * masks. Both walk the manager's template list, so the order of registration decides between
 * templates that fit. FindDocument and GetCurrentDoc use IsLiveDocument to leave out what the
 * application holds for live views.
 */
#include "app/shell/ClyDocManager.h"

#include "platform/owl/Application.h"
#include "app/shell/ClyDocTemplate.h"
#include "app/shell/ProgramStrings.h"
#include "data/RawDataFile.h"
#include "platform/win/Cp1252.h"

#include <cstring>

namespace calyra {

// Remembers the place after the last separator seen, so "C:\DATA\SMITH.TRC" gives "SMITH.TRC", and
// a path that ends in a separator gives an empty name and fails. On failure `title` keeps its old
// value.
bool GetFileTitle(const char* path, std::string& title) {
    if (!path) {
        return false;
    }
    const char* name = path;
    for (const char* p = path; *p; ++p) {
        if (*p == '\\' || *p == '/') {
            name = p + 1;
        }
    }
    const std::size_t length = std::strlen(name);
    // The limit counts the terminating zero: 255 characters pass, 256 fail.
    if (length == 0 || length >= kMaxFileTitle) {
        return false;
    }
    title.assign(name, length);
    return true;
}

namespace {

// The cast to unsigned char keeps letters above 0x7F from being passed as negative numbers where
// char is signed.
char Upper(char c) { return static_cast<char>(win::Cp1252ToUpper(static_cast<unsigned char>(c))); }

// Matches the title against the pattern that starts at `pattern` and ends
// at the next ';' or the filter's end.
bool PatternMatches(const std::string& title, const char* pattern) {
    std::size_t t = 0;
    const char* p = pattern;
    while (*p && *p != ';') {
        // A '*' never gives characters back. On "*.TRC" the title "SMITH.TRC" stops it at the '.',
        // and the rest is compared one by one; "A.B.TRC" stops it at the first '.', and then 'T'
        // meets 'B' and fails.
        if (*p == '*') {
            ++p;
            while (t < title.size() && title[t] != '.') {
                ++t;
            }
            if (t == title.size() && *p == '.') {
                ++p;
            }
        } else if (t == title.size()) {
            // Tested before '?', which would otherwise accept the end of the title and move `t`
            // past its length.
            return false;
        } else if (*p == '?' || Upper(*p) == title[t]) {
            ++p;
            ++t;
        } else {
            return false;
        }
    }
    // The pattern ended (at ';' or the filter's end): it matches when the
    // title ended with it.
    return t == title.size();
}

} // namespace

// The title must already be in upper case, since only the pattern's letters are converted.
bool TitleMatchesFilter(const std::string& title, const char* filter) {
    if (!filter) {
        return false;
    }
    for (const char* pattern = filter;;) {
        if (PatternMatches(title, pattern)) {
            return true;
        }
        // Finds the ';' that closed the pattern just tried; the step past it below keeps the loop
        // from trying an empty pattern there for ever.
        pattern = std::strchr(pattern, ';');
        if (!pattern) {
            return false;
        }
        ++pattern;
    }
}

} // namespace calyra

TClyDocManager::TClyDocManager(int mode, OWL::TApplication* app) : OWL::TDocManager(mode, app) {}

TClyDocManager::~TClyDocManager() = default;

OWL::TDocTemplate* TClyDocManager::MatchKey(const char* pathOrKey) {
    // A null skips this test, because FindDocument would take it as a search for a document
    // without a path; GetFileTitle then turns it down.
    if (pathOrKey && FindDocument(pathOrKey)) {
        return nullptr;
    }
    std::string title;
    if (!calyra::GetFileTitle(pathOrKey, title)) {
        return nullptr;
    }
    for (char& c : title) {
        c = static_cast<char>(win::Cp1252ToUpper(static_cast<unsigned char>(c)));
    }
    for (OWL::TDocTemplate* tpl : GetTemplates()) {
        if (calyra::TitleMatchesFilter(title, tpl->GetFileFilter())) {
            return tpl;
        }
    }
    return nullptr;
}

namespace {

// The longest view name FindTraceTemplate compares.
constexpr int kMaxViewName = 80;

// A template that carries a view mask and may be offered.
TClyDocTemplate* OfferedTraceTemplate(OWL::TDocTemplate* tpl) {
    auto* masked = dynamic_cast<TClyDocTemplate*>(tpl);
    return masked && masked->IsVisible() ? masked : nullptr;
}

// The string id of the view a kind asks for; 0 for an unknown kind.
UINT ViewKindString(int kind) {
    // Kind 0 and the unassigned 6 both give 0, so the caller has to tell kind 0 apart itself.
    switch (kind) {
    case TClyDocManager::kViewEMGSweep: return calyra::IDS_MUSCLES_EMG_SWEEP;
    case TClyDocManager::kViewEGNSweep: return calyra::IDS_JAW_TRACKER_EGN_SWEEP;
    case TClyDocManager::kViewJVASweep: return calyra::IDS_TMJ_VIBRATIONS;
    case TClyDocManager::kViewMasticationSweep: return calyra::IDS_MASTICATION_SWEEP;
    case TClyDocManager::kViewJawTrackerXY: return calyra::IDS_JAW_TRACKER_XY;
    case TClyDocManager::kViewEMGEGNSweep: return calyra::IDS_EMG_EGN_SWEEP;
    default: return 0;
    }
}

// The first-view rules of a recording, in the order they are tested for
// one template. True when one holds for the template named `name`.
bool FirstViewRuleHolds(const std::string& name, unsigned short contents, short traceType, bool quickScan,
                        const OWL::TModule& strings) {
    // Views are recognised by their text alone: a template's view name must equal the string
    // table's entry to the letter.
    auto is = [&](UINT id) { return name == strings.LoadString(id); };
    const bool emg = (contents & calyra::kContentsEMG) != 0;
    if ((traceType == 'N' || traceType == 'M' || traceType == 'O') && (contents & calyra::kContentsTranslation) &&
        is(calyra::IDS_MASTICATION_SWEEP)) {
        return true;
    }
    // Equality, not a bit test: 0x50 is translation and vibration with nothing else, so 0x5F,
    // which adds EMG, passes only as a quick scan.
    if ((contents == 0x50 || quickScan) && is(calyra::IDS_TMJ_VIBRATIONS)) {
        return true;
    }
    if ((traceType == 'A' || traceType == 'D') && contents != 0 && is(calyra::IDS_JAW_TRACKER_XY)) {
        return true;
    }
    if ((contents == 0x10 || contents == 0x30) && is(calyra::IDS_EGN_SWEEP)) {
        return true;
    }
    if (emg && traceType == 'L' && is(calyra::IDS_EMG_AVERAGED_VIEW)) {
        return true;
    }
    if ((contents & calyra::kContentsTranslation) && traceType == 'G' && is(calyra::IDS_JAW_TRACKER_XY)) {
        return true;
    }
    // Jaw-tracker or vibration bits rule this view out, T-Scan bits do not: 0x008F passes, 0x001F
    // fails.
    if (emg && !(contents & 0x30) && !(contents & calyra::kContentsVibration) &&
        is(calyra::IDS_MUSCLES_EMG_SWEEP)) {
        return true;
    }
    return false;
}

} // namespace

// All rules are tried on one template before the next is looked at, so an early template that
// meets the last rule wins over a later one that meets the first. The mask candidates count only
// when the whole list has passed without a rule holding.
OWL::TDocTemplate* TClyDocManager::FindTraceTemplate(const RawDataFile& recording, int kind) {
    const OWL::TModule* strings = GetApplication();
    static const OWL::TModule noStrings("none");
    if (!strings) {
        strings = &noStrings;
    }
    const unsigned short contents = recording.ChannelsPresent();
    const short traceType = recording.TraceType();
    const bool quickScan = recording.QuickScan() != 0;
    const UINT wanted = ViewKindString(kind);
    // Kind 0 has no string either, so 0 means an unknown kind only for the others.
    if (kind != kViewFromRecording && wanted == 0) {
        return nullptr;
    }
    std::vector<OWL::TDocTemplate*> candidates;
    for (OWL::TDocTemplate* tpl : GetTemplates()) {
        TClyDocTemplate* masked = OfferedTraceTemplate(tpl);
        if (!masked) {
            continue;
        }
        // Cut to 79 characters, so a longer string table text can't be matched.
        const std::string name = std::string(masked->GetViewName()).substr(0, kMaxViewName - 1);
        if (kind != kViewFromRecording) {
            if (name == strings->LoadString(wanted)) {
                return tpl;
            }
            continue;
        }
        if (FirstViewRuleHolds(name, contents, traceType, quickScan, *strings)) {
            return tpl;
        }
        // A full list only stops the collecting; the walk goes on, as a rule may still hold for a
        // later template.
        if ((contents & masked->GetViewMask()) != 0 && candidates.size() < 24) {
            candidates.push_back(tpl);
        }
    }
    if (candidates.empty()) {
        return nullptr;
    }
    // "Trace Information" matches every recording and is registered last:
    // with three or more candidates the one before it is taken.
    return candidates.size() <= 2 ? candidates.front() : candidates[candidates.size() - 2];
}

bool TClyDocManager::HasTraceViewTemplates() const {
    for (OWL::TDocTemplate* tpl : GetTemplates()) {
        const TClyDocTemplate* masked = OfferedTraceTemplate(tpl);
        if (masked && masked->GetViewMask() != 0) {
            return true;
        }
    }
    return false;
}

// Whether a document is live is asked of its topmost parent, so a child of a live document is held
// back too. Otherwise the document itself is returned, not its root.
OWL::TDocument* TClyDocManager::GetCurrentDoc() const {
    OWL::TDocument* doc = OWL::TDocManager::GetCurrentDoc();
    OWL::TDocument* root = doc;
    while (root && root->GetParentDoc()) {
        root = root->GetParentDoc();
    }
    return root && IsLiveDocument(*root) ? nullptr : doc;
}

bool TClyDocManager::IsLiveDocument(const OWL::TDocument& doc) const {
    const TDocManagerHost* app = GetHost();
    return app && app->IsLiveDocument(doc);
}

// Live documents are skipped before paths are compared, so a file open only in a live view counts
// as not open, for MatchKey as well.
OWL::TDocument* TClyDocManager::FindDocument(const char* path) const {
    for (OWL::TDocument* doc : GetDocList()) {
        if (IsLiveDocument(*doc)) {
            continue;
        }
        const char* docPath = doc->GetDocPath();
        if (path ? (docPath && std::strcmp(docPath, path) == 0) : docPath == nullptr) {
            return doc;
        }
    }
    return nullptr;
}

// Only creation and closing are passed on; other ids are dropped, and the base class is not
// called.
void TClyDocManager::PostEvent(int id, OWL::TDocument& doc) {
    OWL::TApplication* app = GetApplication();
    if (!app) {
        return;
    }
    if (id == OWL::dnCreate) {
        app->EvNewDocument(doc);
    } else if (id == OWL::dnClose) {
        app->EvCloseDocument(doc);
    }
}

// Kept beside the document form, which alone would hide this overload from calls made through
// TClyDocManager.
void TClyDocManager::PostEvent(int id, OWL::TView& view) { OWL::TDocManager::PostEvent(id, view); }
