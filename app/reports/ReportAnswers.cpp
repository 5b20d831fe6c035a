/*
 * Turns the report server's parsed SOAP answers into result structs, and a downloaded report into
 * a file on disk. Each reader takes the "return" part, reads the status first and fails with a
 * malformed-answer error when that is missing or unknown. A status other than iOK is still a
 * successful read, so callers must check both the return value and the status.
 * TakeDownloadedReport then works on what ReadDownloadAnswer filled in: it checks the bytes,
 * writes them to the private folder and decompresses them there if needed.
 */
#include "app/reports/ReportAnswers.h"

#include "app/reports/OnlineCrc.h"
#include "app/reports/ProgramText.h"
#include "app/reports/SoapAnswer.h"
#include "database/FileCompression.h"
#include "platform/win/PrivateFolder.h"
#include "platform/win/TempFile.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using online::CallError;
using online::CallOutcome;
using online::ToProgramText;
using soap::Value;

namespace reportserver {
namespace {

// StatusName passes the enum's integer value along with this table, so the names must stay in the
// order of iStatus.
const char* const kStatusNames[] = {"iOK", "iTimeout", "iError", "iNotFound", "iCRCError", "iUnknown"};

bool ReadStatus(const Value* value, iStatus& status) {
    QString name;
    return soap::ReadText(value, name) && StatusFromName(name.trimmed(), status);
}

// Fails only when the member is there but cannot be read as text, so callers cannot tell a missing
// member from an empty one.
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

// The record result of an answer, with its status read.
const Value* RecordAnswer(const soap::Envelope& answer, iStatus& status, CallError& error) {
    const Value* record = answer.Part(QStringLiteral("return"));
    // The order of the tests matters: Member is asked only once the part is known to exist and to
    // be a record.
    if (record == nullptr || record->kind != Value::Kind::Record ||
        !ReadStatus(record->Member(QStringLiteral("Status")), status)) {
        online::MalformedAnswer(kReportServerName, "the status is missing or unknown", error);
        return nullptr;
    }
    return record;
}

// Writes the report into a new file of the private folder; its path, or
// empty when it could not be written (nothing is left behind then).
std::string WriteReportFile(const QByteArray& bytes) {
    const std::string folder = ReportDownloadFolder();
    if (folder.empty()) {
        return {};
    }
    // mkstemp replaces the six X's in place, so after the call path holds the name of the file it
    // created.
    std::string path = folder + "RPTXXXXXX";
    const int fd = mkstemp(path.data());
    if (fd < 0) {
        return {};
    }
    qsizetype done = 0;
    while (done < bytes.size()) {
        // write may take fewer bytes than offered: if 6 of 10 go out, the next round starts at
        // offset 6 with the remaining 4. A call interrupted by a signal is simply repeated.
        const ssize_t n = write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Zero ends the loop as well as an error does, since retrying without progress could go on
        // forever; the short count is caught below.
        if (n <= 0) {
            break;
        }
        done += n;
    }
    // close can be the first call to report a failed write, so its result counts too. A partial
    // file is removed before returning.
    const bool closed = close(fd) == 0;
    if (done != bytes.size() || !closed) {
        unlink(path.c_str());
        return {};
    }
    return path;
}

} // namespace

const char* StatusName(iStatus status) {
    return online::EnumName(static_cast<int>(status), kStatusNames, "iError");
}

bool StatusFromName(const QString& name, iStatus& status) {
    return online::EnumFromName(name, kStatusNames, status);
}

bool ReadStatusAnswer(const soap::Envelope& answer, iStatus& result, CallError& error) {
    if (!ReadStatus(answer.Part(QStringLiteral("return")), result)) {
        return online::MalformedAnswer(kReportServerName, "the status is missing or unknown", error);
    }
    return true;
}

bool ReadLoginAnswer(const soap::Envelope& answer, TSessionStruct& result, CallError& error) {
    const Value* record = RecordAnswer(answer, result.Status, error);
    if (record == nullptr) {
        return false;
    }
    // The session is read whatever the status is. A missing SessionID gives an empty string and
    // still succeeds.
    if (!ReadProgramText(record->Member(QStringLiteral("SessionID")), result.SessionID)) {
        return online::MalformedAnswer(kReportServerName, "the session is unreadable", error);
    }
    return true;
}

bool ReadDownloadAnswer(const soap::Envelope& answer, TFileDownloadStruct& result, CallError& error) {
    const Value* record = RecordAnswer(answer, result.Status, error);
    if (record == nullptr) {
        return false;
    }
    if (result.Status != iOK) {
        return true; // the other members mean nothing then
    }
    const Value* file = record->Member(QStringLiteral("File"));
    // A missing text member reads as empty and a missing File leaves result.File as it was; the
    // CRC check and the empty test in TakeDownloadedReport deal with the bytes later. The chain
    // stops at the first failure, so result may then be partly filled.
    const bool ok = ReadProgramText(record->Member(QStringLiteral("Filename")), result.Filename) &&
                    ReadProgramText(record->Member(QStringLiteral("FileDescription")), result.FileDescription) &&
                    ReadProgramText(record->Member(QStringLiteral("FileID")), result.FileID) &&
                    (file == nullptr || soap::ReadBytes(file, result.File)) &&
                    soap::ReadInt(record->Member(QStringLiteral("Compressed")), result.Compressed) &&
                    soap::ReadInt(record->Member(QStringLiteral("Filenumber")), result.Filenumber) &&
                    soap::ReadUnsignedInt(record->Member(QStringLiteral("CRC")), result.CRC);
    if (!ok) {
        return online::MalformedAnswer(kReportServerName, "the report's record is incomplete", error);
    }
    return true;
}

bool ReadQueryReportsAnswer(const soap::Envelope& answer, TReportQueryStruct& result, CallError& error) {
    const Value* record = RecordAnswer(answer, result.Status, error);
    if (record == nullptr) {
        return false;
    }
    // With any other status Number is not touched and keeps the caller's value.
    if (result.Status == iOK && !soap::ReadInt(record->Member(QStringLiteral("Number")), result.Number)) {
        return online::MalformedAnswer(kReportServerName, "the number of reports is missing", error);
    }
    return true;
}

bool ReadPricesAnswer(const soap::Envelope& answer, TPriceStruct& result, CallError& error) {
    const Value* record = RecordAnswer(answer, result.Status, error);
    if (record == nullptr) {
        return false;
    }
    // The prices stay text, and one the server left out comes back empty rather than as an error.
    if (result.Status == iOK &&
        !(ReadProgramText(record->Member(QStringLiteral("ErrorPrice")), result.ErrorPrice) &&
          ReadProgramText(record->Member(QStringLiteral("BasePrice")), result.BasePrice) &&
          ReadProgramText(record->Member(QStringLiteral("ClinicianPrice")), result.ClinicianPrice))) {
        return online::MalformedAnswer(kReportServerName, "the prices are unreadable", error);
    }
    return true;
}

ReportStruct TakeDownloadedReport(const TFileDownloadStruct& download, CallError& error) {
    ReportStruct report;
    const bool compressed = download.Compressed != 0;
    report.FileDescription = download.FileDescription;
    report.FileID = download.FileID;
    report.Filenumber = download.Filenumber;
    // iError stands until a branch changes it, so most failures below only set the text. Filename
    // stays empty unless everything succeeds.
    report.Status = iError;
    // The check sum covers the bytes as received, so it is compared before any decompression.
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
            // The size test above bounds only the received bytes; a small compressed report can
            // grow far larger, so decompression gets the same limit. It works on the file at path,
            // which keeps its name.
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
    return report;
}

} // namespace reportserver

std::string ReportDownloadFolder() {
    const std::string temp = win::UserTempFolder();
    if (temp.empty()) {
        return {};
    }
    // There is no separator here, so the temp folder's path must already end in a slash. The
    // result ends in one too, because WriteReportFile appends the file name directly.
    const std::string folder = temp + "reports";
    return win::EnsurePrivateFolder(folder) ? folder + "/" : std::string();
}
