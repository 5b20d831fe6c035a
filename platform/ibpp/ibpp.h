#pragma once

// Object client interface to Firebird databases.
//
// Databases, transactions, statements, blobs and service-manager connections
// are reference-counted handles (`IBPP::Database`, ...), made only by the
// factory functions below. A handle is released when its last copy goes;
// releasing a started transaction rolls it back, releasing a created but
// unclosed blob cancels it, and disconnecting a database first rolls back
// its transactions and drops its statements and blobs.
//
// A database given without a server name is opened by the embedded engine
// inside this process; a server name ("localhost", "host/port") goes through
// the network client. Before the first attachment the process's Firebird
// environment is prepared once (see platform/ibpp/Environment.h).
//
// Text: the program's text is code page 1252. A database opened with the
// character set UTF8, UNICODE_FSS or WIN1252 is attached as UTF8 and this
// client converts: SQL text, text parameters and text blobs written here go
// to the engine as UTF-8; text columns and text blobs read come back in code
// page 1252, where a character the code page cannot hold reads as '?'
// (a WIN1252 attachment would make the engine refuse such a row). CHAR
// columns keep their length in characters. Other character sets (or none)
// move bytes unchanged. A text longer than its parameter fails in the engine;
// ParameterLength tells how many characters fit.
//
// Values always travel as statement parameters. Column and parameter numbers
// are 1-based. `Get` returns true when the value is NULL and then leaves the
// target unchanged.
//
// Failures of the engine throw `SQLException` (engine status text, SQL code,
// engine code); wrong use of the interface throws `LogicException`, and a
// value of a type that does not fit the column or parameter `WrongType`.
// All three derive from `Exception`.

#include "shared/Export.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace IBPP {

// The interface version: 2.5.3.1.
inline constexpr uint32_t Version = (2u << 24) | (5u << 16) | (3u << 8) | 1u;

// True when `appVersion` is the interface version the caller was built for.
CLY_EXPORT bool CheckVersion(uint32_t appVersion);

// ---------------------------------------------------------------- enums

// Column and parameter types. sdBoolean is Firebird 3's BOOLEAN.
enum SDT {
    sdArray,
    sdBlob,
    sdDate,
    sdTime,
    sdTimestamp,
    sdString,
    sdSmallint,
    sdInteger,
    sdLargeint,
    sdFloat,
    sdDouble,
    sdBoolean
};

// Transaction access mode, isolation, lock resolution and flags.
enum TAM { amWrite, amRead };
enum TIL { ilConcurrency, ilReadDirty, ilReadCommitted, ilConsistency };
enum TLR { lrWait, lrNoWait };
enum TFF { tfIgnoreLimbo = 0x1, tfAutoCommit = 0x2, tfNoAutoUndo = 0x4 };

// Backup and restore flags (Service::StartBackup, Service::StartRestore).
enum BRF {
    brVerbose = 0x1,
    brNoGarbageCollect = 0x800,
    brReplace = 0x10000,
};

// Repair and validation flags (Service::Repair): one of rpMendRecords,
// rpValidatePages, rpValidateFull, optionally combined with the options.
enum RPF {
    rpMendRecords = 0x1,
    rpValidatePages = 0x2,
    rpValidateFull = 0x4,
    rpIgnoreChecksums = 0x200,
    rpKillShadows = 0x400,
};

// Shutdown modes (Service::Shutdown). Without dsFull the database goes
// into the engine's multi-user maintenance, where the administrator and the
// owner still attach; with dsFull nobody attaches until it is back online.
enum DSM { dsForce = 0x1, dsDenyTrans = 0x2, dsDenyAttach = 0x4, dsFull = 0x8 };

// ---------------------------------------------------------------- exceptions

class CLY_EXPORT Exception : public std::exception {
public:
    Exception(std::string origin, std::string message);
    ~Exception() override;
    Exception(const Exception&) = default;
    Exception& operator=(const Exception&) = default;

    // The operation that failed, for example "Statement::Prepare".
    const char* Origin() const noexcept;
    // What went wrong: for an SQLException the engine's own message text
    // (its status vector, one line per entry), otherwise the description.
    const char* ErrorMessage() const noexcept;
    // The full report: kind, origin, message and, for an SQLException, the
    // SQL code and engine code.
    const char* what() const noexcept override;

protected:
    void SetReport(std::string report);

private:
    std::string origin_;
    std::string message_;
    std::string report_;
};

// The interface was used wrongly (unprepared statement, transaction not
// started, column number out of range, invalid date, ...).
class CLY_EXPORT LogicException : public Exception {
public:
    LogicException(std::string origin, std::string message);
    ~LogicException() override;
    LogicException(const LogicException&) = default;
    LogicException& operator=(const LogicException&) = default;
};

