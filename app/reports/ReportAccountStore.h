#pragma once

// Where the report account's password is kept: a file readable only by the
// user (mode 0600) in the user's private settings folder (mode 0700), the
// folder of the per-user settings. The settings store never holds it.

#include <string>

namespace calyra::reports {

// The user's private settings folder.
std::string ReportSettingsFolder();

// Makes the folder `folder` (and its parents) when missing; true when it is
// a directory of this user that others cannot enter.
bool MakePrivateFolder(const std::string& folder);

// The path of the password file.
std::string ReportPasswordPath();

// The stored password; empty when there is none or the file is not a
// private regular file of this user.
std::string ReadReportPassword();

// Replaces the stored password (an empty one removes the file). False
// when it could not be written privately.
bool WriteReportPassword(const std::string& password);

} // namespace calyra::reports
