/*
 * Runs administrative jobs such as account maintenance, backup, restore and repair through the
 * engine's service manager. Connect attaches the handle that the requests need. A request is built
 * as a tagged parameter block and handed to Start, and its output is read through Query until the
 * job ends. The account, property and repair requests wait for that end themselves, while
 * StartBackup and StartRestore return earlier and leave the output to WaitMsg or Wait. Start sets
 * jobRunning_ and JobEnded clears it; a job still marked as running is read to its end before
 * another starts or the connection closes.
 */
#include "platform/ibpp/Environment.h"
#include "platform/ibpp/Status.h"
#include "platform/ibpp/ibpp.h"

#include "platform/ibpp/Client.h"

#include <chrono>
#include <dirent.h>
#include <thread>
#include <vector>

namespace IBPP {
namespace detail {
namespace {

// An answer buffer large enough for any line or list the service manager
// sends in one piece.
constexpr unsigned short kAnswerSize = 32000;

// Counts the threads of this process: Linux lists each as a directory under /proc/self/task, next
// to the entries "." and "..". If the directory cannot be opened the count is 0, and JobEnded then
// has nothing to wait for.
int ThreadCount() {
    int count = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (const dirent* entry = readdir(tasks)) {
            count += entry->d_name[0] != '.' ? 1 : 0;
        }
        closedir(tasks);
    }
    return count;
}

class ServiceImpl final : public IService {
public:
    ServiceImpl(std::string server, std::string user, std::string password)
        : server_(std::move(server)), user_(std::move(user)), password_(std::move(password)) {}

    // Detach errors are dropped, because a destructor must not throw. A running job is read to its
    // end first, so that its thread is not left working on a service that goes away.
    ~ServiceImpl() override {
        if (handle_ != 0) {
            DrainJob();
            Status status;
            IBPP::client::isc_service_detach(status.Self(), &handle_);
        }
    }

    ServiceImpl(const ServiceImpl&) = delete;
    ServiceImpl& operator=(const ServiceImpl&) = delete;

    void Connect() override;
    bool Connected() override { return handle_ != 0; }
    void Disconnect() override;
    void GetVersion(std::string& version) override;
    void AddUser(const User& user) override;
    void GetUser(User& user) override;
    void GetUsers(std::vector<User>& users) override;
    void ModifyUser(const User& user) override;
    void RemoveUser(const std::string& username) override;
    void SetSyncWrite(const std::string& dbfile, bool sync) override;
    void Shutdown(const std::string& dbfile, DSM mode, int sectimeout) override;
    void Restart(const std::string& dbfile) override;
    void Repair(const std::string& dbfile, RPF flags) override;
    void StartBackup(const std::string& dbfile, const std::string& bkfile, BRF flags) override;
    void StartRestore(const std::string& bkfile, const std::string& dbfile, int pagesize,
                      BRF flags) override;
    const char* WaitMsg() override;
    void Wait() override;

private:
    void RequireConnected(const char* origin) const;
    static ParamBuffer Action(uint8_t action);
    void Start(const ParamBuffer& request, const char* origin);
    // Answers one query; returns the answer buffer.
    std::vector<char> Query(char item, const char* origin);
    // The next output line of the running job; false once it has ended.
    bool NextLine(std::string& line, const char* origin);
    // The output of a job ends a moment before the job itself: the engine
    // in this process runs each job on a thread of its own, which goes on
    // tidying up after its last answer. Waits for that thread to end, so
    // that the next request does not find the service busy and the process
    // does not end under the thread's feet (which crashes the engine).
    void JobEnded();
    void DrainJob() noexcept;
    void Finish(const char* origin);
    void UserRequest(uint8_t action, const User& user, const char* origin);
    void ReadUsers(std::vector<User>& users, const char* origin);

