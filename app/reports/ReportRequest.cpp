/*
 * Prepares a report request and holds the two sessions with the report server. FactsOf copies what
 * is needed out of the recording, and RequestDescription turns those facts and the questionnaire's
 * narrative into the text sent along. TUploadFile writes the recording to a temporary file that
 * SendRequest later reads by its path, so the object has to outlive the sending. QueryPrices and
 * SendRequest each log in, do their task and log out, testing the caller's cancel flag between
 * calls; the two sessions share no state.
 */
#include "app/reports/ReportRequest.h"

#include "app/reports/OnlineTransport.h"
#include "app/reports/ReportServer.h"
#include "data/RawDataFile.h"
#include "database/FileCompression.h"
#include "platform/win/TempFile.h"

#include <QUuid>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace calyra::reports {

namespace {

// A printf format with two %s, the report price first and the error price second; a literal
// percent sign added here has to be doubled. \x92 is the code page 1252 apostrophe, and its escape
// ends only because s is no hex digit: a letter from a to f would be read into it.
const char* const kCertifyingText =
    "By submitting this report request, you are certifying that you are the Doctor that is responsible for the "
    "diagnosis of this patient\x92s stomatognathic health and function.  You understand and agree that you will "
    "be billed $%s US for the report (if a recording error precludes an accurate analysis you will be billed $%s "
    "US).  You understand and agree that this report does not constitute an interpretation of the data, nor does "
    "it constitute a diagnosis of the patient\x92s health or condition, regardless of any comments or notes made "
    "in the report itself.  You understand and agree that this report alone does not and cannot constitute a "
    "diagnosis of the patient\x92s health or condition and that other modalities such as a complete history, "
    "physical exam, radiography and other diagnostic aids should be considered by you the clinician responsible "
    "for the diagnosis of the patient.  You also understand and agree that you are accepting all responsibility "
    "for the care provided to the patient and that you will bear all responsibility for the proper use and "
    "explanation of the reports results. You understand and agree to hold Halvorstead, the report technician and "
    "the reading clinician (if applicable) harmless for any and all outcomes related to this or any other report.";

template <typename... Args>
std::string Format(const char* format, Args... args) {
    // The first pass only measures: with a null buffer of size 0 snprintf returns the length
    // without the terminator, or a negative number on failure, which leads to an empty string.
    const int size = std::snprintf(nullptr, 0, format, args...);
    std::string out(static_cast<size_t>(size > 0 ? size : 0), '\0');
    std::snprintf(out.data(), out.size() + 1, format, args...);
    return out;
}

// Days since a fixed origin of a proleptic Gregorian date; false when the
// date does not exist.
bool DayNumber(int year, int month, int day, long& days) {
    static const int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || month < 1 || month > 12 || day < 1) {
        return false;
    }
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (day > kMonthDays[month - 1] + (month == 2 && leap ? 1 : 0)) {
        return false;
    }
    // January and February count as months 13 and 14 of the year before, so the leap day comes
    // last and cannot shift the months after it.
    const int y = month <= 2 ? year - 1 : year;
    const int m = month <= 2 ? month + 12 : month;
    // The month term gives the days from 1 March to the start of month m: 0 for March, (153 + 2) /
    // 5 = 31 for April, 61 for May. Only the difference between two results has a meaning.
    days = 365L * y + y / 4 - y / 100 + y / 400 + (153 * (m - 3) + 2) / 5 + day;
    return true;
}

} // namespace

std::string NewRequestId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
}

std::string CertifyingText(const std::string& reportPrice, const std::string& errorPrice) {
    return Format(kCertifyingText, reportPrice.c_str(), errorPrice.c_str());
}

TRequestFacts FactsOf(const RawDataFile& recording) {
    TRequestFacts facts;
    facts.RecordingDate = recording.Date() ? recording.Date() : "";
    facts.QuickScan = recording.QuickScan() != 0;
    facts.MaximumOpening = recording.MaximumOpening();
    facts.LateralDeflection = recording.LateralDeflection();
    recording.GetMaxOpenPosition(facts.MaxOpenPosition);
    facts.LeftExcursion = recording.LeftExcursion();
    facts.RightExcursion = recording.RightExcursion();
    facts.Protrusion = recording.Protrusion();
    facts.ProtrusionDirection = recording.ProtrusionDirection();
    return facts;
}

