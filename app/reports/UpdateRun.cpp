// One program or documentation update and the thread that runs it.

#include "app/reports/UpdateRun.h"

#include "app/reports/DocumentArchive.h"
#include "app/reports/OnlineTransport.h"
#include "app/reports/UpdateManifest.h"
#include "platform/win/PrivateFolder.h"
#include "platform/win/TempFile.h"

#include <QBuffer>
#include <QFile>
#include <QUrl>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <utility>
#include <unistd.h>

namespace calyra::updates {

namespace {

// The folder part of a manifest's name: "CALYRA33.INF" keeps its files in
// "CALYRA33/".
std::string ItemFolder(const std::string& controlFile) {
    const std::size_t dot = controlFile.rfind('.');
    return dot == std::string::npos ? controlFile : controlFile.substr(0, dot);
}

std::string JoinUrl(const std::string& base, const std::string& tail) {
    std::string url = base;
    // Trailing slashes are dropped first, so "base", "base/" and "base//" all lead to "base/tail".
    while (!url.empty() && url.back() == '/') {
        url.pop_back();
    }
    return url + "/" + tail;
}

bool IsConnectionFailure(online::CallOutcome outcome) {
    return outcome == online::CallOutcome::NoConnection || outcome == online::CallOutcome::TimedOut;
}

// A relative path of the documentation (its "/" or "\" separated parts,
// none empty, "." or ".."); empty when it is not one.
std::string RelativeDocumentPath(const std::string& text) {
    std::string path;
    std::string part;
    // Closes the part collected so far and adds it to the path with '/'. It refuses an empty part,
    // so a leading, trailing or doubled separator makes the whole text invalid. "Videos\Intro"
    // comes out as "Videos/Intro".
    auto take = [&]() {
        if (part.empty() || part == "." || part == "..") {
            return false;
        }
        path += (path.empty() ? "" : "/") + part;
        part.clear();
        return true;
    };
    for (const char c : text) {
        if (c == '/' || c == '\\') {
            if (!take()) {
                return {};
            }
        } else if (static_cast<unsigned char>(c) < 0x20) {
            return {};
        } else {
            part += c;
        }
    }
    // No separator follows the last part, so it is taken here. Empty text fails at this point too.
    return take() ? path : std::string();
}

} // namespace

std::string ProgramControlFile(int major, int minor) {
    char name[48];
    std::snprintf(name, sizeof name, "CALYRA%d%d.INF", major, minor);
    return name;
}

std::string DownloadFolder() {
    const std::string temp = win::UserTempFolder();
    if (temp.empty()) {
        return {};
    }
    const std::string folder = temp + "updates/";
    // The folder is checked without its trailing slash but returned with it, so callers append
    // file names directly. An empty result means there is no usable folder, and nothing may be
    // written.
    return win::EnsurePrivateFolder(folder.substr(0, folder.size() - 1)) ? folder : std::string();
}

std::string ConvertDocumentsPrefix(const std::string& path, const std::string& documentsFolder) {
    static const std::string prefix = "{WEBDOCS}";
    if (path.find(prefix) == std::string::npos) {
        return path;
    }
    std::string converted = documentsFolder;
    // With the documents folder "/srv/docs", "{WEBDOCS}\Videos" becomes "/srv/docs/Videos/". The
    // prefix alone gives "/srv/docs", with no slash added.
    if (path.size() > prefix.size()) {
        for (const char c : path.substr(prefix.size())) {
            converted += c == '\\' ? '/' : c;
        }
        if (converted.empty() || converted.back() != '/') {
            converted += '/';
        }
    }
    return converted;
}

TUpdateRun::TUpdateRun(TUpdateOptions options) : Options(std::move(options)) {}

// Deletes what the run still owns. Files handed out by TakeUpdate are no longer on the list and
// stay on disk.
TUpdateRun::~TUpdateRun() { DeleteCreatedFiles(); }

// Like the getters below, returns a copy made under ResultLock, because the run's thread may be
// writing the results meanwhile.
std::string TUpdateRun::GetUpdateFile() const {
    const std::lock_guard<std::mutex> lock(ResultLock);
    return UpdateFile;
}

std::string TUpdateRun::GetUpdateMessage() const {
    const std::lock_guard<std::mutex> lock(ResultLock);
    return Message;
}

std::string TUpdateRun::VerifiedSha256() const {
    const std::lock_guard<std::mutex> lock(ResultLock);
    return Sha256;
}

std::vector<std::string> TUpdateRun::InstalledFiles() const {
    const std::lock_guard<std::mutex> lock(ResultLock);
    return Installed;
}

TVerifiedUpdate TUpdateRun::TakeUpdate() {
    const std::lock_guard<std::mutex> lock(ResultLock);
    // RunProgram fills Verified before this state is set, so whoever sees the state finds a
    // complete record.
    if (StateCode.load() != usProgramReady) {
        return {};
    }
    for (const std::string* file : {&Verified.Package, &Verified.Manifest, &Verified.Signature}) {
        // Taking the paths off the list passes ownership to the caller; otherwise the destructor
        // would delete the files before the installer has read them.
        std::erase(CreatedFiles, *file);
    }
    return std::exchange(Verified, TVerifiedUpdate{});
}

// Ends a run with its final state. The state is stored last, so a thread that sees it also finds
// the message. An empty message leaves the earlier one in place and logs nothing.
void TUpdateRun::End(int state, const std::string& message) {
    {
        const std::lock_guard<std::mutex> lock(ResultLock);
        if (!message.empty()) {
            Message = message;
        }
    }
    if (!message.empty()) {
        Log(message);
    }
    StateCode.store(state);
}

void TUpdateRun::Log(const std::string& line) {
    if (Options.LogFile.empty()) {
        return;
    }
    // The file is opened for each line and failures are ignored, so a log that cannot be written
    // does not stop an update.
    std::ofstream log(Options.LogFile, std::ios::app);
    if (!log) {
        return;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    log << stamp << ' ' << line << '\n';
}

void TUpdateRun::DeleteCreatedFiles() {
    const std::lock_guard<std::mutex> lock(ResultLock);
    for (const std::string& file : CreatedFiles) {
        ::unlink(file.c_str());
    }
    // Emptying the list lets the destructor call this again without unlinking the same paths
    // twice.
    CreatedFiles.clear();
}

// Does the whole run on the calling thread; TUpdateThread gives it one of its own. The site's URL
// and the key are checked before anything is fetched, since without a key no answer could be
// verified.
void TUpdateRun::StartUpdate() {
    StateCode.store(usChecking);
    PercentDone.store(0);
    const QUrl base(QString::fromStdString(Options.ServerURL));
    if (Options.ServerURL.empty() || !online::IsHttpsUrl(base)) {
        End(usNotAvailable, "Updates are not available: no update site is set up");
        return;
    }
    if (!InstalledPublicKey()) {
        End(usNotAvailable, "Updates are not available: the update key is not installed");
        return;
    }
    Log("Checking " + JoinUrl(Options.ServerURL, Options.ControlFile));
    if (Options.Kind == TUpdateKind::Program) {
        RunProgram(Options.ServerURL);
    } else {
        RunDocuments(Options.ServerURL);
    }
}

// Fetches the manifest and then its signature, and returns true only when the two match. On false,
// End has already set the state and message, so callers just return.
bool TUpdateRun::FetchManifest(const std::string& base, std::string& manifestText) {
    const std::string url = JoinUrl(base, Options.ControlFile);
    // The order matters: the second pass verifies the text that the first one stored.
    for (const bool signature : {false, true}) {
        QBuffer sink;
        sink.open(QIODevice::WriteOnly);
        online::CallError error;
        const std::int64_t limit = signature ? 64 : static_cast<std::int64_t>(kMaxManifestSize);
        if (!online::HttpsGet(QUrl(QString::fromStdString(signature ? url + ".sig" : url)), sink, {}, &Cancel, limit,
                              error)) {
            if (error.outcome == online::CallOutcome::Cancelled) {
                End(usFinished, "The update was cancelled");
            } else if (IsConnectionFailure(error.outcome)) {
                End(usCannotConnect, "Can't connect to update site: " + error.text);
            } else {
                End(usRefused, "The update site's answer was refused: " + error.text);
            }
            return false;
        }
        if (signature) {
            const std::optional<TPublicKey> key = InstalledPublicKey();
            const std::string sig = sink.data().toStdString();
            // The key is read anew here, so it can be missing although StartUpdate found it; that
            // counts as an invalid signature.
            if (!key || !VerifySignature(manifestText, sig, *key)) {
                End(usRefused, "The update's signature is not valid; nothing was installed");
                return false;
            }
            const std::lock_guard<std::mutex> lock(ResultLock);
            // Kept byte for byte, because the signature covers exactly these bytes and RunProgram
            // writes them out for the installer.
            ManifestText = manifestText;
            SignatureBytes = sig;
        } else {
            manifestText = sink.data().toStdString();
        }
    }
    return true;
}

std::string TUpdateRun::KeepFile(const std::string& bytes) {
    const std::string folder = DownloadFolder();
    if (folder.empty()) {
        return {};
    }
    std::string path = folder + "calyra-XXXXXX";
    // mkstemp replaces the X's inside `path` itself and creates a new file, so `path` holds the
    // real name only after this call.
    const int fd = ::mkstemp(path.data());
    if (fd < 0) {
        return {};
    }
    {
        const std::lock_guard<std::mutex> lock(ResultLock);
        // Recorded before the first write, so a file left half written by an error is still
        // deleted with the run.
        CreatedFiles.push_back(path);
    }
    std::size_t written = 0;
    while (written < bytes.size()) {
        // write may accept fewer bytes than offered, so the loop carries on from where it stopped.
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n <= 0) {
            ::close(fd);
            return {};
        }
        written += static_cast<std::size_t>(n);
    }
    // close can report a write error that came late, so the file counts as kept only when it
    // succeeds.
    return ::close(fd) == 0 ? path : std::string();
}

// Downloads one file and returns its path only when both length and hash agree with the manifest.
// An empty result means End has already been called. Rejected files stay on CreatedFiles and are
// deleted with the run.
std::string TUpdateRun::FetchItem(const std::string& url, std::uint64_t size, const std::string& sha256) {
    const std::string folder = DownloadFolder();
    if (folder.empty()) {
        End(usRefused, "The update cannot be downloaded: no private folder for it");
        return {};
    }
    std::string path = folder + "calyra-XXXXXX";
    const int fd = ::mkstemp(path.data());
    if (fd < 0) {
        End(usRefused, "The update cannot be downloaded: no file for it");
        return {};
    }
    {
        const std::lock_guard<std::mutex> lock(ResultLock);
        CreatedFiles.push_back(path);
    }
    QFile file;
    // AutoCloseHandle makes QFile the descriptor's owner once open succeeds; only after a failed
    // open must it be closed by hand.
    if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        End(usRefused, "The update cannot be downloaded: no file for it");
        return {};
    }
    StateCode.store(usDownloading);
    online::CallError error;
    const auto progress = [this, size](std::int64_t received, std::int64_t) {
        if (size > 0 && received >= 0) {
            // Multiplying first keeps the fraction: 500,000 of 2,000,000 bytes gives 25. Sizes are
            // limited to kMaxDownloadSize, so the product fits in 64 bits, and the test above
            // prevents a division by zero.
            PercentDone.store(static_cast<int>(static_cast<std::uint64_t>(received) * 100 / size));
        }
    };
    // A file longer than announced is refused as too large, never cut to size.
    const bool fetched = online::HttpsGet(QUrl(QString::fromStdString(url)), file, progress, &Cancel,
                                          static_cast<std::int64_t>(size), error);
    // Closing writes out what QFile still buffers; the length and hash below are read from the
    // disk through the path.
    file.close();
    if (!fetched) {
        if (error.outcome == online::CallOutcome::Cancelled) {
            End(usFinished, "The update was cancelled");
        } else if (IsConnectionFailure(error.outcome)) {
            End(usCannotConnect, "Can't connect to update site: " + error.text);
        } else if (error.outcome == online::CallOutcome::TooLarge) {
            End(usRefused, "The update's download is larger than announced; nothing was installed");
        } else {
            End(usRefused, "The update could not be downloaded: " + error.text);
        }
        return {};
    }
    std::uint64_t got = 0;
    // Opened at its end, the stream's position is the file's length. If it cannot be opened, `got`
    // stays 0.
    if (std::ifstream in{path, std::ios::binary | std::ios::ate}) {
        got = static_cast<std::uint64_t>(in.tellg());
    }
    if (got != size) {
        End(usRefused, "The update's download is incomplete; nothing was installed");
        return {};
    }
    // The expected hash comes from the signed manifest, so this comparison extends the signature
    // to the downloaded file.
    if (FileSha256(path) != sha256) {
        End(usRefused, "The update's download does not match its checksum; nothing was installed");
        return {};
    }
    PercentDone.store(100);
    return path;
}

