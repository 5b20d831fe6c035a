#pragma once

// Helpers shared by the window layer's tests.

#include "platform/owl/DC.h"
#include "platform/owl/GdiObjects.h"

#include <QCoreApplication>
#include <QImage>
#include <QRect>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace owltest {

// Where tests leave pictures and documents for a person to look at.
inline std::filesystem::path OutputDir() {
    const char* dir = std::getenv("CALYRA_TEST_OUTPUT");
    std::filesystem::path path = dir && *dir ? dir : std::filesystem::temp_directory_path() / "calyra-test-output";
    std::filesystem::create_directories(path);
    return path;
}

// Lets queued events (posted messages, deferred deletions) run.
inline void Drain() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A memory DC with a white 32-bit bitmap of the given size selected.
class Canvas {
public:
    Canvas(int width, int height) : Bitmap(OWL::TScreenDC(), width, height), Dc(Bitmap) {
        OWL::TBrush white(OWL::TColor::White);
        Dc.FillRect(OWL::TRect(0, 0, width, height), white);
    }
    // The pixel at device (x, y), whatever mapping the DC has.
    COLORREF At(int x, int y) const {
        const int saved = ::SaveDC(Dc);
        ::SetMapMode(Dc, MM_TEXT);
        ::SetWindowOrgEx(Dc, 0, 0, nullptr);
        ::SetViewportOrgEx(Dc, 0, 0, nullptr);
        const COLORREF color = ::GetPixel(Dc, x, y);
        ::RestoreDC(Dc, saved);
        return color;
    }
    // The bounding box of the pixels that are not `background`, in device pixels.
    QRect Ink(COLORREF background = RGB(255, 255, 255)) const {
        QRect box;
        for (int y = 0; y < Bitmap.Height(); ++y) {
            for (int x = 0; x < Bitmap.Width(); ++x) {
                if (At(x, y) != background) {
                    box |= QRect(x, y, 1, 1);
                }
            }
        }
        return box;
    }

    OWL::TBitmap Bitmap;
    OWL::TMemoryDC Dc;
};

} // namespace owltest