// A value's type does not fit the column or parameter.
class CLY_EXPORT WrongType : public LogicException {
public:
    WrongType(std::string origin, std::string message);
    ~WrongType() override;
    WrongType(const WrongType&) = default;
    WrongType& operator=(const WrongType&) = default;
};

// The engine reported an error.
class CLY_EXPORT SQLException : public Exception {
public:
    SQLException(std::string origin, std::string engineMessage, int sqlCode, int engineCode);
    ~SQLException() override;
    SQLException(const SQLException&) = default;
    SQLException& operator=(const SQLException&) = default;

    // The SQL code (for example -204 for an unknown table), 0 when none.
    int SqlCode() const noexcept;
    // The first engine error code of the status vector (isc_... number).
    int EngineCode() const noexcept;

private:
    int sqlCode_;
    int engineCode_;
};

// ---------------------------------------------------------------- values

// Smallest and largest day numbers a Date can hold: 1 January 1 and
// 31 December 9999. Day 1 is 1 January 1900.
inline constexpr int MinDate = -693594;
inline constexpr int MaxDate = 2958464;

class CLY_EXPORT Date {
public:
    Date();                             // cleared (no valid date)
    explicit Date(int dt);              // day number
    Date(int year, int month, int day); // throws LogicException if invalid

    void Today();                               // the local date
    void SetDate(int dt);                       // throws LogicException outside MinDate..MaxDate
    void SetDate(int year, int month, int day); // throws LogicException if invalid
    void GetDate(int& year, int& month, int& day) const; // throws LogicException if cleared
    int GetDate() const { return date_; }
    void Clear();
    bool IsValid() const;

    friend bool operator==(const Date& a, const Date& b) { return a.date_ == b.date_; }
    friend bool operator!=(const Date& a, const Date& b) { return a.date_ != b.date_; }
    friend bool operator<(const Date& a, const Date& b) { return a.date_ < b.date_; }
    friend bool operator>(const Date& a, const Date& b) { return a.date_ > b.date_; }

protected:
    int date_;
};

// A time of day in ten-thousandths of a second since midnight.
class CLY_EXPORT Time {
public:
    Time(); // midnight
    explicit Time(int tm);
    Time(int hour, int minute, int second, int tenthousandths = 0);

    void Now();           // the local time
    void SetTime(int tm); // throws LogicException outside one day
    void SetTime(int hour, int minute, int second, int tenthousandths = 0);
    void GetTime(int& hour, int& minute, int& second) const;
    void GetTime(int& hour, int& minute, int& second, int& tenthousandths) const;
    int GetTime() const { return time_; }
    void Clear();

    friend bool operator==(const Time& a, const Time& b) { return a.time_ == b.time_; }
    friend bool operator!=(const Time& a, const Time& b) { return a.time_ != b.time_; }
    friend bool operator<(const Time& a, const Time& b) { return a.time_ < b.time_; }
    friend bool operator>(const Time& a, const Time& b) { return a.time_ > b.time_; }

protected:
    int time_;
};

class CLY_EXPORT Timestamp : public Date, public Time {
public:
    Timestamp();
    Timestamp(int year, int month, int day);
    Timestamp(int year, int month, int day, int hour, int minute, int second,
              int tenthousandths = 0);

    void Now(); // the local date and time
    void Clear();

    friend bool operator==(const Timestamp& a, const Timestamp& b) {
        return a.date_ == b.date_ && a.time_ == b.time_;
    }
    friend bool operator!=(const Timestamp& a, const Timestamp& b) { return !(a == b); }
    friend bool operator<(const Timestamp& a, const Timestamp& b) {
        return a.date_ != b.date_ ? a.date_ < b.date_ : a.time_ < b.time_;
    }
    friend bool operator>(const Timestamp& a, const Timestamp& b) { return b < a; }
};

// An account of the security database (Service::AddUser and friends).
struct CLY_EXPORT User {
    std::string username;
    std::string password;
    std::string firstname;
    std::string middlename;
    std::string lastname;
    uint32_t userid = 0;
    uint32_t groupid = 0;

    void clear();
};

// ---------------------------------------------------------------- handles

// A shared, reference-counted handle. An empty handle throws LogicException
// when used through ->.
template <class T> class Ptr {
public:
    Ptr() = default;
    explicit Ptr(std::shared_ptr<T> object) : object_(std::move(object)) {}

    T* operator->() const {
        if (!object_) {
            ThrowEmpty();
        }
        return object_.get();
    }
    T* intf() const { return object_.get(); }
    void clear() { object_.reset(); }

    friend bool operator==(const Ptr& a, const Ptr& b) { return a.object_ == b.object_; }
    friend bool operator!=(const Ptr& a, const Ptr& b) { return a.object_ != b.object_; }
    friend bool operator==(const Ptr& a, const T* p) { return a.object_.get() == p; }
    friend bool operator!=(const Ptr& a, const T* p) { return a.object_.get() != p; }

private:
    [[noreturn]] static void ThrowEmpty() {
        throw LogicException("Ptr::operator->", "Empty handle.");
    }

    std::shared_ptr<T> object_;
};

