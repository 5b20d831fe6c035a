/*
 * Draws two spectra beside each other and keeps the pair of graph objects between paintings.
 * SetFFTData hands in the spectra; Paint prepares the DC and calls Show, which works out the bins,
 * the common peak and the medians afresh, builds a missing graph and draws both halves. The graphs
 * carry the size, range and labels they were built with, so a data change, a new size or a range
 * switch goes through DropGraphs and the next Show rebuilds them. Without a first spectrum Show
 * draws nothing.
 */
#include "views/emg/EMGFrequencyView.h"

#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "docview/FFTGraph.h"
#include "docview/PictureExport.h"
#include "docview/Spectrum.h"
#include "docview/ViewSizing.h"
#include "platform/owl/Clipboard.h"
#include "platform/owl/DC.h"
#include "platform/owl/GdiObjects.h"
#include "platform/owl/Menu.h"
#include "views/emg/EMGSummaryDocument.h"
#include "views/emg/EMGSummaryResources.h"
#include "views/emg/EMGViewModule.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using clydocvw::LoadAppString;
using namespace clyemgvw;

namespace {

constexpr UINT kViewName = 1182; // "EMG Frequency Spectra"
constexpr UINT kHertz = 5026;    // "Hz"
constexpr int kSmoothingWidth = 30;

const OWL::TColor kSpectrumColour(255, 0, 255);

// The parent of an MDI child frame is the MDI client window, which the copy and image helpers are
// given; no frame gives null.
HWND MdiClientOf(OWL::TWindow* frame) { return frame ? frame->GetParent() : nullptr; }

// Whether the channel's gain code asks for the smoothed trace (0 or 16).
bool Smoothed(RawDataFile* recording, int channel) {
    // The channel number is turned into its slot in the recording before the gain is read. A
    // missing recording or a negative slot means no smoothing.
    if (!recording)
        return false;
    const int slot = recording->GetChannelOrder(channel);
    if (slot < 0)
        return false;
    const unsigned char gain = recording->ChannelGain(slot);
    return gain == 0 || gain == 16;
}

} // namespace

const OWL::TResponseTable<TEMGFrequencyView> TEMGFrequencyView::ResponseTable{
    {&OWL::TWindowView::ResponseTable},
    {
        OWL::OnViewNotify(vnDataChanged, &TEMGFrequencyView::VnUpdate),
        OWL::OnMessage(clydocvw::WM_COPYVIEW, &TEMGFrequencyView::EvCopyView),
        OWL::OnCommand(clydocvw::CM_EDITCOPY, &TEMGFrequencyView::CmCopy),
        OWL::OnCommandEnable(clydocvw::CM_EDITCOPY, &TEMGFrequencyView::CeCopy),
        OWL::OnCommand(clydocvw::CM_SAVEASIMAGE, &TEMGFrequencyView::CmSaveAsImage),
        OWL::OnCommand(CM_EXPANDRANGE, &TEMGFrequencyView::CmExpandRange),
        OWL::OnCommandEnable(CM_EXPANDRANGE, &TEMGFrequencyView::CeExpandRange),
    }};

TEMGFrequencyView::TEMGFrequencyView(TEMGSummaryDocument& doc, OWL::TWindow* parent)
    : OWL::TWindowView(doc, parent), Summary(doc), LastClientRect(0, 0, 0, 0) {
    SetViewMenu(new OWL::TMenuDescr(kFrequencyViewMenu, 0, 0, 1, 0, 0, 0, &clyemgvw::Module()));
}

// Defined here because the header only forward-declares FFT_Results and TFFTGraph, and the
// unique_ptr members need the complete types to delete them.
TEMGFrequencyView::~TEMGFrequencyView() = default;

const char* TEMGFrequencyView::StaticName() {
    // The static buffer keeps the text alive after the loaded string is gone. Each call rewrites
    // it, and a name longer than 39 characters is cut.
    static char name[40];
    std::snprintf(name, sizeof name, "%s", LoadAppString(kViewName).c_str());
    return name;
}

const char* TEMGFrequencyView::GetViewName() { return StaticName(); }

// Resetting the pointers deletes the spectra held before, so the two arguments must be separate
// heap objects that the caller no longer deletes. Null labels become empty strings, and a null
// second spectrum leaves the right half without a trace.
void TEMGFrequencyView::SetFFTData(int firstChannel, const char* firstLabel, FFT_Results* firstSpectrum,
                                   int secondChannel, const char* secondLabel,
                                   FFT_Results* secondSpectrum) {
    FirstChannel = firstChannel;
    FirstLabel = firstLabel ? firstLabel : "";
    FirstSpectrum.reset(firstSpectrum);
    SecondChannel = secondChannel;
    SecondLabel = secondLabel ? secondLabel : "";
    SecondSpectrum.reset(secondSpectrum);
}

