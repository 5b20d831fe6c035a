#pragma once

// Button and separator gadgets of tool bars (TDockableControlBar).
//
// TButtonGadget shows a glyph (a bitmap resource of the gadget window's
// module) on a button face. A click released over it sends WM_COMMAND with
// its id to the bar's parent window (the frame), which routes it on as a
// menu command. Before it shows, and then while it is shown, the bar asks
// the command's enabler (CommandEnable) whether it is enabled; a disabled
// button draws its glyph embossed and grey, and ignores the mouse.
//
//   bar->Insert(*new OWL::TButtonGadget(24332, 24332));
//   bar->Insert(*new OWL::TSeparatorGadget(6));
//
// TCelArray cuts a bitmap into equal cells (glyphs); TUIFace draws a cell
// on a button face, showing the bitmap's background colour in the face
// colour.

#include "platform/owl/Gadgets.h"
#include "platform/owl/Module.h"
#include "shared/Export.h"

#include <memory>

namespace OWL {

class TDC;

class CLY_EXPORT TCelArray {
public:
    // Takes ownership of `bitmap`, cut into `numCels` cells side by side.
    TCelArray(TBitmap* bitmap, int numCels);
    ~TCelArray();
    TCelArray(const TCelArray&) = delete;
    TCelArray& operator=(const TCelArray&) = delete;

    int NumCels() const { return NumCelsInArray; }
    TSize CelSize() const { return Size; }
    // The rectangle of cell `cel` in the bitmap.
    TRect CelRect(int cel) const;
    const TBitmap& GetBitmap() const { return *Bitmap; }
    operator const TBitmap&() const { return *Bitmap; }

private:
    std::unique_ptr<TBitmap> Bitmap;
    int NumCelsInArray;
    TSize Size;
};

class CLY_EXPORT TUIFace {
public:
    enum TState { Normal, Down, Indeterm, Disabled };

    // A face `faceRect` that shows `bitmap`; pixels of `bkgndColor` in the
    // bitmap show the face's `fillColor`.
    TUIFace(const TRect& faceRect, const TBitmap& bitmap, const TColor& bkgndColor = TColor::LtGray,
            const TColor& fillColor = TColor::Sys3dFace);

    // Draws `srcRect` of the bitmap at `dstPt` (relative to the face's top
    // left) in `state`; pressed moves it one pixel down and right; with
    // `fillFace` the face is filled first.
    void Paint(TDC& dc, const TRect& srcRect, const TPoint& dstPt, TState state, bool pressed,
               bool fillFace = true);

private:
    TRect Rect;
    const TBitmap& Bitmap;
    TColor BkgndColor;
    TColor FillColor;
};

// A gap between groups of buttons, `size` pixels wide, with an etched line
// down its middle when `showSeparator` is set.
class CLY_EXPORT TSeparatorGadget : public TGadget {
public:
    explicit TSeparatorGadget(int size = 6, bool showSeparator = true);

    int GetSize() const { return Size; }
    bool IsLineShown() const { return ShowSeparator; }
    void GetDesiredSize(TSize& size) const override;

protected:
    QWidget* CreateWidget(QWidget* parent) override;

private:
    int Size;
    bool ShowSeparator;
};

class CLY_EXPORT TButtonGadget : public TGadget {
public:
    // Command: a plain button; Exclusive, NonExclusive, SemiExclusive:
    // buttons that stay down (NonExclusive toggles on each click);
    // RepeatCmd: sends its command while held (treated as Command here).
    enum TType { Command, Exclusive, NonExclusive, SemiExclusive, RepeatCmd };
    enum TState { Up, Down, Indeterminate };

    // `glyph` names the bitmap resource of the gadget window's module.
    // `sharedGlyph`: the glyph is a cell of the gadget window's shared
    // cel array (the program's bars have none: every button has its own).
    TButtonGadget(TResId glyph, int id, TType type = Command, bool enabled = false, TState state = Up,
                  bool sharedGlyph = false);
    ~TButtonGadget() override;

    TType GetButtonType() const { return Type; }
    TState GetButtonState() const { return State; }
    void SetButtonState(TState state);
    bool GetEnabled() const { return Enabled; }
    void SetEnabled(bool enabled);
    bool IsPressed() const { return Pressed; }
    TResId GetGlyph() const { return Glyph; }

    void GetDesiredSize(TSize& size) const override;
    void CommandEnable() override;

    // Mouse input in the gadget window's client coordinates. A press on an
    // enabled button presses it; its release over the button activates it.
    virtual void LButtonDown(UINT modKeys, const TPoint& point);
    virtual void LButtonUp(UINT modKeys, const TPoint& point);
    // Sends the command (and toggles a NonExclusive button).
    virtual void Activate(const TPoint& point);

    // Paints the whole gadget (face, border, glyph) into `dc`, whose origin
    // is the gadget's top left.
    void PaintGadget(TDC& dc);

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    // Draws the glyph on the face `faceRect` (gadget coordinates).
    virtual void PaintFace(TDC& dc, const TRect& faceRect);
    // The glyphs: the gadget's own cel array, loaded from the glyph
    // resource on first use (null when the resource is missing).
    TCelArray* GetCelArray();
    // Where the glyph's top left goes (gadget coordinates).
    TPoint GetBitmapOrigin() const { return BitmapOrigin; }
    int GetGlyphIndex() const { return 0; }
    void Repaint();
    void SetPressed(bool pressed);

private:
    void ComputeBitmapOrigin(const TRect& faceRect);

    TResId Glyph;
    TType Type;
    TState State;
    bool Enabled;
    bool Pressed = false;
    bool SharedGlyph;
    std::unique_ptr<TCelArray> Cels;
    bool CelsLoaded = false;
    TPoint BitmapOrigin;
};

} // namespace OWL
