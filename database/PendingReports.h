#pragma once

// Report requests still waiting for their report (REPORT_REQUEST rows with
// STATUS 0) of one patient's traces or of one trace. Such a request goes
// with its trace, and its report is then never received: the questions
// before a patient or a trace is deleted say so.

#include "platform/ibpp/ibpp.h"
#include "shared/Export.h"

#include <string>

namespace clyrdb {

// The count; 0 when there are none or they cannot be counted.
CLY_EXPORT int PendingRequestsOfPatient(const IBPP::Database& db, int patnum);
CLY_EXPORT int PendingRequestsOfTrace(const IBPP::Database& db, int traceNumber);

// The question before a pending request alone is deleted.
CLY_EXPORT extern const char* const DeletePendingRequestPrompt;

// What a delete question adds for `count` pending requests of "this
// <whose>" (patient, trace): a blank line and the sentence; empty when
// `count` is 0.
CLY_EXPORT std::string PendingReportsNote(int count, const char* whose);

} // namespace clyrdb
