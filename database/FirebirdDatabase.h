#pragma once

// The gateway to one patient database on a Firebird server.
//
// One object stands for one database: it holds the client handle made from
// the connection settings and whether the last attach succeeded. Every data
// operation opens a transaction of its own (the patient and import
// operations work in the open ImportBatch instead), passes every value as a
// statement parameter, commits when it writes, and turns client-library
// failures into its failure value (0, -1, null, false, empty text or
// "Bad query format"), showing a message box where the operation says so.
// Connect reports its failures with the exception classes of
// DatabaseExceptions.h; Disconnect, the two trace blob transfers and
// OpenTrace (through its blob) let client-library failures pass as
// IBPP::Exception.
//
// An object is used by one thread at a time.

#include "database/DatabaseExceptions.h"
#include "database/PatientRecord.h"
#include "database/ServiceJob.h"
#include "platform/ibpp/ibpp.h"
#include "platform/win/FileTime.h"
#include "shared/Export.h"

#include <string>
#include <vector>

class RawDataFile;
class fipWinImage;

namespace clyrdb {
struct BatchState;

// The administrator, who owns the databases this program makes. The
// embedded engine (no server name) checks no login, so who may use a
// database file is up to the file's permissions: its attachments and
// services work as the administrator, without a password, whatever login
// the configuration names for its server. A practice's own server login is
// then no stranger to its local databases.
inline constexpr const char* AdministratorUser = "SYSDBA";
}

class CLY_EXPORT FirebirdDatabase {
public:
    // Checks the client library's version and makes the database handle;
    // does not attach. `server` is empty for a file opened by the embedded
    // engine, which attaches as the administrator (`user` and `password`
    // serve a server only). When the client library does not match, shows "Incompatible
    // IBPP library version." and the object has no handle.
    FirebirdDatabase(std::string server, std::string database, std::string user,
                     std::string password, std::string charset);
    // Detaches, then releases the handle.
    ~FirebirdDatabase();
    FirebirdDatabase(const FirebirdDatabase&) = delete;
    FirebirdDatabase& operator=(const FirebirdDatabase&) = delete;

    // ---- Connection --------------------------------------------------------
    // Attaches and checks the schema version. Throws DBConnectException
    // (999100) when the attach fails and DBVersionException (999101) when
    // the version is not 3.2; after the latter the database stays attached.
    void Connect();
    // Detaches; whether the last attach succeeded is remembered until
    // ConnectionOK finds that no transaction can be started.
    void Disconnect();
    // True when attached and a transaction can be started.
    bool ConnectionOK();
    // True from a Connect that attached a database of the program's schema
    // version until Disconnect; asks nothing of the server.
    bool IsCurrent() const { return current; }
    // Reads the VERSION row; leaves both numbers unchanged when the query
    // cannot even be started.
    void GetVersion(int& major, int& minor);
    // The database's default character set, trailing blanks removed; empty
    // when unknown.
    std::string GetCharSet();
    IBPP::Database GetDatabase() { return db; }

    // ---- Traces -------------------------------------------------------------
    // Creates `blob` and fills it with the gzip-compressed recording. False,
    // with the blob left untouched, when the recording cannot be written or
    // compressed. Client-library failures while the blob is written pass to
    // the caller as IBPP::Exception.
    bool PutTraceInBlob(RawDataFile* trace, IBPP::Blob& blob);
    // A new recording (8-, 12- or 16-bit by its header) read from a trace
    // blob, owned by the caller; null when the blob does not hold a complete
    // recording. Client-library failures pass to the caller.
    RawDataFile* GetTraceFromBlob(IBPP::Blob& blob);
    // Inserts a trace row, or with `replace` replaces the recording of the
    // row `traceNumber` (0: the row with this trace identifier and patient,
    // inserting when there is none). Returns the TRACENUM stored, or 0 after
    // a failure, when nothing has been stored.
    int StoreTrace(RawDataFile* trace, int patnum, const char* traceId, bool replace,
                   int traceNumber);
    // The recording of the trace whose number is given as decimal text, or null.
    RawDataFile* OpenTrace(const char* traceNumber);
    // TRACENUM of the patient's trace with this identifier; 0 when there is
    // none, -1 on failure.
    int FindTrace(int patnum, const char* traceId);
    // PATNUM of a trace; 0 when there is none or the query failed, -1 when no
    // transaction could be started.
    int GetPatnumFromTrace(int traceNumber);
    // Deletes the trace whose number is given as decimal text.
    bool DeleteTrace(const char* traceNumber);

