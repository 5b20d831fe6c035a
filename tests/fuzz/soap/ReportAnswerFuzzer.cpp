// The report server's answers under libFuzzer, read as the client calls
// read them: the answer to one of the seven operations (picked by the first
// byte, whose top bit also makes the HTTP status 500 instead of 200) is
// checked as an answer of that operation and read by that operation's
// reader; a downloaded report is then taken as ReportDownloadFile takes it
// (its CRC, its size, the file in the private download folder and its
// decompression), once with the CRC the answer gives and once with the
// right one, so that inputs reach the writing and the decompression.
//
// Any bytes end in a read answer or a failure with a text for the user;
// a report is handed on exactly when its status is iOK, as a file of its
// owner alone within the size limit, and no file is left otherwise.

#include "app/reports/OnlineCrc.h"
#include "app/reports/ReportAnswers.h"
#include "app/reports/ReportServer.h"
#include "app/reports/SoapAnswer.h"
#include "app/reports/SoapEnvelope.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace reportserver;
using online::CallError;
using online::CallOutcome;

// A temporary folder of the fuzzer's own, so that the private download
// folder is made inside it; removed at exit.
std::string g_temp;

void RemoveTemp() {
    std::error_code ignored;
    std::filesystem::remove_all(g_temp, ignored);
}

bool NoReportFiles() {
    const std::string folder = ReportDownloadFolder();
    std::error_code error;
    return !folder.empty() && std::filesystem::is_empty(folder, error) && !error;
}

// A failure says why to the user.
void CheckFailure(bool read, const CallError& error) {
    if (!read && (error.outcome == CallOutcome::Answered || error.text.empty())) {
        std::abort();
    }
}

void CheckStatus(int status) {
    if (status < iOK || status > iUnknown) {
        std::abort();
    }
}

void TakeReport(const TFileDownloadStruct& download) {
    CallError error;
    const ReportStruct report = TakeDownloadedReport(download, error);
    if ((report.Status == iOK) != !report.Filename.empty()) {
        std::abort();
    }
    if (report.Status != iOK) {
        if (error.text.empty() || !NoReportFiles()) {
            std::abort(); // said why, and left nothing behind
        }
        return;
    }
    struct stat info {};
    if (stat(report.Filename.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || (info.st_mode & 0777) != 0600 ||
        info.st_size > kMaxReportBytes || report.FileID != download.FileID ||
        report.Filenumber != download.Filenumber) {
        std::abort();
    }
    if (download.Compressed == 0 && info.st_size != download.File.size()) {
        std::abort();
    }
    unlink(report.Filename.c_str());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/calyra-report-answer-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        std::abort();
    }
    g_temp = pattern;
    setenv("TMPDIR", g_temp.c_str(), 1);
    std::atexit(&RemoveTemp);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    static const char* const kOperations[] = {"Login",        "Logout",          "UploadFile", "DownloadFile",
                                              "QueryReports", "AcknowledgeFile", "QueryPrices"};
    const int which = (data[0] & 0x7F) % 7;
    const int httpStatus = (data[0] & 0x80) != 0 ? 500 : 200;
    const QString operation = QString::fromLatin1(kOperations[which]);
    const QByteArray body(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    const std::int64_t limit = operation == QLatin1String("DownloadFile") ? kMaxDownloadAnswer : kMaxSmallAnswer;
    soap::Envelope answer;
    CallError error;
    if (!online::ReadSoapAnswer(body, httpStatus, soap::ReportServerService(), operation, limit,
                                kReportServerName, answer, error)) {
        CheckFailure(false, error);
        return 0;
    }
    bool read = false;
    switch (which) {
    case 0: {
        TSessionStruct session;
        read = ReadLoginAnswer(answer, session, error);
        CheckStatus(session.Status);
        break;
    }
    case 3: {
        TFileDownloadStruct download;
        read = ReadDownloadAnswer(answer, download, error);
        CheckStatus(download.Status);
        if (read && download.Status == iOK) {
            TakeReport(download);
            download.CRC = online::Crc32(download.File);
            TakeReport(download);
        }
        break;
    }
    case 4: {
        TReportQueryStruct query;
        read = ReadQueryReportsAnswer(answer, query, error);
        CheckStatus(query.Status);
        break;
    }
    case 6: {
        TPriceStruct prices;
        read = ReadPricesAnswer(answer, prices, error);
        CheckStatus(prices.Status);
        break;
    }
    default: {
        iStatus status = iError;
        read = ReadStatusAnswer(answer, status, error);
        CheckStatus(status);
        break;
    }
    }
    CheckFailure(read, error);
    return 0;
}
