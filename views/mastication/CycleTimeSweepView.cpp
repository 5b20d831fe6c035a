/*
 * Keeps a line cursor on the time axis of an average chewing cycle and shares its time with the
 * examination's other views. Mouse input goes through MoveCursor to SetCursorTime, which converts
 * pixels to time, shows the readouts and notifies the document tree. VnCursorTime goes the other
 * way, from time to pixels, and does not notify again, so views cannot answer each other
 * endlessly. CycleTime has to be positive before either conversion works.
 */
#include "views/mastication/CycleTimeSweepView.h"

#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "platform/owl/DC.h"
#include "platform/win/WinMessages.h"
#include "views/mastication/MasticationViewModule.h"
#include "views/mastication/SubViews.h"
#include "views/mastication/analysis/DocumentTree.h"

#include <algorithm>
#include <cmath>

using namespace clychwvw;

TCycleTimeSweepView::TCycleTimeSweepView(TDataDocument& trace, OWL::TDocument* analysis,
                                         OWL::TWindow* parent, int graphLeft)
    : TSweepView(trace, parent), Analysis(analysis), GraphLeft(graphLeft) {}

OWL::TDocument* TCycleTimeSweepView::RootDocument() const {
    return RootDocumentOf(Analysis);
}

int TCycleTimeSweepView::AxisWidth() const {
    // ClientRect may still be empty early on; the window's own client rectangle then gives the
    // right edge.
    const int right = ClientRect.right > 0 ? ClientRect.right : GetClientRect().right;
    return right - GraphLeft;
}

int TCycleTimeSweepView::CursorX() const {
    return ZoomCursor ? static_cast<int>(ZoomCursor->GetPosition()) : -1;
}

void TCycleTimeSweepView::Paint(OWL::TDC& dc, bool, OWL::TRect&) {
    if (Parent && Parent->IsIconic())
        return;
    OWL::TRect client = GetClientRect();
    SetupDC(dc, client);
    Show(dc);
}

void TCycleTimeSweepView::PlaceCursor(int x) {
    if (ZoomCursor) {
        MoveZoom(static_cast<unsigned>(x));
    } else if (GetHandle()) {
        // StartDrag comes before the drawing because Draw_Cursor is given DragDC, and EndDrag
        // closes the pair.
        CreateCursor(x);
        StartDrag();
        Draw_Cursor(*DragDC);
        EndDrag();
    } else {
        CreateCursor(x);
    }
}

void TCycleTimeSweepView::TellCursorTime() {
    // Receivers get the address of this view's member, not a copy, and have to read the value
    // during the call.
    if (OWL::TDocument* root = RootDocument())
        NotifyDocumentTree(*root, vnChewCursorTime, reinterpret_cast<LPARAM>(&CursorTime));
}

int TCycleTimeSweepView::CursorOffset(double time, int width) const {
    // Adding 0.5 rounds to the nearest pixel: 250 ms of a 1000 ms cycle on 801 pixels is 200.25,
    // plus 0.5, cut to 200. Callers check CycleTime first, as it is the divisor.
    return static_cast<int>(time * width / CycleTime + 0.5);
}

void TCycleTimeSweepView::SetCursorTime(int x) {
    const int width = AxisWidth();
    // A width below zero would also give std::clamp a lower bound above its upper one, which is
    // undefined.
    if (width <= 0 || CycleTime <= 0.0)
        return;
    const int d = std::clamp(x - GraphLeft, 0, width);
    CursorTime = d * CycleTime / width;
    ShowCursorReadouts(d + GraphLeft);
    TellCursorTime();
}

bool TCycleTimeSweepView::VnCursorTime(LPARAM item) {
    if (!item)
        return true;
    const double time = *reinterpret_cast<const double*>(item);
    // The teller receives its own notification too; the equal time ends it here, before the cursor
    // is moved again.
    if (time == CursorTime)
        return true;
    const int width = AxisWidth();
    if (!std::isfinite(time) || time < 0.0 || CycleTime <= 0.0 || width <= 0)
        return true;
    const int x = CursorOffset(time, width) + GraphLeft;
    PlaceCursor(x);
    CursorTime = time;
    ShowCursorReadouts(x);
    return true;
}

void TCycleTimeSweepView::EvLButtonDown(UINT, const OWL::TPoint& point) {
    bool created = false;
    if (!ZoomCursor && point.x >= GraphLeft) {
        CreateCursor(point.x);
        created = true;
    }
    // A first click left of the axis makes no cursor and so ends here. With a cursor present, such
    // a click is accepted and its time is clamped to 0.
    if (!ZoomCursor || Dragging)
        return;
    // The sweep view's drag, without telling the recording's other sweeps
    // a sample: the time axis here is the average cycle's.
    Dragging = true;
    StartDrag();
    // A negative x would become a huge number in the unsigned cast, so it is raised to 0.
    MoveCursor(static_cast<unsigned>(std::max(0, point.x)));
    SetCursorTime(point.x);
    // A cursor made by this click is not on the screen yet, so it gets its first drawing here.
    if (created && DragDC)
        Draw_Cursor(*DragDC);
}

void TCycleTimeSweepView::EvMouseMove(UINT, const OWL::TPoint& point) {
    if (!Dragging || !ZoomCursor || point.x == LastMouseX)
        return;
    LastMouseX = point.x;
    MoveCursor(static_cast<unsigned>(std::max(0, point.x)));
    SetCursorTime(point.x);
}

void TCycleTimeSweepView::TileViews() {
    OWL::TWindow* frame = Parent;
    OWL::TWindow* client = frame ? frame->GetParentO() : nullptr;
    if (!client)
        return;
    AskToTile(*client, WM_TILEPATTERNVIEWS, GetHandle(), RootDocument());
}
