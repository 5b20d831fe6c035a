#pragma once

// Patient databases of the older schema versions (1.0, 1.1, 2.0, 3.0, 3.1),
// made at test time for the tests and benchmarks of the upgrade chain.
//
// Each old schema is derived from the current creation script by taking
// back what the upgrade steps add (see OldDatabases.cpp); no database file
// is kept in the source tree. The databases have the default character set
// NONE, as the old ones had, and hold their text as cp1252 bytes. They are
// made by the embedded engine as the administrator.
//
// The first database of each version a process makes is kept as a template
// beside the test program (per build, keyed by the creation script's text)
// and copied for every later request.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace calytest {

// The login the fixtures are made and read with (the embedded engine checks
// no password).
inline constexpr const char* OldDatabaseUser = "SYSDBA";
inline constexpr const char* OldDatabasePassword = "masterkey";

// What a fixture holds, in the program's text (cp1252), each list ordered by
// its key. Reading an upgraded database gives the same values.
struct OldPatient {
    int patnum = 0;
    std::string firstName, lastName, patientId;
    bool operator==(const OldPatient&) const = default;
};
struct OldTrace {
    int tracenum = 0;
    int patnum = 0;
    std::string traceId;
    std::string blobHash; // hex digest of the TRACEDATA bytes
    bool operator==(const OldTrace&) const = default;
};
struct OldImage {
    int imagenum = 0;
    int patnum = 0;
    std::string title;
    std::string blobHash; // hex digest of the IMAGEDATA bytes
    bool operator==(const OldImage&) const = default;
};
struct OldAnalysis {
    int analysisnum = 0;
    int tracenum = 0;
    std::string title, type;
    int chewSummaries = 0; // CHEWSUMMARY rows of the analysis
    int chewCycles = 0;    // CHEWCYCLE rows keyed to the analysis
    int rmsNumerics = 0;   // RMSNUMERIC rows under its RMS summaries (0 before 2.0)
    bool operator==(const OldAnalysis&) const = default;
};
struct OldContents {
    std::vector<OldPatient> patients;
    std::vector<OldTrace> traces;
    std::vector<OldImage> images;
    std::vector<OldAnalysis> analyses;
    bool operator==(const OldContents&) const = default;
};

// For test failure messages.
void PrintTo(const OldContents& contents, std::ostream* out);

// Variations of a fixture for the edge cases of the steps.
struct OldDatabaseOptions {
    // The 1.x CHEWCYCLE keys carry the names INTEG_1569 (primary key) and
    // INTEG_1875 (foreign key to CHEWSUMMARY) as the first databases had;
    // false leaves them to the engine's own names.
    bool namedChewCycleConstraints = true;
    // Chewing summaries (and their cycles) in the analyses; false leaves
    // CHEWSUMMARY empty.
    bool chewSummaries = true;
    // A TRANSMISSION table (1.0 to 3.0 only; 3.1 never has one).
    bool transmission = true;
};

// The first patient's first name: a cp1252 "é" (0xE9) in it.
inline constexpr const char* AccentedFirstName = "Ren\xE9";
// The sent-trace name that the 3.1 fixture stores scrambled (as a recording
// file's name is scrambled) and that RepairTables restores, and the plain
// name stored beside it, which stays as it is.
inline constexpr const char* ScrambledSentName = "Jones Mary";
inline constexpr const char* PlainSentName = "plain.trc";

// Creates `path` (the folder must exist, the file must not) with the schema
// `major`.`minor` (1.0, 1.1, 2.0, 3.0 or 3.1), its VERSION row and a few
// rows: three patients (the first with AccentedFirstName), traces with small
// blobs, an image, analyses with chewing summaries and cycles (RMS rows from
// 2.0 on), sent traces on 3.1. Returns what was put in. Failures throw
// (IBPP::Exception or std::runtime_error).
OldContents CreateOldDatabase(const std::filesystem::path& path, int major, int minor,
                              const OldDatabaseOptions& options = {});

// Creates `path` as a new database of schema 3.2 (UTF8) with an empty
// VERSION table, as the program makes the destination of the last step.
void CreateNewDatabase(const std::filesystem::path& path);

// Reads the patients, traces, images and analyses of a database of any
// version (1.0 to 3.2) the way CreateOldDatabase reports them.
OldContents ReadOldContents(const std::filesystem::path& path);

// Creates `path` as an empty 3.1 database and fills it with `patients`
// patients and `traces` traces (spread over the patients), each trace blob
// `blobBytes` bytes of varied data, in large transactions. For benchmarks.
void CreateFilledOldDatabase(const std::filesystem::path& path, int patients, int traces,
                             std::size_t blobBytes);

// The hex digest CreateOldDatabase uses for blob contents.
std::string BlobHash(const std::string& bytes);

} // namespace calytest
