// The command line: the switches of the partner programs, the trace to
// open and the database named on it.

#include "app/shell/CALYRAApp.h"
#include "app/shell/CommandLineParse.h"

#include "tests/app/shell/ShellTestSupport.h"
#include "tests/docview/core/TestRecordings.h"
#include "tests/support/ScratchFolder.h"

#include "platform/win/MessageBox.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>

namespace {

// Feeds argument lists to the program object and compares the fields it fills with a table of
// expected values. The defaults here are what an empty line must leave behind, so a case names
// just the fields it changes and still checks that the others stay untouched. Further tests start
// the program on a broken recording, turn relative paths into whole ones before parsing them, and
// compare a patient from the line with the current one.
struct Expected {
    std::string first, initial, last, sex, id;
    std::string trace;
    unsigned long long linkTime = 0;
    int linkKind = 0;
    std::intptr_t linkWindow = 0;
    int cmdShow = SW_SHOWNORMAL;
    unsigned short day = 0, month = 0, year = 0;
    std::string database;
    std::string server;
};

struct Case {
    const char* name;
    std::vector<std::string> args;
    Expected expected;
};

// Expects the two names and leaves the other fields at their defaults. The first name comes first
// here, although many of the argument lists give -L before -F.
Expected Patient(std::string first, std::string last) {
    Expected e;
    e.first = std::move(first);
    e.last = std::move(last);
    return e;
}

// The table is built on the first call, which comes from the suite's instantiation during static
// initialization. Keeping it inside the function means it is ready by then.
const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = [] {
        std::vector<Case> c;
        c.push_back({"no arguments", {}, {}});
        c.push_back({"names in capitals", {"-L", "Smith", "-F", "John"}, Patient("JOHN", "SMITH")});
        c.push_back({"value joined to the letter", {"-LSmith", "-fjohn"}, Patient("JOHN", "SMITH")});
        // An argument that is itself a switch is not taken as a value: -L stays empty and -F still
        // gets John.
        c.push_back({"switch without value dropped", {"-L", "-F", "John"}, Patient("JOHN", "")});
        {
            Expected e;
            // Only the trailing blanks go, so " 123  " becomes " 123". The patient comparison
            // further down treats that leading blank as part of the id.
            e.id = " 123";
            c.push_back({"patient id keeps the leading blank", {"-N", " 123  "}, e});
        }
        {
            Expected e;
            e.initial = "Q";
            e.sex = "M";
            c.push_back({"initial and sex", {"-I", "q", "-S", "m"}, e});
        }
        {
            Expected e;
            // The sixteen digits are hexadecimal, the first eight being the upper half: 00000001
            // and 00000002 give 4294967296 + 2.
            e.linkTime = (1ULL << 32) + 2;
            c.push_back({"recording time", {"-R", "0000000100000002"}, e});
        }
        {
            Expected e;
            c.push_back({"unreadable recording time", {"-R", "zz"}, e});
        }
        {
            Expected e;
            e.day = 5;
            e.month = 7;
            e.year = 1960;
            c.push_back({"birth date", {"-D", "5", "-M", "7", "-Y", "1960"}, e});
        }
        {
            Expected e;
            e.linkKind = 1;
            // -H and -A both fill the window handle and differ in the link kind, 1 or 2. The value
            // may be hexadecimal with 0x, as here, or plain decimal, as in the next case.
            e.linkWindow = 0x1234;
            c.push_back({"T-Scan window", {"-H", "0x1234"}, e});
        }
        {
            Expected e;
            e.linkKind = 2;
            e.linkWindow = 42;
            c.push_back({"MatScan window", {"-A42"}, e});
        }
        {
            Expected e;
            e.trace = "/data/traces/SMITH.TRC";
            c.push_back({"trace path", {"/data/traces/SMITH.TRC"}, e});
        }
        {
            Expected e;
            // The three arguments are joined again with single blanks into one path, whose letters
            // keep their case.
            e.trace = "/data/My Traces/smith one.trc";
            c.push_back({"trace path with blanks split by the shell", {"/data/My", "Traces/smith", "one.trc"}, e});
        }
        {
            Expected e;
            e.trace = "/data/a.TRC";
            c.push_back({"quoted trace path", {"\"/data/a.TRC\""}, e});
        }
        {
            Expected e;
            e.cmdShow = SW_SHOWMINIMIZED;
            // -Z takes the argument after it as its value, so the path is used up and no trace is
            // opened.
            e.trace = "";
            c.push_back({"minimized takes the trace as its value", {"-Z", "/data/a.TRC"}, e});
        }
        {
            Expected e;
            e.cmdShow = SW_SHOWMINIMIZED;
            // With nothing after it, -Z still minimizes the window.
            c.push_back({"minimized at the end", {"-L", "Smith", "-Z"}, Patient("", "SMITH")});
            c.back().expected.cmdShow = SW_SHOWMINIMIZED;
        }
        {
            Expected e;
            // The ending .FDB makes this the database rather than a trace. The -L behind it is not
            // read, so the last name stays empty.
            e.database = "/data/PATIENTS.FDB";
            c.push_back({"database path ends the parse", {"/data/PATIENTS.FDB", "-L", "Smith"}, e});
        }
        {
            Expected e;
            // Values given by switch are put in capitals, the path included, whereas a path
            // standing alone keeps its case.
            e.database = "/DATA/P.FDB";
            e.server = "LOCALHOST";
            c.push_back({"database and server switches", {"-P", "/data/p.fdb", "-O", "localhost"}, e});
        }
        // The arguments are UTF-8, the stored names hold one byte per character, and accented
        // letters are capitalized too: ü becomes Ü, byte DC.
        c.push_back({"names in the locale's characters", {"-LMüller-Ærø", "-FZoë"},
                     Patient("ZO\xCB", "M\xDCLLER-\xC6R\xD8")});
        // The omega has no place in the single-byte text and becomes one question mark, while the
        // rest is capitalized as usual.
        c.push_back({"a name with a character outside the program's text", {"-L", "Ωmega"}, Patient("", "?MEGA")});
        c.push_back({"a switch at the very end", {"-F", "John", "-L"}, Patient("JOHN", "")});
        return c;
    }();
    return cases;
}

