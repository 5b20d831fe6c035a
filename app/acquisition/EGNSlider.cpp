/*
 * Divides key presses between the slider and a second window: codes 33 to 40 get the slider's
 * default processing, others are sent on, and the receiver's result becomes the result of the
 * message.
 */
#include "app/acquisition/EGNSlider.h"

namespace {

// Page Up, Page Down, End, Home and the four arrows.
constexpr WPARAM kFirstSliderKey = 33;
constexpr WPARAM kLastSliderKey = 40;

} // namespace

const OWL::TResponseTable<TEGNSlider> TEGNSlider::ResponseTable{
    {&OWL::THSlider::ResponseTable}, {OWL::OnMessage(WM_KEYDOWN, &TEGNSlider::EvSliderKeyDown)}};

TEGNSlider::TEGNSlider(OWL::TWindow* parent, OWL::TWindow* keyReceiver, int id, int x, int y, int w,
                       int h, OWL::TModule* module)
    : OWL::THSlider(parent, id, x, y, w, h, module), KeyReceiver(keyReceiver) {}

LRESULT TEGNSlider::EvSliderKeyDown(WPARAM key, LPARAM flags) {
    // Without a receiver, or once its window is gone, the slider handles every key itself.
    if ((key >= kFirstSliderKey && key <= kLastSliderKey) || !KeyReceiver ||
        !KeyReceiver->IsWindow()) {
        return DefaultProcessing();
    }
    return KeyReceiver->SendMessage(WM_KEYDOWN, key, flags);
}
