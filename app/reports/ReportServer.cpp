/*
 * Carries each report server operation as one SOAP call, in two layers. The free functions at the
 * end bind a fresh Ireportserver, call one method on it and reduce the outcome to a status or a
 * plain record. The methods build a message, pass it to online::SoapCall and give the returned
 * envelope to the reader for that kind of answer. No session is remembered between calls: the
 * caller logs in first and passes the SessionID from ReportLogin to every later call, up to
 * ReportLogout.
 */
#include "app/reports/ReportServer.h"

#include "app/reports/OnlineCrc.h"
#include "app/reports/OnlineEndpoints.h"
#include "app/reports/ProgramText.h"
#include "app/reports/ReportAnswers.h"
#include "app/reports/SoapAnswer.h"
#include "app/reports/SoapCall.h"

using online::CallError;
using online::CallOutcome;
using online::FromProgramText;
using soap::Value;

namespace reportserver {
namespace {

// Program strings are code page 1252 bytes, so texts for the message go through this conversion; a
// byte such as \x92 is not valid UTF-8 by itself.
Value Text(const std::string& text) {
    return Value::String(FromProgramText(text));
}

soap::Message MakeMessage(const char* operation, bool withHeader, const TReportHeader& header) {
    soap::Message message;
    message.operation = QString::fromLatin1(operation);
    // Login passes false, as there is no session yet; the other operations pass hasHeader_, so
    // without SetHeader they go out with no header at all, not with an empty one.
    if (withHeader) {
        message.hasHeader = true;
        message.header = Value::Record(QStringLiteral("TReportHeader"));
        message.header.Add(QStringLiteral("SessionID"), Text(header.SessionID));
    }
    return message;
}

// Callers run this after a success as well, so a CallError reused over several calls, as in the
// upload attempts of SendRequest, does not keep an earlier failure.
void SetFailure(CallError* out, const CallError& error) {
    if (out != nullptr) {
        *out = error;
    }
}

std::unique_ptr<Ireportserver> Bind(const std::string& sessionId, bool withHeader, CallError& error) {
    // The empty address selects the configured server. Null comes back with error already filled,
    // so callers only test the pointer and report error.
    auto server = GetIreportserver({}, &error);
    if (server && withHeader) {
        server->SetHeader(TReportHeader{sessionId});
    }
    return server;
}

} // namespace

Ireportserver::Ireportserver(const QUrl& endpoint) : endpoint_(endpoint) {}

void Ireportserver::SetHeader(const TReportHeader& header) {
    header_ = header;
    hasHeader_ = true;
}

bool Ireportserver::Login(const TLoginStruct& pLoginInfo, TSessionStruct& result, CallError& error) {
    soap::Message message = MakeMessage("Login", false, header_);
    Value login = Value::Record(QStringLiteral("TLoginStruct"));
    login.Add(QStringLiteral("Name"), Text(pLoginInfo.Name));
    login.Add(QStringLiteral("Password"), Text(pLoginInfo.Password));
    message.parts.emplace_back(QStringLiteral("pLoginInfo"), std::move(login));
    soap::Envelope answer;
    // The empty argument after the message is the place of the file to stream, which only
    // UploadFile fills. On false the envelope holds nothing to read, and result keeps the caller's
    // value.
    if (!online::SoapCall(endpoint_, soap::ReportServerService(), message, {}, kMaxSmallAnswer, kReportServerName, answer,
                          error)) {
        return false;
    }
    return ReadLoginAnswer(answer, result, error);
}

bool Ireportserver::Logout(iStatus& result, CallError& error) {
    soap::Envelope answer;
    return online::SoapCall(endpoint_, soap::ReportServerService(), MakeMessage("Logout", hasHeader_, header_), {},
                            kMaxSmallAnswer, kReportServerName, answer, error) &&
           ReadStatusAnswer(answer, result, error);
}

bool Ireportserver::UploadFile(const TFileUploadStruct& pFileUploadStruct, iStatus& result, CallError& error) {
    const TFileUploadStruct& u = pFileUploadStruct;
    soap::Message message = MakeMessage("UploadFile", hasHeader_, header_);
    Value upload = Value::Record(QStringLiteral("TFileUploadStruct"));
    upload.Add(QStringLiteral("Filename"), Text(u.Filename));
    upload.Add(QStringLiteral("FileDescription"), Text(u.FileDescription));
    upload.Add(QStringLiteral("Name"), Text(u.Name));
    upload.Add(QStringLiteral("FileID"), Text(u.FileID));
    // Only marks where the file's content belongs. The bytes come from FilePath, passed to
    // SoapCall below as a separate argument, so the file is never held in this record and its
    // local path is not one of the fields sent.
    upload.Add(QStringLiteral("File"), Value::StreamedBase64());
    upload.Add(QStringLiteral("Compressed"), Value::Int(u.Compressed));
    upload.Add(QStringLiteral("ReportType"), Value::Int(u.ReportType));
    // A CRC uses all 32 bits and has to travel unsigned: 4294967295 sent as a signed number would
    // read -1.
    upload.Add(QStringLiteral("CRC"), Value::UnsignedInt(u.CRC));
    upload.Add(QStringLiteral("ReportCost"), Text(u.ReportCost));
    message.parts.emplace_back(QStringLiteral("pFileUploadStruct"), std::move(upload));
    soap::Envelope answer;
    return online::SoapCall(endpoint_, soap::ReportServerService(), message, FromProgramText(u.FilePath),
                            kMaxSmallAnswer, kReportServerName, answer, error) &&
           ReadStatusAnswer(answer, result, error);
}

bool Ireportserver::DownloadFile(const std::string& ID, TFileDownloadStruct& result, CallError& error) {
    soap::Message message = MakeMessage("DownloadFile", hasHeader_, header_);
    message.parts.emplace_back(QStringLiteral("ID"), Text(ID));
    soap::Envelope answer;
    // This answer carries a whole report file, hence the larger limit kMaxDownloadAnswer in place
    // of kMaxSmallAnswer.
    if (!online::SoapCall(endpoint_, soap::ReportServerService(), message, {}, kMaxDownloadAnswer, kReportServerName,
                          answer, error)) {
        return false;
    }
    return ReadDownloadAnswer(answer, result, error);
}

bool Ireportserver::QueryReports(TReportQueryStruct& result, CallError& error) {
    soap::Envelope answer;
    if (!online::SoapCall(endpoint_, soap::ReportServerService(), MakeMessage("QueryReports", hasHeader_, header_),
                          {}, kMaxSmallAnswer, kReportServerName, answer, error)) {
        return false;
    }
    return ReadQueryReportsAnswer(answer, result, error);
}

bool Ireportserver::AcknowledgeFile(const TFileRcvdStruct& pFileRcvdStruct, iStatus& result, CallError& error) {
    soap::Message message = MakeMessage("AcknowledgeFile", hasHeader_, header_);
    Value received = Value::Record(QStringLiteral("TFileRcvdStruct"));
    received.Add(QStringLiteral("Filenumber"), Value::Int(pFileRcvdStruct.Filenumber));
    message.parts.emplace_back(QStringLiteral("pFileRcvdStruct"), std::move(received));
    soap::Envelope answer;
    return online::SoapCall(endpoint_, soap::ReportServerService(), message, {}, kMaxSmallAnswer, kReportServerName, answer,
                            error) &&
           ReadStatusAnswer(answer, result, error);
}

bool Ireportserver::QueryPrices(TPriceStruct& result, CallError& error) {
    soap::Envelope answer;
    if (!online::SoapCall(endpoint_, soap::ReportServerService(), MakeMessage("QueryPrices", hasHeader_, header_),
                          {}, kMaxSmallAnswer, kReportServerName, answer, error)) {
        return false;
    }
    return ReadPricesAnswer(answer, result, error);
}

std::unique_ptr<Ireportserver> GetIreportserver(const std::string& address, CallError* error) {
    QUrl endpoint;
    if (address.empty()) {
        endpoint = online::ReportServerEndpoint();
    } else {
        endpoint = online::EndpointFromSetting(address, online::kReportServerPath);
    }
    if (!endpoint.isValid() || endpoint.isEmpty()) {
        if (error != nullptr) {
            // No request has been made at this point, so there is no HTTP status to give; the
            // outcome tells a missing setting from an address that cannot be used.
            error->httpStatus = 0;
            if (address.empty()) {
                error->outcome = CallOutcome::NotConfigured;
                error->text = "No report server is set up: enter its https: address in the online settings.";
            } else {
                error->outcome = CallOutcome::BadAddress;
                error->text = "The report server address \"" + address +
                              "\" is not a secure (https:) address; nothing was sent.";
            }
        }
        return nullptr;
    }
    return std::make_unique<Ireportserver>(endpoint);
}

} // namespace reportserver

