/*
 * Shows a text in a vertically scrolled window and copies it to the clipboard. Paint does the
 * layout as it draws and leaves the measured size in ContentSize, which SetText and EvSize then
 * hand to the scroller. Both therefore force the paint first; fitting the scroller before it would
 * use the size of the previous layout. SetFont only stores values, which take effect when Paint
 * next builds its font.
 */
#include "docview/TextWindow.h"

#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "docview/TextLayout.h"
#include "docview/ViewSizing.h"
#include "platform/owl/Clipboard.h"
#include "platform/owl/DC.h"
#include "platform/owl/Scroller.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

using clydocvw::CM_EDITCOPY;

const OWL::TResponseTable<TTextWindow> TTextWindow::ResponseTable{
    {&OWL::TWindow::ResponseTable},
    {OWL::OnCommand(CM_EDITCOPY, &TTextWindow::CmEditCopy),
     OWL::OnCommandEnable(CM_EDITCOPY, &TTextWindow::CeEditCopy)}};

TTextWindow::TTextWindow(OWL::TWindow* parent, const char* title) : OWL::TWindow(parent, title) {
    Attr.Style |= WS_VSCROLL;
    Scroller = new OWL::TScroller(this, 1, 1, 0, 100);
    Scroller->YLine = 1;
    SetFont(::FontName(), FontSize(), 400);
}

TTextWindow::~TTextWindow() = default;

void TTextWindow::SetFont(const char* name, int height, int weight) {
    FontName = name ? name : "";
    FontHeight = height;
    FontWeight = weight;
}

void TTextWindow::SetText(std::string& text) {
    Text = text;
    // Without a window there is nothing to paint or scroll; the stored text is laid out by the
    // first Paint.
    if (!IsWindow()) {
        return;
    }
    Invalidate(true);
    UpdateWindow();
    AdjustScroller(this, ContentSize.cx, ContentSize.cy);
}

OWL::TSize TTextWindow::FormatText(OWL::TDC& dc, std::string& text, OWL::TRect rect) {
    return FormatTextWindowText(dc, text, rect);
}

void TTextWindow::Paint(OWL::TDC& dc, bool, OWL::TRect& rect) {
    if (Parent && Parent->IsIconic()) {
        DefWindowProc(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetHDC()), 0);
        return;
    }
    // abs drops the sign of the height and -h below sets it, so 16 and -16 give the same font.
    // Windows takes a negative height as the character height without internal leading.
    int h = std::abs(FontHeight);
    const OWL::TRect client = GetClientRect();
    if (IsRasterPrinter(dc)) {
        h += 2;
    } else {
        const OWL::TBrush grey(static_cast<HBRUSH>(::GetStockObject(LTGRAY_BRUSH)));
        // The painted area, in the scrolled coordinates the scroller set.
        dc.FillRect(rect, grey);
        dc.SetBkColor(OWL::TColor::LtGray);
    }
    dc.SetTextColor(OWL::TColor::Black);
    OWL::TFont font(FontName.c_str(), -h, 0, 0, 0, FontWeight);
    dc.SelectObject(font);
    ContentSize = FormatText(dc, Text, client);
    dc.RestoreFont();
}

void TTextWindow::EvSize(UINT sizeType, const OWL::TSize& size) {
    OWL::TWindow::EvSize(sizeType, size);
    clydocvw::KeepRestoredSize(*this, sizeType);
    if (sizeType != SIZE_MINIMIZED) {
        Invalidate(true);
        UpdateWindow();
        AdjustScroller(this, ContentSize.cx, ContentSize.cy);
    }
}

// Reports the background as erased, so that it is not cleared first and does not flicker; Paint
// fills the grey itself.
bool TTextWindow::EvEraseBkgnd(HDC) {
    return true;
}

void TTextWindow::CmEditCopy() {
    OWL::TClipboard clipboard(GetHandle());
    if (!clipboard) {
        return;
    }
    Hourglass(true);
    if (clipboard.EmptyClipboard()) {
        HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, Text.size() + 1);
        if (block) {
            auto* out = static_cast<char*>(::GlobalLock(block));
            // The swap is one character for one, so the copy with its ending zero fits the
            // Text.size() + 1 bytes allocated.
            std::string copy = Text;
            std::replace(copy.begin(), copy.end(), '^', '\n');
            std::memcpy(out, copy.c_str(), copy.size() + 1);
            ::GlobalUnlock(block);
            // Once SetClipboardData succeeds the system owns the block, so it is freed here only
            // on failure.
            if (!clipboard.SetClipboardData(CF_TEXT, block)) {
                ::GlobalFree(block);
            }
        }
    }
    clipboard.CloseClipboard();
    Hourglass(false);
}

void TTextWindow::CeEditCopy(OWL::TCommandEnabler& ce) {
    ce.Enable(!Text.empty());
}
