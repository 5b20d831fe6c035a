#pragma once

// A temporary file in the user's private temporary folder, made exclusively
// under a prefix ("CLY" traces, "IMG" images, "RPT" reports) and removed,
// together with its ".gz" work file, when the object goes.

#include <string>

namespace clyrdb {

class ScopedTempFile {
public:
    explicit ScopedTempFile(const char* prefix);
    ~ScopedTempFile();
    ScopedTempFile(const ScopedTempFile&) = delete;
    ScopedTempFile& operator=(const ScopedTempFile&) = delete;

    // False when no file could be made.
    bool Valid() const { return !path_.empty(); }
    const std::string& Path() const { return path_; }
    // Hands the file over to the caller: it is no longer removed.
    std::string Release();

private:
    std::string path_;
};

} // namespace clyrdb
