// Fallback definitions of the cycle detection, pattern and storage members
// of TMasticationDocument, declared weak: the library's real definitions
// (CycleDetection.cpp, ChewingPattern.cpp, MasticationStorage.cpp) replace
// them at link time wherever they are built into the library. Without them
// the document finds no cycles, computes nothing and stores nothing.

#include "views/mastication/analysis/MasticationDocument.h"

#define CLY_FALLBACK __attribute__((weak))

CLY_FALLBACK short TMasticationDocument::DetectCycles() {
    ClearClasses();
    CycleList.clear();
    return 0;
}

CLY_FALLBACK void TMasticationDocument::SetCycleEnds() {}

CLY_FALLBACK void TMasticationDocument::ProcessCycles() {}

CLY_FALLBACK void TMasticationDocument::CalculatePositions(bool, const std::vector<TCycle>*) {}

CLY_FALLBACK void TMasticationDocument::CalculateTimes(bool, const std::vector<TCycle>*) {}

CLY_FALLBACK void TMasticationDocument::CalculateLateralWidths(bool, const std::vector<TCycle>*) {}

CLY_FALLBACK bool TMasticationDocument::Commit(bool) {
    return false;
}

CLY_FALLBACK bool TMasticationDocument::Open(int, const char*) {
    return false;
}

CLY_FALLBACK bool TMasticationDocument::Revert(bool clear) {
    return TSummaryDocument::Revert(clear);
}
