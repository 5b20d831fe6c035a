#pragma once

// The account of the maker's usage service (direct upload of traces and
// the usage report). The user enters it in the e-mail settings; it is kept
// in a file readable by the user alone in the user's configuration folder,
// never in the settings store, and never written to a log.

#include <string>

namespace calyra {

struct TUsageAccount {
    std::string Name;     // the account name (cp1252)
    std::string Password; // the account's password (cp1252); never shown or logged

    bool IsSetUp() const { return !Name.empty() && !Password.empty(); }
};

// The account file's content: the name and the password, each on a line of
// its own, in UTF-8. Parse is false (and the account empty) for anything
// else; Format is empty for an account that cannot be kept (no name or no
// password, or a line break in either).
bool ParseUsageAccount(const std::string& bytes, TUsageAccount& account);
std::string FormatUsageAccount(const TUsageAccount& account);

// The file that keeps the account: "usage-account" beside the user's
// settings store.
std::string UsageAccountFile();

// The stored account; an empty one when there is none, when the file is not
// a regular file of this user's with no access for others, or when it is
// damaged.
TUsageAccount ReadUsageAccount();

// Stores `account` (mode 0600, replaced atomically); an account without a
// name removes the file. False when it could not be stored (an account
// with a line break in its name or password is refused).
bool WriteUsageAccount(const TUsageAccount& account);

} // namespace calyra
