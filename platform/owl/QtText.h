#pragma once

// Code page 1252 text at the Qt boundary.

#include "platform/win/WinGdiTypes.h"
#include "shared/Export.h"

#include <QFont>
#include <QString>

#include <string>

namespace OWL::detail {

// `count` -1: up to the terminating zero.
QString FromCp1252(const char* text, int count = -1);
QString FromCp1252(const std::string& text);
std::string ToCp1252(const QString& text);

} // namespace OWL::detail

namespace OWL {

// The Qt font that a GDI font handle stands for: its face mapped to the
// installed family, its height in pixels. The default font for a handle
// that is not a font.
CLY_EXPORT QFont QtFontOf(HFONT font);

} // namespace OWL
