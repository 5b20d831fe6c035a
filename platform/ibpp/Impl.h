#pragma once

// The implementation classes behind the IBPP handles. Each owns the engine
// handle of its object and releases it in its destructor. A database keeps a
// list of the transactions, statements and blobs made on it, and a
// transaction of the statements and blobs that use it, so that a disconnect
// or the end of a transaction can tell them that the engine has let go of
// their handles.

#include "platform/ibpp/Row.h"
#include "platform/ibpp/Status.h"
#include "platform/ibpp/ibpp.h"

#include <ibase.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace IBPP::detail {

class TransactionImpl;

// A statement or blob: holds engine handles that depend on a database and a
// transaction.
class Dependent {
public:
    // The transaction committed or rolled back: cursors and blob handles on
    // it are gone.
    virtual void OnTransactionEnd() = 0;
    // The database is about to detach: release every handle now.
    virtual void OnDisconnect() = 0;

protected:
    ~Dependent() = default;
};

class DatabaseImpl final : public IDatabase, public std::enable_shared_from_this<DatabaseImpl> {
public:
    DatabaseImpl(std::string server, std::string database, std::string user, std::string password,
                 std::string role, std::string charset, std::string createParams);
    ~DatabaseImpl() override;
    DatabaseImpl(const DatabaseImpl&) = delete;
    DatabaseImpl& operator=(const DatabaseImpl&) = delete;

    // The implementation behind a handle; LogicException for an empty one.
    static std::shared_ptr<DatabaseImpl> From(const Database& db, const char* origin);

    const char* ServerName() const override { return server_.c_str(); }
    const char* DatabaseName() const override { return database_.c_str(); }
    const char* Username() const override { return user_.c_str(); }
    const char* UserPassword() const override { return password_.c_str(); }
    const char* RoleName() const override { return role_.c_str(); }
    const char* CharSet() const override { return charset_.c_str(); }
    const char* CreateParams() const override { return createParams_.c_str(); }

    void Create(int dialect) override;
    void Connect() override;
    bool Connected() override { return handle_ != 0; }
    void Disconnect() override;
    void Drop() override;
    void Users(std::vector<std::string>& users) override;

    isc_db_handle* Handle() { return &handle_; }
    // True when the program's text (code page 1252) travels through a UTF8
    // attachment and this client converts it: the character set asked for
    // is UTF8, UNICODE_FSS or WIN1252 (see ibpp.h).
    bool ConvertsText() const { return convertsText_; }
    // LogicException when not attached.
    void RequireAttached(const char* origin) const;

    void Register(Dependent* dependent);
    void Unregister(Dependent* dependent);
    void Register(TransactionImpl* transaction);
    void Unregister(TransactionImpl* transaction);

private:
    std::string ConnectionString() const;
    ParamBuffer AttachParams(const char* origin, int dialect) const;
    void ReleaseDependents();

    const std::string server_;
    const std::string database_;
    const std::string user_;
    const std::string password_;
    const std::string role_;
    const std::string charset_;
    const std::string createParams_;
    const bool convertsText_;
    isc_db_handle handle_ = 0;
    int claim_ = -1; // this user's claim on an embedded database file

    std::mutex mutex_;
    std::vector<Dependent*> dependents_;
    std::vector<TransactionImpl*> transactions_;
};

class TransactionImpl final : public ITransaction,
                              public std::enable_shared_from_this<TransactionImpl> {
public:
    TransactionImpl(std::shared_ptr<DatabaseImpl> db, TAM am, TIL il, TLR lr, TFF flags);
    ~TransactionImpl() override;
    TransactionImpl(const TransactionImpl&) = delete;
    TransactionImpl& operator=(const TransactionImpl&) = delete;

    static std::shared_ptr<TransactionImpl> From(const Transaction& tr, const char* origin);

    Database DatabasePtr() const override { return Database(db_); }
    void Start() override;
    bool Started() override { return handle_ != 0; }
    void Commit() override;
    void Rollback() override;
    void CommitRetain() override;

    const std::shared_ptr<DatabaseImpl>& Db() const { return db_; }
    isc_tr_handle* Handle() { return &handle_; }
    // LogicException when not started.
    void RequireStarted(const char* origin) const;

    // Called by the database before it detaches.
    void OnDisconnect();

    void Register(Dependent* dependent);
    void Unregister(Dependent* dependent);

private:
    // Rolls back and lets the dependents go; a failure is left in `status`.
    void EndByRollback(Status& status);
    void Ended();

    std::shared_ptr<DatabaseImpl> db_;
    const TAM am_;
    const TIL il_;
    const TLR lr_;
    const TFF flags_;
    isc_tr_handle handle_ = 0;

    std::mutex mutex_;
    std::vector<Dependent*> dependents_;
};

class BlobImpl final : public IBlob, public Dependent {
public:
    BlobImpl(std::shared_ptr<DatabaseImpl> db, std::shared_ptr<TransactionImpl> tr);
    ~BlobImpl() override;
    BlobImpl(const BlobImpl&) = delete;
    BlobImpl& operator=(const BlobImpl&) = delete;

    Database DatabasePtr() const override { return Database(db_); }
    Transaction TransactionPtr() const override { return Transaction(tr_); }

