#pragma once

// The SQL log of the patient list and patient edit forms, switched on by
// the DWORD "log" under the program key's "\Database" (non-zero). The log
// is private to the user (IBO::TIB_SqlLog): it goes to the user's data
// folder, never the current folder, and holds no values or login data.

#include "platform/ibo/IB_SqlLog.h"

#include <memory>
#include <string>

namespace calyra {

// Whether "log" under "\Database" is non-zero; a missing or unreadable
// value counts as 0.
bool SqlLogSwitchOn();

// A log named `fileName` ("patsel.txt", "patedit.txt") that starts with
// `title` ("Patient Select", "Patient Edit") when the switch is on; null
// otherwise. The form hands it to its connection (SqlLog) and the log is
// written when it goes.
std::unique_ptr<IBO::TIB_SqlLog> OpenFormSqlLog(const std::string& fileName,
                                                const std::string& title);

} // namespace calyra