using namespace reportserver;

TSessionStruct ReportLogin(const std::string& accountNumber, const std::string& password, CallError* errorOut) {
    CallError error;
    TSessionStruct session;
    auto server = Bind({}, false, error);
    if (server) {
        TSessionStruct answered;
        // True means only that the server answered. A refused login also comes through here, with
        // iUnknown as its status, while a call that did not complete leaves the default session:
        // iError and an empty id.
        if (server->Login(TLoginStruct{accountNumber, password}, answered, error)) {
            session = answered;
        }
    }
    SetFailure(errorOut, error);
    return session;
}

int ReportLogout(const std::string& sessionId, CallError* errorOut) {
    CallError error;
    iStatus status = iError;
    if (auto server = Bind(sessionId, true, error)) {
        iStatus answered = iError;
        if (server->Logout(answered, error)) {
            status = answered;
        }
    }
    SetFailure(errorOut, error);
    return status;
}

int ReportUploadFile(const std::string& sessionId, const std::string& filePath, const std::string& fileName,
                     const std::string& description, const std::string& name, const std::string& fileId,
                     bool compressed, bool reportType, const std::string& cost, CallError* errorOut) {
    CallError error;
    TFileUploadStruct upload;
    std::int64_t size = 0;
    // The CRC is taken in a pass of its own before the server is bound, and the upload reads the
    // file again. The file must not change between the two, or the server finds a mismatch and
    // answers iCRCError.
    if (!online::FileCrc32(filePath, upload.CRC, size)) {
        error.outcome = CallOutcome::LocalError;
        error.text = "The file " + filePath + " could not be read.";
        SetFailure(errorOut, error);
        return iError;
    }
    upload.Filename = fileName;
    upload.Compressed = compressed ? 1 : 0;
    upload.FileDescription = description;
    upload.FileID = fileId;
    upload.Name = name;
    upload.ReportCost = cost;
    upload.ReportType = reportType ? 1 : 0;
    upload.FilePath = filePath;
    iStatus status = iError;
    if (auto server = Bind(sessionId, true, error)) {
        iStatus answered = iError;
        if (server->UploadFile(upload, answered, error)) {
            status = answered;
        }
    }
    SetFailure(errorOut, error);
    return status;
}

