/*
 * Works out the dialog's position one axis at a time: over a parent 800 wide at left 100, a dialog
 * 300 wide lands at 100 + 250 = 350. Without a parent window it stays put.
 */
#include "app/shell/DialogPlacement.h"

using namespace OWL;

void CentreOverParent(TWindow& dialog) {
    TWindow* parent = dialog.GetParentO();
    if (!parent || !parent->IsWindow()) {
        return;
    }
    const TRect outer = parent->GetWindowRect();
    const TRect box = dialog.GetWindowRect();
    int left = outer.left;
    int top = outer.top;
    if (outer.Width() > box.Width()) {
        left += (outer.Width() - box.Width()) / 2;
    }
    if (outer.Height() > box.Height()) {
        top += (outer.Height() - box.Height()) / 2;
    }
    dialog.MoveWindow(left, top, box.Width(), box.Height(), false);
}
