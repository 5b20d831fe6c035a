// TMasticationView: the analysis run, the saved screen layout, the average
// chewing pattern with its views, the other views opened by key, and the
// opening of a stored analysis.

#include "views/mastication/MasticationView.h"

#include "views/mastication/MasticationViewModule.h"
#include "views/mastication/RMSSettings.h"
#include "views/mastication/RMSView.h"
#include "views/mastication/SubViews.h"
#include "views/mastication/analysis/DocumentTree.h"
#include "views/mastication/analysis/MasticationDocument.h"
#include "views/mastication/analysis/RMSDocument.h"

#include "data/RawDataFile.h"
#include "database/FirebirdDatabase.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "docview/PictureExport.h"
#include "docview/ScreenLayout.h"
#include "docview/SweepDataSet.h"
#include "docview/SweepGraph.h"
#include "platform/ibpp/ibpp.h"
#include "platform/owl/Frame.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Registry.h"
#include "platform/win/WinMessages.h"
#include "shared/RegistryPaths.h"
#include "views/egn/SkullDocument.h"
#include "views/egn/SkullScene.h"
#include "views/egn/SkullView.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace clychwvw;

// ---------------------------------------------------------------------------
// Sub-views

void TMasticationView::CloseAnalysisDependents() {
    // The documents made from the analysis, with their views, first.
    delete ACP3DDoc;
    ACP3DDoc = nullptr;
    // The EMG view goes before the chewing views because CmOpenEMGView handed it MasticationDoc
    // through OpenEGNDoc, so it still refers to the analysis that is about to go.
    CloseSubView(EMGView);
    for (OWL::TView** view :
         {&XYView, &ACPView, &SummaryView, &ChewingMotionView, &ACPSweepView, &ACP3DView}) {
        CloseSubView(*view);
    }
    // Any other view of the analysis (one the user added).
    if (MasticationDoc) {
        // Closing a view is expected to take it off the head of the list, which is what moves this
        // loop on. If the same view is still at the head afterwards, the loop has to stop or it
        // would spin on it for ever.
        while (OWL::TView* view = MasticationDoc->GetViewList()) {
            // CloseSubView takes its pointer by reference and may change it, so a copy is handed
            // over and `view` stays intact for the comparison below.
            OWL::TView* doomed = view;
            CloseSubView(doomed);
            if (MasticationDoc->GetViewList() == view) {
                break; // not a window view; the document takes it along
            }
        }
        // The loop runs over a copy of the child list, so deleting a child cannot disturb the
        // iteration even if it takes itself off the parent's own list.
        for (OWL::TDocument* child : std::vector<OWL::TDocument*>(MasticationDoc->GetChildDocs())) {
            delete child;
        }
    }
}

// ---------------------------------------------------------------------------
// The analysis run

bool TMasticationView::ReportMissingJawChannel() {
    // True means that a channel is missing and the user has been told, so callers give up on true.
    // Without a document or a recording there is nothing to check and the answer is false.
    const RawDataFile* recording = MasticationDoc ? MasticationDoc->GetData() : nullptr;
    if (!recording) {
        return false;
    }
    struct JawChannel {
        int number;
        const char* direction;
    };
    // The order decides what the user reads, since only the first missing channel is reported.
    // With channels 1 and 3 both absent, the message names the vertical one and channel 3 is not
    // mentioned.
    for (const JawChannel channel :
         {JawChannel{1, "vertical"}, JawChannel{0, "anteroposterior"}, JawChannel{3, "lateral"}}) {
        if (recording->ChannelPresent(channel.number)) {
            continue;
        }
        MessageBeep(MB_ICONEXCLAMATION);
        const std::string title =
            clychwvw::Module().LoadString(IDS_MASTICATION_DATA_ERROR).substr(0, 79);
        // The resource string serves as the format, so every translation of it must take a string
        // first (the direction) and an integer second (the channel number). The result is cut to
        // 255 characters.
        const std::string format = clychwvw::Module().LoadString(IDS_MISSING_JAW_CHANNEL);
        char text[256] = {};
        std::snprintf(text, sizeof text, format.c_str(), channel.direction, channel.number);
        MessageBox(GetHandle(), text, title.c_str(), MB_OK | MB_ICONEXCLAMATION);
        return true;
    }
    return false;
}

