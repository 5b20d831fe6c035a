#pragma once

// The one way to include FreeImage and FreeImagePlus in this project.
//
// FreeImage.h brings its own copies of the Windows bitmap types (BYTE, WORD,
// DWORD, BOOL, RGBQUAD, BITMAPINFOHEADER, ...) and TRUE/FALSE macros unless
// the Windows headers came first, which it detects by the _WINDOWS_ guard.
// Our platform/win headers define the same types with the same layout, so
// they are included first and the guard is set: FreeImage then uses ours
// and the two never clash, in whatever order other headers follow.
//
// FreeImagePlus members whose parameters name RGBQUAD (getPixelColor,
// setPixelColor, getFileBkColor, setFileBkColor) were compiled against
// FreeImage's own struct tag and cannot be linked from here; use the
// FreeImage_* C functions for those.

#include "platform/win/WinGdiTypes.h"
#include "platform/win/WinTypes.h"

#include <cstdint>

#ifndef _WINDOWS_
#define _WINDOWS_
#endif

using INT64 = std::int64_t;
using UINT64 = std::uint64_t;

#include <FreeImage.h>
#include <FreeImagePlus.h>
