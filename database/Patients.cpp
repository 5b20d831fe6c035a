// Patients in the table PATIENT, read and written as PatientRecord objects.

#include "database/ColumnText.h"
#include "database/DecimalText.h"
#include "database/ErrorBox.h"
#include "database/FirebirdDatabase.h"
#include "database/PatientRow.h"
#include "database/Transactions.h"

#include <memory>
#include <optional>

namespace {

// PATIENT columns in table order; the finds read rows by position.
enum PatientColumn {
    // IBPP counts columns from 1, so the first value is 1 and the rest follow on. InsertPatient
    // binds its values in the same order without naming columns: ColNotes is 9, and the notes blob
    // is parameter 9 there. A changed column order in the table has to be followed in both places.
    ColPatNum = 1,
    ColBirthDate,
    ColFirstName,
    ColGender,
    ColInitial,
    ColLastName,
    ColPatientId,
    ColPatImage,
    ColNotes,
    ColInactive,
    ColUserDefined,
};

// Runs a patient query and reads the first row it gives; null for none.
PatientRecord* FetchPatient(IBPP::Statement& st, const IBPP::Database& db,
                            const IBPP::Transaction& tr) {
    st->Execute();
    if (!st->Fetch())
        return nullptr;
    // The record leaves its unique_ptr here, so the caller of a find owns the returned pointer and
    // has to delete it. Further matching rows are not looked at; the finds have no "order by", so
    // with duplicates the server decides which row comes first.
    return clyrdb::ReadPatientRow(st, db, tr).release();
}

// Fills a new blob that the caller then binds to a statement of the same transaction. Empty notes
// skip the write but still give a created, closed blob, so the column holds an empty text and not
// NULL.
void WriteNotes(IBPP::Blob& blob, const std::string& notes) {
    blob->Create();
    if (!notes.empty())
        blob->Write(notes.data(), static_cast<int>(notes.size()));
    blob->Close();
}

} // namespace

std::unique_ptr<PatientRecord> clyrdb::ReadPatientRow(IBPP::Statement& st, const IBPP::Database& db,
                                                      const IBPP::Transaction& tr) {
    auto record = std::make_unique<PatientRecord>();
    st->Get(ColFirstName, record->FirstName);
    st->Get(ColInitial, record->Initial);
    st->Get(ColLastName, record->LastName);
    st->Get(ColGender, record->Sex);
    // Keeps the first character of the column's text; an empty text stays empty, since substr
    // accepts a start equal to the length.
    record->Sex = record->Sex.substr(0, 1);

    IBPP::Date birth;
    // Get returns true when the column is NULL. The birth date of such a row keeps the 0/0/0 of a
    // new record, and its text stays empty.
    if (!st->Get(ColBirthDate, birth)) {
        int year = 0;
        int month = 0;
        int day = 0;
        birth.GetDate(year, month, day);
        record->SetBirthDate(static_cast<unsigned short>(year), static_cast<unsigned short>(month),
                             static_cast<unsigned short>(day));
    }
    st->Get(ColPatientId, record->PatientId);

    if (!st->IsNull(ColPatImage)) {
        int32_t image = 0;
        st->Get(ColPatImage, image);
        record->PatImage = image;
    }
    // The row holds just a reference to the notes. Their text is fetched here, while the
    // transaction that read the row is still open, so the finished record no longer depends on it.
    if (!st->IsNull(ColNotes)) {
        IBPP::Blob notes = IBPP::BlobFactory(db, tr);
        st->Get(ColNotes, notes);
        ReadTextBlob(notes, record->Notes);
    }
    int32_t patnum = 0;
    st->Get(ColPatNum, patnum);
    record->PatNum = patnum;
    st->Get(ColUserDefined, record->UserDefined);
    return record;
}

