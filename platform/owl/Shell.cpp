/*
 * Checks a verb and its target, then passes an accepted web address or folder to QDesktopServices
 * as a URL. The outcome is returned as a number in a handle; the owner, parameters, directory and
 * show command are ignored.
 */
#include "platform/owl/Shell.h"

#include "platform/win/Cp1252.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <cstring>

namespace {

// The handle carries a plain number and must not be dereferenced; win::ShellResult turns it back.
HINSTANCE Result(int code) {
    return reinterpret_cast<HINSTANCE>(static_cast<std::intptr_t>(code));
}

// A web address the browser may open: http or https with a host.
bool IsWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == "http" || scheme == "https") && !url.host().isEmpty();
}

} // namespace

HINSTANCE ShellExecute(HWND, const char* verb, const char* file, const char*, const char*, int) {
    if (!verb || !file || !*file) {
        return Result(SE_ERR_FNF);
    }
    const QString text = QString::fromStdString(win::Cp1252ToUtf8(file));
    if (std::strcmp(verb, "open") == 0) {
        // Strict parsing rejects a malformed address instead of letting Qt repair it.
        const QUrl url(text, QUrl::StrictMode);
        if (!IsWebAddress(url)) {
            return Result(SE_ERR_ACCESSDENIED);
        }
        // 42 has no meaning beyond being above 32, the mark of success.
        return Result(QDesktopServices::openUrl(url) ? 42 : SE_ERR_NOASSOC);
    }
    if (std::strcmp(verb, "explore") == 0) {
        const QFileInfo folder(text);
        if (!folder.isDir()) {
            return Result(SE_ERR_FNF);
        }
        const QUrl url = QUrl::fromLocalFile(QDir::cleanPath(folder.absoluteFilePath()));
        return Result(QDesktopServices::openUrl(url) ? 42 : SE_ERR_NOASSOC);
    }
    return Result(SE_ERR_ACCESSDENIED);
}
