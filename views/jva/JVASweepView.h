#pragma once

// TJVASweepView: the sweep view of a joint-vibration recording and the hub
// of the joint-vibration views. It shows the jaw-tracking channels (1, 0,
// 3) and the two vibration channels (11 left, 8 right) with a zoom cursor.
// Zooming creates the recording's JVA summary document and arranges the
// other views around the sweep, each opened by its template key: the zoom
// view, the summary table, the superimposed vibrations, the X-Y (or 3D)
// view, the spectra, the wavelet view and the face. In the sweep the user
// marks vibration windows, tooth contacts and the noise window.
//
// The view keeps plain pointers to the views it opened (the document
// manager owns them) and forgets each one when it reports that it closed.
//
// The analysis commands (noise, AutoNoise, Find Vibration, Mark Similar,
// the quick-scan measurements and the wavelet hand-off) are in
// JVASweepCommands.cpp; the playback of the joint sounds is in
// JVASweepPlayback.cpp.

#include "docview/SweepView.h"
#include "shared/Export.h"

#include <vector>

class TDataMarker;
class TDataMask;
class TJVASummaryDocument;
struct TMirrorTransferBuffer;
class TScreenLayout;
class WaveFile;
class WavePlayer;

namespace clyjvavw {
// ---- Commands of the view's menu (resource 331) and its keys.
constexpr UINT CM_MARKTOOTHCONTACT = 235;        // "Mark Tooth Contact" (Shift+F7)
constexpr UINT CM_SHOWSLANT = 302;               // "Show Slant"
constexpr UINT CM_PLAYJVASOUNDS = 325;           // "&Play JVA Sounds"
constexpr UINT CM_AUTOMEASURENOISE = 332;        // "Auto Measure Noise"
constexpr UINT CM_MEASURENOISE = 339;            // "Measure &Noise"
constexpr UINT CM_EDITROMDEFLECTION = 345;       // "E&dit ROM/Deflection..."
constexpr UINT CM_3DJAWTRACKER = 349;            // "3D Jaw Tracker" (F12)
constexpr UINT CM_FINDVIBRATION = 23558;         // "Find &Vibration" (F4)
constexpr UINT CM_FREQUENCYSPECTRA = 23559;      // "&Frequency Spectra" (F3)
constexpr UINT CM_WAVELETTRANSFORM = 23580;      // "Wavelet &Transform"
constexpr UINT CM_MARKSIMILARVIBRATIONS = 23585; // "Ma&rk Similar Vibrations " (F11)
constexpr UINT CM_SAVESCREENLAYOUT = 23590;      // "Screen Layout" / "Save"
constexpr UINT CM_DELETESCREENLAYOUT = 23591;    // "Screen Layout" / "Delete"

// ---- Window messages.
// Main program to sweep view: open the stored analysis numbered wParam.
constexpr UINT WM_OPENANALYSIS = 0x8018;
// Sound output to sweep view: playback of the joint sounds ended.
constexpr UINT WM_PLAYBACKDONE = 0x801F;

// ---- Document notifications the view answers.
// Sent by the summary after marking, to ask the mirror-image question.
constexpr UINT vnMirrorQuery = 103;
// With argument 3: bring every joint-vibration view to the front.
constexpr LPARAM kJVAViewGroup = 3;

// ---- Channels of a joint-vibration recording.
constexpr int kVerticalChannel = 1; // jaw opening
constexpr int kAPChannel = 0;       // anterior-posterior
constexpr int kLateralChannel = 3;  // lateral
constexpr int kRightJointChannel = 8;
constexpr int kLeftJointChannel = 11;
constexpr unsigned kJVAChannelMask = 0x90B;       // channels 0, 1, 3, 8, 11
constexpr unsigned kQuickScanChannelMask = 0x902; // channels 1, 8, 11

// ---- Entries of the main program's string table.
constexpr UINT IDS_JVA_SWEEP = 1033; // "JVA Sweep"

// The zoom width the view starts with for a recording: from the default
// width, doubled while the recording holds at least that many samples and
// the width lasts less than 0.19 s.
CLY_EXPORT unsigned InitialZoomWidth(unsigned defaultWidth, unsigned sampleCount,
                                     double sampleRate);

// The joint that originates a mirror-image vibration (its channel, 8 or
// 11): the side with the larger total integral, or, when the sides are
// within 15 % of each other, the side whose onset inside the zoom section
// [start, start + width) comes first (the left side when neither does).
CLY_EXPORT int MirrorOriginator(double leftIntegral, double rightIntegral, unsigned start,
                                unsigned width, unsigned leftOnset, unsigned rightOnset);

// The summary's mirror state for an answer of the mirror-image question:
// 0 when it was cancelled, 1 for No, 3 for Yes with Left, 2 for Yes with
// Right.
CLY_EXPORT int MirrorStateFromAnswer(bool accepted, const TMirrorTransferBuffer& answer);
} // namespace clyjvavw

