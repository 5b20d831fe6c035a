#pragma once

// The online services' texts cross between Qt (Unicode) and the program's
// own text (code page 1252) here, once, for the transport's messages and
// the servers' answers alike.

#include <QString>

#include <string>

namespace online {

QString FromProgramText(const std::string& text);
std::string ToProgramText(const QString& text);

} // namespace online
