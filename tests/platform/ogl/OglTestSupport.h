#pragma once

// Helpers of the OpenGL layer's tests: pixels of bitmaps and frames, and
// pictures left for a person to look at.

#include "platform/ogl/RenderContext.h"
#include "platform/owl/DC.h"
#include "platform/owl/Gdi.h"
#include "platform/owl/GdiObjects.h"

#include <QImage>
#include <QPoint>

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace ogltest {

// A colour as 0x00RRGGBB.
constexpr std::uint32_t Rgb(int r, int g, int b) {
    return static_cast<std::uint32_t>((r << 16) | (g << 8) | b);
}

// The picture of a 32-bit bitmap, top row first.
inline QImage ImageOf(HBITMAP bitmap) {
    BITMAP info{};
    ::GetObject(bitmap, sizeof(info), &info);
    QImage image(info.bmWidth, info.bmHeight, QImage::Format_RGB32);
    BITMAPINFO request{};
    request.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    request.bmiHeader.biWidth = info.bmWidth;
    request.bmiHeader.biHeight = info.bmHeight;
    request.bmiHeader.biPlanes = 1;
    request.bmiHeader.biBitCount = 32;
    request.bmiHeader.biCompression = BI_RGB;
    std::vector<std::uint32_t> rows(static_cast<std::size_t>(info.bmWidth) * info.bmHeight);
    OWL::TScreenDC screen;
    ::GetDIBits(screen, bitmap, 0, static_cast<UINT>(info.bmHeight), rows.data(), &request,
                DIB_RGB_COLORS);
    for (int y = 0; y < info.bmHeight; ++y) {
        const std::uint32_t* row =
            rows.data() + static_cast<std::size_t>(info.bmHeight - 1 - y) * info.bmWidth;
        for (int x = 0; x < info.bmWidth; ++x) {
            image.setPixel(x, y, row[x] | 0xFF000000u);
        }
    }
    return image;
}

// The last frame of a rendering context.
inline QImage ImageOf(const ogl::RenderContext& context) {
    QImage image(context.Width(), context.Height(), QImage::Format_RGB32);
    for (int y = 0; y < context.Height(); ++y) {
        for (int x = 0; x < context.Width(); ++x) {
            image.setPixel(x, y, context.PixelAt(x, y) | 0xFF000000u);
        }
    }
    return image;
}

inline std::uint32_t At(const QImage& image, int x, int y) {
    return image.pixel(x, y) & 0xFFFFFFu;
}

// Whether a colour is within `tolerance` of `expected` in every channel.
inline bool Near(std::uint32_t colour, std::uint32_t expected, int tolerance = 8) {
    for (int shift = 0; shift <= 16; shift += 8) {
        const int a = static_cast<int>((colour >> shift) & 0xFF);
        const int b = static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(a - b) > tolerance) {
            return false;
        }
    }
    return true;
}

// Counts the pixels of a rectangle that are near `colour`.
inline int Count(const QImage& image, std::uint32_t colour, int x0, int y0, int x1, int y1,
                 int tolerance = 8) {
    int n = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            n += Near(At(image, x, y), colour, tolerance) ? 1 : 0;
        }
    }
    return n;
}

// Where the point (x, y, z) shows in the last frame of the current
// rendering context, top row 0.
inline QPoint ProjectedPoint(double x, double y, double z) {
    GLdouble model[16];
    GLdouble projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLdouble wx = 0;
    GLdouble wy = 0;
    GLdouble wz = 0;
    gluProject(x, y, z, model, projection, viewport, &wx, &wy, &wz);
    return QPoint(static_cast<int>(std::lround(wx)),
                  viewport[3] - 1 - static_cast<int>(std::lround(wy)));
}

// A window view's picture as a person sees it, after a repaint.
template <class View>
QImage RepaintedImage(View& view) {
    view.Invalidate(false);
    view.UpdateWindow();
    return view.GetBackBuffer()->convertToFormat(QImage::Format_RGB32);
}

// test-output/3d/ (created), where pictures and printouts are kept.
inline std::filesystem::path OutputFolder() {
    const char* dir = std::getenv("CALYRA_TEST_OUTPUT");
    std::filesystem::path path =
        (dir && *dir ? std::filesystem::path(dir) : std::filesystem::temp_directory_path()) / "3d";
    std::filesystem::create_directories(path);
    return path;
}

// Saves a picture under test-output/3d/ for a person to look at.
inline void Keep(const QImage& image, const std::string& name) {
    image.save(QString::fromStdString((OutputFolder() / name).string()));
}

} // namespace ogltest
