#pragma once

// The statements of the patient list. The list reads the patient rows
// alone; the date of a patient's latest trace, and whether there is one,
// come from correlated sub-selects on the trace table's patient index, so
// they are worked out only for the rows that are fetched and shown (and
// the ordering by last name walks the patient name index instead of
// grouping every trace of the database first).

namespace calyra {

inline constexpr const char* PatientListSql =
    "SELECT P.PATNUM , P.BIRTHDATE , P.FNAME , P.GENDER , P.INITIAL , P.LNAME , P.PATIENTID , "
    "P.PATIMAGE , (SELECT FIRST 1 T.PATNUM FROM TRACE T WHERE T.PATNUM = P.PATNUM) AS PATNUM , "
    "(SELECT MAX( T.RECORDDATE ) FROM TRACE T WHERE P.PATNUM = T.PATNUM) AS LASTDATE , "
    "P.PATUSERDEFINED , P.PATINACTIVE FROM PATIENT P WHERE ((P.PATINACTIVE = 0) OR "
    "(P.PATINACTIVE != 0 AND (P.PATINACTIVE = ?DISPLAY_INACTIVE)))";

inline constexpr const char* PatientInfoSql =
    "SELECT COUNT(ALL TRACENUM) AS TRACECOUNT, COUNT(ALL DATAEMG) AS EMGCOUNT, COUNT(ALL DATAEGN) "
    "AS EGNCOUNT, COUNT(ALL DATAJVA) AS JVACOUNT, COUNT(ALL DATAMAST) AS MASTCOUNT, "
    "SUM(DATATSCAN) AS TSCANCOUNT, SUM(DATAMATSCAN) AS MATSCANCOUNT, MAX(RECORDDATE) AS LASTDATE, "
    "COUNT(DISTINCT RECORDDATE) AS NUMVISITS FROM TRACE WHERE PATNUM = :PATNUM";

inline constexpr const char* AnalysisCountSql =
    "SELECT SUM(CASE WHEN ANALYSISTYPE = 'EMG' THEN 1 ELSE 0 END) AS EMGACOUNT, "
    "SUM(CASE WHEN ANALYSISTYPE = 'EGN' THEN 1 ELSE 0 END) AS EGNACOUNT, "
    "SUM(CASE WHEN ANALYSISTYPE = 'XY' THEN 1 ELSE 0 END) AS XYACOUNT, "
    "SUM(CASE WHEN ANALYSISTYPE = 'JVA' THEN 1 ELSE 0 END) AS JVAACOUNT, "
    "SUM(CASE WHEN ANALYSISTYPE = 'MAST' THEN 1 ELSE 0 END) AS MASTACOUNT, "
    "SUM(CASE WHEN ANALYSISTYPE = 'RMS' THEN 1 ELSE 0 END) AS RMSACOUNT FROM ANALYSIS "
    "INNER JOIN TRACE ON ANALYSIS.TRACENUM = TRACE.TRACENUM INNER JOIN PATIENT ON "
    "TRACE.PATNUM = PATIENT.PATNUM WHERE PATIENT.PATNUM = :PATNUM";

inline constexpr const char* PatientNotesSql =
    "SELECT PATNUM , PATNOTES FROM PATIENT where patient.patnum = ?patnum";

inline constexpr const char* PatientImageSql =
    "SELECT PATNUM , PATIMAGE FROM PATIENT where PATIENT.PATNUM = ?PATNUM";

} // namespace calyra
