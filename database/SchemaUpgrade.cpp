// The upgrade steps of older schemas, 1.0 to 3.1, and the repair of the
// sent-trace names of a 3.1 database.
//
// Each step works in one transaction. Firebird lets rows use a new column
// only once the column is committed, so a step that adds columns and fills
// them commits its DDL with CommitRetain first; everything else, and the new
// version row, goes into the step's last commit. A step that fails keeps its
// old version, and running it again skips every domain, column, table,
// constraint, procedure, generator and trigger that its earlier run already
// committed.

#include "database/ErrorBox.h"
#include "database/FirebirdDatabase.h"
#include "database/Transactions.h"
#include "data/NameScrambler.h"

#include <cstdint>
#include <string>

namespace {

constexpr const char* ConversionCaption = "Conversion Error";

// What a DDL statement makes, so that a second run can see it is there.
enum class Makes { Nothing, Domain, Column, Table, Constraint, Procedure, Generator, Trigger };

// Entries run in array order, so a list has to name a domain before the column that uses it and a
// table before its constraints and triggers. An entry marked Nothing has no name to look up and is
// executed on every run, so its statement must bear repeating.
struct Ddl {
    Makes makes;
    // Spelled in capitals, because Firebird stores unquoted identifiers in upper case and the
    // lookup in the system tables compares case.
    const char* name;  // the object's name (for a column: the column)
    // Null for every kind except Column, the one case in which Exists reads it.
    const char* table; // a column's table
    const char* sql;
};

// Picks the system table for the kind of object, counts the rows that bear its name and reports
// whether there are any. The match is by name alone: an object of the same name with a different
// definition counts as present and stays as it is.
bool Exists(IBPP::Statement& check, const Ddl& ddl) {
    switch (ddl.makes) {
    // Leaves before the binding below, where the null name of such an entry would be turned into a
    // std::string, which is undefined behaviour.
    case Makes::Nothing:
        return false;
    case Makes::Domain:
        // Firebird keeps domains in RDB$FIELDS, while the columns of tables are in
        // RDB$RELATION_FIELDS. The names are blank-padded there, but SQL comparison ignores
        // trailing blanks, so the bare name matches.
        check->Prepare("select count(*) from RDB$FIELDS where RDB$FIELD_NAME = ?");
        break;
    case Makes::Column:
        // A column name is unique only within its table: STATUS, for example, occurs in both
        // REPORT_REQUEST and REPORT. The table name is therefore a second parameter.
        check->Prepare("select count(*) from RDB$RELATION_FIELDS "
                       "where RDB$FIELD_NAME = ? and RDB$RELATION_NAME = ?");
        break;
    case Makes::Table:
        check->Prepare("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = ?");
        break;
    case Makes::Constraint:
        check->Prepare(
            "select count(*) from RDB$RELATION_CONSTRAINTS where RDB$CONSTRAINT_NAME = ?");
        break;
    case Makes::Procedure:
        check->Prepare("select count(*) from RDB$PROCEDURES where RDB$PROCEDURE_NAME = ?");
        break;
    case Makes::Generator:
        check->Prepare("select count(*) from RDB$GENERATORS where RDB$GENERATOR_NAME = ?");
        break;
    case Makes::Trigger:
        check->Prepare("select count(*) from RDB$TRIGGERS where RDB$TRIGGER_NAME = ?");
        break;
    }
    check->Set(1, std::string(ddl.name));
    // The column query alone has a second placeholder; binding one for the other kinds would
    // address a parameter that does not exist.
    if (ddl.makes == Makes::Column)
        check->Set(2, std::string(ddl.table));
    check->Execute();
    // Starts at 0, so a fetch that yields no row reads as "not there" and the object's statement
    // is run.
    int64_t count = 0;
    if (check->Fetch())
        check->Get(1, count);
    // Closes the cursor so that the same statement can be prepared again for the next entry.
    check->Close();
    return count > 0;
}

// Runs the statements whose objects are not there yet.
template <std::size_t N>
void RunMissing(IBPP::Statement& check, IBPP::Statement& st, const Ddl (&list)[N]) {
    // Each check comes directly before its own statement, not in a pass over the whole list, so it
    // also sees what earlier entries have just made in this transaction. A statement that fails
    // throws out of the loop, and the entries after it are not tried.
    for (const Ddl& ddl : list) {
        if (!Exists(check, ddl))
            st->ExecuteImmediate(ddl.sql);
    }
}

// A statement whose failure is part of the plan (an object that an older
// database may lack).
void TryImmediate(IBPP::Statement& st, const char* sql) {
    // A failed statement is undone by itself in Firebird; the transaction and the work done before
    // it stay usable. This catches only what the statement raises at once: an error that Firebird
    // holds back until the commit surfaces in RunStep and fails the step.
    try {
        st->ExecuteImmediate(sql);
    } catch (const IBPP::Exception&) {
    }
}

// The update has no where clause and inserts nothing, so it relies on VERSION already holding its
// row. The callers run it last, which ties the new number to the same commit as the work before
// it.
void StampVersion(IBPP::Statement& st, int major, int minor) {
    st->Prepare("update VERSION set VERSIONMAJOR = ?, VERSIONMINOR = ?");
    st->Set(1, static_cast<int32_t>(major));
    st->Set(2, static_cast<int32_t>(minor));
    st->Execute();
}

// Runs `body` in one transaction with a statement for the work and one for
// the existence checks; commits at the end. A client-library failure is
// shown in a "Conversion Error" box and undoes what came after the last
// CommitRetain.
template <class Body> bool RunStep(const IBPP::Database& db, Body body) {
    // Declared outside the try block so that the handler can still reach it for the rollback.
    IBPP::Transaction tr;
    try {
        tr = clyrdb::StartTransaction(db);
        IBPP::Statement st = IBPP::StatementFactory(db, tr);
        IBPP::Statement check = IBPP::StatementFactory(db, tr);
        // The body gets the transaction as well, so that it can call CommitRetain between adding
        // columns and filling them. An exception it lets through skips the commit below.
        body(tr, st, check);
        // Firebird defers part of the DDL work to the commit, so this call can fail even though
        // every statement succeeded. It stays inside the try block for that reason.
        tr->Commit();
        return true;
    } catch (const IBPP::Exception& e) {
        clyrdb::ShowErrorBox(e.ErrorMessage(), ConversionCaption);
        try {
            // The pointer is still null if StartTransaction itself threw, and a transaction that
            // is not running has nothing to roll back. A failure of the rollback is swallowed, so
            // the caller gets false and not a second exception.
            if (tr.intf() != nullptr && tr->Started())
                tr->Rollback();
        } catch (const IBPP::Exception&) {
        }
        return false;
    }
}

// ---- 1.0 to 1.1 ---------------------------------------------------------------

const Ddl MatscanColumn[] = {
    {Makes::Domain, "DATAMATSCAN$", nullptr,
     "CREATE DOMAIN DATAMATSCAN$ AS Smallint DEFAULT 0  check(value in (0,1))"},
    {Makes::Column, "DATAMATSCAN", "TRACE", "alter table TRACE add DATAMATSCAN DATAMATSCAN$"},
    {Makes::Nothing, nullptr, nullptr, "alter table TRACE alter DATAMATSCAN position 6"},
};

// The domain's description. Engines that keep the system tables read-only
// refuse the direct update; they take a comment statement instead.
void DescribeMatscanDomain(IBPP::Statement& st) {
    // Both statements set the same text, so a repeated run changes nothing. The fallback runs
    // outside the try block's protection: if it fails too, the exception goes up to RunStep and
    // the step ends.
    try {
        st->ExecuteImmediate("UPDATE RDB$FIELDS set RDB$DESCRIPTION = 'True if an EMG MATSCAN "
                             "trace' where RDB$FIELD_NAME = 'DATAMATSCAN$'");
    } catch (const IBPP::Exception&) {
        st->ExecuteImmediate("COMMENT ON DOMAIN DATAMATSCAN$ IS 'True if an EMG MATSCAN trace'");
    }
}

// ---- 1.1 to 2.0 ---------------------------------------------------------------

const Ddl PatientAndChewingColumns[] = {
    {Makes::Domain, "PATINACTIVE$", nullptr,
     "CREATE DOMAIN PATINACTIVE$ AS Smallint DEFAULT 0  check(value in (0,1))"},
    {Makes::Column, "PATINACTIVE", "PATIENT", "alter table PATIENT add PATINACTIVE PATINACTIVE$"},
    {Makes::Domain, "PATUSERDEFINED$", nullptr,
     "CREATE DOMAIN PATUSERDEFINED$ AS Varchar(20) COLLATE NONE"},
    {Makes::Column, "PATUSERDEFINED", "PATIENT",
     "alter table PATIENT add PATUSERDEFINED PATUSERDEFINED$"},
    {Makes::Domain, "CHEWMAXOPENVEL$", nullptr, "CREATE DOMAIN CHEWMAXOPENVEL$ AS Float DEFAULT 0"},
    {Makes::Column, "MAXOPENVEL", "CHEWSUMMARY",
     "alter table CHEWSUMMARY add MAXOPENVEL CHEWMAXOPENVEL$"},
    {Makes::Domain, "CHEWMAXCLOSEVEL$", nullptr,
     "CREATE DOMAIN CHEWMAXCLOSEVEL$ AS Float DEFAULT 0"},
    {Makes::Column, "MAXCLOSEVEL", "CHEWSUMMARY",
     "alter table CHEWSUMMARY add MAXCLOSEVEL CHEWMAXCLOSEVEL$"},
    {Makes::Domain, "CHEWAVEOPENVEL$", nullptr, "CREATE DOMAIN CHEWAVEOPENVEL$ AS Float DEFAULT 0"},
    {Makes::Column, "AVEOPENVEL", "CHEWSUMMARY",
     "alter table CHEWSUMMARY add AVEOPENVEL CHEWAVEOPENVEL$"},
    {Makes::Domain, "CHEWAVECLOSEVEL$", nullptr,
     "CREATE DOMAIN CHEWAVECLOSEVEL$ AS Float DEFAULT 0"},
    {Makes::Column, "AVECLOSEVEL", "CHEWSUMMARY",
     "alter table CHEWSUMMARY add AVECLOSEVEL CHEWAVECLOSEVEL$"},
};

// Kept apart from the other lists because it must run after the old keys of CHEWCYCLE are dropped.
// It points at ANALYSIS and not at CHEWSUMMARY, so a cycle may carry a number that CHEWSUMMARY
// lacks; RMSCHEWCYCLE_DELETE_TRIGGER deletes cycles by the number of an RMS summary. Existing
// cycles must all have a matching ANALYSIS row, or the key cannot be made.
const Ddl ChewCycleKey[] = {
    {Makes::Constraint, "FK_CHEWCYCLE_1", nullptr,
     "alter table CHEWCYCLE add constraint FK_CHEWCYCLE_1             foreign key "
     "(CHEWSUMMARYNUM) references ANALYSIS (ANALYSISNUM)"},
};

// The RMS (EMG mastication) tables with their procedure and triggers. The
// channel label takes 32 characters, as in a new database: labels run
// longer than 8.
const Ddl RmsObjects[] = {
    {Makes::Domain, "RMSSUMMARYNUM$", nullptr, "CREATE DOMAIN RMSSUMMARYNUM$ AS Integer NOT NULL"},
    {Makes::Domain, "RMSTIMECONSTANT$", nullptr,
     "CREATE DOMAIN RMSTIMECONSTANT$ AS Integer NOT NULL"},
    {Makes::Domain, "RMSCYCLELENGTH$", nullptr,
     "CREATE DOMAIN RMSCYCLELENGTH$ AS Integer NOT NULL"},
    {Makes::Table, "RMSSUMMARY", nullptr,
     "CREATE TABLE RMSSUMMARY(           RMSSUMMARYNUM RMSSUMMARYNUM$ NOT NULL,           "
     "RMSTIMECONSTANT RMSTIMECONSTANT$ NOT NULL,           RMSCYCLELENGTH RMSCYCLELENGTH$ "
     "DEFAULT 0,           CHEWSUMMARYNUM CHEWSUMMARYNUM$ NOT NULL,           ANALYSISNUM "
     "ANALYSISNUM$ NOT NULL,           PRIMARY KEY (RMSSUMMARYNUM))"},
    {Makes::Constraint, "FK_RMSSUMMARY_1", nullptr,
     "ALTER TABLE RMSSUMMARY ADD CONSTRAINT FK_RMSSUMMARY_1           FOREIGN KEY (ANALYSISNUM) "
     "REFERENCES ANALYSIS (ANALYSISNUM)"},
    {Makes::Constraint, "FK_RMSSUMMARY_2", nullptr,
     "ALTER TABLE RMSSUMMARY ADD CONSTRAINT FK_RMSSUMMARY_2           FOREIGN KEY "
     "(CHEWSUMMARYNUM) REFERENCES CHEWSUMMARY (CHEWSUMMARYNUM)"},
    {Makes::Domain, "RMSNUMERICNUM$", nullptr, "CREATE DOMAIN RMSNUMERICNUM$ AS Integer NOT NULL"},
    {Makes::Domain, "RMSCHANNEL$", nullptr, "CREATE DOMAIN RMSCHANNEL$ AS Integer NOT NULL"},
    {Makes::Domain, "RMSCHANNELLABEL$", nullptr,
     "CREATE DOMAIN RMSCHANNELLABEL$ AS Varchar(32) DEFAULT 0 NOT NULL COLLATE NONE"},
    {Makes::Domain, "RMSAREAMEAN$", nullptr,
     "CREATE DOMAIN RMSAREAMEAN$ AS Float DEFAULT 0 NOT NULL"},
    {Makes::Domain, "RMSAREASD$", nullptr, "CREATE DOMAIN RMSAREASD$ AS Float DEFAULT 0 NOT NULL"},
    {Makes::Domain, "RMSPEAKMEAN$", nullptr,
     "CREATE DOMAIN RMSPEAKMEAN$ AS Float DEFAULT 0 NOT NULL"},
    {Makes::Domain, "RMSPEAKSD$", nullptr, "CREATE DOMAIN RMSPEAKSD$ AS Float DEFAULT 0 NOT NULL"},
    {Makes::Domain, "RMSPEAKTIME$", nullptr,
     "CREATE DOMAIN RMSPEAKTIME$ AS Integer DEFAULT 0 NOT NULL"},
    {Makes::Domain, "RMSHALFPEAKTIME$", nullptr,
     "CREATE DOMAIN RMSHALFPEAKTIME$ AS Integer DEFAULT 0 NOT NULL"},
    {Makes::Table, "RMSNUMERIC", nullptr,
     "CREATE TABLE RMSNUMERIC(           RMSNUMERICNUM RMSNUMERICNUM$ NOT NULL,           "
     "RSMCHANNEL RMSCHANNEL$ DEFAULT 0,           RSMCHANNELLABEL RMSCHANNELLABEL$ DEFAULT 0,  "
     "         RMSAREAMEAN RMSAREAMEAN$ DEFAULT 0,           RMSAREASD RMSAREASD$ DEFAULT 0,   "
     "        RMSPEAKMEAN RMSPEAKMEAN$ DEFAULT 0,           RMSPEAKSD RMSPEAKSD$ DEFAULT 0,     "
     "      RMSPEAKTIME RMSPEAKTIME$ DEFAULT 0,           RMSHALFPEAKTIME RMSHALFPEAKTIME$ "
     "DEFAULT 0,           RMSSUMMARYNUM RMSSUMMARYNUM$, \t\t  CONSTRAINT PK_RMSNUMERIC_1 "
     "PRIMARY KEY (RMSNUMERICNUM))"},
    {Makes::Constraint, "FK_RMSNUMERIC_1", nullptr,
     "ALTER TABLE RMSNUMERIC ADD CONSTRAINT FK_RMSNUMERIC_1           FOREIGN KEY "
     "(RMSSUMMARYNUM) REFERENCES RMSSUMMARY (RMSSUMMARYNUM)"},
    {Makes::Procedure, "DELETE_RMS_SUMMARY", nullptr,
     "CREATE PROCEDURE DELETE_RMS_SUMMARY (FKEY Integer ) AS\nDECLARE VARIABLE akey "
     "integer;\nBEGIN \nfor select analysisnum from rmssummary where \n"
     "RMSSUMMARY.CHEWSUMMARYNUM = :fkey into akey \ndo delete from analysis where :akey = "
     "analysis.analysisnum;\nEND"},
    {Makes::Generator, "RMSNUMERIC_GEN", nullptr, "CREATE GENERATOR RMSNUMERIC_GEN"},
    {Makes::Trigger, "RMSNUMERIC_TRIGGER", nullptr,
     "CREATE TRIGGER RMSNUMERIC_TRIGGER FOR RMSNUMERIC BEFORE INSERT POSITION 0 AS\nBEGIN \n"
     "NEW.RMSNUMERICNUM = GEN_ID(RMSNUMERIC_GEN, 1);\nEND"},
    {Makes::Trigger, "RMSNUMERIC_DELETE_TRIGGER", nullptr,
     "CREATE TRIGGER RMSNUMERIC_DELETE_TRIGGER FOR RMSSUMMARY BEFORE DELETE POSITION 0 "
     "AS\nBEGIN \n  DELETE FROM RMSNUMERIC WHERE RMSNUMERIC.RMSSUMMARYNUM = "
     "OLD.RMSSUMMARYNUM; \nEND\n"},
    {Makes::Trigger, "RMSCHEWCYCLE_DELETE_TRIGGER", nullptr,
     "CREATE TRIGGER RMSCHEWCYCLE_DELETE_TRIGGER FOR RMSSUMMARY BEFORE DELETE POSITION 1 "
     "AS\nBEGIN \n  DELETE FROM CHEWCYCLE WHERE CHEWCYCLE.CHEWSUMMARYNUM = "
     "OLD.RMSSUMMARYNUM; \nEND\n"},
    {Makes::Trigger, "RMSSUMMARY_DELETE_TRIGGER", nullptr,
     "CREATE TRIGGER RMSSUMMARY_DELETE_TRIGGER FOR CHEWSUMMARY BEFORE DELETE POSITION 3 "
     "AS\nBEGIN \n  EXECUTE PROCEDURE DELETE_RMS_SUMMARY(OLD.CHEWSUMMARYNUM); \nEND\n"},
    {Makes::Nothing, nullptr, nullptr,
     "ALTER TRIGGER CHEWSUMMARY_DELETE_TRIGGER ACTIVE \t\t  BEFORE DELETE POSITION 6 AS      "
     "     BEGIN             DELETE FROM CHEWSUMMARY WHERE CHEWSUMMARY.ANALYSISNUM = "
     "OLD.ANALYSISNUM;           END"},
    {Makes::Trigger, "RMSSUMMARY_DELETE_TRIGGER2", nullptr,
     "CREATE TRIGGER RMSSUMMARY_DELETE_TRIGGER2 FOR ANALYSIS BEFORE DELETE POSITION 5 "
     "AS\nBEGIN \n  DELETE FROM RMSSUMMARY WHERE RMSSUMMARY.ANALYSISNUM = "
     "OLD.ANALYSISNUM; \nEND\n"},
};

// One fetch answers the question without reading the whole table. The text must be a select, and
// closing the cursor leaves the statement free for the caller's next use.
bool TableHasRows(IBPP::Statement& st, const char* sql) {
    st->Execute(sql);
    const bool any = st->Fetch();
    st->Close();
    return any;
}

// ---- 2.0 to 3.0 ---------------------------------------------------------------

const Ddl ReportObjects[] = {
    {Makes::Table, "REPORT_REQUEST", nullptr,
     "CREATE TABLE REPORT_REQUEST( \t\t\tREQUESTNUM Integer NOT NULL, \t\t\tTRACENUM Integer NOT "
     "NULL, \t\t\tSENDTIMESTAMP Timestamp,             RCVTIMESTAMP Timestamp,             "
     "REQUESTID Char(36) NOT NULL,             STATUS Integer DEFAULT 0,             "
     "PATIENTNAME Varchar(50),             CLINICIAN Smallint DEFAULT 0,             COST "
     "Varchar(20),             PRIMARY KEY (REQUESTNUM))"},
    {Makes::Constraint, "FK_REPORT_REQUEST_1", nullptr,
     " ALTER TABLE REPORT_REQUEST ADD CONSTRAINT FK_REPORT_REQUEST_1           FOREIGN KEY "
     "(TRACENUM) REFERENCES TRACE (TRACENUM) ON UPDATE CASCADE ON DELETE CASCADE"},
    {Makes::Table, "REPORT", nullptr,
     "CREATE TABLE REPORT(             REPORTNUM Integer NOT NULL,             TRACENUM Integer "
     "NOT NULL,             REPORTDATA Blob sub_type 0 NOT NULL,             COMPRESSED "
     "Smallint NOT NULL,             COMMENTS Varchar(256),             REPORTID Char(36),     "
     "        STATUS Smallint DEFAULT 0,             PRIMARY KEY (REPORTNUM))"},
    {Makes::Constraint, "FK_REPORT_1", nullptr,
     "ALTER TABLE REPORT ADD CONSTRAINT FK_REPORT_1           FOREIGN KEY (TRACENUM) REFERENCES "
     "TRACE (TRACENUM) ON UPDATE CASCADE ON DELETE CASCADE"},
    {Makes::Generator, "REQUESTNUM_GEN", nullptr, "CREATE GENERATOR REQUESTNUM_GEN"},
    {Makes::Generator, "REPORTNUM_GEN", nullptr, "CREATE GENERATOR REPORTNUM_GEN"},
    {Makes::Trigger, "REPORTNUM_TRIGGER1", nullptr,
     "CREATE TRIGGER REPORTNUM_TRIGGER1 FOR REPORT BEFORE INSERT POSITION 0 AS\nBEGIN \n"
     "NEW.REPORTNUM = GEN_ID(REPORTNUM_GEN, 1);\nEND"},
    {Makes::Trigger, "REQUESTNUM_TRIGGER1", nullptr,
     "CREATE TRIGGER REQUESTNUM_TRIGGER1 FOR REPORT_REQUEST BEFORE INSERT POSITION 0 AS\nBEGIN "
     "\nNEW.REQUESTNUM = GEN_ID(REQUESTNUM_GEN, 1);\nEND"},
};

// ---- 3.0 to 3.1 ---------------------------------------------------------------

const char* const WidenedColumns[] = {
    "ALTER TABLE CHEWNUMERIC ALTER NUMERICNAME TYPE Varchar(30)",
    "ALTER TABLE PATIENT ALTER PATIENTID TYPE Varchar(40)",
    "ALTER TABLE PATIENT ALTER PATUSERDEFINED TYPE Varchar(40)",
};

// The RMS channel label of databases whose RMS tables were made with 8
// characters: widened to what a new database takes.
bool RmsLabelIsNarrow(IBPP::Statement& check) {
    // The length is not stored with the column but with the domain behind it, which
    // RDB$FIELD_SOURCE names; hence the join.
    check->Execute("select f.RDB$CHARACTER_LENGTH from RDB$RELATION_FIELDS r join RDB$FIELDS f "
                   "on f.RDB$FIELD_NAME = r.RDB$FIELD_SOURCE where r.RDB$RELATION_NAME = "
                   "'RMSNUMERIC' and r.RDB$FIELD_NAME = 'RSMCHANNELLABEL'");
    int32_t length = 0;
    // Without the table or the column there is no row, and a field that is not text has a null
    // length. Both give false, so the caller leaves the domain alone.
    const bool found = check->Fetch() && !check->IsNull(1);
    if (found)
        check->Get(1, length);
    check->Close();
    // With a stored length of 8 this is true and the domain gets widened; with 32 or more it is
    // false, which matters because Firebird refuses to shorten a text type.
    return found && length < 32;
}

// ---- Sent-trace names ---------------------------------------------------------

// A stored name read back as a recording file's name is read: every byte
// complemented, then letters through the substitution tables. Same length.
std::string UnscrambledName(const std::string& stored) {
    // Works on a copy, byte by byte, and replaces each byte in place, so the length cannot change
    // and a NUL inside the name does not cut it short.
    std::string name = stored;
    for (char& c : name) {
        // As a one-character field a NUL would be an empty string with nothing to convert, so its
        // complement is written directly: 0x00 becomes 0xFF.
        if (c == 0) {
            c = static_cast<char>(0xFF); // the complement of a NUL byte
            continue;
        }
        // One byte and its terminator, the smallest string that ScrambleName can be handed; just
        // the first byte is taken back.
        char field[2] = {c, 0};
        ScrambleName(field, sizeof field, NameDirection::Unscramble);
        c = field[0];
    }
    return name;
}

// Tells RepairTables which names to convert. Complementing an ASCII byte sets its top bit, as 0x41
// becomes 0xBE, so a name made up of ASCII bytes counts as readable already. An empty name gives
// false.
bool HasHighByte(const std::string& text) {
    for (const char c : text) {
        // Where char is signed, 0xBE is -66 and would fail the comparison; the cast makes it 190,
        // which is at least 128.
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
    }
    return false;
}

} // namespace

