#pragma once

// The game's sounds and pictures, made in code and kept among the
// program's resources like any other:
//   WAVE 9000 ... 9009: 8-bit mono PCM sounds at 11025 Hz (explosions of
//     three sizes, two unused beats, the extra life, the shot, the big and
//     the small saucer, the thrust);
//   RCDATA 9010 ... 9018: JPEG pictures the rocks are textured with, three
//     rock surfaces of 512 x 512 and six playful ones of 256 x 256.
// They are registered with the program's other resources and made the
// first time they are looked up, so the program's start does not wait for
// them.

#include "platform/win/Resources.h"
#include "platform/win/WinTypes.h"

#include <cstdint>
#include <vector>

namespace game {

constexpr UINT kFirstSound = 9000;
constexpr int kSoundCount = 10;
constexpr UINT kFirstTexture = 9010;
constexpr int kTextureCount = 9;
// Textures 9010 ... 9012 are the rock surfaces, the rest the playful ones.
constexpr int kRockTextures = 3;
constexpr DWORD kSoundRate = 11025;

// The samples of sound 9000 + index (8-bit unsigned, 128 silence).
std::vector<std::uint8_t> MakeSoundSamples(int index);
// The JPEG file of texture 9010 + index.
std::vector<BYTE> MakeTextureJpeg(int index);

// Adds the sounds and pictures to `resources` (made when first looked up).
void AddGameResources(win::ResourceModule& resources);

} // namespace game
