#include "platform/owl/ClipboardContent.h"

#include "platform/owl/QtText.h"

#include "platform/win/DibLimits.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QString>

#include <cstdint>

namespace OWL::detail {
namespace {

// Whether a picture of `size` fits the bitmap limits at 32 bits per pixel,
// the form it takes on its way to a DIB.
bool FitsBitmapLimits(const QSize& size) {
    return size.width() > 0 && size.height() > 0 &&
           DibRowBytes64(size.width(), 32) * static_cast<std::uint64_t>(size.height()) <= kMaxDibBytes;
}

// An encoded picture format ("image/png", "image/bmp", ...).
bool IsPictureFormat(const QString& format) {
    return format.startsWith(QLatin1String("image/"));
}

} // namespace

bool HasPicture(const QMimeData& mime) {
    if (mime.hasImage()) {
        return true;
    }
    for (const QString& format : mime.formats()) {
        if (IsPictureFormat(format)) {
            return true;
        }
    }
    return false;
}

QImage ClipboardPicture(const QMimeData& mime) {
    for (const QString& format : mime.formats()) {
        if (!IsPictureFormat(format)) {
            continue;
        }
        QByteArray bytes = mime.data(format);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        if (!reader.canRead()) {
            continue;
        }
        if (!FitsBitmapLimits(reader.size())) {
            return {};
        }
        QImage image;
        if (reader.read(&image)) {
            // A reader whose picture is larger than its header said is
            // held to the limits all the same.
            return FitsBitmapLimits(image.size()) ? image : QImage();
        }
    }
    if (mime.hasImage()) {
        const QImage image = qvariant_cast<QImage>(mime.imageData());
        return FitsBitmapLimits(image.size()) ? image : QImage();
    }
    return {};
}

std::string ClipboardText(const QMimeData& mime) {
    const QString plain = QStringLiteral("text/plain");
    if (!mime.hasFormat(plain)) {
        return {};
    }
    return ToCp1252(QString::fromUtf8(mime.data(plain)));
}

} // namespace OWL::detail
