/*
 * Turns the frames a recording gains between updates into one level bar per displayed channel. On
 * each update the optional filter first rewrites new frames inside the recording, then a separate
 * reader takes them, and the mean distance from each channel's baseline sets its bar. Filter and
 * reader hold their own positions in the same recording, so a new file or a restart has to reach
 * both. CreateIndicators fills the table that leads from a bar to its value within a frame, which
 * UpdateDisplay relies on.
 */
#include "views/emg/LiveEMGView.h"

#include "views/emg/SlidingDFTFilter.h"

#include "data/RawDataFile.h"
#include "data/RawDataReader.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "docview/EMGIndicator.h"
#include "platform/owl/DC.h"
#include "platform/owl/GdiObjects.h"
#include "platform/owl/Menu.h"

#include <algorithm>
#include <cstdlib>

using OWL::TColor;
using OWL::TRect;

TLiveEMGView::TLiveEMGView(TDataDocument& doc, OWL::TWindow* parent)
    : TEMGLevelView(doc, parent) {
    if (Recording) {
        Reader = std::make_unique<RawDataReader>(Recording);
    }
}

// Defined here because the header only forward-declares the reader and filter, and unique_ptr
// needs their complete types to delete them.
TLiveEMGView::~TLiveEMGView() = default;

const char* TLiveEMGView::GetViewName() {
    static char name[] = "LIVE EMG";
    return name;
}

void TLiveEMGView::SetupWindow() {
    TEMGLevelView::SetupWindow();
    // The live view cannot be maximised, sized or closed from its frame.
    if (Parent) {
        // Passing false yields this window's own menu copy, which may be edited; true would
        // restore the default menu.
        if (HMENU menu = Parent->GetSystemMenu(false)) {
            ::DeleteMenu(menu, SC_MAXIMIZE, MF_BYCOMMAND);
            ::DeleteMenu(menu, SC_SIZE, MF_BYCOMMAND);
            ::DeleteMenu(menu, SC_CLOSE, MF_BYCOMMAND);
        }
    }
}

void TLiveEMGView::SetDataFile(RawDataFile* file) {
    Recording = file;
    Reader = file ? std::make_unique<RawDataReader>(file) : nullptr;
    // An existing filter is rebuilt with the same width. A null file drops it, and filtering then
    // stays off until RealtimeFiltering is called again.
    if (LiveFilter) {
        LiveFilter = file ? std::make_unique<SFFTDataHandler>(file, LiveFilterWidth) : nullptr;
    }
}

void TLiveEMGView::CreateIndicators() {
    TEMGLevelView::CreateIndicators();
    RawDataFile* recording = Recording;
    if (!recording) {
        return;
    }
    if (Reader == nullptr) {
        Reader = std::make_unique<RawDataReader>(recording);
    }
    const TRect client = GetClientRect();
    const int width = client.right;
    const int height = client.bottom;
    const int n = IndicatorCount;
    if (n > 0) {
        const int bar = static_cast<int>(height * 0.6);
        const int top = (height - bar) / 2;
        // With width 400 and 3 bars, slot is 100, margin 25 and step 133, so the bars span 25-100,
        // 158-233 and 291-366.
        const int slot = width / (n + 1);
        const int margin = (width - n * slot) / 4;
        const int step = slot + slot / n;
        for (int i = 0; i < n; ++i) {
            const TRect rect(margin + i * step, top, slot + i * step, top + bar);
            Indicators[i]->SetExtent(rect, ReadingTop, true);
        }
    }
    // Mid-scale until the first statistics arrive.
    for (int i = 0; i < n; ++i) {
        Baselines[i] = recording->MaximumValue() / 2;
    }
    const bool vibration = recording->VibrationData();
    int k = 0;
    const int channels = std::min<int>(recording->NumberOfChannels(), MaxIndicators);
    for (int order = 0; order < channels && k < MaxIndicators; ++order) {
        if (ShowsLevelBar(recording->GetChannelNumber(order), vibration)) {
            // Only shown channels advance k: if order 0 is skipped and 1 and 2 are shown, bars 0
            // and 1 read frame positions 1 and 2.
            ChannelSlots[k++] = order;
        }
    }
}

