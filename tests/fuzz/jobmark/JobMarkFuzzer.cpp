// A job's mark of any bytes, as anyone who can write the database's folder
// may leave it: every path the recovery is given to delete or bring online
// is a companion file directly in the database's folder, never the
// database itself, a file elsewhere or a path through "..".

#include "database/JobMarkLines.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

void CheckCompanions(const std::vector<std::string>& paths, const std::string& folder, const std::string& database,
                     const std::string& stem) {
    for (const std::string& path : paths) {
        Check(path.find('\0') == std::string::npos);
        Check(path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0);
        const std::string name = path.substr(folder.size());
        Check(name.find('/') == std::string::npos && name != database && name != "." && name != "..");
        Check(name.size() > stem.size() + 1 && name.compare(0, stem.size() + 1, stem + ".") == 0);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const clyrdb::JobMarkLines absolute = clyrdb::ReadJobMarkLines(text, "/srv/calyra/patients.fdb");
    CheckCompanions(absolute.work, "/srv/calyra/", "patients.fdb", "patients");
    CheckCompanions(absolute.asides, "/srv/calyra/", "patients.fdb", "patients");
    // A database named relative to the working folder.
    const clyrdb::JobMarkLines relative = clyrdb::ReadJobMarkLines(text, "patients.fdb");
    CheckCompanions(relative.work, "", "patients.fdb", "patients");
    CheckCompanions(relative.asides, "", "patients.fdb", "patients");
    return 0;
}
