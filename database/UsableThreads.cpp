/*
 * Limits a thread count by the processor total, the process's affinity mask and the caller's
 * limit.
 */
#include "database/UsableThreads.h"

#include <algorithm>
#include <thread>

#include <sched.h>

namespace clyrdb {

unsigned UsableThreads(unsigned most) {
    unsigned count = std::thread::hardware_concurrency();
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        const int usable = CPU_COUNT(&allowed);
        // A count of 0 means the total is unknown, so the mask alone decides.
        if (usable > 0 && (count == 0 || static_cast<unsigned>(usable) < count))
            count = static_cast<unsigned>(usable);
    }
    return std::clamp(count, 1u, std::max(most, 1u));
}

} // namespace clyrdb
