// The Firebird server's state and its alias file.

#include "app/patients/FirebirdServer.h"
#include "platform/win/MessageBox.h"
#include "tests/app/patients/PatientsTestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

using namespace calyra;
using patientstest::ScratchFolder;

namespace {

// Exercises the reading, writing, registering and migrating of alias files on real files, then the
// service checks on a real socket and with recorded message boxes. Names and paths travel as two
// parallel vectors in which equal indexes form one alias. Where a rewrite is expected or refused,
// the whole text from ReadText is compared, so order and spacing count as much as the aliases.
// ReadText gives an empty string for a file it cannot open.
std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// An ofstream does not make folders, so the parents are created first; the migration test needs
// this for its nested paths. The temporary stream closes at the end of its statement, so the text
// is complete before the tested code opens the file.
void WriteText(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

using Names = std::vector<std::string>;

TEST(FirebirdAliases, ReadingFollowsTheFileRules) {
    ScratchFolder folder;
    const auto file = folder.Path() / "databases.conf";
    // A "#" in the first column makes a comment, but after a blank it is part of the name, as in
    // "#hash". Lines without an equals sign, without a path or without a name are dropped. Spaces
    // around both parts go, as does the carriage return, while a tab stays in the name.
    WriteText(file,
              "# comment = skipped\n"
              "   clinic   =    /data/clinic.fdb   \n"
              " #hash = /data/hash.fdb\n"
              "no equals sign\n"
              "empty =\n"
              "= /data/noname.fdb\n"
              "windows = C:\\Data\\A.FDB\r\n"
              "tab\t= /data/tab.fdb\n");
    // The vectors start filled to show that reading appends and keeps what is there.
    Names names{"first"};
    Names paths{"/first.fdb"};
    ReadFirebirdAliases(names, paths, file.string());
    EXPECT_EQ(names, (Names{"first", "clinic", "#hash", "windows", "tab\t"}));
    EXPECT_EQ(paths, (Names{"/first.fdb", "/data/clinic.fdb", "/data/hash.fdb", "C:\\Data\\A.FDB",
                            "/data/tab.fdb"}));
}

TEST(FirebirdAliases, LongLinesAndNamesAreCut) {
    ScratchFolder folder;
    const auto file = folder.Path() / "databases.conf";
    const std::string longName(300, 'n');
    // The first line has 309 characters and is still read, its name cut from 300 to 255. The
    // second has 605: its path of 601 is cut to 260, and the reading stops there, so "later" is
    // not found.
    WriteText(file, longName + " = /p.fdb\n" + "a = /" + std::string(600, 'x') + "\nlater = /l.fdb\n");
    Names names;
    Names paths;
    ReadFirebirdAliases(names, paths, file.string());
    ASSERT_EQ(names.size(), 2u) << "the over-long line ends the reading";
    EXPECT_EQ(names[0], std::string(255, 'n'));
    EXPECT_EQ(paths[1].size(), 260u);
}

TEST(FirebirdAliases, MissingFileAddsNothing) {
    Names names;
    Names paths;
    ReadFirebirdAliases(names, paths, "/nonexistent/databases.conf");
    EXPECT_TRUE(names.empty());
}

TEST(FirebirdAliases, RewriteNormalisesAndReplacesAtomically) {
    ScratchFolder folder;
    const auto file = folder.Path() / "databases.conf";
    WriteText(file, "# header\n\n  a=/a.fdb\nb =  /b.fdb  \n");
    Names names;
    Names paths;
    ReadFirebirdAliases(names, paths, file.string());
    // An alias with an empty name is left out together with its path, so the pairs after it would
    // not shift.
    names.push_back("");
    paths.push_back("/skipped.fdb");
    ASSERT_TRUE(WriteFirebirdAliases(names, paths, file.string()));
    // The header and the blank line are gone because only names and paths pass through the
    // vectors; a rewrite does not preserve comments.
    EXPECT_EQ(ReadText(file), "a = /a.fdb\nb = /b.fdb\n");
    // Nothing but the file itself is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(FirebirdAliases, TextsThatWouldAddLinesAreRefused) {
    ScratchFolder folder;
    const auto file = folder.Path() / "databases.conf";
    WriteText(file, "a = /a.fdb\n");
    const struct {
        const char* name;
        const char* path;
    } cases[] = {
        {"evil\nother", "/x.fdb"}, {"evil", "/x.fdb\nother = /y.fdb"}, {"a=b", "/x.fdb"},
        {"#c", "/x.fdb"},          {" lead", "/x.fdb"},                {"evil", "/x.fdb\r"},
    };
    // A valid alias precedes the refused one in each list. The unchanged file shows that one bad
    // entry stops the whole write, without "ok" being written first.
    for (const auto& c : cases) {
        EXPECT_FALSE(WriteFirebirdAliases({"ok", c.name}, {"/ok.fdb", c.path}, file.string()))
            << c.name << " / " << c.path;
        EXPECT_EQ(ReadText(file), "a = /a.fdb\n");
    }
}

TEST(FirebirdAliases, RegisteringReplacesOrAddsTheAlias) {
    ScratchFolder folder;
    const auto file = folder.Path() / "databases.conf";
    WriteText(file, "other = /o.fdb\ncalyra = /old/CALYRA.FDB\n");
    // Names are matched without regard to case: "CALYRA" finds "calyra", changes its path, and
    // keeps the stored spelling and position. A name not found, such as "ARCHIVE", goes to the
    // end.
    ASSERT_TRUE(RegisterFirebirdAlias("CALYRA", "/new/CALYRA.FDB", file.string()));
    EXPECT_EQ(ReadText(file), "other = /o.fdb\ncalyra = /new/CALYRA.FDB\n");
    ASSERT_TRUE(RegisterFirebirdAlias("ARCHIVE", "/a.fdb", file.string()));
    EXPECT_EQ(ReadText(file), "other = /o.fdb\ncalyra = /new/CALYRA.FDB\nARCHIVE = /a.fdb\n");
    EXPECT_FALSE(RegisterFirebirdAlias("CALYRA", "/x.fdb\nevil = /e.fdb", file.string()));
    EXPECT_EQ(ReadText(file), "other = /o.fdb\ncalyra = /new/CALYRA.FDB\nARCHIVE = /a.fdb\n");
}

TEST(FirebirdAliases, UnwritableDestinationFails) {
    EXPECT_FALSE(WriteFirebirdAliases({"a"}, {"/a.fdb"}, "/nonexistent/folder/databases.conf"));
}

TEST(FirebirdAliases, TheClientRootsAliasFileIsARegularFileOfItsOwn) {
    const std::string file = FirebirdAliasFile();
    ASSERT_FALSE(file.empty());
    // symlink_status does not follow links, so a link to some other alias file fails here, even if
    // its target is a regular file.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(file)));
}

TEST(FirebirdAliases, MigrationKeepsNewerPathsAndAddsOlderNames) {
    ScratchFolder folder;
    const auto oldFile = folder.Path() / "Firebird/Firebird_1_5/aliases.conf";
    const auto newFile = folder.Path() / "Firebird/Firebird_2_5/aliases.conf";
    WriteText(oldFile, "CALYRA = /old/calyra.fdb\nArchive = /old/archive.fdb\n");
    WriteText(newFile, "calyra = /new/calyra.fdb\n");
    // Only the root is passed; both versioned files are found below it. "CALYRA" and "calyra"
    // count as one name, so the newer path wins and just "Archive" is appended.
    MigrateFirebirdAliases(folder.Path().string());
    EXPECT_EQ(ReadText(newFile), "calyra = /new/calyra.fdb\nArchive = /old/archive.fdb\n");

    // Nothing happens unless both files exist.
    std::filesystem::remove(oldFile);
    WriteText(newFile, "x = /x.fdb\n");
    MigrateFirebirdAliases(folder.Path().string());
    EXPECT_EQ(ReadText(newFile), "x = /x.fdb\n");
}

// A listening socket on a free loopback port.
class Listener {
public:
    Listener() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port in the address is still zero, which lets the system pick a free one. That is
        // why it has to be read back with getsockname before port_ can be set.
        bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(fd_, 1);
        socklen_t size = sizeof address;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
    }
    ~Listener() { Close(); }
    // Resetting fd_ makes a second call harmless, so the destructor can follow an explicit Close.
    // port_ keeps its value, which lets the test ask about the same port once nobody listens.
    void Close() {
        if (fd_ >= 0)
            close(fd_);
        fd_ = -1;
    }
    int Port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

TEST(FirebirdService, RunningMeansAcceptingConnectionsOnThePort) {
    Listener listener;
    EXPECT_TRUE(IsAcceptingConnections(listener.Port()));
    listener.Close();
    EXPECT_FALSE(IsAcceptingConnections(listener.Port()));
}

TEST(FirebirdService, UnknownServicesAreNotInstalled) {
    EXPECT_EQ(GetServiceState("NoSuchService"), 0);
    EXPECT_EQ(GetBackupServiceState(), 0);
}

TEST(FirebirdService, CheckWarnsWhenTheServerDoesNotRun) {
    win::MessageBoxRecorder boxes;
    // Whether a server runs depends on the machine, so the state is read first and decides which
    // outcome is expected: true and no box, or false and exactly one warning.
    const bool running = GetServiceState(FirebirdServiceName) == ServiceRunning;
    EXPECT_EQ(CheckFirebirdService(), running);
    if (running) {
        EXPECT_EQ(boxes.Count(), 0u);
        return;
    }
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Database Configuration Error");
    EXPECT_EQ(boxes.Boxes()[0].text,
              "The Firebird database service is not running. Check to see if Firebird is "
              "correctly installed and the service is running.");
    EXPECT_EQ(boxes.Boxes()[0].type, MB_OK | MB_ICONWARNING);
}

} // namespace
