// FreeImage's functions, each defined here as a forwarder to the function
// of the same name in the image library (ImageLibrary.h), which the first
// call loads. They are every function FreeImagePlus binds and every one
// the project calls; FreeImagePlus finds them here when the program is
// loaded, as it would find the library's own.
//
// The library's own calls of its exported functions come here too, once
// it is loaded, and go straight back to it. An entry's address is kept in
// a constant-initialised atomic of its forwarder, so the first call takes
// no lock and no guard that a call made by the library while it starts
// could wait on.

#include "platform/freeimage/FreeImageHeaders.h"
#include "platform/freeimage/ImageLibrary.h"

#include <atomic>

namespace {

// Returns the library function's address held in `entry`, asking ImageLibraryEntry for it on a
// forwarder's first call. There is no lock here, so two threads may both find `entry` null and
// both look the name up. They get the same function's address, and storing it twice changes
// nothing. `Function` cannot be deduced from the arguments, so the caller names it, and `name`
// must be the function that type describes: a wrong pair compiles and then calls one function with
// another's signature.
template <class Function> Function Resolved(std::atomic<void*>& entry, const char* name) {
    // This load is what a call costs once the address is known, besides the indirect call itself.
    // Acquire order pairs with the release store below: a thread that reads a non-null address
    // here also sees the memory writes the storing thread made before it, among them those made
    // while the library was loaded and set up on that thread. With relaxed order a second thread
    // could jump into the library without that guarantee.
    void* function = entry.load(std::memory_order_acquire);
    // Null is the one mark for "not looked up yet", so it must not be stored as a result.
    // ImageLibraryEntry keeps to that by throwing when the library or the function is missing,
    // where a plain symbol lookup would give null. For the same reason the call at the end of this
    // function needs no null test.
    if (!function) {
        // This may load the whole library, so the first call of a forwarder can take far longer
        // than later ones, and it can throw EImageLibraryError. The exception leaves through the
        // forwarder to whoever called the FreeImage function, even one whose own result could
        // report failure, such as a BOOL or a null bitmap. A caller that wants the reason as text
        // can ask ImageLibraryError() before its first FreeImage call.
        function = freeimage::ImageLibraryEntry(name);
        // Reached when the lookup succeeded. After an exception `entry` is still null, so the next
        // call of the same forwarder asks again instead of keeping the failure. The store comes
        // after the lookup has returned, so a call that comes back into this forwarder during
        // loading finds null and does its own lookup; it does not wait for this one to finish.
        // Release order publishes what was written before it to the threads that load the address
        // above.
        entry.store(function, std::memory_order_release);
    }
    // The address travels as void* because that is how the loader gives it, and one atomic type
    // then serves every signature. Turning an object pointer into a function pointer is
    // conditionally supported in C++; platforms with POSIX dynamic loading provide it. Nothing
    // checks the type at run time, since the lookup goes by name alone: the signature comes from
    // the FreeImage header this file is compiled with, so that header and the loaded library must
    // agree on it.
    return reinterpret_cast<Function>(function);
}

} // namespace

