#pragma once

// TKeyForwardingSlider: the slider along the bottom of a 3D view. Page Up,
// Page Down, End, Home and the arrows move it; every other key goes on,
// unchanged, to the view that holds it, so the view's keys (Esc, function
// keys, the context-menu key) work while the slider has the focus.

#include "platform/owl/Slider.h"
#include "shared/Export.h"

class CLY_EXPORT TKeyForwardingSlider : public OWL::THSlider {
public:
    TKeyForwardingSlider(OWL::TWindow* parent, int id, int x, int y, int w, int h);

    static const OWL::TResponseTable<TKeyForwardingSlider> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    LRESULT EvSliderKeyDown(WPARAM key, LPARAM flags);
};
