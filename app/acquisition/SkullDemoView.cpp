#include "app/acquisition/SkullDemoView.h"

#include "model3d/Vec.h"
#include "views/egn/SkullDocument.h"
#include "views/egn/SkullScene.h"

#include <cmath>

const OWL::TResponseTable<TSkull_Demo_View> TSkull_Demo_View::ResponseTable{
    {&T3D_Skull_View::ResponseTable}, {}};

TSkull_Demo_View::TSkull_Demo_View(T3D_Skull_Document& doc, OWL::TWindow* parent)
    : T3D_Skull_View(doc, parent) {}

TSkull_Demo_View::~TSkull_Demo_View() = default;

void TSkull_Demo_View::SetOrigin(double vertical, double antPost, double lateral) {
    Origin = {vertical, antPost, lateral};
    MaxOpening = {};
    GetSkullDocument().MaxOpenPosition = Vec(0.0, 0.0, 0.0);
}

void TSkull_Demo_View::Animate(double vertical, double antPost, double lateral) {
    const double v = vertical - Origin[0];
    const double a = antPost - Origin[1];
    const double l = lateral - Origin[2];
    if (std::fabs(v) > MaxOpening[0]) {
        MaxOpening = {std::fabs(v), std::fabs(a), l};
        GetSkullDocument().MaxOpenPosition = Vec(l, std::fabs(v), std::fabs(a));
    }
    // The jaw drops as the vertical reading grows and moves back as the
    // antero-posterior one grows; a zero rotation lets the scene open the
    // jaw from the displacement.
    Vec position(l, -v, -a);
    Vec rotation(0.0, 0.0, 0.0);
    GetSkullScene().Animate(position, rotation);
    Invalidate(false);
}