// Returns the new row's number, or 0 for a null record or a failure. The record itself is not
// changed: its PatNum keeps the old value, and a caller that needs the number there has to copy it
// from the result.
int FirebirdDatabase::InsertPatient(PatientRecord* record) {
    if (record == nullptr)
        return 0;
    std::optional<clyrdb::OperationTransaction> work;
    try {
        // Opened in a try of its own, so a transaction that cannot start returns 0 without a
        // message, while a failure after this point shows the error box.
        work.emplace(db, batch);
    } catch (const IBPP::Exception&) {
        return 0;
    }
    try {
        IBPP::Blob notes = IBPP::BlobFactory(db, work->Transaction());
        WriteNotes(notes, record->Notes);

        // The number is drawn before the insert so that it can be returned. The numbering triggers
        // of PATIENT replace a key that is 0 or NULL, so this one is stored as drawn. Generators
        // stand outside transactions: when the insert then fails, the number is used up and leaves
        // a gap.
        IBPP::Statement number = work->Statement("SELECT GEN_ID(PATNUM_GEN, 1) FROM RDB$DATABASE");
        number->Execute();
        int32_t patnum = 0;
        if (!number->Fetch() || number->Get(1, patnum))
            throw IBPP::LogicException("InsertPatient", "No patient number.");

        const IBPP::Date birth(record->BirthDate.wYear, record->BirthDate.wMonth,
                               record->BirthDate.wDay);
        IBPP::Statement st =
            work->Statement("insert into patient values(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        st->Set(1, patnum);
        st->Set(2, birth);
        clyrdb::SetColumnText(st, 3, record->FirstName);
        st->Set(4, record->Sex);
        if (record->Initial.empty())
            st->SetNull(5);
        else
            clyrdb::SetColumnText(st, 5, record->Initial);
        clyrdb::SetColumnText(st, 6, record->LastName);
        clyrdb::SetColumnText(st, 7, record->PatientId);
        // A new patient starts with image number 0 whatever PatImage the record holds, and with 0
        // in the inactive column.
        st->Set(8, static_cast<int32_t>(0));
        st->Set(9, notes);
        st->Set(10, static_cast<int16_t>(0));
        clyrdb::SetColumnText(st, 11, record->UserDefined);
        st->Execute();
        work->Commit();
        return patnum;
    } catch (const IBPP::Exception&) {
        clyrdb::ShowDatabaseError(clyrdb::FormatText(
            "Error inserting patient: %s %s. %s, Patient ID: %s\n", record->FirstName.c_str(),
            record->Initial.c_str(), record->LastName.c_str(), record->PatientId.c_str()));
        return 0;
    }
}

// Returns null without a message when the transaction cannot start or no row has the number. A
// number that cannot be parsed or a failing query is reported with failedText, which is built
// before both steps for that reason.
PatientRecord* FirebirdDatabase::FindPatientByNumber(const char* patnum) {
    std::optional<clyrdb::OperationTransaction> work;
    try {
        work.emplace(db, batch);
    } catch (const IBPP::Exception&) {
        return nullptr;
    }
    const std::string failedText = clyrdb::FormatText("Could not open patient %s in database.",
                                                      patnum != nullptr ? patnum : "");
    int number = 0;
    if (!clyrdb::ParseRowNumberOrShow(patnum, failedText, number))
        return nullptr;
    try {
        IBPP::Statement st = work->Statement("select * from PATIENT where PATNUM = ?");
        st->Set(1, static_cast<int32_t>(number));
        return FetchPatient(st, db, work->Transaction());
    } catch (const IBPP::Exception&) {
        clyrdb::ShowDatabaseError(failedText);
        return nullptr;
    }
}

// A null identifier is searched as an empty text. Failures are silent, so null can mean no such
// patient or a database error.
PatientRecord* FirebirdDatabase::FindPatientById(const char* patientId) {
    try {
        clyrdb::OperationTransaction work(db, batch);
        IBPP::Statement st = work.Statement("select * from PATIENT where PATIENTID = ?");
        st->Set(1, patientId != nullptr ? patientId : "");
        return FetchPatient(st, db, work.Transaction());
    } catch (const IBPP::Exception&) {
        return nullptr;
    }
}

PatientRecord* FirebirdDatabase::FindPatientByName(PatientRecord* record) {
    if (record == nullptr)
        return nullptr;
    // Only the names the record has take part; each is a parameter.
    std::string sql = "select * from PATIENT where ";
    // Points at the strings inside the caller's record instead of copying them, which holds
    // because the record outlives the query.
    std::vector<const std::string*> values;
    const auto addCondition = [&](const char* condition, const std::string& value) {
        if (value.empty())
            return;
        if (!values.empty())
            sql += " and ";
        sql += condition;
        values.push_back(&value);
    };
    // With first name empty, last name "Smith" and initial "J" the text becomes "... where LNAME =
    // ? and INITIAL = ?", with "Smith" bound as parameter 1 and "J" as 2. Conditions and values
    // are added together, so their order stays the same.
    addCondition("FNAME = ?", record->FirstName);
    addCondition("LNAME = ?", record->LastName);
    addCondition("INITIAL = ?", record->Initial);
    // With no name at all the statement would end in a bare "where", so the search stops before
    // the database is asked.
    if (values.empty())
        return nullptr;

    try {
        clyrdb::OperationTransaction work(db, batch);
        IBPP::Statement st = work.Statement(sql);
        for (std::size_t i = 0; i < values.size(); ++i)
            st->Set(static_cast<int>(i + 1), *values[i]);
        return FetchPatient(st, db, work.Transaction());
    } catch (const IBPP::Exception&) {
        return nullptr;
    }
}

// True means that the update was committed; a PatNum that matches no row also gives true.
bool FirebirdDatabase::UpdatePatientID(PatientRecord* record) {
    if (record == nullptr)
        return false;
    try {
        IBPP::Transaction tr = clyrdb::StartTransaction(db);
        IBPP::Statement st = IBPP::StatementFactory(db, tr);
        st->Prepare("update PATIENT set PATIENTID = ? where PATNUM = ?");
        clyrdb::SetColumnText(st, 1, record->PatientId);
        st->Set(2, static_cast<int32_t>(record->PatNum));
        st->Execute();
        tr->Commit();
        return true;
    } catch (const IBPP::Exception&) {
        return false;
    }
}

bool FirebirdDatabase::UpdatePatientNotes(std::string notes, int patnum) {
    try {
        clyrdb::OperationTransaction work(db, batch);
        // The blob is created in the transaction that runs the update, since a new blob can be
        // bound just there until a row holds it.
        IBPP::Blob blob = IBPP::BlobFactory(db, work.Transaction());
        WriteNotes(blob, notes);
        IBPP::Statement st = work.Statement("update PATIENT set PATNOTES  = ? where PATNUM = ?");
        st->Set(1, blob);
        st->Set(2, static_cast<int32_t>(patnum));
        st->Execute();
        work.Commit();
        return true;
    } catch (const IBPP::Exception&) {
        return false;
    }
}
