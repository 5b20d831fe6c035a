#pragma once

// TScrollBar: the class library's scroll-bar control, horizontal or
// vertical (SBS_VERT in its style). Its range and position are set and read
// by the program; setting them notifies nobody.
//
// What the user does with it (an arrow, the track beside the thumb,
// dragging the thumb) is routed as the class library routes a scroll bar's
// WM_HSCROLL or WM_VSCROLL: first the control moves its own thumb (a line
// or a page by its magnitudes, within its range; to the thumb's place when
// dragged), then its parent hears the scroll code (SB_LINEUP ...
// SB_ENDSCROLL) as the control's notification, WM_COMMAND with the
// control's id and the code. A line or page step is followed by
// SB_ENDSCROLL, and so is letting the thumb go. An arrow reports its code
// even when the thumb is already at that end.

#include "platform/owl/Controls.h"
#include "shared/Export.h"

constexpr DWORD SBS_HORZ = 0x0000;
constexpr DWORD SBS_VERT = 0x0001;

namespace OWL {

// The scroll code (SB_LINEUP … SB_THUMBTRACK) of a Qt slider action
// (QAbstractSlider::SliderAction); -1 for an action that has none. Scroll
// bars and sliders report their users' actions with it.
CLY_EXPORT int ScrollCodeOfAction(int action);

class CLY_EXPORT TScrollBar : public TControl {
public:
    TScrollBar(TWindow* parent, int id, int x, int y, int w, int h, bool isHScrollBar,
               TModule* module = nullptr);
    // A scroll bar of the parent dialog's template.
    TScrollBar(TWindow* parent, int resourceId, TModule* module = nullptr);

    const char* GetClassName() override { return "SCROLLBAR"; }

    bool IsHorizontal() const { return (Attr.Style & SBS_VERT) == 0; }
    // A maximum below the minimum is taken as the minimum; the position is
    // kept within the range.
    void SetRange(int minimum, int maximum, bool redraw = true);
    void GetRange(int& minimum, int& maximum) const;
    void SetPosition(int position, bool redraw = true);
    int GetPosition() const { return Position; }

    // Does what the user's action `code` does: moves the thumb (to
    // `thumbPosition` for SB_THUMBTRACK and SB_THUMBPOSITION), then tells the
    // parent the code.
    void Scroll(UINT code, int thumbPosition = 0);

    // The thumb's step for a line (an arrow) and for a page (the track).
    int LineMagnitude = 1;
    int PageMagnitude = 10;

protected:
    QWidget* CreateWidget(QWidget* parentWidget) override;
    bool UsesBackBuffer() const override { return false; }

private:
    // The position the action leads to.
    int PositionAfter(UINT code, int thumbPosition) const;

    int Minimum = 0;
    int Maximum = 100;
    int Position = 0;
};

} // namespace OWL
