// The sweep view's commands beyond drawing and zooming: vertical scale,
// grid setting, slow redraw, copy and picture export, the drawing aids of
// derived views (marked windows and summary markers), the converter
// limiting check, and the label bar that edits the section headers.

#include "docview/SweepView.h"

#include "docview/DataChannel.h"
#include "docview/DataDocument.h"
#include "docview/DataMarker.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "docview/GraphSymbol.h"
#include "docview/LabelBar.h"
#include "docview/PictureExport.h"
#include "docview/SummaryDocument.h"
#include "docview/SweepGraph.h"
#include "docview/ViewGridSetting.h"
#include "docview/ViewResources.h"
#include "image/BitmapButton.h"
#include "platform/owl/Clipboard.h"
#include "platform/owl/Keyboard.h"
#include "platform/win/MessageBox.h"

#include <algorithm>
#include <cmath>

#include <cstdlib>
#include <cstring>
#include <string>

using namespace clydocvw;

namespace {

// A section header holds at most 99 characters.
constexpr std::size_t kMaxSectionHeader = 99;

} // namespace

// Without `last` the scan stops at the first match; with it, each later match replaces the one
// before. Null entries in the list are skipped.
TDataMarker* NumberedMarker(const TSummaryDocument* summary, short number, bool last) {
    TDataMarker* found = nullptr;
    for (int i = 0; summary && i < summary->NumberOfMarkers(); ++i) {
        TDataMarker* marker = summary->GetMark(static_cast<short>(i));
        if (marker && marker->GetNumber() == number) {
            found = marker;
            if (!last) {
                break;
            }
        }
    }
    return found;
}

// ---------------------------------------------------------------------------
// Vertical scale

void TSweepView::CmVerticalScale(unsigned id) {
    const double scale = VerticalScaleOfCommand(id);
    // A command without a positive scale changes nothing, neither the document nor the graph.
    if (scale <= 0.0) {
        return;
    }
    Document->ChangeScale(scale);
    // The graph was built under the former scale, so it is dropped and the pointer cleared; the
    // repaint then makes Show build a new one.
    if (Graph) {
        delete Graph;
        Graph = nullptr;
        Invalidate(true);
    }
}

bool TSweepView::IsCurrentScale(double scale) {
    if (!Graph) {
        return false;
    }
    // Scales are kept per channel slot, so one shown channel has to stand for the view. The first
    // of 8, 4, 1 and 0 that the graph holds is taken.
    TDataChannel* channel = Graph->GetDataChannel(8);
    if (!channel) {
        channel = Graph->GetDataChannel(4);
    }
    if (!channel) {
        channel = Graph->GetDataChannel(1);
    }
    if (!channel) {
        channel = Graph->GetDataChannel(static_cast<short>(0));
    }
    int slot = 0;
    RawDataFile* recording = Document->GetData();
    if (channel && recording) {
        // Document->Scale takes the channel's place in the recording, not its number. A negative
        // order, like a missing channel or recording, falls back to slot 0.
        slot = std::max(0, recording->GetChannelOrder(channel->ChannelNumber()));
    }
    // Doubles are compared with a tolerance: 2.0 against 2.0004 differs by 0.0004 and counts as
    // the current scale, 2.0 against 5.0 does not.
    return std::fabs(scale - Document->Scale(slot)) < 0.001;
}

// ---------------------------------------------------------------------------
// Grid setting

void TSweepView::SaveGridSetting() { SaveViewGridSetting(GetViewName(), GridOn); }

// Reads under the same name that SaveGridSetting writes. GetViewName is virtual, so a derived view
// with another name uses its own setting.
void TSweepView::GetGridSetting() { GridOn = ReadViewGridSetting(GetViewName(), false); }

// ---------------------------------------------------------------------------
// Slow redraw

void TSweepView::EvSlow1() {
    // The four slow commands differ only in this divisor (1, 2, 4 or 8), which stays set for the
    // drawing that Slow brings about.
    SlowDivisor = 1;
    Slow();
}

