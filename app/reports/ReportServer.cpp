#include "app/reports/ReportServer.h"

#include "app/reports/Base64FileBody.h"
#include "app/reports/OnlineCrc.h"
#include "app/reports/OnlineEndpoints.h"
#include "app/reports/SoapCall.h"
#include "database/FileCompression.h"
#include "platform/win/PrivateFolder.h"
#include "platform/win/TempFile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using online::CallError;
using online::CallOutcome;
using online::FromProgramText;
using online::ToProgramText;
using soap::Value;

namespace reportserver {
namespace {

const char kServer[] = "report server";
// Answers other than a download are small.
constexpr std::int64_t kMaxSmallAnswer = std::int64_t{1} << 20;
// A download's answer: the report's base64 text and its envelope.
constexpr std::int64_t kMaxDownloadAnswer = (kMaxReportBytes + 2) / 3 * 4 + (std::int64_t{1} << 20);

const char* const kStatusNames[] = {"iOK", "iTimeout", "iError", "iNotFound", "iCRCError", "iUnknown"};

Value Text(const std::string& text) {
    return Value::String(FromProgramText(text));
}

soap::Message MakeMessage(const char* operation, bool withHeader, const TReportHeader& header) {
    soap::Message message;
    message.operation = QString::fromLatin1(operation);
    if (withHeader) {
        message.hasHeader = true;
        message.header = Value::Record(QStringLiteral("TReportHeader"));
        message.header.Add(QStringLiteral("SessionID"), Text(header.SessionID));
    }
    return message;
}

bool ReadStatus(const Value* value, iStatus& status) {
    QString name;
    return soap::ReadText(value, name) && StatusFromName(name.trimmed(), status);
}

bool ReadProgramText(const Value* value, std::string& out) {
    QString text;
    if (value == nullptr) {
        out.clear();
        return true; // a member the server left out reads as empty
    }
    if (!soap::ReadText(value, text)) {
        return false;
    }
    out = ToProgramText(text);
    return true;
}

// An answer whose result is a bare status.
bool StatusAnswer(const soap::Envelope& answer, iStatus& result, CallError& error) {
    if (!ReadStatus(answer.Part(QStringLiteral("return")), result)) {
        return online::MalformedAnswer(kServer, "the status is missing or unknown", error);
    }
    return true;
}

// The record result of an answer, with its status read.
const Value* RecordAnswer(const soap::Envelope& answer, iStatus& status, CallError& error) {
    const Value* record = answer.Part(QStringLiteral("return"));
    if (record == nullptr || record->kind != Value::Kind::Record ||
        !ReadStatus(record->Member(QStringLiteral("Status")), status)) {
        online::MalformedAnswer(kServer, "the status is missing or unknown", error);
        return nullptr;
    }
    return record;
}

void SetFailure(CallError* out, const CallError& error) {
    if (out != nullptr) {
        *out = error;
    }
}

std::unique_ptr<Ireportserver> Bind(const std::string& sessionId, bool withHeader, CallError& error) {
    auto server = GetIreportserver({}, &error);
    if (server && withHeader) {
        server->SetHeader(TReportHeader{sessionId});
    }
    return server;
}

} // namespace

const char* StatusName(iStatus status) {
    const int index = static_cast<int>(status);
    return index >= 0 && index <= 5 ? kStatusNames[index] : "iError";
}

bool StatusFromName(const QString& name, iStatus& status) {
    for (int i = 0; i <= 5; ++i) {
        if (name == QLatin1String(kStatusNames[i])) {
            status = static_cast<iStatus>(i);
            return true;
        }
    }
    return false;
}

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
    if (!online::SoapCall(endpoint_, soap::ReportServerService(), message, {}, kMaxSmallAnswer, kServer, answer,
                          error)) {
        return false;
    }
    const Value* record = RecordAnswer(answer, result.Status, error);
    if (record == nullptr) {
        return false;
    }
    if (!ReadProgramText(record->Member(QStringLiteral("SessionID")), result.SessionID)) {
        return online::MalformedAnswer(kServer, "the session is unreadable", error);
    }
    return true;
}

bool Ireportserver::Logout(iStatus& result, CallError& error) {
    soap::Envelope answer;
    return online::SoapCall(endpoint_, soap::ReportServerService(), MakeMessage("Logout", hasHeader_, header_), {},
                            kMaxSmallAnswer, kServer, answer, error) &&
           StatusAnswer(answer, result, error);
}