// Test names and failure messages show a case by its name.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class CommandLineTest : public testing::TestWithParam<Case> {};

// The fields are read right after construction; InitInstance is not needed for them. The
// environment is declared before the program and so outlives it.
TEST_P(CommandLineTest, FillsTheCommandLineFields) {
    docviewtest::EnsureQtApp();
    shelltest::ProgramEnvironment environment("command-line");
    const Case& c = GetParam();
    CALYRAApp app(shelltest::Arguments(c.args));
    const Expected& e = c.expected;
    EXPECT_EQ(app.CommandLinePatient.FirstName, e.first);
    EXPECT_EQ(app.CommandLinePatient.Initial, e.initial);
    EXPECT_EQ(app.CommandLinePatient.LastName, e.last);
    EXPECT_EQ(app.CommandLinePatient.Sex, e.sex);
    EXPECT_EQ(app.CommandLinePatient.PatientId, e.id);
    EXPECT_EQ(app.TraceToOpen, e.trace);
    EXPECT_EQ(app.LinkTime, e.linkTime);
    EXPECT_EQ(app.TScanLinkKind, e.linkKind);
    EXPECT_EQ(reinterpret_cast<std::intptr_t>(app.TScanWindow), e.linkWindow);
    EXPECT_EQ(app.nCmdShow, e.cmdShow);
    // Starting from zero matters for the cases without a birth date, which expect 0 for all three
    // parts.
    unsigned short year = 0, month = 0, day = 0;
    app.CommandLinePatient.GetBirthDate(year, month, day);
    EXPECT_EQ(day, e.day);
    EXPECT_EQ(month, e.month);
    EXPECT_EQ(year, e.year);
    EXPECT_EQ(app.CommandLineDatabase, e.database);
    EXPECT_EQ(app.CommandLineServer, e.server);
}

// GoogleTest accepts only letters, digits and underscores in these names, so "T-Scan window"
// becomes T_Scan_window. Case names must therefore still differ after the replacement.
INSTANTIATE_TEST_SUITE_P(Lines, CommandLineTest, testing::ValuesIn(Cases()), [](const auto& param) {
    std::string name = param.param.name;
    for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) {
            ch = '_';
        }
    }
    return name;
});

TEST(CommandLineTraceTest, AFileThatIsNoRecordingIsReported) {
    docviewtest::EnsureQtApp();
    shelltest::ProgramEnvironment environment("command-line-bad-trace");
    const auto path = environment.Folder() / "broken.TRC";
    { std::ofstream(path) << "not a recording"; }
    win::MessageBoxRecorder boxes;
    CALYRAApp app(shelltest::Arguments({path.string()}));
    app.InitInstance();
    EXPECT_TRUE(app.GetDocManager()->GetDocList().empty());
    bool reported = false;
    // Start-up may show other boxes as well, so the loop looks for the one with this caption and
    // checks its text and type.
    for (const auto& box : boxes.Boxes()) {
        if (box.caption == "Error loading file.") {
            reported = true;
            EXPECT_EQ(box.text, "Could not open the file " + path.string() + ".");
            EXPECT_EQ(box.type, MB_ICONHAND | MB_OK);
        }
    }
    EXPECT_TRUE(reported);
    EXPECT_TRUE(app.CanClose());
}