void TSweepView::EvSlow2() {
    SlowDivisor = 2;
    Slow();
}

void TSweepView::EvSlow3() {
    SlowDivisor = 4;
    Slow();
}

void TSweepView::EvSlow4() {
    SlowDivisor = 8;
    Slow();
}

void TSweepView::Slow() {
    SlowRedraw = true;
    // A negative key state means the key is down, so holding Ctrl while choosing the command makes
    // the slow drawing repeat. Nothing here resets SlowRepeat when Ctrl is up.
    if (GetKeyState(VK_CONTROL) < 0) {
        SlowRepeat = true;
    }
    Invalidate(true);
}

// ---------------------------------------------------------------------------
// Copy and picture export

void TSweepView::CmCopy() {
    Hourglass(true);
    CopyClientToClipboard(*this);
    Hourglass(false);
}

namespace {
// The MDI client that hosts a view's frame; null outside an MDI frame.
HWND MdiClientOf(OWL::TWindow* frame) { return frame ? frame->GetParent() : nullptr; }
} // namespace

void TSweepView::CmSaveAsImage() { SaveAsImage(MdiClientOf(Parent), this, GetViewName()); }

LRESULT TSweepView::EvCopyView(WPARAM wParam, LPARAM lParam) {
    return CopyViewToClipboard(MdiClientOf(Parent), this, static_cast<int>(wParam),
                               static_cast<int>(lParam));
}

// ---------------------------------------------------------------------------
// Drawing aids of derived views

void TSweepView::Draw_Mask(OWL::TDC& dc, OWL::TRect& rect) {
    OWL::TColor pen;
    OWL::TColor background;
    int pattern = 0; // 0: hatched brush
    // R2_MASKNOTPEN clears the picture's bits wherever the pen has them set: white under white
    // gives FF and not FF = 00, black. On a black background that would show nothing, so
    // R2_MERGEPEN is used there, which sets bits instead: 00 or FF = FF.
    int mix = R2_MASKNOTPEN;
    if (IsPrinter(dc)) {
        pen = OWL::TColor::Black;
        background = OWL::TColor::White;
        pattern = kMaskPatternDiagonal;
    } else {
        pen = GetGridColor();
        background = GetBackgroundColor();
        if (background == OWL::TColor::White) {
            pattern = kMaskPatternDiagonal;
        } else if (background == OWL::TColor::Black) {
            pattern = kMaskPatternInverse;
            mix = R2_MERGEPEN;
        }
    }
    // A monochrome pattern brush takes its two colours from the DC's text and background colours,
    // so both are set before the rectangle is filled.
    const OWL::TColor oldText = dc.SetTextColor(pen);
    const OWL::TColor oldBackground = dc.SetBkColor(background);
    OWL::TPen outline(pen, 1, PS_SOLID);
    std::unique_ptr<OWL::TBitmap> patternBitmap;
    std::unique_ptr<OWL::TBrush> fill;
    if (pattern) {
        patternBitmap = std::make_unique<OWL::TBitmap>(clydocvw::Module(), static_cast<UINT>(pattern));
        fill = std::make_unique<OWL::TBrush>(*patternBitmap);
    } else {
        fill = std::make_unique<OWL::TBrush>(pen, HS_BDIAGONAL);
    }
    // A hatch's gaps would be masked with the background colour and blacken
    // the whole window; only its lines shade the picture.
    const int oldBkMode = pattern ? dc.GetBkMode() : dc.SetBkMode(TRANSPARENT);
    dc.SelectObject(outline);
    dc.SelectObject(*fill);
    const int oldMix = dc.SetROP2(mix);
    dc.Rectangle(rect);
    dc.SetROP2(oldMix);
    dc.SetBkMode(oldBkMode);
    // The pen and brush are local objects that are destroyed on return, so they must be out of the
    // DC before then.
    dc.RestorePen();
    dc.RestoreBrush();
    dc.SetTextColor(oldText);
    dc.SetBkColor(oldBackground);
}

