#pragma once

// Where the online services are. The hosts are the practice's to set: the
// per-user values "Report Server URL" and "Usage Server URL" under the
// program's Updates key. A value that is a bare https: origin
// ("https://host[:port]") gets the service's standard path; a value with a
// path is used as it stands. An empty value, or one that is not an https:
// URL, means the service is not configured.

#include <QUrl>

#include <string>

namespace online {

// "Software\Halvorstead\Calyra\Updates"
std::string UpdatesKey();

// The standard paths of the two SOAP services.
extern const char* const kReportServerPath; // "/reports/calyrareportserver.dll/soap/Ireportserver"
extern const char* const kUsageServerPath;  // "/USAGE/calyrausageserver.dll/soap/IUsageServer"

// The value names.
extern const char* const kReportServerUrlValue; // "Report Server URL"
extern const char* const kUsageServerUrlValue;  // "Usage Server URL"

// The endpoint made from a setting's text (see above); invalid when the text
// is empty or not https:.
QUrl EndpointFromSetting(const std::string& setting, const char* defaultPath);

// The configured endpoints (invalid when not configured).
QUrl ReportServerEndpoint();
QUrl UsageServerEndpoint();

} // namespace online
