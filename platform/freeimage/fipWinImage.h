#pragma once

// fipWinImage: a FreeImagePlus image that meets the window layer. On top of
// fipImage (load, save, validity, size, sub-image cut, conversions) it
// copies itself to and from a packed DIB in a global memory block (the
// clipboard's CF_DIB form), puts itself on the clipboard, and draws itself
// stretched into a rectangle of a device context.
//
// Images that are not plain bitmaps (16-bit-per-channel, float or integer
// images, 16-bit pixels) are converted to a 24-bit or 8-bit bitmap for
// these operations; the image itself is left as it is.

#include "platform/freeimage/FreeImageHeaders.h"
#include "platform/win/GlobalMemory.h"
#include "platform/win/WinGdiTypes.h"
#include "platform/win/WinTypes.h"
#include "shared/Export.h"

class CLY_EXPORT fipWinImage : public fipImage {
public:
    explicit fipWinImage(FREE_IMAGE_TYPE imageType = FIT_BITMAP, unsigned width = 0,
                         unsigned height = 0, unsigned bpp = 0);
    ~fipWinImage() override;
    fipWinImage(const fipWinImage&) = delete;
    fipWinImage& operator=(const fipWinImage&) = delete;

    // The image as a packed DIB (40-byte header, colour table, bottom-up
    // rows) in a new movable global block owned by the caller; null when
    // the image is invalid or the memory is not available.
    HANDLE copyToHandle() const;

    // Replaces the image by the packed DIB in the global block `hMem`
    // (which stays the caller's). Accepts 1, 4, 8, 16, 24 and 32 bits per
    // pixel, uncompressed or with bit fields, bottom-up or top-down; FALSE,
    // with the image unchanged, for anything else or for a block whose
    // header, colour table or rows do not fit in it.
    BOOL copyFromHandle(HANDLE hMem);

    // Empties the clipboard for `hWndNewOwner` and puts the image on it as
    // CF_DIB. FALSE when the image is invalid or the clipboard refuses.
    BOOL copyToClipboard(HWND hWndNewOwner) const;

    // Draws the whole image stretched into `rcDest` of the device.
    void draw(HDC hDC, RECT& rcDest) const;

    // Replaces the image by a copy of the device bitmap `hbmp` (1, 4, 8,
    // 24 or 32 bits per pixel kept; 16-bit bitmaps become 24-bit). FALSE,
    // with the image unchanged, for a null or unknown bitmap or one that
    // cannot be read.
    BOOL copyFromBitmap(HBITMAP hbmp);

    // Replaces the image by the picture of `hWndSelectedWindow` as it
    // shows, its child windows included, at its window size (32 bits per
    // pixel). Windows are rendered rather than read off the screen, so the
    // application's window (`hWndApplicationWindow`) needs no hiding or
    // raising. FALSE, with the image unchanged, for an unknown or empty
    // window.
    BOOL captureWindow(HWND hWndApplicationWindow, HWND hWndSelectedWindow);
};
