/*
 * The constructor creates the file; path_, empty after a failure or a release, decides whether the
 * destructor removes anything.
 */
#include "database/ScopedTempFile.h"

#include "platform/win/TempFile.h"

#include <cstdio>

namespace clyrdb {

ScopedTempFile::ScopedTempFile(const char* prefix) {
    char folder[MAX_PATH];
    if (GetTempPath(MAX_PATH, folder) == 0)
        return;
    char name[MAX_PATH];
    // Given 0, the call picks an unused name and creates the file.
    if (GetTempFileName(folder, prefix, 0, name) == 0)
        return;
    path_ = name;
}

ScopedTempFile::~ScopedTempFile() {
    if (path_.empty())
        return;
    std::remove(path_.c_str());
    std::remove((path_ + ".gz").c_str());
}

std::string ScopedTempFile::Release() {
    std::string path;
    path.swap(path_);
    return path;
}

} // namespace clyrdb
