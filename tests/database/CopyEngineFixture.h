#pragma once

// Two embedded databases of a test's own, made by the test's own SQL, and
// runs of the copy engine between them with its three streams as text.

#include "platform/ibpp/ibpp.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fbcopytest {

// What one run of the engine gave back.
struct Outcome {
    int result = -1;
    std::string out; // standard output
    std::string err; // standard error
};

class CopyEngineTest : public ::testing::Test {
protected:
    // Both databases are created empty (UTF8).
    void SetUp() override;

    // Runs each statement in a transaction of its own.
    void Source(const std::vector<std::string>& sql);
    void Destination(const std::vector<std::string>& sql);
    void Both(const std::vector<std::string>& sql);
    // Runs `sql`, whose only parameter is a blob, with `bytes` in it.
    void SourceBlob(const std::string& sql, const std::string& bytes);
    void DestinationBlob(const std::string& sql, const std::string& bytes);

    // The rows of a query whose columns are all text (cast them in the
    // SQL), each row's columns joined by "|", NULL as "<null>".
    std::vector<std::string> SourceRows(const std::string& sql);
    std::vector<std::string> DestinationRows(const std::string& sql);

    // Runs the engine as calyra-fbcopy does for the option argument
    // `options` ("XH13"), with `input` as its standard input.
    Outcome Run(const std::string& options, const std::string& input = "");

    // The connection texts of the two databases.
    std::string SourceText() const;
    std::string DestinationText() const;
    // `text` with the scratch folder's path written as "<folder>", so that
    // reports compare with fixed texts.
    std::string Neutral(std::string text) const;

    calytest::ScratchFolder folder_;
    std::filesystem::path source_;
    std::filesystem::path destination_;
};

// Compares `actual` with the golden file `name` in
// tests/database/fbcopy; on a difference the actual text is left
// in the test output folder for inspection.
void ExpectGolden(const std::string& name, const std::string& actual);

// The embedded database file `path`, connected.
IBPP::Database OpenDatabase(const std::filesystem::path& path);
// Creates the empty database file `path` (pages of 4096 bytes, `charset` its
// default character set) without forced writes: test copies need none.
void CreateDatabase(const std::filesystem::path& path, const std::string& charset = "UTF8");
// Runs the query `sql` on `path` in a read-only transaction and hands each
// fetched row to `row`.
void ForEachRow(const std::filesystem::path& path, const std::string& sql,
                const std::function<void(IBPP::Statement&)>& row);
// Runs `sql`, whose only parameter is a blob, on `path` with `bytes` in it.
void RunWithBlob(const std::filesystem::path& path, const std::string& sql, const std::string& bytes);

// Runs statements in the database file `path`, each in its own transaction.
void RunStatements(const std::filesystem::path& path, const std::vector<std::string>& sql);

} // namespace fbcopytest
