/*
 * Draws two spectrum graphs side by side from the spectra that Summary holds. Paint prepares the
 * DC and calls Show, which works out the scales each time but builds the two graph objects only
 * when they are missing. Size, range and titles are handed over when the graphs are built, so a
 * handler that changes one of these calls ResetGraphs and invalidates, and the next paint builds
 * them anew. Expand Range also changes the document itself, whose measurements then have to be
 * repeated.
 */
#include "views/jva/FrequencyView.h"

#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "docview/FFTGraph.h"
#include "docview/GraphSymbol.h"
#include "docview/PictureExport.h"
#include "docview/Spectrum.h"
#include "docview/ViewSizing.h"
#include "platform/owl/Clipboard.h"
#include "platform/owl/ContextMenu.h"
#include "platform/owl/DC.h"
#include "platform/owl/GdiObjects.h"
#include "platform/owl/Menu.h"
#include "views/jva/JVASummaryDocument.h"
#include "views/jva/JVAViewModule.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

using clydocvw::LoadAppString;
using namespace clyjvavw;

namespace {

// Strings of the main program.
constexpr UINT kViewName = 1080; // "Frequency Spectra"
constexpr UINT kRight = 5010;    // "Right"
constexpr UINT kLeft = 5011;     // "Left"
constexpr UINT kHertz = 5026;    // "Hz"
constexpr UINT kPercent = 5027;  // "%"

// The right joint's vibration channel, whose gain code scales 8-bit
// recordings.
constexpr int kRightJointChannel = 8;
constexpr int kDefaultUpperFrequency = 500;

HWND MdiClientOf(OWL::TWindow* frame) {
    return frame ? frame->GetParent() : nullptr;
}

// Decides the colours in Show and how it shifts the second graph; a DC of any other technology
// counts as a screen.
bool OnPaper(const OWL::TDC& dc) {
    return dc.GetDeviceCaps(TECHNOLOGY) == DT_RASPRINTER;
}

// The vertical gain of an 8-bit recording, from the gain code of the right
// joint's channel; 1 for every other recording.
double VerticalGain(const RawDataFile& recording) {
    if (recording.DataWidth() != 8)
        return 1.0;
    const int slot = recording.GetChannelOrder(kRightJointChannel);
    if (slot < 0 || slot >= recording.NumberOfChannels())
        return 1.0;
    // The gain shrinks the axis in Show: code 32 gives 5, and 100 / 5 makes full scale 20 percent.
    // A code not listed here counts as 1.
    switch (recording.ChannelGain(slot)) {
    case 16:
        return 2.0;
    case 32:
        return 5.0;
    case 48:
        return 10.0;
    default:
        return 1.0;
    }
}

// The vibration spectrum of one side of a marked window.
FFT_Results* SideSpectrum(TJVARecord& record, int side) {
    return side == 0 ? record.GetLeftSpectrum() : record.GetRightSpectrum();
}

} // namespace

const OWL::TResponseTable<TFrequencyView> TFrequencyView::ResponseTable{
    {&OWL::TWindowView::ResponseTable},
    {
        OWL::OnCommand(CM_EXPANDRANGE, &TFrequencyView::CmExpandRange),
        OWL::OnCommandEnable(CM_EXPANDRANGE, &TFrequencyView::CeExpandRange),
        OWL::OnCommand(CM_FREQUENCYMEANS, &TFrequencyView::CmFrequencyMeans),
        OWL::OnCommandEnable(CM_FREQUENCYMEANS, &TFrequencyView::CeFrequencyMeans),
        OWL::OnCommand(clydocvw::CM_EDITCOPY, &TFrequencyView::CmCopy),
        OWL::OnCommandEnable(clydocvw::CM_EDITCOPY, &TFrequencyView::CeCopy),
        OWL::OnCommand(clydocvw::CM_SAVEASIMAGE, &TFrequencyView::CmSaveAsImage),
        OWL::OnMessage(clydocvw::WM_COPYVIEW, &TFrequencyView::EvCopyView),
        OWL::OnViewNotify(vnDataChanged, &TFrequencyView::VnUpdate),
        OWL::OnViewNotify(OWL::vnCommit, &TFrequencyView::VnCommit),
        OWL::OnViewNotify(OWL::vnRevert, &TFrequencyView::VnRevert),
    }};

