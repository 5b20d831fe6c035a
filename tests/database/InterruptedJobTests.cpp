// The recovery after a job whose process died, on a mark that someone else
// wrote: it removes the database's own working files and nothing else,
// wherever the mark's lines point.

#include "database/InterruptedJob.h"
#include "database/JobMarkLines.h"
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
        folder / "patients.FBK",            // the user's backup of the database
        folder / "patients.gdb",            // an older database of the same name
        folder / "patients.old.fdb",        // a database set aside by hand
        folder / "patients.fdb.restoring.1", // a working name with more after it
    };
    for (const fs::path& file : kept)
        WriteFile(file, "keep " + file.filename().string());
    fs::create_directory_symlink(outside, folder / "link");
    fs::create_symlink(outside / "link-target", folder / "patients.fdb.link");
    fs::create_hard_link(database, outside / "patients-name");
    // The database's own working files, which the recovery does remove.
    const std::vector<fs::path> working = {
        folder / "patients.fdb.restoring",
        folder / "patients.fdb.upgrading",
        folder / "patients.fdb.upgraded",
        folder / "patients.fdb.upgraded.creating",
    };
    for (const fs::path& file : working)
        WriteFile(file, "half a job");

    std::vector<std::string> lines = {
        "work " + (outside / "victim").string(),
        "work " + (folder / ".." / "elsewhere" / "through-parent").string(),
        "work " + (folder / "link" / "through-link").string(),
        "work " + (folder / "patients.fdb.link").string(),
        "work " + (folder / "sub" / "patients.fdb.x").string(),
        "work " + (folder / "other.fdb").string(),
        "work " + (folder / "patients2.fdb").string(),
        "work " + (folder / "patients.FBK").string(),
        "work " + (folder / "patients.gdb").string(),
        "work " + (folder / "patients.old.fdb").string(),
        "work " + (folder / "patients.fdb.restoring.1").string(),
        "work " + database.string(),
        "work " + (folder / "." / "patients.fdb").string(),
        "aside " + database.string(),
        "aside " + (outside / "patients-name").string(),
        "work " + (folder / "..").string(),
    };
    for (const fs::path& file : working)
        lines.push_back("work " + file.string());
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
    for (const fs::path& file : working)
        EXPECT_FALSE(fs::exists(file)) << file;
    EXPECT_FALSE(fs::exists(clyrdb::JobMarkName(database.string())));
}

// Which names a mark may give for the database /srv/calyra/patients.fdb: only
// the working files and set-aside originals the program makes for it.
TEST(InterruptedJob, OnlyTheProgramsOwnWorkingNamesAreTakenFromAMark) {
    const std::string database = "/srv/calyra/patients.fdb";
    const struct {
        const char* kind;
        const char* path;
        bool taken;
    } cases[] = {
        {"work", "/srv/calyra/patients.fdb.restoring", true},
        {"work", "/srv/calyra/patients.fdb.upgrading", true},
        {"work", "/srv/calyra/patients.fdb.upgraded", true},
        {"work", "/srv/calyra/patients.fdb.upgraded.creating", true},
        {"aside", "/srv/calyra/patients.copy1.fdb", true},
        {"aside", "/srv/calyra/patients.copy12.fdb", true},
        // Other files of the folder whose names begin with the database's.
        {"work", "/srv/calyra/patients.FBK", false},
        {"work", "/srv/calyra/patients.gdb", false},
        {"work", "/srv/calyra/patients.old.fdb", false},
        {"work", "/srv/calyra/patients.old1.fdb", false},
        {"work", "/srv/calyra/patients.fdb.creating", false},
        {"work", "/srv/calyra/patients.fdb.job", false},
        {"work", "/srv/calyra/patients.fdb.restoring.old", false},
        {"work", "/srv/calyra/patients.fdb.RESTORING", false},
        {"work", "/srv/calyra/patients.copy1.fdb", false}, // a second name, not a working file
        {"work", "/srv/calyra/patients.fdb", false},
        {"work", "/srv/calyra/./patients.fdb.restoring", false},
        {"work", "/srv/other/patients.fdb.restoring", false},
        {"work", "patients.fdb.restoring", false},
        {"aside", "/srv/calyra/patients.fdb.restoring", false}, // a working file, not a second name
        {"aside", "/srv/calyra/patients.old1.fdb", false},
        {"aside", "/srv/calyra/patients.copy.fdb", false},
        {"aside", "/srv/calyra/patients.copy0.fdb", false},
        {"aside", "/srv/calyra/patients.copy01.fdb", false},
        {"aside", "/srv/calyra/patients.copy1x.fdb", false},
        {"aside", "/srv/calyra/patients.copy1.fdb.x", false},
        {"aside", "/srv/calyra/patients.copy1.FDB", false},
        {"aside", "/srv/calyra/patients.copy99999999999.fdb", false},
        {"aside", "/srv/calyra/patients.fdb", false},
        {"aside", "/srv/calyra/sub/patients.copy1.fdb", false},
        {"copy", "/srv/calyra/patients.copy1.fdb", false}, // no such kind of line
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.path);
        const clyrdb::JobMarkLines lines =
            clyrdb::ReadJobMarkLines("junk\n" + std::string(c.kind) + " " + c.path + "\n", database);
        const std::vector<std::string> expected = c.taken ? std::vector<std::string>{c.path} : std::vector<std::string>{};
        EXPECT_EQ(std::string(c.kind) == "aside" ? lines.asides : lines.work, expected);
        EXPECT_TRUE((std::string(c.kind) == "aside" ? lines.work : lines.asides).empty());
    }
    // A database without a folder or an extension names its files the same way.
    EXPECT_TRUE(clyrdb::IsJobWorkingFile("clinic.upgraded.creating", "clinic"));
    EXPECT_TRUE(clyrdb::IsSetAsideOriginal("clinic.copy3.fdb", "clinic"));
    EXPECT_FALSE(clyrdb::IsSetAsideOriginal("clinic.copy3.fdb", "clinic.gdb.fdb"));
    EXPECT_FALSE(clyrdb::IsJobWorkingFile(".restoring", ""));
}

} // namespace
