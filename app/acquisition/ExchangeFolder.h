#pragma once

// The folder through which a patient moves between this program and an
// occlusion program. The other program names the folder, so everything
// done in it stays in it: the folder is opened once, by its canonical path,
// and every file is then made or read through that open folder, by a plain
// name, never through a symbolic link; new files never replace old ones.
// Qt-free.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class RawDataFile;

namespace calyra {

class TExchangeFolder {
public:
    // The folder `path` (a file-system name) when it is an existing folder
    // that can be entered; nothing otherwise.
    static std::optional<TExchangeFolder> Open(const std::string& path);

    TExchangeFolder(TExchangeFolder&& other) noexcept;
    TExchangeFolder& operator=(TExchangeFolder&& other) noexcept;
    TExchangeFolder(const TExchangeFolder&) = delete;
    TExchangeFolder& operator=(const TExchangeFolder&) = delete;
    ~TExchangeFolder();

    // The canonical path, without a trailing separator (except for "/").
    const std::string& Path() const { return Canonical; }

    // The name under which a file (or anything else) named `name` without
    // regard to ASCII case exists in the folder; empty when none does.
    std::string FindNoCase(std::string_view name) const;
    // Makes the new file `name` (a plain name) holding `bytes`, readable by
    // the user only. False, with nothing left behind, when the name is not
    // plain, something of that name exists already, or the write fails.
    bool CreateFile(const std::string& name, std::string_view bytes) const;
    // The bytes of the regular file `name` (not a link); nothing when it is
    // not one or holds more than `maxBytes`.
    std::optional<std::string> ReadFile(const std::string& name, std::size_t maxBytes) const;
    // The whole recording in the regular file `name` (not a link); null
    // unless it holds a complete one.
    std::unique_ptr<RawDataFile> ReadRecording(const std::string& name) const;
    // The names of the regular files (not links, not hidden) whose extension
    // is ".TRC" in any case, sorted by name.
    std::vector<std::string> TraceFiles() const;

private:
    TExchangeFolder(int fd, std::string canonical);
    // A descriptor of the regular file `name`, opened for reading without
    // following a link or blocking; -1 when it is not one.
    int OpenRegular(const std::string& name) const;

    int Fd = -1;
    std::string Canonical;
};

// The file name under which a trace of the identifier `traceId` (program
// text) is written: the identifier with ".TRC" appended when it holds no
// ".TRC", as a file-system name; separators, control characters and a
// leading dot become '_', so the name always stays in its folder.
std::string ExportFileName(const std::string& traceId);
// The trace identifier (program text) of the file-system name `fileName`;
// nothing when the name is not one this program could have written (not
// valid UTF-8, characters outside the program's code page, control
// characters) or longer than `maxLength` characters.
std::optional<std::string> TraceIdOfFile(const std::string& fileName, std::size_t maxLength);

} // namespace calyra
