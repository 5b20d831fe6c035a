#pragma once

// The answers of the query server for practice-management software: lists
// of patients, traces and summaries and the narrative of a summary, read
// from the patient database; and, only when the user allows it, the
// commands that open a trace or a summary, close the current trace or copy
// a view to the clipboard.

#include "app/patients/QueryRecord.h"

#include <string>

class FirebirdDatabase;

namespace calyra::query {

inline constexpr const char* kAnswerOk = "OK";
inline constexpr const char* kAnswerNotFound = "Not found";
inline constexpr const char* kAnswerInvalid = "Invalid query";
// A command that would change what the program shows, refused because the
// user has not allowed the practice software to control the program.
inline constexpr const char* kAnswerNotAllowed = "Not allowed";

// The program's side of the commands (kinds 5 to 8). Each returns whether
// it was done; the query server calls them only when they are allowed.
class QueryControl {
public:
    virtual ~QueryControl() = default;
    virtual bool OpenTrace(int traceNumber) = 0;
    virtual bool OpenSummary(int summaryNumber) = 0;
    virtual bool CloseTrace() = 0;
    virtual bool CopyView(int viewIndex, int width, int height) = 0;
};

// Where the user allows the practice software to control the program: the
// DWORD "AllowControl" under the program key's "\Query" (per user), 0 or
// missing = answers only.
bool QueryControlAllowedSetting();

// The answer to `record`. `control` is null when commands are not allowed.
// Every value from the record reaches the database as a bound parameter.
std::string AnswerQuery(FirebirdDatabase& database, const QueryRecord& record, QueryControl* control);

} // namespace calyra::query
