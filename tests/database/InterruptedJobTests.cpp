// The recovery after a job whose process died, on a mark that someone else
// wrote: it removes the database's own working files and nothing else,
// wherever the mark's lines point.

#include "database/InterruptedJob.h"
#include "tests/support/FileText.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

TEST(InterruptedJob, AHostileMarkDeletesNothingButTheDatabasesWorkingFiles) {
    const calytest::ScratchFolder scratch;
    const fs::path folder = scratch.Path() / "practice";
    const fs::path outside = scratch.Path() / "elsewhere";
    fs::create_directories(folder / "sub");
    fs::create_directories(outside);
    const fs::path database = folder / "patients.fdb";
    WriteFile(database, "the patients");
    // Files the mark names that are not the database's working files.
    const std::vector<fs::path> kept = {
        outside / "victim",                 // another folder, named whole
        outside / "through-parent",         // reached through ".."
        outside / "through-link",           // reached through a link in the folder
        outside / "link-target",            // the target of a linked companion name
        folder / "sub" / "patients.fdb.x",  // a folder below
        folder / "other.fdb",               // another file of the folder
        folder / "patients2.fdb",           // a name that only begins like the database's
    };
    for (const fs::path& file : kept)
        WriteFile(file, "keep " + file.filename().string());
    fs::create_directory_symlink(outside, folder / "link");
    fs::create_symlink(outside / "link-target", folder / "patients.fdb.link");
    fs::create_hard_link(database, outside / "patients-name");
    // The database's own working file, which the recovery does remove.
    const fs::path working = folder / "patients.fdb.restoring";
    WriteFile(working, "half a restore");

    const std::string lines[] = {
        "work " + (outside / "victim").string(),
        "work " + (folder / ".." / "elsewhere" / "through-parent").string(),
        "work " + (folder / "link" / "through-link").string(),
        "work " + (folder / "patients.fdb.link").string(),
        "work " + (folder / "sub" / "patients.fdb.x").string(),
        "work " + (folder / "other.fdb").string(),
        "work " + (folder / "patients2.fdb").string(),
        "work " + database.string(),
        "work " + (folder / "." / "patients.fdb").string(),
        "aside " + database.string(),
        "aside " + (outside / "patients-name").string(),
        "work " + (folder / "..").string(),
        "work " + working.string(),
    };
    std::string mark;
    for (const std::string& line : lines)
        mark += line + "\n";
    WriteFile(clyrdb::JobMarkName(database.string()), mark);

    EXPECT_TRUE(clyrdb::RecoverInterruptedJob("", database.string(), "SYSDBA", ""));

    EXPECT_EQ(calytest::ReadWholeFile(database), "the patients");
    EXPECT_EQ(calytest::ReadWholeFile(outside / "patients-name"), "the patients");
    for (const fs::path& file : kept)
        EXPECT_EQ(calytest::ReadWholeFile(file), "keep " + file.filename().string()) << file;
    EXPECT_TRUE(fs::is_symlink(folder / "patients.fdb.link"));
    EXPECT_TRUE(fs::is_symlink(folder / "link"));
    EXPECT_FALSE(fs::exists(working));
    EXPECT_FALSE(fs::exists(clyrdb::JobMarkName(database.string())));
}

} // namespace