TFrequencyView::TFrequencyView(TJVASummaryDocument& doc, OWL::TWindow* parent)
    : OWL::TWindowView(doc, parent), Summary(&doc), ClientRect(0, 0, 0, 0) {
    SetViewMenu(new OWL::TMenuDescr(kFrequencyViewMenu, 0, 0, 1, 0, 0, 0, &clyjvavw::Module()));
}

TFrequencyView::~TFrequencyView() = default;

const char* TFrequencyView::StaticName() {
    // The text is loaded again on each call into one static buffer, so the returned pointer stays
    // valid, but a longer name is cut to 39 characters.
    static char name[40];
    std::snprintf(name, sizeof name, "%s", LoadAppString(kViewName).c_str());
    return name;
}

const char* TFrequencyView::GetViewName() {
    return StaticName();
}

void TFrequencyView::ResetGraphs() {
    LeftGraph.reset();
    RightGraph.reset();
}

void TFrequencyView::Paint(OWL::TDC& dc, bool, OWL::TRect&) {
    if (IsIconic())
        return;
    OWL::TRect client = GetClientRect();
    // The first paint may come before the first real size change.
    if (ClientRect.right == 0 && ClientRect.bottom == 0)
        ClientRect = client;
    SetupDC(dc, client);
    Show(dc);
}

