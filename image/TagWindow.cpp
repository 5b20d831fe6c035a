/*
 * Wraps a description into lines and shows it in a small popup window over its parent. Create
 * opens the window at one pixel square, because the text can only be measured with a device
 * context; Paint then wraps the text, gives the window its real size and draws. WrapTagText gets
 * its measuring function from the caller and so needs no window. Mouse moves over the tag are
 * passed to the parent, which decides when to close it.
 */
#include "image/TagWindow.h"

#include "platform/owl/Cursor.h"
#include "platform/owl/GdiObjects.h"

namespace clydib {
namespace {

// A longer run without a break is cut: 100 letters become chunks of 63 and 37.
constexpr std::size_t kMaxChunk = 63;
constexpr int kMargins = 2 + 2;

// One chunk of the text: its characters, and whether a line break follows.
struct Chunk {
    std::string text;
    bool lineBreak = false;
};

// Takes the next chunk starting at `at` and moves `at` past it.
Chunk NextChunk(const std::string& text, std::size_t& at) {
    Chunk chunk;
    // At least one character is consumed per call while text is left, which is what ends the loop
    // in WrapTagText. Only '^' asks for a line break; a '\n' ends the chunk and leaves nothing
    // behind, and a tab becomes a space.
    while (at < text.size() && chunk.text.size() < kMaxChunk) {
        const char c = text[at++];
        if (c == '\n') {
            break;
        }
        if (c == '^') {
            chunk.lineBreak = true;
            break;
        }
        if (c == '\t') {
            chunk.text += ' ';
            break;
        }
        chunk.text += c;
        if (c == ' ') {
            break;
        }
    }
    return chunk;
}

} // namespace

WrappedTagText WrapTagText(const std::string& text, int width, int lineHeight,
                           const std::function<int(const std::string&)>& measure) {
    WrappedTagText out;
    // The height starts at 10 and grows by lineHeight per break, so one break at a line height of
    // 15 gives 25.
    out.size = OWL::TSize(width, 10);
    int lineWidth = 0;
    auto lineBreak = [&] {
        out.text += '\n';
        out.size.cy += lineHeight;
        lineWidth = 0;
    };
    std::size_t at = 0;
    while (at < text.size()) {
        Chunk chunk = NextChunk(text, at);
        const int chunkWidth = measure(chunk.text);
        // With a width of 100 the limit is 96: chunks of 50 and 40 share a line at 90, and a
        // further 10 would make 100 and moves to the next line.
        if (chunkWidth + lineWidth < width - kMargins) {
            out.text += chunk.text;
            lineWidth += chunkWidth;
            if (chunk.lineBreak) {
                lineBreak();
            }
        } else {
            // The chunk starts the next line; a '^' after it asks for the
            // same break, not a second one.
            lineBreak();
            out.text += chunk.text;
            lineWidth = chunkWidth;
        }
    }
    return out;
}

} // namespace clydib

const OWL::TResponseTable<TTagWindow> TTagWindow::ResponseTable{{&OWL::TWindow::ResponseTable}, {}};

TTagWindow::TTagWindow(OWL::TWindow* parent, const char* text, OWL::TPoint& point)
    : OWL::TWindow(parent, text), Text(text ? text : ""), Point(point) {
    // The window starts out disabled; Create clears that bit, since a disabled window gets no
    // mouse input and EvMouseMove depends on it.
    Attr.Style = WS_POPUP | WS_DISABLED;
}

bool TTagWindow::Create() {
    OWL::TPoint origin = Point;
    if (OWL::TWindow* parent = GetParentO()) {
        origin += parent->GetWindowRect().TopLeft();
    }
    Attr.X = origin.x;
    Attr.Y = origin.y;
    Attr.W = 1;
    Attr.H = 1;
    Attr.Style &= ~WS_DISABLED;
    if (!OWL::TWindow::Create()) {
        return false;
    }
    // Shows the tag without activating it, so the active window stays as it was.
    ShowWindow(SW_SHOWNA);
    return true;
}

void TTagWindow::Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) {
    OWL::TWindow::Paint(dc, erase, rect);
    OWL::TFont font("Arial", -12, 0, 0, 0, FW_NORMAL);
    dc.SelectObject(font);

    const int lineHeight = dc.GetTextExtent("SOMETEXT").cy;
    const clydib::WrappedTagText wrapped =
        clydib::WrapTagText(Text, kWrapWidth, lineHeight, [&dc](const std::string& chunk) {
            return static_cast<int>(dc.GetTextExtent(chunk).cx);
        });
    const int textWidth = dc.GetTextExtent(Text).cx;
    const int w = textWidth < kWrapWidth ? textWidth : kWrapWidth;
    const int h = wrapped.size.cy;

    const OWL::TRect window = GetWindowRect();
    // Resizes only on a difference, so the repaint that follows a resize finds the right size and
    // does not start another.
    if (window.Width() != w + 10 || window.Height() != h + 12) {
        SetWindowPos(nullptr, 0, 0, w + 10, h + 12, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    dc.Rectangle(0, 0, w + 10, h + 12);
    dc.SetTextColor(OWL::TColor::Black);
    dc.SetBkMode(TRANSPARENT);
    dc.DrawText(wrapped.text.c_str(), -1, OWL::TRect(6, 2, w + 8, h + 12),
                DT_VCENTER | DT_NOCLIP | DT_EXTERNALLEADING);
    // The font is a local object and must be deselected before it is destroyed at the end of this
    // function.
    dc.RestoreObjects();
}

void TTagWindow::EvMouseMove(UINT modKeys, const OWL::TPoint& point) {
    // Moves near the tag's top-left corner are dropped: (4, 4) is ignored, (5, 4) is passed on.
    if (point.x <= 4 && point.y <= 4) {
        return;
    }
    OWL::TWindow* parent = GetParentO();
    if (!parent) {
        return;
    }
    OWL::TPoint at = point;
    // The point is relative to the tag, while the parent expects its own client coordinates.
    MapWindowPoints(parent->GetHandle(), &at, 1);
    // Posted, not sent: the parent may well close this tag when it hears
    // the move, which must not happen while the tag is still handling it.
    parent->PostMessage(WM_MOUSEMOVE, modKeys,
                        MAKELPARAM(static_cast<WORD>(at.x), static_cast<WORD>(at.y)));
}

// Takes the pointer by reference and clears it, so a second call does nothing. It expects the
// cursor to have been hidden once for this tag, and it releases the mouse capture in each case.
void CloseTagWindow(TTagWindow*& tag) {
    if (!tag) {
        return;
    }
    tag->Destroy();
    ::ReleaseCapture();
    delete tag;
    tag = nullptr;
    ShowCursor(TRUE);
}
