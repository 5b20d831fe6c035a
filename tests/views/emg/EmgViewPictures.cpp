/*
 * Writes test images as PNG files into the emg output folder, creating it when needed. A window is
 * saved through its back buffer; without one, nothing is written and the path comes back empty.
 */
#include "tests/views/emg/EmgViewPictures.h"

#include "platform/owl/Window.h"

namespace emgtest {

std::filesystem::path SaveEmgPng(const QImage& image, const std::string& name) {
    std::filesystem::path folder = CALYRA_TEST_OUTPUT_DIR;
    folder /= "emg";
    std::filesystem::create_directories(folder);
    const std::filesystem::path path = folder / name;
    image.save(QString::fromStdString(path.string()), "PNG");
    return path;
}

std::filesystem::path SaveEmgWindowPng(const OWL::TWindow& window, const std::string& name) {
    if (const QImage* buffer = window.GetBackBuffer()) {
        return SaveEmgPng(*buffer, name);
    }
    return {};
}

} // namespace emgtest