void TEMGFrequencyView::DropGraphs() {
    LeftGraph.reset();
    RightGraph.reset();
}

void TEMGFrequencyView::Paint(OWL::TDC& dc, bool, OWL::TRect&) {
    // A minimised view shows only its icon.
    if (IsIconic())
        return;
    OWL::TRect client = GetClientRect();
    // The first painting may come before the first real size change.
    if (LastClientRect.right == 0 && LastClientRect.bottom == 0)
        LastClientRect = client;
    SetupDC(dc, client);
    Show(dc);
}

void TEMGFrequencyView::Show(OWL::TDC& dc) {
    if (!FirstSpectrum)
        return;
    RawDataFile* recording = Summary.GetData();
    const int N = FirstSpectrum->Count();
    // N and the sample rate are divisors below, so zero in either ends the drawing here.
    if (N <= 0 || !recording || recording->SampleRate() == 0)
        return;
    // Bin k stands for k * binWidth Hz. At 2000 Hz and N = 1024 a bin is 1.953125 Hz wide, so a
    // range of 500 Hz gives K = 256, below the limit of N / 2 = 512.
    const double binWidth = static_cast<double>(recording->SampleRate()) / N;
    const int range = Summary.SpectrumRange();
    // No bins above half the sample rate: the upper half of the spectrum
    // mirrors the lower one.
    const int K = std::min(static_cast<int>(range / binWidth), N / 2);
    BinsShown = K;

    // One vertical scale for both halves: the larger peak.
    double peak = 0.0;
    // K comes from the first spectrum, so it is capped by each spectrum's own count before the
    // search. An infinite or NaN amplitude is passed over, since it would spoil the scale of both
    // halves.
    for (FFT_Results* spectrum : {FirstSpectrum.get(), SecondSpectrum.get()}) {
        if (!spectrum)
            continue;
        double amplitude = 0.0;
        spectrum->FindPeakFrequencyAndAmplitude(0, std::min(K, spectrum->Count()), amplitude);
        if (std::isfinite(amplitude) && amplitude > peak)
            peak = amplitude;
    }
    // With no usable peak the scale becomes 1, so the graphs are not handed a zero peak.
    if (peak == 0.0)
        peak = 1.0;

    // The median comes back in bins and is rounded to whole hertz: bin 41 at 1.953125 Hz is 80.08,
    // which gives 80. A missing spectrum gives 0. The first spectrum's bin width serves for both.
    auto median = [K, binWidth](const FFT_Results* spectrum) {
        if (!spectrum)
            return 0;
        const int n = std::min(K, spectrum->Count());
        return static_cast<int>(std::floor(spectrum->FindMedianFrequency(n) * binWidth + 0.5));
    };
    FirstMedian = median(FirstSpectrum.get());
    SecondMedian = median(SecondSpectrum.get());

    // The size is the remembered one, not the current client area, so the graphs and the shift of
    // the right half agree. An odd width loses a pixel: 801 gives halves of 400.
    const int W = LastClientRect.right / 2;
    const int H = LastClientRect.bottom;
    // Paired with RestoreDC at the end, which undoes the origin shift made for the right half.
    const int saved = dc.SaveDC();
    if (!LeftGraph || !RightGraph) {
        // The margins follow the font of the DC in use: three spaces at the left and two and a
        // half text lines at the bottom, so a 16-unit line gives 40. They stay fixed until the
        // graphs are dropped.
        const int left = 3 * dc.GetTextExtent(" ").cx;
        const int bottom = static_cast<int>(2.5 * dc.GetTextExtent(LoadAppString(kHertz)).cy);
        double scales[16];
        std::fill(std::begin(scales), std::end(scales), 1.0);
        const std::string hz = LoadAppString(kHertz);
        if (!LeftGraph)
            LeftGraph = std::make_unique<TFFTGraph>(0, 0, left, bottom, W, H, scales, range, 0.0,
                                                    FirstLabel.c_str(), hz.c_str(), " ",
                                                    recording->Description(), 0);
        if (!RightGraph)
            RightGraph = std::make_unique<TFFTGraph>(0, 0, left, bottom, W, H, scales, range, 0.0,
                                                     SecondLabel.c_str(), hz.c_str(), " ", "", 0);
    }
    const bool printing = dc.GetDeviceCaps(TECHNOLOGY) == DT_RASPRINTER;
    const OWL::TColor spectrumColour = printing ? CheckColor(kSpectrumColour) : kSpectrumColour;
    const OWL::TColor gridColour = printing ? CheckColor(GetGridColor()) : GetGridColor();
    OWL::TPen spectrumPen(spectrumColour, 0, PS_SOLID);
    OWL::TPen smoothPen(gridColour, 2, PS_SOLID);
    // The first channel's gain code decides for both halves.
    const bool smooth = Smoothed(recording, FirstChannel);

    auto drawHalf = [&](TFFTGraph& graph, FFT_Results* spectrum, int medianHz) {
        graph.Show(dc);
        if (!spectrum)
            return;
        graph.DrawChannel(dc, spectrum, K, peak, spectrumPen, medianHz);
        if (smooth) {
            // The filter runs on a second object, drawn over the raw trace with the thicker pen at
            // the same K and peak. The median goes with the raw trace, and 0 is passed here.
            FFT_Results smoothed(spectrum);
            smoothed.FilterPoints(kSmoothingWidth);
            graph.DrawChannel(dc, &smoothed, K, peak, smoothPen, 0.0);
        }
    };
    drawHalf(*LeftGraph, FirstSpectrum.get(), FirstMedian);

    // The right half: printers shift the window origin, screens the viewport.
    if (printing) {
        // Both graphs are built at x = 0, so the right one needs a shift. Lowering the window
        // origin by W moves logical 0 to the right by W, and the y origin is kept.
        const OWL::TPoint origin = dc.GetWindowOrg();
        dc.SetWindowOrg(OWL::TPoint(origin.x - W, origin.y));
    } else {
        dc.SetViewportOrg(OWL::TPoint(W, 0));
    }
    drawHalf(*RightGraph, SecondSpectrum.get(), SecondMedian);
    dc.RestoreDC(saved);
}