class IDatabase;
class ITransaction;
class IStatement;
class IBlob;
class IService;

using Database = Ptr<IDatabase>;
using Transaction = Ptr<ITransaction>;
using Statement = Ptr<IStatement>;
using Blob = Ptr<IBlob>;
using Service = Ptr<IService>;

class IDatabase {
public:
    virtual ~IDatabase() = default;

    // The settings given to DatabaseFactory.
    virtual const char* ServerName() const = 0;
    virtual const char* DatabaseName() const = 0;
    virtual const char* Username() const = 0;
    virtual const char* UserPassword() const = 0;
    virtual const char* RoleName() const = 0;
    virtual const char* CharSet() const = 0;
    virtual const char* CreateParams() const = 0;

    // Creates the database file (SQL dialect 1 or 3) and leaves it detached;
    // Connect attaches it. CreateParams may hold "PAGE_SIZE <n>" and
    // "DEFAULT CHARACTER SET <name>".
    virtual void Create(int dialect) = 0;
    // Attaches; nothing happens when already attached. An empty database or
    // user name throws LogicException before the engine is asked.
    virtual void Connect() = 0;
    virtual bool Connected() = 0;
    // Rolls back this database's transactions, drops its statements and
    // blobs, then detaches. Nothing happens when not attached.
    virtual void Disconnect() = 0;
    // Deletes the attached database file and detaches.
    virtual void Drop() = 0;
    // The names of the users attached to this database now, as far as this
    // attachment's engine knows them (an embedded engine in Classic mode
    // knows only its own attachment).
    virtual void Users(std::vector<std::string>& users) = 0;
};

class ITransaction {
public:
    virtual ~ITransaction() = default;

    virtual Database DatabasePtr() const = 0;
    // Nothing happens when already started.
    virtual void Start() = 0;
    virtual bool Started() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    // Commits and keeps the transaction (and its open cursors) going.
    virtual void CommitRetain() = 0;
};

class IStatement {
public:
    virtual ~IStatement() = default;

    virtual Database DatabasePtr() const = 0;
    virtual Transaction TransactionPtr() const = 0;

    virtual void Prepare(const std::string& sql) = 0;
    // Runs the prepared statement; every parameter must have been set (or
    // set NULL) since Prepare.
    virtual void Execute() = 0;
    virtual void Execute(const std::string& sql) = 0; // Prepare + Execute
    // Runs a statement without parameters or result (DDL), not prepared.
    virtual void ExecuteImmediate(const std::string& sql) = 0;
    // Next row of a select; false after the last one.
    virtual bool Fetch() = 0;
    // Rows inserted, updated or deleted by the last Execute.
    virtual int AffectedRows() = 0;
    // Closes an open cursor and forgets the prepared statement.
    virtual void Close() = 0;

    virtual int Parameters() = 0;
    // The most characters a text parameter holds (bytes for a parameter in a
    // character set this client does not convert); 0 for other types.
    virtual int ParameterLength(int param) = 0;
    virtual void SetNull(int param) = 0;
    virtual void Set(int param, bool value) = 0;
    virtual void Set(int param, const char* value) = 0;
    virtual void Set(int param, const std::string& value) = 0;
    virtual void Set(int param, int16_t value) = 0;
    virtual void Set(int param, int32_t value) = 0;
    virtual void Set(int param, int64_t value) = 0;
    virtual void Set(int param, float value) = 0;
    virtual void Set(int param, double value) = 0;
    virtual void Set(int param, const Date& value) = 0;
    virtual void Set(int param, const Time& value) = 0;
    virtual void Set(int param, const Timestamp& value) = 0;
    virtual void Set(int param, const Blob& value) = 0;
    // An exact number given as its stored integer and its scale (digits
    // after the point): 999999999999999999 with scale 4 is
    // 99999999999999.9999. The engine converts it to the parameter's own
    // scale exactly, where Set(double) would round beyond 15 digits.
    virtual void SetScaled(int param, int64_t unscaled, int scale) = 0;

    virtual int Columns() = 0;
    virtual const char* ColumnName(int column) = 0;
    // The column's name in the select list ("AS" name, else its own name).
    virtual const char* ColumnAlias(int column) = 0;
    virtual SDT ColumnType(int column) = 0;
    virtual int ColumnScale(int column) = 0; // digits after the point, 0 if none

