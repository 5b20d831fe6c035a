#pragma once

// TDecoratedMDIFrame: an MDI frame with decorations around its client: a
// status bar at the bottom and fixed tool bars at the top (Insert), and a
// harbour (Harbor.h) where the user may dock tool bars on any side. With
// menu-selection tracking on, the status bar's message field shows the
// hint (GetHintText, htStatus) of the menu item under the mouse, and its
// message again once the menu closes.
//
//   auto* frame = new OWL::TDecoratedMDIFrame("Calyra", 50, new OWL::TMDIClient, true, module);
//   frame->Insert(*new OWL::TStatusBar(frame), OWL::TDecoratedMDIFrame::Bottom);

#include "platform/owl/Frame.h"
#include "shared/Export.h"

#include <map>

class QMainWindow;

namespace OWL {

class TMessageBar;

// Sides of a frame.
enum TAbsLocation { alNone = 0, alTop = 1, alBottom = 2, alLeft = 3, alRight = 4 };
// Where a docked bar goes beside another one.
enum TRelPosition { rpNone, rpAbove, rpBelow, rpRightOf, rpLeftOf };

class CLY_EXPORT TDecoratedMDIFrame : public TMDIFrame {
public:
    enum TLocation { None = alNone, Top = alTop, Bottom = alBottom, Left = alLeft, Right = alRight };

    TDecoratedMDIFrame(const char* title, TResId menuResId, TMDIClient* client = nullptr,
                       bool trackMenuSelection = false, TModule* module = nullptr);

    // Puts `decoration` (made with this frame as parent, or adopted) at a
    // side: a status bar at the bottom, a tool bar at the given side, fixed.
    // Any other window (a label, a slider) fills a row of its own along
    // the side, as high as it was made (as wide, on the left or right),
    // nearer the client than the decorations inserted before it; the row
    // goes when the window is destroyed.
    void Insert(TWindow& decoration, TLocation location = Top);
    // The first message bar among the decorations (null when none).
    TMessageBar* GetMessageBar() const;
    bool IsTrackingMenuSelection() const { return TrackMenuSelection; }

    void EvMenuSelect(UINT menuItemId, UINT flags, HMENU hMenu) override;

protected:
    friend class THarbor;
    void ChildWidgetCreated(TWindow* child) override;
    void ChildRemoved(TWindow* child) override;
    // Places a decoration's widget at `location`; `movable` lets the user
    // drag it to another side (the harbour's tool bars).
    bool Dock(TWindow& window, TAbsLocation location, bool movable);

private:
    struct Placement {
        TAbsLocation Location;
        bool Movable;
    };
    std::map<TWindow*, Placement> Decorations;
    bool TrackMenuSelection;
};

} // namespace OWL
