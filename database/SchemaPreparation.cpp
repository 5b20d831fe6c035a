// Completing a database whose base tables exist: lookup indices,
// generators, numbering and deleting triggers, the report tables, columns
// that base tables of older scripts lack, the version row, and forced
// writes; and the patient indices a database of the current version made
// before they joined the schema gets when it connects.

#include "database/FirebirdDatabase.h"
#include "database/Transactions.h"
#include "platform/win/Focus.h"
#include "platform/win/MessageBox.h"

#include <string>
#include <vector>

namespace {

// How a numbering trigger decides that a new row needs a number.
enum class NumberWhen { KeyIsZero, KeyIsNull, Always };

// One trigger that fills the key of a new row from a generator. InsertTriggerText turns it into
// SQL, pasting the names in unquoted.
struct InsertTrigger {
    const char* name;
    const char* table;
    // Triggers of one table and event fire in ascending position, which sets the order where a
    // table has two of them.
    int position;
    const char* column;
    const char* generator;
    NumberWhen when;
};

// One trigger that deletes the rows of a child table before their parent row goes.
// DeleteTriggerText turns it into SQL.
struct DeleteTrigger {
    const char* name;
    const char* table;
    int position;
    // Null when the trigger calls the stored procedure instead; childColumn is then null too and
    // must not be read.
    const char* child;
    // The child's column that refers to the parent. It can differ in name from oldColumn, the
    // parent's own key: CHEWCYCLE rows are matched by CHEWSUMMARYNUM against the RMSSUMMARYNUM of
    // a deleted RMSSUMMARY row.
    const char* childColumn;
    const char* oldColumn;
};

// ManageIndexes switches these same indices on and off by name, so an index added or renamed here
// has to be changed in both of its lists as well.
const char* const CreateIndexStatements[] = {
    "CREATE ASC INDEX TRACE_PATNUM_IDX ON TRACE PATNUM;",
    "CREATE ASC INDEX ANALYSIS_TRACENUM_IDX ON ANALYSIS TRACENUM;",
    "CREATE ASC INDEX IMAGE_PATNUM_IDX ON IMAGE PATNUM;",
};

// Patient indices that joined the schema after databases of its version
// were already in use: the patient list opens ordered by last name and
// seeks the typed name both ways, and the query server looks patients up
// by their practice identifier.
struct PatientIndex {
    // Has to equal the index name inside the statement, in capitals: Firebird stores unquoted
    // names in upper case, and AddMissingIndexes compares this text with the stored name. With a
    // mismatch the index would look absent at each call and its creation would fail once it
    // exists.
    const char* name;
    const char* statement;
};
// PrepareDB does not run these statements; AddMissingIndexes does, one index at a time.
const PatientIndex PatientIndexes[] = {
    {"PATIENT_LNAME_IDX", "CREATE INDEX PATIENT_LNAME_IDX ON PATIENT (LNAME)"},
    {"PATIENT_LNAME_DESC_IDX", "CREATE DESCENDING INDEX PATIENT_LNAME_DESC_IDX ON PATIENT (LNAME)"},
    {"PATIENT_PATIENTID_IDX", "CREATE INDEX PATIENT_PATIENTID_IDX ON PATIENT (PATIENTID)"},
};

// A new generator stands at 0, so the first GEN_ID(..., 1) gives 1 and a drawn number does not
// collide with the 0 that some triggers take for "no number yet". The generators of the report
// tables are created along with those tables.
const char* const Generators[] = {
    "PATNUM_GEN",     "IMAGENUM_GEN",    "TRACENUM_GEN",   "ANALYSISNUM_GEN",
    "JVAMASK_GEN",    "JVAMARKER_GEN",   "JVACHANNEL_GEN", "EMGMARKER_GEN",
    "EMGCHANNEL_GEN", "EGNMARKER_GEN",   "EGNCHANNEL_GEN", "ACP_GEN",
    "CHEWCYCLE_GEN",  "CHEWNUMERIC_GEN", "SENDTRACE_GEN",  "RMSNUMERIC_GEN",
};

// Where a table has a pair of triggers, one handles a key of 0 and the other a NULL key. Whichever
// fires first leaves a drawn number, which the second lets stand, so one insert draws once. With
// NumberWhen::Always a key supplied by the insert is overwritten, so code that needs the stored
// key has to read it back.
const InsertTrigger InsertTriggers[] = {
    {"PATNUM_TRIGGER1", "PATIENT", 0, "PATNUM", "PATNUM_GEN", NumberWhen::KeyIsZero},
    {"PATNUM_TRIGGER2", "PATIENT", 1, "PATNUM", "PATNUM_GEN", NumberWhen::KeyIsNull},
    {"IMAGENUM_TRIGGER1", "IMAGE", 0, "IMAGENUM", "IMAGENUM_GEN", NumberWhen::KeyIsNull},
    {"IMAGENUM_TRIGGER2", "IMAGE", 1, "IMAGENUM", "IMAGENUM_GEN", NumberWhen::KeyIsZero},
    {"TRACENUM_TRIGGER1", "TRACE", 0, "TRACENUM", "TRACENUM_GEN", NumberWhen::KeyIsNull},
    {"TRACENUM_TRIGGER2", "TRACE", 1, "TRACENUM", "TRACENUM_GEN", NumberWhen::KeyIsZero},
    {"ANALYSISNUM_TRIGGER", "ANALYSIS", 0, "ANALYSISNUM", "ANALYSISNUM_GEN", NumberWhen::KeyIsZero},
    {"JVACHANNEL_TRIGGER", "JVACHANNEL", 0, "JVACHANNELNUM", "JVACHANNEL_GEN", NumberWhen::Always},
    {"JVAMARKER_TRIGGER", "JVAMARKER", 0, "JVAMARKERNUM", "JVAMARKER_GEN", NumberWhen::Always},
    {"JVAMASK_TRIGGER", "JVAMASK", 0, "JVAMASKNUM", "JVAMASK_GEN", NumberWhen::Always},
    {"EMGCHANNEL_TRIGGER", "EMGCHANNEL", 0, "EMGCHANNELINDEX", "EMGCHANNEL_GEN",
     NumberWhen::Always},
    {"EMGMARKER_TRIGGER", "EMGMARKER", 0, "EMGMARKERNUM", "EMGMARKER_GEN", NumberWhen::Always},
    {"EGNMARKER_TRIGGER", "EGNMARKER", 0, "EGNMARKERNUM", "EGNMARKER_GEN", NumberWhen::KeyIsZero},
    {"EGNCHANNEL_TRIGGER", "EGNCHANNEL", 0, "EGNCHANNELNUM", "EGNCHANNEL_GEN", NumberWhen::Always},
    {"ACP_TRIGGER", "ACP", 0, "ACPNUM", "ACP_GEN", NumberWhen::Always},
    {"CHEWCYCLE_TRIGGER", "CHEWCYCLE", 0, "CYCLENUM", "CHEWCYCLE_GEN", NumberWhen::Always},
    {"CHEWNUMERIC_TRIGGER", "CHEWNUMERIC", 0, "NUMERICNUM", "CHEWNUMERIC_GEN", NumberWhen::Always},
    {"SENDTRACE_TRIGGER", "SENTTRACES", 0, "SENTSEQUENCENUM", "SENDTRACE_GEN",
     NumberWhen::KeyIsNull},
    {"SENDTRACE_TRIGGER2", "SENTTRACES", 1, "SENTSEQUENCENUM", "SENDTRACE_GEN",
     NumberWhen::KeyIsZero},
    {"RMSNUMERIC_TRIGGER", "RMSNUMERIC", 0, "RMSNUMERICNUM", "RMSNUMERIC_GEN", NumberWhen::Always},
};

// Kept apart from InsertTriggers because their tables do not exist yet when those are created. If
// StoreReport draws 5 and passes it in, the trigger draws again and the row is stored as 6, which
// is why the insert returns its number.
const InsertTrigger ReportInsertTriggers[] = {
    {"REPORTNUM_TRIGGER1", "REPORT", 0, "REPORTNUM", "REPORTNUM_GEN", NumberWhen::Always},
    {"REQUESTNUM_TRIGGER1", "REPORT_REQUEST", 0, "REQUESTNUM", "REQUESTNUM_GEN",
     NumberWhen::Always},
};

// Delete triggers remove dependent rows before their parent row goes. The
// trigger without a child table runs DELETE_RMS_SUMMARY instead.
const DeleteTrigger DeleteTriggers[] = {
    {"TRACE_DELETE_TRIGGER", "PATIENT", 0, "TRACE", "PATNUM", "PATNUM"},
    {"IMAGE_DELETE_TRIGGER", "PATIENT", 1, "IMAGE", "PATNUM", "PATNUM"},
    {"ANALYSIS_DELETE_TRIGGER", "TRACE", 0, "ANALYSIS", "TRACENUM", "TRACENUM"},
    {"JVACHANNEL_DELETE_TRIGGER", "JVASUMMARY", 0, "JVACHANNEL", "JVASUMMARYNUM", "JVASUMMARYNUM"},
    {"JVAMARKER_DELETE_TRIGGER", "JVASUMMARY", 0, "JVAMARKER", "JVASUMMARYNUM", "JVASUMMARYNUM"},
    {"JVAMASK_DELETE_TRIGGER", "JVASUMMARY", 0, "JVAMASK", "JVASUMMARYNUM", "JVASUMMARYNUM"},
    {"EMGCHANNEL_DELETE_TRIGGER", "EMGSUMMARY", 0, "EMGCHANNEL", "EMGSUMMARYNUM", "EMGSUMMARYNUM"},
    {"EMGMARKER_DELETE_TRIGGER", "EMGSUMMARY", 0, "EMGMARKER", "EMGSUMMARYNUM", "EMGSUMMARYNUM"},
    {"EGNMARKER_DELETE_TRIGGER", "EGNSUMMARY", 0, "EGNMARKER", "EGNSUMMARYNUM", "EGNSUMMARYNUM"},
    {"EGNCHANNEL_DELETE_TRIGGER", "EGNMARKER", 0, "EGNCHANNEL", "EGNMARKERNUM", "EGNMARKERNUM"},
    {"ACP_DELETE_TRIGGER", "CHEWSUMMARY", 0, "ACP", "CHEWSUMMARYNUM", "CHEWSUMMARYNUM"},
    {"CHEWNUMERIC_DELETE_TRIGGER", "CHEWSUMMARY", 1, "CHEWNUMERIC", "CHEWSUMMARYNUM",
     "CHEWSUMMARYNUM"},
    {"CHEWCYCLE_DELETE_TRIGGER", "CHEWSUMMARY", 2, "CHEWCYCLE", "CHEWSUMMARYNUM", "CHEWSUMMARYNUM"},
    {"RMSSUMMARY_DELETE_TRIGGER", "CHEWSUMMARY", 3, nullptr, nullptr, "CHEWSUMMARYNUM"},
    {"RMSNUMERIC_DELETE_TRIGGER", "RMSSUMMARY", 0, "RMSNUMERIC", "RMSSUMMARYNUM", "RMSSUMMARYNUM"},
    {"RMSCHEWCYCLE_DELETE_TRIGGER", "RMSSUMMARY", 1, "CHEWCYCLE", "CHEWSUMMARYNUM",
     "RMSSUMMARYNUM"},
    {"JVASUMMARY_DELETE_TRIGGER", "ANALYSIS", 0, "JVASUMMARY", "ANALYSISNUM", "ANALYSISNUM"},
    {"EMGSUMMARY_DELETE_TRIGGER", "ANALYSIS", 1, "EMGSUMMARY", "ANALYSISNUM", "ANALYSISNUM"},
    {"EGNSUMMARY_DELETE_TRIGGER", "ANALYSIS", 2, "EGNSUMMARY", "ANALYSISNUM", "ANALYSISNUM"},
    {"XYSUMMARY_DELETE_TRIGGER", "ANALYSIS", 3, "XYSUMMARY", "ANALYSISNUM", "ANALYSISNUM"},
    {"XYRESTSUMMARY_DELETE_TRIGGER", "ANALYSIS", 4, "XYRESTSUMMARY", "ANALYSISNUM", "ANALYSISNUM"},
    {"RMSSUMMARY_DELETE_TRIGGER2", "ANALYSIS", 5, "RMSSUMMARY", "ANALYSISNUM", "ANALYSISNUM"},
    {"CHEWSUMMARY_DELETE_TRIGGER", "ANALYSIS", 6, "CHEWSUMMARY", "ANALYSISNUM", "ANALYSISNUM"},
};

// Columns appended to base tables after they first shipped; added when a
// table lacks them.
struct AddedColumn {
    // Table and column are written in capitals, as the system tables hold them, because HasColumn
    // compares them as text. The type is pasted into the ALTER TABLE statement as it stands.
    const char* table;
    const char* column;
    const char* type;
};

// ALTER TABLE ... ADD puts a column after the existing ones, so entries are added in the order in
// which the columns should follow each other. Rows that exist already have NULL in a column added
// this way.
const AddedColumn AddedColumns[] = {
    // The thresholds an EMG mastication analysis was computed with.
    {"RMSSUMMARY", "RMSONSETTHRESHOLD", "Float"},
    {"RMSSUMMARY", "RMSOFFSETTHRESHOLD", "Float"},
};

// Run in this order: each table comes before the foreign key that alters it, and TRACE has to
// exist already. ON DELETE CASCADE removes the requests and reports of a deleted trace, so
// DeleteTriggers needs no entries for them. The generators at the end are used by
// ReportInsertTriggers, which are created afterwards.
const char* const CreateReportTableStatements[] = {
    "CREATE TABLE REPORT_REQUEST( \t\t\tREQUESTNUM Integer NOT NULL, \t\t\tTRACENUM Integer NOT "
    "NULL, "
    "\t\t\tSENDTIMESTAMP Timestamp, \t\t\tRCVTIMESTAMP Timestamp, \t\t\tREQUESTID Char(36) NOT "
    "NULL, "
    "\t\t\tSTATUS Integer DEFAULT 0, \t\t\tPATIENTNAME Varchar(50), \t\t\tCLINICIAN Smallint "
    "DEFAULT 0, "
    "\t\t\tCOST Varchar(20), \t\t\tPRIMARY KEY (REQUESTNUM))",
    " ALTER TABLE REPORT_REQUEST ADD CONSTRAINT FK_REPORT_REQUEST_1 \t\t  FOREIGN KEY (TRACENUM) "
    "REFERENCES "
    "TRACE (TRACENUM) ON UPDATE CASCADE ON DELETE CASCADE",
    "CREATE TABLE REPORT( \t\t\tREPORTNUM Integer NOT NULL, \t\t\tTRACENUM Integer NOT NULL, "
    "\t\t\tREPORTDATA Blob sub_type 0 NOT NULL, \t\t\tCOMPRESSED Smallint NOT NULL, "
    "\t\t\tCOMMENTS Varchar(256), \t\t\tREPORTID Char(36), \t\t\tSTATUS Smallint DEFAULT 0, "
    "\t\t\tPRIMARY KEY (REPORTNUM))",
    "ALTER TABLE REPORT ADD CONSTRAINT FK_REPORT_1 \t\t  FOREIGN KEY (TRACENUM) REFERENCES TRACE "
    "(TRACENUM) "
    "ON UPDATE CASCADE ON DELETE CASCADE",
    "CREATE GENERATOR REQUESTNUM_GEN",
    "CREATE GENERATOR REPORTNUM_GEN",
};

// Builds the whole CREATE TRIGGER statement. For PATNUM_TRIGGER1 the body reads "IF (NEW.PATNUM =
// 0) THEN NEW.PATNUM = GEN_ID(PATNUM_GEN, 1);". It works on NEW before the row is stored, which is
// what lets it change the key.
std::string InsertTriggerText(const InsertTrigger& t) {
    std::string text = std::string("CREATE TRIGGER ") + t.name + " FOR " + t.table +
                       " BEFORE INSERT POSITION " + std::to_string(t.position) + " AS\nBEGIN \n";
    const std::string assign =
        std::string("NEW.") + t.column + " = GEN_ID(" + t.generator + ", 1);\n";
    // Zero and NULL need separate tests, because in SQL a comparison of NULL with 0 is not true
    // and the zero test would pass over a missing key.
    switch (t.when) {
    case NumberWhen::KeyIsZero:
        text += std::string("IF (NEW.") + t.column + " = 0) THEN \n  " + assign;
        break;
    case NumberWhen::KeyIsNull:
        text += std::string("IF (NEW.") + t.column + " IS NULL) THEN \n  " + assign;
        break;
    case NumberWhen::Always:
        text += assign;
        break;
    }
    return text + "END";
}

// Builds a trigger such as "DELETE FROM TRACE WHERE TRACE.PATNUM = OLD.PATNUM;" on PATIENT. The
// deletes it causes fire the child table's own triggers in turn, so removing a patient also
// removes the traces, their analyses and the summaries below them.
std::string DeleteTriggerText(const DeleteTrigger& t) {
    std::string text = std::string("CREATE TRIGGER ") + t.name + " FOR " + t.table +
                       " BEFORE DELETE POSITION " + std::to_string(t.position) + " AS\nBEGIN \n  ";
    // Tested first because the other branch joins child and childColumn into the text, and a null
    // pointer cannot be made into a string.
    if (t.child == nullptr)
        text += std::string("EXECUTE PROCEDURE DELETE_RMS_SUMMARY(OLD.") + t.oldColumn + ");";
    else
        text += std::string("DELETE FROM ") + t.child + " WHERE " + t.child + "." + t.childColumn +
                " = OLD." + t.oldColumn + ";";
    return text + " \nEND\n";
}

// The statements of PrepareDB in order, before the version row.
std::vector<std::string> PreparationStatements() {
    std::vector<std::string> statements;
    for (const char* sql : CreateIndexStatements)
        statements.emplace_back(sql);
    // Generators come before the triggers whose text names them.
    for (const char* generator : Generators)
        statements.push_back(std::string("CREATE GENERATOR ") + generator);
    for (const InsertTrigger& trigger : InsertTriggers)
        statements.push_back(InsertTriggerText(trigger));
    for (const DeleteTrigger& trigger : DeleteTriggers)
        statements.push_back(DeleteTriggerText(trigger));
    // The report tables come before the triggers on them, which is why the insert triggers are
    // added in two groups.
    for (const char* sql : CreateReportTableStatements)
        statements.emplace_back(sql);
    for (const InsertTrigger& trigger : ReportInsertTriggers)
        statements.push_back(InsertTriggerText(trigger));
    return statements;
}

// Looks the column up in Firebird's system table. Its names are padded with blanks, which the SQL
// comparison ignores, so the plain names match. The count is cast to integer to fit the int32_t it
// is read into.
bool HasColumn(IBPP::Statement& st, const AddedColumn& c) {
    st->Prepare("select cast(count(*) as integer) from RDB$RELATION_FIELDS "
                "where RDB$RELATION_NAME = ? and RDB$FIELD_NAME = ?");
    st->Set(1, std::string(c.table));
    st->Set(2, std::string(c.column));
    st->Execute();
    int32_t count = 0;
    if (st->Fetch())
        st->Get(1, count);
    return count > 0;
}

// Checks each column by itself, so a table that has one of the two thresholds gets just the other.
// It runs in the transaction of PrepareDB, and a failure here undoes the preparation as a whole.
void AddMissingColumns(IBPP::Statement& st) {
    for (const AddedColumn& c : AddedColumns) {
        if (!HasColumn(st, c))
            st->ExecuteImmediate(std::string("ALTER TABLE ") + c.table + " ADD " + c.column + " " +
                                 c.type);
    }
}

} // namespace

