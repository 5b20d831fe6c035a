#pragma once

// Handing a trace to the desktop's mail composer: the attachment written
// to a private temporary file, the composer (xdg-email) started with an
// argument list, and its outcome in the numbering of the mail error table.

#include <chrono>
#include <string>
#include <vector>

namespace calyra {

// Outcomes of a hand-over, numbered as the mail error table numbers them.
constexpr int kMailSent = 0;
constexpr int kMailAttachmentNotFound = 11;
constexpr int kMailNotSupported = 26;
constexpr int kMailUnknownError = 2;

// The box text of a hand-over that did not succeed (by the numbering above
// and the rest of the mail error table); "An unknown error occurred." for
// any other number.
std::string MailErrorText(int result);

// The mail composer found on PATH ("xdg-email"), or empty when there is none.
std::string MailComposerProgram();

// The composer's arguments: the attachment, then the recipient's address
// (without a leading "SMTP:", percent-encoded characters decoded until none
// is left) when it is a plain address; anything else is left out, so the
// user fills in the recipient.
std::vector<std::string> MailComposerArguments(const std::string& attachment,
                                               const std::string& address);

// Starts `program` with `arguments` (no shell) and waits at most `bound`
// for it, keeping the windows painted but the user's input back. A composer
// still running then has its window open, which counts as handed over.
int HandToMailComposer(const std::string& program, const std::vector<std::string>& arguments,
                       std::chrono::milliseconds bound);

// Writes `bytes` as `fileName` (its part after the last '/') in a folder of
// its own inside the user's private temporary folder, readable by the user
// alone. Returns the file's path, or empty when it could not be written
// (nothing is left behind then).
std::string WriteMailAttachment(const std::string& fileName, const std::string& bytes);

// Removes an attachment written by WriteMailAttachment and its folder.
void RemoveMailAttachment(const std::string& path);

} // namespace calyra
