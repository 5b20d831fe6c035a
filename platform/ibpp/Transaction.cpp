/*
 * Runs one engine transaction per object, with handle_ as its state: zero means not started. Start
 * encodes the options into a parameter buffer and obtains the handle; Commit and the rollback
 * paths clear it and then notify the registered dependents. The object registers with its database
 * on construction and holds a shared reference to it until destruction.
 */
#include "platform/ibpp/Impl.h"
#include "platform/ibpp/Client.h"

#include <algorithm>

namespace IBPP {
namespace detail {

TransactionImpl::TransactionImpl(std::shared_ptr<DatabaseImpl> db, TAM am, TIL il, TLR lr,
                                 TFF flags)
    : db_(std::move(db)), am_(am), il_(il), lr_(lr), flags_(flags) {
    db_->Register(this);
}

TransactionImpl::~TransactionImpl() {
    // A transaction still open here is rolled back. The status is ignored because a destructor
    // must not throw.
    if (handle_ != 0) {
        Status status;
        IBPP::client::isc_rollback_transaction(status.Self(), &handle_);
        handle_ = 0;
    }
    db_->Unregister(this);
}

std::shared_ptr<TransactionImpl> TransactionImpl::From(const Transaction& tr, const char* origin) {
    // The cast yields null both for an empty Transaction and for a foreign implementation, so both
    // end in the exception.
    auto* impl = dynamic_cast<TransactionImpl*>(tr.intf());
    if (!impl) {
        throw LogicException(origin, "No transaction.");
    }
    return impl->shared_from_this();
}

void TransactionImpl::RequireStarted(const char* origin) const {
    if (handle_ == 0) {
        throw LogicException(origin, "Transaction is not started.");
    }
}

void TransactionImpl::Start() {
    constexpr const char* origin = "Transaction::Start";
    // Starting an active transaction does nothing, so its handle is not overwritten.
    if (handle_ != 0) {
        return;
    }
    db_->RequireAttached(origin);

    ParamBuffer tpb;
    // The version byte has to come first; the option items follow it.
    tpb.Byte(isc_tpb_version3);
    tpb.Byte(am_ == amRead ? isc_tpb_read : isc_tpb_write);
    switch (il_) {
    case ilConcurrency:
        tpb.Byte(isc_tpb_concurrency);
        break;
    case ilConsistency:
        tpb.Byte(isc_tpb_consistency);
        break;
    case ilReadDirty:
        // Even this level reads committed data only. With rec_version a reader gets the latest
        // committed version despite a pending newer one; no_rec_version below makes the pending
        // change a conflict.
        tpb.Byte(isc_tpb_read_committed);
        tpb.Byte(isc_tpb_rec_version);
        break;
    case ilReadCommitted:
        tpb.Byte(isc_tpb_read_committed);
        tpb.Byte(isc_tpb_no_rec_version);
        break;
    }
    tpb.Byte(lr_ == lrNoWait ? isc_tpb_nowait : isc_tpb_wait);
    if (flags_ & tfIgnoreLimbo) {
        tpb.Byte(isc_tpb_ignore_limbo);
    }
    if (flags_ & tfAutoCommit) {
        tpb.Byte(isc_tpb_autocommit);
    }
    if (flags_ & tfNoAutoUndo) {
        tpb.Byte(isc_tpb_no_auto_undo);
    }

    Status status;
    IBPP::client::isc_start_transaction(status.Self(), &handle_, 1, db_->Handle(), tpb.USize(), tpb.Data());
    if (status.Errors()) {
        handle_ = 0;
        ThrowSql(status, origin);
    }
}

void TransactionImpl::Commit() {
    constexpr const char* origin = "Transaction::Commit";
    RequireStarted(origin);
    Status status;
    IBPP::client::isc_commit_transaction(status.Self(), &handle_);
    // Check throws before handle_ is cleared and before dependents are told.
    Check(status, origin); // still active: the caller may roll back
    handle_ = 0;
    Ended();
}

void TransactionImpl::Rollback() {
    if (handle_ == 0) {
        return;
    }
    Status status;
    EndByRollback(status);
    Check(status, "Transaction::Rollback");
}

void TransactionImpl::CommitRetain() {
    constexpr const char* origin = "Transaction::CommitRetain";
    RequireStarted(origin);
    Status status;
    // The engine keeps the transaction context and handle, so handle_ stays set and Ended is not
    // called: dependents carry on.
    IBPP::client::isc_commit_retaining(status.Self(), &handle_);
    Check(status, origin);
}

void TransactionImpl::OnDisconnect() {
    if (handle_ == 0) {
        return;
    }
    Status status;
    // Unlike Rollback, the status is dropped, so an engine error is not reported to the caller.
    EndByRollback(status);
}

void TransactionImpl::EndByRollback(Status& status) {
    IBPP::client::isc_rollback_transaction(status.Self(), &handle_);
    // Even a failed rollback (a lost connection) leaves nothing to use.
    handle_ = 0;
    // Runs after handle_ is cleared, so dependents called back already see the transaction as not
    // started.
    Ended();
}

void TransactionImpl::Ended() {
    std::vector<Dependent*> dependents;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Callbacks run on a copy with the lock released. A dependent may then call Register or
        // Unregister, which take the same non-recursive mutex and would otherwise deadlock or
        // change the list during the loop.
        dependents = dependents_;
    }
    for (Dependent* dependent : dependents) {
        dependent->OnTransactionEnd();
    }
}

void TransactionImpl::Register(Dependent* dependent) {
    std::lock_guard<std::mutex> lock(mutex_);
    dependents_.push_back(dependent);
}

void TransactionImpl::Unregister(Dependent* dependent) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Removes every entry equal to the pointer; an unknown pointer changes nothing.
    dependents_.erase(std::remove(dependents_.begin(), dependents_.end(), dependent),
                      dependents_.end());
}

} // namespace detail

Transaction TransactionFactory(Database db, TAM am, TIL il, TLR lr, TFF flags) {
    auto impl = detail::DatabaseImpl::From(db, "TransactionFactory");
    return Transaction(
        std::make_shared<detail::TransactionImpl>(std::move(impl), am, il, lr, flags));
}

} // namespace IBPP
