#pragma once

// The pictures the game's rocks are textured with: JPEG resources of the
// program (RCDATA), decoded with FreeImage and uploaded as mipmapped
// OpenGL textures.

#include "platform/win/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace game {

// A decoded picture: red, green, blue bytes per pixel, rows from the
// bottom up (as OpenGL takes texture rows), no padding.
struct TexturePixels {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Rgb;
};

// Decodes a picture file held in memory. False when it is no picture
// FreeImage can read, or one larger than a texture may be.
bool DecodeTexture(const BYTE* data, std::size_t size, TexturePixels& pixels);

// The texture of RCDATA resource `resource` of `module`; 0 when it cannot
// be loaded (the rock is then drawn untextured). The context must be
// current.
unsigned LoadTexture(HINSTANCE module, UINT resource);

} // namespace game
