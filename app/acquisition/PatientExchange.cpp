/*
 * Carries a patient and its recordings from the database to a folder and back. Export writes the
 * patient file first and then one file per recording that the link kind selects. Import has two
 * steps: planning reads the folder and looks the patient up without storing anything, and carrying
 * out takes that plan, adds the patient if needed and stores the recordings. Start times decide
 * whether a recording is already there. Failures are handed back as text for the caller to show.
 */
#include "app/acquisition/PatientExchange.h"

#include "app/acquisition/TScanTraceAtTime.h"
#include "app/patients/DosTraceFolder.h"
#include "data/RawDataFile.h"
#include "database/FirebirdDatabase.h"
#include "database/PatientInfoFile.h"
#include "platform/ibpp/ibpp.h"
#include "platform/win/FileTime.h"

#include <cctype>
#include <cstdint>
#include <set>
#include <sstream>

namespace calyra {

namespace {

// The length is kept: a name of four characters becomes "XXXX" and an empty one stays empty.
std::string Xs(const std::string& text) { return std::string(text.size(), 'X'); }

// "M" or "F" for a sex given as one of those letters in either case and
// blanks around it; nothing for anything else.
std::optional<std::string> KnownSex(const std::string& sex) {
    const std::size_t first = sex.find_first_not_of(" \t");
    const std::size_t last = sex.find_last_not_of(" \t");
    // Exactly one character may remain between the blanks: " m " has its first and last at index 1
    // and gives "M", while "male" has them at 0 and 3 and gives nothing. Empty or blank text is
    // caught by the npos test.
    if (first == std::string::npos || first != last) {
        return std::nullopt;
    }
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(sex[first])));
    if (letter != 'M' && letter != 'F') {
        return std::nullopt;
    }
    return std::string(1, letter);
}

std::uint64_t StartTime(const RawDataFile& recording) {
    FILETIME time{};
    recording.GetTime(time);
    return win::FileTimeToUInt64(time);
}

// A start time takes part in matching only when it is set.
bool HasStartTime(std::uint64_t time) { return (time >> 32) != 0; }

// The start times of the patient's stored traces.
std::set<std::uint64_t> StoredStartTimes(FirebirdDatabase& database, int patnum) {
    // The start time is read from the recording itself, so every stored trace of the patient is
    // loaded once. A trace that yields no recording adds no time and cannot block an import.
    std::set<std::uint64_t> times;
    IBPP::Database db = database.GetDatabase();
    IBPP::Transaction tr = IBPP::TransactionFactory(db, IBPP::amRead);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(db, tr);
    st->Prepare("select TRACEDATA from TRACE where PATNUM = ?");
    st->Set(1, static_cast<std::int32_t>(patnum));
    st->Execute();
    while (st->Fetch()) {
        IBPP::Blob blob = IBPP::BlobFactory(db, tr);
        st->Get(1, blob);
        const std::unique_ptr<RawDataFile> recording(database.GetTraceFromBlob(blob));
        if (recording) {
            times.insert(StartTime(*recording));
        }
    }
    tr->Commit();
    return times;
}

// Writes the recordings of the query into the folder; false, with
// `failure` set, at the first one that cannot be written.
bool WriteRecordings(FirebirdDatabase& database, int linkKind, int patnum,
                     const TExchangeFolder& folder, std::string& failure) {
    IBPP::Database db = database.GetDatabase();
    IBPP::Transaction tr = IBPP::TransactionFactory(db, IBPP::amRead);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(db, tr);
    // The link kind chooses the query. It must take the patient number as its only parameter and
    // return the trace identifier in column 2 and the recording in column 3.
    st->Prepare(calyra::PartnerTracesQuery(linkKind));
    st->Set(1, static_cast<std::int32_t>(patnum));
    st->Execute();
    bool written = true;
    while (written && st->Fetch()) {
        std::string traceId;
        st->Get(2, traceId);
        IBPP::Blob blob = IBPP::BlobFactory(db, tr);
        st->Get(3, blob);
        const std::unique_ptr<RawDataFile> recording(database.GetTraceFromBlob(blob));
        const std::string name = ExportFileName(traceId);
        if (!recording) {
            failure = "trace " + traceId + " holds no recording";
            written = false;
            break;
        }
        // Only the loaded copy gets the new name; the database keeps its own. This happens in
        // every export, not just in an anonymised one.
        recording->PatientName(std::string(24, 'X').c_str());
        std::ostringstream image(std::ios::binary);
        // The recording is first saved to memory, so a failing save creates no file in the folder.
        if (!recording->save(image) || !image.good() || !folder.CreateFile(name, image.str())) {
            failure = "cannot write " + name;
            written = false;
        }
    }
    // A failure ends the loop but still comes through here; the transaction only reads, so there
    // is nothing to roll back.
    tr->Commit();
    return written;
}

} // namespace

PatientRecord AnonymisedPatient(const PatientRecord& patient, const std::string& alias) {
    // Starting from a full copy means that fields not replaced below, such as the sex, pass
    // through as they are. A new identifying field in PatientRecord has to be handled here as
    // well.
    PatientRecord copy = patient;
    copy.FirstName = Xs(patient.FirstName);
    copy.Initial = Xs(patient.Initial);
    copy.LastName = Xs(patient.LastName);
    copy.PatientId = alias;
    copy.UserDefined.clear();
    copy.Notes.clear();
    copy.SetBirthDate(1990, 1, 1);
    return copy;
}

