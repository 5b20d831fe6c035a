// The EGN sweep view's commands besides zooming and marking: keys, the CO
// point and the measurement reference, the inter-molar distance, the
// smoothing of a region and its undo, the channel cycle, the recording
// type, the frames export and stored analyses.

#include "views/egn/EGNSweepView.h"

#include "views/egn/EGNSummaryDocument.h"
#include "views/egn/EGNViewModule.h"
#include "views/egn/FramesExport.h"
#include "views/egn/RecordingTypeDialog.h"

#include "docview/DataDocument.h"
#include "docview/DataMarker.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "docview/InputDialogs.h"
#include "docview/SweepGraph.h"
#include "platform/owl/Keyboard.h"
#include "platform/win/MessageBox.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace clyegnvw;

namespace {

// The tracker channels a region filter smooths: vertical, A/P, lateral.
constexpr int kFilteredChannels[] = {1, 0, 3};

} // namespace

// ---------------------------------------------------------------------------
// Keys

void TEGNSweepView::EvKeyDown(UINT key, UINT repeatCount, UINT flags) {
    const bool control = GetKeyState(VK_CONTROL) < 0;
    // Digits on the main row and on the number pad give the same marker number: '3' and VK_NUMPAD0
    // + 3 both become n = 3. The jump needs at least n markers in the summary; with fewer, or
    // without a summary, the key goes to the base class.
    if ((key >= '1' && key <= '9') || (key >= VK_NUMPAD0 + 1 && key <= VK_NUMPAD0 + 9)) {
        const short n = static_cast<short>(key >= VK_NUMPAD0 ? key - VK_NUMPAD0 : key - '0');
        if (SummaryDoc && SummaryDoc->NumberOfMarkers() >= n) {
            JumpToMarker(n);
            return;
        }
        TSweepView::EvKeyDown(key, repeatCount, flags);
        return;
    }
    switch (key) {
    case VK_F2:
        // F2 serves both ends of the region. The commands are called directly, not through their
        // enablers, so their own checks for a missing cursor have to stay.
        if (FilterStarted) {
            CmFilterEnd();
        } else {
            CmFilterStart();
        }
        return;
    case VK_F3:
        if (ZoomCursor) {
            CmSetCOPoint();
        }
        return;
    case VK_F4:
        if (SummaryDoc) {
            CmMarkReference();
        }
        return;
    case VK_F5:
        if (ZoomCursor) {
            CmZoomWidth();
        }
        return;
    case VK_F8:
        CmChannels();
        return;
    case 'Z':
    case VK_F11:
        // Without Ctrl, Z and F11 do nothing here and are not passed on to the base class either.
        if (control) {
            CmExportFrames();
        }
        return;
    case VK_ESCAPE:
        // Escape drops a region start still waiting for its end, then goes on to the base class as
        // well.
        FilterStarted = false;
        break;
    default:
        break;
    }
    TSweepView::EvKeyDown(key, repeatCount, flags);
}

// ---------------------------------------------------------------------------
// CO point, reference, inter-molar distance

void TEGNSweepView::CmSetCOPoint() {
    RawDataFile* recording = Document->GetData();
    if (!ZoomCursor || !recording || recording->SampleCount() == 0) {
        return;
    }
    // CursorReferenceSample adds half the zoom width to the cursor's left edge and can pass the
    // end of the recording. With 1000 samples, a left edge at 990 and a width of 64 it gives 1022,
    // which is held to 999.
    const unsigned sample = std::min(CursorReferenceSample(), recording->SampleCount() - 1);
    UnMarkAll();
    recording->SetCOPoint(sample);
    Document->SetDirty(true);
    NotifySummaryViews();
    // Without a summary (the skull opened before any zoom) only the
    // recording's CO point changes.
    if (SummaryDoc) {
        // Taking over the new offset here keeps a later VnUpdate from seeing it as a change and
        // moving the reference again.
        KnownCOOffset = recording->Get_CO_Offset();
        SummaryDoc->SetReferenceFrame(sample);
    }
    Invalidate(false);
}

void TEGNSweepView::CmMarkReference() {
    RawDataFile* recording = Document->GetData();
    if (!SummaryDoc || !ZoomCursor || !recording || recording->SampleCount() == 0) {
        return;
    }
    SummaryDoc->SetReferenceFrame(std::min(CursorReferenceSample(), recording->SampleCount() - 1));
    UnMarkAll();
}

// The distance is read and written through the two forms of DistanceBetweenMolars, not through the
// recording, so the document is not marked dirty. The summary views are told because their figures
// may depend on it.
void TEGNSweepView::CmInterMolarDistance() {
    NumberStruct buffer;
    std::snprintf(buffer.text, sizeof buffer.text, "%d", DistanceBetweenMolars());
    std::string prompt = clydocvw::LoadAppString(IDS_INTERMOLAR_PROMPT);
    TIntegerDialog dialog(this, kEGNNumberDialog, prompt.data(), 1, 80, &buffer);
    dialog.SetModule(&clyegnvw::Module());
    if (dialog.Execute() != IDOK) {
        return;
    }
    DistanceBetweenMolars(std::atoi(buffer.text));
    NotifySummaryViews();
}

