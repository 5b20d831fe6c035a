#include "app/patients/PatientListQuery.h"

namespace calyra {

namespace {

const char* const kPatientListSql =
    "SELECT P.PATNUM , P.BIRTHDATE , P.FNAME , P.GENDER , P.INITIAL , P.LNAME , P.PATIENTID , "
    "P.PATIMAGE , T.PATNUM , (SELECT MAX( T.RECORDDATE ) FROM TRACE T WHERE P.PATNUM = "
    "T.PATNUM) AS LASTDATE , P.PATUSERDEFINED , P.PATINACTIVE FROM PATIENT P LEFT JOIN TRACE T "
    "ON P.PATNUM = T.PATNUM WHERE ((P.PATINACTIVE = 0) OR (P.PATINACTIVE != 0 AND "
    "(P.PATINACTIVE = ?DISPLAY_INACTIVE))) GROUP BY P.LNAME, P.PATNUM, P.FNAME, P.INITIAL, "
    "P.GENDER, P.BIRTHDATE, P.PATIENTID, P.PATIMAGE, P.PATUSERDEFINED, P.PATINACTIVE, T.PATNUM";

} // namespace

void SetUpPatientListQuery(IBO::TIB_Query& query) {
    query.SetSQL(kPatientListSql);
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
    query.SetParam("DISPLAY_INACTIVE", IBO::TIB_Value::Integer(showInactive ? 1 : 0));
}

} // namespace calyra
