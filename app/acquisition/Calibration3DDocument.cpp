/*
 * Hands the parent to TModelDocument and leaves both vectors at their default construction.
 */
#include "app/acquisition/Calibration3DDocument.h"

T3D_Calibration_Document::T3D_Calibration_Document(OWL::TDocument* parent)
    : TModelDocument(parent) {}