// Defines one forwarder. For example, (unsigned, FreeImage_GetWidth, (FIBITMAP * dib), (dib))
// becomes a function FreeImage_GetWidth(FIBITMAP * dib) that returns Resolved<...>(entry,
// "FreeImage_GetWidth")(dib). The static is inside the function body, so each forwarder has its
// own address slot; sharing one would send every function to whichever was looked up first.
// `#name` makes the lookup string from the same token as the definition, so the two cannot drift
// apart. decltype(&::name) takes the pointer type, with its calling convention, from the
// declaration. For void functions `return` hands on a void expression, which C++ allows.
#define CLY_FI_FORWARD(result, name, parameters, arguments)                                        \
    result DLL_CALLCONV name parameters {                                                          \
        static std::atomic<void*> entry{nullptr};                                                  \
        return Resolved<decltype(&::name)>(entry, #name) arguments;                                \
    }

// To add a function, copy its signature from FreeImage's header without the default values, which
// C++ does not let a definition repeat. Parameters and arguments each stand in their own
// parentheses, so that their commas do not split them into more macro arguments; a function
// without parameters gives (void) and (). Different parameter types would declare an overload, and
// decltype(&::name) could then not choose between the two, so the build stops. The order of the
// arguments has no such check: swapping `left` and `top` of FreeImage_CreateView, both unsigned,
// would still compile.
CLY_FI_FORWARD(BOOL, FreeImage_AcquireMemory,
               (FIMEMORY * stream, BYTE** data, DWORD* size_in_bytes),
               (stream, data, size_in_bytes))
CLY_FI_FORWARD(BOOL, FreeImage_AdjustBrightness, (FIBITMAP * dib, double percentage),
               (dib, percentage))
CLY_FI_FORWARD(BOOL, FreeImage_AdjustColors,
               (FIBITMAP * dib, double brightness, double contrast, double gamma, BOOL invert),
               (dib, brightness, contrast, gamma, invert))
CLY_FI_FORWARD(BOOL, FreeImage_AdjustContrast, (FIBITMAP * dib, double percentage),
               (dib, percentage))
CLY_FI_FORWARD(BOOL, FreeImage_AdjustCurve,
               (FIBITMAP * dib, BYTE* LUT, FREE_IMAGE_COLOR_CHANNEL channel), (dib, LUT, channel))
CLY_FI_FORWARD(BOOL, FreeImage_AdjustGamma, (FIBITMAP * dib, double gamma), (dib, gamma))
CLY_FI_FORWARD(FIBITMAP*, FreeImage_Allocate,
               (int width, int height, int bpp, unsigned red_mask, unsigned green_mask,
                unsigned blue_mask),
               (width, height, bpp, red_mask, green_mask, blue_mask))
CLY_FI_FORWARD(FIBITMAP*, FreeImage_AllocateT,
               (FREE_IMAGE_TYPE type, int width, int height, int bpp, unsigned red_mask,
                unsigned green_mask, unsigned blue_mask),
               (type, width, height, bpp, red_mask, green_mask, blue_mask))
CLY_FI_FORWARD(void, FreeImage_AppendPage, (FIMULTIBITMAP * bitmap, FIBITMAP* data), (bitmap, data))
CLY_FI_FORWARD(FIBITMAP*, FreeImage_Clone, (FIBITMAP * dib), (dib))
CLY_FI_FORWARD(FITAG*, FreeImage_CloneTag, (FITAG * tag), (tag))
CLY_FI_FORWARD(void, FreeImage_CloseMemory, (FIMEMORY * stream), (stream))
CLY_FI_FORWARD(BOOL, FreeImage_CloseMultiBitmap, (FIMULTIBITMAP * bitmap, int flags),
               (bitmap, flags))
CLY_FI_FORWARD(FIBITMAP*, FreeImage_ColorQuantize, (FIBITMAP * dib, FREE_IMAGE_QUANTIZE quantize),
               (dib, quantize))
CLY_FI_FORWARD(FIBITMAP*, FreeImage_ConvertFromRawBits,
               (BYTE * bits, int width, int height, int pitch, unsigned bpp, unsigned red_mask,
                unsigned green_mask, unsigned blue_mask, BOOL topdown),
               (bits, width, height, pitch, bpp, red_mask, green_mask, blue_mask, topdown))
CLY_FI_FORWARD(FIBITMAP*, FreeImage_ConvertTo16Bits555, (FIBITMAP * dib), (dib))
CLY_FI_FORWARD(FIBITMAP*, FreeImage_ConvertTo16Bits565, (FIBITMAP * dib), (dib))
CLY_FI_FORWARD(FIBITMAP*, FreeImage_ConvertTo24Bits, (FIBITMAP * dib), (dib))
CLY_FI_FORWARD(FIBITMAP*, FreeImage_ConvertTo32Bits, (FIBITMAP * dib), (dib))
CLY_FI_FORWARD(FIBITMAP*, FreeImage_ConvertTo4Bits, (FIBITMAP * dib), (dib))
CLY_FI_FORWARD(FIBITMAP*, FreeImage_ConvertTo8Bits, (FIBITMAP * dib), (dib))
CLY_FI_FORWARD(FIBITMAP*, FreeImage_ConvertToFloat, (FIBITMAP * dib), (dib))
CLY_FI_FORWARD(FIBITMAP*, FreeImage_ConvertToGreyscale, (FIBITMAP * dib), (dib))
CLY_FI_FORWARD(FIBITMAP*, FreeImage_ConvertToRGB16, (FIBITMAP * dib), (dib))
CLY_FI_FORWARD(FIBITMAP*, FreeImage_ConvertToRGBA16, (FIBITMAP * dib), (dib))
CLY_FI_FORWARD(FIBITMAP*, FreeImage_ConvertToRGBAF, (FIBITMAP * dib), (dib))
CLY_FI_FORWARD(FIBITMAP*, FreeImage_ConvertToRGBF, (FIBITMAP * dib), (dib))
CLY_FI_FORWARD(FIBITMAP*, FreeImage_ConvertToStandardType, (FIBITMAP * src, BOOL scale_linear),
               (src, scale_linear))
CLY_FI_FORWARD(FIBITMAP*, FreeImage_ConvertToType,
               (FIBITMAP * src, FREE_IMAGE_TYPE dst_type, BOOL scale_linear),
               (src, dst_type, scale_linear))
CLY_FI_FORWARD(FIBITMAP*, FreeImage_ConvertToUINT16, (FIBITMAP * dib), (dib))
CLY_FI_FORWARD(FIBITMAP*, FreeImage_Copy,
               (FIBITMAP * dib, int left, int top, int right, int bottom),
               (dib, left, top, right, bottom))
CLY_FI_FORWARD(FITAG*, FreeImage_CreateTag, (void), ())
CLY_FI_FORWARD(FIBITMAP*, FreeImage_CreateView,
               (FIBITMAP * dib, unsigned left, unsigned top, unsigned right, unsigned bottom),
               (dib, left, top, right, bottom))
CLY_FI_FORWARD(void, FreeImage_DeletePage, (FIMULTIBITMAP * bitmap, int page), (bitmap, page))
CLY_FI_FORWARD(void, FreeImage_DeleteTag, (FITAG * tag), (tag))
CLY_FI_FORWARD(FIBITMAP*, FreeImage_Dither, (FIBITMAP * dib, FREE_IMAGE_DITHER algorithm),
               (dib, algorithm))
CLY_FI_FORWARD(BOOL, FreeImage_FIFSupportsExportBPP, (FREE_IMAGE_FORMAT fif, int bpp), (fif, bpp))
CLY_FI_FORWARD(BOOL, FreeImage_FIFSupportsExportType, (FREE_IMAGE_FORMAT fif, FREE_IMAGE_TYPE type),
               (fif, type))
CLY_FI_FORWARD(BOOL, FreeImage_FIFSupportsNoPixels, (FREE_IMAGE_FORMAT fif), (fif))
CLY_FI_FORWARD(BOOL, FreeImage_FIFSupportsReading, (FREE_IMAGE_FORMAT fif), (fif))
CLY_FI_FORWARD(BOOL, FreeImage_FIFSupportsWriting, (FREE_IMAGE_FORMAT fif), (fif))
CLY_FI_FORWARD(void, FreeImage_FindCloseMetadata, (FIMETADATA * mdhandle), (mdhandle))
CLY_FI_FORWARD(FIMETADATA*, FreeImage_FindFirstMetadata,
               (FREE_IMAGE_MDMODEL model, FIBITMAP* dib, FITAG** tag), (model, dib, tag))
CLY_FI_FORWARD(BOOL, FreeImage_FindNextMetadata, (FIMETADATA * mdhandle, FITAG** tag),
               (mdhandle, tag))
CLY_FI_FORWARD(BOOL, FreeImage_FlipHorizontal, (FIBITMAP * dib), (dib))
CLY_FI_FORWARD(BOOL, FreeImage_FlipVertical, (FIBITMAP * dib), (dib))
CLY_FI_FORWARD(unsigned, FreeImage_GetBPP, (FIBITMAP * dib), (dib))
CLY_FI_FORWARD(BOOL, FreeImage_GetBackgroundColor, (FIBITMAP * dib, RGBQUAD* bkcolor),
               (dib, bkcolor))
CLY_FI_FORWARD(BYTE*, FreeImage_GetBits, (FIBITMAP * dib), (dib))
CLY_FI_FORWARD(FIBITMAP*, FreeImage_GetChannel, (FIBITMAP * dib, FREE_IMAGE_COLOR_CHANNEL channel),
               (dib, channel))
CLY_FI_FORWARD(FREE_IMAGE_COLOR_TYPE, FreeImage_GetColorType, (FIBITMAP * dib), (dib))
CLY_FI_FORWARD(unsigned, FreeImage_GetColorsUsed, (FIBITMAP * dib), (dib))
CLY_FI_FORWARD(unsigned, FreeImage_GetDIBSize, (FIBITMAP * dib), (dib))
CLY_FI_FORWARD(unsigned, FreeImage_GetDotsPerMeterX, (FIBITMAP * dib), (dib))
CLY_FI_FORWARD(unsigned, FreeImage_GetDotsPerMeterY, (FIBITMAP * dib), (dib))
CLY_FI_FORWARD(FREE_IMAGE_FORMAT, FreeImage_GetFIFFromFilename, (const char* filename), (filename))
CLY_FI_FORWARD(FREE_IMAGE_FORMAT, FreeImage_GetFIFFromFilenameU, (const wchar_t* filename),
               (filename))
CLY_FI_FORWARD(FREE_IMAGE_FORMAT, FreeImage_GetFileType, (const char* filename, int size),
               (filename, size))
CLY_FI_FORWARD(FREE_IMAGE_FORMAT, FreeImage_GetFileTypeFromHandle,
               (FreeImageIO * io, fi_handle handle, int size), (io, handle, size))
CLY_FI_FORWARD(FREE_IMAGE_FORMAT, FreeImage_GetFileTypeFromMemory, (FIMEMORY * stream, int size),
               (stream, size))
CLY_FI_FORWARD(FREE_IMAGE_FORMAT, FreeImage_GetFileTypeU, (const wchar_t* filename, int size),
               (filename, size))
CLY_FI_FORWARD(unsigned, FreeImage_GetHeight, (FIBITMAP * dib), (dib))
CLY_FI_FORWARD(BOOL, FreeImage_GetHistogram,
               (FIBITMAP * dib, DWORD* histo, FREE_IMAGE_COLOR_CHANNEL channel),
               (dib, histo, channel))
CLY_FI_FORWARD(FREE_IMAGE_TYPE, FreeImage_GetImageType, (FIBITMAP * dib), (dib))
CLY_FI_FORWARD(BITMAPINFO*, FreeImage_GetInfo, (FIBITMAP * dib), (dib))
CLY_FI_FORWARD(BITMAPINFOHEADER*, FreeImage_GetInfoHeader, (FIBITMAP * dib), (dib))
CLY_FI_FORWARD(unsigned, FreeImage_GetLine, (FIBITMAP * dib), (dib))
CLY_FI_FORWARD(BOOL, FreeImage_GetLockedPageNumbers,
               (FIMULTIBITMAP * bitmap, int* pages, int* count), (bitmap, pages, count))
CLY_FI_FORWARD(unsigned, FreeImage_GetMemorySize, (FIBITMAP * dib), (dib))
CLY_FI_FORWARD(BOOL, FreeImage_GetMetadata,
               (FREE_IMAGE_MDMODEL model, FIBITMAP* dib, const char* key, FITAG** tag),
               (model, dib, key, tag))
CLY_FI_FORWARD(unsigned, FreeImage_GetMetadataCount, (FREE_IMAGE_MDMODEL model, FIBITMAP* dib),
               (model, dib))
CLY_FI_FORWARD(int, FreeImage_GetPageCount, (FIMULTIBITMAP * bitmap), (bitmap))
CLY_FI_FORWARD(RGBQUAD*, FreeImage_GetPalette, (FIBITMAP * dib), (dib))
CLY_FI_FORWARD(unsigned, FreeImage_GetPitch, (FIBITMAP * dib), (dib))
CLY_FI_FORWARD(BOOL, FreeImage_GetPixelColor,
               (FIBITMAP * dib, unsigned x, unsigned y, RGBQUAD* value), (dib, x, y, value))
CLY_FI_FORWARD(BOOL, FreeImage_GetPixelIndex, (FIBITMAP * dib, unsigned x, unsigned y, BYTE* value),
               (dib, x, y, value))
CLY_FI_FORWARD(BYTE*, FreeImage_GetScanLine, (FIBITMAP * dib, int scanline), (dib, scanline))
CLY_FI_FORWARD(DWORD, FreeImage_GetTagCount, (FITAG * tag), (tag))
CLY_FI_FORWARD(const char*, FreeImage_GetTagDescription, (FITAG * tag), (tag))
CLY_FI_FORWARD(WORD, FreeImage_GetTagID, (FITAG * tag), (tag))
CLY_FI_FORWARD(const char*, FreeImage_GetTagKey, (FITAG * tag), (tag))
CLY_FI_FORWARD(DWORD, FreeImage_GetTagLength, (FITAG * tag), (tag))
CLY_FI_FORWARD(FREE_IMAGE_MDTYPE, FreeImage_GetTagType, (FITAG * tag), (tag))
CLY_FI_FORWARD(const void*, FreeImage_GetTagValue, (FITAG * tag), (tag))
CLY_FI_FORWARD(FIBITMAP*, FreeImage_GetThumbnail, (FIBITMAP * dib), (dib))
CLY_FI_FORWARD(unsigned, FreeImage_GetTransparencyCount, (FIBITMAP * dib), (dib))
CLY_FI_FORWARD(BYTE*, FreeImage_GetTransparencyTable, (FIBITMAP * dib), (dib))
CLY_FI_FORWARD(unsigned, FreeImage_GetWidth, (FIBITMAP * dib), (dib))
CLY_FI_FORWARD(BOOL, FreeImage_HasBackgroundColor, (FIBITMAP * dib), (dib))
CLY_FI_FORWARD(void, FreeImage_InsertPage, (FIMULTIBITMAP * bitmap, int page, FIBITMAP* data),
               (bitmap, page, data))
CLY_FI_FORWARD(BOOL, FreeImage_Invert, (FIBITMAP * dib), (dib))
CLY_FI_FORWARD(BOOL, FreeImage_IsTransparent, (FIBITMAP * dib), (dib))
CLY_FI_FORWARD(FIBITMAP*, FreeImage_Load, (FREE_IMAGE_FORMAT fif, const char* filename, int flags),
               (fif, filename, flags))
CLY_FI_FORWARD(FIBITMAP*, FreeImage_LoadFromHandle,
               (FREE_IMAGE_FORMAT fif, FreeImageIO* io, fi_handle handle, int flags),
               (fif, io, handle, flags))
CLY_FI_FORWARD(FIBITMAP*, FreeImage_LoadFromMemory,
               (FREE_IMAGE_FORMAT fif, FIMEMORY* stream, int flags), (fif, stream, flags))
CLY_FI_FORWARD(FIMULTIBITMAP*, FreeImage_LoadMultiBitmapFromMemory,
               (FREE_IMAGE_FORMAT fif, FIMEMORY* stream, int flags), (fif, stream, flags))
CLY_FI_FORWARD(FIBITMAP*, FreeImage_LoadU,
               (FREE_IMAGE_FORMAT fif, const wchar_t* filename, int flags), (fif, filename, flags))
CLY_FI_FORWARD(FIBITMAP*, FreeImage_LockPage, (FIMULTIBITMAP * bitmap, int page), (bitmap, page))
CLY_FI_FORWARD(FIBITMAP*, FreeImage_MakeThumbnail,
               (FIBITMAP * dib, int max_pixel_size, BOOL convert), (dib, max_pixel_size, convert))
CLY_FI_FORWARD(BOOL, FreeImage_MovePage, (FIMULTIBITMAP * bitmap, int target, int source),
               (bitmap, target, source))
CLY_FI_FORWARD(FIMEMORY*, FreeImage_OpenMemory, (BYTE * data, DWORD size_in_bytes),
               (data, size_in_bytes))
CLY_FI_FORWARD(FIMULTIBITMAP*, FreeImage_OpenMultiBitmap,
               (FREE_IMAGE_FORMAT fif, const char* filename, BOOL create_new, BOOL read_only,
                BOOL keep_cache_in_memory, int flags),
               (fif, filename, create_new, read_only, keep_cache_in_memory, flags))
CLY_FI_FORWARD(FIMULTIBITMAP*, FreeImage_OpenMultiBitmapFromHandle,
               (FREE_IMAGE_FORMAT fif, FreeImageIO* io, fi_handle handle, int flags),
               (fif, io, handle, flags))
CLY_FI_FORWARD(BOOL, FreeImage_Paste, (FIBITMAP * dst, FIBITMAP* src, int left, int top, int alpha),
               (dst, src, left, top, alpha))
CLY_FI_FORWARD(unsigned, FreeImage_ReadMemory,
               (void* buffer, unsigned size, unsigned count, FIMEMORY* stream),
               (buffer, size, count, stream))
CLY_FI_FORWARD(FIBITMAP*, FreeImage_Rescale,
               (FIBITMAP * dib, int dst_width, int dst_height, FREE_IMAGE_FILTER filter),
               (dib, dst_width, dst_height, filter))
CLY_FI_FORWARD(FIBITMAP*, FreeImage_Rotate, (FIBITMAP * dib, double angle, const void* bkcolor),
               (dib, angle, bkcolor))
CLY_FI_FORWARD(FIBITMAP*, FreeImage_RotateEx,
               (FIBITMAP * dib, double angle, double x_shift, double y_shift, double x_origin,
                double y_origin, BOOL use_mask),
               (dib, angle, x_shift, y_shift, x_origin, y_origin, use_mask))
CLY_FI_FORWARD(BOOL, FreeImage_Save,
               (FREE_IMAGE_FORMAT fif, FIBITMAP* dib, const char* filename, int flags),
               (fif, dib, filename, flags))
CLY_FI_FORWARD(BOOL, FreeImage_SaveMultiBitmapToHandle,
               (FREE_IMAGE_FORMAT fif, FIMULTIBITMAP* bitmap, FreeImageIO* io, fi_handle handle,
                int flags),
               (fif, bitmap, io, handle, flags))
CLY_FI_FORWARD(BOOL, FreeImage_SaveMultiBitmapToMemory,
               (FREE_IMAGE_FORMAT fif, FIMULTIBITMAP* bitmap, FIMEMORY* stream, int flags),
               (fif, bitmap, stream, flags))
CLY_FI_FORWARD(BOOL, FreeImage_SaveToHandle,
               (FREE_IMAGE_FORMAT fif, FIBITMAP* dib, FreeImageIO* io, fi_handle handle, int flags),
               (fif, dib, io, handle, flags))
CLY_FI_FORWARD(BOOL, FreeImage_SaveToMemory,
               (FREE_IMAGE_FORMAT fif, FIBITMAP* dib, FIMEMORY* stream, int flags),
               (fif, dib, stream, flags))
CLY_FI_FORWARD(BOOL, FreeImage_SaveU,
               (FREE_IMAGE_FORMAT fif, FIBITMAP* dib, const wchar_t* filename, int flags),
               (fif, dib, filename, flags))
CLY_FI_FORWARD(BOOL, FreeImage_SeekMemory, (FIMEMORY * stream, long offset, int origin),
               (stream, offset, origin))
CLY_FI_FORWARD(BOOL, FreeImage_SetBackgroundColor, (FIBITMAP * dib, RGBQUAD* bkcolor),
               (dib, bkcolor))
CLY_FI_FORWARD(BOOL, FreeImage_SetChannel,
               (FIBITMAP * dst, FIBITMAP* src, FREE_IMAGE_COLOR_CHANNEL channel),
               (dst, src, channel))
CLY_FI_FORWARD(void, FreeImage_SetDotsPerMeterX, (FIBITMAP * dib, unsigned res), (dib, res))
CLY_FI_FORWARD(void, FreeImage_SetDotsPerMeterY, (FIBITMAP * dib, unsigned res), (dib, res))
CLY_FI_FORWARD(BOOL, FreeImage_SetMetadata,
               (FREE_IMAGE_MDMODEL model, FIBITMAP* dib, const char* key, FITAG* tag),
               (model, dib, key, tag))
CLY_FI_FORWARD(BOOL, FreeImage_SetPixelColor,
               (FIBITMAP * dib, unsigned x, unsigned y, RGBQUAD* value), (dib, x, y, value))
CLY_FI_FORWARD(BOOL, FreeImage_SetPixelIndex, (FIBITMAP * dib, unsigned x, unsigned y, BYTE* value),
               (dib, x, y, value))
CLY_FI_FORWARD(BOOL, FreeImage_SetTagCount, (FITAG * tag, DWORD count), (tag, count))
CLY_FI_FORWARD(BOOL, FreeImage_SetTagDescription, (FITAG * tag, const char* description),
               (tag, description))
CLY_FI_FORWARD(BOOL, FreeImage_SetTagID, (FITAG * tag, WORD id), (tag, id))
CLY_FI_FORWARD(BOOL, FreeImage_SetTagKey, (FITAG * tag, const char* key), (tag, key))
CLY_FI_FORWARD(BOOL, FreeImage_SetTagLength, (FITAG * tag, DWORD length), (tag, length))
CLY_FI_FORWARD(BOOL, FreeImage_SetTagType, (FITAG * tag, FREE_IMAGE_MDTYPE type), (tag, type))
CLY_FI_FORWARD(BOOL, FreeImage_SetTagValue, (FITAG * tag, const void* value), (tag, value))
CLY_FI_FORWARD(BOOL, FreeImage_SetThumbnail, (FIBITMAP * dib, FIBITMAP* thumbnail),
               (dib, thumbnail))
CLY_FI_FORWARD(void, FreeImage_SetTransparencyTable, (FIBITMAP * dib, BYTE* table, int count),
               (dib, table, count))
CLY_FI_FORWARD(const char*, FreeImage_TagToString,
               (FREE_IMAGE_MDMODEL model, FITAG* tag, char* Make), (model, tag, Make))
CLY_FI_FORWARD(long, FreeImage_TellMemory, (FIMEMORY * stream), (stream))
CLY_FI_FORWARD(FIBITMAP*, FreeImage_Threshold, (FIBITMAP * dib, BYTE T), (dib, T))
CLY_FI_FORWARD(FIBITMAP*, FreeImage_TmoReinhard05Ex,
               (FIBITMAP * src, double intensity, double contrast, double adaptation,
                double color_correction),
               (src, intensity, contrast, adaptation, color_correction))
CLY_FI_FORWARD(FIBITMAP*, FreeImage_ToneMapping,
               (FIBITMAP * dib, FREE_IMAGE_TMO tmo, double first_param, double second_param),
               (dib, tmo, first_param, second_param))
CLY_FI_FORWARD(void, FreeImage_Unload, (FIBITMAP * dib), (dib))
CLY_FI_FORWARD(void, FreeImage_UnlockPage, (FIMULTIBITMAP * bitmap, FIBITMAP* data, BOOL changed),
               (bitmap, data, changed))
CLY_FI_FORWARD(unsigned, FreeImage_WriteMemory,
               (const void* buffer, unsigned size, unsigned count, FIMEMORY* stream),
               (buffer, size, count, stream))

#undef CLY_FI_FORWARD
