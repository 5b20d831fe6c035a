// The zoom view's use of the JVA summary: the masked areas it edits and
// draws, and the onset ticks of the first marked vibration in the section.

#include "views/jva/JVAZoomView.h"

void TJVAZoomView::CmMask() {}
void TJVAZoomView::CmMaskToEdge() {}
void TJVAZoomView::CmUnmask() {}
void TJVAZoomView::DrawOnsets(OWL::TDC&) {}
void TJVAZoomView::DrawMasks(OWL::TDC&) {}
void TJVAZoomView::NotifyMasksChanged() {}
