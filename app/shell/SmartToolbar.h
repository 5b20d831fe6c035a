#pragma once

// TSmartToolbar: a dockable bar of the main frame that remembers where it
// was docked, so that a bar taken out of the frame's harbour and inserted
// again comes back at the same side and place. The mode toolbars are
// smart toolbars; the harbour holds them when toolbars are docked.
//
//   auto* bar = new TSmartToolbar(frame, true, OWL::alTop, OWL::rpNone, nullptr);
//   bar->Insert(*new TClyButtonGadget(24332, 534, 24332));
//   bar->InsertInHarbor(*app.Harbor);   // later: bar->RemoveFromHarbor();

#include "platform/owl/ControlBar.h"
#include "platform/owl/DecoratedFrame.h"

namespace OWL {
class THarbor;
}

class TSmartToolbar : public OWL::TDockableControlBar {
public:
    // `dockedToolbars` is the application's setting, kept for the bar's
    // owner; `location`, `relPos` and `relTo` say where the harbour puts
    // the bar the first time.
    TSmartToolbar(OWL::TWindow* parent, bool dockedToolbars, OWL::TAbsLocation location,
                  OWL::TRelPosition relPos, OWL::TWindow* relTo);

    static const OWL::TResponseTable<TSmartToolbar> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    // Docks the bar at its remembered side and place (the first time at
    // the start of its location, beside `relTo` when given).
    void InsertInHarbor(OWL::THarbor& harbor);
    // Takes the bar out of its harbour; the bar stays for the next insertion.
    void RemoveFromHarbor();
    // The bar this one goes beside (a bar built again replaces the old one).
    void SetRelTo(OWL::TWindow* relTo) { RelTo = relTo; }

    // A bar being hidden first remembers where it is.
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    bool IsDockedToolbars() const { return DockedToolbars; }
    OWL::TAbsLocation GetLocation() const { return Location; }
    const OWL::TRect& GetRememberedRect() const { return Remembered; }
    bool IsFirstPlacement() const { return FirstPlacement; }

private:
    void RememberPlacement();

    OWL::TRect Remembered;
    bool FirstPlacement = true;
    OWL::TAbsLocation Location;
    OWL::TRelPosition RelPosition;
    OWL::TWindow* RelTo;
    bool DockedToolbars;
    OWL::THarbor* Harbor = nullptr;
};
