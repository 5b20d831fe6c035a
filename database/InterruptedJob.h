#pragma once

// Long jobs that take a database file out of use for a while (the upgrade,
// the restore, the repair) leave a mark beside it, "<database>.job", for
// as long as they run. The job's process holds the mark locked, so a mark
// that nobody holds was left by a job whose process died (killed, the
// machine off). The next attachment to the database then mends what such a
// job leaves: it brings the database, which the job had shut down, back
// online, removes the job's working files and puts the names it gave the
// database in order.
//
// The mark is a text file of lines "<kind> <path>":
//   work <path>   a working file of the job, removed
//   aside <path>  a second name the job gave the database's original file:
//                 removed while it is still the database's own file (the
//                 job ended before its result took the database's place),
//                 otherwise the kept original, brought back online.

#include "shared/Export.h"

#include <functional>
#include <string>

namespace clyrdb {

CLY_EXPORT std::string JobMarkName(const std::string& database);

class CLY_EXPORT JobMark {
public:
    // Marks a job on the database file `database` and holds the mark.
    explicit JobMark(std::string database);
    // The job ended, whatever its outcome: the mark goes.
    ~JobMark();
    JobMark(const JobMark&) = delete;
    JobMark& operator=(const JobMark&) = delete;

    // False when the mark could not be made (the job should not start).
    bool Valid() const { return fd_ >= 0; }
    // Records a working file, or a second name of the original, before the
    // job makes it; false when it could not be written down.
    bool Work(const std::string& path) { return Record("work", path); }
    bool Aside(const std::string& path) { return Record("aside", path); }

private:
    bool Record(const char* kind, const std::string& path);

    std::string database_;
    int fd_ = -1;
};

// When a job on the database file `database` was cut off: mends what it
// left (see above) through the engine's services with this login, and
// removes the mark. True when a cut-off job was found and mended; false
// when there was none or its process still runs.
CLY_EXPORT bool RecoverInterruptedJob(const std::string& server, const std::string& database,
                                      const std::string& user, const std::string& password);

// Tests stop a job's process at its steps to kill it there: called with
// the step's name ("holding", "working", "swapping", "swapped",
// "restoring") by the process that runs the job.
using JobStepObserver = std::function<void(const char* step)>;
CLY_EXPORT void SetJobStepObserver(JobStepObserver observer);
CLY_EXPORT void JobStep(const char* step);

} // namespace clyrdb