bool Ireportserver::UploadFile(const TFileUploadStruct& pFileUploadStruct, iStatus& result, CallError& error) {
    const TFileUploadStruct& u = pFileUploadStruct;
    soap::Message message = MakeMessage("UploadFile", hasHeader_, header_);
    Value upload = Value::Record(QStringLiteral("TFileUploadStruct"));
    upload.Add(QStringLiteral("Filename"), Text(u.Filename));
    upload.Add(QStringLiteral("FileDescription"), Text(u.FileDescription));
    upload.Add(QStringLiteral("Name"), Text(u.Name));
    upload.Add(QStringLiteral("FileID"), Text(u.FileID));
    upload.Add(QStringLiteral("File"), Value::StreamedBase64());
    upload.Add(QStringLiteral("Compressed"), Value::Int(u.Compressed));
    upload.Add(QStringLiteral("ReportType"), Value::Int(u.ReportType));
    upload.Add(QStringLiteral("CRC"), Value::UnsignedInt(u.CRC));
    upload.Add(QStringLiteral("ReportCost"), Text(u.ReportCost));
    message.parts.emplace_back(QStringLiteral("pFileUploadStruct"), std::move(upload));
    soap::Envelope answer;
    return online::SoapCall(endpoint_, soap::ReportServerService(), message, FromProgramText(u.FilePath),
                            kMaxSmallAnswer, kServer, answer, error) &&
           StatusAnswer(answer, result, error);
}

bool Ireportserver::DownloadFile(const std::string& ID, TFileDownloadStruct& result, CallError& error) {
    soap::Message message = MakeMessage("DownloadFile", hasHeader_, header_);
    message.parts.emplace_back(QStringLiteral("ID"), Text(ID));
    soap::Envelope answer;
    if (!online::SoapCall(endpoint_, soap::ReportServerService(), message, {}, kMaxDownloadAnswer, kServer,
                          answer, error)) {
        return false;
    }
    const Value* record = RecordAnswer(answer, result.Status, error);
    if (record == nullptr) {
        return false;
    }
    if (result.Status != iOK) {
        return true; // the other members mean nothing then
    }
    const Value* file = record->Member(QStringLiteral("File"));
    const bool ok = ReadProgramText(record->Member(QStringLiteral("Filename")), result.Filename) &&
                    ReadProgramText(record->Member(QStringLiteral("FileDescription")), result.FileDescription) &&
                    ReadProgramText(record->Member(QStringLiteral("FileID")), result.FileID) &&
                    (file == nullptr || soap::ReadBytes(file, result.File)) &&
                    soap::ReadInt(record->Member(QStringLiteral("Compressed")), result.Compressed) &&
                    soap::ReadInt(record->Member(QStringLiteral("Filenumber")), result.Filenumber) &&
                    soap::ReadUnsignedInt(record->Member(QStringLiteral("CRC")), result.CRC);
    if (!ok) {
        return online::MalformedAnswer(kServer, "the report's record is incomplete", error);
    }
    return true;
}

bool Ireportserver::QueryReports(TReportQueryStruct& result, CallError& error) {
    soap::Envelope answer;
    if (!online::SoapCall(endpoint_, soap::ReportServerService(), MakeMessage("QueryReports", hasHeader_, header_),
                          {}, kMaxSmallAnswer, kServer, answer, error)) {
        return false;
    }
    const Value* record = RecordAnswer(answer, result.Status, error);
    if (record == nullptr) {
        return false;
    }
    if (result.Status == iOK && !soap::ReadInt(record->Member(QStringLiteral("Number")), result.Number)) {
        return online::MalformedAnswer(kServer, "the number of reports is missing", error);
    }
    return true;
}

bool Ireportserver::AcknowledgeFile(const TFileRcvdStruct& pFileRcvdStruct, iStatus& result, CallError& error) {
    soap::Message message = MakeMessage("AcknowledgeFile", hasHeader_, header_);
    Value received = Value::Record(QStringLiteral("TFileRcvdStruct"));
    received.Add(QStringLiteral("Filenumber"), Value::Int(pFileRcvdStruct.Filenumber));
    message.parts.emplace_back(QStringLiteral("pFileRcvdStruct"), std::move(received));
    soap::Envelope answer;
    return online::SoapCall(endpoint_, soap::ReportServerService(), message, {}, kMaxSmallAnswer, kServer, answer,
                            error) &&
           StatusAnswer(answer, result, error);
}

