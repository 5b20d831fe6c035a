#include "docview/JawSweepCompanions.h"

// Defined here so that the interface's type information lives in one
// library and a cast to it works across the view libraries.
TJawSweepCompanions::~TJawSweepCompanions() = default;
