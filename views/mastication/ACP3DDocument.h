#pragma once

// TACP_3D_Document: the average chewing pattern of a mastication analysis
// as a 3D model. The pattern is one closed path: from the mean terminal
// chewing position through every point of the pattern and back to it, one
// polygon of one model object. Model coordinates are millimetres with x
// lateral, y the negated vertical and z the negated anteroposterior
// position.
//
// The document is a child of the analysis it shows and is built once, when
// it is made: it does not follow later changes of the analysis. An analysis
// without a pattern gives a model without objects.

#include "model3d/ModelDocument.h"
#include "model3d/Vec.h"
#include "shared/Export.h"

class TMasticationDocument;

class CLY_EXPORT TACP_3D_Document : public TModelDocument {
public:
    // `parent` is the mastication analysis; anything else gives an empty
    // model.
    explicit TACP_3D_Document(OWL::TDocument* parent);
    ~TACP_3D_Document() override;

    TMasticationDocument* GetAnalysis() const { return Analysis; }
    // (smallest mean lateral, mean terminal vertical, smallest mean
    // anteroposterior) and (largest mean lateral, largest mean vertical,
    // largest mean anteroposterior) of the pattern, in millimetres as the
    // analysis holds them (not negated).
    const Vec& GetMinCorner() const { return MinCorner; }
    const Vec& GetMaxCorner() const { return MaxCorner; }
    // Whether the model holds the pattern's path.
    bool HasPath() const { return GetObjectCount() > 0; }

private:
    void BuildPath();

    TMasticationDocument* Analysis;
    Vec MinCorner;
    Vec MaxCorner;
};
