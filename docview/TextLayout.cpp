#include "docview/TextLayout.h"

#include "docview/DisplaySettings.h"
#include "platform/owl/DC.h"
#include "platform/owl/Window.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

namespace {

// One chunk of text: its characters, and whether a line break follows it.
struct Chunk {
    std::string text;
    bool lineBreak = false;
};

// The chunk of `text` at `pos`: at most `most` characters, ending after a
// line feed (dropped), `lineBreak` (dropped, breaks the line), a tab
// (becomes a space) or a space. The narrative breaks its lines with a
// carriage return and takes 62 characters at most; the text window breaks
// them with '^' and takes 63.
Chunk NextChunk(std::string_view text, std::size_t& pos, int most, char lineBreak) {
    Chunk chunk;
    for (int taken = 0; taken < most && pos < text.size(); ++taken) {
        const char c = text[pos++];
        if (c == '\n') {
            break;
        }
        if (c == lineBreak) {
            chunk.lineBreak = true;
            break;
        }
        if (c == '\t' || c == ' ') {
            chunk.text += ' ';
            break;
        }
        chunk.text += c;
    }
    return chunk;
}

// Gathers chunks into lines no wider than `room`; returns the y below the
// last line. `next` yields the chunks until it returns false.
template <typename Next>
int LayOut(OWL::TDC& dc, int margin, int lineHeight, int room, bool draw, Next next) {
    int y = 10;
    std::string line;
    int lineWidth = 0;
    Chunk chunk;
    while (next(chunk)) {
        const int width = dc.GetTextExtent(chunk.text).cx;
        bool lineBreak = chunk.lineBreak;
        bool held = false;
        if (width + lineWidth < room) {
            line += chunk.text;
            lineWidth += width;
        } else {
            lineBreak = true;
            held = true;
        }
        if (lineBreak) {
            if (draw) {
                dc.TextOut(margin, y, line);
            }
            y += lineHeight;
            line.clear();
            lineWidth = 0;
        }
        if (held) {
            line += chunk.text;
            lineWidth += width;
        }
    }
    if (!line.empty()) {
        if (draw) {
            dc.TextOut(margin, y, line);
        }
        y += lineHeight;
    }
    return y;
}

} // namespace

bool IsRasterPrinter(const OWL::TDC& dc) {
    return dc.GetDeviceCaps(TECHNOLOGY) == DT_RASPRINTER;
}

bool FormatNarrativeText(OWL::TDC& dc, const char* text, const OWL::TRect& rect, bool draw) {
    const OWL::TSize sample = dc.GetTextExtent("TEXT");
    const int margin = sample.cx;
    const int lineHeight = (3 * sample.cy) / 2;
    const std::size_t length = text ? std::strlen(text) : 0;
    std::size_t pos = 0;
    const int y =
        LayOut(dc, margin, lineHeight, rect.Width() - 2 * margin, draw, [&](Chunk& chunk) {
            if (pos >= length) {
                return false;
            }
            chunk = NextChunk(std::string_view(text, length), pos, 62, '\r');
            return true;
        });
    return rect.bottom >= y;
}

void PaintNarrativeText(OWL::TWindow& window, OWL::TDC& dc, const char* text, bool whiten) {
    if (window.GetParentO() && window.GetParentO()->IsIconic()) {
        window.DefWindowProc(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetHDC()), 0);
        return;
    }
    dc.SetTextColor(OWL::TColor::Black);
    int h = std::abs(NarrativeFontSize());
    const OWL::TRect client = window.GetClientRect();
    if (IsRasterPrinter(dc)) {
        h += 2;
    } else if (whiten) {
        dc.FillRect(OWL::TRect(0, 0, client.Width(), client.Height()),
                    OWL::TBrush(OWL::TColor::White));
    }
    auto font =
        std::make_unique<OWL::TFont>(NarrativeFontName(), -h, 0, 0, 0, NarrativeFontStyle());
    dc.SelectObject(*font);
    while (!FormatNarrativeText(dc, text, client, false)) {
        if (h == 1) {
            h = 0;
            break;
        }
        --h;
        auto smaller =
            std::make_unique<OWL::TFont>(NarrativeFontName(), -h, 0, 0, 0, NarrativeFontStyle());
        dc.SelectObject(*smaller);
        font = std::move(smaller);
    }
    if (h > 0) {
        FormatNarrativeText(dc, text, client, true);
    }
    dc.RestoreFont();
}

OWL::TSize FormatTextWindowText(OWL::TDC& dc, const std::string& text, const OWL::TRect& rect) {
    const int margin = dc.GetTextExtent("TEXT").cx;
    const int lineHeight = (3 * dc.GetTextExtent("SOMETEXT").cy) / 2;
    std::size_t pos = 0;
    const int y =
        LayOut(dc, margin, lineHeight, rect.Width() - 2 * margin, true, [&](Chunk& chunk) {
            if (pos >= text.size()) {
                return false;
            }
            chunk = NextChunk(text, pos, 63, '^');
            return true;
        });
    return OWL::TSize(rect.Width(), y);
}
