// The golden triangle of the X-Y graph: the graph owns it, displays it
// after its data and hands it the mouse while the user drags it. Client
// points (y downward) become the graph's logical points as (x, height - y).

#include "views/egn/GoldenTriangle.h"
#include "views/egn/XYGraph.h"

namespace {

const OWL::TColor kTriangleGold(255, 205, 0);

} // namespace

void TXYGraph::ShowGoldenTriangle(bool show, OWL::TPoint corner, int width) {
    Triangle.reset();
    if (show) {
        Triangle = std::make_unique<GoldenTriangle>(corner.x, corner.y, width, kTriangleGold);
    }
}

OWL::TPoint TXYGraph::GoldenTrianglePosition() const {
    return Triangle ? Triangle->Position() : OWL::TPoint(0, 0);
}

bool TXYGraph::HitGoldenTriangle(const OWL::TPoint& client) {
    return Triangle && Triangle->HitTest(client.x, GraphHeight - client.y);
}

void TXYGraph::DragGoldenTriangle(const OWL::TPoint& client) {
    if (!Triangle || !CursorDC) {
        return;
    }
    Triangle->MoveTo(*CursorDC, OWL::TPoint(client.x, GraphHeight - client.y));
    Triangle->Display(*CursorDC);
}
