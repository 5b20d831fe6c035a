#pragma once

// T3D_Calibration_Document: the document of the jaw-tracker set-up view.
// It holds no model objects of its own (the calibration scene draws the
// magnet region and the sensor itself); beside its parent document (which
// may be null) it keeps two vectors, both (0, 0, 0) at construction. Its
// properties are those of every model document.

#include "model3d/ModelDocument.h"
#include "model3d/Vec.h"

class T3D_Calibration_Document : public TModelDocument {
public:
    explicit T3D_Calibration_Document(OWL::TDocument* parent);

    const Vec& GetFirstVector() const { return First; }
    const Vec& GetSecondVector() const { return Second; }

private:
    Vec First;
    Vec Second;
};
