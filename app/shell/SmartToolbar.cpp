/*
 * Inserts a control bar into a harbour and takes it out again, carrying its side and rectangle
 * over from one insertion to the next. The first insertion stores the rectangle the harbour gave
 * the bar, and later hide messages refresh side and rectangle through WindowProc. The next
 * insertion starts from those values.
 */
#include "app/shell/SmartToolbar.h"

#include "platform/owl/Gadgets.h"
#include "platform/owl/Harbor.h"

using namespace OWL;

const TResponseTable<TSmartToolbar> TSmartToolbar::ResponseTable{{&TDockableControlBar::ResponseTable}, {}};

TSmartToolbar::TSmartToolbar(TWindow* parent, bool dockedToolbars, TAbsLocation location, TRelPosition relPos,
                             TWindow* relTo)
    : TDockableControlBar(parent, new TGadgetWindowFont(10, false, false)), Location(location), RelPosition(relPos),
      RelTo(relTo), DockedToolbars(dockedToolbars) {}

void TSmartToolbar::InsertInHarbor(THarbor& harbor) {
    Harbor = &harbor;
    harbor.Insert(*this, Location, Remembered.TopLeft(), RelPosition, RelTo);
    harbor.Move(*this, Location, Remembered.TopLeft());
    if (FirstPlacement) {
        FirstPlacement = false;
        Remembered = harbor.GetBarRect(*this);
    }
    TileGadgets();
}

void TSmartToolbar::RemoveFromHarbor() {
    if (Harbor) {
        Harbor->Remove(*this);
    }
}

void TSmartToolbar::RememberPlacement() {
    if (!Harbor) {
        return;
    }
    const TAbsLocation location = Harbor->GetLocation(*this);
    // A bar the harbour reports at no side is stored as top, so the next insertion still names a
    // side.
    Location = location == alNone ? alTop : location;
    Remembered = Harbor->GetBarRect(*this);
}

LRESULT TSmartToolbar::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_SHOWWINDOW && wParam == 0) {
        RememberPlacement();
    }
    return TDockableControlBar::WindowProc(msg, wParam, lParam);
}