int ReportQueryReports(const std::string& sessionId, CallError* errorOut) {
    CallError error;
    int number = 0;
    if (auto server = Bind(sessionId, true, error)) {
        TReportQueryStruct answered;
        // Number counts only together with iOK. A result of 0 therefore does not tell an empty
        // queue from a failure; for a call that did not complete, errorOut does.
        if (server->QueryReports(answered, error) && answered.Status == iOK) {
            number = answered.Number;
        }
    }
    SetFailure(errorOut, error);
    return number;
}

ReportStruct ReportDownloadFile(const std::string& sessionId, const std::string& requestId, CallError* errorOut) {
    CallError error;
    ReportStruct report;
    report.Status = iError;
    auto server = Bind(sessionId, true, error);
    TFileDownloadStruct download;
    // The test of server comes first, because Bind may have returned null; either failure leaves
    // report at iError with no file name.
    if (!server || !server->DownloadFile(requestId, download, error)) {
        SetFailure(errorOut, error);
        return report;
    }
    // A status such as iNotFound is passed on as the server gave it, with the other fields at
    // their defaults, so the caller can tell a report not ready yet from a failed call.
    report.Status = download.Status;
    if (download.Status != iOK) {
        SetFailure(errorOut, error);
        return report;
    }
    // Replaces the whole record, Status included, and may fill error, so errorOut is set only
    // after it.
    report = TakeDownloadedReport(download, error);
    SetFailure(errorOut, error);
    return report;
}

int ReportAcknowledgeFile(const std::string& sessionId, int fileNumber, CallError* errorOut) {
    CallError error;
    iStatus status = iError;
    if (auto server = Bind(sessionId, true, error)) {
        iStatus answered = iError;
        // As in the other calls, the answer goes into a local first and becomes the status only
        // when the call completed.
        if (server->AcknowledgeFile(TFileRcvdStruct{fileNumber}, answered, error)) {
            status = answered;
        }
    }
    SetFailure(errorOut, error);
    return status;
}

// The error price comes first, the base price second, while CertifyingText takes the report price
// before the error price. All are plain strings, so a swapped pair compiles without a warning.
int ReportQueryPrices(const std::string& sessionId, std::string& errorPrice, std::string& basePrice,
                      std::string& clinicianPrice, CallError* errorOut) {
    CallError error;
    iStatus status = iError;
    if (auto server = Bind(sessionId, true, error)) {
        TPriceStruct answered;
        if (server->QueryPrices(answered, error)) {
            status = answered.Status;
            // Any other status leaves the caller's three strings as they were, so they may be used
            // only after iOK.
            if (status == iOK) {
                errorPrice = answered.ErrorPrice;
                basePrice = answered.BasePrice;
                clinicianPrice = answered.ClinicianPrice;
            }
        }
    }
    SetFailure(errorOut, error);
    return status;
}
