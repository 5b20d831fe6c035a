#pragma once

// Gadget windows: TGadgetWindow (a row of gadgets it owns, in one font),
// TMessageBar (a gadget window with a message field that takes the rest of
// the width and shows menu hints) and TStatusBar (the frame's status bar).
// They show as a QStatusBar; a decorated frame puts it at its bottom.
//
//   auto* bar = new OWL::TStatusBar(frame, OWL::TGadget::Recessed, 0, new OWL::TGadgetWindowFont(10));
//   bar->Insert(*new OWL::TTextGadget(80, OWL::TGadget::Recessed, OWL::TTextGadget::Left, 8, " "),
//               OWL::TGadgetWindow::Before);

#include "platform/owl/Gadgets.h"
#include "platform/owl/Window.h"
#include "shared/Export.h"

#include <memory>
#include <vector>

namespace OWL {

// The id of a message bar's message field.
constexpr int IDG_MESSAGE = 0;

class CLY_EXPORT TGadgetWindow : public TWindow {
public:
    enum TPlacement { Before, After };

    // Takes ownership of `font` (the default gadget font when null).
    TGadgetWindow(TWindow* parent = nullptr, TFont* font = nullptr, TModule* module = nullptr);
    ~TGadgetWindow() override;

    // Takes ownership of `gadget` and puts it before or after `sibling`;
    // without a sibling, at the start (Before) or the end (After).
    virtual void Insert(TGadget& gadget, TPlacement placement = After, TGadget* sibling = nullptr);
    // Takes the gadget out (the caller owns it again); null when it is not here.
    TGadget* Remove(TGadget& gadget);
    TGadget* GadgetWithId(int id) const;
    // The gadgets from left to right.
    const std::vector<TGadget*>& GetGadgets() const { return Gadgets; }
    TFont& GetFont() const { return *Font; }
    // The average character width of the font, in pixels.
    int GetFontAverageCharWidth() const;

protected:
    QWidget* CreateWidget(QWidget* parentWidget) override;
    bool UsesBackBuffer() const override { return false; }
    void SetupWindow() override;
    void CleanupWindow() override;
    // Shows a gadget's widget at its place among the others.
    virtual void PlaceGadgetWidget(TGadget& gadget, int index);

private:
    void MakeGadgetWidget(TGadget& gadget, int index);
    void ForgetGadgetWidgets();

    std::vector<TGadget*> Gadgets;
    std::unique_ptr<TFont> Font;
};

class CLY_EXPORT TMessageBar : public TGadgetWindow {
public:
    TMessageBar(TWindow* parent = nullptr, TFont* font = nullptr, TModule* module = nullptr);

    // The message shown in the message field.
    virtual void SetText(const char* text);
    const char* GetText() const;
    // A hint (a menu item's help text) shown instead of the message; null
    // brings the message back.
    virtual void SetHintText(const char* text);

protected:
    QWidget* CreateWidget(QWidget* parentWidget) override;
    void PlaceGadgetWidget(TGadget& gadget, int index) override;
    TTextGadget* MessageGadget() const;

private:
    std::string Message;
    bool ShowingHint = false;
};

class CLY_EXPORT TStatusBar : public TMessageBar {
public:
    // The keyboard mode indicators (caps lock, num lock, ...) are not
    // offered: the program shows none, so `modeIndicators` must be 0.
    explicit TStatusBar(TWindow* parent = nullptr, TGadget::TBorderStyle borderStyle = TGadget::Recessed,
                        UINT modeIndicators = 0, TFont* font = nullptr, TModule* module = nullptr);

    TGadget::TBorderStyle GetBorderStyle() const { return BorderStyle; }

private:
    TGadget::TBorderStyle BorderStyle;
};

} // namespace OWL
