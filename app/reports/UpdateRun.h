#pragma once

// One program or documentation update, from the manifest to a verified
// package (program) or installed documents (documentation). It runs on the
// update thread (TUpdateThread); the user-interface thread reads its state
// and percent while it runs and its results once the thread has ended.
//
// The update site is the https: address of the "Update Server URL" setting.
// The program's manifest is "CALYRA<major><minor>.INF" there and its files
// lie in the folder "CALYRA<major><minor>/"; the documentation's manifest
// is "webdoc.inf" with its files in "webdoc/". Every manifest is verified
// against the update key installed with the program before it is read;
// every file is fetched into a private folder under a fresh name, bounded
// by the size the manifest gives and checked against its SHA-256 before it
// is used. Any failure (no connection, a time-out, an HTTP error, a bad
// signature, a wrong size or hash) ends the update as failed with a text
// saying why, never as "up to date".

#include "app/reports/UpdateManifest.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace calyra::updates {

// The update's state codes, polled by the application.
enum TUpdateState : int {
    usCreated = 0,
    usCannotConnect = 1,     // the site could not be reached, or timed out
    usNotAvailable = 2,      // no update site set up, or no update key installed
    usChecking = 3,
    usUpToDate = 4,          // the verified manifest offers nothing newer
    usDownloading = 5,
    usProgramReady = 6,      // a verified program package waits to be installed
    usFinished = 7,          // ended: nothing new, or cancelled
    usDocumentsInstalled = 8,
    usRefused = 9,           // the site answered, but what it sent did not verify
};

enum class TUpdateKind { Program, Documents };

struct TUpdateOptions {
    TUpdateKind Kind = TUpdateKind::Program;
    std::string ServerURL;       // https base of the update site
    std::string ControlFile;     // the manifest's name on the site
    std::string CurrentVersion;  // the running program's version (program updates)
    std::string DocumentsFolder; // where documentation is unpacked
    std::string InstalledDocs;   // SHA-256 of the documentation installed last
    std::string LogFile;         // the update log; empty: no log
};

// "CALYRA%d%d.INF" of the program's major and minor version numbers.
std::string ProgramControlFile(int major, int minor);
// The private folder downloads go to ("<temporary folder>/updates/",
// mode 0700); empty when it cannot be made safe.
std::string DownloadFolder();

// The documentation path of a manifest's "docs-open" value: the prefix
// "{WEBDOCS}" becomes the documents folder. A longer path keeps what follows
// the first nine characters, with backslashes read as folder separators,
// and ends with a separator; "{WEBDOCS}" alone is the folder itself.
// A path without the prefix is returned unchanged.
std::string ConvertDocumentsPrefix(const std::string& path, const std::string& documentsFolder);

// A verified program update handed on for installation: the package and
// the signed manifest with its signature, each a file in the private
// download folder, and the package's SHA-256.
struct TVerifiedUpdate {
    std::string Package;
    std::string Manifest;
    std::string Signature;
    std::string Sha256;
    bool Present() const { return !Package.empty(); }
};

class TUpdateRun {
public:
    explicit TUpdateRun(TUpdateOptions options);
    ~TUpdateRun();
    TUpdateRun(const TUpdateRun&) = delete;
    TUpdateRun& operator=(const TUpdateRun&) = delete;

    // The whole update; returns when it has ended (any thread).
    void StartUpdate();
    // Asks a running update to stop; it ends as usFinished.
    void CancelUpdate() { Cancel.store(true); }

    int State() const { return StateCode.load(); }
    int Percent() const { return PercentDone.load(); }

    // Results, read after StartUpdate returned. The program package path
    // (state 6) or the document offered for opening (state 8).
    std::string GetUpdateFile() const;
    // The documentation's message (state 8), or why the update failed.
    std::string GetUpdateMessage() const;
    bool ServiceUpdate() const { return Service; }
    // The verified package's SHA-256 (state 6) or the documentation
    // archive's (state 8).
    std::string VerifiedSha256() const;
    // The files the documentation update wrote (relative to its folder).
    std::vector<std::string> InstalledFiles() const;

    // Hands the verified update to the caller (state 6 only): its files are
    // no longer deleted when this object goes.
    TVerifiedUpdate TakeUpdate();

private:
    void RunProgram(const std::string& base);
    void RunDocuments(const std::string& base);
    // Fetches and verifies the manifest (kept with its signature); false
    // when the update ended.
    bool FetchManifest(const std::string& base, std::string& manifestText);
    // The verified manifest, parsed; nothing (and the run ended) when it
    // could not be fetched, verified or read. `whose` names it in the message.
    std::optional<TManifest> LoadManifest(const std::string& base, const char* whose);
    // A new file in the private download folder holding `bytes`; empty
    // when it cannot be made.
    std::string KeepFile(const std::string& bytes);
    // Fetches one manifest item into a new private file and checks its
    // size and hash; the file's path, or empty when the update ended.
    std::string FetchItem(const std::string& url, std::uint64_t size, const std::string& sha256);
    void End(int state, const std::string& message);
    void Log(const std::string& line);
    void DeleteCreatedFiles();

    const TUpdateOptions Options;
    std::atomic<int> StateCode{usCreated};
    std::atomic<int> PercentDone{0};
    std::atomic<bool> Cancel{false};

    mutable std::mutex ResultLock;
    std::string UpdateFile;
    std::string Message;
    std::string Sha256;
    std::vector<std::string> Installed;
    bool Service = false;
    std::string ManifestText;
    std::string SignatureBytes;
    TVerifiedUpdate Verified;
    // Files this update made; only these are ever deleted.
    std::vector<std::string> CreatedFiles;
};

// TUpdateThread: runs one TUpdateRun to its end on a thread of its own.
class TUpdateThread {
public:
    explicit TUpdateThread(std::shared_ptr<TUpdateRun> run);
    // Waits for the thread.
    ~TUpdateThread();
    TUpdateThread(const TUpdateThread&) = delete;
    TUpdateThread& operator=(const TUpdateThread&) = delete;
    void WaitFor();

private:
    std::thread Thread;
};

} // namespace calyra::updates
