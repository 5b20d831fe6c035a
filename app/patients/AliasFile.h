#pragma once

// Reading and writing a Firebird alias file by its path: one alias a line,
// "name = path"; lines that start with "#" and lines without "=" or without
// a name or path hold no alias. FirebirdServer.h finds the file.

#include <string>
#include <vector>

namespace calyra {

// Appends the aliases of `file` in file order (a name of at most 255 and a
// path of at most 260 bytes, blanks around them dropped); reading stops
// after a line longer than 515 bytes. A missing file adds nothing.
void ReadAliasFile(const std::string& file, std::vector<std::string>& names, std::vector<std::string>& paths);

// Replaces `file` by the aliases with a non-empty name, atomically. False,
// with the file unchanged, when it cannot be written or when a name or path
// would not read back as written (a line break, a name with "=" or
// starting with "#", blanks around it, too long).
bool WriteAliasFile(const std::vector<std::string>& names, const std::vector<std::string>& paths,
                    const std::string& file);

// True when an alias of this name and path reads back from the file as
// written.
bool AliasReadsBack(const std::string& name, const std::string& path);

} // namespace calyra
