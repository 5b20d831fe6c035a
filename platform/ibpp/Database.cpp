/*
 * Manages one attachment to a Firebird database: creating, attaching, detaching and dropping it
 * through the client forwarders. The constructor only stores settings; Create and Connect check
 * them, prepare the engine's environment, pack them into a parameter buffer and call the client. A
 * nonzero handle_ marks the object as attached. Without a server name, Connect may also take a
 * claim on the database file, which is held in claim_ until after the detach or drop. Registered
 * dependents and transactions are told before the handle goes, and mutex_ guards those two lists.
 */
#include "platform/ibpp/Environment.h"
#include "platform/ibpp/Client.h"
#include "platform/ibpp/Impl.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <utility>

namespace IBPP {
namespace detail {
namespace {

// The provider an attachment may use: the engine in this process for a
// database without a server name, the network client otherwise. Naming it
// keeps a local attachment that the engine refuses from quietly going to a
// server instead.
std::string ProviderConfig(const std::string& server) {
    return server.empty() ? "Providers = Engine12" : "Providers = Remote";
}

std::string Upper(std::string text) {
    for (char& c : text) {
        // The cast to unsigned char matters: toupper is undefined for negative values, which a
        // plain char above 127 can be.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

// Creation parameters: "PAGE_SIZE <n>" and "DEFAULT CHARACTER SET <name>",
// in any order and letter case.
void AddCreateParams(const std::string& params, ParamBuffer& dpb, const char* origin) {
    std::istringstream words(params);
    std::vector<std::string> tokens;
    for (std::string word; words >> word;) {
        tokens.push_back(word);
    }
    // Each branch moves i past the words it used. "page_size = 8192 default character set UTF8"
    // gives seven tokens: the first branch takes 0 to 2 and sets i to 3, the second takes 3 to 6
    // and ends the loop. "PAGE_SIZE=8192" without spaces is a single token and is refused as
    // unsupported.
    for (size_t i = 0; i < tokens.size();) {
        const std::string word = Upper(tokens[i]);
        if (word == "PAGE_SIZE" && i + 1 < tokens.size()) {
            size_t next = i + 1;
            if (tokens[next] == "=" && next + 1 < tokens.size()) {
                ++next;
            }
            const std::string& number = tokens[next];
            // Five digits at most keep the value at or below 99999, so stoi cannot overflow.
            // Whether the number is a usable page size is not checked here.
            if (number.empty() || number.size() > 5 ||
                !std::all_of(number.begin(), number.end(),
                             [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
                throw LogicException(origin, "Invalid page size in creation parameters.");
            }
            dpb.SizedInt32(isc_dpb_page_size, std::stoi(number));
            i = next + 1;
        } else if (word == "DEFAULT" && i + 3 < tokens.size() &&
                   Upper(tokens[i + 1]) == "CHARACTER" && Upper(tokens[i + 2]) == "SET") {
            dpb.ShortString(isc_dpb_set_db_charset, tokens[i + 3], origin);
            i += 4;
        } else {
            throw LogicException(origin, "Unsupported creation parameter \"" + tokens[i] + "\".");
        }
    }
}

// The character sets in which the program's code page 1252 text is meant to
// travel. A WIN1252 attachment would make the engine fail on any stored
// character outside the code page, so these attach as UTF8 and the client
// converts (unmappable characters read as '?').
bool IsProgramTextCharset(const std::string& charset) {
    std::string upper;
    for (char c : charset) {
        upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return upper == "UTF8" || upper == "UNICODE_FSS" || upper == "WIN1252";
}

} // namespace

// convertsText_ is computed from the member charset_, as the parameter has been moved from by
// then. Members initialize in declaration order, so charset_ must stay declared before
// convertsText_.
DatabaseImpl::DatabaseImpl(std::string server, std::string database, std::string user,
                           std::string password, std::string role, std::string charset,
                           std::string createParams)
    : server_(std::move(server)), database_(std::move(database)), user_(std::move(user)),
      password_(std::move(password)), role_(std::move(role)), charset_(std::move(charset)),
      createParams_(std::move(createParams)), convertsText_(IsProgramTextCharset(charset_)) {}

DatabaseImpl::~DatabaseImpl() {
    // Disconnect throws when the detach fails, and an exception that leaves a destructor ends the
    // program.
    try {
        Disconnect();
    } catch (const Exception&) {
        // The handle is gone either way; nobody is left to tell.
    }
}

// The result shares ownership, so the database object outlives its handle for as long as the
// caller keeps it. shared_from_this needs an object already owned by a shared_ptr, which
// DatabaseFactory provides. A null interface fails the cast too and gives "No database."
std::shared_ptr<DatabaseImpl> DatabaseImpl::From(const Database& db, const char* origin) {
    auto* impl = dynamic_cast<DatabaseImpl*>(db.intf());
    if (!impl) {
        throw LogicException(origin, "No database.");
    }
    return impl->shared_from_this();
}

// Server "db1" with database "/data/a.fdb" gives "db1:/data/a.fdb"; without a server the path
// stands alone.
std::string DatabaseImpl::ConnectionString() const {
    return server_.empty() ? database_ : server_ + ":" + database_;
}

ParamBuffer DatabaseImpl::AttachParams(const char* origin, int dialect) const {
    ParamBuffer dpb;
    // The version byte must come first in the buffer; the tagged items follow it.
    dpb.Byte(isc_dpb_version1);
    dpb.ShortString(isc_dpb_user_name, user_, origin);
    if (!password_.empty()) {
        dpb.ShortString(isc_dpb_password, password_, origin);
    }
    if (!role_.empty()) {
        dpb.ShortString(isc_dpb_sql_role_name, role_, origin);
    }
    if (!charset_.empty()) {
        // This is the character set of the connection, not of the stored data: with "WIN1252" the
        // attachment still asks for UTF8. Create sets the database's own default separately, from
        // the creation parameters.
        dpb.ShortString(isc_dpb_lc_ctype, convertsText_ ? std::string("UTF8") : charset_, origin);
    }
    // Connect passes 0, which leaves the dialect out of the buffer; Create passes 1 or 3.
    if (dialect != 0) {
        dpb.SizedInt32(isc_dpb_sql_dialect, dialect);
    }
    dpb.ShortString(isc_dpb_config, ProviderConfig(server_), origin);
    return dpb;
}

void DatabaseImpl::RequireAttached(const char* origin) const {
    if (handle_ == 0) {
        throw LogicException(origin, "Database is not connected.");
    }
}

void DatabaseImpl::Create(int dialect) {
    constexpr const char* origin = "Database::Create";
    if (handle_ != 0) {
        throw LogicException(origin, "Database is already connected.");
    }
    if (dialect != 1 && dialect != 3) {
        throw LogicException(origin, "Only dialects 1 and 3 are supported.");
    }
    if (database_.empty()) {
        throw LogicException(origin, "Unspecified database name.");
    }
    if (user_.empty()) {
        throw LogicException(origin, "Unspecified user name.");
    }
    // Must precede the client call: it sets FIREBIRD and FIREBIRD_LOCK where the user has not, and
    // the engine reads them when it starts.
    PrepareEnvironment();
    ParamBuffer dpb = AttachParams(origin, dialect);
    AddCreateParams(createParams_, dpb, origin);

    Status status;
    const std::string name = ConnectionString();
    IBPP::client::isc_create_database(status.Self(), 0, name.c_str(), &handle_, dpb.Size(), dpb.Data(), 0);
    Check(status, origin);
    // Leave it detached, as a freshly made handle is: Connect attaches.
    status.Clear();
    IBPP::client::isc_detach_database(status.Self(), &handle_);
    // Cleared before the check, so that a failed detach throws with the object already counted as
    // detached.
    handle_ = 0;
    Check(status, origin);
}

void DatabaseImpl::Connect() {
    constexpr const char* origin = "Database::Connect";
    if (handle_ != 0) {
        return;
    }
    if (database_.empty()) {
        throw LogicException(origin, "Unspecified database name.");
    }
    if (user_.empty()) {
        throw LogicException(origin, "Unspecified user name.");
    }
    PrepareEnvironment();
    const ParamBuffer dpb = AttachParams(origin, 0);
    // Through the embedded engine no other user may have the file open.
    const int claim = server_.empty() ? ClaimDatabaseFile(database_) : -1;
    Status status;
    const std::string name = ConnectionString();
    IBPP::client::isc_attach_database(status.Self(), 0, name.c_str(), &handle_, dpb.Size(), dpb.Data());
    if (status.Errors()) {
        handle_ = 0;
        ReleaseDatabaseFile(claim);
        ThrowSql(status, origin);
    }
    // Stored only once the attach has succeeded; from here Disconnect or Drop releases it.
    claim_ = claim;
}

void DatabaseImpl::ReleaseDependents() {
    std::vector<Dependent*> dependents;
    std::vector<TransactionImpl*> transactions;
    {
        // The lists are copied and the lock dropped before the callbacks run. One that calls
        // Unregister would otherwise lock the non-recursive mutex_ a second time and change the
        // list being walked.
        std::lock_guard<std::mutex> lock(mutex_);
        dependents = dependents_;
        transactions = transactions_;
    }
    for (Dependent* dependent : dependents) {
        dependent->OnDisconnect();
    }
    for (TransactionImpl* transaction : transactions) {
        transaction->OnDisconnect();
    }
}

void DatabaseImpl::Disconnect() {
    if (handle_ == 0) {
        return;
    }
    ReleaseDependents();
    Status status;
    IBPP::client::isc_detach_database(status.Self(), &handle_);
    // A failed detach (a lost connection) still leaves nothing usable: forget
    // the handle so that a later Connect attaches afresh.
    handle_ = 0;
    // Released only after the detach, as the engine has the file open until then. The exchange
    // leaves -1 behind, so the same descriptor is not closed twice. The status is checked last, so
    // that all of this happens even when the detach failed.
    ReleaseDatabaseFile(std::exchange(claim_, -1));
    Check(status, "Database::Disconnect");
}

void DatabaseImpl::Drop() {
    constexpr const char* origin = "Database::Drop";
    RequireAttached(origin);
    ReleaseDependents();
    Status status;
    IBPP::client::isc_drop_database(status.Self(), &handle_);
    // Unlike in Disconnect, a failure throws before the cleanup: the claim stays held and handle_
    // keeps what the client left in it. The dependents and transactions have been notified by
    // then.
    Check(status, origin);
    handle_ = 0;
    ReleaseDatabaseFile(std::exchange(claim_, -1));
}

void DatabaseImpl::Users(std::vector<std::string>& users) {
    constexpr const char* origin = "Database::Users";
    RequireAttached(origin);
    const char items[] = {isc_info_user_names, isc_info_end};
    // The size is passed as a short, so it must not exceed 32767.
    std::vector<char> result(32000);
    Status status;
    IBPP::client::isc_database_info(status.Self(), &handle_, sizeof items, items,
                      static_cast<short>(result.size()), result.data());
    Check(status, origin);
    // Emptied only after the check, so a failed query leaves the caller's list as it was.
    users.clear();
    // Each entry: the item byte, a two-byte length, a one-byte name length
    // and the name.
    size_t p = 0;
    // For the name "SYSDBA" the length is 7 and the name length 6, so the entry takes 3 + 7 = 10
    // bytes and p moves on by 10. Any other item byte ends the list.
    while (p + 3 <= result.size() && result[p] == isc_info_user_names) {
        const auto length = static_cast<size_t>(ReadInt(&result[p + 1], 2));
        // An entry that runs past the buffer, or has no room for its name length byte, ends the
        // reading.
        if (p + 3 + length > result.size() || length < 1) {
            break;
        }
        const auto nameLength = static_cast<size_t>(static_cast<unsigned char>(result[p + 3]));
        // The name is cut to what the entry holds, whatever its own length byte says.
        users.emplace_back(&result[p + 4], std::min(nameLength, length - 1));
        p += 3 + length;
    }
}

// The list holds plain pointers and owns nothing: an object must unregister before it is
// destroyed, or ReleaseDependents would call into freed memory.
void DatabaseImpl::Register(Dependent* dependent) {
    std::lock_guard<std::mutex> lock(mutex_);
    dependents_.push_back(dependent);
}

void DatabaseImpl::Unregister(Dependent* dependent) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Removes every entry equal to the pointer; one that was not registered changes nothing.
    dependents_.erase(std::remove(dependents_.begin(), dependents_.end(), dependent),
                      dependents_.end());
}

void DatabaseImpl::Register(TransactionImpl* transaction) {
    std::lock_guard<std::mutex> lock(mutex_);
    transactions_.push_back(transaction);
}

void DatabaseImpl::Unregister(TransactionImpl* transaction) {
    std::lock_guard<std::mutex> lock(mutex_);
    transactions_.erase(std::remove(transactions_.begin(), transactions_.end(), transaction),
                        transactions_.end());
}

} // namespace detail

Database DatabaseFactory(const std::string& serverName, const std::string& databaseName,
                         const std::string& userName, const std::string& userPassword,
                         const std::string& roleName, const std::string& charSet,
                         const std::string& createParams) {
    // Nothing is contacted or checked yet: an empty database or user name is first refused by
    // Create or Connect.
    return Database(std::make_shared<detail::DatabaseImpl>(
        serverName, databaseName, userName, userPassword, roleName, charSet, createParams));
}

} // namespace IBPP
