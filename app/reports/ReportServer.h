#pragma once

// The report server's contract and the seven client calls around it.
//
// The report server takes report requests (a compressed recording with a
// description and a price), tells how many reports are ready, hands them
// out and takes their receipt. `Ireportserver` speaks its SOAP interface
// over HTTPS (OnlineTransport.h); the free functions below bind it afresh
// for each call, turn every failure into a status and hand back plain
// values. Texts are code page 1252 in the program and UTF-8 on the wire.
//
// The endpoint is the per-user setting "Report Server URL" under the
// Updates key (OnlineEndpoints.h); without one, or with an address that is
// not https:, every call fails with iError and touches no network.

#include "app/reports/OnlineTransport.h"

#include <QByteArray>
#include <QUrl>

#include <cstdint>
#include <memory>
#include <string>

namespace reportserver {

// Results of the report server's operations.
enum iStatus {
    iOK = 0,       // the operation succeeded
    iTimeout = 1,  // time-out on the server
    iError = 2,    // failure, also any call that did not complete
    iNotFound = 3, // the asked item does not exist (no report for the id yet)
    iCRCError = 4, // the CRC-32 of a file does not match its bytes
    iUnknown = 5,  // login refused: wrong account number or password
};

// The name of a status as it travels ("iOK" ...), and back (false when the
// name is none of them).
const char* StatusName(iStatus status);
bool StatusFromName(const QString& name, iStatus& status);

struct TLoginStruct {
    std::string Name;     // report account number
    std::string Password; // report account password (never logged)
};

struct TSessionStruct {
    iStatus Status = iError;
    std::string SessionID;
};

// A report request. `File` travels as the content of the file at
// `FilePath`, streamed from disk; `CRC` is its CRC-32.
struct TFileUploadStruct {
    std::string Filename;
    std::string FileDescription;
    std::string Name; // sent empty
    std::string FileID;
    std::string FilePath;
    std::int32_t Compressed = 0;
    std::int32_t ReportType = 0;
    std::uint32_t CRC = 0;
    std::string ReportCost;
};

struct TFileDownloadStruct {
    iStatus Status = iError;
    std::string Filename;
    std::string FileDescription;
    std::string FileID;
    QByteArray File;
    std::int32_t Compressed = 0;
    std::int32_t Filenumber = 0;
    std::uint32_t CRC = 0;
};

struct TPriceStruct {
    iStatus Status = iError;
    std::string ErrorPrice;
    std::string BasePrice;
    std::string ClinicianPrice;
};

struct TReportHeader {
    std::string SessionID;
};

struct TFileRcvdStruct {
    std::int32_t Filenumber = 0;
};

struct TReportQueryStruct {
    iStatus Status = iError;
    std::int32_t Number = 0;
};

// The most a downloaded report may be (its file as sent, and decompressed).
constexpr std::int64_t kMaxReportBytes = std::int64_t{64} << 20;

// The report server bound to one endpoint. Each operation is one HTTPS
// request; it returns true when the server answered (the answer's own
// status is in the result) and false with `error` filled when the call did
// not complete (no connection, time-out, HTTP error, TLS error, malformed
// answer, SOAP fault). Operations other than Login send the session header
// set with SetHeader.
class Ireportserver {
public:
    explicit Ireportserver(const QUrl& endpoint);

    const QUrl& Endpoint() const { return endpoint_; }
    void SetHeader(const TReportHeader& header);

    bool Login(const TLoginStruct& pLoginInfo, TSessionStruct& result, online::CallError& error);
    bool Logout(iStatus& result, online::CallError& error);
    bool UploadFile(const TFileUploadStruct& pFileUploadStruct, iStatus& result,
                    online::CallError& error);
    bool DownloadFile(const std::string& ID, TFileDownloadStruct& result, online::CallError& error);
    bool QueryReports(TReportQueryStruct& result, online::CallError& error);
    bool AcknowledgeFile(const TFileRcvdStruct& pFileRcvdStruct, iStatus& result,
                         online::CallError& error);
    bool QueryPrices(TPriceStruct& result, online::CallError& error);

private:
    QUrl endpoint_;
    bool hasHeader_ = false;
    TReportHeader header_;
};

// Binds the interface to `address`, or, when it is empty, to the configured
// report server. Null with `error` filled (NotConfigured or BadAddress) when
// there is no usable https: address.
std::unique_ptr<Ireportserver> GetIreportserver(const std::string& address = {},
                                                online::CallError* error = nullptr);

} // namespace reportserver

// The result record of ReportDownloadFile.
struct ReportStruct {
    int Status = reportserver::iError;
    int Filenumber = 0;
    std::string Filename; // the report's file in the private download folder; empty unless written
    std::string FileDescription;
    std::string FileID;
};

// The client calls. Each binds the interface afresh, makes one call and
// never throws; `error` (may be null) tells why a call that did not reach
// an answer failed (its outcome stays Answered when the server answered).
reportserver::TSessionStruct ReportLogin(const std::string& accountNumber,
                                         const std::string& password,
                                         online::CallError* error = nullptr);
int ReportLogout(const std::string& sessionId, online::CallError* error = nullptr);
// Streams the file at `filePath` (not read into memory whole); a file that
// cannot be opened gives iError without contacting the server.
int ReportUploadFile(const std::string& sessionId, const std::string& filePath,
                     const std::string& fileName, const std::string& description,
                     const std::string& name, const std::string& fileId, bool compressed,
                     bool reportType, const std::string& cost, online::CallError* error = nullptr);
// The number of reports ready; 0 on any failure or refusal.
int ReportQueryReports(const std::string& sessionId, online::CallError* error = nullptr);
// Downloads the report for `requestId` into a new file of the private
// download folder (ReportDownloadFolder). The file belongs to the caller,
// which deletes it once stored. A CRC mismatch gives iCRCError, a report
// that cannot be decompressed or is larger than kMaxReportBytes gives
// iError; no file is left in either case.
ReportStruct ReportDownloadFile(const std::string& sessionId, const std::string& requestId,
                                online::CallError* error = nullptr);
int ReportAcknowledgeFile(const std::string& sessionId, int fileNumber,
                          online::CallError* error = nullptr);
// The three prices are set only when the server answers iOK.
int ReportQueryPrices(const std::string& sessionId, std::string& errorPrice, std::string& basePrice,
                      std::string& clinicianPrice, online::CallError* error = nullptr);

// The private (0700) folder downloaded reports are written to, with a
// trailing '/'; empty when it cannot be made safe.
std::string ReportDownloadFolder();
