#pragma once

// TBitmapButton: an owner-drawn push button that shows one of three
// bitmaps by state (normal, pressed, focused), each optionally with a mask
// that keeps the background colour around the image. The button owns its
// six bitmaps. Keys other than Tab and Space go on to the parent window,
// so the view that carries the button keeps its keyboard commands.

#include "platform/owl/Controls.h"
#include "platform/owl/GdiObjects.h"
#include "shared/Export.h"

#include <functional>

namespace clydib {
// Where masked buttons take the colour painted around their images: the
// graph background colour of the process-wide display settings. Those
// settings live in the shared view library, above this one; it installs
// the source when it loads. Without a source the settings' default
// background, black, is used. Returns the previous source.
using BackgroundColorSource = std::function<OWL::TColor()>;
CLY_EXPORT BackgroundColorSource SetButtonBackgroundSource(BackgroundColorSource source);
CLY_EXPORT OWL::TColor ButtonBackgroundColor();
} // namespace clydib

class CLY_EXPORT TBitmapButton : public OWL::TControl {
public:
    // Wraps button `resId` of a dialog template.
    TBitmapButton(OWL::TWindow* parent, int resId, OWL::TBitmap* normal, OWL::TBitmap* pressed,
                  OWL::TBitmap* focused, OWL::TBitmap* normalMask, OWL::TBitmap* pressedMask,
                  OWL::TBitmap* focusedMask);
    // A button with an empty caption at (x, y) of the given size.
    TBitmapButton(OWL::TWindow* parent, int id, OWL::TBitmap* normal, OWL::TBitmap* pressed,
                  OWL::TBitmap* focused, OWL::TBitmap* normalMask, OWL::TBitmap* pressedMask,
                  OWL::TBitmap* focusedMask, int x, int y, int w, int h,
                  OWL::TModule* module = nullptr);
    ~TBitmapButton() override;

    static const OWL::TResponseTable<TBitmapButton> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    // A control of a dialog template gets its style from the template just
    // before it is created: the button's own style changes go on top.
    bool Create() override;

    void MeasureItem(MEASUREITEMSTRUCT& measureInfo) override;
    void ODADrawEntire(DRAWITEMSTRUCT& drawInfo) override;
    void ODAFocus(DRAWITEMSTRUCT& drawInfo) override;
    void ODASelect(DRAWITEMSTRUCT& drawInfo) override;

    virtual void DrawNormal(DRAWITEMSTRUCT& drawInfo);
    virtual void DrawFocused(DRAWITEMSTRUCT& drawInfo);
    virtual void DrawPressed(DRAWITEMSTRUCT& drawInfo);
    const char* GetClassName() override { return "BUTTON"; }

    // Draws the image at the item's top-left corner: through the mask
    // (image where the mask is set, background colour elsewhere) when
    // there is one, else copied as it is.
    void DrawBitmap(DRAWITEMSTRUCT& drawInfo, OWL::TBitmap* image, OWL::TBitmap* mask);

    void EvKeyDown(UINT key, UINT repeatCount, UINT flags) override;

protected:
    OWL::TBitmap* Normal;
    OWL::TBitmap* Pressed;
    OWL::TBitmap* Focused;
    OWL::TBitmap* NormalMask;
    OWL::TBitmap* PressedMask;
    OWL::TBitmap* FocusedMask;

private:
    void SetButtonStyle();
};