void TSweepView::Draw_Marker(OWL::TDC& dc, TDataMarker* marker) {
    if (!marker) {
        return;
    }
    const int left = static_cast<int>(CursorPositionFromSample(marker->GetStart()));
    const int width = static_cast<int>(CursorWidthFromSample(marker->GetLength()));
    // Logical y runs upwards, so the rectangle's `top` is its lower edge on screen, at the graph's
    // origin, and its `bottom` the upper one, at the client's height.
    const OWL::TRect box(left, Origin.y, left + width, ClientRect.bottom);
    OWL::TColor color = marker->GetColor();
    if (IsPrinter(dc)) {
        color = CheckColor(color);
    }
    const int oldBkMode = dc.SetBkMode(TRANSPARENT);
    const OWL::TColor oldText = dc.SetTextColor(color);
    OWL::TPen pen(color, 2, PS_SOLID);
    dc.SelectObject(pen);
    // A negative height asks for a character height; the marker's font is two units smaller than
    // the display font: a size of -14 gives 2 - 14 = -12.
    OWL::TFont font(FontName(), 2 - std::abs(FontSize()), 0, 0, 0, FW_BOLD);
    dc.SelectObject(font);
    dc.MoveTo(box.left, box.top);
    dc.LineTo(box.right, box.top);
    dc.LineTo(box.right, box.bottom);
    dc.LineTo(box.left, box.bottom);
    dc.LineTo(box.left, box.top);
    const char* identifier = marker->GetIdentifier();
    const OWL::TSize text = dc.GetTextExtent(identifier);
    // The max keeps the identifier from starting left of the box: with width 40 and a text 30
    // wide, 20 - 30 = -10 becomes 0. TextOut takes the top of the text, so adding its height
    // stands it on the origin line.
    dc.TextOut(box.left + std::max(0, width / 2 - text.cx), Origin.y + text.cy, identifier);
    dc.RestoreFont();
    dc.SetBkMode(oldBkMode);
    dc.SetTextColor(oldText);
    dc.RestorePen();
}

// ---------------------------------------------------------------------------
// Limiting check

namespace {

// Whether the limiting check looks at channel `number` for these groups.
bool TestedForLimiting(RawDataFile& recording, int number, unsigned short groups) {
    // Bit 0x10 of `groups` selects channels 0, 1 and 3, bit 0x20 channels 2 and 12, and bit 0x40
    // channels 8 and 11. Channel 1 also needs QuickScan() to be 0, and 8 and 11 need vibration
    // data. Groups 0x30 thus test 0, 2, 3, 12 and perhaps 1. Numbers not listed are tested
    // whatever the groups.
    switch (number) {
    case 0:
    case 3: return (groups & 0x10) != 0;
    case 1: return (groups & 0x10) != 0 && recording.QuickScan() == 0;
    case 2:
    case 12: return (groups & 0x20) != 0;
    case 8:
    case 11: return (groups & 0x40) != 0 && recording.VibrationData();
    case 4:
    case 5:
    case 6:
    case 7:
    case 9:
    case 10: return false;
    default: return true;
    }
}

} // namespace

void TSweepView::CheckForLimiting(RawDataFile* recording, unsigned short groups) {
    if (!recording) {
        return;
    }
    std::string channels;
    const int count = std::min<int>(recording->NumberOfChannels(), 16);
    for (int slot = 0; slot < count; ++slot) {
        // The slot is the channel's place in the recording and the number its identity: the
        // limiting test wants the number, the label the slot.
        const int number = recording->GetChannelNumber(slot);
        if (TestedForLimiting(*recording, number, groups) &&
            recording->CheckForLimiting(number, 2, 2, 0, 0)) {
            channels += " ";
            channels += recording->ChannelLabel(slot);
            channels += ",";
        }
    }
    // With no limited channel there is no message, and pop_back below must not run on an empty
    // string.
    if (channels.empty()) {
        return;
    }
    // Each name was added as " name,", so only the last comma has to go: " A, B," becomes " A, B".
    channels.pop_back();
    const std::string text = LoadAppString(IDS_LIMITING) + channels;
    const std::string caption = LoadAppString(IDS_WARNING);
    MessageBeep(MB_ICONINFORMATION);
    MessageBox(GetHandle(), text.c_str(), caption.c_str(), MB_OK | MB_ICONINFORMATION);
}

