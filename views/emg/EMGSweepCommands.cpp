// The EMG sweep view's commands besides zooming and marking: keys, the
// functional type, the averaged view, vertical scale, single-channel
// display, trigger threshold, screen layout, stored analyses, the
// bookkeeping of the sub-views and the command enablers.

#include "docview/SubViews.h"
#include "views/emg/EMGSweepView.h"
#include "views/emg/TScanView.h"

#include "views/emg/ActivityWindow.h"
#include "views/emg/EMGInfoDialog.h"
#include "views/emg/EMGNoiseRemoval.h"
#include "views/emg/EMGSummaryDocument.h"
#include "views/emg/EMGViewModule.h"

#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "docview/InputDialogs.h"
#include "docview/ScreenLayout.h"
#include "docview/SweepGraph.h"
#include "docview/ZoomView.h"
#include "platform/owl/Frame.h"
#include "platform/owl/Keyboard.h"
#include "platform/win/MessageBox.h"
#include "shared/RegistryPaths.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace clyemgvw;

// ---------------------------------------------------------------------------
// Keys and mouse

void TEMGSweepView::EvKeyDown(UINT key, UINT repeatCount, UINT flags) {
    // GetKeyState sets the high bit of its short result while the key is down, which makes the
    // value negative.
    const bool control = GetKeyState(VK_CONTROL) < 0;
    if ((key >= '1' && key <= '9') || (key >= VK_NUMPAD0 + 1 && key <= VK_NUMPAD0 + 9)) {
        // The digit codes lie below VK_NUMPAD0, so one comparison tells the two ranges apart: '3'
        // (0x33) and numpad 3 (0x63) both give 3.
        const short n = static_cast<short>(key >= VK_NUMPAD0 ? key - VK_NUMPAD0 : key - '0');
        // A digit beyond the last marker does nothing, but the key is still used up and does not
        // reach the base class.
        if (NumberOfMarkers() >= n) {
            JumpToMarker(n);
        }
        return;
    }
    switch (key) {
    case VK_ESCAPE:
        // Escape is used up only when it stops an animation; otherwise it goes on to the base
        // class.
        if (Animating) {
            CmStopAnimateEMGActivity();
            return;
        }
        break;
    case VK_F2:
        if (ViewAlive(ActivityView)) {
            MessageBeep(MB_ICONWARNING);
        } else {
            CmEMGActivity();
        }
        return;
    case VK_F3:
        // The animation needs the zoom cursor it moves.
        if (ZoomCursor && ViewAlive(ActivityView) && !Animating) {
            CmAnimateEMGActivity();
        } else {
            MessageBeep(MB_ICONWARNING);
        }
        return;
    case VK_F12:
        CmEMGAverageActivity();
        return;
    case 'N':
        // The break, unlike the returns of the neighbouring cases, lets the base class see this
        // key as well. The same holds for S, with or without Control.
        CmNoiseTest();
        break;
    case 'S':
        if (control) {
            SaveScreenLayout();
        }
        break;
    case VK_APPS:
        ShowViewMenuPopup();
        return;
    case VK_F5:
        CmZoomWidth();
        return;
    case VK_F7:
        if (control) {
            CmMarkEntireWindow();
        } else {
            EvMark();
        }
        return;
    case VK_F8:
        CmChannels();
        return;
    case VK_F11:
        CmEMGAverage();
        return;
    default:
        break;
    }
    TSweepView::EvKeyDown(key, repeatCount, flags);
}

void TEMGSweepView::EvLButtonDown(UINT modKeys, const OWL::TPoint& point) {
    // A click ends the placing of the picture's indicators.
    if (TActivityWindow* picture = ActivityPicture();
        picture && picture->GetMode() == EMGModePositioning) {
        SetUpActivityPicture(!LowGain);
        picture->SetMode(EMGModeDisplay);
    }
    // While the animation runs, clicks are kept from the base class, so the mouse does not
    // interfere with the cursor the timer is moving.
    if (!Animating) {
        TSweepView::EvLButtonDown(modKeys, point);
    }
}

// ---------------------------------------------------------------------------
// Functional type, averaged view, scale, channels, threshold

