/*
 * Supplies the EMG view tests with a host window, a recording of square-wave bursts whose heights
 * are known exactly, and a pixel counter for checking what was drawn.
 */
#include "tests/views/emg/EmgViewTestSupport.h"

#include "tests/docview/core/TestRecordings.h"
#include "tests/views/emg/EmgTestRecordings.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace emgtest {

HostWindow::HostWindow(int width, int height) : OWL::TWindow(nullptr, "Host") {
    Attr.W = width;
    Attr.H = height;
}

// Even muscles get 200 more than their odd partner and each pair 50 more than the last: muscles 0
// to 3 give 600, 400, 650, 450.
int FirstBurstCounts(int muscle) { return 400 + (muscle % 2 == 0 ? 200 : 0) + 50 * (muscle / 2); }
int SecondBurstCounts(int muscle) { return FirstBurstCounts(muscle) / 2; }

std::unique_ptr<RawDataFile> ClenchRecording() {
    return MakeEmgRecording(StandardMuscles(), 4000, 1000, [](int m, unsigned f) -> unsigned short {
        int a = 2;
        // Four frames low, then four high: a period of 8 frames at 1000 per second.
        if (f >= kFirstBurst && f < kFirstBurst + kBurstLength)
            a = FirstBurstCounts(m);
        else if (f >= kSecondBurst && f < kSecondBurst + kBurstLength)
            a = SecondBurstCounts(m);
        // A square wave of 125 Hz.
        return static_cast<unsigned short>((f / 4) % 2 ? 32768 + a : 32768 - a);
    });
}

int CountColour(const QImage& image, QRgb colour, const QRect& area) {
    int count = 0;
    // Clipping keeps pixel() inside the image; an area wholly outside gives an empty box and a
    // count of 0. The comparison masks off alpha.
    const QRect box = area.intersected(image.rect());
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                ++count;
    return count;
}

} // namespace emgtest
