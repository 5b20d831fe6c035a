/*
 * Saves a recording to a time-stamped file and keeps a text list of such files until it is asked
 * for. KeepRecording adds a path to the list after the file is safely on disk;
 * TakeUnreportedRecoveries reads the list and deletes it, so a second call returns nothing.
 */
#include "app/shell/RecoveredFiles.h"

#include "app/settings/SettingsPaths.h"
#include "data/RawDataFile.h"
#include "platform/win/AtomicFile.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace calyra {

namespace {

// The list of kept files the next start reports, one path a line.
std::string UnreportedList() { return RecoveredFolder() + "/unreported.lst"; }

// Local time, with dashes in place of colons, such as "2001-02-03 14-05-09".
std::string TimeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H-%M-%S", &local);
    return text;
}

// Creates a new file under a free name; its path, or empty.
std::string CreateNewFile(const std::string& stem, int& fd) {
    for (int n = 1; n < 1000; ++n) {
        const std::string path = stem + (n == 1 ? std::string() : " (" + std::to_string(n) + ")") + ".TRC";
        // O_EXCL makes the test for a free name and the creation one step: an existing file is
        // never overwritten, and the loop goes on to " (2)", up to " (999)".
        fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            return path;
        }
        // Any other error, such as a full disk, would meet the next name too.
        if (errno != EEXIST) {
            return {};
        }
    }
    return {};
}

} // namespace

std::string RecoveredFolder() { return UserDataFolder() + "/Recovered"; }

std::string KeepRecording(RawDataFile& recording) {
    // The image is built in memory first, so a recording that cannot be saved leaves no file
    // behind.
    std::ostringstream image(std::ios::binary);
    if (!recording.save(image) || !image) {
        return {};
    }
    if (!CreatePrivateFolder(RecoveredFolder())) {
        return {};
    }
    int fd = -1;
    const std::string path = CreateNewFile(RecoveredFolder() + "/" + TimeStamp(), fd);
    if (path.empty()) {
        return {};
    }
    // The data is flushed to disk before the path is listed; if writing, flushing or closing
    // fails, the partial file is removed.
    const bool written = win::WriteAll(fd, image.str()) && fsync(fd) == 0;
    if (close(fd) != 0 || !written) {
        unlink(path.c_str());
        return {};
    }
    std::string list;
    {
        std::ifstream in(UnreportedList(), std::ios::binary);
        list.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The whole list is rewritten with the new path at its end; a list that does not exist yet
    // reads as empty.
    list += path + "\n";
    win::WriteFileAtomically(UnreportedList(), list, 0600);
    return path;
}

std::vector<std::string> TakeUnreportedRecoveries() {
    std::vector<std::string> files;
    std::ifstream in(UnreportedList());
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) {
            files.push_back(line);
        }
    }
    in.close();
    unlink(UnreportedList().c_str());
    return files;
}

} // namespace calyra
