/*
 * Makes a uniquely named folder, writes files into it and deletes it on destruction; an empty
 * path_ means none was made.
 */
#include "tests/fuzz/import/ScratchFolder.h"

#include "platform/win/TempFile.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

ScratchFolder::ScratchFolder(const char* prefix) {
    const std::string base = win::UserTempFolder();
    if (base.empty()) {
        return;
    }
    // Adds no '/', so base has to end with one.
    std::string pattern = base + prefix + "XXXXXX";
    // mkdtemp fills in the X's in place, hence the writable, null-terminated copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) != nullptr) {
        path_ = name.data();
    }
}

ScratchFolder::~ScratchFolder() {
    if (!path_.empty()) {
        // With an error_code, a failed removal doesn't throw from the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
}

std::string ScratchFolder::File(const std::string& name) const { return path_ + "/" + name; }

std::string ScratchFolder::Write(const std::string& name, const void* bytes, std::size_t size) const {
    if (path_.empty()) {
        return {};
    }
    const std::string path = File(name);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return {};
    }
    const bool written = size == 0 || std::fwrite(bytes, 1, size, file) == size;
    // fclose flushes buffered bytes, so a full disk may show only here.
    const bool closed = std::fclose(file) == 0;
    return written && closed ? path : std::string();
}

std::string ScratchFolder::Write(const std::string& name, const std::string& bytes) const {
    return Write(name, bytes.data(), bytes.size());
}
