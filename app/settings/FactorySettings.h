#pragma once

// The factory settings files installed beside the program ("CALYRA.INI",
// "CALYRAZQV.INI"): the settings a first start and "restore defaults"
// copy into the user's store.

#include <string>

namespace calyra {

// "" when `path` is a readable settings file or does not exist; otherwise
// the message that tells the user, naming the file (and the first damaged
// line), that the program goes on with the built-in defaults. A damaged
// line is one that is neither empty, a ";" comment, a "[section]" header
// nor a "key=value" pair with a key; a NUL byte damages its line too.
std::string CheckFactoryFile(const std::string& path);

} // namespace calyra
