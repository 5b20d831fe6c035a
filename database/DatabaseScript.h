#pragma once

// The SQL script that creates the tables, generators, triggers and
// procedures of a new patient database (schema 3.2 once the version row is
// stamped). It holds no CREATE DATABASE statement: the creator puts one in
// front. It runs unchanged in Firebird's isql and statement by statement
// through the client library (SET TERM only around procedure and trigger
// bodies).

#include "shared/Export.h"

#include <string>

// Full path of the installed script, "create_database.sql" in the folder of
// this library.
CLY_EXPORT std::string DatabaseScriptPath();
