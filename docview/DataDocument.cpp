/*
 * Loads a trace's recording, holds it with its display scales and passes changes on to views and
 * child documents. While no recording is held, GetData goes through Open, which reads the file and
 * then refreshes caption and scales from it. AttachData takes the same path without a file and
 * also makes the window views rebuild. Methods that notify views change the recording or the
 * scales first, so a view that reads back sees the new state. SetDatabaseTrace has to follow the
 * arrival of the recording, because it takes the snapshot that UnstoredEdits later compares with.
 */
#include "docview/DataDocument.h"

#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "platform/owl/Application.h"
#include "platform/owl/Frame.h"
#include "platform/win/MessageBox.h"
#include "platform/win/RegularFile.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

namespace {

// Counted over the document's whole life: a successful open does not set FailedOpens back.
constexpr int kMaxFailedOpens = 3;
constexpr int kSlots = 16;

// A text of the main program's string table: through the document
// manager's application, else the module set with SetClyModule; the
// program's own text when neither has the entry.
std::string ProgramString(OWL::TDocument& doc, UINT id, const char* fallback) {
    OWL::TModule* module = nullptr;
    if (doc.HasDocManager() && doc.GetDocManager().GetApplication()) {
        module = doc.GetDocManager().GetApplication();
    }
    if (!module || !module->HasString(id)) {
        module = GetClyModule();
    }
    std::string text = module ? module->LoadString(id) : std::string();
    return text.empty() ? fallback : text;
}

// Null when a link between the document and the main window is missing; the message box then has
// no owner window.
HWND MainWindowOf(OWL::TDocument& doc) {
    if (doc.HasDocManager()) {
        if (OWL::TApplication* app = doc.GetDocManager().GetApplication()) {
            if (OWL::TFrameWindow* main = app->GetMainWindow()) {
                return main->GetHandle();
            }
        }
    }
    return nullptr;
}

} // namespace

TDataDocument::TDataDocument(OWL::TDocument* parent) : OWL::TFileDocument(parent) {
    // The array has no initialiser in the class, so without this Scale() would read indeterminate
    // values until a recording arrives.
    std::fill(std::begin(Scales), std::end(Scales), 1.0);
}

TDataDocument::~TDataDocument() { delete Data; }

// ---- Opening --------------------------------------------------------------------------------

RawDataFile* TDataDocument::ReadRecording(const char* path) {
    // The file is read twice: as a plain RawDataFile to learn the sample width, then from the
    // beginning with the class for that width. Widths other than 8 and 12 go to the 16-bit class.
    std::ifstream in;
    if (!win::OpenRegularFile(path ? path : "", in) || !in.good()) {
        return nullptr;
    }
    std::unique_ptr<RawDataFile> recording = std::make_unique<RawDataFile>(in);
    // The first read may have left the stream in a failed state, in which seekg does nothing, so
    // the state is cleared before rewinding.
    in.clear();
    in.seekg(0);
    if (recording->FileStatus() == RawDataFile::StatusGood) {
        const unsigned short width = recording->DataWidth();
        if (width == 8) {
            recording = std::make_unique<RawDataFile8>(in);
        } else if (width == 12) {
            recording = std::make_unique<RawDataFile12>(in);
        } else {
            recording = std::make_unique<RawDataFile16>(in);
        }
    }
    // When the first read was not good, `recording` is still that first object, so this one check
    // covers both reads.
    if (!in.good() || recording->FileStatus() != RawDataFile::StatusGood) {
        return nullptr;
    }
    return recording.release();
}

bool TDataDocument::Open(int, const char* path) {
    // GetData calls Open whenever no recording is held. Without this limit an unreadable file
    // would be read again, with another message box, at each access.
    if (FailedOpens >= kMaxFailedOpens) {
        return false;
    }
    if (!path || !*path) {
        path = GetDocPath();
    }
    // The old recording goes before the new one is read, so a failed open leaves the document with
    // none. Pointers obtained earlier from GetData are invalid from here on.
    delete Data;
    Data = ReadRecording(path);
    if (Data) {
        UpdateCaption();
        UpdateScales();
        return true;
    }
    ReportOpenFailure();
    return false;
}

