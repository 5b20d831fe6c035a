#pragma once

// TSkull_Demo_View: the skull view of the live skull demonstration. The
// jaw tracker's three position channels, in millimetres, move the mandible
// of the skull as they come in: each reading less the rest position taken
// when the tracker was zeroed becomes the jaw's displacement, and the
// largest vertical opening seen so far is kept as the document's
// maximum-opening position, by which the scene scales its opening
// rotation.

#include "views/egn/SkullView.h"

#include <array>

class TSkull_Demo_View : public T3D_Skull_View {
public:
    TSkull_Demo_View(T3D_Skull_Document& doc, OWL::TWindow* parent = nullptr);
    ~TSkull_Demo_View() override;

    static const OWL::TResponseTable<TSkull_Demo_View> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    // "DEMO View".
    static const char* StaticName() { return "DEMO View"; }
    const char* GetViewName() override { return StaticName(); }

    // The rest position (vertical, antero-posterior, lateral, mm); the
    // largest opening starts again from it.
    void SetOrigin(double vertical, double antPost, double lateral);
    // A live position (mm): the jaw moves to it, relative to the rest
    // position, and the view repaints.
    void Animate(double vertical, double antPost, double lateral);

    // Vertical, antero-posterior and lateral values.
    const std::array<double, 3>& GetOrigin() const { return Origin; }
    // The largest vertical displacement seen, and the antero-posterior and
    // lateral displacements at that moment.
    const std::array<double, 3>& GetMaxOpening() const { return MaxOpening; }

private:
    std::array<double, 3> MaxOpening{};
    std::array<double, 3> Origin{};
};
