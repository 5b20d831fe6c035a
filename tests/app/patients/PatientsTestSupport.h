#pragma once

// Scratch folders and registry hives of a test's own, and the message box
// recorder, for the tests of the program's database side.

#include "platform/win/Registry.h"
#include "tests/support/EnvironmentScope.h"
#include "tests/support/RegistryScope.h"
#include "tests/support/ScratchFolder.h"

#include <filesystem>
#include <optional>
#include <string>

namespace patientstest {

using calytest::EnvironmentScope;
using calytest::ScratchFolder;

// Empty user and machine hives in a scratch folder of their own.
class RegistryScope {
private:
    ScratchFolder folder_;
    calytest::RegistryScope hives_{folder_.Path()};
};

// A database of the current schema with its version row 3.2, made once per
// test program; tests work on copies of it.
std::filesystem::path MadeDatabase();

// Runs one statement on the database file `path` through the embedded
// engine, in a transaction of its own.
void RunSql(const std::string& path, const std::string& sql);

// Direct access to values for setting up and checking the hives.
void SetString(HKEY root, const std::string& key, const char* name, const std::string& value);
void SetInteger(HKEY root, const std::string& key, const char* name, int value);
std::optional<std::string> GetString(HKEY root, const std::string& key, const char* name);
std::optional<int> GetInteger(HKEY root, const std::string& key, const char* name);
bool KeyExists(HKEY root, const std::string& key);

// $CALYRA_TEST_OUTPUT/patients/ (created).
std::filesystem::path PatientsOutputFolder();

} // namespace patientstest
