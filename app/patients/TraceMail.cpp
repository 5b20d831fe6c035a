// Command 222: the current trace mailed through the desktop's mail
// composer, anonymised and entered in the sent-traces log first.

#include "app/patients/TraceMail.h"
#include "app/patients/ProcessWait.h"
#include "shared/HexDigit.h"

#include "app/shell/CALYRAApp.h"
#include "app/shell/ClyDocManager.h"
#include "app/shell/ClyMailer.h"
#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "platform/owl/Frame.h"
#include "platform/win/MessageBox.h"
#include "platform/win/TempFile.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <strings.h>
#include <memory>
#include <sstream>
#include <unistd.h>

namespace calyra {
namespace {

constexpr UINT kIdsEMailError = 1234; // "E-Mail Error"

// The composer's exit codes that say more than "failed".
constexpr int kComposerMissingFile = 2;
constexpr int kComposerMissingTool = 3;

// Whether every character may stand in a plain address, so that the
// address cannot be read as an option or carry further mailto fields.
bool IsPlainAddress(const std::string& address) {
    if (address.empty() || address.front() == '-' || address.find('@') == std::string::npos) {
        return false;
    }
    for (const char c : address) {
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                             (c >= '0' && c <= '9') || std::strchr(".!#$%'*+/=^_`{|}~@-", c);
        if (!allowed) {
            return false;
        }
    }
    return true;
}

// `text` with every %XX sequence decoded once.
std::string PercentDecoded(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int high = text[i] == '%' && i + 2 < text.size() ? HexDigitValue(text[i + 1]) : -1;
        const int low = high >= 0 ? HexDigitValue(text[i + 2]) : -1;
        if (low >= 0) {
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The composer puts the address into a mailto: address, which its reader
// decodes: the address is decoded here until decoding changes it no more,
// so that what is checked is what the reader finally sees. Empty (no
// address) when a decoded character is NUL.
std::string FullyDecoded(std::string text) {
    for (;;) {
        std::string next = PercentDecoded(text);
        if (next.find('\0') != std::string::npos) {
            return {};
        }
        if (next == text) {
            return text;
        }
        text = std::move(next);
    }
}

bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

} // namespace

std::string MailErrorText(int result) {
    switch (result) {
    case 1: return "Cancelled by user.";
    case 3: return "Logon failure.";
    case 4: return "Disk full.";
    case 5: return "Insufficient memory.";
    case 9: return "Too many file attachments.";
    case 10: return "Too many recipients.";
    case 11: return "Attachment not found.";
    case 12: return "Could not open attachment.";
    case 14:
    case 21:
    case 25: return "Unknown recipient.";
    case 18: return "Message text too large.";
    case 23: return "Network failure.";
    case 26: return "Send mail not supported.";
    default: return "An unknown error occurred.";
    }
}

std::string MailComposerProgram() {
    return QFile::encodeName(QStandardPaths::findExecutable(QStringLiteral("xdg-email"))).toStdString();
}

std::vector<std::string> MailComposerArguments(const std::string& attachment,
                                               const std::string& address) {
    std::vector<std::string> arguments{"--utf8", "--attach", attachment};
    std::string plain = address;
    if (plain.size() >= 5 && strncasecmp(plain.c_str(), "SMTP:", 5) == 0) {
        plain.erase(0, 5);
    }
    plain = FullyDecoded(plain);
    if (IsPlainAddress(plain)) {
        arguments.push_back(plain);
    }
    return arguments;
}

int HandToMailComposer(const std::string& program, const std::vector<std::string>& arguments,
                       std::chrono::milliseconds bound) {
    if (program.empty()) {
        return kMailNotSupported;
    }
    QStringList list;
    for (const std::string& argument : arguments) {
        list << QFile::decodeName(argument.c_str());
    }
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start(QFile::decodeName(program.c_str()), list);
    if (!process->waitForStarted(-1)) {
        return kMailNotSupported;
    }
    WaitForProcessEnd(*process, bound);
    if (process->state() != QProcess::NotRunning) {
        // The composer stays open with the message: it goes on by itself.
        QProcess* running = process.release();
        QObject::connect(running, &QProcess::finished, running, &QObject::deleteLater);
        return kMailSent;
    }
    if (process->exitStatus() == QProcess::CrashExit) {
        return kMailUnknownError;
    }
    switch (process->exitCode()) {
    case 0: return kMailSent;
    case kComposerMissingFile: return kMailAttachmentNotFound;
    case kComposerMissingTool: return kMailNotSupported;
    default: return kMailUnknownError;
    }
}

std::string WriteMailAttachment(const std::string& fileName, const std::string& bytes) {
    std::string name = fileName.substr(fileName.rfind('/') + 1);
    if (name.empty() || name == "." || name == "..") {
        return {};
    }
    const std::string temp = win::UserTempFolder();
    if (temp.empty()) {
        return {};
    }
    std::string folder = temp + "mail-XXXXXX";
    if (!::mkdtemp(folder.data())) {
        return {};
    }
    const std::string path = folder + "/" + name;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        ::rmdir(folder.c_str());
        return {};
    }
    const bool written = WriteAll(fd, bytes);
    if (::close(fd) != 0 || !written) {
        RemoveMailAttachment(path);
        return {};
    }
    return path;
}

void RemoveMailAttachment(const std::string& path) {
    if (path.empty()) {
        return;
    }
    ::unlink(path.c_str());
    const std::string folder = FolderOf(path);
    if (!folder.empty()) {
        ::rmdir(folder.c_str());
    }
}

} // namespace calyra

void CALYRAApp::MailTraceEnable(OWL::TCommandEnabler& enabler) {
    TDataDocument* data = CurrentTraceDocument(GetClyDocManager());
    enabler.Enable(data && data->GetData() && Database && !calyra::MailComposerProgram().empty());
}

void CALYRAApp::MailTrace() {
    using namespace calyra;
    TDataDocument* doc = CurrentTraceDocument(GetClyDocManager());
    RawDataFile* recording = doc ? doc->GetData() : nullptr;
    if (!recording) {
        return;
    }
    if (!doc->GetDocPath()) {
        AssignTraceId(doc);
    }
    if (!doc->GetDocPath()) {
        return;
    }
    // A trace leaves only once its departure is in the log.
    const int number = LogSentTrace(recording->PatientName(), recording->Description());
    if (number == 0) {
        return;
    }
    std::ostringstream image(std::ios::binary);
    const bool saved = recording->SaveAnonymised(image, number) && image.good();
    const std::string attachment = saved ? WriteMailAttachment(doc->GetDocPath(), image.str()) : std::string();
    if (attachment.empty()) {
        DeleteSentTraceLogEntry(number);
        return;
    }
    // MAPI_LOGON_UI | MAPI_DIALOG: the user sees the message before it goes.
    constexpr unsigned long kShowMessage = 9;
    const int result = TClyMailer().SendMail(FormOwner(), attachment, EMailAddress, EMailName, "", "", kShowMessage);
    if (result == kMailSent) {
        // The composer reads the file when it attaches it, after the hand-over
        // returned: the file stays until the program ends.
        MailAttachments.push_back(attachment);
        return;
    }
    DeleteSentTraceLogEntry(number);
    RemoveMailAttachment(attachment);
    ::MessageBeep(MB_ICONEXCLAMATION);
    HWND owner = GetMainWindow() ? GetMainWindow()->GetHandle() : nullptr;
    ::MessageBox(owner, MailErrorText(result).c_str(), LoadString(kIdsEMailError).c_str(),
                 MB_OK | MB_ICONEXCLAMATION);
}

void CALYRAApp::RemoveMailAttachments() {
    for (const std::string& path : MailAttachments) {
        calyra::RemoveMailAttachment(path);
    }
    MailAttachments.clear();
}
