#pragma once

// File steps of making a new database that need no application object.

#include <string>

namespace calyra {

// The first "<folder>/<name>.<kind><n>.fdb" (n = 1, 2, ...) that does not
// exist, for setting the database file `path` aside: kind "old" for a file
// a new database replaces, "copy" for the original of an upgraded one.
std::string SetAsideName(const std::string& path, const char* kind = "old");
// Copies the file `path` to its set-aside name (never overwriting) and,
// when that worked, deletes it, holding it against every engine meanwhile.
// False with the file unchanged otherwise, and while any program has it
// attached.
bool SetAsideDatabaseFile(const std::string& path);
// Renames the file `path` to its set-aside name of `kind` (never over
// another file); that name, or empty when it could not be renamed.
std::string RenameDatabaseFileAside(const std::string& path, const char* kind = "old");
// Gives the database file `path` a second name, the first free set-aside
// name of `kind`, while it keeps its own (a hard link, never over another
// file): a file that a new one then replaces under `path` is kept under the
// second name, and at no moment is there no file under `path`. The second
// name, or empty when none could be given.
std::string LinkDatabaseFileAside(const std::string& path, const char* kind);

// The name a new database file is made under, beside `path`: it is renamed
// to `path` only once it is complete, so an interrupted creation never
// leaves a half-made file under the database's own name.
std::string DatabaseCreationName(const std::string& path);

// True when the file `path` begins with a database header page of the
// engine; false for a file that cannot be a database at all.
bool LooksLikeDatabaseFile(const std::string& path);

// The file a new database is made in, from the path the user entered: a
// path whose last name has an extension names the file, which always takes
// the extension ".fdb" ("/data/Clinic.GDB" gives "/data/Clinic.fdb", and
// "/data/Clinic.FDB" stays as typed: it is another file than "Clinic.fdb"); any
// other path names the folder that receives "CALYRA.FDB" ("/data/DB" and
// "/data/DB/" give "/data/DB/CALYRA.FDB").
std::string NewDatabaseFile(const std::string& entered);

// The folder of an old flat-file patient database, from the path the user
// entered: a path ending in '/' or naming an existing folder is the folder
// itself; otherwise a last name with an extension (the patients file
// "PATIENTS.DB") is dropped, and one without is taken as the folder's own.
std::string OldDatabaseFolder(const std::string& entered);

} // namespace calyra
