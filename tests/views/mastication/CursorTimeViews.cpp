/*
 * Gives the listeners their response tables and handlers, which store what the views under test
 * send so that a test can compare it afterwards. The fixture's helpers drive a view with mouse and
 * key input and check the tile requests that result.
 */
#include "tests/views/mastication/CursorTimeViews.h"

#include "platform/owl/Frame.h"
#include "views/mastication/MasticationViewModule.h"

namespace chewtest {

using namespace clychwvw;

const OWL::TResponseTable<CursorListener> CursorListener::ResponseTable{
    {&OWL::TWindowView::ResponseTable},
    {OWL::OnViewNotify(vnChewCursorTime, &CursorListener::VnTime),
     OWL::OnViewNotify(vnChewCopyAtCursor, &CursorListener::VnCopy)}};

bool CursorListener::VnTime(LPARAM item) {
    // The item is the address of a double; the value is copied, so the list does not depend on the
    // sender's variable.
    Times.push_back(*reinterpret_cast<const double*>(item));
    return true;
}

bool CursorListener::VnCopy(LPARAM) {
    ++Copies;
    return true;
}

const OWL::TResponseTable<TileListener> TileListener::ResponseTable{
    {&OWL::TWindow::ResponseTable}, {OWL::OnMessage(WM_TILEPATTERNVIEWS, &TileListener::EvTile)}};

LRESULT TileListener::EvTile(WPARAM sender, LPARAM root) {
    Requests.emplace_back(reinterpret_cast<HWND>(sender), reinterpret_cast<OWL::TDocument*>(root));
    return 0;
}

void CursorTimeViewTest::Click(OWL::TWindow& view, int x, int y) {
    Mouse(view, QEvent::MouseButtonPress, Qt::LeftButton, x, y);
    Mouse(view, QEvent::MouseButtonRelease, Qt::LeftButton, x, y);
}

// The listener must exist before F4 is pressed, as a child of the client window, to receive the
// request. The count is cumulative: 1 after the key, 2 after the command.
void CursorTimeViewTest::ExpectTileRequests(OWL::TWindow& view, OWL::TDocument* recording) {
    auto* listener = new TileListener(frame_->GetClientWindow());
    ASSERT_TRUE(listener->Create());
    PressKey(view, Qt::Key_F4);
    ASSERT_EQ(listener->Requests.size(), 1u);
    EXPECT_EQ(listener->Requests[0].first, view.GetHandle());
    EXPECT_EQ(listener->Requests[0].second, recording);
    view.SendMessage(WM_COMMAND, CM_ACPSWP_TILE, 0);
    EXPECT_EQ(listener->Requests.size(), 2u);
}

} // namespace chewtest
