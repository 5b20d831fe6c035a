#pragma once

// A fresh folder for one fuzz input, removed with everything in it when
// the object goes, and the writing of files (and sub-folders) into it.

#include "platform/win/TempFile.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class FuzzFolder {
public:
    FuzzFolder() {
        std::string pattern = win::UserTempFolder() + "transfer-XXXXXX";
        if (pattern.size() > 15 && ::mkdtemp(pattern.data())) {
            path_ = pattern;
        }
    }
    ~FuzzFolder() {
        std::error_code ignored;
        if (!path_.empty()) {
            std::filesystem::remove_all(path_, ignored);
        }
    }
    FuzzFolder(const FuzzFolder&) = delete;
    FuzzFolder& operator=(const FuzzFolder&) = delete;

    // The folder with its trailing '/', empty when it could not be made.
    std::string Path() const { return path_.empty() ? path_ : path_ + "/"; }

    void Write(const std::string& name, const std::string& bytes) const {
        const std::filesystem::path file = std::filesystem::path(path_) / name;
        std::error_code ignored;
        std::filesystem::create_directories(file.parent_path(), ignored);
        std::ofstream(file, std::ios::binary) << bytes;
    }

private:
    std::string path_;
};