void TFrequencyView::Show(OWL::TDC& dc) {
    RawDataFile* recording = Summary->GetData();
    if (!recording || recording->SampleRate() == 0)
        return;
    const bool printing = OnPaper(dc);
    const int sampleRate = recording->SampleRate();

    // Axis scales: percent of full scale upward, hertz across.
    VerticalFullScale = 100.0 / VerticalGain(*recording);
    FrequencyRange = static_cast<float>(Summary->GetUpperFrequency());

    const int W = ClientRect.Width() / 2;
    const int H = ClientRect.Height();
    const bool reversed = Summary->SidesReversed();
    const std::string left = LoadAppString(kLeft);
    const std::string right = LoadAppString(kRight);
    const std::string hertz = LoadAppString(kHertz);
    const std::string percent = LoadAppString(kPercent);

    // LeftGraph and RightGraph name places in the window, not joints: reversing the sides swaps
    // the titles here and the data further down. The origins are measured from the unit labels on
    // this DC, three widths of the percent sign across and two and a half text heights up.
    if (!LeftGraph || !RightGraph) {
        const int xOrigin = static_cast<int>(3 * dc.GetTextExtent(percent).cx);
        const int yOrigin = static_cast<int>(2.5 * dc.GetTextExtent(hertz).cy);
        double scales[16];
        std::fill(std::begin(scales), std::end(scales), 1.0);
        const int cutoff = Summary->GetCutoffFrequency();
        LeftGraph = std::make_unique<TFFTGraph>(
            0, 0, xOrigin, yOrigin, W, H, scales, FrequencyRange, VerticalFullScale,
            reversed ? right.c_str() : left.c_str(), hertz.c_str(), percent.c_str(),
            recording->Description(), cutoff);
        RightGraph = std::make_unique<TFFTGraph>(
            0, 0, xOrigin, yOrigin, W, H, scales, FrequencyRange, VerticalFullScale,
            reversed ? left.c_str() : right.c_str(), hertz.c_str(), percent.c_str(), "", cutoff);
    }

    // Every vibration spectrum has halfN values from 0 Hz up to half the
    // sample rate.
    const int markers = Summary->NumberOfMarks();
    int halfN = 0;
    // The first mark's length sets the value count for all marks: 1024 samples give 512 values.
    // Without marks it stays 0, and so does ValuesDrawn.
    if (markers > 0)
        if (TDataMarker* first = Summary->GetMark(short{0}))
            halfN = static_cast<int>(first->GetLength() / 2);

    // One scale for the outline and the lines: the tallest vibration peak.
    CommonScale = 0.0;
    // Both sides of every mark go into one maximum, so heights can be compared between the two
    // graphs. Peaks that are not finite are passed over, and without a positive peak the scale
    // becomes 1 instead of 0.
    for (short m = 0; m < markers; ++m) {
        auto* record = dynamic_cast<TJVARecord*>(Summary->GetMark(m));
        if (!record)
            continue;
        for (int side = 0; side < 2; ++side) {
            const FFT_Results* spectrum = SideSpectrum(*record, side);
            if (!spectrum)
                continue;
            double amplitude = 0.0;
            spectrum->FindPeakFrequencyAndAmplitude(0, std::min(halfN, spectrum->Count()),
                                                    amplitude);
            if (std::isfinite(amplitude) && amplitude > CommonScale)
                CommonScale = amplitude;
        }
    }
    if (CommonScale <= 0.0)
        CommonScale = 1.0;

    // The share of the values that lies below the upper frequency: 512 values, 500 Hz and a sample
    // rate of 2000 give 512 * 500 / 1000 = 256. The early return on a zero rate protects this
    // division.
    ValuesDrawn =
        static_cast<int>(halfN * static_cast<double>(FrequencyRange) / (sampleRate * 0.5));

    const OWL::TColor outline = printing ? OWL::TColor(0, 0, 0) : GetGridColor();
    OWL::TPen outlinePen(outline, 2, PS_SOLID);

    // Draws one joint's curves into either graph. The average goes first so that the marks' lines
    // lie on top of its shading. Shading and outline use different scales, VerticalFullScale and
    // CommonScale, so their heights need not coincide.
    auto drawSide = [&](TFFTGraph& graph, int side) {
        graph.Show(dc);
        FFT_Results* average = side == 0 ? Summary->GetLeftAverage() : Summary->GetRightAverage();
        if (markers > 1 && average) {
            graph.DrawChannelShaded(dc, average, ValuesDrawn, VerticalFullScale, outline);
            graph.DrawChannel(dc, average, ValuesDrawn, CommonScale, outlinePen, 0.0);
        }
        for (short m = 0; m < markers; ++m) {
            auto* record = dynamic_cast<TJVARecord*>(Summary->GetMark(m));
            if (!record)
                continue;
            const OWL::TColor colour =
                printing ? CheckColor(record->GetColor()) : record->GetColor();
            // Width 0 gives a line one device pixel wide whatever the mapping mode.
            OWL::TPen pen(colour, 0, PS_SOLID);
            graph.DrawChannel(dc, SideSpectrum(*record, side), ValuesDrawn, CommonScale, pen, 0.0);
        }
    };

    // Has to agree with the titles chosen above: when reversed, side 1 goes into LeftGraph under
    // the right joint's title. Changing one without the other would mislabel both graphs.
    const int firstSide = reversed ? 1 : 0;
    drawSide(*LeftGraph, firstSide);

    // The second graph W to the right: printers move the window origin,
    // screens the viewport origin.
    if (printing) {
        // Lowering the window origin by W moves the drawing W to the right: with origin 0 and W
        // 400 the new origin is -400, so logical x 0 lands at 400. A viewport origin of W does the
        // same on the screen. Both branches put the old origin back, because the description below
        // belongs at the left edge.
        const OWL::TPoint origin = dc.GetWindowOrg();
        dc.SetWindowOrg(OWL::TPoint(origin.x - W, origin.y));
        drawSide(*RightGraph, 1 - firstSide);
        dc.SetWindowOrg(origin);
    } else {
        OWL::TPoint old;
        dc.SetViewportOrg(OWL::TPoint(W, 0), &old);
        drawSide(*RightGraph, 1 - firstSide);
        dc.SetViewportOrg(old);
    }

    // The recording's description under both graphs.
    const char* description = recording->Description();
    OWL::TFont font(FontName(), FontSize() - 1, 0, 0, 0, 700, DEFAULT_PITCH | FF_DONTCARE, false,
                    false, false, ANSI_CHARSET);
    dc.SelectObject(font);
    dc.SetTextColor(printing ? CheckColor(GetGridColor()) : GetGridColor());
    const int descriptionHeight = dc.GetTextExtent(description).cy;
    dc.TextOut(0, descriptionHeight, description);
    dc.RestoreFont();
}

