#pragma once

// TEMGSweepView: the sweep view of a recording's muscle channels (4 to 11)
// and the centre of the EMG analysis. Zooming opens a group of views on
// the same recording around it (zoomed view, EMG summary view, averaged
// EMG view, hi-lo level view), each by its template key; marking the zoom
// window adds a measured window (TEMGRecord) to the EMG summary document,
// first cleaned of mains noise at high sample rates (or with Ctrl held).
// Its noise operations (noise test, noise removal, spectra of a marked
// window, frequency cutoff) are in EMGSweepNoise.cpp.
//
// The ZQV views derive from it: its public operations are their interface.

#include "views/emg/EMGNoiseRemoval.h"

#include "docview/SweepView.h"
#include "shared/Export.h"

#include <cstdint>
#include <string>

class TActivityWindow;
class TEMGRecord;
class TEMGSummaryDocument;
class TScreenLayout;
class TTScanView;

namespace clyemgvw {
// ---- Commands of the view's menu (resource 306).
constexpr UINT CM_EMGACTIVITY = 306;
constexpr UINT CM_ANIMATEEMGACTIVITY = 308;
constexpr UINT CM_STOPANIMATEEMGACTIVITY = 309;
constexpr UINT CM_EMGAVERAGE = 310;
constexpr UINT CM_EMGAVERAGEACTIVITY = 311;
constexpr UINT CM_MARKFFTS = 312;
constexpr UINT CM_NOISETEST = 313;
constexpr UINT CM_MARKCUTOFF = 342;
constexpr UINT CM_SETFREQUENCYCUTOFF = 343;
constexpr UINT CM_CHANNELS = 379;
constexpr UINT CM_MARKENTIREWINDOW = 393;
constexpr UINT CM_SAVESCREENLAYOUT = 23590;
constexpr UINT CM_DELETESCREENLAYOUT = 23591;
constexpr UINT CM_TRIGGERTHRESHOLD = 23598;
// The T-Scan layout (posted by the view to itself), its filter width and
// the switch between the T-Scan layout and the normal zoom group.
constexpr UINT CM_TSCANLAYOUT = 203;
constexpr UINT CM_TSCANFILTERWIDTH = 391;
constexpr UINT CM_SWITCHDISPLAYMODE = 392;
constexpr int kTScanLayoutMenu = 451; // merged into the frame in the T-Scan layout
// Main program to sweep view: open the stored analysis numbered wParam.
constexpr UINT WM_OPENANALYSIS = 0x8018;

constexpr int kEMGSweepViewMenu = 306;         // popup "&Options"
constexpr int kEMGSweepViewAccelerators = 306; // v, F11

// ---- Entries of the main program's string table.
constexpr UINT IDS_EMG_SWEEP = 1031; // "EMG Sweep"
constexpr UINT IDS_NOT_ENOUGH_DATA =
    1044; // "There is not enough data in this trace for the Zoom operation."
constexpr UINT IDS_ZOOM_OPERATION = 1045;        // "Zoom Operation"
constexpr UINT IDS_EMG_FREQUENCY_SPECTRA = 1182; // "EMG Frequency Spectra"

// ---- Entries of the library's string table.
constexpr UINT IDS_TRIGGER_THRESHOLD_PROMPT =
    389; // "Enter a new trigger threshold value in microvolts"
constexpr UINT IDS_TSCAN_FILTER_PROMPT = 456; // "Enter the averaging filter width in milliseconds"
} // namespace clyemgvw

class CLY_EXPORT TEMGSweepView : public TSweepView {
public:
    TEMGSweepView(TDataDocument& doc, OWL::TWindow* parent = nullptr);
    ~TEMGSweepView() override;