    // ---- Patients --------------------------------------------------------------
    // Stores the record under a new PATNUM and returns it; 0 on failure.
    int InsertPatient(PatientRecord* record);
    // New records owned by the caller, or null.
    PatientRecord* FindPatientByNumber(const char* patnum);
    PatientRecord* FindPatientById(const char* patientId);
    // The first patient whose first name, last name and initial equal the
    // record's non-empty ones.
    PatientRecord* FindPatientByName(PatientRecord* record);
    bool UpdatePatientID(PatientRecord* record);
    bool UpdatePatientNotes(std::string notes, int patnum);

    // ---- Patient images ------------------------------------------------------
    // Stores the picture as a PNG file.
    bool StorePatientImage(fipWinImage* image, int patnum, std::string title,
                           std::string description);
    // Stores the file's bytes, gzip-compressed when its extension is .BMP.
    bool StorePatientImage(const char* path, int patnum, std::string title,
                           std::string description);
    // A new image (owned by the caller) of the picture whose number is given
    // as decimal text, with its title and description; null on failure. The
    // image is returned even when the stored data is no picture.
    fipWinImage* OpenPatientImage(const char* imageNumber, std::string& title,
                                  std::string& description);
    bool DeletePatientImage(const char* imageNumber);

    // ---- Reports and report requests -------------------------------------------
    // Returns the REQUESTNUM stored, 0 on failure.
    int StoreReportRequest(int traceNumber, std::string patientName, std::string requestId,
                           bool clinician, std::string cost);
    // Stores the PDF file as the report of the request; returns the REPORTNUM
    // stored, 0 when the request is unknown or on failure.
    int StoreReport(std::string path, std::string comments, std::string requestId);
    // Path of a new temporary PDF file holding the report; empty when there
    // is no such report or on failure. The caller removes the file.
    std::string GetReport(int reportNumber);
    int GetOutstandingReportCount();
    int GetUnreadReportCount();
    // Appends the REQUESTID of every outstanding request, oldest first.
    void GetOutstandingReportIDs(std::vector<std::string>& ids);

    // ---- Schema preparation ------------------------------------------------------
    // Completes a database that holds only the base tables: indices,
    // generators, triggers, the report tables and the version row 3.2, then
    // switches on forced writes.
    bool PrepareDB();
    // Switches the three lookup indices on or off.
    bool ManageIndexes(bool active);
    // Makes the patient indices (last name, practice identifier) that a
    // database made before they were part of the schema lacks. Connect
    // calls it on every database of the current version; a database that
    // cannot take them (no right to change it, the table in use elsewhere)
    // is left as it is, and it returns false.
    bool AddMissingIndexes();

