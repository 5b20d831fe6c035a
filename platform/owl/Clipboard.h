#pragma once

// The clipboard, with the Windows calls and OWL's TClipboard, over the Qt
// clipboard. Formats: CF_TEXT (a global block of code page 1252 text with
// its terminating zero), CF_DIB (a global block holding a packed DIB) and
// CF_BITMAP (a device bitmap). Data given to SetClipboardData belongs to
// the clipboard from then on; data returned by GetClipboardData belongs to
// the clipboard too and stays valid until the clipboard is closed.
//
// A picture is offered as CF_DIB and CF_BITMAP, whether the clipboard holds
// it decoded or encoded (PNG, BMP, JPEG, ...). One larger than the bitmap
// limits (DibLimits.h) is not handed out; an encoded one is measured by its
// header before any pixel is decoded.

#include "platform/owl/Gdi.h"
#include "platform/win/GlobalMemory.h"
#include "platform/win/WinGdiTypes.h"
#include "platform/win/WinTypes.h"
#include "shared/Export.h"

// Opens the clipboard for `owner`; FALSE while it is open elsewhere.
CLY_EXPORT BOOL OpenClipboard(HWND owner);
CLY_EXPORT BOOL CloseClipboard();
CLY_EXPORT BOOL EmptyClipboard();
// `data` is an HGLOBAL for CF_TEXT and CF_DIB, an HBITMAP for CF_BITMAP.
// Returns `data` on success, null otherwise (the clipboard must be open;
// on failure the caller keeps the data).
CLY_EXPORT HANDLE SetClipboardData(UINT format, HANDLE data);
CLY_EXPORT HANDLE GetClipboardData(UINT format);
CLY_EXPORT BOOL IsClipboardFormatAvailable(UINT format);

namespace OWL {

// The clipboard opened for a window while the object lives.
class CLY_EXPORT TClipboard {
public:
    explicit TClipboard(HWND owner);
    ~TClipboard();
    TClipboard(const TClipboard&) = delete;
    TClipboard& operator=(const TClipboard&) = delete;

    bool IsOpen() const { return Open; }
    operator bool() const { return Open; }
    bool EmptyClipboard();
    HANDLE SetClipboardData(UINT format, HANDLE data);
    HANDLE GetClipboardData(UINT format) const;
    bool IsClipboardFormatAvailable(UINT format) const;
    void CloseClipboard();

private:
    bool Open = false;
};

} // namespace OWL
