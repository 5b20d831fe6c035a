#pragma once

// Pictures the picture commands' tests feed the program: plain pictures of
// known colours, and picture bombs (a few bytes whose header promises a
// picture far larger than any bitmap the program accepts).

#include <QByteArray>
#include <QColor>
#include <QImage>

#include <filesystem>

namespace picturetest {

// A picture whose left half is `left` and right half `right`.
QImage TwoColours(int width, int height, const QColor& left, const QColor& right);

// The PNG file of `image`.
QByteArray PngBytes(const QImage& image);

// A PNG file that declares width x height pixels and holds none.
QByteArray PngBomb(quint32 width, quint32 height);
// A BMP file header that declares width x height pixels of 24 bits.
QByteArray BmpBomb(qint32 width, qint32 height);

void WriteFile(const std::filesystem::path& path, const QByteArray& bytes);

// The colour of a pixel, without alpha.
QColor PixelAt(const QImage& image, int x, int y);
// Whether two colours differ by at most `tolerance` in each channel.
bool Near(const QColor& a, const QColor& b, int tolerance = 12);

} // namespace picturetest