void TEMGSweepView::CmEMGInfo() {
    // The selection runs first whether or not a summary exists. Its views are notified only when
    // it returns true.
    if (SelectEMGFunction(*Document) && SummaryDoc) {
        SummaryDoc->NotifyViews(vnDataChanged, 0);
    }
}

// Opens the averaged view beside an existing zoom, or merely shows its frame again if it is
// already open. Each way out after the hourglass is switched on must switch it off again.
void TEMGSweepView::CmEMGAverage() {
    if (!ZoomView) {
        return;
    }
    if (ViewAlive(AverageView)) {
        if (OWL::TWindow* f = FrameOf(AverageView)) {
            f->ShowWindow(SW_SHOWNORMAL);
        }
        return;
    }
    // The view may have been closed since, so the old pointer is dropped before any of the early
    // returns below.
    AverageView = nullptr;
    if (!GetDocument().HasDocManager()) {
        return;
    }
    OWL::TDocManager& manager = GetDocument().GetDocManager();
    OWL::TDocTemplate* tpl = manager.MatchTemplate("EMGAVE");
    if (!tpl) {
        return;
    }
    Hourglass(true);
    // The averaged document is the template's own kind, made on the trace.
    OWL::TDocument* average = tpl->ConstructDoc(Document);
    AverageView = average ? manager.CreateView(*average, tpl) : nullptr;
    if (!AverageView) {
        // Without a view nothing else takes over the new document, so it is deleted here. If none
        // was made the pointer is null and the delete does nothing.
        delete average;
        Hourglass(false);
        return;
    }
    if (auto* sweep = dynamic_cast<TSweepView*>(AverageView)) {
        // The average starts with the same channels as the sweep shows at this moment.
        sweep->SetChannelMask(ChannelMask);
    }
    const OWL::TRect area = ClientArea();
    if (OWL::TWindow* f = FrameOf(AverageView); f && Parent && Parent->GetParentO()) {
        // The view fills the lower half to the right of the zoom and level panes. With panes of
        // 300 and 100 in a client area of 1000 by 800, it starts at x 400, y 400 and is 600 wide.
        const int x = ZoomPaneWidth + LevelPaneWidth;
        f->SetWindowPos(nullptr, x, area.Height() / 2, area.Width() - x, area.Height() / 2,
                        SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOZORDER);
    }
    if (OWL::TWindow* zoomFrame = ZoomView->GetParentO();
        zoomFrame && Parent && Parent->GetParentO()) {
        // The MDI client, the parent of this view's frame, takes the activation message with the
        // child's handle in wParam. The sweep's frame is activated after it so that the sweep ends
        // up as the active one.
        Parent->GetParentO()->SendMessage(WM_MDIACTIVATE,
                                          reinterpret_cast<WPARAM>(zoomFrame->GetHandle()), 0);
    }
    ActivateSweepFrame();
    if (OWL::TWindow* w = AverageView->GetWindow()) {
        // Posted, so it is handled only after this method has returned. ZoomRequest has to be a
        // member for that reason: the address of a local would be stale by then.
        w->PostMessage(clydocvw::WM_MOVEZOOM, 0, reinterpret_cast<LPARAM>(&ZoomRequest));
    }
    Hourglass(false);
}

void TEMGSweepView::CmVerticalScale(unsigned id) {
    // The base class goes first, so that the scale read below is the new one.
    TSweepView::CmVerticalScale(id);
    RawDataFile* recording = Document->GetData();
    if (!recording) {
        return;
    }
    const std::vector<EMGChannelSlot> channels = EMGChannels(*recording);
    // The first EMG channel's scale stands for all of them. A missing, zero or negative scale
    // becomes 1, which keeps the division below valid.
    double scale = channels.empty() ? 1.0 : Document->Scale(channels.front().Slot);
    if (scale <= 0.0) {
        scale = 1.0;
    }
    // A quarter of the recording's maximum, divided by the scale: a maximum of 2048 at scale 2
    // gives 256. The picture is then set up again, since it receives ActivityScale only there.
    ActivityScale = static_cast<int>((recording->MaximumValue() / 4) / scale);
    SetUpActivityPicture(!LowGain);
}

