#pragma once

// PNG output of the EMG view tests: $CALYRA_TEST_OUTPUT_DIR/emg/ (the
// build's test-output folder), for looking at what the views draw.

#include <QImage>

#include <filesystem>
#include <string>

namespace OWL {
class TWindow;
}

namespace emgtest {

std::filesystem::path SaveEmgPng(const QImage& image, const std::string& name);
std::filesystem::path SaveEmgWindowPng(const OWL::TWindow& window, const std::string& name);

} // namespace emgtest
