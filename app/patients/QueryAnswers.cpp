/*
 * Turns one query record into an answer string: a list or narrative from the database, or the
 * outcome of a command carried out through QueryControl. The record is validated first, then the
 * right to control is checked, then the patient ID or number is resolved into a Subject, and only
 * then does the kind select the action. Each refusal has its own constant answer, so the order of
 * these checks decides which one a doubtful record gets. Nothing is kept between calls.
 */
#include "app/patients/QueryAnswers.h"

#include "app/patients/QueryViews.h"
#include "app/patients/RegistryKey.h"
#include "database/FirebirdDatabase.h"
#include "database/PatientRecord.h"
#include "shared/RegistryPaths.h"

#include <memory>
#include <optional>

namespace calyra::query {

namespace {

constexpr int kAllKinds = 0;

// Who or what the query is about.
struct Subject {
    int Number = 0;       // PATNUM, trace or summary number
    bool Given = false;   // Number > 0
    bool ById = false;    // given through the patient id
    bool UnknownId = false;
};

// A patient ID takes precedence: when it is filled in, the record's Number is not read, even if
// the ID turns out to be unknown. Without an ID, Number may mean a patient, a trace or a summary,
// depending on the kind that uses it.
Subject SubjectOf(FirebirdDatabase& database, const QueryRecord& record) {
    Subject subject;
    if (!record.PatientId.empty()) {
        std::unique_ptr<PatientRecord> patient(database.FindPatientById(record.PatientId.c_str()));
        if (!patient || patient->PatNum <= 0) {
            subject.UnknownId = true;
            return subject;
        }
        subject.Number = patient->PatNum;
        subject.Given = true;
        subject.ById = true;
        return subject;
    }
    subject.Number = LeadingNumber(record.Number);
    subject.Given = subject.Number > 0;
    return subject;
}

SYSTEMTIME ToSystemTime(const QueryDate& date) {
    // The time fields stay zero, so the result stands for midnight at the start of that day.
    SYSTEMTIME time{};
    time.wYear = date.Year;
    time.wMonth = date.Month;
    time.wDay = date.Day;
    return time;
}

// A list of traces (kind 2) or summaries (kind 3) chosen by the mode.
std::string DatedList(FirebirdDatabase& database, const QueryRecord& record, const Subject& subject,
                      bool traces) {
    SYSTEMTIME first = ToSystemTime(record.First);
    SYSTEMTIME second = ToSystemTime(record.Second);
    const bool firstGiven = record.First.Year != 0;
    SYSTEMTIME* from = firstGiven ? &first : nullptr;
    // A year of 0 marks a date as absent, and a second date counts only together with a first:
    // with just the second filled in, both pointers are null.
    SYSTEMTIME* to = firstGiven && record.Second.Year != 0 ? &second : nullptr;
    const auto ofPatient = [&](int patnum, SYSTEMTIME* a, SYSTEMTIME* b) {
        return traces ? database.GetTraceList(patnum, a, b, kAllKinds)
                      : database.GetSummaryList(patnum, a, b, kAllKinds);
    };
    const auto ofAll = [&](SYSTEMTIME* a, SYSTEMTIME* b) {
        return traces ? database.GetTraceList(a, b, kAllKinds, true)
                      : database.GetSummaryList(a, b, kAllKinds, true);
    };
    switch (record.Mode) {
    case 1:
        if (subject.Given)
            return ofPatient(subject.Number, nullptr, nullptr);
        // Without a subject, modes 1 and 2 insist on a first date, so a record with neither does
        // not fetch an unrestricted list.
        return firstGiven ? ofAll(from, nullptr) : kAnswerNotFound;
    case 2:
        if (subject.Given)
            return ofPatient(subject.Number, from, nullptr);
        return firstGiven ? ofAll(from, to) : kAnswerNotFound;
    case 3:
        // Mode 3 goes through the per-patient call even without a subject, passing 0 as the
        // patient number, and accepts missing dates.
        return ofPatient(subject.Given ? subject.Number : 0, from, to);
    default:
        return kAnswerNotFound;
    }
}

std::string Done(bool done) {
    return done ? kAnswerOk : kAnswerNotFound;
}

} // namespace

bool QueryControlAllowedSetting() {
    const RegistryKey key = RegistryKey::Open(RegistryRoot, RegistryRootKey + "\\Query", false);
    // A missing key, a missing value and a stored 0 all mean that control is not allowed.
    return key.IsOpen() && key.ReadInteger("AllowControl").value_or(0) != 0;
}

std::string AnswerQuery(FirebirdDatabase& database, const QueryRecord& record, QueryControl* control) {
    // Mode 0 is refused for kinds 2 to 6 but accepted for 1, 7 and 8. Both dates must be valid
    // even for kinds that don't use them.
    if (record.Tag != kQueryTag || record.Kind == 0 || record.Kind > 8 ||
        (record.Mode == 0 && record.Kind >= 2 && record.Kind <= 6) || !IsValidQueryDate(record.First) ||
        !IsValidQueryDate(record.Second)) {
        return kAnswerInvalid;
    }
    // Kinds 5 to 8 act on the program through `control`; a null pointer is how the caller
    // withholds that right, and this test keeps the calls below from dereferencing it.
    if (record.Kind >= 5 && control == nullptr) {
        return kAnswerNotAllowed;
    }
    const Subject subject = SubjectOf(database, record);
    // An id that names no patient answers "Not found": it never widens
    // into the list of every patient or every trace of a date.
    if (subject.UnknownId) {
        return kAnswerNotFound;
    }
    switch (record.Kind) {
    case 1: return database.GetPatientList(subject.Number);
    case 2: return DatedList(database, record, subject, true);
    case 3: return DatedList(database, record, subject, false);
    case 4:
        // Here the number must be that of a trace or summary. An ID resolves to a PATNUM, so
        // accepting it would take patient 12 for item 12; kinds 5 and 6 refuse it for the same
        // reason.
        if (subject.ById || !subject.Given)
            return kAnswerNotFound;
        return database.GetNarrative(subject.Number);
    case 5:
        if (subject.ById || !subject.Given)
            return kAnswerNotFound;
        return Done(control->OpenTrace(subject.Number));
    case 6:
        if (subject.ById || !subject.Given)
            return kAnswerNotFound;
        return Done(control->OpenSummary(subject.Number));
    case 7: return Done(control->CloseTrace());
    case 8: {
        if (record.ViewIndex >= calyra::kQueryViewCount)
            return kAnswerNotFound;
        // Width and height count in mode 3 alone; other modes pass 0 for both, whatever the record
        // holds.
        const bool sized = record.Mode == 3;
        return Done(control->CopyView(record.ViewIndex, sized ? record.Width : 0, sized ? record.Height : 0));
    }
    default: return kAnswerInvalid;
    }
}

} // namespace calyra::query
