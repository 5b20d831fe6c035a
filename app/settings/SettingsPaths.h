#pragma once

// Where the program's settings and files live on this machine: the
// installation's folder, whether the installation runs the ZQV protocol,
// the user's data folder, and the day numbers the settings store dates in.

#include "platform/win/Registry.h"

#include <string>

namespace calyra {

// The installation's folder: the "Path" value of the program's App Paths
// key under HKEY_LOCAL_MACHINE, else the folder of the running executable
// (never the current directory, which is arbitrary here). One trailing
// separator is removed.
// A string value (`name`, or the key's default value when null) of
// `subKey` under `root`, at most 260 characters; empty when it is missing
// or no text.
std::string RegistryString(HKEY root, const std::string& subKey, const char* name);

std::string FindProgramFolder();

// The folder of the running executable, with a trailing separator; empty
// when it cannot be found.
std::string ExecutableFolder();

// True when the installation runs the ZQV protocol: the REG_DWORD value
// "ZQVMode" of the program key under HKEY_LOCAL_MACHINE is not zero. It is
// fixed by whoever installs the program, like the installation's folder.
bool ZQVInstallation();

// The user's data folder: $XDG_DATA_HOME/calyra, or ~/.local/share/calyra
// when XDG_DATA_HOME is unset or not an absolute path.
std::string UserDataFolder();

// Creates `folder` and any missing parent, each new one private to the
// user (0700). True when the folder exists afterwards.
bool CreatePrivateFolder(const std::string& folder);

// Today's local date as a whole day number counted from 30 December 1899,
// the form dates are stored in.
int TodayDayNumber();

} // namespace calyra
