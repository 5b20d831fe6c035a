#include "docview/PictureExport.h"

#include "docview/DisplaySettings.h"
#include "platform/freeimage/fipWinImage.h"
#include "platform/ogl/OGL.h"
#include "platform/owl/Clipboard.h"
#include "platform/owl/DC.h"
#include "platform/owl/FileDialog.h"
#include "platform/owl/GdiObjects.h"
#include "platform/owl/Window.h"
#include "platform/win/Cp1252.h"
#include "platform/win/MessageBox.h"

#include <cerrno>
#include <memory>
#include <string>

namespace {

// JPEG_QUALITYSUPERB of the image library.
constexpr int kJpegBestQuality = 0x80;

// Asks for the file name of a picture in a save dialog owned by `owner`,
// suggesting `defaultName`. Empty when the user cancels.
std::string AskPicturePath(OWL::TWindow* owner, const char* defaultName) {
    OWL::TOpenSaveDialog::TData data(OWL::OFN_HIDEREADONLY | OWL::OFN_OVERWRITEPROMPT,
                                     kPictureFileFilter, nullptr, "", kPictureDefaultExt, MAX_PATH,
                                     1);
    data.SetFileName(defaultName);
    OWL::TFileSaveDialog dialog(owner, data);
    if (dialog.Execute() != IDOK) {
        return {};
    }
    return data.FileName;
}

// Saves the picture under `path` in the format its extension names; false
// when that fails (errno tells why when the system knows).
bool SavePicture(fipWinImage& image, const std::string& path) {
    errno = 0;
    return image.save(path.c_str(), PictureSaveFlags(path.c_str())) != FALSE;
}

// A window sized for a copy while the object lives: with a size of at
// least 1 x 1 the window is resized to it with redrawing off, and its
// former width and height come back when the object goes.
class CopySize {
public:
    CopySize(OWL::TWindow& window, int width, int height)
        : Window(window), Resized(width >= 1 && height >= 1) {
        if (Resized) {
            Former = Window.GetWindowRect();
            Window.SendMessage(WM_SETREDRAW, FALSE);
            Window.SetWindowPos(nullptr, 0, 0, width, height,
                                SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
            Picture = OWL::TRect(0, 0, width, height);
        } else {
            Picture = Window.GetClientRect();
        }
    }
    ~CopySize() {
        if (Resized) {
            Window.SendMessage(WM_SETREDRAW, TRUE);
            Window.SetWindowPos(nullptr, 0, 0, Former.Width(), Former.Height(),
                                SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    CopySize(const CopySize&) = delete;
    CopySize& operator=(const CopySize&) = delete;

    // The rectangle the picture covers.
    OWL::TRect& PictureRect() { return Picture; }

private:
    OWL::TWindow& Window;
    bool Resized;
    OWL::TRect Former;
    OWL::TRect Picture;
};

// Puts the picture on the clipboard as a 24-bit image for `owner`.
bool PutOnClipboard(HWND owner, HBITMAP picture) {
    fipWinImage image;
    return image.copyFromBitmap(picture) && image.convertTo24Bits() &&
           image.copyToClipboard(owner);
}

} // namespace

int PictureSaveFlags(const char* path) {
    std::string upper = path ? path : "";
    for (char& c : upper) {
        c = static_cast<char>(win::Cp1252ToUpper(static_cast<unsigned char>(c)));
    }
    return upper.find("JPG") != std::string::npos ? kJpegBestQuality : 0;
}

void SaveAsImage(HWND applicationWindow, OWL::TWindow* window, const char* defaultName) {
    if (!window) {
        return;
    }
    fipWinImage image(FIT_BITMAP, 0, 0, 0);
    if (!image.captureWindow(applicationWindow, window->GetHandle())) {
        return;
    }
    image.convertTo24Bits();
    const std::string path = AskPicturePath(window, defaultName);
    if (path.empty() || SavePicture(image, path)) {
        return;
    }
    const std::string reason = GetLastErrorMessage();
    MessageBeep(MB_ICONEXCLAMATION);
    MessageBox(applicationWindow, reason.c_str(), "Image Save Error", MB_ICONEXCLAMATION | MB_OK);
}

void SaveOGLAsImage(OWL::TBitmap* bitmap, OWL::TWindow* parent, const char* defaultName) {
    if (!bitmap) {
        return;
    }
    fipWinImage image(FIT_BITMAP, 0, 0, 0);
    if (!image.copyFromBitmap(*bitmap)) {
        return;
    }
    image.convertTo24Bits();
    const std::string path = AskPicturePath(parent, defaultName);
    if (!path.empty()) {
        SavePicture(image, path);
    }
}

bool CopyMDIViewToClipboard(OWL::TWindow& view, int width, int height) {
    HWND client = nullptr;
    if (OWL::TWindow* frame = view.GetParentO()) {
        client = frame->GetParent();
    }
    return CopyViewToClipboard(client, &view, width, height);
}

bool CopyViewToClipboard(HWND owner, OWL::TWindow* window, int width, int height) {
    if (!window || !window->GetHandle()) {
        return false;
    }
    CopySize size(*window, width, height);
    OWL::TRect& rect = size.PictureRect();
    if (rect.Width() <= 0 || rect.Height() <= 0) {
        return false;
    }
    OWL::TClientDC client(window->GetHandle());
    OWL::TMemoryDC memory(client);
    OWL::TBitmap bitmap(client, rect.Width(), rect.Height());
    memory.SelectObject(bitmap);
    window->Paint(memory, false, rect);
    // The bitmap is read once it is no longer selected.
    memory.RestoreBitmap();
    return PutOnClipboard(owner, bitmap);
}

void CopyClientToClipboard(OWL::TWindow& window) {
    OWL::TClipboard clipboard(window.GetHandle());
    if (!clipboard.IsOpen()) {
        return;
    }
    if (clipboard.EmptyClipboard()) {
        OWL::TRect client = window.GetClientRect();
        HBITMAP handle = nullptr;
        {
            OWL::TScreenDC screen;
            handle = ::CreateCompatibleBitmap(screen, client.right, client.bottom);
        }
        if (handle) {
            {
                OWL::TBitmap bitmap(handle, OWL::NoAutoDelete);
                OWL::TMemoryDC memory;
                memory.SelectObject(bitmap);
                window.Paint(memory, false, client);
                memory.RestoreBitmap();
            }
            if (!clipboard.SetClipboardData(CF_BITMAP, handle)) {
                ::DeleteObject(handle);
            }
        }
    }
    clipboard.CloseClipboard();
}

bool CopyOGLViewToClipboard(HWND owner, OWL::TWindow* window, OGL* scene, int width, int height) {
    if (!window || !scene || !window->GetHandle()) {
        return false;
    }
    CopySize size(*window, width, height);
    const std::unique_ptr<OWL::TBitmap> picture(scene->DrawToBitmap(window));
    return picture && PutOnClipboard(owner, *picture);
}