// Runs all statements in one transaction. On a database that was prepared before, the first object
// that exists already makes a statement throw; nothing is committed, the message appears and the
// result is false.
bool FirebirdDatabase::PrepareDB() {
    try {
        IBPP::Transaction tr = clyrdb::StartTransaction(db);
        IBPP::Statement st = IBPP::StatementFactory(db, tr);
        for (const std::string& sql : PreparationStatements())
            st->ExecuteImmediate(sql);
        AddMissingColumns(st);
        // The version row, 3 and 2 for version 3.2, is committed together with the schema, so a
        // preparation that fails does not leave a database marked with this version.
        st->Prepare("insert into VERSION (VERSIONMAJOR, VERSIONMINOR) values(?, ?)");
        st->Set(1, static_cast<int32_t>(3));
        st->Set(2, static_cast<int32_t>(2));
        st->Execute();
        tr->Commit();
    } catch (const IBPP::Exception&) {
        MessageBeep(MB_ICONWARNING);
        MessageBox(GetFocus(), "This operation must be performed on an empty database.",
                   "Error initializing database", MB_OK | MB_ICONWARNING);
        return false;
    }

    // Forced writes are a setting of the database file, changed through the
    // service manager; a refusal leaves the database as it is.
    try {
        // The service manager is reached through a connection of its own, made with the server
        // name and login of the open database. This comes after the commit, so trouble here cannot
        // undo the schema.
        IBPP::Service service =
            IBPP::ServiceFactory(db->ServerName(), db->Username(), db->UserPassword());
        service->Connect();
        service->SetSyncWrite(db->DatabaseName(), true);
        service->Disconnect();
    } catch (const IBPP::Exception&) {
    }
    // The result speaks for the schema alone; it is true even when forced writes could not be set.
    return true;
}

