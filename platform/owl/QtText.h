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

// File names are not code page 1252 text: the program keeps a path as the
// file system's own bytes (UTF-8), so that the name a dialog, a drop or the
// command line gave opens the same file. These convert a path at the Qt
// boundary.
CLY_EXPORT std::string FileSystemName(const QString& path);
CLY_EXPORT QString QtFileName(const std::string& path);

// Whether every character of `text` has a byte in code page 1252, the
// program's text inside; the others could only be stored as '?'.
CLY_EXPORT bool FitsCp1252(const QString& text);
// `text` without the characters that have no byte in code page 1252.
CLY_EXPORT QString WithinCp1252(const QString& text);

} // namespace OWL
