#pragma once

// TClyMailer: sends one file by mail through the desktop's mail composer
// (the same hand-over the trace mail uses): the composer opens a new
// message with the file attached, the recipient, the subject and the note
// filled in, and the user sends it from there.

#include "platform/win/WinTypes.h"

#include <string>
#include <vector>

namespace calyra {

class TClyMailer {
public:
    // 0 when the composer took the message, else the number of the mail
    // error table (MailErrorText). The recipient's address goes in only
    // when it is a plain address (with or without "SMTP:"); the name and
    // the flags have no counterpart in the composer (it always shows the
    // message to the user).
    int SendMail(HWND parent, const std::string& path, const std::string& address,
                 const std::string& name, const std::string& subject, const std::string& text,
                 unsigned long flags) const;

    // The composer's arguments for such a message.
    static std::vector<std::string> Arguments(const std::string& path, const std::string& address,
                                              const std::string& subject, const std::string& text);
};

} // namespace calyra
