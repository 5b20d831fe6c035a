/*
 * Turns the usage service's two operations into SOAP calls and their answers into a status.
 * GetIUsageServer chooses and checks the endpoint, and the object it returns keeps nothing but
 * that URL, so each request carries the account name and password in its own record. Both
 * operations pack one record as the message's single part, hand it to online::SoapCall and let
 * ReadStatusAnswer read the answer only if that call succeeded. Callers have to look at two
 * results: the bool for the call itself and the iStatus for what the service made of it.
 */
#include "app/reports/UsageServer.h"

#include "app/reports/OnlineEndpoints.h"
#include "app/reports/ProgramText.h"
#include "app/reports/SoapAnswer.h"
#include "app/reports/SoapCall.h"
#include "app/reports/UsageAnswers.h"

#include <QFileInfo>

using online::CallError;
using online::CallOutcome;
using online::FromProgramText;
using soap::Value;

namespace usageserver {
namespace {

// The texts of both records pass through here, so the change from code page 1252 happens in one
// place: an é, byte E9 in the program, goes out as C3 A9 in UTF-8.
Value Text(const std::string& text) {
    return Value::String(FromProgramText(text));
}

} // namespace

IUsageServer::IUsageServer(const QUrl& endpoint) : endpoint_(endpoint) {}

bool IUsageServer::SendMessageA(const TMessageStruct& pMessageStruct, iStatus& result, CallError& error) {
    soap::Message message;
    message.operation = QStringLiteral("SendMessageA");
    Value record = Value::Record(QStringLiteral("TMessageStruct"));
    record.Add(QStringLiteral("Name"), Text(pMessageStruct.Name));
    record.Add(QStringLiteral("Password"), Text(pMessageStruct.Password));
    record.Add(QStringLiteral("Message"), Text(pMessageStruct.Message));
    record.Add(QStringLiteral("UserName"), Text(pMessageStruct.UserName));
    message.parts.emplace_back(QStringLiteral("pMessageStruct"), std::move(record));
    soap::Envelope answer;
    // If SoapCall fails, ReadStatusAnswer is skipped and result keeps the value the caller gave
    // it.
    return online::SoapCall(endpoint_, soap::UsageServerService(), message, {}, kMaxUsageAnswer, kUsageServerName, answer,
                            error) &&
           ReadStatusAnswer(answer, result, error);
}

bool IUsageServer::UploadFile(const TFileUploadStruct& pTFileUploadStruct, iStatus& result, CallError& error,
                              const std::atomic<bool>* cancel) {
    const TFileUploadStruct& u = pTFileUploadStruct;
    const QString path = FromProgramText(u.FilePath);
    // An empty path, a missing file and a folder all end here, before any request. The error is
    // reset first so that nothing from an earlier call stays in it.
    if (u.FilePath.empty() || !QFileInfo(path).isFile()) {
        error = CallError{};
        error.outcome = CallOutcome::LocalError;
        error.text = "The file " + u.FilePath + " could not be read.";
        return false;
    }
    soap::Message message;
    message.operation = QStringLiteral("UploadFile");
    Value record = Value::Record(QStringLiteral("TFileUploadStruct"));
    record.Add(QStringLiteral("Name"), Text(u.Name));
    record.Add(QStringLiteral("Password"), Text(u.Password));
    record.Add(QStringLiteral("Username"), Text(u.Username));
    record.Add(QStringLiteral("Filename"), Text(u.Filename));
    // Only marks where the content goes; the bytes come from the path handed to SoapCall below, so
    // the file must stay in place until the call returns.
    record.Add(QStringLiteral("File"), Value::StreamedBase64());
    record.Add(QStringLiteral("Compressed"), Value::Int(u.Compressed));
    // Sent as the caller set it: nothing here computes it from the file, so it has to be filled in
    // beforehand.
    record.Add(QStringLiteral("CRC"), Value::UnsignedInt(u.CRC));
    record.Add(QStringLiteral("Text"), Text(u.Text));
    record.Add(QStringLiteral("Attn"), Text(u.Attn));
    message.parts.emplace_back(QStringLiteral("pTFileUploadStruct"), std::move(record));
    soap::Envelope answer;
    return online::SoapCall(endpoint_, soap::UsageServerService(), message, path, kMaxUsageAnswer, kUsageServerName, answer,
                            error, cancel) &&
           ReadStatusAnswer(answer, result, error);
}

std::unique_ptr<IUsageServer> GetIUsageServer(const std::string& address, CallError* error) {
    const QUrl endpoint = address.empty() ? online::UsageServerEndpoint()
                                          : online::EndpointFromSetting(address, online::kUsageServerPath);
    if (!endpoint.isValid() || endpoint.isEmpty()) {
        // The caller may pass no error object and rely on the null result alone. An empty address
        // is reported as a missing set-up, a given one as a bad address.
        if (error != nullptr) {
            error->httpStatus = 0;
            if (address.empty()) {
                error->outcome = CallOutcome::NotConfigured;
                error->text = "No usage server is set up: enter its https: address in the online settings.";
            } else {
                error->outcome = CallOutcome::BadAddress;
                error->text = "The usage server address \"" + address +
                              "\" is not a secure (https:) address; nothing was sent.";
            }
        }
        return nullptr;
    }
    return std::make_unique<IUsageServer>(endpoint);
}

} // namespace usageserver
