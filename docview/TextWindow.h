#pragma once

// TTextWindow: a plain scrolling window that shows a text in a given font,
// for the main program's read-only texts. A '^' in the text breaks the
// line. The copy command (24323) puts the text on the clipboard with every
// '^' as a line feed.

#include "platform/owl/Window.h"
#include "shared/Export.h"

#include <string>

class CLY_EXPORT TTextWindow : public OWL::TWindow {
public:
    // A window with a vertical scroll bar and the display font (weight 400).
    TTextWindow(OWL::TWindow* parent, const char* title);
    ~TTextWindow() override;

    static const OWL::TResponseTable<TTextWindow> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    // The font of the next paint.
    void SetFont(const char* name, int height, int weight);
    // Replaces the text, repaints at once and fits the scroller to it.
    void SetText(std::string& text);
    const std::string& GetText() const { return Text; }
    // The size of the text the last paint laid out.
    OWL::TSize GetContentSize() const { return ContentSize; }

    OWL::TSize FormatText(OWL::TDC& dc, std::string& text, OWL::TRect rect);
    void Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) override;

    void EvSize(UINT sizeType, const OWL::TSize& size) override;
    bool EvEraseBkgnd(HDC dc) override;
    void CmEditCopy();
    void CeEditCopy(OWL::TCommandEnabler& ce);

private:
    std::string Text;
    OWL::TSize ContentSize{0, 0};
    std::string FontName;
    int FontHeight = 0;
    int FontWeight = 0;
};