    // ---- Upgrade of older schemas ---------------------------------------------------
    // Each step brings a database of one schema version to the next; none
    // checks the stored version itself (the caller reads it with GetVersion
    // and calls the step that starts from it). The handle must be
    // connected for the first four. A step stamps its new version in the
    // same commit as its last change, so a step that fails leaves the old
    // version in the VERSION row; it shows the client library's message in
    // an error box titled "Conversion Error" and returns false. A step that
    // failed half-way may be run again: it skips the domains, columns,
    // tables and other objects already there.
    //
    // 1.0 -> 1.1: adds TRACE.DATAMATSCAN (0 in every row).
    bool Convert10to11();
    // 1.1 -> 2.0: adds PATINACTIVE (0 in every row) and PATUSERDEFINED to
    // PATIENT, the four velocity columns (0) to CHEWSUMMARY, re-keys
    // CHEWCYCLE to ANALYSIS, and adds the RMS tables, procedure and
    // triggers. RMSNUMERIC's channel label takes 32 characters.
    bool Convert11to20();
    // 2.0 -> 3.0: adds the report and report request tables.
    bool Convert20to30();
    // 3.0 -> 3.1: widens CHEWNUMERIC.NUMERICNAME, PATIENT.PATIENTID and
    // PATIENT.PATUSERDEFINED, and an RMS channel label narrower than 32
    // characters to 32; drops TRANSMISSION where there is one.
    bool Convert30to31();
    // Version 3.1: restores the sent-trace names that were stored scrambled
    // (any byte of 0x80 or more) as a recording's name is read back. Attaches
    // first when not attached; what Connect throws reaches the caller (on a
    // 3.1 database DBVersionException, after which the database is
    // attached). A failure keeps nothing of the repair and reports nothing.
    void RepairTables();
    // 3.1 -> 3.2: this object's database, a fresh database of schema 3.2
    // on the same server, receives every row of the 3.1 database file
    // `sourceDatabase` (same server, same login) through the copy engine,
    // both ends attached with the character set `charSet` (empty: WIN1252,
    // the program's text), then its VERSION row reads 3.2. The engine's
    // output goes to "db_upgrade_results.txt" beside this database; the
    // password is never written there. Refuses with "Firebird Database
    // Engine version 2.1 or later must be installed" ("Conversion Error")
    // on an older engine (or one whose version cannot be read). The new
    // database's own VERSION rows are removed before the copy (the 3.1 row
    // comes over with the data), it is shut down while it fills and brought
    // back online afterwards. False, with the log telling why, when the copy
    // failed or any row or table could not be copied; the handle is then
    // left detached. On success the handle is attached again (without the
    // version check). A failure to reattach passes as IBPP::Exception.
    bool Convert31to32(std::string sourceDatabase, std::string charSet);

    // ---- Lists and look-ups --------------------------------------------------------
    // Plain-text lists: every field ends in a tab, every line in CR LF;
    // "Bad query format" when the query fails.
    std::string GetPatientList(int patnum);
    std::string GetTraceList(int patnum, SYSTEMTIME* from, SYSTEMTIME* to, int kind);
    std::string GetTraceList(SYSTEMTIME* from, SYSTEMTIME* to, int kind, bool names);
    std::string GetSummaryList(int patnum, SYSTEMTIME* from, SYSTEMTIME* to, int kind);
    std::string GetSummaryList(SYSTEMTIME* from, SYSTEMTIME* to, int kind, bool names);
    std::string GetNarrative(int analysisNumber);
    int GetPatientFromTrace(int traceNumber);
    int GetPatientFromSummary(int analysisNumber);
    int GetTraceFromSummary(int analysisNumber);
    std::string GetSummaryType(int analysisNumber);
    std::string GetTraceID(int traceNumber);

    // ---- Import from another database ---------------------------------------------
    // Copies trace `traceNumber` of `source` (connected, same schema) to the
    // destination patient `patnum` of this database, with its analyses,
    // their summary rows and its reports, all under new numbers. A trace
    // already there (same identifier, patient, date and recording) is not
    // copied again; the analyses and reports it lacks are added to it. An
    // analysis whose summary rows the source lacks is left out. Everything
    // is written in one transaction (inside an import batch: one savepoint
    // of the batch's transaction): after any failure this database is as it
    // was and the result is 0. Returns the trace's number here, 0 when the
    // source has no such trace; adds 1 to `traces` for a trace row inserted
    // and 1 to `summaries` for each analysis copied with its summary, once
    // committed (in a batch: once kept in it).
    int ImportTrace(FirebirdDatabase* source, int patnum, int traceNumber, int& traces,
                    int& summaries);
    // Copies image `imageNumber` of `source` to the patient `patnum` unless
    // the patient has an image of that title already; with `patientPicture`
    // the copied (or found) image becomes the patient's picture, a failure
    // of that step leaving the image copied. Returns the new image number
    // (0 when none was inserted or on failure, which leaves this database as
    // it was) and adds 1 to `images` for an image inserted.
    int ImportImage(FirebirdDatabase* source, int patnum, int imageNumber, int& images,
                    bool patientPicture);

    // ---- Conversion of the old flat-file patient database --------------------------
    // Imports the old database whose patients file is `path` ("PATIENTS.DB"
    // beside one folder per patient, named by the record's patient number):
    // every record becomes a new patient and every recording file (".TRC",
    // any case) of its folder a trace of it, the file stored byte for byte,
    // gzip-compressed. Each patient is committed with its traces or not at
    // all. `progress` (may be null) is called with the number of patients
    // completed, once at the start and after every recording file; true
    // from it stops the run once the current patient is committed. False,
    // after a message, when the folder or the patients file cannot be
    // opened; true in every other completed run, also a stopped one.
    // Failures that leave the database unusable (no transaction, no new
    // patient number) end the run as IBPP::Exception.
    bool ConvertDB(const char* path, bool (*progress)(int));