bool Ireportserver::QueryPrices(TPriceStruct& result, CallError& error) {
    soap::Envelope answer;
    if (!online::SoapCall(endpoint_, soap::ReportServerService(), MakeMessage("QueryPrices", hasHeader_, header_),
                          {}, kMaxSmallAnswer, kServer, answer, error)) {
        return false;
    }
    const Value* record = RecordAnswer(answer, result.Status, error);
    if (record == nullptr) {
        return false;
    }
    if (result.Status == iOK &&
        !(ReadProgramText(record->Member(QStringLiteral("ErrorPrice")), result.ErrorPrice) &&
          ReadProgramText(record->Member(QStringLiteral("BasePrice")), result.BasePrice) &&
          ReadProgramText(record->Member(QStringLiteral("ClinicianPrice")), result.ClinicianPrice))) {
        return online::MalformedAnswer(kServer, "the prices are unreadable", error);
    }
    return true;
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
        if (server->QueryReports(answered, error) && answered.Status == iOK) {
            number = answered.Number;
        }
    }
    SetFailure(errorOut, error);
    return number;
}

std::string ReportDownloadFolder() {
    const std::string temp = win::UserTempFolder();
    if (temp.empty()) {
        return {};
    }
    const std::string folder = temp + "reports";
    return win::EnsurePrivateFolder(folder) ? folder + "/" : std::string();
}

namespace {

// Writes the report into a new file of the private folder; its path, or
// empty when it could not be written (nothing is left behind then).
std::string WriteReportFile(const QByteArray& bytes) {
    const std::string folder = ReportDownloadFolder();
    if (folder.empty()) {
        return {};
    }
    std::string path = folder + "RPTXXXXXX";
    const int fd = mkstemp(path.data());
    if (fd < 0) {
        return {};
    }
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        done += n;
    }
    const bool closed = close(fd) == 0;
    if (done != bytes.size() || !closed) {
        unlink(path.c_str());
        return {};
    }
    return path;
}

} // namespace

ReportStruct ReportDownloadFile(const std::string& sessionId, const std::string& requestId, CallError* errorOut) {
    CallError error;
    ReportStruct report;
    report.Status = iError;
    auto server = Bind(sessionId, true, error);
    TFileDownloadStruct download;
    if (!server || !server->DownloadFile(requestId, download, error)) {
        SetFailure(errorOut, error);
        return report;
    }
    report.Status = download.Status;
    if (download.Status != iOK) {
        SetFailure(errorOut, error);
        return report;
    }
    const bool compressed = download.Compressed != 0;
    report.FileDescription = download.FileDescription;
    report.FileID = download.FileID;
    report.Filenumber = download.Filenumber;
    report.Status = iError;
    if (online::Crc32(download.File) != download.CRC) {
        report.Status = iCRCError;
        error.text = "The report arrived damaged (its check sum does not match).";
    } else if (download.File.isEmpty()) {
        error.text = "The report server sent an empty report.";
    } else if (download.File.size() > kMaxReportBytes) {
        error.text = "The report is larger than the program accepts.";
    } else {
        const std::string path = WriteReportFile(download.File);
        if (path.empty()) {
            error.outcome = CallOutcome::LocalError;
            error.text = "The report could not be written to the private download folder.";
        } else if (compressed && !file_uncompress(path.c_str(), static_cast<std::uint64_t>(kMaxReportBytes))) {
            // A report that does not decompress is not a report: no file is
            // handed on, and the status says so.
            unlink(path.c_str());
            error.text = "The report arrived damaged (it could not be decompressed).";
        } else {
            // Decompression made a new file: keep it the user's alone.
            chmod(path.c_str(), 0600);
            report.Filename = path;
            report.Status = iOK;
        }
    }
    SetFailure(errorOut, error);
    return report;
}

int ReportAcknowledgeFile(const std::string& sessionId, int fileNumber, CallError* errorOut) {
    CallError error;
    iStatus status = iError;
    if (auto server = Bind(sessionId, true, error)) {
        iStatus answered = iError;
        if (server->AcknowledgeFile(TFileRcvdStruct{fileNumber}, answered, error)) {
            status = answered;
        }
    }
    SetFailure(errorOut, error);
    return status;
}

int ReportQueryPrices(const std::string& sessionId, std::string& errorPrice, std::string& basePrice,
                      std::string& clinicianPrice, CallError* errorOut) {
    CallError error;
    iStatus status = iError;
    if (auto server = Bind(sessionId, true, error)) {
        TPriceStruct answered;
        if (server->QueryPrices(answered, error)) {
            status = answered.Status;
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
