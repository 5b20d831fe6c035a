#pragma once

// File steps of making a new database that need no application object.

#include <string>

namespace calyra {

// The first "<folder>/<name>.old<n>.fdb" (n = 1, 2, ...) that does not
// exist, for setting the database file `path` aside.
std::string SetAsideName(const std::string& path);
// Copies the file `path` to its set-aside name (never overwriting) and,
// when that worked, deletes it. False with the file unchanged otherwise.
bool SetAsideDatabaseFile(const std::string& path);

} // namespace calyra
