#include "views/egn/EGNSweepView.h"
void TEGNSweepView::SetEMGScale() {}
void TEGNSweepView::AnimateSkull(unsigned) {}
void TEGNSweepView::CmSkull() {}
