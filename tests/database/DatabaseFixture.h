#pragma once

// Fresh patient databases for the gateway tests.
//
// Making a database from the creation script takes a few seconds, so each
// kind is made once per build from the script's current text and kept
// beside the test program; every test works on its own copy of it in a
// private temporary folder. Test processes that start at the same time
// agree through a file lock on who makes a template.
//
// While a test runs, TMPDIR points into its folder, so the temporary files
// the gateway makes can be counted and no other test sees them.

#include "database/FirebirdDatabase.h"
#include "platform/ibpp/ibpp.h"
#include "platform/win/MessageBox.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace dbtest {

inline constexpr const char* User = "SYSDBA";
inline constexpr const char* Password = "masterkey";
inline constexpr const char* Charset = "UTF8";

// A database made by the creation script with the version row 3.2, as the
// program creates one.
std::filesystem::path SchemaTemplate();
// A database with the base tables only: what the script makes, without the
// indices, generators, triggers, report tables and version row that schema
// preparation adds.
std::filesystem::path BareTemplate();

// The creation script's text.
std::string ReadDatabaseScript();
// Creates a database file and runs the creation script in it, statement by
// statement through the client library.
void CreateDatabaseFromScript(const std::filesystem::path& path);

// A folder of its own, removed with everything in it; in the system's
// temporary folder unless another parent is given.
using calytest::ScratchFolder;

class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Replaces the test's database by a copy of `source` (not connected).
    void UseCopyOf(const std::filesystem::path& source);
    // A gateway object on the test's database file (not connected).
    std::unique_ptr<FirebirdDatabase> OpenGateway();

    // Direct SQL on the test database, each in a transaction of its own.
    void Execute(const std::string& sql);
    // Runs `sql` whose only parameter is a blob holding `bytes` (the binary
    // blob columns take no text literals).
    void ExecuteWithBlob(const std::string& sql, const std::string& bytes);
    // Adds the patient `patnum` and, with a trace number, one trace of it.
    void AddPatient(int patnum, const char* firstName = "Ann", const char* lastName = "Lee");
    void AddTrace(int traceNumber, int patnum, const char* traceId = "T1",
                  const char* date = "2011-03-07");
    // The first column of the first row as an integer; `fallback` when no row.
    int64_t QueryInt(const std::string& sql, int64_t fallback = -1);
    // The first column of the first row as text; "<null>" for NULL, "<none>"
    // for no row.
    std::string QueryText(const std::string& sql);
    // Whether the first column of the first row is NULL.
    bool QueryIsNull(const std::string& sql);
    // The bytes of a blob column of the first row.
    std::string QueryBlob(const std::string& sql);

    // Temporary files the gateway left in its temporary folder.
    std::vector<std::string> TempFilesLeft() const;

    std::unique_ptr<ScratchFolder> folder;
    std::filesystem::path path;
    std::unique_ptr<FirebirdDatabase> database; // connected by SetUp
    std::unique_ptr<win::MessageBoxRecorder> boxes;

private:
    std::string savedTmpdir_;
    bool hadTmpdir_ = false;
};

} // namespace dbtest
