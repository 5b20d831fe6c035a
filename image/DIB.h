#pragma once

// DIB: one device-independent bitmap in memory, read from a bitmap (.BMP)
// file or captured from a device bitmap, drawn or converted with GDI.
//
// The bitmap is one movable global memory block (null when empty) holding
// a packed DIB: a 40-byte BITMAPINFOHEADER, the colour table (RGBQUAD
// entries) and the pixel rows, bottom-up, each padded to 4 bytes. Reading
// a file brings every bitmap file to that form (see BitmapFile.h).
//
// Failures show the library's error box and leave the DIB empty or the
// result null; drawing an empty DIB does nothing.

#include "platform/owl/Gdi.h"
#include "platform/win/GlobalMemory.h"
#include "platform/win/WinGdiTypes.h"
#include "shared/Export.h"

class CLY_EXPORT DIB {
public:
    // Reads a bitmap file.
    explicit DIB(const char* fileName);
    // Captures a device bitmap, with the palette realised while reading it.
    DIB(HBITMAP bitmap, HPALETTE palette);
    ~DIB();
    DIB(const DIB&) = delete;
    DIB& operator=(const DIB&) = delete;

    // The block, null when the DIB is empty.
    HGLOBAL GetHandle() const { return hDIB; }
    bool IsEmpty() const { return hDIB == nullptr; }

    // Width and height in pixels; 0 for an empty DIB.
    int DIBWidth() const;
    int DIBHeight() const;
    // Colour-table entries: the colours-used field, else 2, 16 or 256 for
    // 1, 4 or 8 bits per pixel, else 0; 0 for a header that is not 40 bytes.
    WORD DIBNumColors() const;
    // Colour-table bytes of the header at `header`.
    WORD PaletteSize(const char* header) const;
    // The pixel bits of the packed DIB at `header`.
    char* FindDIBBits(char* header) const;
    const char* FindDIBBits(const char* header) const;

    // A new palette (the caller deletes it) of the colour table; null when
    // empty or without a colour table.
    HPALETTE CreateDIBPalette() const;
    // A new device bitmap (the caller deletes it) for the screen; null when empty.
    HBITMAP DIBToBitmap(HPALETTE palette) const;

    // Draws the source rectangle of the DIB into the destination rectangle:
    // set directly when both have the same size, stretched otherwise.
    void DIBPaint(HDC dc, const RECT* dest, const RECT* src, HPALETTE palette) const;
    // Converts to a device bitmap and copies it unstretched to the
    // destination from the source rectangle's top-left corner.
    void DIBCopy(HDC dc, const RECT* dest, const RECT* src, HPALETTE palette) const;
    // Draws a device bitmap: copied when both rectangles have the same
    // size, stretched otherwise.
    void DDBPaint(HDC dc, const RECT* dest, HBITMAP bitmap, const RECT* src,
                  HPALETTE palette) const;
    // Draws through a device bitmap compatible with the DC.
    void SetDIBitsPaint(HDC dc, const RECT* dest, const RECT* src, HPALETTE palette) const;

private:
    void ReadFile(const char* fileName);
    void Capture(HBITMAP bitmap, HPALETTE palette);

    HGLOBAL hDIB = nullptr;
};
