/*
 * Answers lookups by number from resource tables that the callback given to the constructor can
 * fill. Strings come from those tables, while bitmaps and menus go through free functions taking
 * the module's handle, so code holding only an HINSTANCE can load them too. LoadBitmap also turns
 * a packed DIB (header, colour table, pixels) into a GDI bitmap.
 */
#include "platform/owl/Module.h"

#include "platform/owl/Gdi.h"
#include "platform/owl/Menu.h"

#include <cstring>

namespace OWL {

TModule::TModule(const char* name, const TFiller& fill) : Resources(name ? name : "") {
    if (fill) {
        fill(Resources);
    }
}

TModule::~TModule() = default;

const char* TModule::GetName() const { return Resources.Name().c_str(); }

int TModule::LoadString(UINT id, char* buffer, int size) const {
    return ::LoadString(GetHandle(), id, buffer, size);
}

// A missing string and one stored empty both give an empty result; HasString tells them apart.
std::string TModule::LoadString(UINT id) const { return Resources.FindString(id).value_or(std::string()); }

bool TModule::HasString(UINT id) const { return Resources.FindString(id).has_value(); }

HBITMAP TModule::LoadBitmap(TResId id) const { return ::LoadBitmap(GetHandle(), static_cast<UINT>(id.GetInt())); }

HMENU TModule::LoadMenu(TResId id) const { return ::LoadMenu(GetHandle(), static_cast<UINT>(id.GetInt())); }

} // namespace OWL

HBITMAP LoadBitmap(HINSTANCE module, UINT id) {
    if (!module) {
        return nullptr;
    }
    const auto* dib = win::ResourceModule::FromHandle(module)->FindBitmap(id);
    if (!dib || dib->size() < sizeof(BITMAPINFOHEADER)) {
        return nullptr;
    }
    const auto* info = reinterpret_cast<const BITMAPINFO*>(dib->data());
    BITMAPINFOHEADER header;
    std::memcpy(&header, dib->data(), sizeof header);
    std::size_t table = 0;
    // A zero biClrUsed means a full table: 4 bits give 16 entries of 4 bytes, so after a 40-byte
    // header the pixels start at 104.
    if (header.biBitCount <= 8) {
        table = static_cast<std::size_t>(header.biClrUsed ? header.biClrUsed : (1u << header.biBitCount)) * 4;
    }
    // Three DWORD colour masks follow a plain header; larger headers already count them in biSize.
    if (header.biCompression == BI_BITFIELDS && header.biSize == sizeof(BITMAPINFOHEADER)) {
        table += 12;
    }
    const BYTE* bits = dib->data() + header.biSize + table;
    HDC screen = ::GetDC(nullptr);
    HBITMAP bitmap = nullptr;
    if (header.biBitCount == 1) {
        // A monochrome bitmap resource loads as a monochrome bitmap (masks).
        const int height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
        // CreateBitmap gets the positive height; info keeps the sign, which tells SetDIBits the
        // row order.
        bitmap = ::CreateBitmap(header.biWidth, height, 1, 1, nullptr);
        if (bitmap && ::SetDIBits(screen, bitmap, 0, static_cast<UINT>(height), bits, info, DIB_RGB_COLORS) == 0) {
            ::DeleteObject(bitmap);
            bitmap = nullptr;
        }
    } else {
        bitmap = ::CreateDIBitmap(screen, &header, CBM_INIT, bits, info, DIB_RGB_COLORS);
    }
    ::ReleaseDC(nullptr, screen);
    return bitmap;
}
