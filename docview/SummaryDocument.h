#pragma once

// TSummaryDocument: the base of every summary a clinician builds on one
// recording: up to MaxMarkers marked windows of the trace (TDataMarker),
// each with a number and one of 12 colours, a title and a narrative text.
// The summary is a child document of the trace document (TDataDocument)
// whose views draw the markers.
//
// Subclasses supply what depends on the kind of recording: the marker made
// for a sample range (Mark(start, length)), opening and storing the summary
// in the database (Open, Close, CanClose, Commit), and the narrative
// (GenerateNarrative).
//
// A summary that was stored (Commit) or loaded is "saved": the first change
// of its markers then asks whether to start a new summary
// (CheckForNewAnalysis). Marker changes tell the trace document's views
// (event 101); title and narrative changes tell the summary's own views
// (101 and 104).
//
// LoadComboBoxFromRegistry fills combo box data with the text values of a
// per-user registry key (the stored summary titles).

#include "docview/DataMarker.h"
#include "platform/owl/DocView.h"
#include "platform/win/WinGdiTypes.h"
#include "shared/Export.h"

#include <bitset>
#include <memory>
#include <string>
#include <vector>

class RawDataFile;

namespace OWL {
class TComboBoxData;
}

class CLY_EXPORT TSummaryDocument : public OWL::TFileDocument {
public:
    // View events of summaries and their trace documents.
    static constexpr int kSummaryChanged = 101;   // markers, title or summary changed
    static constexpr int kNarrativeChanged = 104; // the narrative text was replaced

    // Number of marker colours, and the colours in the order they are given out.
    static constexpr int kMarkerColorCount = 12;
    static const OWL::TColor MarkerColors[kMarkerColorCount];

    enum {
        PrevProperty = OWL::TFileDocument::NextProperty - 1,
        Description,
        NextProperty,
    };

    // A new, unsaved summary under the trace document `parent`.
    explicit TSummaryDocument(OWL::TDocument* parent);
    ~TSummaryDocument() override;

    // ---- Document operations.
    bool Open(int mode, const char* path = nullptr) override = 0;
    bool Close() override = 0;
    bool CanClose() override = 0;
    // Commits the file document keeping the dirty flag as it was, and
    // makes the summary saved. False when the file document refuses.
    bool Commit(bool force = false) override;
    // Makes the summary a new, unsaved one (analysis number 0, no title,
    // no narrative, not dirty); unless `clear`, the subclass reloads it
    // first (Open(0, null)). Markers stay. Always true.
    bool Revert(bool clear = false) override;
    bool IsOpen() override { return false; }

    // Replaces the summary's title (not the document title) and tells the
    // summary's views (101).
    void SetTitle(const char* title) override;
    const std::string& GetTitle() const { return Title; }

    // ---- Markers.
    // The subclass makes its kind of marker for the range and passes it to
    // Mark(TDataMarker*) (an override hides that overload: bring it back
    // with `using TSummaryDocument::Mark;`).
    virtual bool Mark(unsigned start, unsigned length) = 0;
    // Adds the marker, numbered and coloured. True: the summary owns it.
    // False (the list is full; a beep): the caller keeps it.
    bool Mark(TDataMarker* marker);
    // Removes and destroys a marker of this summary; the rest are numbered
    // 1..n again.
    virtual void UnMark(TDataMarker* marker);
    // Removes all markers and the narrative.
    virtual void UnMarkAll();

    // The marker at list position `index`, null when out of range.
    TDataMarker* GetMark(short index) const;
    // The first marker (list order) whose range holds the sample.
    TDataMarker* GetMark(unsigned sample) const;
    // The first marker (list order) that overlaps the range.
    TDataMarker* GetMark(unsigned start, unsigned length) const;
    int NumberOfMarkers() const { return static_cast<int>(Markers.size()); }
    int NumberOfMarks() const { return NumberOfMarkers(); }
    int GetMaxMarkers() const { return MaxMarkers; }

    // ---- Narrative.
    // Replaces the narrative; a non-empty text makes the summary dirty.
    // Tells the summary's views (104).
    void SetNarrativeText(std::string text);
    // The narrative, generated first (GenerateNarrative) when empty.
    std::string& GetNarrative();
    // The narrative as it stands, without generating it.
    const std::string& NarrativeText() const { return Narrative; }
    virtual void GenerateNarrative() = 0;

    // Asks "Would you like to create a new summary?": Yes makes the summary
    // a new one (Revert(true)); No keeps its analysis number (the stored
    // summary is then replaced) and empties the narrative. Not saved
    // afterwards either way.
    virtual void CheckForNewAnalysis();

    // ---- Stored state, for the subclasses.
    int GetAnalysisNumber() const { return AnalysisNum; }
    void AnalysisNumber(int number) { AnalysisNum = number; }
    void SetAnalysisNumber(int number) { AnalysisNum = number; }
    bool IsSaved() const { return SavedFlag; }
    void Saved(bool saved) { SavedFlag = saved; }
    void SetSaved(bool saved) { SavedFlag = saved; }
    bool GetMarkingMakesDirty() const { return MarkingDirty; }
    void MarkingMakesDirty(bool makesDirty) { MarkingDirty = makesDirty; }

    // The trace document given to the constructor, and its recording
    // (null when the parent is no trace document or has no recording).
    OWL::TDocument* GetDataDocument() const { return DataDocument; }
    RawDataFile* GetData() const;

    // ---- Properties: the file document's, and 11 "Description".
    int PropertyCount() override { return NextProperty - 1; }
    int FindProperty(const char* name) override;
    int PropertyFlags(int index) override;
    const char* PropertyName(int index) override;
    // Property 11 of a summary on a trace document: "Summary Document".
    int GetProperty(int index, void* dest, int textLen = 0) override;

protected:
    OWL::TDocument* DataDocument;
    std::vector<std::shared_ptr<TDataMarker>> Markers;
    std::string Title;
    std::string Narrative;
    // The kind of analysis, stored with the summary; set by each subclass.
    std::string AnalysisType;
    int NextMarkerNumber = 1;
    int MaxMarkers = kMarkerColorCount;
    std::bitset<kMarkerColorCount> ColorsInUse;

private:
    // Gives the marker its colour: the first free one, or the colour of its
    // number once numbers pass the colour count.
    void AssignColor(TDataMarker& marker);
    void NotifyDataViews();

    int AnalysisNum = 0;
    bool SavedFlag = false;
    bool MarkingDirty = true;
};

// Adds the text of every value of the per-user registry key `key` to the
// combo box data, in the key's value order (none selected). Returns the
// number of enumeration calls made (values + 1).
CLY_EXPORT int LoadComboBoxFromRegistry(OWL::TComboBoxData* data, std::string key);
