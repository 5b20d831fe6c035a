#pragma once

// Reading one row of "select * from PATIENT" into a PatientRecord: the
// gateway's patient finds and the application's transfer of patients
// between databases read rows the same way.

#include "database/PatientRecord.h"
#include "platform/ibpp/ibpp.h"
#include "shared/Export.h"

#include <memory>

namespace clyrdb {

// The current row of a "select * from PATIENT" statement (columns in table
// order) as a new record; the notes blob is read on `tr` when it is not
// NULL. Client-library failures throw IBPP::Exception.
CLY_EXPORT std::unique_ptr<PatientRecord> ReadPatientRow(IBPP::Statement& st,
                                                         const IBPP::Database& db,
                                                         const IBPP::Transaction& tr);

} // namespace clyrdb