void TFrequencyView::EvSize(UINT sizeType, const OWL::TSize& size) {
    if (!clydocvw::PassSize(*this, sizeType, size))
        return;
    const OWL::TRect client = GetClientRect();
    // An unchanged size keeps the graphs; any other makes them useless, since W and H went into
    // them when they were built.
    if (client.Width() == ClientRect.Width() && client.Height() == ClientRect.Height())
        return;
    ResetGraphs();
    ClientRect = client;
    Invalidate(true);
}

bool TFrequencyView::EvEraseBkgnd(HDC) {
    // Tells Windows that the background is dealt with, so it is not cleared before a paint, which
    // would flicker.
    return true;
}

void TFrequencyView::EvKeyDown(UINT key, UINT repeatCount, UINT flags) {
    if (key == VK_APPS) {
        OWL::TrackContextMenu(*this, clyjvavw::Module(), kFrequencyViewMenu);
        return;
    }
    OWL::TWindowView::EvKeyDown(key, repeatCount, flags);
}

LRESULT TFrequencyView::EvCopyView(WPARAM width, LPARAM height) {
    return CopyViewToClipboard(MdiClientOf(Parent), this, static_cast<int>(width),
                               static_cast<int>(height));
}

bool TFrequencyView::VnUpdate(LPARAM) {
    // Titles, cutoff and description may have changed with the data, and they are passed only when
    // the graphs are built.
    ResetGraphs();
    Invalidate(true);
    return true;
}

bool TFrequencyView::VnCommit(LPARAM) {
    return true;
}

bool TFrequencyView::VnRevert(LPARAM) {
    Invalidate(true);
    return true;
}

void TFrequencyView::CmCopy() {
    Hourglass(true);
    CopyClientToClipboard(*this);
    Hourglass(false);
}

void TFrequencyView::CeCopy(OWL::TCommandEnabler& ce) {
    // Copying is offered only while graphs exist, that is from a paint until the next ResetGraphs.
    ce.Enable(LeftGraph != nullptr);
}

void TFrequencyView::CmSaveAsImage() {
    SaveAsImage(MdiClientOf(Parent), this, GetViewName());
}

void TFrequencyView::CmExpandRange() {
    RawDataFile* recording = Summary->GetData();
    if (!recording)
        return;
    // From 500 a recording at 2000 samples per second goes to 1000; any value other than 500 goes
    // back to 500. The new limit must be set before the measurements are repeated, as they depend
    // on it.
    Summary->SetUpperFrequency(Summary->GetUpperFrequency() == kDefaultUpperFrequency
                                   ? recording->SampleRate() / 2
                                   : kDefaultUpperFrequency);
    Summary->RecalculateMeasurements();
    ResetGraphs();
    Invalidate(true);
}

void TFrequencyView::CeExpandRange(OWL::TCommandEnabler& ce) {
    RawDataFile* recording = Summary->GetData();
    // Above 1010 half the rate is more than 505 Hz; at a rate of 1000 it would be 500 and the
    // command would change nothing.
    ce.Enable(recording && recording->SampleRate() > 1010);
    ce.SetCheck(Summary->GetUpperFrequency() > kDefaultUpperFrequency
                    ? OWL::TCommandEnabler::Checked
                    : OWL::TCommandEnabler::Unchecked);
}

void TFrequencyView::CmFrequencyMeans() {
    if (!Summary->HasDocManager())
        return;
    OWL::TDocManager& manager = GetDocument().GetDocManager();
    if (OWL::TDocTemplate* tpl = manager.MatchTemplate("FFTAVE"))
        manager.CreateView(*Summary, tpl);
}

void TFrequencyView::CeFrequencyMeans(OWL::TCommandEnabler& ce) {
    ce.Enable(Summary->GetLeftAverage() != nullptr);
}
