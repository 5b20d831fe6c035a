/*
 * Saves an X-Y summary to the database, loads its text back and offers it as a document property.
 * Commit writes everything in one transaction and takes over the new analysis number only once the
 * database has accepted it, so a failed save leaves the document as it was. Open turns its path
 * into an analysis number and reads the title and narrative. Revert runs the base class first and
 * then goes through Open. GenerateNarrative rebuilds the text from the recording and the two
 * sentence switches.
 */
#include "views/egn/XYSummaryDocument.h"

#include "data/RawDataFile.h"
#include "database/FirebirdDatabase.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "platform/ibpp/ibpp.h"
#include "platform/win/Focus.h"
#include "platform/win/MessageBox.h"
#include "views/egn/EGNNarrative.h"
#include "docview/StoredSummary.h"
#include "docview/SummaryStorage.h"
#include "views/egn/SummaryStorage.h"

#include <cstring>

namespace {

constexpr const char* kPropertyName = "XY Summary";

using clydocvw::RollBack;

} // namespace

TXYSummaryDocument::TXYSummaryDocument(OWL::TDocument* parent)
    : TSummaryDocument(parent), VelocitySentence(DisplayXYVelocity()),
      LateralSentence(DisplayXYHorizontal()) {
    AnalysisType = "XY";
}

TXYSummaryDocument::~TXYSummaryDocument() = default;

bool TXYSummaryDocument::Mark(unsigned, unsigned) { return false; }

// Without a recording the narrative ends up empty, since the old text is dropped first.
void TXYSummaryDocument::GenerateNarrative() {
    Narrative.clear();
    if (RawDataFile* recording = GetData()) {
        clyegnvw::BuildEGNNarrative(Narrative, *recording, {VelocitySentence, LateralSentence});
    }
}

// An unchanged document counts as saved without touching the database, unless force is set.
bool TXYSummaryDocument::Commit(bool force) {
    if (!IsDirty() && !force) {
        return true;
    }
    RawDataFile* recording = GetData();
    const int previous = GetAnalysisNumber();

    IBPP::Transaction transaction = clyegnvw::BeginTitledCommit(*this, force);
    // A null interface means no transaction was started; the document stays dirty.
    if (transaction.intf() == nullptr) {
        return false;
    }
    IBPP::Database database = clydocvw::SummaryDatabase(*this)->GetDatabase();
    auto* data = dynamic_cast<TDataDocument*>(GetDataDocument());

    // The analysis row, the X-Y rows and the removal of the analysis this
    // one replaces go in one transaction: a refused row stores nothing.
    int number = previous;
    try {
        IBPP::Statement st = IBPP::StatementFactory(database, transaction);
        IBPP::Blob notes = clydocvw::WriteTextBlob(database, transaction, GetNarrative());
        // An owned row gets a fresh number on each save instead of being updated. Otherwise number
        // stays the document's current one.
        if (OwnAnalysisRow) {
            IBPP::Date today;
            today.Today();
            number = clydocvw::NextGeneratorValue(st, "ANALYSISNUM_GEN");
            clydocvw::InsertAnalysisRow(st, number, today, GetTitle(), "XY", notes,
                                        static_cast<int>(data->GetTraceNumber()));
        }
        if (recording) {
            clyegnvw::InsertXYRows(st, number, *recording);
        }
        // The old analysis goes only after its replacement is in: with 41 stored before and 57
        // generated now, the rows enter under 57 and then 41 is deleted. A previous number of 0
        // means there is nothing to replace.
        if (OwnAnalysisRow && previous != 0) {
            clyegnvw::DeleteAnalysis(st, previous);
        }
        transaction->Commit();
    } catch (const IBPP::Exception& e) {
        RollBack(transaction);
        ::MessageBox(::GetFocus(), e.ErrorMessage(), "Error Saving Summary", MB_OK | MB_ICONSTOP);
        return false;
    }

    // Reached only after a successful commit, so an error keeps both the dirty flag and the old
    // number for another try.
    SetDirty(false);
    SetAnalysisNumber(number);
    return true;
}

bool TXYSummaryDocument::Open(int, const char* path) {
    const std::optional<int> analysis = clydocvw::ParseAnalysisNumber(path);
    if (!analysis) {
        // Nothing stored to load (a revert of a summary never stored).
        SetDirty(false);
        return true;
    }
    IBPP::Transaction transaction = clydocvw::StartSummaryTransaction(*this);
    if (transaction.intf() == nullptr) {
        return false;
    }
    std::string title;
    std::string narrative;
    if (clyegnvw::ReadAnalysisRow(clydocvw::SummaryDatabase(*this)->GetDatabase(), transaction,
                                  *analysis, title, narrative)) {
        SetTitle(title.c_str());
        SetNarrativeText(narrative);
        SetAnalysisNumber(*analysis);
    }
    // Nothing was written, so this only ends the transaction. A failure here does not undo the
    // text already loaded, and Open still succeeds.
    try {
        transaction->Commit();
    } catch (const IBPP::Exception&) {
        RollBack(transaction);
    }
    // Comes after the setters so that loading does not leave the document marked as changed.
    SetDirty(false);
    return true;
}

bool TXYSummaryDocument::Revert(bool clear) {
    if (!TSummaryDocument::Revert(clear)) {
        return false;
    }
    if (!clear) {
        Open(0, nullptr);
    }
    return true;
}

bool TXYSummaryDocument::Close() {
    return TSummaryDocument::Close();
}

bool TXYSummaryDocument::CanClose() {
    return TSummaryDocument::CanClose();
}

// Answers 0 for a null name or any other property name; it does not ask the base class.
int TXYSummaryDocument::FindProperty(const char* name) {
    return name && std::strcmp(name, kPropertyName) == 0 ? XYSummary : 0;
}

// Indexes below XYSummary belong to the base class; those above it are unknown and give 0.
int TXYSummaryDocument::PropertyFlags(int index) {
    if (index == XYSummary) {
        return 1;
    }
    return index < XYSummary ? OWL::TFileDocument::PropertyFlags(index) : 0;
}

const char* TXYSummaryDocument::PropertyName(int index) {
    if (index == XYSummary) {
        return kPropertyName;
    }
    return index < XYSummary ? OWL::TFileDocument::PropertyName(index) : nullptr;
}

// The property's value is its own name as text, given only while the document is open.
int TXYSummaryDocument::GetProperty(int index, void* dest, int textLen) {
    if (index == XYSummary && IsOpen()) {
        return CopyTextProperty(kPropertyName, dest, textLen);
    }
    return OWL::TFileDocument::GetProperty(index, dest, textLen);
}
