#pragma once

// Patients with recorded traces put into a database through the gateway,
// and a fingerprint of what a database holds, for the tests and
// benchmarks that copy a whole database (backup and restore).

#include "database/FirebirdDatabase.h"

#include <string>

namespace dbtest {

// Adds `patients` patients with `tracesEach` recordings each (deterministic
// samples, a different seed per trace). Throws std::runtime_error when the
// gateway refuses one.
void AddPatientsWithTraces(FirebirdDatabase& database, int patients, int tracesEach,
                           unsigned frames = 500);

// "patients <n> traces <n> blobs <hash>": the row counts of PATIENT and
// TRACE and a hash of every trace blob's bytes in trace-number order.
std::string ContentsOf(FirebirdDatabase& database);

} // namespace dbtest