    static const OWL::TResponseTable<TEMGSweepView> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    // String 1031 of the application ("EMG Sweep").
    static const char* StaticName();
    const char* GetViewName() override;
    void Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) override;

    // ---- Zoom.
    void UpdateZoomWindow(unsigned x, unsigned width) override;
    void MoveCursor(unsigned x) override;
    bool BeginZoom(bool minimizeOthers) override;
    void CmZoomWidth();
    void CmZoomWidthEnable(OWL::TCommandEnabler& ce);

    // ---- Marking.
    void EvMark();
    void MarkWindow() override;
    void UnMarkWindow() override;
    void UnMarkAll() override;
    int NumberOfMarkers() override;
    void CmMarkFFTs();
    void CmMarkCutoff();
    void CmMarkEntireWindow();
    // A stored summary keeps one window width, and its rows tell one
    // cleaning, for all its windows: whether a window marked now at zoom
    // width `width` may join the summary's windows. When they are of
    // another width or were cleaned otherwise, the user is asked (`caption`
    // names the command, `action` says what Yes goes on to do); Yes
    // unmarks them, No marks nothing.
    bool MayMarkAt(unsigned width, const char* caption, const char* action);
    // The cleaning a window marked now at zoom width `width` gets: that of
    // noise busting at a high sample rate or with Ctrl held, none else.
    clyemgvw::TEMGCleaning CleaningOfMark(unsigned width) const;
    // The cleaning of noise busting now: below the cutoff after Mark
    // Window/Cutoff, of the mains noise else; none without a noise
    // frequency or with no more than the faded ends to clean.
    clyemgvw::TEMGCleaning NoiseBustCleaning(unsigned width) const;
    // Cleans the marker's window as noise busting does now and marks it
    // again without the faded ends; the new record, or null when nothing
    // was re-marked.
    TEMGRecord* MarkAndNoisebust(TDataMarker* marker);
    void JumpToMarker(short n);

    // ---- Other commands.
    void CmEMGInfo();
    void CmEMGAverage();
    void CmVerticalScale(unsigned id);
    void CmChannels();
    void CmTriggerThreshold();
    void SaveScreenLayout();
    void DeleteScreenLayout();

    // ---- Noise (EMGSweepNoise.cpp).
    // Rewrites the window's EMG samples without the mains noise (or the
    // frequencies below the cutoff); returns the fade length, 32.
    int RemoveNoise(double frequency, unsigned start, int count, bool useCutoff);
    // results[k] = {level before, level after} of EMG channel k (µV) if the
    // window were cleaned; the recording and the summary stay as they were.
    bool TestForNoise(double frequency, unsigned start, int count, double results[][2]);
    void CmNoiseTest();
    void DisplayFFTGraphs(unsigned start, int count);
    void CmSetFrequencyCutoff();

    // ---- Messages and notifications.
    // The scanner's registered messages and the activation come here.
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void EvKeyDown(UINT key, UINT repeatCount, UINT flags) override;
    void EvLButtonDown(UINT modKeys, const OWL::TPoint& point) override;
    LRESULT EvOpenAnalysis(WPARAM analysis, LPARAM);
    bool VnViewClosed(LPARAM view);
    bool VnBringToFront(LPARAM group);
    bool VnDataChanged(LPARAM);

    // ---- Enablers.
    void ZoomViewEnable(OWL::TCommandEnabler& ce);
    void CmNoiseTestEnable(OWL::TCommandEnabler& ce);
    void AlwaysEnable(OWL::TCommandEnabler& ce);
    void CmDeleteScreenLayoutEnable(OWL::TCommandEnabler& ce);
    void CmEMGActivityEnable(OWL::TCommandEnabler& ce);
    void CmAnimateEMGActivityEnable(OWL::TCommandEnabler& ce);
    void CmStopAnimateEMGActivityEnable(OWL::TCommandEnabler& ce);
    void CmEMGAverageActivityEnable(OWL::TCommandEnabler& ce);

    TEMGSummaryDocument* GetSummaryDocument() const { return SummaryDoc; }

    // ---- Keeping in step with the occlusion scanner (EMGSweepTScan.cpp).
    // Posts the scanner's time of a sample to the main frame (0x800F).
    void SendTScanSyncMessage(unsigned sample);
    // "Tscan_Calyra-SynchRecording": centres the zoom window on the
    // reported time; 1 when handled, 0 when the time lies outside the
    // recording.
    LRESULT EvTScanSynchRecording(WPARAM low, LPARAM high);
    // The 16 line messages: the time of line A to D (0 to 3) of bite 1 to 4.
    LRESULT EvTScanLine(int line, int bite, WPARAM low, LPARAM high);
    void MarkTScanLine(std::uint64_t time, int line, int bite);
    // Per-muscle areas (µV·s) between lines C and D of bite 1.
    void CalculateTScanAreas();
    // The sweep above the T-Scan level view, cx x cy pixels.
    void TScanLayout(int cx, int cy);
    void CmTScanLayout();
    LRESULT EvTScanLayout(WPARAM cx, LPARAM cy);
    void CmSwitchDisplayMode();
    void CmSwitchDisplayModeEnable(OWL::TCommandEnabler& ce);
    void CmTScanFilterWidth();
    // The level view's averaging width in milliseconds.
    void SetTScanFilter(int milliseconds);
    // The EMG recording's lead over the scanner's in milliseconds.
    void SetTScanOffset(int milliseconds);
    // The sample of a scanner time (see FrameOfTime).
    unsigned TScanSampleOfTime(std::uint64_t time);
    TTScanView* GetTScanView() const { return TScanView; }
    bool InTScanMode() const { return TScanMode; }
    bool IsMultiBite() const { return MultiBite; }
    int TScanOffsetSamples() const { return TScanOffset; }
    int TScanFilterMilliseconds() const { return TScanFilterMs; }

    // ---- Activity picture (EMGSweepActivity.cpp).
    // Opens the picture of the muscles' levels around the zoom window.
    void CmEMGActivity();
    // Runs the zoom window along the recording, 5 pixels every 250 ms.
    void CmAnimateEMGActivity();
    void CmStopAnimateEMGActivity();
    // The picture of the marked windows' average levels.
    void CmEMGAverageActivity();
    // The picture's indicators show the levels around the zoom window's centre.
    void UpdateIndicators();
    // An animation step while animating.
    void EvTimer(UINT timerId) override;
    // The open activity picture; null without one.
    TActivityWindow* ActivityPicture() const;

