#pragma once

// File steps of making a new database that need no application object.

#include <string>

namespace calyra {

// The first "<folder>/<name>.<kind><n>.fdb" (n = 1, 2, ...) that does not
// exist, for setting the database file `path` aside: kind "old" for a file
// a new database replaces, "copy" for the original of an upgraded one.
std::string SetAsideName(const std::string& path, const char* kind = "old");
// Copies the file `path` to its set-aside name (never overwriting) and,
// when that worked, deletes it. False with the file unchanged otherwise.
bool SetAsideDatabaseFile(const std::string& path);
// Renames the file `path` to its set-aside name of `kind` (never over
// another file); that name, or empty when it could not be renamed.
std::string RenameDatabaseFileAside(const std::string& path, const char* kind = "old");

// The name a new database file is made under, beside `path`: it is renamed
// to `path` only once it is complete, so an interrupted creation never
// leaves a half-made file under the database's own name.
std::string DatabaseCreationName(const std::string& path);

// True when the file `path` begins with a database header page of the
// engine; false for a file that cannot be a database at all.
bool LooksLikeDatabaseFile(const std::string& path);

} // namespace calyra
