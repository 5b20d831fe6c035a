/*
 * Finds the clenches of a recording once, then shows the one at the current sample beside the
 * level bars. FindClenches scans the whole recording and fills the list, and it has to run again
 * whenever the threshold or the averaging width changes. UpdateDisplay lets the base class draw
 * the bars, and DrawClenchTexts then looks the sample up with ClenchAt, writes the onsets and
 * reports a newly reached clench. EMGChannels supplies both the scan and the bars, so position j
 * means the same muscle in a clench's onsets and among the indicators.
 */
#include "views/emg/TScanView.h"

#include "views/emg/EMGSummaryDocument.h"
#include "views/emg/EMGViewModule.h"
#include "views/emg/TScanSync.h"

#include "data/Filter.h"
#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "docview/EMGIndicator.h"
#include "docview/InputDialogs.h"
#include "platform/owl/DC.h"
#include "platform/owl/GdiObjects.h"
#include "platform/owl/Menu.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

using namespace clyemgvw;
using OWL::TColor;
using OWL::TRect;

namespace {

constexpr int kMaxEMGChannels = 8;
constexpr WORD kInactive = 0; // WA_INACTIVE of an activation message

bool IsPrinter(const OWL::TDC& dc) {
    return dc.GetDeviceCaps(TECHNOLOGY) == DT_RASPRINTER;
}

// The bars' full scale by the display scale of the last EMG channel.
float FullScaleFor(double scale) {
    switch (static_cast<int>(scale)) {
    case 0: return 800.0f;
    case 2: return 200.0f;
    case 5: return 80.0f;
    case 10: return 40.0f;
    default: return 400.0f;
    }
}

// These channels alone can open a clench, and they alone take part in the onset comparison; the
// other EMG channels are still averaged and get a bar.
bool StartsClenches(int number) {
    return number >= 4 && number <= 7;
}

} // namespace

const OWL::TResponseTable<TTScanView> TTScanView::ResponseTable{
    {&TEMGLevelView::ResponseTable},
    {
        OWL::OnCommand(CM_CLENCHTHRESHOLD, &TTScanView::CmClenchThreshold),
    }};

