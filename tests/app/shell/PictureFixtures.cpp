/*
 * Makes test pictures and picture files in memory and compares the colours read back from them.
 * Ordinary pictures are painted and encoded by Qt, while the bombs are written field by field
 * through two append helpers, big-endian for PNG and little-endian for BMP.
 */
#include "tests/app/shell/PictureFixtures.h"

#include "app/reports/OnlineCrc.h"

#include <QBuffer>
#include <QPainter>
#include <QtEndian>

#include <cstdlib>
#include <fstream>

namespace picturetest {

namespace {

void Append32(QByteArray& bytes, quint32 value) {
    char big[4];
    qToBigEndian(value, big);
    bytes.append(big, 4);
}

// Writes the low byte first: 54 in 4 bytes becomes 36 00 00 00 in hex. `size` may be at most 4,
// the width of the value.
void AppendLittle(QByteArray& bytes, quint32 value, int size) {
    for (int i = 0; i < size; ++i) {
        bytes.append(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

} // namespace

QImage TwoColours(int width, int height, const QColor& left, const QColor& right) {
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height, left);
    // The right half takes the remainder, so an odd width leaves no gap: 5 gives 2 and 3.
    painter.fillRect(width / 2, 0, width - width / 2, height, right);
    return image;
}

QByteArray PngBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// `chunk` starts with its type because a PNG checksum covers type and data but not the length, 13
// = 4 + 4 + 5. The checksums are correct, so a reader cannot turn the file down for those before
// it meets the size.
QByteArray PngBomb(quint32 width, quint32 height) {
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray chunk("IHDR");
    Append32(chunk, width);
    Append32(chunk, height);
    chunk.append(char(8)); // bit depth
    chunk.append(char(2)); // truecolour
    chunk.append(char(0));
    chunk.append(char(0));
    chunk.append(char(0));
    Append32(png, 13);
    png.append(chunk);
    Append32(png, online::Crc32(chunk));
    QByteArray end("IEND");
    Append32(png, 0);
    png.append(end);
    Append32(png, online::Crc32(end));
    return png;
}

// The pixels start at 54, after headers of 14 and 40 bytes. The header claims almost 2 GB of pixel
// data, but only 64 bytes follow.
QByteArray BmpBomb(qint32 width, qint32 height) {
    QByteArray bmp("BM");
    const quint32 pixels = 0x7FFFFFF0u;
    AppendLittle(bmp, 54 + pixels, 4);
    AppendLittle(bmp, 0, 4);
    AppendLittle(bmp, 54, 4);
    AppendLittle(bmp, 40, 4);
    AppendLittle(bmp, static_cast<quint32>(width), 4);
    AppendLittle(bmp, static_cast<quint32>(height), 4);
    AppendLittle(bmp, 1, 2);
    AppendLittle(bmp, 24, 2);
    AppendLittle(bmp, 0, 4);
    AppendLittle(bmp, pixels, 4);
    AppendLittle(bmp, 2835, 4);
    AppendLittle(bmp, 2835, 4);
    AppendLittle(bmp, 0, 4);
    AppendLittle(bmp, 0, 4);
    bmp.append(QByteArray(64, '\x55'));
    return bmp;
}

void WriteFile(const std::filesystem::path& path, const QByteArray& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.constData(), bytes.size());
}

QColor PixelAt(const QImage& image, int x, int y) {
    return QColor(image.pixel(x, y)).toRgb();
}

// Each channel is judged by itself: with tolerance 2, a red of 220 matches 222 but not 223.
bool Near(const QColor& a, const QColor& b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace picturetest
