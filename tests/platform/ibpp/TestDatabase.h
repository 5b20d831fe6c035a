#pragma once

// A fresh database in a private temporary folder for each test, attached
// through the embedded engine; the folder goes when the test ends.

#include "platform/ibpp/ibpp.h"

#include <gtest/gtest.h>

#include <string>

namespace ibpp_test {

// A private temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

inline constexpr const char* kUser = "SYSDBA";

bool FileExists(const std::string& path);

// Creates `path` with dialect 3 and returns a handle to it, not attached.
IBPP::Database CreateDatabase(const std::string& path, const std::string& charset = "WIN1252");

class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A started read-write transaction.
    IBPP::Transaction Begin();
    // Runs DDL or DML in its own committed transaction.
    void Run(const std::string& sql);
    // The single value of a one-row, one-column query.
    int64_t CountOf(const std::string& sql);

    TempFolder folder_;
    std::string path_;
    IBPP::Database db_;
};

} // namespace ibpp_test