// The spectra stay as they were handed over; dropping the graphs makes the next Show read the
// range and the recording's description again.
bool TEMGFrequencyView::VnUpdate(LPARAM) {
    DropGraphs();
    Invalidate(true);
    return true;
}

void TEMGFrequencyView::EvSize(UINT sizeType, const OWL::TSize& size) {
    if (!clydocvw::PassSize(*this, sizeType, size))
        return;
    const OWL::TRect client = GetClientRect();
    // An unchanged size keeps the graphs and causes no repaint.
    if (client.right == LastClientRect.right && client.bottom == LastClientRect.bottom)
        return;
    DropGraphs();
    LastClientRect = client;
    Invalidate(false);
}

// True tells Windows that the background is dealt with, so the default erase before painting is
// skipped.
bool TEMGFrequencyView::EvEraseBkgnd(HDC) { return true; }

LRESULT TEMGFrequencyView::EvCopyView(WPARAM width, LPARAM height) {
    return CopyViewToClipboard(MdiClientOf(Parent), this, static_cast<int>(width), static_cast<int>(height));
}

void TEMGFrequencyView::CmCopy() {
    Hourglass(true);
    CopyClientToClipboard(*this);
    Hourglass(false);
}

// Copying is enabled once Show has built the left graph, and is off again between DropGraphs and
// the next drawing.
void TEMGFrequencyView::CeCopy(OWL::TCommandEnabler& ce) { ce.Enable(LeftGraph != nullptr); }

void TEMGFrequencyView::CmSaveAsImage() { SaveAsImage(MdiClientOf(Parent), this, GetViewName()); }

void TEMGFrequencyView::CmExpandRange() {
    RawDataFile* recording = Summary.GetData();
    if (!recording)
        return;
    // At a rate of 2000 Hz the range goes from 500 to 1000 and back; a range other than 500
    // returns to 500. The new range is set before the recalculation, and the graphs are dropped
    // because their axes were built for the old one.
    Summary.SpectrumRange(Summary.SpectrumRange() == 500 ? recording->SampleRate() / 2 : 500);
    Summary.RecalculateNumerics();
    DropGraphs();
}

void TEMGFrequencyView::CeExpandRange(OWL::TCommandEnabler& ce) {
    RawDataFile* recording = Summary.GetData();
    // Half the rate must exceed 505 Hz, or the two ranges would be the same or nearly so: at 1000
    // Hz both are 500.
    ce.Enable(recording && recording->SampleRate() > 1010);
    ce.SetCheck(Summary.SpectrumRange() > 500 ? OWL::TCommandEnabler::Checked : OWL::TCommandEnabler::Unchecked);
}