// Adds the column, commits it, then fills it and stamps 1.1 in the final commit. If the filling
// fails, the column stays, and the next run finds it and goes straight on to the rows.
bool FirebirdDatabase::Convert10to11() {
    return RunStep(db, [](IBPP::Transaction& tr, IBPP::Statement& st, IBPP::Statement& check) {
        RunMissing(check, st, MatscanColumn);
        DescribeMatscanDomain(st);
        // Makes the column usable for the update below while the transaction and its statements
        // remain open.
        tr->CommitRetain();
        // Firebird does not apply a default to rows that existed before a nullable column was
        // added; they read as null until this update gives them 0, one of the two values the
        // domain allows.
        st->Prepare("update TRACE set DATAMATSCAN  = ?");
        st->Set(1, static_cast<int16_t>(0));
        st->Execute();
        StampVersion(st, 1, 1);
    });
}

// Works in two parts: the new columns of PATIENT and CHEWSUMMARY are committed first and then
// filled, after which the keys and the RMS objects are made in the same commit as the version. The
// second part puts no rows into its new tables, so it needs no commit in between.
bool FirebirdDatabase::Convert11to20() {
    return RunStep(db, [](IBPP::Transaction& tr, IBPP::Statement& st, IBPP::Statement& check) {
        RunMissing(check, st, PatientAndChewingColumns);
        tr->CommitRetain();

        st->Prepare("update PATIENT set PATINACTIVE  = ?");
        st->Set(1, static_cast<int16_t>(0));
        st->Execute();
        // Borrows the checking statement for the question; its cursor is closed again before
        // RunMissing needs it further down.
        if (TableHasRows(check, "select * from CHEWSUMMARY")) {
            st->Prepare("update CHEWSUMMARY set MAXOPENVEL = ?, MAXCLOSEVEL = ?, AVEOPENVEL = ?, "
                        "AVECLOSEVEL = ?");
            // Parameters count from 1, in the order of the set list, and the four velocities all
            // start at zero.
            for (int i = 1; i <= 4; ++i)
                st->Set(i, 0.0f);
            st->Execute();
        }

        // The chewing cycles were keyed to CHEWSUMMARY under these names in
        // the first databases; a database without them keeps its own keys.
        TryImmediate(st, "ALTER TABLE CHEWCYCLE DROP CONSTRAINT INTEG_1569");
        // INTEG_ names are the ones Firebird generates for constraints that were created without a
        // name, so the number depends on the order in which a database was built. Both attempts
        // must precede ChewCycleKey, since an old key left in place would go on restricting the
        // cycles beside the new one.
        TryImmediate(st, "ALTER TABLE CHEWCYCLE DROP CONSTRAINT INTEG_1875");
        RunMissing(check, st, ChewCycleKey);
        RunMissing(check, st, RmsObjects);
        StampVersion(st, 2, 0);
    });
}