protected:
    void SetupWindow() override;
    // MarkWindow: false when the user kept the summary's windows of another
    // width or cleaning and nothing was marked.
    bool MarkEMGWindow();

    // Whether the view still belongs to one of the recording's documents
    // (the trace document or one of its child documents).
    bool ViewAlive(OWL::TView* view) const;
    // The frame (MDI child) of a view; null without one.
    static OWL::TWindow* FrameOf(OWL::TView* view);
    // A view from the template of `key` on `doc`; null without the template.
    OWL::TView* OpenView(const char* key, OWL::TDocument& doc);
    // The MDI client's client rectangle (empty outside an MDI frame).
    OWL::TRect ClientArea() const;
    void ActivateSweepFrame();
    void CreateZoomCursor();
    void MakeSummaryDocument();
    bool BeginZoomFromLayout();
    // The narrative view of the summary view while it is open; null otherwise.
    OWL::TView* ShownNarrativeView() const;
    // Opens the summary view's narrative view at the layout's "Narrative"
    // place, behind the sweep frame and not activated.
    void PlaceNarrativeFromLayout();
    // The sample under the centre of the zoom cursor.
    unsigned CursorCentreSample();

    TEMGSummaryDocument* SummaryDoc = nullptr;
    OWL::TView* SummaryView = nullptr;
    OWL::TView* AverageView = nullptr;
    OWL::TView* ActivityView = nullptr;
    OWL::TView* LevelView = nullptr;
    bool HighRate = false;
    bool MarkWithFFTs = false;
    bool MarkWithCutoff = false;
    unsigned MaxZoomWidth = 0;
    unsigned MinZoomWidth = 0;
    bool LowGain = false;
    int LevelPaneWidth = 0;
    int ZoomPaneWidth = 0;
    int EMGChannelCount = 0;
    int ActivityScale = 0;
    bool Animating = false;
    TScreenLayout* Layout = nullptr;
    int SingleChannel = -1;
    int LevelWindow = 0;
    std::uint64_t StartTime = 0;
    std::uint64_t EndTime = 0;
    bool TScanMode = false;
    // The T-Scan state: the recording's lead over the scanner's in samples
    // and milliseconds, the level view's averaging width, whether lines of
    // a second or later bite came, the pending repaint after lines.
    int TScanOffset = 0;
    int TScanOffsetMs = 0;
    int TScanFilterMs = 32;
    bool MultiBite = false;
    UINT_PTR RepaintTimer = 0;
    TTScanView* TScanView = nullptr;

    // The activity picture's channel table: EMGChannelCount entries of the
    // recording's EMG channels in slot order.
    int ActivityChannelNumbers[8] = {};
    int ActivitySlots[8] = {};
    int ActivityBaselines[8] = {};
    const char* ActivityLabels[8] = {};
    std::string ActivityLabelTexts[8];
    UINT_PTR AnimationTimer = 0;

    // Fills the activity channel table and EMGChannelCount.
    void BuildActivityTable();

private:
    // The activity view of template `key` on the summary, placed below the
    // sweep; null (and no view left) when its picture cannot be loaded.
    OWL::TView* OpenActivityView(const char* key);
    void DestroyActivityView();
    // The picture set up again with the current thresholds and scale.
    void SetUpActivityPicture(bool resting);

    void ReadRecordingTimes();
    // T-Scan drawing and timers (EMGSweepTScan.cpp).
    void PaintTScanLines(OWL::TDC& dc);
    void DrawTScanLine(OWL::TDC& dc, int sample, const char* label, int placement);
    void DrawTScanBar(OWL::TDC& dc, int first, int last, const OWL::TColor& colour);
    void StartRepaintTimer();
    // True when the timer was the T-Scan repaint timer.
    bool TScanRepaintTimer(UINT timerId);
    bool TScanViewAlive() const;
};
