/*
 * Finds the documents folder by trying the environment's choice, then "Documents" in the home
 * folder, then the home folder itself.
 */
#include "platform/win/ShellFolders.h"

#include <cstdlib>
#include <filesystem>

namespace win {

std::string PersonalFolder() {
    namespace fs = std::filesystem;
    // With an error_code, is_directory answers false for an unreadable path instead of throwing.
    std::error_code error;
    if (const char* documents = std::getenv("XDG_DOCUMENTS_DIR"); documents && *documents &&
                                                                  fs::is_directory(documents, error)) {
        return documents;
    }
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        return {};
    }
    const fs::path inHome = fs::path(home) / "Documents";
    if (fs::is_directory(inHome, error)) {
        return inHome.string();
    }
    return home;
}

} // namespace win
