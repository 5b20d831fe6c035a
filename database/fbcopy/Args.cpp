// The copy engine's request: the two connection texts and the flags.

#include "database/fbcopy/FBCopy.h"

#include <cstdlib>
#include <utility>

namespace fbcopy {

Args::Args(int operation_, const std::string& sourceText, const std::string& destinationText)
    : operation(operation_) {
    // Both texts share one `error`, so a later message replaces an earlier one: the destination's
    // the source's, and a missing operation's either of them.
    Parse(sourceText, source);
    Parse(destinationText, destination);
    CheckOperation();
}

Args::Args(int operation_, DatabaseInfo source_, DatabaseInfo destination_)
    : source(std::move(source_)), destination(std::move(destination_)), operation(operation_) {
    CheckOperation();
}

void Args::CheckOperation() {
    if (operation == OpNone) {
        error = "You must specify operation: D, A, C, S or X.";
    }
}

// "[user:password@][host:]database[?charset]". Without "@" the account comes
// from ISC_USER and ISC_PASSWORD. A colon at position 0 or 1 belongs to a
// drive-letter path, not to a host.
void Args::Parse(const std::string& text, DatabaseInfo& info) {
    info.host.clear();
    info.charset.clear();
    std::string rest = text;
    // With "u:p@srv:/data/a.fdb?UTF8" the account is cut off first, then "srv:" and last "?UTF8",
    // which leaves "/data/a.fdb" as the database. Each step works on what the one before left in
    // `rest`.
    const size_t at = rest.find('@');
    if (at == std::string::npos) {
        const char* user = std::getenv("ISC_USER");
        const char* password = std::getenv("ISC_PASSWORD");
        if (user == nullptr || password == nullptr) {
            error = "Missing @ in path and ISC_USER and ISC_PASSWORD not set.";
            // Returning here leaves `info` without a database, so `error` has to be looked at
            // before the result is used.
            return;
        }
        info.user = user;
        info.password = password;
    } else {
        const std::string account = rest.substr(0, at);
        rest.erase(0, at + 1);
        // The first colon divides the account, so a password may contain colons but a user name
        // may not.
        const size_t colon = account.find(':');
        if (colon == std::string::npos) {
            error = "Missing : in username:password part";
            return;
        }
        info.user = account.substr(0, colon);
        info.password = account.substr(colon + 1);
    }
    const size_t colon = rest.find(':');
    if (colon != std::string::npos && colon >= 2) {
        info.host = rest.substr(0, colon);
        rest.erase(0, colon + 1);
    }
    const size_t question = rest.find('?');
    if (question != std::string::npos) {
        info.charset = rest.substr(question + 1);
        rest.erase(question);
    }
    info.database = rest;
}

} // namespace fbcopy
