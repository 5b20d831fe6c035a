#include "database/InterruptedJob.h"

#include "database/JobMarkLines.h"

#include "platform/ibpp/Environment.h"
#include "platform/ibpp/ibpp.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace clyrdb {

namespace {

JobStepObserver& Observer() {
    static JobStepObserver observer;
    return observer;
}

bool LockWhole(int fd) {
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    return fcntl(fd, F_OFD_SETLK, &whole) == 0;
}

std::string ReadAll(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t n = 0;
    lseek(fd, 0, SEEK_SET);
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(n));
    return text;
}

// Brings the database file `file` online; one that is online already is
// where it should be. The engine's refusal otherwise is not this job's
// business: the attachment that follows reports what is wrong.
void BringOnline(const std::string& server, const std::string& file, const std::string& user,
                 const std::string& password) {
    try {
        IBPP::Service service = server.empty() ? IBPP::ServiceFactory("", "SYSDBA", "")
                                               : IBPP::ServiceFactory(server, user, password);
        service->Connect();
        service->Restart(file);
        service->Disconnect();
    } catch (const IBPP::Exception&) {
    }
}

bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

std::string JobMarkName(const std::string& database) { return database + ".job"; }

JobMark::JobMark(std::string database) : database_(std::move(database)) {
    const std::string mark = JobMarkName(database_);
    fd_ = open(mark.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ >= 0 && (!LockWhole(fd_) || ftruncate(fd_, 0) != 0)) {
        close(fd_); // another job of a live process
        fd_ = -1;
    }
}

JobMark::~JobMark() {
    if (fd_ < 0)
        return;
    unlink(JobMarkName(database_).c_str());
    close(fd_);
}

bool JobMark::Record(const char* kind, const std::string& path) {
    if (fd_ < 0)
        return false;
    const std::string line = std::string(kind) + " " + path + "\n";
    return write(fd_, line.data(), line.size()) == static_cast<ssize_t>(line.size()) && fdatasync(fd_) == 0;
}

bool RecoverInterruptedJob(const std::string& server, const std::string& database, const std::string& user,
                           const std::string& password) {
    const std::string markName = JobMarkName(database);
    const int fd = open(markName.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    if (!LockWhole(fd)) {
        close(fd); // the job still runs
        return false;
    }
    // Only the database's own companion files are touched: whatever else a
    // forged mark names is left alone.
    const JobMarkLines lines = ReadJobMarkLines(ReadAll(fd), database);
    for (const std::string& work : lines.work) {
        if (IsRegularFile(work))
            unlink(work.c_str());
    }
    for (const std::string& aside : lines.asides) {
        if (IBPP::SameDatabaseFile(aside, database))
            unlink(aside.c_str()); // the original kept its own name
        else if (IsRegularFile(aside))
            BringOnline(server, aside, user, password);
    }
    BringOnline(server, database, user, password);
    unlink(markName.c_str());
    close(fd);
    return true;
}

void SetJobStepObserver(JobStepObserver observer) { Observer() = std::move(observer); }

void JobStep(const char* step) {
    if (Observer())
        Observer()(step);
}

} // namespace clyrdb