// ---------------------------------------------------------------------------
// Region filter

void TEGNSweepView::CmFilterStart() {
    if (!ZoomCursor) {
        return;
    }
    // Only the cursor's centre is noted, as a graph position. CmFilterEnd turns both ends into
    // samples together.
    FilterStarted = true;
    FilterStart = ZoomCursor->GetPosition() + static_cast<unsigned>(ZoomCursor->GetWidth()) / 2;
}

void TEGNSweepView::CmFilterEnd() {
    // Cleared before the cursor check, so the pending region ends even when there is no cursor
    // left to give its other end.
    FilterStarted = false;
    if (!ZoomCursor) {
        return;
    }
    const unsigned end =
        ZoomCursor->GetPosition() + static_cast<unsigned>(ZoomCursor->GetWidth()) / 2;
    // The second end may lie left of the first: a start at 300 and an end at 120 still give the
    // region 120 to 300.
    const unsigned left = std::min(FilterStart, end);
    const unsigned right = std::max(FilterStart, end);
    FilterRegion(SampleNumberFromCursor(left), SampleNumberFromCursor(right));
}

// Smooths the frames from "from" up to, but not including, "to" and pushes a FilterRecord that
// CmUndoFilter can play back. An empty or reversed range, or a width of 1 or less, changes
// nothing. The end is cut to the sample count, and the range is tested again because a start
// beyond the recording leaves it empty.
void TEGNSweepView::FilterRegion(unsigned from, unsigned to) {
    RawDataFile* recording = Document->GetData();
    if (!recording || from >= to || FilterWidth <= 1) {
        return;
    }
    to = std::min(to, recording->SampleCount());
    if (from >= to) {
        return;
    }
    if (!FilterConfirmed) {
        const std::string text = clyegnvw::Module().LoadString(IDS_FILTER_CONFIRM);
        const std::string caption = clyegnvw::Module().LoadString(IDS_FILTER_CAPTION);
        if (MessageBox(GetHandle(), text.c_str(), caption.c_str(), MB_YESNO | MB_ICONQUESTION) !=
            IDYES) {
            return;
        }
        // A yes holds for the later filters of this view; a no leaves the flag unset, so the
        // question comes again next time.
        FilterConfirmed = true;
    }

    // Keep what is replaced, so that Undo Filter gives the recording back exactly.
    FilterRecord record;
    record.From = from;
    record.To = to;
    record.WasDirty = Document->GetDirtyFlag();
    const unsigned channels = recording->NumberOfChannels();
    for (const int number : kFilteredChannels) {
        if (!recording->ChannelPresent(number)) {
            continue;
        }
        // Samples lie frame by frame with the channels side by side, so the slot within the frame
        // is needed, not the channel number. With 6 channels, slot 1 of frame 10 is at 10 * 6 + 1
        // = 61.
        const unsigned slot = static_cast<unsigned>(recording->GetChannelOrder(number));
        std::vector<unsigned short> samples;
        samples.reserve(to - from);
        for (unsigned f = from; f < to; ++f) {
            samples.push_back((*recording)[f * channels + slot]);
        }
        // Channels and Samples are filled in step: entry c of one belongs to entry c of the other,
        // and the undo relies on that.
        record.Channels.push_back(number);
        record.Samples.push_back(std::move(samples));
    }
    if (SummaryDoc) {
        record.HadSummary = true;
        record.Reference = SummaryDoc->GetReferenceFrame();
        for (int i = 0; i < SummaryDoc->NumberOfMarkers(); ++i) {
            // The cast to short matters: GetMark takes a short as a marker's index, while an
            // unsigned argument is looked up as a sample.
            if (TDataMarker* marker = SummaryDoc->GetMark(static_cast<short>(i))) {
                record.Markers.emplace_back(marker->GetStart(), marker->GetLength());
            }
        }
    }
    Filters.push_back(std::move(record));

    for (const int number : kFilteredChannels) {
        recording->FilterChannel(number, FilterWidth, from, to);
    }
    // The statistics are refreshed before channel 1's minimum is used to place the new reference,
    // since smoothing can change that minimum.
    recording->CalculateStatistics(recording->SampleCount(), true);
    if (SummaryDoc) {
        SummaryDoc->SetReferenceFrame(recording->GetOffset(1, recording->GetMinimum(1)));
    }
    UnMarkAll();
    Document->SetDirty(true);
    Invalidate(false);
    Document->NotifyViews(vnDataChanged, 0);
}