    // ---- Server services ----------------------------------------------------------
    // Run through the service manager of the handle's server (the embedded
    // engine when the server name is empty) with the handle's own login; no
    // other login is ever used. `progress` (may be null) receives a fixed
    // text before each phase, on the calling thread. `job` (may be null)
    // counts the server's output lines and carries a cancel request from
    // another thread; a cancelled job returns false.
    //
    // Writes a backup of the database to `file`, a path the server can
    // reach, and reattaches the handle. On a server of this computer (or
    // the embedded engine) the server writes under a name of its own beside
    // `file` that takes the backup's name only once complete, so a failed
    // or cancelled backup leaves no half file and keeps an earlier backup of
    // that name. A failure shows "Database Backup Error" and returns false.
    bool Backup(std::string file, void (*progress)(const char*), ServiceJob* job = nullptr);
    // Replaces the database by the backup in `file`. The database is shut
    // down first. Where this program sees the database file, the backup is
    // restored into a file beside it ("<database>.restoring") that takes
    // the database's place, permissions and group once complete; elsewhere
    // the database is restored in place after a safety copy into the
    // user's private temporary folder, which a failed or cancelled restore
    // copies back. The database is brought back online in every case; when
    // that fails an error box says that it stays shut down, and the result
    // is false. The handle is left detached: the caller reconnects.
    bool Restore(std::string file, void (*progress)(const char*), ServiceJob* job = nullptr);
    // Shuts the database down, mends it (records mended, checksums
    // ignored, shadows killed) and brings it back online; after a failure
    // too, with an error box when it stays shut down. Reattaches the handle
    // at the end; a failure of that reaches the caller as IBPP::Exception.
    bool Repair(void (*progress)(const char*), ServiceJob* job = nullptr);
    // Deletes the attached database file; false when it is not attached or
    // the server refuses.
    bool Drop();
    // Accounts of the server's security database: user name, password,
    // first, middle and last name. False when the server refuses.
    bool AddUser(const std::string& user, const std::string& password, const std::string& first,
                 const std::string& middle, const std::string& last);
    // Changes the account of that user name; empty texts stay as they were.
    bool ModifyUser(const std::string& user, const std::string& password,
                    const std::string& first, const std::string& middle,
                    const std::string& last);
    bool RemoveUser(const std::string& user);
    // The names of the users attached to this database now.
    bool GetUsers(std::vector<std::string>& users);

private:
    // The batch opens and closes itself on the object.
    friend class ImportBatch;

    // Brings the database file back online through `service`; true when it
    // is online afterwards (also when it was online already). `error`
    // receives the server's reason otherwise.
    static bool BringOnline(IBPP::Service& service, const std::string& file, std::string& error);
    // After a failure while the database was shut down: brings it back
    // online, or shows that it stays shut down.
    void RecoverOnline(const std::string& file);


    // The transaction traces are opened in, started by the first opening
    // and kept: it only reads, and reads what others have committed when
    // each statement runs, so it needs no end; a fresh transaction for each
    // opening would cost the engine two forced page writes.
    IBPP::Transaction& TraceReader();
    void DropTraceReader() { traceReader = IBPP::Transaction(); }

    IBPP::Database db;
    IBPP::Transaction traceReader;
    bool connected = false;
    bool current = false;
    // The open import batch, or null.
    clyrdb::BatchState* batch = nullptr;
};

// The Firebird engine's version through the service manager of `server`
// (empty: the embedded engine, as the administrator) with that login. Leaves both numbers 0 when
// the service manager cannot be reached or names no version.
CLY_EXPORT void GetFirebirdEngineVersion(const std::string& server, const std::string& user,
                                         const std::string& password, int& major, int& minor);

// Reads a whole text blob into `text`; a blob of size 0 leaves it unchanged.
// False when the blob cannot be read.
CLY_EXPORT bool ReadTextBlob(IBPP::Blob blob, std::string& text);
