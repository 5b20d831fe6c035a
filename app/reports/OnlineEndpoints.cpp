/*
 * Turns the two per-user registry texts into the URLs of the online services. Each endpoint
 * function reads its value afresh, so a changed setting takes effect at the next call, and passes
 * the text with the service's standard path to one shared check. A missing value, a wrong type and
 * a refused URL all end as the same invalid QUrl.
 */
#include "app/reports/OnlineEndpoints.h"

#include "app/reports/OnlineTransport.h"
#include "platform/win/Cp1252.h"
#include "platform/win/Registry.h"
#include "shared/RegistryPaths.h"

#include <vector>

namespace online {

const char* const kReportServerPath = "/reports/calyrareportserver.dll/soap/Ireportserver";
const char* const kUsageServerPath = "/USAGE/calyrausageserver.dll/soap/IUsageServer";
const char* const kReportServerUrlValue = "Report Server URL";
const char* const kUsageServerUrlValue = "Usage Server URL";

namespace {

// A text value under the Updates key; empty when missing or of another type.
std::string ReadUpdatesText(const char* name) {
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, UpdatesKey().c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return {};
    }
    DWORD type = 0;
    DWORD size = 0;
    std::string text;
    if (RegQueryValueEx(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ &&
        size > 0 && size < 4096) {
        // One byte more than the stored size, zero-filled: registry text need not end in a zero,
        // and the assignment below stops at the first one.
        std::vector<char> buffer(size + 1, '\0');
        if (RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) ==
            ERROR_SUCCESS) {
            text.assign(buffer.data());
        }
    }
    RegCloseKey(key);
    return text;
}

} // namespace

std::string UpdatesKey() {
    return RegistryRootKey + "\\Updates";
}

QUrl EndpointFromSetting(const std::string& setting, const char* defaultPath) {
    const QString text = QString::fromUtf8(win::Cp1252ToUtf8(setting)).trimmed();
    if (text.isEmpty()) {
        return {};
    }
    QUrl url(text, QUrl::StrictMode);
    // A URL carrying a user name, a password or a fragment counts as not configured.
    if (!IsHttpsUrl(url) || !url.userInfo().isEmpty() || url.hasFragment()) {
        return {};
    }
    if (url.path().isEmpty() || url.path() == QLatin1String("/")) {
        url.setPath(QString::fromLatin1(defaultPath));
    }
    return url;
}

QUrl ReportServerEndpoint() {
    return EndpointFromSetting(ReadUpdatesText(kReportServerUrlValue), kReportServerPath);
}

QUrl UsageServerEndpoint() {
    return EndpointFromSetting(ReadUpdatesText(kUsageServerUrlValue), kUsageServerPath);
}

} // namespace online