    const std::string server_;
    const std::string user_;
    const std::string password_;
    // 0 while not connected, which is what Connected() and RequireConnected() test.
    isc_svc_handle handle_ = 0;
    // True from Start until the end of the job's output has been seen, which may be later than the
    // job's real end.
    bool jobRunning_ = false;
    // Thread count from just before the last job started; JobEnded waits for the count to fall
    // back to it.
    int threadsBeforeJob_ = 0;
    // Owns the text that WaitMsg returns, so that pointer holds only until the next WaitMsg call.
    std::string line_;
};

void ServiceImpl::RequireConnected(const char* origin) const {
    if (handle_ == 0) {
        throw LogicException(origin, "Service is not connected.");
    }
}

void ServiceImpl::Connect() {
    constexpr const char* origin = "Service::Connect";
    if (handle_ != 0) {
        return;
    }
    if (user_.empty()) {
        throw LogicException(origin, "Unspecified user name.");
    }
    PrepareEnvironment();
    ParamBuffer spb;
    // The version header has to come first; the tagged fields follow it.
    spb.Byte(isc_spb_version);
    spb.Byte(isc_spb_current_version);
    spb.ShortString(isc_spb_user_name, user_, origin);
    // An empty password is left out of the block instead of being sent as an empty field.
    if (!password_.empty()) {
        spb.ShortString(isc_spb_password, password_, origin);
    }
    // The engine in this process without a server name, the network client
    // with one; see the same choice for databases.
    spb.ShortString(isc_spb_config, server_.empty() ? "Providers = Engine12" : "Providers = Remote",
                    origin);
    // For a server called "alpha" this gives "alpha:service_mgr".
    const std::string name = server_.empty() ? "service_mgr" : server_ + ":service_mgr";
    Status status;
    IBPP::client::isc_service_attach(status.Self(), 0, name.c_str(), &handle_, spb.USize(), spb.Data());
    if (status.Errors()) {
        // A failed attach must still count as not connected, so that Connect can be tried again.
        handle_ = 0;
        ThrowSql(status, origin);
    }
    jobRunning_ = false;
}

void ServiceImpl::Disconnect() {
    if (handle_ == 0) {
        return;
    }
    DrainJob();
    Status status;
    IBPP::client::isc_service_detach(status.Self(), &handle_);
    // Both fields are reset before Check may throw, so even a failed detach leaves the object
    // disconnected and ready for a new Connect.
    handle_ = 0;
    jobRunning_ = false;
    Check(status, "Service::Disconnect");
}

ParamBuffer ServiceImpl::Action(uint8_t action) {
    ParamBuffer request;
    request.Byte(action);
    return request;
}

// Hands a request to the service manager and returns while the job may still be running. A job
// left over from earlier is read to its end first; if that one failed, its error is thrown from
// here and the new request is not sent.
void ServiceImpl::Start(const ParamBuffer& request, const char* origin) {
    RequireConnected(origin);
    if (jobRunning_) {
        Finish(origin); // the engine serves one job at a time
    }
    // Taken before the start, so that the job's own thread is not counted and JobEnded can notice
    // it going away.
    threadsBeforeJob_ = ThreadCount();
    Status status;
    // Even after its last answer a job may keep the service busy for a
    // moment (account jobs do); a new job is then tried again shortly.
    for (int attempt = 0; attempt < 2000; ++attempt) {
        status.Clear();
        IBPP::client::isc_service_start(status.Self(), &handle_, nullptr, request.USize(), request.Data());
        // Any other result, success or error, ends the attempts. If the service stays busy through
        // 2000 pauses of at least 1 ms, the loop gives up and the busy error is thrown below.
        if (status.Code() != isc_svc_in_use) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Set even when the start failed: NextLine sends no query while this is false, and DrainJob
    // below would then do nothing.
    jobRunning_ = true;
    if (status.Errors()) {
        // A job that fails at once reports its failure here and again to
        // the next query; take that second report so it cannot be mistaken
        // for a failure of whatever comes next.
        DrainJob();
        ThrowSql(status, origin);
    }
}

// An answer begins with the item asked for, then a two-byte length and the data. Callers compare
// the first byte before they read on, since a different item means there is nothing of that kind
// to read.
std::vector<char> ServiceImpl::Query(char item, const char* origin) {
    std::vector<char> answer(kAnswerSize, 0);
    const char request[] = {item};
    Status status;
    IBPP::client::isc_service_query(status.Self(), &handle_, nullptr, 0, nullptr, sizeof request, request,
                      kAnswerSize, answer.data());
    if (status.Errors()) {
        if (jobRunning_) {
            JobEnded(); // a failed job reports its error as its end
        }
        ThrowSql(status, origin);
    }
    return answer;
}

bool ServiceImpl::NextLine(std::string& line, const char* origin) {
    if (!jobRunning_) {
        return false;
    }
    const std::vector<char> answer = Query(isc_info_svc_line, origin);
    if (answer[0] != isc_info_svc_line) {
        JobEnded();
        return false;
    }
    // A length of 0 marks the end of the output. The 3 stands for the item byte and the two length
    // bytes: a line of 5 characters fills answer[0] to answer[7].
    const auto length = static_cast<size_t>(ReadInt(&answer[1], 2));
    if (length == 0 || length + 3 > answer.size()) {
        JobEnded();
        return false;
    }
    line.assign(&answer[3], length);
    return true;
}

void ServiceImpl::JobEnded() {
    // Cleared before the wait, so that NextLine sends no further query for this job.
    jobRunning_ = false;
    if (!server_.empty()) {
        return; // the server's threads are not ours
    }
    // Other threads of the program may come and go meanwhile; the wait is
    // bounded for that case.
    for (int attempt = 0; attempt < 1000 && ThreadCount() > threadsBeforeJob_; ++attempt) {
        // If 4 threads were counted before the job and the engine added one, the loop ends when
        // the count drops from 5 to 4, or after 1000 pauses at the latest.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Ends the job on paths that must not fail because of it. The origin given to Finish does not
// show, as the exception that carries it is dropped here.
void ServiceImpl::DrainJob() noexcept {
    try {
        Finish("Service::Disconnect");
    } catch (const Exception&) {
        // The job's own failure; the caller is leaving.
    }
}

// Reads and discards lines until NextLine reports the end. A failed job makes Query throw, and
// that is how its error reaches the caller.
void ServiceImpl::Finish(const char* origin) {
    std::string line;
    while (NextLine(line, origin)) {
    }
}

// Null means that the job has ended or that none was running; a failed job throws instead.
const char* ServiceImpl::WaitMsg() {
    constexpr const char* origin = "Service::WaitMsg";
    RequireConnected(origin);
    return NextLine(line_, origin) ? line_.c_str() : nullptr;
}

// Discards the remaining output. Returns at once when no job is running.
void ServiceImpl::Wait() {
    constexpr const char* origin = "Service::Wait";
    RequireConnected(origin);
    Finish(origin);
}

void ServiceImpl::GetVersion(std::string& version) {
    constexpr const char* origin = "Service::GetVersion";
    RequireConnected(origin);
    const std::vector<char> answer = Query(isc_info_svc_server_version, origin);
    if (answer[0] != isc_info_svc_server_version) {
        throw LogicException(origin, "The service manager gave no version.");
    }
    const auto length = static_cast<size_t>(ReadInt(&answer[1], 2));
    // The length is capped at what the buffer holds behind its three header bytes.
    version.assign(&answer[3], std::min(length, answer.size() - 3));
}

// ---------------------------------------------------------------- accounts

void ServiceImpl::UserRequest(uint8_t action, const User& user, const char* origin) {
    if (user.username.empty()) {
        throw LogicException(origin, "Unspecified user name.");
    }
    ParamBuffer request = Action(action);
    request.LongString(isc_spb_sec_username, user.username, origin);
    // The optional fields are sent only when they have a value, so an empty one in a modify
    // request tells the engine nothing about that field.
    if (!user.password.empty()) {
        request.LongString(isc_spb_sec_password, user.password, origin);
    }
    if (!user.firstname.empty()) {
        request.LongString(isc_spb_sec_firstname, user.firstname, origin);
    }
    if (!user.middlename.empty()) {
        request.LongString(isc_spb_sec_middlename, user.middlename, origin);
    }
    if (!user.lastname.empty()) {
        request.LongString(isc_spb_sec_lastname, user.lastname, origin);
    }
    Start(request, origin);
    // Waiting here means that a failure of the account job is thrown to this caller and not to
    // whichever request comes next.
    Finish(origin);
}

void ServiceImpl::AddUser(const User& user) {
    constexpr const char* origin = "Service::AddUser";
    // Only a new account must come with a password; ModifyUser may go without one. UserRequest
    // checks the user name for both.
    if (user.password.empty()) {
        throw LogicException(origin, "Unspecified password.");
    }
    UserRequest(isc_action_svc_add_user, user, origin);
}

void ServiceImpl::ModifyUser(const User& user) {
    UserRequest(isc_action_svc_modify_user, user, "Service::ModifyUser");
}

void ServiceImpl::RemoveUser(const std::string& username) {
    constexpr const char* origin = "Service::RemoveUser";
    if (username.empty()) {
        throw LogicException(origin, "Unspecified user name.");
    }
    ParamBuffer request = Action(isc_action_svc_delete_user);
    request.LongString(isc_spb_sec_username, username, origin);
    Start(request, origin);
    Finish(origin);
}

void ServiceImpl::ReadUsers(std::vector<User>& users, const char* origin) {
    // The list arrives as a stream of tagged fields, possibly over several
    // answers; a username field starts the next account.
    std::string stream;
    // The whole list is collected before it is parsed, so a field cut in two by the end of an
    // answer is whole again.
    for (;;) {
        const std::vector<char> answer = Query(isc_info_svc_get_users, origin);
        if (answer[0] != isc_info_svc_get_users) {
            break;
        }
        const auto length = static_cast<size_t>(ReadInt(&answer[1], 2));
        if (length == 0 || length + 3 > answer.size()) {
            break;
        }
        stream.append(&answer[3], length);
    }
    // The list was read without NextLine, so the end of the job has to be recorded here.
    JobEnded();

    users.clear();
    size_t p = 0;
    // Reads a two-byte length and the text behind it and moves p past both: for "BOB" p grows by
    // 5. If the length claims more than the stream holds, assign() stops at its end and the new p
    // ends the loop.
    auto text = [&](std::string& field) {
        const auto length = static_cast<size_t>(ReadInt(&stream[p], 2));
        field.assign(stream, p + 2, length);
        p += 2 + length;
    };
    auto number = [&]() {
        const int32_t value = ReadInt(&stream[p], 4);
        p += 4;
        return value;
    };
    while (p < stream.size()) {
        const auto tag = static_cast<uint8_t>(stream[p++]);
        // Bytes left behind the tag. A text field needs at least the 2 bytes of its length and a
        // number needs 4; with fewer, parsing stops in the last branch.
        const size_t left = stream.size() - p;
        if (tag == isc_spb_sec_username && left >= 2) {
            users.emplace_back();
            text(users.back().username);
        } else if (users.empty()) {
            // A field ahead of the first username belongs to no account.
            break;
        } else if (tag == isc_spb_sec_firstname && left >= 2) {
            text(users.back().firstname);
        } else if (tag == isc_spb_sec_middlename && left >= 2) {
            text(users.back().middlename);
        } else if (tag == isc_spb_sec_lastname && left >= 2) {
            text(users.back().lastname);
        } else if (tag == isc_spb_sec_userid && left >= 4) {
            users.back().userid = static_cast<uint32_t>(number());
        } else if (tag == isc_spb_sec_groupid && left >= 4) {
            users.back().groupid = static_cast<uint32_t>(number());
        } else if (tag == isc_spb_sec_admin && left >= 4) {
            // The value is not kept, but its four bytes must be passed over to reach the next tag.
            number();
        } else {
            // The length of an unknown field is not known either, so the next tag cannot be found.
            // The accounts read so far are the result.
            break;
        }
    }
}

void ServiceImpl::GetUser(User& user) {
    constexpr const char* origin = "Service::GetUser";
    if (user.username.empty()) {
        throw LogicException(origin, "Unspecified user name.");
    }
    ParamBuffer request = Action(isc_action_svc_display_user);
    request.LongString(isc_spb_sec_username, user.username, origin);
    Start(request, origin);
    std::vector<User> users;
    ReadUsers(users, origin);
    if (users.empty()) {
        throw LogicException(origin, "No such user \"" + user.username + "\".");
    }
    // The fields read by ReadUsers include no password, so the caller's own is carried across the
    // assignment.
    const std::string password = user.password;
    user = users.front();
    user.password = password;
}

void ServiceImpl::GetUsers(std::vector<User>& users) {
    constexpr const char* origin = "Service::GetUsers";
    // With no user name in the request, the same action lists all accounts.
    Start(Action(isc_action_svc_display_user), origin);
    ReadUsers(users, origin);
}

// ---------------------------------------------------------------- database files

void ServiceImpl::SetSyncWrite(const std::string& dbfile, bool sync) {
    constexpr const char* origin = "Service::SetSyncWrite";
    ParamBuffer request = Action(isc_action_svc_properties);
    request.LongString(isc_spb_dbname, dbfile, origin);
    request.Byte(isc_spb_prp_write_mode);
    request.Byte(sync ? isc_spb_prp_wm_sync : isc_spb_prp_wm_async);
    Start(request, origin);
    Finish(origin);
}

void ServiceImpl::Shutdown(const std::string& dbfile, DSM mode, int sectimeout) {
    constexpr const char* origin = "Service::Shutdown";
    // dsFull is not among the flags accepted here; it only changes how the other three are sent.
    if ((mode & (dsForce | dsDenyTrans | dsDenyAttach)) == 0) {
        throw LogicException(origin, "No shutdown mode.");
    }
    ParamBuffer request = Action(isc_action_svc_properties);
    request.LongString(isc_spb_dbname, dbfile, origin);
    if (mode & dsFull) {
        // The engine's newer shutdown, which names the mode to go into.
        request.Byte(isc_spb_prp_shutdown_mode);
        request.Byte(isc_spb_prp_sm_full);
    }
    const bool full = (mode & dsFull) != 0;
    // The flags are tested one by one, so several can go into one request, each with the same
    // timeout. dsForce with 30 seconds is sent as isc_spb_prp_force_shutdown 30 with dsFull and as
    // isc_spb_prp_shutdown_db 30 without it.
    if (mode & dsForce) {
        request.Int32(full ? isc_spb_prp_force_shutdown : isc_spb_prp_shutdown_db, sectimeout);
    }
    if (mode & dsDenyTrans) {
        request.Int32(full ? isc_spb_prp_transactions_shutdown : isc_spb_prp_deny_new_transactions, sectimeout);
    }
    if (mode & dsDenyAttach) {
        request.Int32(full ? isc_spb_prp_attachments_shutdown : isc_spb_prp_deny_new_attachments, sectimeout);
    }
    Start(request, origin);
    Finish(origin);
}

void ServiceImpl::Restart(const std::string& dbfile) {
    constexpr const char* origin = "Service::Restart";
    ParamBuffer request = Action(isc_action_svc_properties);
    request.LongString(isc_spb_dbname, dbfile, origin);
    // Going back online is an option bit of the properties job and not a tag of its own.
    request.Int32(isc_spb_options, isc_spb_prp_db_online);
    Start(request, origin);
    Finish(origin);
}

void ServiceImpl::Repair(const std::string& dbfile, RPF flags) {
    constexpr const char* origin = "Service::Repair";
    int options = 0;
    // Counts the kinds of repair asked for, because they exclude each other: rpMendRecords with
    // rpValidatePages gives 2 and is refused, and so is 0.
    const int kinds = (flags & rpMendRecords ? 1 : 0) + (flags & rpValidatePages ? 1 : 0) +
                      (flags & rpValidateFull ? 1 : 0);
    if (kinds != 1) {
        throw LogicException(origin,
                             "Give exactly one of rpMendRecords, rpValidatePages, rpValidateFull.");
    }
    if (flags & rpMendRecords) {
        options |= isc_spb_rpr_mend_db;
    }
    if (flags & rpValidatePages) {
        options |= isc_spb_rpr_validate_db;
    }
    if (flags & rpValidateFull) {
        // A full validation is the ordinary one with an extra bit, so both are set.
        options |= isc_spb_rpr_validate_db | isc_spb_rpr_full;
    }
    // This flag and the next are additions that may go with any of the three kinds.
    if (flags & rpIgnoreChecksums) {
        options |= isc_spb_rpr_ignore_checksum;
    }
    if (flags & rpKillShadows) {
        options |= isc_spb_rpr_kill_shadows;
    }
    ParamBuffer request = Action(isc_action_svc_repair);
    request.LongString(isc_spb_dbname, dbfile, origin);
    request.Int32(isc_spb_options, options);
    Start(request, origin);
    Finish(origin);
}

// Returns once the job has started. An error during the backup shows up in WaitMsg or Wait, or, if
// neither is called, in the next request that goes through Start.
void ServiceImpl::StartBackup(const std::string& dbfile, const std::string& bkfile, BRF flags) {
    constexpr const char* origin = "Service::StartBackup";
    ParamBuffer request = Action(isc_action_svc_backup);
    request.LongString(isc_spb_dbname, dbfile, origin);
    request.LongString(isc_spb_bkp_file, bkfile, origin);
    if (flags & brVerbose) {
        request.Byte(isc_spb_verbose);
    }
    int options = 0;
    if (flags & brNoGarbageCollect) {
        options |= isc_spb_bkp_no_garbage_collect;
    }
    request.Int32(isc_spb_options, options);
    Start(request, origin);
}

void ServiceImpl::StartRestore(const std::string& bkfile, const std::string& dbfile, int pagesize,
                               BRF flags) {
    constexpr const char* origin = "Service::StartRestore";
    ParamBuffer request = Action(isc_action_svc_restore);
    request.LongString(isc_spb_bkp_file, bkfile, origin);
    request.LongString(isc_spb_dbname, dbfile, origin);
    if (flags & brVerbose) {
        request.Byte(isc_spb_verbose);
    }
    // Without a positive page size none is sent, and the choice is left to the engine.
    if (pagesize > 0) {
        request.Int32(isc_spb_res_page_size, pagesize);
    }
    request.Int32(isc_spb_options, (flags & brReplace) ? isc_spb_res_replace : isc_spb_res_create);
    // As with StartBackup, the job may still be running on return.
    Start(request, origin);
}

} // namespace
} // namespace detail

// The new service is not connected yet; Connect has to come before any request.
Service ServiceFactory(const std::string& serverName, const std::string& userName,
                       const std::string& userPassword) {
    return Service(std::make_shared<detail::ServiceImpl>(serverName, userName, userPassword));
}

} // namespace IBPP