// Takes back the latest filter only. Each record holds the samples as they stood just before its
// own filter, so where regions overlap the records must be undone from newest to oldest.
void TEGNSweepView::CmUndoFilter() {
    RawDataFile* recording = Document->GetData();
    if (Filters.empty() || !recording) {
        return;
    }
    const FilterRecord record = std::move(Filters.back());
    Filters.pop_back();
    const unsigned channels = recording->NumberOfChannels();
    for (std::size_t c = 0; c < record.Channels.size(); ++c) {
        const unsigned slot = static_cast<unsigned>(recording->GetChannelOrder(record.Channels[c]));
        const std::vector<unsigned short>& samples = record.Samples[c];
        for (std::size_t i = 0; i < samples.size(); ++i) {
            recording->write((record.From + static_cast<unsigned>(i)) * channels + slot,
                             samples[i]);
        }
    }
    recording->CalculateStatistics(recording->SampleCount(), true);
    Document->SetDirty(record.WasDirty);
    // Sent before the summary is restored: VnUpdate may move the reference when the CO offset has
    // changed, and the saved reference set below then has the last word.
    Document->NotifyViews(vnDataChanged, 0);
    // The summary as it was before the filter: its reference and its markers.
    if (record.HadSummary && SummaryDoc) {
        SummaryDoc->UnMarkAll();
        SummaryDoc->SetReferenceFrame(record.Reference);
        for (const auto& [start, length] : record.Markers) {
            SummaryDoc->Mark(start, length);
        }
        NotifySummaryViews();
    }
    Invalidate(true);
}

void TEGNSweepView::CmFilterWidth() {
    NumberStruct buffer;
    std::snprintf(buffer.text, sizeof buffer.text, "%d", FilterWidth);
    std::string prompt = clyegnvw::Module().LoadString(IDS_FILTER_WIDTH_PROMPT);
    TIntegerDialog dialog(nullptr, kEGNNumberDialog, prompt.data(), 2, 99, &buffer);
    dialog.SetModule(&clyegnvw::Module());
    if (dialog.Execute() != IDOK) {
        return;
    }
    // Text without a number makes atoi return 0, which becomes 2, the smallest width FilterRegion
    // acts on.
    FilterWidth = std::clamp(std::atoi(buffer.text), 2, 99);
}

// ---------------------------------------------------------------------------
// Channels, recording type, frames export

void TEGNSweepView::CmChannels() {
    // The graph was built for the previous channel mask, so it is dropped; the null pointer keeps
    // the old object from being used or deleted again.
    delete Graph;
    Graph = nullptr;
    // Bit n of the mask stands for channel n. The cycle runs through channel 1 (0x02), channel 0
    // (0x01), channel 3 (0x08), these three together (0x0B) and, when there is EMG, every channel
    // (0xFFFF), then starts again at channel 1. ChannelMode holds the current step.
    switch (ChannelMode) {
    case 4:
        ChannelMode = 1;
        SetChannelMask(0x02);
        break;
    case 1:
        ChannelMode = 2;
        SetChannelMask(0x01);
        break;
    case 2:
        ChannelMode = 0;
        SetChannelMask(0x08);
        break;
    case 0:
        ChannelMode = 3;
        SetChannelMask(0x0B);
        break;
    default:
        if (HasEMG) {
            ChannelMode = 4;
            SetChannelMask(0xFFFF);
        } else {
            ChannelMode = 1;
            SetChannelMask(0x02);
        }
        break;
    }
    Invalidate(true);
}

// BeginZoom reads the recording's type right after this call, so the choice must be stored in the
// recording by the time it returns.
void TEGNSweepView::CmSelectType() {
    SelectEGNFunction(*Document);
}

void TEGNSweepView::CmExportFrames() {
    ExportFrames(this, Document->GetData());
}

// ---------------------------------------------------------------------------
// Stored analyses

LRESULT TEGNSweepView::EvOpenAnalysis(WPARAM analysis, LPARAM) {
    // The analysis is shown in the zoom layout, which makes the summary.
    if (!SummaryDoc || !ZoomView) {
        BeginZoom(true);
    }
    // BeginZoom can stop before it makes a summary, for instance when no recording type is chosen;
    // the analysis then has nowhere to go.
    if (!SummaryDoc) {
        return 0;
    }
    char number[16];
    std::snprintf(number, sizeof number, "%d", static_cast<int>(analysis));
    SummaryDoc->Open(0, number);
    if (SummaryDoc->NumberOfMarkers() > 0) {
        // The zoom window takes the first marker's place and width.
        if (TDataMarker* first = SummaryDoc->GetMark(static_cast<short>(0))) {
            ChangeZoomWidth(first->GetLength());
            JumpToMarker(first->GetNumber());
        }
    }
    // Loading a stored analysis is not an edit, so the summary starts out unchanged.
    SummaryDoc->SetDirty(false);
    return 0;
}
