#pragma once

// Control bars: TDockableControlBar, a bar of gadgets that a decorated
// frame docks at one of its sides (its widget is a tool bar), and
// TControlGadget, a gadget that carries a control window (a button).
//
// The bar places its gadgets itself: TileGadgets lays them out from the
// margins, left to right, with Spacing pixels between neighbours, and
// LayoutGadgets gives the size the bar wants for that; derived bars
// replace both for other layouts (rows that wrap, for example). The bar
// tiles again when its width changes and takes the height the tiling
// needs. With the hint mode EnterHints, a gadget hears MouseEnter when the
// mouse enters its control.

#include "platform/owl/StatusBar.h"
#include "shared/Export.h"

#include <vector>

class QWidget;

namespace OWL {

class TDockableControlBar;

class CLY_EXPORT TControlGadget : public TGadget {
public:
    explicit TControlGadget(TWindow& control, TBorderStyle borderStyle = None);

    TWindow* GetControl() const { return &Control; }
    // Places the control at the bounds.
    void SetBounds(const TRect& bounds) override;
    // The control's own size (its window attributes).
    void GetDesiredSize(TSize& size) const override;

    virtual void MouseEnter(UINT modKeys, const TPoint& point);
    virtual void MouseLeave(UINT modKeys, const TPoint& point);

protected:
    QWidget* CreateWidget(QWidget* parent) override;

private:
    TWindow& Control; // a child window of the bar, deleted with it
};

class CLY_EXPORT TDockableControlBar : public TGadgetWindow {
public:
    enum THintMode { PressHints = 0, NoHints = 1, EnterHints = 2 };

    explicit TDockableControlBar(TWindow* parent = nullptr, TFont* font = nullptr,
                                 TModule* module = nullptr);

    void SetHintMode(THintMode mode) { HintMode = mode; }
    THintMode GetHintMode() const { return HintMode; }
    // Shows the status hint of command `id` in the frame's message bar
    // (-1: the message again), as a pressed button does with PressHints.
    void SetHintCommand(int id);
    // The control gadgets in order.
    std::vector<TControlGadget*> GetControlGadgets() const;

    // Margins around the gadgets and the space between neighbours, pixels.
    int LeftMargin = 2;
    int TopMargin = 2;
    int RightMargin = 2;
    int BottomMargin = 2;
    int Spacing = 2;

    // The client area without the margins.
    TRect GetInnerRect() const;
    // The size the bar wants for its gadgets.
    virtual void LayoutGadgets(TSize& desiredSize);
    // Places the gadgets; returns the area that needs repainting.
    virtual TRect TileGadgets();
    // Asks every gadget's command whether it is enabled. The bar does so
    // when its window is set up and then four times a second.
    void CommandEnable();

    // A command of a child control (a tab strip's selection) that the
    // bar does not handle itself goes on to the frame the bar belongs to.
    LRESULT EvCommand(UINT id, HWND hWndCtl, UINT notifyCode) override;

protected:
    QWidget* CreateWidget(QWidget* parentWidget) override;
    QWidget* GetClientAreaWidget() const override;
    void SetupWindow() override;
    void PlaceGadgetWidget(TGadget& gadget, int index) override;
    // Makes the bar `height` pixels high in its frame.
    void SetBarHeight(int height);

private:
    THintMode HintMode = PressHints;
    QWidget* Content = nullptr;
};

} // namespace OWL
