#pragma once

// TEGNSweepView: the sweep view of a jaw-tracking recording: the tracker's
// channels (vertical, A/P, lateral and the rotations) and, when recorded,
// the EMG channels. Zooming opens a jaw-tracking summary of the recording
// and places its summary view, an X-Y (or 3-D) view and, with EMG, an EMG
// level view around the zoom view; marking the zoom window measures it in
// the summary. The view also sets the centric-occlusion point and the
// measurement reference, smooths a marked region of the tracker channels
// (undoably: the recorded samples are kept until the filter is undone or
// the view closes), and drives the animated 3-D skull from the cursor.
//
// The combined EMG and jaw-tracking sweep reaches this view's companions
// through TJawSweepCompanions.
//
// Its skull commands are in EGNSweepSkull.cpp, the commands that change
// the recording (CO point, reference, filter) in EGNSweepCommands.cpp.

#include "docview/JawSweepCompanions.h"
#include "docview/SweepView.h"
#include "views/egn/EGNViewModule.h"
#include "shared/Export.h"

#include <string>
#include <vector>

class T3D_Skull_Document;
class TEGNSummaryDocument;
class TEMGLevelView;
class Vec;


class CLY_EXPORT TEGNSweepView : public TSweepView, public TJawSweepCompanions {
public:
    TEGNSweepView(TDataDocument& doc, OWL::TWindow* parent = nullptr);
    ~TEGNSweepView() override;

    static const OWL::TResponseTable<TEGNSweepView> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    // String 1032 of the application ("EGN Sweep").
    static const char* StaticName();
    const char* GetViewName() override;
    void Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) override;

    // ---- Zoom and marking.
    void MoveCursor(unsigned x) override;
    void MarkWindow() override;
    void UnMarkWindow() override;
    void UnMarkAll() override;
    int NumberOfMarkers() override;
    bool BeginZoom(bool minimizeOthers) override;
    // A new zoom cursor one zoom width wide at the graph's left edge.
    void CreateCursor();
    void CmZoomWidth();
    void JumpToMarker(short n);

    // ---- Commands.
    void CmSetCOPoint();
    void CmMarkReference();
    void CmInterMolarDistance();
    void CmFilterStart();
    void CmFilterEnd();
    void CmUndoFilter();
    void CmFilterWidth();
    void Cm3DJawTracker();
    void CmExportFrames();
    void CmSelectType();
    void CmChannels();
    void CmSkull();

    // ---- Messages and notifications.
    void EvKeyDown(UINT key, UINT repeatCount, UINT flags) override;
    LRESULT EvOpenAnalysis(WPARAM analysis, LPARAM);
    bool VnViewClosed(LPARAM view);
    bool VnUpdate(LPARAM item);
    bool VnScaleChanged(LPARAM item);
    bool VnBringToFront(LPARAM group);
    bool VnSyncSample(LPARAM sample);

    // ---- Enablers.
    void ZoomCursorEnable(OWL::TCommandEnabler& ce);
    void SummaryAndCursorEnable(OWL::TCommandEnabler& ce);
    void InterMolarEnable(OWL::TCommandEnabler& ce);
    void ZoomViewEnable(OWL::TCommandEnabler& ce);
    void FilterStartEnable(OWL::TCommandEnabler& ce);
    void FilterEndEnable(OWL::TCommandEnabler& ce);
    void UndoFilterEnable(OWL::TCommandEnabler& ce);
    void AlwaysEnable(OWL::TCommandEnabler& ce);
    void Cm3DJawTrackerEnable(OWL::TCommandEnabler& ce);
    void CmSkullEnable(OWL::TCommandEnabler& ce);

    // ---- Companions (TJawSweepCompanions).
    TSummaryDocument* JawSummaryDocument() override;
    OWL::TView* JawSummaryView() override;
    OWL::TView* JawXYView() override;
    TEMGLevelView* JawLevelView() override;
    TZoomView* JawZoomView() override;
    OWL::TView* JawSkullView() override;
    OWL::TRect JawSummaryRect() const override { return SummaryRect; }
    void SetJawSummaryRect(const OWL::TRect& rect) override { SummaryRect = rect; }

    TEGNSummaryDocument* GetSummaryDocument() const { return SummaryDoc; }

    // The skull's jaw position (mm: lateral, -vertical, -A/P) and rotation
    // at a frame of the recording, as the skull scene takes them; zero for
    // a channel the recording lacks and for values that are no number.
    static void SkullPose(RawDataFile& recording, unsigned frame, Vec& position, Vec& rotation);

protected:
    void SetupWindow() override;

    // Whether the view still belongs to the trace document or one of its
    // child documents.
    bool ViewAlive(OWL::TView* view) const;
    static OWL::TWindow* FrameOf(OWL::TView* view);
    // Whether the skull document is still a child of the trace document;
    // the skull view, whether it is still a view of that document (its
    // closing is told to the skull document only).
    bool SkullDocAlive() const;
    bool SkullViewAlive() const;
    OWL::TView* OpenView(const char* key, OWL::TDocument& doc);
    // A view of `key` on `doc`, shown again when `view` is still open.
    OWL::TView* ShowOrOpen(OWL::TView* view, const char* key, OWL::TDocument& doc);
    OWL::TRect ClientArea() const;
    void ActivateSweepFrame();
    void Place(OWL::TView* view, int x, int y, int w, int h, bool behind);
    // The sample under the centre of the zoom cursor.
    unsigned CursorCentreSample();
    // The sample the CO point and the reference commands take: the cursor's
    // left edge plus half the zoom width.
    unsigned CursorReferenceSample();
    void BuildEMGTable();
    void SetEMGScale();
    // Animates the skull at a frame (rotation, position, EMG levels).
    void AnimateSkull(unsigned sample);
    // Sends 101 to the views of the summary.
    void NotifySummaryViews();

    // One smoothing of a region, kept so that it can be undone exactly.
    struct FilterRecord {
        unsigned From = 0;
        unsigned To = 0;
        // Per smoothed channel: its number and the recorded samples of the region.
        std::vector<int> Channels;
        std::vector<std::vector<unsigned short>> Samples;
        // The summary's reference and markers (start, length) before the filter.
        bool HadSummary = false;
        unsigned Reference = 0;
        std::vector<std::pair<unsigned, unsigned>> Markers;
        bool WasDirty = false;
    };
    // Smooths channels 1, 0 and 3 over [from, to) and keeps the samples it replaces.
    void FilterRegion(unsigned from, unsigned to);

    TEGNSummaryDocument* SummaryDoc = nullptr;
    // The recording's CO point when the summary's reference last followed it.
    unsigned KnownCOOffset = 0;
    OWL::TView* SummaryView = nullptr;
    OWL::TView* XYView = nullptr;
    OWL::TView* View3D = nullptr;
    OWL::TView* LevelView = nullptr;
    T3D_Skull_Document* SkullDoc = nullptr;
    OWL::TView* SkullView = nullptr;
    int ChannelMode = 4;
    bool Show3D = false;
    bool FilterStarted = false;
    unsigned FilterStart = 0;
    int FilterWidth = 8;
    bool FilterConfirmed = false;
    std::vector<FilterRecord> Filters;
    bool HasEMG = false;
    int EMGChannelCount = 0;
    int EMGSlots[8] = {};
    int EMGIndices[8] = {};
    int EMGBaselines[8] = {};
    int LevelPaneWidth = 0;
    int ZoomPaneWidth = 0;
    OWL::TRect SummaryRect{0, 0, 0, 0};
    unsigned LevelWindow = 0;
    double EMGFullScale = 200.0;
    double EMGScale = 0.0;
};