TTScanView::TTScanView(TDataDocument& doc, OWL::TWindow* parent) : TEMGLevelView(doc, parent) {
    SetViewMenu(new OWL::TMenuDescr(kTScanViewMenu, 0, 0, 1, 0, 0, 0, &clyemgvw::Module()));
    // The threshold must be read before FindClenches, which compares the levels with it.
    ClenchThreshold = ReadTScanSetting("Threshold", 10);
    FindClenches();
    LastClenchStart = 0;
    if (RawDataFile* recording = doc.GetData()) {
        FILETIME time{};
        recording->GetTime(time);
        // Joins the two halves of the FILETIME into the 64-bit start that PostTime counts from.
        StartTime = (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    }
}

TTScanView::~TTScanView() = default;

// Keeps channel numbers 4 to 11 and leaves out 8 and 11 when the recording holds vibration data.
// The cap of eight matches the size of ClenchRec::Onset, which is indexed by position in this
// list.
std::vector<TTScanView::EMGChannel> TTScanView::EMGChannels() const {
    std::vector<EMGChannel> channels;
    RawDataFile* recording = Document->GetData();
    if (!recording) {
        return channels;
    }
    const bool vibration = recording->VibrationData();
    const int slots = std::min<int>(recording->NumberOfChannels(), MaxIndicators);
    for (int slot = 0; slot < slots && static_cast<int>(channels.size()) < kMaxEMGChannels; ++slot) {
        const int number = recording->GetChannelNumber(slot);
        if (number < 4 || number > 11 || (vibration && (number == 8 || number == 11))) {
            continue;
        }
        channels.push_back({slot, number, recording->GetAverage(number)});
    }
    return channels;
}

// The width sets how fast the averaged level rises and falls, so clenches found with the old width
// no longer apply. A width below 1 is raised to 1.
void TTScanView::SetAveragingWidth(int frames) {
    WindowFrames = std::max(1, frames);
    FindClenches();
}

void TTScanView::FindClenches() {
    Clenches.clear();
    RawDataFile* recording = Document->GetData();
    const std::vector<EMGChannel> channels = EMGChannels();
    if (!recording || channels.empty() || recording->SampleRate() == 0) {
        return;
    }
    const int rate = recording->SampleRate();
    const double gain = recording->gain_as_float(channels.back().Slot);
    // Turns microvolts into sample counts, using the gain of the last EMG channel for all of them.
    // With a gain of 0.0005 one count is 0.8 µV, so 10 µV becomes 12.5, cut to 12, and the release
    // level is 6.
    const int threshold = gain > 0.0 ? static_cast<int>(ClenchThreshold / (1600.0 * gain)) : 0;
    // At 2000 frames per second the minimum length is 500 frames and the release time 800.
    const unsigned minimumLength = static_cast<unsigned>(rate * 250 / 1000);
    const int release = rate * 400 / 1000;
    const unsigned frames = recording->SampleCount();
    const unsigned slots = recording->NumberOfChannels();
    const std::size_t n = channels.size();

    std::vector<std::unique_ptr<Filter<double>>> filters;
    for (std::size_t j = 0; j < n; ++j) {
        filters.push_back(std::make_unique<Filter<double>>(WindowFrames));
    }
    // Each call feeds one more rectified sample into the channel's filter, so a frame must be
    // passed once per channel and in rising order. The filters are captured by reference, which
    // lets the onset search below swap in fresh ones.
    auto level = [&](unsigned frame, std::size_t j) {
        const int sample = static_cast<int>((*recording)[frame * slots + static_cast<unsigned>(channels[j].Slot)]);
        filters[j]->Add(std::abs(sample - channels[j].Baseline));
        return static_cast<int>(filters[j]->Output());
    };

    bool inClench = false;
    std::size_t trigger = 0;
    int low = 0;
    ClenchRec current;
    for (unsigned f = 0; f < frames; ++f) {
        for (std::size_t j = 0; j < n; ++j) {
            // Taken for every channel, even those that cannot affect the clench now, so that no
            // moving average misses a frame.
            const int m = level(f, j);
            // During the scan only the muscle that opened the clench can end it. Frames below half
            // the threshold are counted and a frame above the threshold clears the count; frames
            // in between do neither, so a level hovering there does not end the clench.
            if (inClench && j == trigger && m < threshold / 2) {
                if (++low > release) {
                    // The end is the frame at which the release is confirmed, so the low frames
                    // counted before it belong to the clench.
                    current.End = f;
                    if (f - current.Start > minimumLength) {
                        Clenches.push_back(current);
                    }
                    inClench = false;
                }
            } else if (m > threshold) {
                if (!inClench && StartsClenches(channels[j].Number)) {
                    inClench = true;
                    trigger = j;
                    current = ClenchRec{};
                    current.Start = f;
                } else if (inClench && j == trigger) {
                    low = 0;
                }
            }
        }
    }
    // A clench still open when the recording stops ends at the last frame. Testing `frames` first
    // keeps the unsigned subtraction from wrapping.
    if (inClench && frames > 0 && frames - 1 - current.Start > minimumLength) {
        current.End = frames - 1;
        Clenches.push_back(current);
    }

    // Onsets: the first frame where each muscle's averaged level passes the
    // threshold, searched from D frames before the clench to its end.
    for (ClenchRec& clench : Clenches) {
        // The search starts early because another muscle may have begun before the one that opened
        // the clench. Near the start of the recording it begins at frame 0, as the unsigned
        // difference would wrap.
        const unsigned from = clench.Start > minimumLength ? clench.Start - minimumLength : 0;
        std::array<unsigned, kMaxEMGChannels> onset{};
        for (std::size_t j = 0; j < n; ++j) {
            // A fresh filter keeps the levels of the earlier scan out of this search.
            filters[j] = std::make_unique<Filter<double>>(WindowFrames);
            // A muscle that does not pass the threshold keeps the clench's end as its onset, so it
            // shows a long delay and not a blank.
            onset[j] = clench.End;
            for (unsigned f = from; f < clench.End; ++f) {
                if (level(f, j) > threshold) {
                    onset[j] = f;
                    break;
                }
            }
        }
        unsigned earliest = clench.End;
        for (std::size_t j = 0; j < n; ++j) {
            if (StartsClenches(channels[j].Number)) {
                earliest = std::min(earliest, onset[j]);
            }
        }
        // The value -1 marks the channels without an onset, and DrawClenchTexts skips them.
        clench.Onset.fill(-1);
        for (std::size_t j = 0; j < n; ++j) {
            if (StartsClenches(channels[j].Number)) {
                // Onsets at frames 2100 and 2150 with 2000 frames per second become 0 and 25 ms.
                // The difference cannot go below zero, since `earliest` is the minimum over these
                // same channels.
                clench.Onset[j] = static_cast<std::int32_t>((onset[j] - earliest) * 1000.0 / rate);
            }
        }
    }
}

// The margin makes a clench show slightly before and after its frames: at 2000 frames per second
// `near` is 25, so up to 24 frames outside still count. If two clenches qualify, the earlier one
// in the list is returned.
const ClenchRec* TTScanView::ClenchAt(unsigned sample) const {
    RawDataFile* recording = Document->GetData();
    const unsigned rate = recording ? recording->SampleRate() : 0;
    const unsigned near = rate > 0 ? 50000u / rate : 0;
    for (const ClenchRec& clench : Clenches) {
        const bool inside = clench.Start <= sample && sample <= clench.End;
        const bool before = sample < clench.Start && clench.Start - sample < near;
        const bool after = sample > clench.End && sample - clench.End < near;
        if (inside || before || after) {
            return &clench;
        }
    }
    return nullptr;
}

// The offset is 0 because the frame is counted from this recording's own start.
void TTScanView::PostTime(UINT msg, unsigned frame) {
    RawDataFile* recording = Document->GetData();
    if (recording) {
        PostTimeToMainFrame(Parent, msg, TimeOfFrame(StartTime, frame, 0, recording->SampleRate()));
    }
}

// ---------------------------------------------------------------------------
// Drawing

void TTScanView::CreateIndicators() {
    for (auto& indicator : Indicators) {
        indicator.reset();
    }
    IndicatorCount = 0;
    RawDataFile* recording = Document->GetData();
    Recording = recording;
    if (!recording) {
        return;
    }
    const std::vector<EMGChannel> channels = EMGChannels();
    if (channels.empty()) {
        return;
    }
    FullScale = FullScaleFor(Document->Scale(channels.back().Slot));
    const TRect client = GetClientRect();
    const int width = client.Width();
    const int height = client.Height();
    // Two extra shares of the height leave room for the gaps. With four channels and 600 pixels a
    // bar is 100 high and the step 125, so the bars start at 25, 150, 275 and 400 and the last
    // ends at 500.
    const int a = height / (static_cast<int>(channels.size()) + 2);
    const int left = width / 10 + 10;
    // The right quarter of the window stays free for the onset and area texts.
    const int right = static_cast<int>(width * 0.75);
    const int step = static_cast<int>(a * 1.25);
    int top = a / 4;
    for (const EMGChannel& channel : channels) {
        const int i = IndicatorCount;
        ChannelNumbers[i] = channel.Number;
        ChannelOrders[i] = channel.Slot;
        Baselines[i] = channel.Baseline;
        Indicators[i] = std::make_unique<TEMGIndicator>(TRect(left, top, right, top + a),
                                                        recording->ChannelLabel(channel.Slot),
                                                        GlobalGraphColors()[channel.Number], FullScale, 10,
                                                        ReadingRight);
        top += step;
        ++IndicatorCount;
    }
    // The same conversion as in FindClenches, so the bars and the clench threshold are measured on
    // one scale.
    MicrovoltsPerCount = static_cast<float>(1600.0 * recording->gain_as_float(channels.back().Slot));
    LevelFactor = MicrovoltsPerCount;
}

// With a null `dc` the view makes its own and sets colours and font; a context passed in is used
// with the settings the caller gave it. Before the window exists the sample is only remembered.
void TTScanView::UpdateDisplay(unsigned sample, OWL::TDC* dc) {
    std::unique_ptr<OWL::TClientDC> own;
    std::unique_ptr<OWL::TFont> font;
    HFONT oldFont = nullptr;
    if (!dc) {
        if (!GetHandle()) {
            CurrentSample = sample;
            return;
        }
        own = std::make_unique<OWL::TClientDC>(GetHandle());
        dc = own.get();
        dc->SetTextColor(GetGridColor());
        dc->SetBkColor(GetBackgroundColor());
        font = std::make_unique<OWL::TFont>(FontName(), FontHeight, 0, 0, 0, FW_BOLD);
        oldFont = ::SelectObject(*dc, static_cast<HFONT>(*font));
    }
    TEMGLevelView::UpdateDisplay(sample, dc);
    DrawClenchTexts(*dc, sample);
    // The old font goes back first, because GDI must not delete a font that is still selected, and
    // `font` is destroyed before the context.
    if (own) {
        ::SelectObject(*dc, oldFont);
    }
}

void TTScanView::DrawClenchTexts(OWL::TDC& dc, unsigned sample) {
    const ClenchRec* clench = ClenchAt(sample);
    const std::string unit = clydocvw::LoadAppString(clydocvw::IDS_MICROVOLT) + "-sec";
    // The widest expected text sets the columns. If it measures 100 pixels the step is 70: onsets
    // start 70 right of the bar, their cleared field ends at 170 and the areas start at 175.
    const OWL::TSize extent = dc.GetTextExtent(" 999.99 ms ");
    const int step = static_cast<int>(extent.cx * 0.7);
    const TColor background = IsPrinter(dc) ? TColor::White : GetBackgroundColor();
    OWL::TBrush brush(background);

    // The onset column beside each bar is cleared first.
    for (int i = 0; i < IndicatorCount; ++i) {
        const TRect& bar = Indicators[i]->BarRect();
        const int x = bar.right + step;
        dc.FillRect(TRect(x, bar.top, x + extent.cx, std::max(bar.bottom, bar.top + extent.cy)), brush);
    }
    // This return comes after the clearing, so the onsets of a clench just left are wiped.
    if (!clench) {
        return;
    }
    for (int i = 0; i < IndicatorCount && i < kMaxEMGChannels; ++i) {
        const std::int32_t onset = clench->Onset[static_cast<std::size_t>(i)];
        if (onset < 0) {
            continue;
        }
        const TRect& bar = Indicators[i]->BarRect();
        char text[32];
        std::snprintf(text, sizeof text, "%d ms", static_cast<int>(onset + 0.5));
        dc.TextOut(bar.right + step, (bar.top + bar.bottom - extent.cy) / 2, text);
    }
    // Drawing happens again and again within one clench, so the last start is kept and a message
    // goes out only when it changes. This stands before the summary test because the main frame is
    // told even when no summary is attached.
    if (clench->Start != LastClenchStart) {
        LastClenchStart = clench->Start;
        PostTime(WM_TSCANCLENCH, clench->Start);
        if (SummaryDoc) {
            SummaryDoc->SetTScanCursor(static_cast<int>(clench->Start));
        }
    }
    if (!SummaryDoc) {
        return;
    }
    const auto& areas = SummaryDoc->TScanAreas();
    for (int i = 0; i < IndicatorCount && i < static_cast<int>(areas.size()); ++i) {
        const double area = areas[static_cast<std::size_t>(i)];
        if (area == 0.0) {
            continue;
        }
        const TRect& bar = Indicators[i]->BarRect();
        char text[48];
        std::snprintf(text, sizeof text, "%4.1f ", area);
        const std::string line = text + unit;
        dc.TextOut(bar.right + static_cast<int>(step * 2.5), (bar.top + bar.bottom - extent.cy) / 2, line);
    }
}

void TTScanView::Paint(OWL::TDC& dc, bool erase, TRect& rect) {
    TEMGLevelView::Paint(dc, erase, rect);
    RawDataFile* recording = Document->GetData();
    if (!recording) {
        return;
    }
    OWL::TFont font(FontName(), FontSize(), 0, 0, 0, FW_BOLD);
    const HFONT oldFont = ::SelectObject(dc, static_cast<HFONT>(font));
    const char* description = recording->Description();
    const std::string text = description ? description : "";
    // An empty description is measured as "X", so that the line height still comes from real text.
    const int h = dc.GetTextExtent(text.empty() ? "X" : text.c_str()).cy;
    dc.TextOut(0, GetClientRect().bottom - 2 * h, text);
    ::SelectObject(dc, oldFont);
}

// ---------------------------------------------------------------------------
// Commands and messages

void TTScanView::SetClenchThreshold(int microvolts) {
    ClenchThreshold = microvolts;
    FindClenches();
    LastClenchStart = 0;
    if (SummaryDoc) {
        SummaryDoc->SetTScanCursor(-1);
    }
    WriteTScanSetting("Threshold", microvolts);
}

void TTScanView::CmClenchThreshold() {
    NumberStruct buffer;
    std::snprintf(buffer.text, sizeof buffer.text, "%d", ClenchThreshold);
    std::string prompt = clyemgvw::Module().LoadString(IDS_CLENCH_THRESHOLD_PROMPT);
    TIntegerDialog dialog(this, clyemgvw::kNumberDialog, prompt.data(), 1, 999, &buffer);
    dialog.SetModule(&clyemgvw::Module());
    if (dialog.Execute() != IDOK) {
        return;
    }
    const int value = std::atoi(buffer.text);
    // atoi gives 0 for text without a number, so this test also turns away an entry that is not
    // one.
    if (value >= 1 && value <= 999) {
        SetClenchThreshold(value);
        Invalidate(true);
    }
}

// The menu key opens the first submenu of the view menu at the client area's top left corner,
// converted to screen coordinates; other keys go to the base class.
void TTScanView::EvKeyDown(UINT key, UINT repeatCount, UINT flags) {
    if (key != VK_APPS) {
        TEMGLevelView::EvKeyDown(key, repeatCount, flags);
        return;
    }
    OWL::TMenuDescr* menu = GetViewMenu();
    if (!menu || !menu->GetHandle()) {
        return;
    }
    OWL::TPopupMenu popup(::GetSubMenu(menu->GetHandle(), 0), false);
    OWL::TPoint point(0, 0);
    ClientToScreen(point);
    popup.TrackPopupMenu(TPM_RIGHTBUTTON, point, 0, GetHandle());
}

LRESULT TTScanView::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // The base class handles the message first, so the sample posted below is the one current
    // after its handling.
    const LRESULT result = TEMGLevelView::WindowProc(msg, wParam, lParam);
    // Activated: the scanner follows to the current sample.
    if (msg == WM_ACTIVATE && LOWORD(wParam) != kInactive) {
        PostTime(WM_TSCANSYNC, CurrentSample);
    }
    return result;
}
