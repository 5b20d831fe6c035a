/*
 * Prepares a query for the patient list, giving it the statement, the ordering items, the links
 * from columns to those items and the key, and leaves connecting and opening to the caller.
 */
#include "app/patients/PatientListQuery.h"

#include "app/patients/PatientListSql.h"

namespace calyra {

void SetUpPatientListQuery(IBO::TIB_Query& query) {
    query.SetSQL(PatientListSql);
    query.OrderingItems = {
        {"Last Name", "LNAME", "LNAME DESC"},
        {"First Name", "FNAME", "FNAME DESC"},
        {"Birth Date", "BIRTHDATE", "BIRTHDATE DESC"},
        {"Gender", "GENDER", "GENDER DESC"},
        {"Patient ID", "PATIENTID", "PATIENTID DESC"},
        // Column 10 of the select list, the date of the latest trace.
        {"Last Appt.", "10", "10 DESC"},
        {"User Defined", "PATUSERDEFINED", "PATUSERDEFINED DESC"},
    };
    query.OrderingLinks = {{"LNAME", 1},     {"FNAME", 2},    {"BIRTHDATE", 3},     {"GENDER", 4},
                           {"PATIENTID", 5}, {"LASTDATE", 6}, {"PATUSERDEFINED", 7}};
    query.KeyLinks = {"PATNUM"};
    SetShowInactive(query, false);
}

void SetShowInactive(IBO::TIB_Query& query, bool showInactive) {
    // With 0, a row whose PATINACTIVE is 1 fails both arms of the WHERE clause; with 1, the second
    // arm lists it.
    query.SetParam("DISPLAY_INACTIVE", IBO::TIB_Value::Integer(showInactive ? 1 : 0));
}

} // namespace calyra
