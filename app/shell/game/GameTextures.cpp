#include "app/shell/game/GameTextures.h"

#include "platform/freeimage/FreeImageHeaders.h"
#include "platform/win/Resources.h"

#include <GL/gl.h>
#include <GL/glu.h>

namespace game {

namespace {

// Textures are never bigger than this on a side.
constexpr unsigned kMaxTextureSide = 4096;

} // namespace

bool DecodeTexture(const BYTE* data, std::size_t size, TexturePixels& pixels) {
    if (!data || size == 0 || size > 0x7FFFFFFFu) {
        return false;
    }
    fipMemoryIO memory(const_cast<BYTE*>(data), static_cast<DWORD>(size));
    const FREE_IMAGE_FORMAT format = memory.getFileType();
    if (format == FIF_UNKNOWN) {
        return false;
    }
    // The header first: a picture that claims a huge size is refused
    // before its pixels are unpacked.
    fipImage header;
    if (!header.loadFromMemory(memory, FIF_LOAD_NOPIXELS) || header.getWidth() == 0 ||
        header.getHeight() == 0 || header.getWidth() > kMaxTextureSide ||
        header.getHeight() > kMaxTextureSide) {
        return false;
    }
    memory.seek(0, SEEK_SET);
    fipImage image(FIT_BITMAP, 0, 0, 0);
    if (!image.loadFromMemory(memory, 0) || !image.convertTo24Bits()) {
        return false;
    }
    pixels.Width = static_cast<int>(image.getWidth());
    pixels.Height = static_cast<int>(image.getHeight());
    pixels.Rgb.resize(static_cast<std::size_t>(pixels.Width) * static_cast<std::size_t>(pixels.Height) * 3);
    // FreeImage keeps its rows bottom-up like OpenGL, padded to whole
    // words, with each pixel's bytes in blue, green, red order on this
    // machine: copied row by row into red, green, blue.
    std::uint8_t* out = pixels.Rgb.data();
    for (int y = 0; y < pixels.Height; ++y) {
        const BYTE* row = image.getScanLine(static_cast<WORD>(y));
        for (int x = 0; x < pixels.Width; ++x) {
            const BYTE* pixel = row + 3 * x;
            *out++ = pixel[FI_RGBA_RED];
            *out++ = pixel[FI_RGBA_GREEN];
            *out++ = pixel[FI_RGBA_BLUE];
        }
    }
    return true;
}

unsigned LoadTexture(HINSTANCE module, UINT resource) {
    HRSRC found = FindResource(module, MAKEINTRESOURCE(resource), RT_RCDATA);
    HGLOBAL loaded = LoadResource(module, found);
    if (!loaded) {
        return 0;
    }
    TexturePixels pixels;
    const bool decoded =
        DecodeTexture(static_cast<const BYTE*>(LockResource(loaded)), SizeofResource(module, found), pixels);
    FreeResource(loaded);
    if (!decoded) {
        return 0;
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGB, pixels.Width, pixels.Height, GL_RGB, GL_UNSIGNED_BYTE,
                      pixels.Rgb.data());
    return name;
}

} // namespace game