bool ExportPatient(FirebirdDatabase& database, int linkKind, const PatientRecord& patient,
                   const std::string& folderPath, bool anonymise, const std::string& alias,
                   std::string& failure) {
    std::optional<TExchangeFolder> folder = TExchangeFolder::Open(folderPath);
    if (!folder) {
        failure = "cannot enter the folder";
        return false;
    }
    // An existing patient file is never replaced, whatever its case.
    if (!folder->FindNoCase(kPatientInfoFile).empty()) {
        failure = "the folder holds a patient file already";
        return false;
    }
    const PatientRecord written = anonymise ? AnonymisedPatient(patient, alias) : patient;
    // The patient file is written before the recordings. If one of those fails later, the file
    // remains and a new export into the same folder is refused.
    if (!folder->CreateFile(kPatientInfoFile, PatientInfoFile::Format(written))) {
        failure = "cannot write the patient file";
        return false;
    }
    try {
        return WriteRecordings(database, linkKind, patient.PatNum, *folder, failure);
    } catch (const IBPP::Exception& error) {
        // A database error while the recordings are read becomes the failure text; the files
        // written so far stay.
        failure = error.ErrorMessage();
        return false;
    }
}

TImportPlan PlanImport(FirebirdDatabase& database, const std::string& folderPath) {
    TImportPlan plan;
    plan.Folder = TExchangeFolder::Open(folderPath);
    if (!plan.Folder) {
        plan.Failure = "cannot enter the folder";
        return plan;
    }
    // The file is found in any case and then read under the name it really has in the folder.
    const std::string infoName = plan.Folder->FindNoCase(kPatientInfoFile);
    const std::optional<std::string> text =
        infoName.empty() ? std::nullopt
                         : plan.Folder->ReadFile(infoName, PatientInfoFile::MaxBytes);
    std::optional<PatientRecord> patient =
        text ? PatientInfoFile::Parse(*text) : std::optional<PatientRecord>();
    if (!patient) {
        plan.Failure = infoName.empty() || !text ? "no patient file" : "the patient file is not readable";
        return plan;
    }
    plan.Patient = std::move(*patient);
    // A look-up by name with every name empty would match any patient.
    if (plan.Patient.PatientId.empty() && plan.Patient.LastName.empty()) {
        plan.Failure = "the patient file names no patient";
        return plan;
    }
    // Both look-ups pass the file's texts as statement parameters.
    if (!plan.Patient.PatientId.empty()) {
        // A Patient Id takes precedence: when it finds nobody, the name is not tried and the
        // patient counts as new.
        plan.Existing.reset(database.FindPatientById(plan.Patient.PatientId.c_str()));
    } else {
        plan.Existing.reset(database.FindPatientByName(&plan.Patient));
    }
    const std::optional<std::string> sex = KnownSex(plan.Patient.Sex);
    plan.SexGiven = sex.has_value();
    // An unclear sex is entered as "F", and SexGiven, set just before, lets the caller tell this
    // from a real "F".
    plan.Patient.Sex = sex.value_or("F");
    plan.TraceFiles = plan.Folder->TraceFiles();
    return plan;
}

TImportReport CarryOutImport(FirebirdDatabase& database, TImportPlan& plan) {
    TImportReport report;
    if (!plan.Failure.empty() || !plan.Folder) {
        report.Failure = plan.Failure.empty() ? "no folder" : plan.Failure;
        return report;
    }
    std::set<std::uint64_t> stored;
    if (plan.Existing) {
        report.PatNum = plan.Existing->PatNum;
        try {
            stored = StoredStartTimes(database, report.PatNum);
        } catch (const IBPP::Exception& error) {
            // The number is cleared again so that the report shows that nothing was stored and
            // Succeeded() is false.
            report.PatNum = 0;
            report.Failure = error.ErrorMessage();
            return report;
        }
    } else {
        // A new patient has no traces, so the set of start times begins empty.
        report.PatNum = database.InsertPatient(&plan.Patient);
        report.NewPatient = report.PatNum > 0;
    }
    if (report.PatNum < 1) {
        report.PatNum = 0;
        report.Failure = "the patient cannot be added";
        return report;
    }
    for (const std::string& file : plan.TraceFiles) {
        // A file whose name gives no identifier is not opened and is reported as failed. Past the
        // check below, traceId therefore always holds a value.
        const std::optional<std::string> traceId = TraceIdOfFile(file, kMaxTraceId);
        const std::unique_ptr<RawDataFile> recording =
            traceId ? plan.Folder->ReadRecording(file) : nullptr;
        if (!recording) {
            report.Failed.push_back(file);
            continue;
        }
        const std::uint64_t time = StartTime(*recording);
        // A recording without a set start time is never taken for a duplicate, so importing it
        // again stores it again.
        if (HasStartTime(time) && stored.count(time) != 0) {
            ++report.AlreadyStored;
            continue;
        }
        if (database.StoreTrace(recording.get(), report.PatNum, traceId->c_str(), false, 0) <= 0) {
            // One file that cannot be stored does not stop the import; the remaining files still
            // get their turn.
            report.Failed.push_back(file);
            continue;
        }
        ++report.Stored;
        if (HasStartTime(time)) {
            // Remembering the new time also catches two files of this folder with the same start
            // time: the second counts as already stored.
            stored.insert(time);
        }
    }
    return report;
}

} // namespace calyra
