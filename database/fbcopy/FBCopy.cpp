// The copy engine's run: the request check, the two connections with their
// character-set handshake, and the switching off and on of the
// destination's triggers around the operation.

#include "database/fbcopy/FBCopy.h"

#include <exception>

namespace fbcopy {

namespace {

// Written by the catch-all handlers of Run, Connect and EnableTriggers; it carries no detail,
// because such an exception has no known type to ask for one.
constexpr const char* kOtherError = "ERROR!\nA non-IBPP C++ runtime exception occured !\n\n";

// Both flags may be null in the system tables, and null counts as 0 here: a user's trigger, and an
// active one. Testing for 0 alone would leave such triggers firing during the copy.
constexpr const char* kActiveTriggersQuery =
    "select RDB$TRIGGER_NAME from RDB$TRIGGERS where (RDB$SYSTEM_FLAG is null or "
    "RDB$SYSTEM_FLAG = 0) and (RDB$TRIGGER_INACTIVE is null OR rdb$trigger_inactive = 0) ";

// DisableTriggers and EnableTriggers both ask this, so that they agree on which runs touch
// triggers: C and S do, while D, A and X write no rows to the destination.
bool ChangesRows(const Args& args) {
    return args.operation == OpCopy || args.operation == OpSingleStep;
}

// The character set is a parameter apart from `info`, so that Connect can build a second handle
// with the name it has read from the database.
IBPP::Database MakeDatabase(const DatabaseInfo& info, const std::string& charset) {
    return IBPP::DatabaseFactory(info.host, info.database, info.user, info.password, "", charset,
                                 "");
}

std::string DottedVersion(uint32_t version) {
    return std::to_string(version >> 24) + "." + std::to_string((version >> 16) & 0xFF) + "." +
           std::to_string((version >> 8) & 0xFF) + "." + std::to_string(version & 0xFF);
}

} // namespace

FBCopy::FBCopy(std::ostream& out, std::ostream& err, std::istream& in)
    : out_(out), err_(err), in_(in), root_(std::make_unique<TableDependency>()) {}

FBCopy::~FBCopy() = default;

// Checks the request, connects, switches triggers off, runs the operation and switches them on
// again. The order matters: the early returns come before any trigger is touched, and from
// DisableTriggers on every path reaches EnableTriggers. `args` is kept by pointer, so it must
// outlive the engine's use of it.
int FBCopy::Run(Args& args) {
    args_ = &args;
    totals_ = CopyTotals{};
    if (args.error != "OK") {
        WriteUsage();
        err_ << "\nError: " << args.error << "\n";
        return RunInvalid;
    }
    // The source is tried first, and when it fails the destination is not contacted.
    if (!Connect(sourceDb_, args.source) || !Connect(destinationDb_, args.destination)) {
        return RunNoConnection;
    }
    int result = RunDone;
    try {
        // Inside the try block, so that a failure halfway through the list still leads to the
        // roll-back and to EnableTriggers.
        DisableTriggers();
        sourceTr_ = IBPP::TransactionFactory(sourceDb_, IBPP::amRead);
        destinationTr_ = IBPP::TransactionFactory(destinationDb_, IBPP::amWrite);
        // Under E this pair spans the whole operation and is committed after the switch. Without E
        // the two transactions are merely created here, not started.
        if (args.singleTransaction) {
            sourceTr_->Start();
            destinationTr_->Start();
        }
        switch (args.operation) {
        case OpCopy:
            ReadDefinitions(false);
            break;
        case OpCompare:
            ReadDefinitions(true);
            break;
        // D, A and S share one walk over the source's tables.
        default:
            ProcessAllTables();
            break;
        }
        if (args.singleTransaction) {
            sourceTr_->Commit();
            destinationTr_->Commit();
        }
    } catch (const IBPP::Exception& e) {
        err_ << "ERROR!\n" << e.what();
        result = RunDatabaseError;
    } catch (...) {
        err_ << kOtherError;
        result = RunOtherError;
    }
    if (result != RunDone) {
        RollBackRun();
    }
    // Called after success and failure alike. It catches its own exceptions, so a failure here
    // leaves `result` as it is and shows in the totals instead.
    EnableTriggers();
    err_.flush();
    out_.flush();
    return result;
}

// Pending rows of a failed run are given back before the triggers are
// switched on again, so that nothing of it is committed and no open
// transaction holds the tables.
void FBCopy::RollBackRun() noexcept {
    // Each transaction has its own try block, so that a failed roll-back does not keep the others
    // from being rolled back. A run may end before a handle is filled, hence the test of intf()
    // before Started().
    for (IBPP::Transaction* tr : {&destinationTr_, &sourceTr_, &dependencyTr_}) {
        try {
            if (tr->intf() != nullptr && (*tr)->Started()) {
                (*tr)->Rollback();
            }
        } catch (const std::exception&) {
            // The connection may be gone; there is nothing left to undo then.
        }
    }
}

// With a character set given, one connection is enough. Otherwise the first connection reads the
// database's default set, and a second one is opened with it, unless it is NONE. Returns false
// after logging any exception. The log names host, database and user, but not the password.
bool FBCopy::Connect(IBPP::Database& db, DatabaseInfo info) {
    try {
        db = MakeDatabase(info, info.charset);
        err_ << "Connecting to: '" << info.host << "' " << info.database << " as '" << info.user
             << "'...";
        db->Connect();
        err_ << "Connected.\n";
        if (!info.charset.empty()) {
            return true;
        }
        err_ << "Reading charset: ";
        IBPP::Transaction tr = IBPP::TransactionFactory(db, IBPP::amRead);
        tr->Start();
        IBPP::Statement st = IBPP::StatementFactory(db, tr);
        st->Execute("SELECT rdb$character_set_name FROM rdb$database");
        std::string name;
        // A database made without a default character set has none stored:
        // that is NONE.
        if (!st->Fetch() || st->Get(1, name)) {
            name = "NONE";
        }
        // The system tables pad names with blanks; untrimmed, "NONE" followed by blanks would fail
        // the comparison below and cause a needless reconnect.
        name = TrimRight(name);
        err_ << name;
        tr->Commit();
        if (name == "NONE") {
            err_ << ". No need for reconnecting.\n";
            return true;
        }
        err_ << ", disconnecting...";
        db->Disconnect();
        err_ << "ok.\n";
        // The character set is fixed when the handle is made, so the new name needs a new handle,
        // not just another Connect.
        db = MakeDatabase(info, name);
        err_ << "Reconnecting with new charset...";
        db->Connect();
        err_ << "Connected.\n";
        return true;
    } catch (const IBPP::Exception& e) {
        err_ << "ERROR!\n" << e.what();
    } catch (...) {
        err_ << kOtherError;
    }
    return false;
}

// Switches off the destination's active user triggers and keeps their names for EnableTriggers.
// Triggers that were inactive before are not in the list and so stay inactive afterwards.
void FBCopy::DisableTriggers() {
    if (args_->fireTriggers || !ChangesRows(*args_)) {
        return;
    }
    err_ << "Disabling triggers...";
    IBPP::Transaction tr = IBPP::TransactionFactory(destinationDb_, IBPP::amWrite);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(destinationDb_, tr, kActiveTriggersQuery);
    st->Execute();
    // The names are collected before the first ALTER, because the same statement object runs both:
    // executing an ALTER on it would end the cursor being fetched.
    while (st->Fetch()) {
        std::string name;
        st->Get(1, name);
        triggerNames_.push_back(TrimRight(name));
    }
    for (const std::string& name : triggerNames_) {
        st->Execute("ALTER TRIGGER " + QuoteIdentifier(name) + " INACTIVE");
    }
    // Firebird carries out the ALTERs at commit, so this must come before the transactions that
    // copy rows begin.
    tr->Commit();
    err_ << "done.\n";
}

// Switches the remembered triggers on again in one transaction: if one ALTER or the commit fails,
// none of them takes effect, which is why the fallback lists every name.
void FBCopy::EnableTriggers() {
    if (args_->fireTriggers || !ChangesRows(*args_) || triggerNames_.empty()) {
        return;
    }
    try {
        err_ << "Enabling triggers...";
        IBPP::Transaction tr = IBPP::TransactionFactory(destinationDb_, IBPP::amWrite);
        tr->Start();
        IBPP::Statement st = IBPP::StatementFactory(destinationDb_, tr);
        for (const std::string& name : triggerNames_) {
            st->Execute("ALTER TRIGGER " + QuoteIdentifier(name) + " ACTIVE");
        }
        tr->Commit();
        err_ << "done.\n";
        return;
    } catch (const IBPP::Exception& e) {
        err_ << "\nERROR!\n" << e.what();
    } catch (...) {
        err_ << "\n" << kOtherError;
    }
    // Makes Totals().Complete() false even when Run returns RunDone, so a caller has to look at
    // both.
    totals_.triggersLeftOff = true;
    out_ << "\nTriggers could not get enabled! Please run the following statements manually:\n";
    for (const std::string& name : triggerNames_) {
        out_ << "ALTER TRIGGER " << QuoteIdentifier(name) << " ACTIVE;\n";
    }
}

// Run writes this before the error message, so that the error stands last, where the operator sees
// it. It goes to the error stream, which keeps the output stream free for lists and scripts.
void FBCopy::WriteUsage() {
    err_ << "--------------------------------\n"
         << "FBCopy " << Version << ", built with the IBPP interface "
         << DottedVersion(IBPP::Version) << "\n"
         << "A command-line tool to copy and compare data in Firebird databases.\n\n"
         << "Usage: fbcopy {D|C|A|S|X}[UEKNFVH1234] {source} {destination}\n\n"
         << "Source and destination format is [user:password@][host:]database[?charset]\n\n"
         << "Options:\n"
         << "D  Define - outputs a definition of fields in format:\n"
         << "   table:common fields:missing fields:extra fields[:where clause|UID]\n"
         << "C  Copy - reads that definition from stdin and does the copying\n"
         << "S  Single step (define&copy all tables in single step)\n"
         << "A  Alter - outputs ALTER TABLE script for fields missing in destination\n"
         << "X  Compare data in tables (reads definition from stdin), optionally show:\n"
         << "   1 same rows, 2 missing rows, 3 extra rows, 4 different rows\n"
         << "E  Everything in single transaction (default = transaction per table)\n"
         << "U  if insert fails, try Update statement\n"
         << "K  Keep going (default = stop on first record that cannot be copied)\n"
         << "V  Verbose, show all errors with K option (default = off)\n"
         << "F  Fire triggers (default = temporary deactivate triggers)\n"
         << "N  Nulls - used with A. Doesn't put NOT NULL in ALTER TABLE statements\n"
         << "H  Html  - used with D, A, X. Outputs differences in HTML format\n"
         << "Options are not case-sensitive.\n\n";
}

} // namespace fbcopy