void TLiveEMGView::RealtimeFiltering(bool on, int width) {
    LiveFilterWidth = width;
    LiveFilter.reset();
    if (on && Recording) {
        // A new filter starts at the beginning of the recording's buffer and leaves its first
        // `width` frames unchanged while its window fills.
        LiveFilter = std::make_unique<SFFTDataHandler>(Recording, std::max(width, 1));
    }
}

void TLiveEMGView::UpdateAverages() {
    if (!Recording) {
        return;
    }
    for (int i = 0; i < IndicatorCount; ++i) {
        Baselines[i] = Recording->GetAverage(ChannelNumbers[i]);
    }
}

void TLiveEMGView::DrawLevels(OWL::TDC& dc) {
    for (int i = 0; i < IndicatorCount; ++i) {
        Indicators[i]->DrawLevel(dc, Levels[i]);
    }
}

void TLiveEMGView::UpdateDisplay(unsigned frames, OWL::TDC* dc) {
    if (!IsWindow() || !Recording || !Reader) {
        return;
    }
    CurrentSample = frames;
    // Summed in 64 bits so that a large frame count plus the width cannot wrap round and pass the
    // test below.
    const unsigned long long lead = static_cast<unsigned long long>(frames) +
                                    static_cast<unsigned>(std::max(LiveFilterWidth, 0));
    // Leaving here consumes nothing, so the waiting frames count towards a later update.
    if (Recording->DataEnd() < lead) {
        return;
    }
    std::unique_ptr<OWL::TClientDC> own;
    std::unique_ptr<OWL::TFont> font;
    HFONT oldFont = nullptr;
    // A caller's dc keeps its own font and colours; only a dc made here is set up.
    if (!dc) {
        own = std::make_unique<OWL::TClientDC>(GetHandle());
        dc = own.get();
        const bool printer = dc->GetDeviceCaps(TECHNOLOGY) == DT_RASPRINTER;
        dc->SetTextColor(printer ? TColor::Black : GetGridColor());
        dc->SetBkColor(printer ? TColor::White : GetBackgroundColor());
        font = std::make_unique<OWL::TFont>(FontName(), FontHeight, 0, 0, 0, FW_BOLD);
        oldFont = ::SelectObject(*dc, static_cast<HFONT>(*font));
    }
    // Must precede the read loop, which would otherwise average the new frames before the filter
    // has rewritten them.
    if (LiveFilter) {
        LiveFilter->ProcessData();
    }
    const int channels = Recording->NumberOfChannels();
    double sums[MaxIndicators] = {};
    unsigned read = 0;
    if (channels > 0 && IndicatorCount > 0) {
        std::vector<unsigned short> frame(static_cast<std::size_t>(channels));
        while (Reader->read(channels, frame.data()) != 0) {
            for (int i = 0; i < IndicatorCount; ++i) {
                // Rectified before summing: around a baseline of 2048, samples 2148 and 1948 add
                // 200, where signed differences would cancel to 0.
                sums[i] += std::abs(static_cast<int>(frame[ChannelSlots[i]]) - Baselines[i]);
            }
            ++read;
        }
    }
    if (read > 0) {
        for (int i = 0; i < IndicatorCount; ++i) {
            Levels[i] = static_cast<float>(LevelFactor / read * sums[i]);
        }
    }
    // Without new frames the bars keep the levels they show.
    DrawLevels(*dc);
    // The old font goes back before `font` is destroyed, since GDI should not delete an object
    // still selected into a dc.
    if (own) {
        ::SelectObject(*dc, oldFont);
    }
}

void TLiveEMGView::ResetIndicators() {
    CurrentSample = 0;
    // Reader and filter both return to the start, so the filter again stays ahead of the reader.
    // Baselines are kept.
    if (Reader) {
        Reader->reset();
    }
    if (LiveFilter) {
        LiveFilter->InitializeFilters();
    }
    std::fill(std::begin(Levels), std::end(Levels), 0.0f);
    // The state above is reset even without a window; only the redraw needs one.
    if (!IsWindow()) {
        return;
    }
    OWL::TClientDC dc(GetHandle());
    dc.SetTextColor(GetGridColor());
    dc.SetBkColor(GetBackgroundColor());
    OWL::TFont font(FontName(), FontHeight, 0, 0, 0, FW_BOLD);
    const HFONT oldFont = ::SelectObject(dc, static_cast<HFONT>(font));
    DrawLevels(dc);
    ::SelectObject(dc, oldFont);
}
