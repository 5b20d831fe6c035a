#pragma once

// TEGNSlider: the slider with which the user sets the bite-registration
// filter width (and the 3-D demonstration's). Page Up, Page Down, End,
// Home and the arrow keys move it; every other key goes to the window given
// at construction, so that the bite-registration view's letter keys keep
// working while the slider has the focus. Its scroll notifications go to
// its parent as any slider's do.

#include "platform/owl/Slider.h"

class TEGNSlider : public OWL::THSlider {
public:
    TEGNSlider(OWL::TWindow* parent, OWL::TWindow* keyReceiver, int id, int x, int y, int w, int h,
               OWL::TModule* module = nullptr);

    static const OWL::TResponseTable<TEGNSlider> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    // WM_KEYDOWN.
    LRESULT EvSliderKeyDown(WPARAM key, LPARAM flags);

private:
    OWL::TWindow* KeyReceiver;
};