class CLY_EXPORT TJVASweepView : public TSweepView {
public:
    TJVASweepView(TDataDocument& doc, OWL::TWindow* parent = nullptr);
    ~TJVASweepView() override;

    static const OWL::TResponseTable<TJVASweepView> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    // String 1033 of the application ("JVA Sweep"), at most 39 characters.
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
    bool BeginZoomFromLayout();
    // Moves the zoom to every marker numbered `number`.
    void JumpToMarker(short number);

    // ---- Commands of the view.
    void CmVerticalScale(unsigned id);
    void CmFrequencySpectra();
    void CmMarkToothContact();
    void Cm3DJawTracker();
    void CmSaveLayout();
    void CmDeleteLayout();
    void CmShowSlant();

    // ---- Analysis commands (JVASweepCommands.cpp).
    // Noise record over the window at the cursor.
    void CmMeasureNoise();
    // Toggles and stores AutoNoise; measures the noise when it comes on.
    void CmAutoMeasureNoise();
    // The noise record over the quietest still stretch of the jaw.
    void AutoMeasureNoise();
    // Moves the zoom to the next vibration onset right of the zoom cursor.
    void CmFindVibration();
    // Marks every vibration like the one marked vibration.
    void CmMarkSimilarVibrations();
    // The next onset on `channel` from `position` (moved to it, or to 0)
    // that matches `marker`'s jaw opening and direction of motion.
    bool FindSimilarVibration(TDataMarker* marker, unsigned& position, int channel);
    // Corrects the maximum opening and lateral deflection of a quick scan.
    void CmEditROMDeflection();
    // Hands a marked vibration to the wavelet transform.
    void CmWaveletTransform();
    // Fades `signal` (a vibration's samples) out into and in from a masked
    // area, zeroing the samples between.
    static void TaperMask(const TDataMask& mask, const TDataMarker& vibration, float* signal);

    // ---- Messages and notifications.
    void EvKeyDown(UINT key, UINT repeatCount, UINT flags) override;
    LRESULT EvOpenAnalysis(WPARAM analysis, LPARAM);
    bool VnViewClosed(LPARAM view);
    bool VnShowAllViews(LPARAM group);
    bool VnMirrorQuery(LPARAM marker);

    // ---- Playback of the joint sounds (JVASweepPlayback.cpp).
    // Asks for the speed, prepares the sound once per speed, opens the face
    // view and plays; with Ctrl held the sound repeats until Esc.
    void CmPlaySounds();
    // Timer 123: the zoom cursor and the face follow the sound.
    void EvTimer(UINT timerId) override;
    // WM_PLAYBACKDONE: plays again when looping, else ends playback.
    LRESULT EvPlaybackDone(WPARAM, LPARAM);
    // Esc: ends looping and stops; the done message releases the device.
    void StopPlayback();

    // ---- Enablers.
    void AlwaysEnable(OWL::TCommandEnabler& ce);
    void NeverEnable(OWL::TCommandEnabler& ce);
    void ZoomViewEnable(OWL::TCommandEnabler& ce);
    void CmWaveletTransformEnable(OWL::TCommandEnabler& ce);
    void CmFrequencySpectraEnable(OWL::TCommandEnabler& ce);
    void CmFindVibrationEnable(OWL::TCommandEnabler& ce);
    void CmEditROMDeflectionEnable(OWL::TCommandEnabler& ce);
    void CmMarkSimilarVibrationsEnable(OWL::TCommandEnabler& ce);
    void CmMeasureNoiseEnable(OWL::TCommandEnabler& ce);
    void CmAutoMeasureNoiseEnable(OWL::TCommandEnabler& ce);
    void Cm3DJawTrackerEnable(OWL::TCommandEnabler& ce);
    void CmDeleteLayoutEnable(OWL::TCommandEnabler& ce);
    void CmShowSlantEnable(OWL::TCommandEnabler& ce);

    // ---- State, for the analysis commands and the tests. The views are
    // those open now (null for a view that closed).
    TJVASummaryDocument* GetSummary() const { return Summary; }
    bool IsQuickScan() const { return QuickScan; }
    bool AutoNoiseOn() const { return AutoNoise; }
    bool Is3DShown() const { return Shown3D; }
    // True while the joint sounds play (the marking operations wait).
    bool IsPlaying() const;
    unsigned GetZoomWidth() const { return ZoomWidth; }
    TZoomView* GetZoomView() const { return ZoomView; }
    TZoomCursor* GetZoomCursor() const { return ZoomCursor; }
    TScreenLayout* GetLayout() const { return Layout; }
    OWL::TView* GetSummaryView() const { return OpenOrNull(SummaryView); }
    OWL::TView* GetXYView() const { return OpenOrNull(XYView); }
    OWL::TView* Get3DView() const { return OpenOrNull(View3D); }
    OWL::TView* GetSpectraView() const { return OpenOrNull(SpectraView); }
    OWL::TView* GetSuperimposedView() const { return OpenOrNull(SuperimposedView); }
    OWL::TView* GetWaveletView() const { return OpenOrNull(WaveletView); }
    OWL::TView* GetFaceView() const { return OpenOrNull(FaceView); }