std::optional<TManifest> TUpdateRun::LoadManifest(const std::string& base, const char* whose) {
    std::string text;
    // The text is parsed only after FetchManifest has verified its signature.
    if (!FetchManifest(base, text)) {
        return std::nullopt;
    }
    std::string error;
    std::optional<TManifest> manifest = ParseManifest(text, error);
    if (!manifest) {
        End(usRefused, std::string("The ") + whose + " manifest is not valid: " + error);
    }
    return manifest;
}

void TUpdateRun::RunProgram(const std::string& base) {
    const std::optional<TManifest> manifest = LoadManifest(base, "update's");
    if (!manifest) {
        return;
    }
    // An equal or older version is not offered: 3.3.0 on offer against a running 3.3 compares as 0
    // and ends here.
    if (!manifest->Package.Present() || CompareVersions(manifest->Version, Options.CurrentVersion) <= 0) {
        End(usUpToDate, "Calyra is up to date");
        return;
    }
    Log("Downloading version " + manifest->Version);
    const std::string url = JoinUrl(base, ItemFolder(Options.ControlFile) + "/" + manifest->Package.File);
    const std::string package = FetchItem(url, manifest->Package.Size, manifest->Package.Sha256);
    if (package.empty()) {
        return;
    }
    // The installer verifies the manifest again: it goes along with the package.
    std::string manifestCopy;
    std::string signatureCopy;
    {
        // Copied first because KeepFile locks ResultLock itself; calling it with the lock held
        // would deadlock.
        const std::lock_guard<std::mutex> lock(ResultLock);
        manifestCopy = ManifestText;
        signatureCopy = SignatureBytes;
    }
    const std::string manifestFile = KeepFile(manifestCopy);
    const std::string signatureFile = KeepFile(signatureCopy);
    if (manifestFile.empty() || signatureFile.empty()) {
        End(usRefused, "The update cannot be kept for installation");
        return;
    }
    {
        // The results are complete before End publishes usProgramReady, the state TakeUpdate waits
        // for.
        const std::lock_guard<std::mutex> lock(ResultLock);
        UpdateFile = package;
        Sha256 = manifest->Package.Sha256;
        Service = manifest->ServiceUpdate;
        Verified = {package, manifestFile, signatureFile, manifest->Package.Sha256};
    }
    End(usProgramReady, "Version " + manifest->Version + " has been downloaded and verified");
}

