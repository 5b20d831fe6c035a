// TEMPORARY: empty analysis commands of the JVA sweep view, so that the
// library links until the real commands replace this file completely.

#include "views/jva/JVASweepView.h"

void TJVASweepView::CmMeasureNoise() {}
void TJVASweepView::CmAutoMeasureNoise() {}
void TJVASweepView::AutoMeasureNoise() {}
void TJVASweepView::CmFindVibration() {}
void TJVASweepView::CmMarkSimilarVibrations() {}
bool TJVASweepView::FindSimilarVibration(TDataMarker*, unsigned& position, int) {
    position = 0;
    return false;
}
void TJVASweepView::CmEditROMDeflection() {}
void TJVASweepView::CmWaveletTransform() {}
void TJVASweepView::TaperMask(const TDataMask&, const TDataMarker&, float*) {}