void TDataDocument::ReportOpenFailure() {
    ++FailedOpens;
    if (FailedOpens < 2) {
        return; // the first failure is silent
    }
    const std::string text = ProgramString(*this, clydocvw::IDS_UNABLE_TO_OPEN, "Unable to open data file.");
    const std::string caption = ProgramString(*this, clydocvw::IDS_FILE_READ_ERROR, "File read error.");
    MessageBeep(MB_ICONHAND);
    MessageBox(MainWindowOf(*this), text.c_str(), caption.c_str(), MB_ICONHAND | MB_OK);
}

bool TDataDocument::Close() {
    if (!OWL::TFileDocument::Close()) {
        return false;
    }
    SetDirty(false);
    return true;
}

bool TDataDocument::Commit(bool force) {
    // The dirty flag is cleared only after the base class has succeeded; a refused commit leaves
    // the document marked as changed.
    if (!OWL::TFileDocument::Commit(force)) {
        return false;
    }
    SetDirty(false);
    return true;
}

bool TDataDocument::Revert(bool clear) {
    if (!OWL::TFileDocument::Revert(clear)) {
        return false;
    }
    // A plain revert reads the document's own file again, replacing the recording in memory; with
    // `clear` set nothing is read.
    if (!clear) {
        Open(0, nullptr);
    }
    return true;
}

bool TDataDocument::IsDirty() { return OWL::TFileDocument::IsDirty(); }

// Judged by the recording, not by a file: one handed in through AttachData counts as open too.
bool TDataDocument::IsOpen() { return Data != nullptr; }

bool TDataDocument::CanClose() { return OWL::TFileDocument::CanClose(); }

// ---- Properties ------------------------------------------------------------------------------

int TDataDocument::FindProperty(const char* name) {
    if (name && std::strcmp(name, "Description") == 0) {
        return Description;
    }
    return OWL::TFileDocument::FindProperty(name);
}

int TDataDocument::PropertyFlags(int index) {
    // The description is offered as readable text only; changes go through SetDescription, which
    // also informs views and children. Lower indexes belong to the base class.
    if (index == Description) {
        return OWL::pfGetText;
    }
    return index > Description ? 0 : OWL::TFileDocument::PropertyFlags(index);
}

const char* TDataDocument::PropertyName(int index) {
    if (index == Description) {
        return "Description";
    }
    return index > Description ? nullptr : OWL::TFileDocument::PropertyName(index);
}

int TDataDocument::GetProperty(int index, void* dest, int textLen) {
    if (index == Description && Data) {
        if (!dest || textLen <= 0) {
            return 0;
        }
        const char* text = Data->Description();
        // With textLen 10 and a 20-character description, min(20, 8) copies 8 characters, puts the
        // terminator at index 8 and returns 8. With textLen 1 the limit would be -1; the max makes
        // it 0, so only the terminator is written.
        const int length = std::max(0, std::min(static_cast<int>(std::strlen(text)), textLen - 2));
        std::memcpy(dest, text, static_cast<std::size_t>(length));
        static_cast<char*>(dest)[length] = '\0';
        return length;
    }
    return OWL::TFileDocument::GetProperty(index, dest, textLen);
}

// ---- The recording ---------------------------------------------------------------------------

RawDataFile* TDataDocument::GetData() {
    if (!Data) {
        Open(0, nullptr);
    }
    return Data;
}

unsigned short TDataDocument::DataPresent() {
    RawDataFile* data = GetData();
    return data ? data->ChannelsPresent() : 0;
}

void TDataDocument::AttachData(RawDataFile* data) {
    // Attaching the recording already held must not delete it; the call then just marks the
    // document dirty and refreshes caption, scales and views.
    if (data != Data) {
        delete Data;
        Data = data;
    }
    SetDirty(true);
    UpdateCaption();
    UpdateScales();
    RefreshView();
}

RawDataFile* TDataDocument::DetachData() {
    RawDataFile* data = Data;
    // Clearing the pointer keeps the destructor from deleting what the caller now owns. The next
    // GetData will try the document's file.
    Data = nullptr;
    SetDirty(false);
    return data;
}

void TDataDocument::UpdateCaption() {
    // The title is the recording's name, an empty one included.
    if (Data) {
        SetTitle(Data->GetName().c_str());
    }
}

