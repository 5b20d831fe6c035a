#pragma once

// What the EMG view tests share: a host window for views that need a real
// window, PNG output under test-output/emg/, the text of a printed PDF, and
// a recording with two clench bursts on every muscle.

#include "data/RawDataFile.h"
#include "platform/owl/Window.h"
#include "tests/support/PdfPages.h"
#include "tests/views/emg/EmgTestRecordings.h"

#include <QImage>

#include <filesystem>
#include <memory>
#include <string>

namespace emgtest {

// A top-level window of the given client size for views to live in.
class HostWindow : public OWL::TWindow {
public:
    HostWindow(int width, int height);
};

// The text of a PDF (pdftotext, layout kept); empty when it cannot be read.
using calytest::PdfText;

// Eight muscles at 1000 frames per second, 4000 frames: a quiet baseline
// of +-2 counts, then clench bursts at frames 1000-1999 and 2500-3499 whose
// amplitude per muscle is `first[m]` and `second[m]` counts (the right
// side of each pair stronger than the left).
constexpr unsigned kFirstBurst = 1000;
constexpr unsigned kSecondBurst = 2500;
constexpr unsigned kBurstLength = 1000;
std::unique_ptr<RawDataFile> ClenchRecording();
// The bursts' amplitudes in counts.
int FirstBurstCounts(int muscle);
int SecondBurstCounts(int muscle);

// The number of pixels of exactly this colour in an image's rectangle.
int CountColour(const QImage& image, QRgb colour, const QRect& area);

} // namespace emgtest
