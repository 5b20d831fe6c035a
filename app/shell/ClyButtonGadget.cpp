/*
 * Paints a tool bar button's face, leaving the enabled look to the base class and drawing a
 * separate bitmap while disabled.
 */
#include "app/shell/ClyButtonGadget.h"

#include "platform/owl/StatusBar.h"

using namespace OWL;

TClyButtonGadget::TClyButtonGadget(TResId glyph, TResId disabledGlyph, int id, TType type, bool enabled,
                                   TState state, bool sharedGlyph)
    : TButtonGadget(glyph, id, type, enabled, state, sharedGlyph), DisabledGlyph(disabledGlyph) {}

void TClyButtonGadget::PaintFace(TDC& dc, const TRect& faceRect) {
    if (GetEnabled()) {
        TButtonGadget::PaintFace(dc, faceRect);
        return;
    }
    TCelArray* cels = GetCelArray();
    TGadgetWindow* window = GetGadgetWindow();
    if (!cels || !window || !window->GetModule()) {
        return;
    }
    // Loaded on every paint: a disabled button is painted seldom.
    const TBitmap disabled(*window->GetModule(), static_cast<UINT>(DisabledGlyph.GetInt()));
    // A bitmap that fails to load leaves the face unpainted.
    if (!disabled.IsValid()) {
        return;
    }
    TUIFace face(faceRect, disabled, TColor::LtGray, TColor::Sys3dFace);
    // The cel rectangle comes from the normal glyph's cels, so the disabled bitmap must share
    // their layout. Subtracting the corner makes the origin relative to the face: 8 less 5 gives
    // 3.
    face.Paint(dc, cels->CelRect(GetGlyphIndex()), GetBitmapOrigin() - faceRect.TopLeft(), TUIFace::Normal, false,
               false);
}