// The new tables start empty and no existing row is changed, so there is no CommitRetain and the
// transaction goes unused. A failure therefore undoes the whole step, not just its end.
bool FirebirdDatabase::Convert20to30() {
    return RunStep(db, [](IBPP::Transaction&, IBPP::Statement& st, IBPP::Statement& check) {
        RunMissing(check, st, ReportObjects);
        StampVersion(st, 3, 0);
    });
}

bool FirebirdDatabase::Convert30to31() {
    return RunStep(db, [](IBPP::Transaction&, IBPP::Statement& st, IBPP::Statement& check) {
        // These statements have no existence check. They share a single commit with the version,
        // so a failed run leaves no column widened and the next one starts from the old sizes.
        // PATUSERDEFINED, for instance, goes from the 20 characters of the 2.0 step to 40.
        for (const char* sql : WidenedColumns)
            st->ExecuteImmediate(sql);
        // The 2.0 step above already makes the label 32 long, so a database that came through it
        // skips this. The change is made to the domain, and the column based on it follows.
        if (RmsLabelIsNarrow(check))
            st->ExecuteImmediate("ALTER DOMAIN RMSCHANNELLABEL$ TYPE Varchar(32)");
        // The table may be absent, which is no reason to fail. Where it exists, its rows go with
        // it at the commit.
        TryImmediate(st, "DROP TABLE TRANSMISSION");
        StampVersion(st, 3, 1);
    });
}