    virtual bool IsNull(int column) = 0;
    virtual bool Get(int column, bool& value) = 0;
    virtual bool Get(int column, std::string& value) = 0;
    virtual bool Get(int column, int16_t& value) = 0;
    virtual bool Get(int column, int32_t& value) = 0;
    virtual bool Get(int column, int64_t& value) = 0;
    virtual bool Get(int column, float& value) = 0;
    virtual bool Get(int column, double& value) = 0;
    virtual bool Get(int column, Date& value) = 0;
    virtual bool Get(int column, Time& value) = 0;
    virtual bool Get(int column, Timestamp& value) = 0;
    // Makes `value` refer to the column's blob; an empty handle gets a new
    // blob on this statement's database and transaction.
    virtual bool Get(int column, Blob& value) = 0;
    // An exact numeric column's stored integer with its scale not applied
    // (ColumnScale tells the scale): 99999999999999.9999 in a NUMERIC(18,4)
    // reads as 999999999999999999. Other column types throw WrongType.
    virtual bool GetUnscaled(int column, int64_t& value) = 0;
};

class IBlob {
public:
    virtual ~IBlob() = default;

    virtual Database DatabasePtr() const = 0;
    virtual Transaction TransactionPtr() const = 0;

    // Creates a new blob for writing (the transaction must be started).
    virtual void Create() = 0;
    // Opens the blob that Statement::Get assigned, for reading.
    virtual void Open() = 0;
    virtual void Close() = 0;
    // Throws away a blob that was created and not yet closed.
    virtual void Cancel() = 0;
    // Reads up to `size` bytes (any size of 1 or more) across segments;
    // returns the number read, 0 at the end.
    virtual int Read(void* buffer, int size) = 0;
    // Writes `size` bytes (1 or more), in segments of at most 65535 bytes.
    virtual void Write(const void* buffer, int size) = 0;
    // Total size, largest segment and number of segments of an open blob;
    // null pointers are skipped.
    virtual void Info(int* size, int* largest, int* segments) = 0;
    // Creates, writes the whole text and closes.
    virtual void Save(const std::string& data) = 0;
    // Opens, reads the whole blob into `data` and closes.
    virtual void Load(std::string& data) = 0;
};

class IService {
public:
    virtual ~IService() = default;

    virtual void Connect() = 0;
    virtual bool Connected() = 0;
    virtual void Disconnect() = 0;

    // The engine's version text, for example "LI-V3.0.11.33637 Firebird 3.0".
    virtual void GetVersion(std::string& version) = 0;

    virtual void AddUser(const User& user) = 0;
    virtual void GetUser(User& user) = 0; // by user.username
    virtual void GetUsers(std::vector<User>& users) = 0;
    virtual void ModifyUser(const User& user) = 0; // matched by user name
    virtual void RemoveUser(const std::string& username) = 0;

    virtual void SetSyncWrite(const std::string& dbfile, bool sync) = 0;
    virtual void Shutdown(const std::string& dbfile, DSM mode, int sectimeout) = 0;
    // Brings a shut-down database back online.
    virtual void Restart(const std::string& dbfile) = 0;
    // Runs to completion before returning.
    virtual void Repair(const std::string& dbfile, RPF flags) = 0;

    // Backup and restore run as jobs of the service manager: start one, then
    // Wait (or read its output with WaitMsg) until it ends. A failed job
    // throws SQLException from Wait or WaitMsg.
    virtual void StartBackup(const std::string& dbfile, const std::string& bkfile,
                             BRF flags = BRF(0)) = 0;
    virtual void StartRestore(const std::string& bkfile, const std::string& dbfile,
                              int pagesize = 0, BRF flags = BRF(0)) = 0;
    // The next output line of the running job; null when it has ended.
    virtual const char* WaitMsg() = 0;
    virtual void Wait() = 0;
};

// ---------------------------------------------------------------- factories

CLY_EXPORT Database DatabaseFactory(const std::string& serverName, const std::string& databaseName,
                                    const std::string& userName = "",
                                    const std::string& userPassword = "",
                                    const std::string& roleName = "",
                                    const std::string& charSet = "",
                                    const std::string& createParams = "");

CLY_EXPORT Transaction TransactionFactory(Database db, TAM am = amWrite, TIL il = ilConcurrency,
                                          TLR lr = lrWait, TFF flags = TFF(0));

// A statement on `db` in `tr`; a non-empty `sql` is prepared at once.
CLY_EXPORT Statement StatementFactory(Database db, Transaction tr, const std::string& sql = "");

CLY_EXPORT Blob BlobFactory(Database db, Transaction tr);

// A service-manager connection; an empty server name means the embedded
// engine's service manager.
CLY_EXPORT Service ServiceFactory(const std::string& serverName, const std::string& userName,
                                  const std::string& userPassword);

} // namespace IBPP
