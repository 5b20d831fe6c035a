#pragma once

// How many threads a piece of work spread over the processors should use.

#include "shared/Export.h"

namespace clyrdb {

// The processors this process may run on (its affinity, else what the
// system reports), at most `most`, at least 1.
CLY_EXPORT unsigned UsableThreads(unsigned most);

} // namespace clyrdb
