#pragma once

// The patient list's query: its statement (active patients, or all of them
// with DISPLAY_INACTIVE 1), its ordering items and the columns linked to
// them. The patient list and its printed report share it, so the report
// lists the same rows in the same order as the grid.

#include "platform/ibo/IB_Query.h"

namespace calyra {

// Sets the statement, the seven ordering items (1 "Last Name" ... 7 "User
// Defined"; negative numbers descend) and the ordering links of `query`.
void SetUpPatientListQuery(IBO::TIB_Query& query);

// DISPLAY_INACTIVE as the Show All box gives it: 1 lists inactive patients
// too, 0 only active ones.
void SetShowInactive(IBO::TIB_Query& query, bool showInactive);

} // namespace calyra