    void Create() override;
    void Open() override;
    void Close() override;
    void Cancel() override;
    int Read(void* buffer, int size) override;
    void Write(const void* buffer, int size) override;
    void Info(int* size, int* largest, int* segments) override;
    void Save(const std::string& data) override;
    void Load(std::string& data) override;

    // The blob id that Statement::Set stores; LogicException when none.
    ISC_QUAD Id(const char* origin) const;
    // The id that Statement::Get read; the blob must not be open. `text`:
    // the column is a text blob whose bytes are in the connection's
    // character set.
    void AssignId(const ISC_QUAD& id, bool text);
    // Before this blob goes into a text blob parameter: a blob written here
    // holds program text, which is rewritten once into a new blob in the
    // connection's character set, whose id the blob then carries.
    void ConvertWrittenText(const char* origin);

    void OnTransactionEnd() override;
    void OnDisconnect() override;

private:
    enum class Mode { Idle, Writing, Reading };

    void RequireUsable(const char* origin) const;
    // Reads up to `size` raw bytes of the open blob.
    int ReadRaw(char* out, int size, const char* origin);
    // Whether reading converts the content into program text.
    bool DecodesText() const { return text_ && db_->ConvertsText(); }
    void Release() noexcept;
    // Cancels a blob being written (its id is lost) or closes one being
    // read; a failure is left in `status`.
    void Drop(Status& status) noexcept;

    std::shared_ptr<DatabaseImpl> db_;
    std::shared_ptr<TransactionImpl> tr_;
    isc_blob_handle handle_ = 0;
    ISC_QUAD id_{};
    bool hasId_ = false;
    Mode mode_ = Mode::Idle;
    // The content is text in the connection's character set.
    bool text_ = false;
    // The content was written by this client: program text or bytes.
    bool writtenHere_ = false;
    // A text blob being read: its whole content as program text, and how
    // much of it Read has handed out.
    std::string decoded_;
    size_t decodedPos_ = 0;
    bool decodedReady_ = false;
};

class StatementImpl final : public IStatement, public Dependent {
public:
    StatementImpl(std::shared_ptr<DatabaseImpl> db, std::shared_ptr<TransactionImpl> tr);
    ~StatementImpl() override;
    StatementImpl(const StatementImpl&) = delete;
    StatementImpl& operator=(const StatementImpl&) = delete;

    Database DatabasePtr() const override { return Database(db_); }
    Transaction TransactionPtr() const override { return Transaction(tr_); }

    void Prepare(const std::string& sql) override;
    void Execute() override;
    void Execute(const std::string& sql) override;
    void ExecuteImmediate(const std::string& sql) override;
    bool Fetch() override;
    int AffectedRows() override;
    void Close() override;

    int Parameters() override;
    int ParameterLength(int param) override;
    void SetNull(int param) override;
    void Set(int param, bool value) override;
    void Set(int param, const char* value) override;
    void Set(int param, const std::string& value) override;
    void Set(int param, int16_t value) override;
    void Set(int param, int32_t value) override;
    void Set(int param, int64_t value) override;
    void Set(int param, float value) override;
    void Set(int param, double value) override;
    void Set(int param, const Date& value) override;
    void Set(int param, const Time& value) override;
    void Set(int param, const Timestamp& value) override;
    void Set(int param, const Blob& value) override;
    void SetScaled(int param, int64_t unscaled, int scale) override;

    int Columns() override;
    const char* ColumnName(int column) override;
    const char* ColumnAlias(int column) override;
    SDT ColumnType(int column) override;
    int ColumnScale(int column) override;

    bool IsNull(int column) override;
    bool Get(int column, bool& value) override;
    bool Get(int column, std::string& value) override;
    bool Get(int column, int16_t& value) override;
    bool Get(int column, int32_t& value) override;
    bool Get(int column, int64_t& value) override;
    bool Get(int column, float& value) override;
    bool Get(int column, double& value) override;
    bool Get(int column, Date& value) override;
    bool Get(int column, Time& value) override;
    bool Get(int column, Timestamp& value) override;
    bool Get(int column, Blob& value) override;
    bool GetUnscaled(int column, int64_t& value) override;

    void OnTransactionEnd() override;
    void OnDisconnect() override;

private:
    void RequireReady(const char* origin) const;
    // The SQL text as the engine gets it.
    std::string SqlText(const std::string& sql) const;
    void RequirePrepared(const char* origin) const;
    // The parameter to set, checked against the value's kind.
    Row::Slot& Param(int param, ValueKind kind, const char* origin);
    // The column of the current row.
    const Row::Slot& Column(int column, const char* origin);
    const Row::Slot& Described(int column, const char* origin);
    void CloseCursor() noexcept;
    void FreeHandle() noexcept;
    int StatementType();
    bool HasCursor() const;

    std::shared_ptr<DatabaseImpl> db_;
    std::shared_ptr<TransactionImpl> tr_;
    isc_stmt_handle handle_ = 0;
    bool prepared_ = false;
    bool executed_ = false;
    int type_ = 0;
    bool cursorOpen_ = false;
    bool rowReady_ = false;
    bool singletonPending_ = false;
    Row in_;
    Row out_;
};

} // namespace IBPP::detail