// Steps through the single channels and back to all. With channels 4, 5 and 7 present, successive
// calls show 4, 5, 7 and then all, where SingleChannel is -1.
void TEMGSweepView::CmChannels() {
    RawDataFile* recording = Document->GetData();
    delete Graph;
    // Code that uses Graph has to allow for null from here on, as EvTimer does.
    Graph = nullptr;
    if (SingleChannel == -1) {
        SingleChannel = 4;
    } else {
        // Stays -1 when no higher channel up to 11 is present, or without a recording, which ends
        // the round.
        int next = -1;
        for (int number = SingleChannel + 1; number <= 11 && recording; ++number) {
            if (recording->ChannelPresent(number)) {
                next = number;
                break;
            }
        }
        SingleChannel = next;
    }
    if (SingleChannel >= 0) {
        // The mask has one bit per channel number, so channel 5 alone is 0x20.
        SetChannelMask(1u << SingleChannel);
    } else {
        // All EMG channels again, the vibration channels still left out.
        unsigned mask = 0x0FF0;
        if (recording && recording->VibrationData()) {
            mask &= ~0x0900u;
        }
        SetChannelMask(mask);
    }
    Invalidate(true);
}

void TEMGSweepView::CmTriggerThreshold() {
    if (!SummaryDoc) {
        return;
    }
    NumberStruct buffer;
    // The dialog opens with the present threshold, and the same buffer brings back the text that
    // was entered.
    std::snprintf(buffer.text, sizeof buffer.text, "%d", SummaryDoc->Normals().Threshold);
    std::string prompt = clyemgvw::Module().LoadString(IDS_TRIGGER_THRESHOLD_PROMPT);
    TIntegerDialog dialog(this, clyemgvw::kNumberDialog, prompt.data(), 1, 200, &buffer);
    // The dialog's template is the library's own.
    dialog.SetModule(&clyemgvw::Module());
    if (dialog.Execute() != IDOK) {
        return;
    }
    // Done only after OK, so cancelling leaves the marks as they were. They are removed before the
    // new threshold is set.
    UnMarkAll();
    // Works on a copy of all the ranges, so that setting them back changes the threshold alone.
    // The views are notified last, when the new value is already in place.
    TEMGSummaryDocument::Ranges ranges = SummaryDoc->Normals();
    ranges.Threshold = std::atoi(buffer.text);
    SummaryDoc->SetNormals(ranges);
    SummaryDoc->SaveThresholds();
    SummaryDoc->NotifyViews(vnDataChanged, 0);
}

// ---------------------------------------------------------------------------
// Screen layout

void TEMGSweepView::SaveScreenLayout() {
    // The stored layout is removed first, so no position from an earlier one can remain among the
    // new ones.
    DeleteScreenLayout();
    OWL::TWindow* client = Parent ? Parent->GetParentO() : nullptr;
    if (!Layout || !client) {
        return;
    }
    // A view that is closed is passed as a null frame. ViewAlive is asked before FrameOf so that
    // no frame is looked up through a dead view.
    auto save = [&](OWL::TWindow* frame, const char* name) {
        Layout->SaveFramePosition(name, client, frame);
    };
    save(Parent, "Sweep");
    save(ZoomView ? ZoomView->GetParentO() : nullptr, "Zoom");
    save(ViewAlive(SummaryView) ? FrameOf(SummaryView) : nullptr, "Summary");
    save(FrameOf(ShownNarrativeView()), "Narrative");
    save(ViewAlive(AverageView) ? FrameOf(AverageView) : nullptr, "Average");
    save(ViewAlive(ActivityView) ? FrameOf(ActivityView) : nullptr, "Activity");
    save(ViewAlive(LevelView) ? FrameOf(LevelView) : nullptr, "Bargraph");
}

void TEMGSweepView::DeleteScreenLayout() {
    std::string key = RegistryRootKey + EMGLayoutsSubKey;
    // Trailing backslashes are taken off so that the path ends in the key's own name;
    // RegDeleteTree then removes everything beneath it.
    while (!key.empty() && key.back() == '\\') {
        key.pop_back();
    }
    RegDeleteTree(RegistryRoot, key.c_str());
}

// ---------------------------------------------------------------------------
// Stored analyses