int AgeInYears(const TRequestFacts& facts) {
    int month = 0, day = 0, year = 0;
    char tail = 0;
    // The %c catches anything after the year: 06/15/2020 fills three fields and passes,
    // 06/15/2020x fills four and is refused.
    if (std::sscanf(facts.RecordingDate.c_str(), "%d/%d/%d%c", &month, &day, &year, &tail) != 3) {
        return -1;
    }
    long born = 0, recorded = 0;
    if (!DayNumber(facts.BirthYear, facts.BirthMonth, facts.BirthDay, born) ||
        !DayNumber(year, month, day, recorded) || recorded < born) {
        return -1;
    }
    // The cast drops the fraction: from 15 June 2000 to 15 June 2020 are 7305 days, exactly 20
    // years of 365.25, and one day less gives 19.
    return static_cast<int>(static_cast<double>(recorded - born) / 365.25);
}

std::string RequestDescription(const TRequestFacts& facts, const std::string& narrative) {
    std::string text = "Report Request from " + facts.DoctorName;
    text += "\r\nPatient Gender: " + facts.Gender;
    const int age = AgeInYears(facts);
    // Without two valid dates the age is not stated as a number.
    text += age >= 0 ? Format("\r\nPatient age: %d\r\n", age) : std::string("\r\nPatient age: unknown\r\n");
    double opening = 0;
    double deflection = 0;
    // A quick scan brings both numbers ready made. Otherwise the opening is the length of the
    // position vector and the deflection its third component: (12, 40, -3) gives sqrt(1753),
    // printed as 41.9 mm, and 3.0 mm to the right.
    if (facts.QuickScan) {
        opening = facts.MaximumOpening;
        deflection = facts.LateralDeflection;
    } else {
        const float* p = facts.MaxOpenPosition;
        opening = std::sqrt(double(p[0]) * p[0] + double(p[1]) * p[1] + double(p[2]) * p[2]);
        deflection = p[2];
    }
    const char* side = deflection < 0 ? "to the right." : (deflection > 0 ? "to the left." : "");
    text += Format("Max opening: %4.1f mm,  Lateral deflection: %4.1f mm %s\r\n", opening, std::fabs(deflection),
                   side);
    text += facts.LeftExcursion < 0 ? std::string("No left excursion measured.\r\n")
                                    : Format("Left Excurstion: %d mm\r\n", facts.LeftExcursion);
    text += facts.RightExcursion < 0 ? std::string("No right excursion measured.\r\n")
                                     : Format("Right Excurstion: %d mm\r\n", facts.RightExcursion);
    if (facts.Protrusion < 0) {
        text += "No protrusion measured.\r\n";
    } else {
        const char* direction =
            facts.ProtrusionDirection == 0 ? "R" : (facts.ProtrusionDirection == 2 ? "L" : "");
        text += Format("Protrusion: %d %s", facts.Protrusion, direction);
    }
    text += "\r\n";
    text += narrative;
    return text;
}

// ---- TUploadFile ---------------------------------------------------------------

TUploadFile::TUploadFile(RawDataFile& recording) {
    const std::string folder = win::UserTempFolder();
    if (folder.empty()) {
        return;
    }
    // mkstemp replaces the six X in place and creates the file under an unused name. The folder
    // has to end with a slash, as none is added here.
    std::string path = folder + "rqXXXXXX";
    const int fd = mkstemp(path.data());
    if (fd < 0) {
        return;
    }
    close(fd);
    FilePath = path;
    // The name is blanked (and the practice's patient identifier with it)
    // while the file is written; the recording keeps both.
    const std::string name = recording.PatientName() ? recording.PatientName() : "";
    const std::string id = recording.PatientId() ? recording.PatientId() : "";
    // The recording object itself holds the blanks until the save is over, so nothing else may
    // read or save it meanwhile.
    recording.PatientName(std::string(25, ' ').c_str());
    recording.PatientId("");
    bool written = false;
    {
        std::ofstream out(FilePath, std::ios::binary | std::ios::trunc);
        written = out && recording.save(out);
        // Closing flushes the last bytes, so a full disk may show only here; the stream is
        // therefore tested again afterwards.
        out.close();
        written = written && !out.fail();
    }
    // Put back before the result is looked at, so a failed write also leaves the recording with
    // its name and identifier.
    recording.PatientName(name.c_str());
    recording.PatientId(id.c_str());
    if (!written) {
        unlink(FilePath.c_str());
        FilePath.clear();
        return;
    }
    IsCompressed = file_compress(FilePath.c_str(), "wb6 ");
    // The compressed file replaced the first: it is the user's alone again.
    chmod(FilePath.c_str(), 0600);
}

