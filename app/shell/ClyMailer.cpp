/*
 * Turns a message into arguments for the desktop's mail composer and hands them over, returning
 * the result of that hand-over.
 */
#include "app/shell/ClyMailer.h"

#include "app/patients/TraceMail.h"
#include "platform/win/Cp1252.h"

#include <chrono>

namespace calyra {

namespace {
// How long the hand-over waits for the composer to take the message.
constexpr std::chrono::seconds kHandOverBound(5);
} // namespace

std::vector<std::string> TClyMailer::Arguments(const std::string& path, const std::string& address,
                                               const std::string& subject,
                                               const std::string& text) {
    // The insertion below relies on this list holding at least one entry, with "--utf8" first.
    std::vector<std::string> arguments = MailComposerArguments(path, address);
    // Options go before the recipient, right after "--utf8".
    std::vector<std::string> fields;
    // An empty subject or text leaves out its option as well, so no option goes without a value.
    if (!subject.empty()) {
        fields.insert(fields.end(), {"--subject", win::Cp1252ToUtf8(subject)});
    }
    if (!text.empty()) {
        fields.insert(fields.end(), {"--body", win::Cp1252ToUtf8(text)});
    }
    arguments.insert(arguments.begin() + 1, fields.begin(), fields.end());
    return arguments;
}

int TClyMailer::SendMail(HWND, const std::string& path, const std::string& address,
                         const std::string&, const std::string& subject, const std::string& text,
                         unsigned long) const {
    // The parent window, name and flags are unused; the wait is limited to five seconds.
    return HandToMailComposer(MailComposerProgram(), Arguments(path, address, subject, text),
                              kHandOverBound);
}

} // namespace calyra
