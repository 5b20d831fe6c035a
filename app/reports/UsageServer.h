#pragma once

// The usage server's contract: a plain text message (SendMessageA) and an
// uploaded file (UploadFile), over HTTPS (OnlineTransport.h).
//
// The account name and password are the caller's to supply; none is built
// into the program. Texts are code page 1252 in the program and UTF-8 on
// the wire. The endpoint is the per-user setting "Usage Server URL" under
// the Updates key (OnlineEndpoints.h).

#include "app/reports/OnlineTransport.h"

#include <QUrl>

#include <cstdint>
#include <memory>
#include <string>

namespace usageserver {

// Results of the usage server's operations (not the report server's set).
enum iStatus {
    iOK = 0,
    iTimeout = 1,
    iError = 2,
    iCRCError = 3,
    iUnknown = 4,
};

const char* StatusName(iStatus status);
bool StatusFromName(const QString& name, iStatus& status);

struct TMessageStruct {
    std::string Name;
    std::string Password;
    std::string Message;
    std::string UserName;
};

// An uploaded file. `File` travels as the content of the file at
// `FilePath`, streamed from disk; `CRC` is its CRC-32 (online::FileCrc32).
struct TFileUploadStruct {
    std::string Name;
    std::string Password;
    std::string Username;
    std::string Filename;
    std::string FilePath;
    std::int32_t Compressed = 0;
    std::uint32_t CRC = 0;
    std::string Text;
    std::string Attn;
};

// The usage server bound to one endpoint. An operation returns true when
// the server answered (its status in `result`), false with `error` filled
// when the call did not complete.
class IUsageServer {
public:
    explicit IUsageServer(const QUrl& endpoint);

    const QUrl& Endpoint() const { return endpoint_; }

    bool SendMessageA(const TMessageStruct& pMessageStruct, iStatus& result,
                      online::CallError& error);
    // A file that cannot be read gives false (LocalError) without a request.
    // `cancel`, when given and set, ends the upload at once (Cancelled).
    bool UploadFile(const TFileUploadStruct& pTFileUploadStruct, iStatus& result,
                    online::CallError& error, const std::atomic<bool>* cancel = nullptr);

private:
    QUrl endpoint_;
};

// Binds the interface to `address`, or, when it is empty, to the configured
// usage server. Null with `error` filled when there is no usable https:
// address.
std::unique_ptr<IUsageServer> GetIUsageServer(const std::string& address = {},
                                              online::CallError* error = nullptr);

} // namespace usageserver
