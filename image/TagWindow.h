#pragma once

// TTagWindow: a small pop-up that shows a wrapped text next to a point of
// its parent window, for example the value under the mouse or a picture's
// description. It takes its real size when it first paints.

#include "platform/owl/DC.h"
#include "platform/owl/Window.h"
#include "shared/Export.h"

#include <functional>
#include <string>

namespace clydib {

// The text of a tag laid out for a width: the output text with a line feed
// at every line break, and the size (width, height) the lines take.
struct WrappedTagText {
    std::string text;
    OWL::TSize size;
};

// Lays `text` out for `width` pixels: chunks of at most 63 characters end
// at a space, a tab (which becomes a space), a line feed (dropped) or a '^'
// (dropped, and the line breaks after it). A chunk that does not fit on the
// current line starts the next one. The height starts at 10 and grows by
// `lineHeight` at every line break. `measure` gives a text's width.
CLY_EXPORT WrappedTagText WrapTagText(const std::string& text, int width, int lineHeight,
                                      const std::function<int(const std::string&)>& measure);

} // namespace clydib

class CLY_EXPORT TTagWindow : public OWL::TWindow {
public:
    // The width the text is wrapped to.
    static constexpr int kWrapWidth = 300;

    // A disabled pop-up window titled with the text; `point` is relative to
    // the parent window's top-left corner.
    TTagWindow(OWL::TWindow* parent, const char* text, OWL::TPoint& point);

    static const OWL::TResponseTable<TTagWindow> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    // Places the window at the parent's top-left corner plus the point,
    // 1 x 1 pixel, enabled, and shows it without activating it.
    bool Create() override;
    // Frames the wrapped text and sizes the window to it.
    void Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) override;
    // Moves beyond the tag's top-left 5 x 5 pixels go on to the parent (as
    // a posted message), in the parent's client coordinates, so the parent
    // keeps following the mouse.
    void EvMouseMove(UINT modKeys, const OWL::TPoint& point) override;

    const std::string& GetText() const { return Text; }

protected:
    std::string Text;
    OWL::TPoint Point;
};

// Takes down the tag `tag` points to, if any: destroys it, releases the
// mouse capture the measuring took and shows the mouse cursor again.
CLY_EXPORT void CloseTagWindow(TTagWindow*& tag);
