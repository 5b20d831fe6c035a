/*
 * Shows presets as a wrapping row of buttons and turns a click into a message posted to the target
 * window. AddButton records each button and inserts it as a gadget; SetupWindow then hands out the
 * font and tiles, so buttons should be added before the window is set up. FlowGadgets computes the
 * places for both LayoutGadgets and TileGadgets, which keeps measured and actual layout in
 * agreement. Buttons hold plain pointers to presets, so the bar has to be rebuilt before those
 * presets go away.
 */
#include "app/settings/PresetBar.h"

#include "app/settings/Preset.h"
#include "app/shell/ClyButton.h"
#include "platform/owl/DecoratedFrame.h"

#include <algorithm>

namespace {

// The child id of a frame's status bar.
constexpr int kStatusBarId = 32040;

// Starts at the window itself and climbs the parents to the first decorated MDI frame; null when
// there is none.
OWL::TMessageBar* StatusBarOf(OWL::TWindow* window) {
    for (OWL::TWindow* w = window; w; w = w->GetParentO()) {
        if (auto* frame = dynamic_cast<OWL::TDecoratedMDIFrame*>(w)) {
            return frame->GetMessageBar();
        }
    }
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// TPresetButton

TPresetButton::TPresetButton(TClyButton& control, TPreset* preset)
    : OWL::TControlGadget(control), Preset(preset) {}

TClyButton& TPresetButton::GetButton() const {
    // The constructor accepts only a TClyButton, which is what makes this downcast valid.
    return static_cast<TClyButton&>(*GetControl());
}

void TPresetButton::MouseEnter(UINT, const OWL::TPoint&) {
    auto* bar = dynamic_cast<TPresetBar*>(GetGadgetWindow());
    if (!bar || bar->GetHintMode() != OWL::TDockableControlBar::EnterHints) {
        return;
    }
    if (OWL::TMessageBar* status = StatusBarOf(bar)) {
        // A button without a preset sets an empty text, replacing the hint of the button pointed
        // at before.
        status->SetHintText(Preset ? Preset->GetDescription().c_str() : "");
    }
}

// ---------------------------------------------------------------------------
// TPresetBar

const OWL::TResponseTable<TPresetBar> TPresetBar::ResponseTable{
    {&OWL::TDockableControlBar::ResponseTable},
    {OWL::OnMessage(calyra::kMsgPresetChosen, &TPresetBar::EvButtonClicked)}};

TPresetBar::TPresetBar(OWL::TWindow* parent, OWL::TWindow* target, int fontHeight)
    : OWL::TDockableControlBar(parent),
      ButtonFont(std::make_unique<OWL::TFont>("Arial", fontHeight, 0, 0, 0, FW_BOLD)),
      Target(target) {
    // MouseEnter shows descriptions only in this mode.
    SetHintMode(EnterHints);
}

void TPresetBar::AddButton(TPresetButton* button) {
    if (!button || static_cast<int>(Buttons.size()) >= MaxButtons) {
        return;
    }
    Buttons.push_back(button);
    Insert(*button, After);
}

LRESULT TPresetBar::EvButtonClicked(WPARAM id, LPARAM) {
    for (TPresetButton* button : Buttons) {
        if (static_cast<WPARAM>(button->GetButton().GetId()) == id) {
            if (Target) {
                // Posting returns at once and the target handles the message later, so the preset
                // must still exist by then.
                Target->PostMessage(calyra::kMsgPresetChosen, id,
                                    reinterpret_cast<LPARAM>(button->GetPreset()));
            }
            break;
        }
    }
    return 0;
}

void TPresetBar::SetupWindow() {
    OWL::TDockableControlBar::SetupWindow();
    for (TPresetButton* button : Buttons) {
        // WM_SETFONT does not transfer ownership, so ButtonFont has to live as long as the buttons
        // use it.
        button->GetButton().SendMessage(
            WM_SETFONT, reinterpret_cast<WPARAM>(static_cast<HFONT>(*ButtonFont)), 0);
    }
    TileGadgets();
}

std::vector<OWL::TRect> TPresetBar::FlowGadgets(int width, OWL::TSize& needed) const {
    std::vector<OWL::TRect> places;
    int x = LeftMargin;
    int y = TopMargin;
    int right = 0;
    int bottom = 0;
    for (const OWL::TControlGadget* gadget : GetControlGadgets()) {
        OWL::TSize size;
        gadget->GetDesiredSize(size);
        // A gadget that would end beyond the width starts a new row.
        if (x > LeftMargin && x + size.cx > width) {
            // The first gadget of a row never wraps, so one wider than the bar still gets a place.
            // With left margin 2, spacing 4, width 250 and gadgets 100 wide, two span 2 to 102 and
            // 106 to 206; the third would end at 310 and moves down.
            x = LeftMargin;
            y += size.cy;
        }
        places.emplace_back(x, y, x + size.cx, y + size.cy);
        right = std::max(right, x + size.cx);
        bottom = std::max(bottom, y + size.cy);
        x += size.cx + Spacing;
    }
    needed = OWL::TSize(right + RightMargin, bottom + BottomMargin);
    return places;
}

void TPresetBar::LayoutGadgets(OWL::TSize& desiredSize) {
    FlowGadgets(GetClientRect().Width(), desiredSize);
}

OWL::TRect TPresetBar::TileGadgets() {
    OWL::TSize needed;
    const std::vector<OWL::TRect> places = FlowGadgets(GetClientRect().Width(), needed);
    const std::vector<OWL::TControlGadget*> gadgets = GetControlGadgets();
    OWL::TRect invalid;
    // Both lists follow the order of GetControlGadgets, so index `i` means the same gadget in
    // each.
    for (std::size_t i = 0; i < gadgets.size(); ++i) {
        const OWL::TRect old = gadgets[i]->GetBounds();
        if (places[i] != old) {
            invalid |= places[i];
            if (old.TopLeft() != places[i].TopLeft()) {
                // A gadget that moved also uncovers its former place, which needs repainting.
                invalid |= old;
            }
            gadgets[i]->SetBounds(places[i]);
        }
    }
    SetBarHeight(needed.cy);
    return invalid;
}