TUploadFile::~TUploadFile() {
    if (!FilePath.empty()) {
        unlink(FilePath.c_str());
    }
}

// ---- the two conversations -------------------------------------------------------

TPriceQuery QueryPrices(const std::string& account, const std::string& password, const std::atomic<bool>& cancel) {
    const online::CancelScope cancelled(&cancel); // ends the call under way
    TPriceQuery query;
    const reportserver::TSessionStruct session = ReportLogin(account, password);
    if (session.Status == reportserver::iUnknown) {
        query.result = TPriceQuery::Refused;
    } else if (session.Status == reportserver::iOK) {
        // A request is priced by the server or not made at all.
        const int status =
            ReportQueryPrices(session.SessionID, query.ErrorPrice, query.BasePrice, query.ClinicianPrice);
        query.result = status == reportserver::iOK ? TPriceQuery::Ok : TPriceQuery::Unavailable;
    }
    // A session is closed also when the prices failed; once the user has cancelled, no further
    // call is started.
    if (!session.SessionID.empty() && !cancel) {
        ReportLogout(session.SessionID);
    }
    if (cancel) {
        query = TPriceQuery{};
        query.result = TPriceQuery::Cancelled;
    }
    return query;
}

namespace {

// Whether an upload that got no answer may still have reached the server:
// all of it went out, and then the call ended without any answer.
bool MayHaveArrived(const online::CallError& error) {
    using online::CallOutcome;
    return error.requestSent && (error.outcome == CallOutcome::Cancelled || error.outcome == CallOutcome::TimedOut ||
                                 error.outcome == CallOutcome::NoConnection);
}

} // namespace

TSendResult SendRequest(const std::string& account, const std::string& password, const TRequestUpload& upload,
                        const std::atomic<bool>& cancel) {
    if (cancel) {
        return TSendResult::Cancelled;
    }
    const online::CancelScope cancelled(&cancel); // ends the call under way
    const reportserver::TSessionStruct session = ReportLogin(account, password);
    if (session.Status != reportserver::iOK) {
        if (!session.SessionID.empty() && !cancel) {
            ReportLogout(session.SessionID);
        }
        return cancel ? TSendResult::Cancelled : TSendResult::LoginFailed;
    }
    // Stays iError when the cancel comes before the first attempt, so the tests below cannot take
    // it for a sent request.
    int status = reportserver::iError;
    online::CallError error;
    // Only a CRC error is tried again, because there the server has answered that the bytes did
    // not match. After a lost answer the request may already be there, so the loop ends. Each
    // attempt sends the same RequestId.
    for (int attempt = 0; attempt < kUploadAttempts && !cancel; ++attempt) {
        status = ReportUploadFile(session.SessionID, upload.FilePath, upload.TraceName, upload.Description, "",
                                  upload.RequestId, upload.Compressed, true, upload.Cost, &error);
        if (status != reportserver::iCRCError) {
            break;
        }
    }
    if (!cancel) {
        ReportLogout(session.SessionID);
    }
    // The order of these tests matters: iOK beats a late cancel, since the server has the request,
    // and a lost answer beats it too, so the user is not told that nothing was sent.
    if (status == reportserver::iOK) {
        return TSendResult::Sent;
    }
    if (MayHaveArrived(error)) {
        return TSendResult::Unconfirmed;
    }
    return cancel ? TSendResult::Cancelled : TSendResult::UploadFailed;
}

} // namespace calyra::reports
