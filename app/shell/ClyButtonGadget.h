#pragma once

// TClyButtonGadget: a tool-bar button that draws a second, hand-made
// bitmap (a resource of the gadget window's module) while it is disabled,
// instead of the embossed grey picture of its normal glyph.

#include "platform/owl/ButtonGadget.h"

class TClyButtonGadget : public OWL::TButtonGadget {
public:
    TClyButtonGadget(OWL::TResId glyph, OWL::TResId disabledGlyph, int id, TType type = Command,
                     bool enabled = false, TState state = Up, bool sharedGlyph = false);

    OWL::TResId GetDisabledGlyph() const { return DisabledGlyph; }

protected:
    void PaintFace(OWL::TDC& dc, const OWL::TRect& faceRect) override;

private:
    OWL::TResId DisabledGlyph;
};