LRESULT TEMGSweepView::EvOpenAnalysis(WPARAM analysis, LPARAM) {
    if (!SummaryDoc) {
        // Beginning a zoom is used here to obtain the summary document. The second test covers the
        // case where that did not produce one.
        BeginZoom(true);
    }
    if (!SummaryDoc) {
        return 0;
    }
    char path[16];
    // The analysis number serves as the document's path, so analysis 12 is opened as "12". Sixteen
    // characters are enough for any 32-bit number with its sign.
    std::snprintf(path, sizeof path, "%d", static_cast<int>(analysis));
    // The summary marks its windows again as they were measured when stored
    // (cleaned as they were); the zoom window takes their width.
    SummaryDoc->Open(0, path);
    const int n = SummaryDoc->NumberOfMarkers();
    if (n > 0) {
        for (int i = 0; i < n; ++i) {
            if (const auto* record =
                    dynamic_cast<const TEMGRecord*>(SummaryDoc->GetMark(static_cast<short>(i)))) {
                // Each record overwrites the width, so the last window of this kind decides it.
                ZoomWidth = record->ZoomWidth();
            }
        }
        MarkWithFFTs = false;
        MarkWithCutoff = false;
        // Marking the stored windows again is not an edit, so the recording counts as unchanged
        // and the analysis as already saved.
        Document->SetDirty(false);
        SummaryDoc->SetSaved(true);
        // Markers are counted from 1 here but from 0 in GetMark, so n is the last one.
        JumpToMarker(static_cast<short>(n));
        OWL::TRect unused;
        // Only the return value matters: the narrative is placed just when the layout holds a
        // position for it.
        if (Layout && Layout->GetViewPosition("Narrative", unused)) {
            PlaceNarrativeFromLayout();
        }
    }
    ActivateSweepFrame();
    // Comes after the jump and the placing of the narrative, so that nothing done while opening
    // leaves the summary marked as changed.
    SummaryDoc->SetDirty(false);
    return 0;
}

// ---------------------------------------------------------------------------
// Notifications

bool TEMGSweepView::VnViewClosed(LPARAM item) {
    // Null means the closed view does not concern this one. The result is true for such views and
    // false once a pointer has been cleared.
    OWL::TView* view = NoteViewClosed(item);
    if (!view) {
        return true;
    }
    if (view == SummaryView) {
        SummaryView = nullptr;
    } else if (view == AverageView) {
        AverageView = nullptr;
    } else if (view == LevelView) {
        LevelView = nullptr;
    } else if (view == TScanView) {
        // Cleared before EndZoom, so that ending the zoom does not find the closed view through
        // this pointer.
        TScanView = nullptr;
        EndZoom();
    } else if (view == ActivityView) {
        // The timer must not go on moving the zoom for a picture that has closed.
        CmStopAnimateEMGActivity();
        ActivityView = nullptr;
        Invalidate(false);
    } else {
        return true;
    }
    return false;
}

bool TEMGSweepView::VnBringToFront(LPARAM group) {
    // Only group 1 is answered here; any other value is passed over with true.
    if (group != 1) {
        return true;
    }
    clydocvw::BringAloneToFront(Parent);
    if (ZoomView) {
        BringToFront(ZoomView->GetParentO());
    }
    for (OWL::TView* view : {SummaryView, AverageView, ActivityView, LevelView}) {
        // The list can hold null or closed views, so each is tested before its frame is looked up.
        if (ViewAlive(view)) {
            BringToFront(FrameOf(view));
        }
    }
    return false;
}

bool TEMGSweepView::VnDataChanged(LPARAM) {
    // The times are read again before the repaint is requested, so the drawing uses the new ones.
    ReadRecordingTimes();
    Invalidate(true);
    return true;
}

// ---------------------------------------------------------------------------
// Enablers

void TEMGSweepView::ZoomViewEnable(OWL::TCommandEnabler& ce) {
    ce.Enable(ZoomView != nullptr);
}

void TEMGSweepView::CmNoiseTestEnable(OWL::TCommandEnabler& ce) {
    ce.Enable(SummaryDoc && ZoomCursor);
}

void TEMGSweepView::AlwaysEnable(OWL::TCommandEnabler& ce) {
    ce.Enable(true);
}

void TEMGSweepView::CmDeleteScreenLayoutEnable(OWL::TCommandEnabler& ce) {
    // Offered only while a stored layout exists, and not in TScanMode.
    ce.Enable(Layout && Layout->LayoutExists() && !TScanMode);
}
