// The clipboard's formats under libFuzzer, as another program may put them
// there: the input is a list of formats, each a MIME type up to the first
// line end and its bytes after it, the formats separated by the four bytes
// "\0FMT". The window layer's readers take the picture (every encoded
// "image/..." format in turn, then one held decoded) and the plain text.
// Any bytes give a picture within the bitmap limits or none, and a text in
// code page 1252 or none; never a crash, a hang or a picture bomb.

#include "platform/owl/ClipboardContent.h"
#include "platform/win/DibLimits.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // The picture readers may need the application's font and image
    // plugins, as in the program.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QMimeData mime;
    bool hasPlainText = false;
    qsizetype start = 0;
    while (start <= input.size()) {
        qsizetype end = input.indexOf(QByteArray("\0FMT", 4), start);
        if (end < 0) {
            end = input.size();
        }
        const QByteArray entry = input.mid(start, end - start);
        const qsizetype lineEnd = entry.indexOf('\n');
        if (lineEnd > 0) {
            const QString format = QString::fromLatin1(entry.left(lineEnd));
            mime.setData(format, entry.mid(lineEnd + 1));
            hasPlainText = hasPlainText || format == QLatin1String("text/plain");
        }
        start = end + 4;
    }
    const QImage picture = OWL::detail::ClipboardPicture(mime);
    if (!picture.isNull()) {
        const std::uint64_t bytes = DibRowBytes64(picture.width(), 32) * static_cast<std::uint64_t>(picture.height());
        if (!OWL::detail::HasPicture(mime) || bytes > kMaxDibBytes) {
            std::abort();
        }
    }
    const std::string text = OWL::detail::ClipboardText(mime);
    if (!hasPlainText && !text.empty()) {
        std::abort();
    }
    return 0;
}
