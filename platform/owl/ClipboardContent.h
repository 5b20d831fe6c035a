#pragma once

// What the clipboard holds, read from its formats as another program put
// them there: a picture (decoded, or encoded as PNG, BMP, JPEG, ...) and
// plain text. The clipboard functions (Clipboard.h) read through these and
// nothing else; they take the formats' bytes only, so any bytes can be read
// through them.

#include <QImage>
#include <QMimeData>

#include <string>

namespace OWL::detail {

// Whether a format of `mime` may give a picture.
bool HasPicture(const QMimeData& mime);

// The picture of `mime`: the first encoded format ("image/...") that a
// reader takes, else a picture held decoded. One past the bitmap limits
// (DibLimits.h) is refused, an encoded one by the size its header declares
// before any pixel is decoded (a small file that promises gigapixels).
// Null when there is none.
QImage ClipboardPicture(const QMimeData& mime);

// The plain text of `mime` in code page 1252, read as the Qt clipboard
// reads "text/plain" (UTF-8; a byte that is not becomes '?'); empty when
// there is none. Characters outside code page 1252 become '?'.
std::string ClipboardText(const QMimeData& mime);

} // namespace OWL::detail
