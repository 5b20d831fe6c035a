/*
 * Splits key presses between a slider and its parent window: keys in the slider's own range get
 * default processing, the rest go to the parent.
 */
#include "docview/KeyForwardingSlider.h"

#include "platform/win/WinMessages.h"

namespace {

// The slider's own keys: Page Up (33) to the down arrow (40).
constexpr WPARAM kFirstSliderKey = 33;
constexpr WPARAM kLastSliderKey = 40;

} // namespace

const OWL::TResponseTable<TKeyForwardingSlider> TKeyForwardingSlider::ResponseTable{
    {&OWL::THSlider::ResponseTable},
    {OWL::OnMessage(WM_KEYDOWN, &TKeyForwardingSlider::EvSliderKeyDown)}};

TKeyForwardingSlider::TKeyForwardingSlider(OWL::TWindow* parent, int id, int x, int y, int w, int h)
    : OWL::THSlider(parent, id, x, y, w, h) {}

LRESULT TKeyForwardingSlider::EvSliderKeyDown(WPARAM key, LPARAM flags) {
    OWL::TWindow* parent = GetParentO();
    // Esc (27) lies below the range and goes on; without a live parent window the slider handles
    // every key itself.
    if ((key >= kFirstSliderKey && key <= kLastSliderKey) || !parent || !parent->IsWindow()) {
        return DefaultProcessing();
    }
    return parent->SendMessage(WM_KEYDOWN, key, flags);
}
