/*
 * Keeps report uploads on disk under their request id, so that one can be picked up again later.
 * Each id has two files: the bytes to upload and the facts, which hold name, compression flag and
 * cost on a line each and then the description. KeepUpload writes the pair, KeptUpload reads it
 * back and ForgetUpload removes it; all three check the id before it becomes part of a path.
 */
#include "app/reports/KeptRequests.h"

#include "app/reports/ReportAccountStore.h"
#include "platform/win/PrivateFile.h"
#include "platform/win/PrivateFolder.h"

#include <cctype>
#include <cstddef>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace calyra::reports {

namespace {

// The facts are a few lines and the description; the upload is the
// compressed recording.
constexpr std::size_t kMaxFactsBytes = 1 << 20;
constexpr std::size_t kMaxUploadBytes = std::size_t(1) << 30;

std::string Folder() { return ReportSettingsFolder() + "/report-requests"; }
std::string UploadPath(const std::string& id) { return Folder() + "/" + id + ".upload"; }
std::string FactsPath(const std::string& id) { return Folder() + "/" + id + ".request"; }

// Takes the text up to the next line feed from `text` at `at`.
bool TakeLine(const std::string& text, std::size_t& at, std::string& line) {
    const std::size_t end = text.find('\n', at);
    // A line without its line feed is refused, so facts cut short there are not accepted.
    if (end == std::string::npos) {
        return false;
    }
    line = text.substr(at, end - at);
    at = end + 1;
    return true;
}

} // namespace

bool IsRequestId(const std::string& id) {
    if (id.size() != 36) {
        return false;
    }
    for (std::size_t i = 0; i < id.size(); ++i) {
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        // Hyphens at these four places and hex digits elsewhere leave no room for '/' or '.', so
        // an id cannot lead out of the folder.
        if (hyphen ? id[i] != '-' : !std::isxdigit(static_cast<unsigned char>(id[i]))) {
            return false;
        }
    }
    return true;
}

bool KeepUpload(const TRequestUpload& upload) {
    // A line feed in the name or the cost would shift the lines after it; the description comes
    // last and may hold them.
    if (!IsRequestId(upload.RequestId) || upload.TraceName.find('\n') != std::string::npos ||
        upload.Cost.find('\n') != std::string::npos || !MakePrivateFolder(Folder())) {
        return false;
    }
    std::ifstream in(upload.FilePath, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // A file that could not be opened fails without reaching its end; without this check it would
    // be kept as an empty upload.
    if (!in.good() && !in.eof()) {
        return false;
    }
    const std::string facts = upload.TraceName + "\n" + (upload.Compressed ? "1" : "0") + "\n" + upload.Cost +
                              "\n" + upload.Description;
    if (win::WritePrivateFile(UploadPath(upload.RequestId), bytes) != 0 ||
        win::WritePrivateFile(FactsPath(upload.RequestId), facts) != 0) {
        // Removes both files, so that no half of the pair stays behind.
        ForgetUpload(upload.RequestId);
        return false;
    }
    return true;
}

std::optional<TRequestUpload> KeptUpload(const std::string& requestId) {
    if (!IsRequestId(requestId) || !win::IsPrivateFolder(Folder())) {
        return std::nullopt;
    }
    std::string facts;
    std::string bytes;
    // The bytes are read only to see that the upload is readable and within its limit; the caller
    // gets the path.
    if (!win::ReadPrivateFile(FactsPath(requestId), kMaxFactsBytes, facts) ||
        !win::ReadPrivateFile(UploadPath(requestId), kMaxUploadBytes, bytes)) {
        return std::nullopt;
    }
    TRequestUpload upload;
    std::size_t at = 0;
    std::string compressed;
    if (!TakeLine(facts, at, upload.TraceName) || !TakeLine(facts, at, compressed) ||
        !TakeLine(facts, at, upload.Cost) || (compressed != "0" && compressed != "1")) {
        return std::nullopt;
    }
    upload.Description = facts.substr(at);
    upload.Compressed = compressed == "1";
    upload.RequestId = requestId;
    // Points to the kept copy, which is gone after ForgetUpload.
    upload.FilePath = UploadPath(requestId);
    return upload;
}

void ForgetUpload(const std::string& requestId) {
    if (!IsRequestId(requestId)) {
        return;
    }
    // Results are ignored, since either file may be missing after a failed KeepUpload.
    unlink(UploadPath(requestId).c_str());
    unlink(FactsPath(requestId).c_str());
}

} // namespace calyra::reports