// A path relative to the folder the program was started in names the same
// file after the program changes its working folder, and in a running
// instance it is handed to; a split path keeps its pieces.
TEST(CommandLineRelativePathTest, ARelativePathToAnExistingFileIsAnchoredInTheStartFolder) {
    calytest::ScratchFolder start;
    const std::string folder = start.Path().string();
    std::filesystem::create_directories(start.Path() / "My Files");
    // The files have to exist, because a path is anchored only when it leads to a file: "gone.TRC"
    // below stays as it was given.
    for (const char* name : {"rec.TRC", "My Files/a b.TRC", "patients.FDB"}) {
        std::ofstream(start.Path() / name) << "x";
    }
    struct Row {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> anchored; // "@" stands for the start folder and '/'
        std::string trace;                 // what the anchored line opens ("@" as above)
    };
    // Only the first piece of a split path gets the folder, since the parser joins the rest to it.
    // A path used up by -Z, a whole path and a database with a host name in front are left alone.
    const std::vector<Row> rows = {
        {"recording", {"rec.TRC"}, {"@rec.TRC"}, "@rec.TRC"},
        {"after the switches", {"-L", "Smith", "-Z", "rec.TRC"}, {"-L", "Smith", "-Z", "rec.TRC"}, ""},
        {"after a switch and its value", {"-LSmith", "rec.TRC"}, {"-LSmith", "@rec.TRC"}, "@rec.TRC"},
        {"split at blanks", {"My", "Files/a", "b.TRC"}, {"@My", "Files/a", "b.TRC"}, "@My Files/a b.TRC"},
        {"database", {"patients.FDB"}, {"@patients.FDB"}, ""},
        {"whole path", {folder + "/rec.TRC"}, {"@rec.TRC"}, "@rec.TRC"},
        {"no such file", {"gone.TRC"}, {"gone.TRC"}, "gone.TRC"},
        {"a server's database", {"host:patients.FDB"}, {"host:patients.FDB"}, ""},
        {"no path", {"-L", "Smith"}, {"-L", "Smith"}, ""},
    };
    // Swaps a leading "@" for the folder and a slash, so "@rec.TRC" becomes the full path of
    // rec.TRC. Text without the mark comes back unchanged.
    const auto expand = [&](std::string text) {
        if (!text.empty() && text.front() == '@') {
            text.replace(0, 1, folder + "/");
        }
        return text;
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The first argument is the program itself, which anchoring must leave as it is.
        std::vector<std::string> args = {"/opt/calyra/Calyra"};
        args.insert(args.end(), row.args.begin(), row.args.end());
        calyra::AnchorRelativePath(args, folder);
        std::vector<std::string> expected = {"/opt/calyra/Calyra"};
        for (const std::string& arg : row.anchored) {
            expected.push_back(expand(arg));
        }
        EXPECT_EQ(args, expected);
        // These pointers refer to the strings in args, so args must not change until the parser
        // has returned.
        std::vector<const char*> argv;
        std::string line;
        for (const std::string& arg : args) {
            argv.push_back(arg.c_str());
            line += (line.empty() ? "" : " ") + arg;
        }
        // Parsing the anchored arguments shows that the folder in front does not upset the
        // joining: "@My", "Files/a" and "b.TRC" still open one file.
        EXPECT_EQ(calyra::ParseCommandLineValues(static_cast<int>(argv.size()), argv.data(), line).Trace,
                  expand(row.trace));
    }
}

} // namespace

namespace {

// The patient named on a handed-over line against the current one: each
// field given must be exactly the current patient's; an empty one matches.
TEST(CommandLinePatientTest, MatchesWhenEveryGivenFieldIsTheCurrentPatients) {
    PatientRecord current;
    current.FirstName = "JOHN";
    current.Initial = "Q";
    current.LastName = "SMITH";
    current.Sex = "M";
    current.DOB = "05/07/1960";
    current.PatientId = " 123";

    struct Case {
        const char* name;
        // A pointer to a member lets each row choose the one field it sets.
        std::string PatientRecord::*field;
        const char* value;
        bool matches;
    };
    const Case cases[] = {
        {"last name alone", &PatientRecord::LastName, "SMITH", true},
        {"another last name", &PatientRecord::LastName, "SMYTH", false},
        {"case counts", &PatientRecord::LastName, "Smith", false},
        {"first name", &PatientRecord::FirstName, "JOHN", true},
        {"another first name", &PatientRecord::FirstName, "JOAN", false},
        {"initial", &PatientRecord::Initial, "R", false},
        {"sex", &PatientRecord::Sex, "F", false},
        {"birth date", &PatientRecord::DOB, "05/07/1960", true},
        {"another birth date", &PatientRecord::DOB, "07/05/1960", false},
        {"Patient Id", &PatientRecord::PatientId, " 123", true},
        {"Patient Id without its blank", &PatientRecord::PatientId, "123", false},
    };
    for (const Case& c : cases) {
        PatientRecord line;
        // The last name matches from the start, so the result hangs on the row's own field. Rows
        // about the last name overwrite it in the next step.
        line.LastName = "SMITH";
        line.*(c.field) = c.value;
        EXPECT_EQ(CALYRAApp::CommandLinePatientMatches(line, current), c.matches) << c.name;
    }
    EXPECT_TRUE(CALYRAApp::CommandLinePatientMatches(PatientRecord(), current)); // nothing given
    // The two arguments are not interchangeable: an empty line fits any current patient, but a
    // filled one does not fit an empty patient.
    EXPECT_FALSE(CALYRAApp::CommandLinePatientMatches(current, PatientRecord())); // no patient open
}

} // namespace
