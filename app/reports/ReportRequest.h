#pragma once

// The pieces of a report request that do not need the application: the
// request id, the certifying text, the request description, the private
// upload file of the recording, and the two conversations with the report
// server (the price query before the questionnaire, the upload after the
// confirmation), which run on a worker thread.

#include <atomic>
#include <memory>
#include <string>

class RawDataFile;

namespace calyra::reports {

// A new request id: a GUID as 36 upper-case characters 8-4-4-4-12, no braces.
std::string NewRequestId();

// The certifying text with the report price and the error price.
std::string CertifyingText(const std::string& reportPrice, const std::string& errorPrice);

// What the description says of the patient and the recording.
struct TRequestFacts {
    std::string DoctorName;
    std::string Gender;
    int BirthYear = 0, BirthMonth = 0, BirthDay = 0;
    std::string RecordingDate; // month/day/year
    bool QuickScan = false;
    unsigned MaximumOpening = 0; // whole mm, entered with a quick scan
    int LateralDeflection = 0;   // whole mm, entered with a quick scan
    float MaxOpenPosition[3] = {0, 0, 0};
    int LeftExcursion = -1;
    int RightExcursion = -1;
    int Protrusion = -1;
    int ProtrusionDirection = -1;
};
TRequestFacts FactsOf(const RawDataFile& recording);

// Whole years between the birth date and the recording date; -1 when
// either is not a valid date or the recording precedes the birth.
int AgeInYears(const TRequestFacts& facts);

// The request's description, ending with the questionnaire's narrative.
std::string RequestDescription(const TRequestFacts& facts, const std::string& narrative);

// The recording written, without the patient's name, to a new file of the
// user's private temporary folder (a name of its own, never one made from
// the document path), gzip-compressed when that works. The file goes with
// the object.
class TUploadFile {
public:
    // Empty Path() when it could not be written; the recording keeps its name.
    explicit TUploadFile(RawDataFile& recording);
    ~TUploadFile();
    TUploadFile(const TUploadFile&) = delete;
    TUploadFile& operator=(const TUploadFile&) = delete;

    const std::string& Path() const { return FilePath; }
    bool Compressed() const { return IsCompressed; }

private:
    std::string FilePath;
    bool IsCompressed = false;
};

// The first conversation: log in, ask the prices, log out. Ok only when the
// server answered the prices; once `cancel` is set the result is Cancelled.
struct TPriceQuery {
    enum Result { Ok, Refused, Unavailable, Cancelled } result = Unavailable;
    std::string ErrorPrice, BasePrice, ClinicianPrice;
};
TPriceQuery QueryPrices(const std::string& account, const std::string& password, const std::atomic<bool>& cancel);

// What goes up with a request.
struct TRequestUpload {
    std::string FilePath;   // the upload file
    std::string TraceName;  // the document's trace id, sent as the file name
    std::string Description;
    std::string RequestId;
    bool Compressed = false;
    std::string Cost;
};

// The second conversation: log in, upload (again on a CRC error, at most
// four attempts; no further attempt once `cancel` is set), log out.
// Unconfirmed: the whole upload went out but its answer never came (the
// user cancelled, the time ran out or the connection broke), so the server
// may have the request and bill its report. Cancelled: the user cancelled
// before the upload was complete, so the server does not have it.
enum class TSendResult { Sent, LoginFailed, UploadFailed, Cancelled, Unconfirmed };
constexpr int kUploadAttempts = 4;
TSendResult SendRequest(const std::string& account, const std::string& password, const TRequestUpload& upload,
                        const std::atomic<bool>& cancel);

} // namespace calyra::reports
