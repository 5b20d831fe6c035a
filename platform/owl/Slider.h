#pragma once

// THSlider: the class library's horizontal slider (a trackbar). Its range
// and position are set and read by the program; what the user does with it
// (arrow, page, Home and End keys, dragging) reaches the parent window as
// WM_HSCROLL with the scroll code (SB_LINEUP ... SB_BOTTOM, SB_THUMBTRACK
// while dragging, SB_THUMBPOSITION when the thumb is let go) and the
// position, followed by SB_ENDSCROLL. Setting the position from the program
// notifies nobody.

#include "platform/owl/Controls.h"
#include "shared/Export.h"

namespace OWL {

class CLY_EXPORT THSlider : public TControl {
public:
    THSlider(TWindow* parent, int id, int x, int y, int w, int h, TModule* module = nullptr);

    const char* GetClassName() override { return "msctls_trackbar32"; }

    void SetRange(int minimum, int maximum, bool redraw = true);
    void GetRange(int& minimum, int& maximum) const;
    void SetPosition(int position, bool redraw = true);
    int GetPosition() const;
    // A ruler below the slider with a tick every `tickGap` positions; the
    // thumb does not snap to the ticks.
    void SetRuler(int tickGap);

protected:
    QWidget* CreateWidget(QWidget* parentWidget) override;

private:
    void NotifyScroll(UINT code, int position);

    int Minimum = 0;
    int Maximum = 100;
    int Position = 0;
    int TickGap = 0;      // 0: no ruler
    int PendingCode = -1; // the user's action whose move is due
};

} // namespace OWL
