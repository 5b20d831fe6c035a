#pragma once

// TXYSummaryDocument: the jaw-tracking measurements of one recording stored
// as an analysis ("XY"), with its narrative. The document computes
// nothing: every number is one of the results the recording keeps in its
// header. What it adds is the storage: an ANALYSIS row, an XYSUMMARY row
// and, for a resting recording, an XYRESTSUMMARY row. Reopening a stored
// X-Y summary restores its title and narrative; the measurements shown are
// always the recording's.
//
// The EGN summary also uses it to store the X-Y rows under its own
// analysis: with OwnAnalysisRow false a commit writes the rows under the
// document's analysis number, with no ANALYSIS row and nothing deleted.

#include "docview/SummaryDocument.h"
#include "shared/Export.h"

class CLY_EXPORT TXYSummaryDocument : public TSummaryDocument {
public:
    enum {
        PrevProperty = TSummaryDocument::NextProperty - 1,
        XYSummary,
        NextProperty,
    };

    explicit TXYSummaryDocument(OWL::TDocument* parent);
    ~TXYSummaryDocument() override;

    // Loads the title and narrative of the analysis whose number is given
    // as decimal text. True once the transaction started (a missing row
    // leaves the document as it was).
    bool Open(int mode, const char* path = nullptr) override;
    bool Close() override;
    bool CanClose() override;
    bool Commit(bool force = false) override;
    bool Revert(bool clear = false) override;

    int PropertyCount() override { return NextProperty - 1; }
    int FindProperty(const char* name) override;
    int PropertyFlags(int index) override;
    const char* PropertyName(int index) override;
    int GetProperty(int index, void* dest, int textLen = 0) override;

    // An X-Y summary has no markers.
    using TSummaryDocument::Mark;
    bool Mark(unsigned first, unsigned count) override;
    void GenerateNarrative() override;

    void SetOwnAnalysisRow(bool own) { OwnAnalysisRow = own; }
    bool GetOwnAnalysisRow() const { return OwnAnalysisRow; }

    // Narrative switches; they start as the X-Y display options (velocity
    // graph, horizontal graph) are set, and the X-Y view sets them.
    bool VelocitySentence;
    bool LateralSentence;

private:
    bool OwnAnalysisRow = true;
};
