#pragma once

// What the tests of the views over one average chewing cycle share: a view
// of the recording that hears the cursor time and the copy requests the
// views send, a window that hears the request to tile the pattern and
// cycle views, and a fixture that checks both ways of asking to tile.

#include "tests/docview/views/ViewTestSupport.h"

#include "platform/owl/DocView.h"
#include "platform/owl/EventHandler.h"
#include "platform/owl/Window.h"

#include <utility>
#include <vector>

namespace chewtest {

// A view of the recording that keeps the cursor times it hears and counts
// the copy requests.
class CursorListener : public OWL::TWindowView {
public:
    explicit CursorListener(OWL::TDocument& doc) : OWL::TWindowView(doc) {}
    static const OWL::TResponseTable<CursorListener> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }
    bool VnTime(LPARAM item);
    bool VnCopy(LPARAM);
    std::vector<double> Times;
    int Copies = 0;
};

// A window among the MDI children that hears the request to tile the
// pattern and cycle views: the sender and the recording of each.
class TileListener : public OWL::TWindow {
public:
    explicit TileListener(OWL::TWindow* parent) : OWL::TWindow(parent, "tile listener") {}
    static const OWL::TResponseTable<TileListener> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }
    LRESULT EvTile(WPARAM sender, LPARAM root);
    std::vector<std::pair<HWND, OWL::TDocument*>> Requests;
};

class CursorTimeViewTest : public viewtest::ViewTest {
protected:
    // A left-button press and release at a client pixel.
    static void Click(OWL::TWindow& view, int x, int y = 300);
    // F4 in the view, then its tile command, each ask every MDI child to
    // tile, naming the view and the recording.
    void ExpectTileRequests(OWL::TWindow& view, OWL::TDocument* recording);
};

} // namespace chewtest
