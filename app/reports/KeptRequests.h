#pragma once

// The uploads of report requests kept as pending without the server's
// answer (the whole upload went out, its answer never came): what went up
// is kept, so that the request can be sent again under its own id, which
// the server bills at most once. They live in the user's private settings
// folder ("report-requests/<request id>.upload" with the bytes sent, and
// ".request" with the trace name, the compressed flag, the cost and the
// description), until the request's report is stored or the request is
// deleted.

#include "app/reports/ReportRequest.h"

#include <optional>
#include <string>

namespace calyra::reports {

// A request id as the program makes them: 36 characters, hexadecimal digits
// in the groups 8-4-4-4-12 separated by hyphens.
bool IsRequestId(const std::string& id);

// Keeps a copy of the upload file and the facts of `upload`; false when
// they could not be written (nothing is then kept).
bool KeepUpload(const TRequestUpload& upload);

// The kept upload of `requestId`, its FilePath the kept file; nothing when
// none is kept here (or it is not whole).
std::optional<TRequestUpload> KeptUpload(const std::string& requestId);

// Removes the kept upload of `requestId`, if any.
void ForgetUpload(const std::string& requestId);

} // namespace calyra::reports
