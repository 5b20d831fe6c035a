#pragma once

// Code page 1252 text at the Qt boundary.

#include <QString>

#include <string>

namespace OWL::detail {

// `count` -1: up to the terminating zero.
QString FromCp1252(const char* text, int count = -1);
QString FromCp1252(const std::string& text);
std::string ToCp1252(const QString& text);

} // namespace OWL::detail