void TUpdateRun::RunDocuments(const std::string& base) {
    const std::optional<TManifest> manifest = LoadManifest(base, "documentation's");
    if (!manifest) {
        return;
    }
    // The archive's hash serves as its identity: if it equals the installed one, there is nothing
    // to do and the run ends without a message.
    if (!manifest->Documents.Present() || manifest->Documents.Sha256 == Options.InstalledDocs) {
        End(usFinished, "");
        return;
    }
    // Where the archive goes: the documents folder, or a folder below it
    // ("{WEBDOCS}\<relative folder>").
    const std::string& where = manifest->DocumentsTarget;
    // The prefix is 9 characters long, so where[9] must be a separator and the relative folder
    // starts at 10. "{WEBDOCS}\Videos" passes; "{WEBDOCS}x", "{WEBDOCS}\" and "{WEBDOCS}\..\x" are
    // refused. Both this and the document to open are checked before the download starts.
    if (where.size() > 9 && ((where[9] != '\\' && where[9] != '/') || RelativeDocumentPath(where.substr(10)).empty())) {
        End(usRefused, "The documentation's target folder is not valid");
        return;
    }
    std::string target = ConvertDocumentsPrefix(where, Options.DocumentsFolder);
    // Removes the slash ConvertDocumentsPrefix adds behind a subfolder. The length test leaves the
    // plain documents folder as it was configured.
    if (target.size() > Options.DocumentsFolder.size() && target.back() == '/') {
        target.pop_back();
    }
    std::string open;
    if (!manifest->DocumentsOpen.empty()) {
        const std::string relative = RelativeDocumentPath(manifest->DocumentsOpen);
        if (relative.empty()) {
            End(usRefused, "The documentation's document to open is not valid");
            return;
        }
        open = Options.DocumentsFolder + "/" + relative;
    }
    const std::string url = JoinUrl(base, ItemFolder(Options.ControlFile) + "/" + manifest->Documents.File);
    const std::string archive = FetchItem(url, manifest->Documents.Size, manifest->Documents.Sha256);
    if (archive.empty()) {
        return;
    }
    std::vector<std::string> written;
    std::string error;
    if (!UnpackArchive(archive, target, written, error)) {
        End(usRefused, "The documentation could not be installed: " + error);
        return;
    }
    // The archive is no longer needed once unpacked. This call takes ResultLock itself, so it has
    // to stay outside the locked block below.
    DeleteCreatedFiles();
    if (written.empty()) {
        End(usFinished, "");
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(ResultLock);
        Installed = written;
        UpdateFile = open;
        Sha256 = manifest->Documents.Sha256;
        Message = manifest->DocumentsMessage;
    }
    Log("Installed " + std::to_string(written.size()) + " documents");
    // Stored directly instead of through End, since the message is already set and the log line
    // written. It comes last, so the results are in place when the state is seen.
    StateCode.store(usDocumentsInstalled);
}

// The thread's function holds its own share of the run, so the run lives until StartUpdate returns
// even if the caller lets go of it.
TUpdateThread::TUpdateThread(std::shared_ptr<TUpdateRun> run)
    : Thread([run = std::move(run)] { run->StartUpdate(); }) {}

// Destroying a std::thread that is still joinable ends the program, so this waits. It does not
// cancel the run, so it blocks for as long as the run takes.
TUpdateThread::~TUpdateThread() { WaitFor(); }

void TUpdateThread::WaitFor() {
    // The check allows repeated calls, such as an explicit WaitFor followed by the destructor's.
    if (Thread.joinable()) {
        Thread.join();
    }
}

} // namespace calyra::updates
