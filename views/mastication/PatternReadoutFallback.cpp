// A weak fallback of the pattern's position readout, so that the views of
// this library link in a build without the pattern computation: the
// library's real definition (with the average chewing pattern code)
// replaces it at link time. Without it every position reads 0.

#include "views/mastication/analysis/MasticationDocument.h"

__attribute__((weak)) void TMasticationDocument::GetACPMeasurements(double, double& vertical, double& antPost,
                                                                    double& lateral) const {
    vertical = 0.0;
    antPost = 0.0;
    lateral = 0.0;
}