// ---------------------------------------------------------------------------
// Label button and label bar

void TSweepView::MoveLabelButton() {
    if (!LabelButton) {
        return;
    }
    const OWL::TBitmap image(clydocvw::Module(), kLabelButtonNormal);
    const int width = image.Width();
    // Client pixels, y downwards: the button sits in the top right corner at the bitmap's own
    // size. A client 800 wide and a bitmap 20 wide put it at x = 780.
    LabelButton->MoveWindow(GetClientRect().right - width, 0, width, image.Height(), true);
}

void TSweepView::ShowLabelDialog() {
    // The call is a toggle: with the bar open it closes it, which also saves the texts unless the
    // bar was cancelled.
    if (LabelBar) {
        HideLabelDialog();
        return;
    }
    RawDataFile* recording = Document->GetData();
    if (!recording) {
        return;
    }
    // Pauses divide the recording, so 3 pauses make 4 sections. The clamp keeps pauses + 1 within
    // MaxSections, the size of `rights`.
    const int pauses = std::clamp(recording->NumberOfPauses(), 0, TLabelTransferRec::MaxSections - 1);
    const int sections = pauses + 1;
    // The record belongs to the view and is shared with the bar until HideLabelDialog frees it.
    // Its zero fill leaves a terminator behind a header that strncpy cuts off.
    LabelRec = new TLabelTransferRec{};
    for (int i = 0; i < sections; ++i) {
        const char* header = recording->GetSectionHeader(i);
        std::strncpy(LabelRec->Text[i], header ? header : "", TLabelTransferRec::TextLength - 1);
    }
    int rights[TLabelTransferRec::MaxSections] = {};
    for (int i = 0; i < pauses; ++i) {
        // A section's field ends one pixel left of its pause line: a pause at x = 300 gives 299.
        rights[i] = static_cast<int>(CursorPositionFromSample(static_cast<unsigned>(recording->GetPause(i)))) - 1;
    }
    const int buttonWidth = LabelButton ? OWL::TBitmap(clydocvw::Module(), kLabelButtonNormal).Width() : 0;
    // The last section has no pause after it; it ends at the end of the recording, less the room
    // the label button takes.
    rights[pauses] = static_cast<int>(CursorPositionFromSample(recording->SampleCount())) - buttonWidth;
    const int left = Graph ? Graph->XOrigin() : Origin.x;
    LabelBar = new TLabelBar(this, sections, LabelRec, left, rights, kLabelBarDialog, &clydocvw::Module());
    LabelBar->Create();
    Invalidate(true);
}

void TSweepView::HideLabelDialog() {
    if (!LabelBar) {
        return;
    }
    TLabelBar* bar = LabelBar;
    // Cleared before anything else, so that a nested call, for instance from the notification
    // below, returns at once instead of closing the bar twice.
    LabelBar = nullptr;
    // A document that is being deleted takes no texts any more.
    RawDataFile* recording = HasDocument() ? Document->GetData() : nullptr;
    if (!bar->Cancelled() && recording && LabelRec) {
        for (int i = 0; i < bar->Sections(); ++i) {
            // strnlen limits the text to 99 characters: of 120 typed, the first 99 are saved.
            const std::string text(LabelRec->Text[i],
                                   strnlen(LabelRec->Text[i], kMaxSectionHeader));
            recording->SaveSectionHeader(i, text.c_str());
        }
        Document->SetDirty(true);
        GetDocument().NotifyViews(vnDataChanged, 0);
    }
    // Freed only now, because the loop above still read the texts from it.
    delete LabelRec;
    LabelRec = nullptr;
    delete bar;
    // The bar can also be closed when the window no longer exists; then there is nothing to
    // redraw.
    if (IsWindow()) {
        Invalidate(false);
    }
}
