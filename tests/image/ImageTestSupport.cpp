/*
 * Supplies the image tests with a Qt application, an output folder, PNG snapshots of windows, a
 * surface for reading pixels and a host that logs commands.
 */
#include "tests/image/ImageTestSupport.h"
#include "tests/support/QtApp.h"

#include <QApplication>
#include <QImage>

#include <cstdlib>
#include <filesystem>

namespace imagetest {

void EnsureQtApp() {
    calytest::EnsureQApplication("image_tests");
}

std::string OutputFolder() {
    const char* env = std::getenv("CALYRA_TEST_OUTPUT");
    // The path is made on demand, parents included, and ends in a slash so callers can append a
    // bare file name.
    std::filesystem::path folder = env ? env : std::filesystem::temp_directory_path();
    folder /= "image";
    std::filesystem::create_directories(folder);
    return folder.string() + "/";
}

std::string SaveWindowPng(const OWL::TWindow& window, const std::string& name) {
    const std::string path = OutputFolder() + name;
    // A window without a back buffer writes no file, yet the path is still returned.
    if (const QImage* buffer = window.GetBackBuffer()) {
        buffer->save(QString::fromStdString(path), "PNG");
    }
    return path;
}

Surface::Surface(int width, int height, OWL::TColor fill)
    : dc_(std::make_unique<OWL::TMemoryDC>(screen_)),
      bitmap_(std::make_unique<OWL::TBitmap>(screen_, width, height)) {
    dc_->SelectObject(*bitmap_);
    dc_->FillRect(OWL::TRect(0, 0, width, height), OWL::TBrush(fill));
}

Surface::~Surface() {
    // Takes the bitmap out of the DC first, because bitmap_, declared last, is destroyed before
    // dc_.
    dc_->RestoreObjects();
}

std::uint32_t Surface::Pixel(int x, int y) const {
    const OWL::TColor c = dc_->GetPixel(x, y);
    return (static_cast<std::uint32_t>(c.Red()) << 16) |
           (static_cast<std::uint32_t>(c.Green()) << 8) | c.Blue();
}

HostWindow::HostWindow(int width, int height) : OWL::TWindow(nullptr, "Host") {
    Attr.W = width;
    Attr.H = height;
}

LRESULT HostWindow::EvCommand(UINT id, HWND control, UINT notifyCode) {
    // Logged before the base class handles it, so unhandled ids are recorded too.
    Commands.push_back(id);
    return OWL::TWindow::EvCommand(id, control, notifyCode);
}

void ProcessEvents() {
    QApplication::processEvents();
}

} // namespace imagetest