// Runs or refreshes the analysis and lays out its views. The result is true when something is on
// display, and that includes the chewing motion view, the only one shown for a document whose
// analysis is disabled. It is false without a document, with a jaw channel missing or with no
// cycle to show.
bool TMasticationView::BeginZoom(bool minimizeOthers) {
    if (!MasticationDoc) {
        return false;
    }
    if (MasticationDoc->AnalysisDisabled()) {
        CmChewingMotion();
        return true;
    }
    if (ReportMissingJawChannel()) {
        return false;
    }
    // Only a stored analysis can be out of date. If its number is 0 after the check, the whole
    // document is rebuilt from the recording, and the cycle range is read again because the old
    // limits belonged to the deleted document.
    if (MasticationDoc->IsSaved()) {
        MasticationDoc->CheckForNewAnalysis();
        if (MasticationDoc->GetAnalysisNumber() == 0) {
            // A new analysis replaces the stored one: the views and documents
            // that read the old one go before it does.
            delete ZoomCursor;
            ZoomCursor = nullptr;
            CloseAnalysisDependents();
            delete MasticationDoc;
            MasticationDoc = new TMasticationDocument(Document);
            FirstCycle = std::max(1, MasticationDoc->StartingCycle());
            LastCycle = MasticationDoc->NumberOfCycles();
        }
    }
    MasticationDoc->Analyze();

    // Cycles are numbered from 1, and the search starts at FirstCycle. With FirstCycle 3, cycle 3
    // invalid and cycle 4 valid, the loop stops with cycle 4. If there are fewer cycles than
    // FirstCycle, `picked` stays as built and the message below appears.
    TCycle picked;
    for (int n = 1; n <= MasticationDoc->NumberOfCycles(); ++n) {
        if (n < FirstCycle) {
            continue;
        }
        picked = MasticationDoc->GetCycle(static_cast<short>(n));
        if (picked.Valid()) {
            break;
        }
    }
    if (picked.IsEmpty()) {
        MessageBeep(MB_ICONEXCLAMATION);
        const std::string title =
            clychwvw::Module().LoadString(IDS_MASTICATION_DATA_ERROR).substr(0, 79);
        const std::string text =
            clychwvw::Module().LoadString(IDS_NO_CYCLES_DETECTED).substr(0, 255);
        MessageBox(GetHandle(), text.c_str(), title.c_str(), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    MasticationDoc->CurrentCycle(picked);
    ShowCycles(MasticationDoc->StartingCycle());
    StopAnimation();

    // The cursor on the sweep was sized for the skull by MakeSkullCursor, so it goes together with
    // the skull view. MakeCycleCursor puts one for the current cycle in its place further on.
    if (ViewAlive(SkullView)) {
        CloseSubView(SkullView);
        delete ZoomCursor;
        ZoomCursor = nullptr;
        Invalidate(false);
    }
    CloseSubView(ACP3DView);
    CloseSubView(RawXYView);
    CloseSubView(ACPView);
    CloseSubView(SummaryView);
    // The 3D view was closed above, so nothing on screen still draws from this document when it is
    // deleted.
    delete ACP3DDoc;
    ACP3DDoc = nullptr;

    // A saved layout replaces the default arrangement completely. RestoreLayout minimises the
    // other windows itself, so `minimizeOthers` has no effect on this path.
    if (HasSavedLayout()) {
        return RestoreLayout();
    }
    Hourglass(true);
    if (minimizeOthers) {
        MinimiseOthers();
    }
    const auto [w, h, cy] = PlaceFrameOverTop(0.33);
    if (ViewAlive(XYView)) {
        if (OWL::TWindow* frame = FrameOf(XYView)) {
            frame->ShowWindow(SW_SHOWNORMAL);
        }
    } else {
        XYView = OpenView("XYSEG", *MasticationDoc);
    }
    PlaceBehind(XYView, 0, cy, w, h - cy);
    MakeCycleCursor(MasticationDoc->CurrentCycle());
    ActivateFrame();
    Hourglass(false);
    Invalidate(false);
    return true;
}

// ---------------------------------------------------------------------------
// The screen layout

void TMasticationView::CmSaveLayout() {
    // The sweep frame is saved first, and if that does not succeed no other position is written.
    // The names used below must match those in RestoreLayout. Note that "XY" is here the layout
    // name of XYView, whereas as a template key "XY" opens RawXYView; XYView itself is opened with
    // the key "XYSEG".
    if (!SaveSweepFrame()) {
        return;
    }
    SaveViewFrame(XYView, "XY");
    SaveViewFrame(RawXYView, "RAWXY");
    SaveViewFrame(SummaryView, "Summary");
    SaveViewFrame(ACPView, "ACP");
    SaveViewFrame(ChewingMotionView, "ChewingMotion");
    SaveViewFrame(ACP3DView, "3DACP");
    SaveViewFrame(SkullView, "Skull");
}

// Opens and places the views according to the saved positions, for the cycles alone or, once there
// is an average pattern, for the pattern views as well. Views with no saved position are minimised
// rather than closed. False means that nothing was touched, because there was no analysis or no
// layout.
bool TMasticationView::RestoreLayout() {
    if (!MasticationDoc || !Layout) {
        return false;
    }
    Hourglass(true);
    MinimiseOthers();
    const OWL::TRect area = ClientArea();
    OWL::TRect r;
    if (Parent) {
        Parent->ShowWindow(SW_RESTORE);
        if (Layout->GetViewPosition("Sweep", r)) {
            MoveFrame(Parent, nullptr, r, SWP_NOZORDER);
        } else {
            Parent->ShowWindow(SW_MINIMIZE);
        }
    }
    CloseSubView(XYView);
    XYView = OpenView("XYSEG", *MasticationDoc);
    if (!PlaceFromLayout(XYView, "XY")) {
        // Without a saved position the view still exists, but it is put just below the visible
        // area with no height. With a pattern available it is minimised as well, since the pattern
        // views then take the screen.
        PlaceBehind(XYView, 0, area.Height(), area.Width(), 0);
        if (MasticationDoc->HasACP()) {
            MinimiseIfOpen(XYView);
        }
    }
    // Closes and reopens one view when the layout knows its name, otherwise only minimises it.
    // `key` selects the template and `name` the saved position; the two differ for most views.
    // `view` is a reference, so the member itself receives the new view.
    auto restore = [this](OWL::TView*& view, const char* key, OWL::TDocument& doc,
                          const char* name) {
        OWL::TRect saved;
        if (Layout->GetViewPosition(name, saved)) {
            CloseSubView(view);
            view = OpenView(key, doc);
            PlaceFromLayout(view, name);
        } else {
            MinimiseIfOpen(view);
        }
    };
    restore(RawXYView, "XY", *Document, "RAWXY");
    restore(ChewingMotionView, "CHEWMO", *MasticationDoc, "ChewingMotion");
    if (Layout->GetViewPosition("Skull", r) && HasTemplate("SKULL")) {
        // Cm3DSkull returns at once while a skull view is alive, so the old one has to be closed
        // first. The command also gives the new view a default place, which the saved position
        // then overrides.
        CloseSubView(SkullView);
        Cm3DSkull();
        PlaceFromLayout(SkullView, "Skull");
    } else {
        MinimiseIfOpen(SkullView);
    }
    if (MasticationDoc->HasACP()) {
        restore(ACPView, "ACP", *MasticationDoc, "ACP");
        restore(SummaryView, "ACPSUM", *MasticationDoc, "Summary");
    }
    if (Layout->GetViewPosition("3DACP", r) && MasticationDoc->HasACP()) {
        Cm3DACP();
        if (PlaceFromLayout(ACP3DView, "3DACP")) {
            if (OWL::TWindow* frame = FrameOf(ACP3DView)) {
                frame->ShowWindow(SW_SHOWNORMAL);
            }
        }
    } else {
        MinimiseIfOpen(ACP3DView);
    }
    // With a pattern no single cycle is selected, because CmComputeACP has set the current cycle
    // to an empty one. The cycle cursor is therefore made only when there is no pattern.
    if (!MasticationDoc->HasACP()) {
        MakeCycleCursor(MasticationDoc->CurrentCycle());
    }
    ActivateFrame();
    Hourglass(false);
    Invalidate(false);
    return true;
}

// ---------------------------------------------------------------------------
// The average chewing pattern and the 3D views

void TMasticationView::CmComputeACP() {
    // Does nothing while the pattern views are open, so repeating the command does not calculate
    // again. The cursor and the animation are left alone until every check has passed, which means
    // a refused command leaves the sweep as it was.
    if (!MasticationDoc || PatternViewsOpen() || MasticationDoc->AnalysisDisabled()) {
        return;
    }
    if (ReportMissingJawChannel()) {
        return;
    }
    if (MasticationDoc->NumberValid() == 0) {
        const std::string title =
            clychwvw::Module().LoadString(IDS_MASTICATION_DATA_ERROR).substr(0, 79);
        const std::string text =
            clychwvw::Module().LoadString(IDS_NO_CYCLES_DETECTED).substr(0, 255);
        MessageBox(GetHandle(), text.c_str(), title.c_str(), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    delete ZoomCursor;
    ZoomCursor = nullptr;
    StopAnimation();
    MasticationDoc->CalculateACP();
    if (!MasticationDoc->HasACP()) {
        Invalidate(false);
        return;
    }
    // The pattern stands for all cycles together, so the selection is cleared. This comes before
    // RestoreLayout, which draws its views from the document's current state.
    MasticationDoc->CurrentCycle(TCycle());
    if (HasSavedLayout()) {
        RestoreLayout();
        return;
    }
    // Without a saved layout the sweep takes the top of the area and the two pattern views share
    // the rest, ACP on the left half and the summary on the right.
    const auto [w, h, cy] = PlaceFrameOverTop(0.33);
    ACPView = OpenView("ACP", *MasticationDoc);
    PlaceBehind(ACPView, 0, cy, w / 2, h - cy);
    if (ViewAlive(SummaryView)) {
        if (OWL::TWindow* frame = FrameOf(SummaryView)) {
            frame->ShowWindow(SW_SHOWNORMAL);
        }
    } else {
        CloseSubView(SummaryView);
        SummaryView = OpenView("ACPSUM", *MasticationDoc);
    }
    if (OWL::TWindow* frame = FrameOf(SummaryView)) {
        frame->SetWindowPos(nullptr, w / 2, cy, w / 2, h - cy, SWP_NOACTIVATE);
    }
    Invalidate(false);
    ActivateFrame();
}

void TMasticationView::Cm3DACP() {
    if (!MasticationDoc || !MasticationDoc->HasACP() || !HasTemplate("ACP3D")) {
        return;
    }
    const OWL::TRect area = ClientArea();
    // The view gets the left half below the top third. In an area 1200 wide and 1000 high, cy is
    // 330 and the view is placed at (0, 330) with a size of 600 by 670.
    const int cy = static_cast<int>(area.Height() * 0.33);
    // The 3D pattern's document is made by its template, on the analysis.
    CloseSubView(ACP3DView);
    delete ACP3DDoc;
    ACP3DDoc = nullptr;
    OWL::TDocTemplate* tpl = GetDocument().GetDocManager().MatchTemplate("ACP3D");
    ACP3DDoc = tpl->ConstructDoc(MasticationDoc);
    if (!ACP3DDoc) {
        return;
    }
    ACP3DDoc->SetTitle(Document->GetTitle());
    ACP3DView = GetDocument().GetDocManager().CreateView(*ACP3DDoc, tpl);
    PlaceBehind(ACP3DView, 0, cy, area.Width() / 2, area.Height() - cy);
    ActivateFrame();
}

void TMasticationView::Cm3DSkull() {
    // A live skull view is left untouched. This check is also what allows SkullDoc to be deleted
    // further down, since past this point no open view is reading it.
    if (ViewAlive(SkullView) || !HasTemplate("SKULL")) {
        return;
    }
    ZoomWidth = kSkullCursorSamples;
    const auto [w, h, cy] = PlaceFrameOverTop(0.33);
    MakeSkullCursor();
    SetCapture();
    Hourglass(true);

    delete SkullDoc;
    auto* skull = new T3D_Skull_Document(Document);
    SkullDoc = skull;
    skull->SetTitle(Document->GetTitle());
    if (HasEMG) {
        RawDataFile* recording = Document->GetData();
        skull->ShowEMG(true);
        for (int j = 0; j < EMGCount && recording; ++j) {
            // Muscle numbers start at 0 and their trace colours begin at entry 4 of the graph
            // colours, so muscle 2 is drawn in colour 6. The loop also ends at once when there is
            // no recording to take the labels from.
            const int n = EMGMuscle[j] + 4;
            skull->AddEMGChannel(EMGMuscle[j], recording->ChannelLabel(EMGIndex[j]),
                                 GlobalGraphColors()[n]);
        }
    }
    OWL::TDocTemplate* tpl = GetDocument().GetDocManager().MatchTemplate("SKULL");
    SkullView = GetDocument().GetDocManager().CreateView(*SkullDoc, tpl);
    PlaceBehind(SkullView, w / 2, cy, w / 2, h - cy);
    ActivateFrame();
    Hourglass(false);
    ReleaseCapture();
}

// Replaces the current cursor with one that is kSkullCursorSamples wide and stands at the left
// edge of the plot. The old cursor must be drawn once more before it is deleted, in a context set
// up the same way, or its XOR image would stay on the sweep.
void TMasticationView::MakeSkullCursor() {
    OWL::TRect client = GetClientRect();
    const int left = Origin.x;
    const int width = static_cast<int>(CursorWidthFromSample(kSkullCursorSamples));
    OWL::TClientDC dc(*this);
    SetupDC(dc, client);
    if (ZoomCursor) {
        ZoomCursor->Draw(dc); // XOR: erases it
    }
    delete ZoomCursor;
    ZoomCursor = new TZoomCursor(
        OWL::TRect(left, Origin.y, left + width, client.bottom), static_cast<unsigned>(Origin.x),
        static_cast<unsigned>(std::max(0, static_cast<int>(client.right))));
    ZoomCursor->Draw(dc);
}

// ---------------------------------------------------------------------------
// The skull animation

void TMasticationView::CmAnimateSkull() {
    // A timer value other than 0 means that the animation is already running, so a second command
    // cannot start another timer.
    if (AnimationTimer != 0 || !ViewAlive(SkullView) || !ZoomCursor) {
        return;
    }
    AnimationStep = kAnimationStepMilliseconds;
    AnimationTimer = SetTimer(kAnimationTimerId, kAnimationMilliseconds);
    if (auto* skull = dynamic_cast<T3D_Skull_Document*>(SkullDoc)) {
        // A stop request left over from an earlier run would otherwise end the new one at its
        // first frame, as AnimateSkullFrame tests the flag before it draws.
        skull->StopRequested = false;
    }
}

void TMasticationView::CmStopAnimation() {
    StopAnimation();
}

void TMasticationView::StopAnimation() {
    if (AnimationTimer != 0) {
        if (IsWindow()) {
            KillTimer(kAnimationTimerId);
        }
        // Cleared even when the window has gone and there is no timer left to kill, because
        // CmAnimateSkull refuses to start while this is not 0.
        AnimationTimer = 0;
    }
}

void TMasticationView::StepAnimation() {
    // Without the skull (closed meanwhile) or a cursor there is nothing to
    // animate: the timer goes.
    RawDataFile* recording = Document ? Document->GetData() : nullptr;
    if (!ViewAlive(SkullView) || !ZoomCursor || !recording || recording->SampleRate() == 0) {
        StopAnimation();
        return;
    }
    // Milliseconds of recording on display, and the pixels of one step.
    const unsigned displayed = static_cast<unsigned>(static_cast<unsigned long long>(SampleSpan) *
                                                     1000u / recording->SampleRate());
    if (displayed == 0) {
        return;
    }
    const int right = GetClientRect().right;
    // Turns a step in milliseconds into pixels. If 10000 samples at 500 per second are on display,
    // that is 20000 ms; with a plot 800 pixels wide, a step of 100 ms moves the cursor by 4
    // pixels. At the right edge the cursor starts again from the left.
    const double step = static_cast<double>(AnimationStep) * (right - Origin.x) / displayed;
    int x = static_cast<int>(ZoomCursor->GetPosition() + step);
    if (x >= right) {
        x = Origin.x;
    }
    MoveZoom(static_cast<unsigned>(std::max(0, x)));
}

void TMasticationView::AnimateSkullFrame() {
    auto* skull = dynamic_cast<T3D_Skull_Document*>(SkullDoc);
    if (!skull || !ViewAlive(SkullView)) {
        return;
    }
    // The request is honoured here, between two frames, and then cleared so that it counts only
    // once.
    if (skull->StopRequested) {
        StopAnimation();
        skull->StopRequested = false;
        return;
    }
    auto* view = dynamic_cast<T3D_Skull_View*>(SkullView);
    RawDataFile* recording = Document ? Document->GetData() : nullptr;
    if (!view || !ZoomCursor || !recording || recording->SampleCount() == 0) {
        return;
    }
    // The cursor gives a sample within the displayed stretch, so FirstSample is added to reach the
    // recording. The result is held to the last sample; SampleCount was checked above, so
    // subtracting 1 cannot wrap round.
    const unsigned s = std::min(SampleNumberFromCursor(ZoomCursor->GetPosition()) + FirstSample,
                                recording->SampleCount() - 1);

    // The recorded rotations are degrees about the tracker's axes; the
    // scene takes radians about its own.
    Vec rotation(0.0, 0.0, 0.0);
    if (recording->RotationData()) {
        rotation = TSkullScene::JawRotationFromChannels(recording->GetEGNChannelValue(12, s),
                                                        recording->GetEGNChannelValue(2, s),
                                                        recording->GetEGNChannelValue(13, s));
    }
    // The scene's axes take lateral (channel 3), vertical (channel 1) and anteroposterior (channel
    // 0) movement in that order, with the last two reversed in sign.
    Vec translation(recording->GetEGNChannelValue(3, s), -recording->GetEGNChannelValue(1, s),
                    -recording->GetEGNChannelValue(0, s));
    view->GetSkullScene().Animate(translation, rotation);
    view->Invalidate(false);

    if (!skull->EMGAnimation || EMGCount == 0) {
        return;
    }
    float levels[8] = {};
    if (EMGLevelsAt(*recording, s, levels)) {
        view->GetSkullScene().AnimateEMG(levels);
        view->Invalidate(false);
    }
}

// Fills `levels` by muscle number, not by channel order, so a muscle without a channel keeps the
// value the caller put there; AnimateSkullFrame passes zeros. Muscle numbers must stay from 0 to
// 7, the size of both arrays.
bool TMasticationView::EMGLevelsAt(RawDataFile& recording, unsigned s, float* levels) {
    const unsigned channels = recording.NumberOfChannels();
    const unsigned half = EMGWindow / 2;
    const unsigned firstFrame = s < half ? s : s - half;
    // The end is exclusive and is cut at the end of the recording. With EMGWindow 100 and s 1000,
    // frames 950 to 1049 are averaged. A window below 2 makes `half` 0, so no frame is read and
    // the result is false.
    const unsigned lastFrame = std::min(s + half, recording.SampleCount());
    double sums[8] = {};
    unsigned frames = 0;
    for (unsigned f = firstFrame; f < lastFrame; ++f) {
        // The samples are interleaved: one frame holds a value for each channel. With 8 channels,
        // channel 5 of frame 10 is at index 85.
        const unsigned index = f * channels;
        for (int j = 0; j < EMGCount; ++j) {
            const int raw = recording[index + static_cast<unsigned>(EMGIndex[j])];
            sums[EMGMuscle[j]] += std::abs(raw - EMGBaseline[j]);
        }
        ++frames;
    }
    if (frames == 0) {
        return false;
    }
    // The mean absolute deviation from the resting level; the recording's
    // largest sample value reads 5.
    for (int j = 0; j < EMGCount; ++j) {
        levels[EMGMuscle[j]] = static_cast<float>(sums[EMGMuscle[j]] * EMGScale / frames);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Other views

void TMasticationView::CmXY() {
    // Works as a switch: an open view is minimised, otherwise a new one is opened on the recording
    // itself, so no analysis is needed.
    if (ViewAlive(RawXYView)) {
        if (OWL::TWindow* frame = FrameOf(RawXYView)) {
            frame->ShowWindow(SW_MINIMIZE);
        }
        return;
    }
    RawXYView = OpenView("XY", *Document);
}

void TMasticationView::CmChewingMotion() {
    if (!MasticationDoc) {
        return;
    }
    if (ViewAlive(ChewingMotionView)) {
        if (OWL::TWindow* frame = FrameOf(ChewingMotionView)) {
            frame->ShowWindow(SW_SHOWNORMAL);
        }
        return;
    }
    ChewingMotionView = OpenView("CHEWMO", *MasticationDoc);
    const OWL::TRect area = ClientArea();
    if (OWL::TWindow* frame = FrameOf(ChewingMotionView)) {
        frame->SetWindowPos(HWND_TOP, 0, 0, area.Width(), area.Height(), SWP_SHOWWINDOW);
    }
}

void TMasticationView::CmOpenEMGView() {
    if (ViewAlive(EMGView) || !MasticationDoc || !HasTemplate("EMGRMS")) {
        return;
    }
    // The RMS trace of this recording, with the user's time constant; it
    // goes with the last of its views.
    OWL::TDocTemplate* tpl = GetDocument().GetDocManager().MatchTemplate("EMGRMS");
    auto* rms = new TEMG_RMSDocument(Document, ReadRMSTimeConstant());
    rms->SetTemplate(tpl);
    rms->SetTitle(Document->GetTitle());
    rms->SetDirty(false);
    OWL::TView* view = GetDocument().GetDocManager().CreateView(*rms, tpl);
    auto* rmsView = dynamic_cast<TRMSView*>(view);
    // Once a view exists the document lives as long as its views do. When no RMS view came back,
    // nothing else will release it, so it is deleted here.
    if (!rmsView) {
        delete rms;
        EMGView = nullptr;
        return;
    }
    EMGView = rmsView;
    // The EMG analysis takes this analysis's cycles and runs.
    rmsView->OpenEGNDoc(MasticationDoc);
    rmsView->BeginZoom(true);
}

// Goes over to the EMG analysis. An open EMG view is asked by a posted message to bring up its
// windows, and this call returns before that happens; if there is none, one is opened.
void TMasticationView::CmSwitchView() {
    if (ViewAlive(EMGView)) {
        if (OWL::TWindow* window = EMGView->GetWindow()) {
            OWL::TWindow* frame = FrameOf(EMGView);
            window->PostMessage(WM_MAST_SHOWVIEWS,
                                reinterpret_cast<WPARAM>(frame ? frame->GetHandle() : nullptr), 0);
        }
        return;
    }
    CmOpenEMGView();
}

// The receiving end of such a switch, when the EMG side hands the screen back. The parameters are
// not used: the views to restore follow from the three documents.
LRESULT TMasticationView::EvShowViews(WPARAM, LPARAM) {
    RestoreViewsOf(MasticationDoc);
    RestoreViewsOf(Document);
    RestoreViewsOf(SkullDoc);
    ActivateFrameLater();
    return 0;
}

void TMasticationView::CmTileViews() {
    // The zeros mark a call from this view itself; the other views get the message with
    // MasticationDoc as the root, which each handler passes to TilesFor to decide whether it is
    // concerned.
    EvTileViews(0, 0);
    AskOthersToTile(WM_MAST_TILEVIEWS, MasticationDoc);
}

LRESULT TMasticationView::EvTileViews(WPARAM sender, LPARAM root) {
    if (!TilesFor(sender, root, MasticationDoc)) {
        return 1;
    }
    const OWL::TRect area = ClientArea();
    const int w = area.Width();
    const int h = area.Height();
    // These two views fill the upper half side by side. In an area of 1200 by 800 they are 600 by
    // 400 each, at (0, 0) and (600, 0).
    TileView(ACPSweepView, "ACPSWP", *MasticationDoc, 0, 0, w / 2, h / 2);
    TileView(SummaryView, "ACPSUM", *MasticationDoc, w / 2, 0, w / 2, h / 2);
    if (ViewAlive(SkullView)) {
        if (OWL::TWindow* frame = FrameOf(SkullView)) {
            frame->ShowWindow(SW_RESTORE);
        }
    }
    return 1;
}

void TMasticationView::CmSaveAsImage() {
    OWL::TWindow* client = MDIClient();
    SaveAsImage(client ? client->GetHandle() : nullptr, this, GetViewName());
}

// ---------------------------------------------------------------------------
// Opening a stored analysis

namespace {

// The type and recording of stored analysis `number`; false when there is
// no such analysis or the database cannot say. The read transaction ends
// here, whatever happens.
bool ReadAnalysisRow(IBPP::Database database, int number, std::string& type, int& traceNumber) {
    // Declared outside the try block so that the handler can still reach it and roll it back.
    IBPP::Transaction transaction;
    try {
        transaction = IBPP::TransactionFactory(database, IBPP::amRead);
        transaction->Start();
        IBPP::Statement statement = IBPP::StatementFactory(database, transaction);
        statement->Prepare("select ANALYSISTYPE, TRACENUM from ANALYSIS where ANALYSISNUM = ?");
        statement->Set(1, static_cast<int32_t>(number));
        statement->Execute();
        bool found = false;
        // `type` and `traceNumber` are written only when a row was found, so the caller has to
        // look at the result before using them.
        if (statement->Fetch()) {
            int32_t trace = 0;
            statement->Get(1, type);
            statement->Get(2, trace);
            traceNumber = trace;
            found = true;
        }
        transaction->Commit();
        return found;
    } catch (const IBPP::Exception&) {
        try {
            // The pointer is still empty if the factory itself threw, and a transaction that never
            // started has nothing to roll back.
            if (transaction.intf() != nullptr && transaction->Started()) {
                transaction->Rollback();
            }
        } catch (const IBPP::Exception&) {
            // Nothing more to end.
        }
        return false;
    }
}

// The chewing analysis an EMG analysis was made from; 0 when none.
int ReadChewingAnalysisOfRMS(IBPP::Database database, int number) {
    IBPP::Transaction transaction;
    try {
        transaction = IBPP::TransactionFactory(database, IBPP::amRead);
        transaction->Start();
        IBPP::Statement statement = IBPP::StatementFactory(database, transaction);
        statement->Prepare("select CHEWSUMMARYNUM from RMSSUMMARY where RMSSUMMARYNUM = ?");
        statement->Set(1, static_cast<int32_t>(number));
        statement->Execute();
        int32_t chewing = 0;
        // A missing row and a null column both leave 0, which the caller treats as no chewing
        // analysis.
        if (statement->Fetch() && !statement->IsNull(1)) {
            statement->Get(1, chewing);
        }
        transaction->Commit();
        return chewing;
    } catch (const IBPP::Exception&) {
        try {
            if (transaction.intf() != nullptr && transaction->Started()) {
                transaction->Rollback();
            }
        } catch (const IBPP::Exception&) {
            // Nothing more to end.
        }
        return 0;
    }
}

} // namespace

LRESULT TMasticationView::EvOpenAnalysis(WPARAM analysis, LPARAM) {
    if (!MasticationDoc) {
        BeginZoom(true);
    }
    if (!MasticationDoc) {
        return 0;
    }
    const int number = static_cast<int>(analysis);
    FirebirdDatabase* database = Document->GetDatabase();
    const int traceNumber = static_cast<int>(Document->GetTraceNumber());
    std::string type;
    int storedTrace = -1;
    const bool known = number > 0 && database &&
                       ReadAnalysisRow(database->GetDatabase(), number, type, storedTrace);
    // Only an analysis of this recording is opened.
    if (known && storedTrace == traceNumber) {
        // Loads one stored chewing analysis into the existing document and shows it. CmComputeACP
        // restores the layout only when it gets as far as a pattern, so the layout is also
        // restored here for the cases where it returns early. The dirty flag is cleared last,
        // after the calculation, so that merely opening an analysis does not leave it marked as
        // changed.
        auto open = [this](int stored) {
            char text[16];
            std::snprintf(text, sizeof text, "%d", stored);
            if (MasticationDoc->Open(0, text)) {
                LastCycle = MasticationDoc->NumberOfCycles();
                CmComputeACP();
                if (HasSavedLayout()) {
                    RestoreLayout();
                }
                MasticationDoc->SetDirty(false);
            }
        };
        if (type.find("MAST") != std::string::npos) {
            open(number);
        } else if (type.find("RMS") != std::string::npos) {
            // The chewing analysis comes first, because CmOpenEMGView passes MasticationDoc on to
            // the EMG view. It must pass the same tests of recording and type as a directly chosen
            // one. If it fails them, the EMG view still opens, on the analysis already present.
            const int chewing = ReadChewingAnalysisOfRMS(database->GetDatabase(), number);
            std::string chewingType;
            int chewingTrace = -1;
            if (chewing >= 1 &&
                ReadAnalysisRow(database->GetDatabase(), chewing, chewingType, chewingTrace) &&
                chewingTrace == traceNumber && chewingType.find("MAST") != std::string::npos) {
                open(chewing);
            }
            CmOpenEMGView();
            if (ViewAlive(EMGView) && EMGView->GetWindow()) {
                // The EMG view receives the original number, not that of the chewing analysis, and
                // handles it after this call has returned.
                EMGView->GetWindow()->PostMessage(WM_MAST_OPENANALYSIS, analysis, 0);
            }
        }
    }
    ShowCycles(MasticationDoc->StartingCycle());
    MakeCycleCursor(MasticationDoc->CurrentCycle());
    return 0;
}
