/*
 * Copies a window's present look into a device context: the window's widget is grabbed as a 32-bit
 * image, its rows are put into a bottom-up DIB, and that is drawn at the DC's origin in one call.
 */
#include "platform/owl/WindowPicture.h"

#include "platform/owl/Gdi.h"
#include "platform/owl/Window.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <cstring>
#include <vector>

BOOL PrintWindow(HWND window, HDC dc, UINT /*flags*/) {
    OWL::TWindow* owner = OWL::TWindow::FromHandle(window);
    QWidget* widget = owner ? owner->GetWidget() : nullptr;
    if (!widget || !dc) {
        return FALSE;
    }
    // Rendering the widget paints what is invalid first, as the screen would.
    const QImage picture = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (picture.isNull()) {
        return FALSE;
    }
    const int width = picture.width();
    const int height = picture.height();

    // A bottom-up 32-bit DIB of the picture.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // Four bytes a pixel always end on the four-byte boundary a DIB row needs, so no padding is
    // added.
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    std::vector<BYTE> bits(rowBytes * static_cast<std::size_t>(height));
    // The image begins with its top row, the DIB with its bottom one: at a height of 3, row 0 goes
    // to offset 2 * rowBytes.
    for (int y = 0; y < height; ++y) {
        std::memcpy(bits.data() + rowBytes * static_cast<std::size_t>(height - 1 - y),
                    picture.constScanLine(y), rowBytes);
    }
    const int rows = SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(width), static_cast<DWORD>(height),
                                       0, 0, 0, static_cast<UINT>(height), bits.data(), &info,
                                       DIB_RGB_COLORS);
    return rows > 0 ? TRUE : FALSE;
}
