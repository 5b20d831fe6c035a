#pragma once

// The preset bar of the record mode: one button per enabled preset, in
// preset order, laid out left to right and wrapped into further rows when
// the bar is too narrow. Pointing at a button shows its preset's
// description in the status bar; clicking it asks the main window to
// record with that preset (message 0x8002, wParam the preset's command id,
// lParam the preset).

#include "platform/owl/ControlBar.h"

#include <memory>
#include <vector>

class TClyButton;
class TPreset;

class TPresetButton : public OWL::TControlGadget {
public:
    // `control` is a child window of the bar; the preset is not owned.
    TPresetButton(TClyButton& control, TPreset* preset);

    TPreset* GetPreset() const { return Preset; }
    TClyButton& GetButton() const;
    void MouseEnter(UINT modKeys, const OWL::TPoint& point) override;

private:
    TPreset* Preset;
};

class TPresetBar : public OWL::TDockableControlBar {
public:
    static constexpr int MaxButtons = 30;

    // A bar on `parent` that reports clicks to `target`; its buttons use
    // bold Arial of `fontHeight` pixels.
    TPresetBar(OWL::TWindow* parent, OWL::TWindow* target, int fontHeight);

    static const OWL::TResponseTable<TPresetBar> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    // Adds a button at the end; ignored when null or when the bar is full.
    void AddButton(TPresetButton* button);
    const std::vector<TPresetButton*>& GetButtons() const { return Buttons; }
    OWL::TFont& GetButtonFont() const { return *ButtonFont; }

    // A button was clicked: posts 0x8002 for its preset to the target.
    LRESULT EvButtonClicked(WPARAM id, LPARAM);

    void LayoutGadgets(OWL::TSize& desiredSize) override;
    OWL::TRect TileGadgets() override;

protected:
    void SetupWindow() override;

private:
    // Places the gadgets in rows no wider than `width`; the bounds of each
    // gadget in order, and the size they need.
    std::vector<OWL::TRect> FlowGadgets(int width, OWL::TSize& needed) const;

    std::unique_ptr<OWL::TFont> ButtonFont;
    std::vector<TPresetButton*> Buttons;
    OWL::TWindow* Target;
};
