#pragma once

// Sending a trace straight to the maker's upload service ("Send Direct..."):
// the anonymised recording is written gzip-compressed to a file with a
// unique name in the user's private temporary folder, streamed to the
// service from a worker thread while a busy window shows (the call ends at
// the latest with the transport's time-outs), and removed again whatever
// happened.

#include "app/reports/UsageAccount.h"
#include "platform/win/WinTypes.h"

#include <atomic>
#include <string>

class RawDataFile;

namespace calyra {

// The file that leaves: its path and whether it is gzip-compressed.
struct TUploadFile {
    std::string Path; // empty when it could not be written
    bool Compressed = false;
};

// Writes `recording` with its patient's name replaced by `number` (and no
// patient ID) to a new file of a name of its own (mkstemp) in the private
// temporary folder, then compresses it in place ("wb6 "). A copy that could
// not be compressed stays uncompressed. Nothing is left behind on failure.
TUploadFile PrepareUploadFile(RawDataFile& recording, int number);

// Removes a file made by PrepareUploadFile (and a compression work file
// beside it).
void RemoveUploadFile(const std::string& path);

// What one upload sends.
struct TTraceUpload {
    std::string Path;     // the file
    std::string FileName; // the name it travels under (the trace's name)
    bool Compressed = false;
    std::string UserName; // the doctor's name
    std::string Attn;
    std::string Text;
    TUsageAccount Account;
};

// How an upload ended.
enum class TUploadResult { Sent, NotSetUp, Failed, Cancelled };

// Uploads the file to the usage service; Sent exactly when the service
// answered iOK. `detail` receives the reason of a failure (for the user).
// Safe on any thread. `cancel`, when given and set, ends the upload at
// once (Cancelled).
TUploadResult UploadTraceFile(const TTraceUpload& upload, std::string& detail,
                              const std::atomic<bool>* cancel = nullptr);

// Runs UploadTraceFile on a worker thread while a progress form with
// Cancel, owned by `owner`, shows. The user-interface thread keeps
// painting and answering meanwhile.
TUploadResult RunTraceUpload(HWND owner, const TTraceUpload& upload, std::string& detail);

} // namespace calyra
