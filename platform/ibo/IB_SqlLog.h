#pragma once

// The SQL log of a data-aware form: the statements its connection and
// queries run, one item each, written to a file when the log goes.
//
// The log holds patient data's neighbourhood, so it is kept private: the
// file lives in the user's own data folder (made with mode 0700 when it is
// missing), is created with mode 0600 and replaced whole. Parameter values
// never reach it (queries bind their values; quoted texts written into a
// statement are masked as '?'), and neither do the user name or password of
// the connection.

#include "shared/Export.h"

#include <string>

namespace IBO {

class CLY_EXPORT TIB_SqlLog {
public:
    // `fileName` is the file's name in the log folder ("patsel.txt");
    // `title` the log's first line ("Patient Select").
    TIB_SqlLog(std::string fileName, const std::string& title);
    // Writes the log (Write); a failure is not reported here.
    ~TIB_SqlLog();
    TIB_SqlLog(const TIB_SqlLog&) = delete;
    TIB_SqlLog& operator=(const TIB_SqlLog&) = delete;

    // Appends one item: the text with its quoted texts masked, then the
    // item's end line.
    void Add(const std::string& item);
    const std::string& Text() const { return text_; }

    // Writes the whole log to Path() (mode 0600, replacing an older file).
    // Returns 0, or the errno of the step that failed.
    int Write() const;
    // The file: FolderPath() + the file name.
    std::string Path() const;

    // The user's private data folder of the program (Qt's AppDataLocation),
    // with a trailing '/'; empty when it cannot be made private.
    static std::string FolderPath();
    // `sql` with every quoted text ('...') replaced by '?'.
    static std::string MaskLiterals(const std::string& sql);

private:
    std::string fileName_;
    std::string text_;
};

} // namespace IBO