void TDataDocument::UpdateScales() {
    if (!Data) {
        return;
    }
    // Recordings with fewer than 16 channels set only their own slots; the remaining ones keep the
    // factor they had. Eight-bit recordings store a gain that has to be converted, the others give
    // the magnification directly.
    const int slots = std::min<int>(Data->NumberOfChannels(), kSlots);
    const bool eightBit = Data->DataWidth() == 8;
    for (int slot = 0; slot < slots; ++slot) {
        Scales[slot] = eightBit ? RawDataFile::GainToMagnification(Data->ChannelGain(slot))
                                : Data->ChannelMagnification(slot);
    }
}

void TDataDocument::RefreshView() {
    for (OWL::TView* view = GetViewList(); view; view = NextView(view)) {
        auto* windowView = dynamic_cast<OWL::TWindowView*>(view);
        if (!windowView) {
            continue;
        }
        // One pixel wider: the frame is resized, so the view rebuilds its
        // graphs for the new recording.
        OWL::TWindow* frame = windowView->GetParentO() ? windowView->GetParentO() : windowView;
        if (!frame->IsWindow()) {
            continue;
        }
        const OWL::TRect box = frame->GetWindowRect();
        // SWP_NOMOVE makes the two zeros irrelevant: position, stacking order and activation stay
        // as they are, and only the width changes.
        frame->SetWindowPos(nullptr, 0, 0, box.Width() + 1, box.Height(),
                            SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

double TDataDocument::Scale(int slot) const {
    return slot >= 0 && slot < kSlots ? Scales[slot] : 1.0;
}

void TDataDocument::Scale(int slot, double value) {
    if (slot >= 0 && slot < kSlots) {
        Scales[slot] = value;
    }
}

void TDataDocument::ChangeScale(double factor) {
    if (!Data) {
        return;
    }
    const bool vibration = Data->VibrationData();
    for (int slot = 0; slot < kSlots; ++slot) {
        const int number = Data->GetChannelNumber(slot);
        // The test is on the channel number, not the slot: with vibration data only channels 4 to
        // 11 take the factor, and the other slots keep theirs.
        if ((number >= 4 && number <= 11) || !vibration) {
            Scales[slot] = factor;
        }
    }
    for (OWL::TDocument* child : GetChildDocs()) {
        if (auto* trace = dynamic_cast<TDataDocument*>(child)) {
            trace->ChangeScale(factor);
        }
    }
    // The event carries only the whole part: a factor of 2.5 arrives as 2, while Scale() returns
    // 2.5.
    NotifyViews(vnScaleChanged, static_cast<LPARAM>(static_cast<int>(factor)));
}

void TDataDocument::SetDescription(const char* text) {
    RawDataFile* data = GetData();
    if (!data) {
        return;
    }
    data->Description(text);
    SetDirty(true);
    NotifyViews(vnDataChanged, 0);
    for (OWL::TDocument* child : GetChildDocs()) {
        if (auto* trace = dynamic_cast<TDataDocument*>(child)) {
            // Each child sets the text in its own recording, notifies its own views and goes on to
            // its own children.
            trace->SetDescription(text);
        }
    }
}

void TDataDocument::MarkEGNPosition(MarkedPositionType type, int vertical, int ap, int lateral) {
    RawDataFile* data = GetData();
    if (data) {
        switch (type) {
        case MarkedOpen: data->MarkUserOpenPoint(vertical, ap, lateral); break;
        case MarkedClose: data->MarkUserClosePoint(vertical, ap, lateral); break;
        case MarkedForward: data->MarkUserForwardPoint(vertical, ap, lateral); break;
        case MarkedUserPoint: data->MarkUserPoint(vertical, ap, lateral); break;
        default: break;
        }
    }
    SetDirty(true);
}

void TDataDocument::SetDatabaseTrace(FirebirdDatabase* database, unsigned int traceNumber) {
    Database = database;
    TraceNumber = traceNumber;
    // The old snapshot is dropped first, so trace number 0 or a missing recording leaves none and
    // UnstoredEdits then reports no edits.
    StoredAnnotations.reset();
    if (traceNumber != 0 && Data) {
        StoredAnnotations = TTraceAnnotations::Of(*Data);
    }
}

TTraceEdits TDataDocument::UnstoredEdits() {
    if (!StoredAnnotations || !Data) {
        return {};
    }
    return TTraceEdits::Between(*StoredAnnotations, TTraceAnnotations::Of(*Data));
}