// Handles each index in its own transaction and try block, so one that fails does not keep the
// others from being made. False means that at least one attempt failed; calling again is harmless,
// since an index that exists is found by name and left alone.
bool FirebirdDatabase::AddMissingIndexes() {
    bool complete = true;
    for (const PatientIndex& index : PatientIndexes) {
        try {
            // Without waiting: a table that another attachment holds is
            // indexed at a later connection instead.
            IBPP::Transaction tr = IBPP::TransactionFactory(db, IBPP::amWrite, IBPP::ilConcurrency, IBPP::lrNoWait);
            tr->Start();
            IBPP::Statement st = IBPP::StatementFactory(db, tr);
            st->Prepare("select cast(count(*) as integer) from RDB$INDICES where RDB$INDEX_NAME = ?");
            st->Set(1, std::string(index.name));
            st->Execute();
            int32_t count = 0;
            if (st->Fetch())
                st->Get(1, count);
            // With the index present nothing was changed, so the transaction ends without a
            // commit.
            if (count == 0) {
                st->ExecuteImmediate(index.statement);
                // Firebird does the actual index build at commit, so a table in use may be
                // reported here and not by the statement before; the commit has to stay inside the
                // try block.
                tr->Commit();
            }
        } catch (const IBPP::Exception&) {
            complete = false;
        }
    }
    return complete;
}

// Switches the indices of CreateIndexStatements; the patient indices are left as they are. Making
// an index active again rebuilds it in Firebird, which can take time on large tables.
bool FirebirdDatabase::ManageIndexes(bool active) {
    static const char* const Activate[] = {
        "ALTER INDEX TRACE_PATNUM_IDX ACTIVE;",
        "ALTER INDEX ANALYSIS_TRACENUM_IDX ACTIVE;",
        "ALTER INDEX IMAGE_PATNUM_IDX ACTIVE;",
    };
    static const char* const Deactivate[] = {
        "ALTER INDEX TRACE_PATNUM_IDX INACTIVE;",
        "ALTER INDEX ANALYSIS_TRACENUM_IDX INACTIVE;",
        "ALTER INDEX IMAGE_PATNUM_IDX INACTIVE;",
    };
    // The changes share one transaction: if one index cannot be altered, none is switched and the
    // result is false.
    try {
        IBPP::Transaction tr = clyrdb::StartTransaction(db);
        IBPP::Statement st = IBPP::StatementFactory(db, tr);
        for (const char* sql : active ? Activate : Deactivate)
            st->ExecuteImmediate(sql);
        tr->Commit();
        return true;
    } catch (const IBPP::Exception&) {
        return false;
    }
}