    // ---- Helpers shared with the analysis commands.
    // The window at the cursor: start at the zoom cursor's left edge, one
    // zoom width long, moved back so that it ends at the recording's end,
    // and clamped to the recording. False without a recording, without a
    // zoom cursor, or when the recording is shorter than 2 samples.
    bool WindowAtCursor(unsigned& start, unsigned& length);
    // The sample under the centre of the zoom cursor (0 without one).
    unsigned CursorCentreSample();
    // Draws a marker over the sweep: erases the zoom cursor, draws the
    // marker and the cursor again, on the drag device context.
    void DrawMarker(TDataMarker* marker);
    // Moves the zoom cursor to sample `start`, sets the zoom section to
    // (start, zoom width) and tells the zoom view.
    void MoveZoomTo(unsigned start);
    // A view from the template of `key` on `doc`; null without the template.
    OWL::TView* OpenView(const char* key, OWL::TDocument& doc);
    // Whether a view pointer still names an open view of the recording.
    bool ViewOpen(OWL::TView* view) const;
    OWL::TView* OpenOrNull(OWL::TView* view) const { return ViewOpen(view) ? view : nullptr; }
    // The frame (MDI child) of a view; null without one.
    static OWL::TWindow* FrameOf(OWL::TView* view);
    // The MDI client's client rectangle (empty outside an MDI frame).
    OWL::TRect ClientArea() const;
    // Makes the sweep's frame the active MDI child.
    void ActivateSweepFrame();
    // Places a view's frame at (x, y, w, h), without activating it, after
    // the sweep's frame (or at the top when `top`).
    void PlaceView(OWL::TView* view, int x, int y, int w, int h, bool top = false);

protected:
    void SetupWindow() override;

    // After a stored analysis was opened: the zoom takes the width of its
    // first marker and moves to its last one, and the wavelet and narrative
    // views of the saved layout open.
    void ShowOpenedAnalysis();
    // Creates the summary document when there is none.
    void MakeSummary();
    // A zoom cursor one zoom width wide at the graph's left edge.
    void CreateZoomCursor();
    // Opens the zoom view afresh and hands it the channel mask and summary.
    bool OpenJVAZoomView();
    // Shows the view when open, else opens it from `key` on `doc`.
    OWL::TView* ShowOrOpen(OWL::TView*& view, const char* key, OWL::TDocument& doc);
    // Adds the 3D view's sphere of vibration marker `index` (0-based).
    void AddSphere(unsigned index);
    // Removes every sphere of the 3D view.
    void RemoveSpheres();
    // Whether the recording holds jaw translation data.
    bool HasJawTranslation() const;
    // Asks the mirror-image question with the answer's buttons preset;
    // false when it was cancelled.
    bool RunMirrorDialog(OWL::TWindow* parent, TMirrorTransferBuffer& answer);
    // Whether the summary view is the summary table view (which has a
    // narrative command).
    bool SummaryViewHasNarrative() const;

    TJVASummaryDocument* Summary = nullptr;
    OWL::TView* SummaryView = nullptr;
    OWL::TView* XYView = nullptr;
    OWL::TView* View3D = nullptr;
    OWL::TView* SpectraView = nullptr;
    OWL::TView* SuperimposedView = nullptr;
    OWL::TView* WaveletView = nullptr;
    OWL::TView* FaceView = nullptr;
    bool Shown3D = false;
    bool QuickScan = false;
    bool AutoNoise = false;
    // Playback: the prepared sound and its player (owned), the sample count
    // the sound was made from, the running timer (0 when none), the speed
    // chosen (1 normal, 2 half, 3 quarter), whether the sound repeats and
    // whether it is being prepared (a second play then does nothing).
    WaveFile* Sound = nullptr;
    WavePlayer* Player = nullptr;
    unsigned SoundSamples = 0;
    UINT_PTR PlaybackTimer = 0;
    int PlaybackSpeed = 1;
    bool LoopPlayback = false;
    bool PreparingSound = false;
    // The 3D view's sphere id of each vibration marker (marker number - 1).
    std::vector<unsigned> SphereIds;
    TScreenLayout* Layout = nullptr;
};