void FirebirdDatabase::RepairTables() {
    // Stands outside the try block, so an exception from connecting reaches the caller, while a
    // database error during the repair is swallowed without a message.
    if (!ConnectionOK())
        Connect();
    try {
        IBPP::Transaction tr = clyrdb::StartTransaction(db);
        IBPP::Statement rows = IBPP::StatementFactory(db, tr);
        // A second statement is needed because the cursor of the first stays open while rows are
        // being updated. It is prepared once and then executed with new values for each name.
        IBPP::Statement update = IBPP::StatementFactory(db, tr);
        update->Prepare("update SENTTRACES set SENDNAME = ? where SENTSEQUENCENUM = ?");
        rows->Execute("select SENTSEQUENCENUM, SENDNAME from SENTTRACES");
        while (rows->Fetch()) {
            // Both variables are fresh for each row, so nothing from the previous row can be
            // written under the wrong number.
            int32_t number = 0;
            std::string name;
            rows->Get(1, number);
            rows->Get(2, name);
            // Also makes the repair repeatable: a name that came out as plain ASCII is passed over
            // the next time.
            if (!HasHighByte(name))
                continue;
            update->Set(1, UnscrambledName(name));
            update->Set(2, number);
            update->Execute();
        }
        // One commit covers all the names, so an error at any row leaves the whole table
        // unrepaired and not half of it.
        tr->Commit();
    } catch (const IBPP::Exception&) {
        // Nothing of the repair is kept; the names stay as they were.
    }
}
