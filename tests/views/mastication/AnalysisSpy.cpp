/*
 * Routes three analysis notifications through a response table to handlers that append the cycle
 * pointed at to a list, or count the change, so a test can check what was sent.
 */
#include "tests/views/mastication/AnalysisSpy.h"

#include "views/mastication/analysis/EMGMasticationDocument.h"
#include "views/mastication/analysis/MasticationDocument.h"

namespace chewtest {

// The jaw's analysis and the muscles' send the same notifications.
static_assert(TMasticationDocument::kCurrentCycleChanged == TEMGMasticationDocument::kCurrentCycleChanged);
static_assert(TMasticationDocument::kCycleToggled == TEMGMasticationDocument::kCycleToggled);
static_assert(TMasticationDocument::kAnalysisChanged == TEMGMasticationDocument::kAnalysisChanged);

// The table names only the jaw analysis's constants; the asserts above let it serve the muscles'
// too.
const OWL::TResponseTable<AnalysisSpy> AnalysisSpy::ResponseTable{
    {},
    {OWL::OnViewNotify(TMasticationDocument::kCurrentCycleChanged, &AnalysisSpy::CurrentSet),
     OWL::OnViewNotify(TMasticationDocument::kCycleToggled, &AnalysisSpy::Toggled),
     OWL::OnViewNotify(TMasticationDocument::kAnalysisChanged, &AnalysisSpy::Changed)}};

bool AnalysisSpy::CurrentSet(LPARAM item) {
    // The cast is unchecked, so the sender must pass a TCycle's address; the copy outlives the
    // notification.
    CurrentCycles.push_back(*reinterpret_cast<const TCycle*>(item));
    return true;
}

bool AnalysisSpy::Toggled(LPARAM item) {
    ToggledCycles.push_back(*reinterpret_cast<const TCycle*>(item));
    return true;
}

bool AnalysisSpy::Changed(LPARAM) {
    ++Changes;
    return true;
}

} // namespace chewtest
