#pragma once

// Copies the per-kind summary rows of one analysis (EMG, EGN, XY, JVA,
// mastication, RMS) and the detail rows that hang from them. Internal to
// CLYRDB; used by the trace import.

#include "database/ImportCopy.h"

#include <cstdint>
#include <map>
#include <string>

namespace clyrdb {

// Source ANALYSISNUM to destination ANALYSISNUM of the analyses of the trace
// being imported, those copied and those found already there.
using AnalysisMap = std::map<int32_t, int32_t>;

// Whether an analysis type has a summary copy; the kinds are told apart by
// the beginning of the type text.
bool HasSummaryKind(const std::string& analysisType);

// Whether an analysis type is copied before the others: mastication, which
// the RMS summaries refer to.
bool IsMasticationKind(const std::string& analysisType);

// Copies the summary of source analysis `from` under the new analysis
// `to` in the destination transaction. False, with nothing written, when the
// source has no summary row for it, the type has no summary copy, or an RMS
// summary's mastication summary is not in the destination (through
// `analyses`); a
// database error throws and leaves the rows already written to the caller's
// rollback.
bool ImportSummaryRows(const ImportSides& sides, const std::string& analysisType, int32_t from,
                       int32_t to, const AnalysisMap& analyses);

} // namespace clyrdb
