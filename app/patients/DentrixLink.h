#pragma once

// Setting up the practice software's link to the query server. It runs
// only when the user asks for it, never at start-up, and asks for no
// rights beyond the user's own: the practice software is found through its
// machine-wide key, read only, and what its link needs is written to the
// program's per-user settings. The link library itself comes with the
// practice software's own installer; this program never runs it.

#include <string>

namespace calyra {

enum class TDentrixLinkResult : int {
    NotInstalled,  // no practice software, or without its link registration program
    AlreadyLinked, // the link library is in the practice software's folder
    Written,       // the link's settings were written
    Failed,        // they could not be written
};

// The practice software's folder as its machine-wide key stores it
// ("ExePath" under "Software\Dentrix Dental Systems, Inc.\Dentrix\General",
// else under "Software\Wow6432Node\..."); empty when there is none.
std::string DentrixFolder();

// When the practice software is installed with its link registration
// program ("dtxlinkregkey.exe") and the link library ("Halvorstead.dll")
// is not in its folder yet, writes "Socket" under the program key's
// "\Query" (per user): the path of the query server's socket, where the
// link reaches the program. Whether commands are allowed stays the user's
// own setting ("AllowControl"), untouched.
TDentrixLinkResult InstallDentrixLink();

// Whether the set-up has something to do: the practice software is
// installed with its link registration program, its link library is not in
// place, and "Socket" does not name this program's query socket yet.
bool DentrixLinkWanted();

} // namespace calyra
