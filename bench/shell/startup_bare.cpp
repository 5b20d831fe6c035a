// The floor of the start-up benchmark: a bare Qt program that does the
// least a program showing a recording has to do.
//
//   startup_bare window
//     shows a 1600 x 900 window;
//   startup_bare window-text
//     draws one line of text into a small picture before it shows the
//     same window, as any window with a caption, a label or a toolbar
//     picture with text must: the font machinery is started once;
//   startup_bare view <file> <sample offset> <channels> <frames>
//     maps the recording file, computes for every pixel column of a
//     1600 x 900 window the minimum and maximum of each channel's 16-bit
//     samples, and paints them as vertical strokes in one band per channel.
//
// Like the program, with CALYRA_STARTUP_REPORT set it appends
// "main-window <seconds>" at the window's first show and "first-view
// <seconds>" after its first paint (CLOCK_MONOTONIC).

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int Width = 1600;
constexpr int Height = 900;

void Report(const char* moment) {
    const char* path = std::getenv("CALYRA_STARTUP_REPORT");
    if (!path || !*path) {
        return;
    }
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (FILE* file = std::fopen(path, "a")) {
        std::fprintf(file, "%s %lld.%09ld\n", moment, static_cast<long long>(now.tv_sec), now.tv_nsec);
        std::fclose(file);
    }
}

struct Recording {
    const unsigned short* samples = nullptr;
    unsigned channels = 0;
    unsigned frames = 0;
};

class BareWindow : public QWidget {
public:
    explicit BareWindow(const Recording* recording) : Data(recording) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        resize(Width, Height);
    }

protected:
    void showEvent(QShowEvent*) override { Report("main-window"); }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        if (Data && Data->channels > 0 && Data->frames > 0) {
            PaintColumns(painter);
        }
        if (!Painted) {
            Painted = true;
            Report(Data ? "first-view" : "main-window-painted");
        }
    }

private:
    void PaintColumns(QPainter& painter) {
        const unsigned channels = Data->channels;
        const unsigned columns = static_cast<unsigned>(width());
        const int band = height() / static_cast<int>(channels);
        std::vector<unsigned short> low(channels), high(channels);
        painter.setPen(Qt::black);
        for (unsigned x = 0; x < columns; ++x) {
            const unsigned first = static_cast<unsigned>(static_cast<unsigned long long>(x) * Data->frames / columns);
            const unsigned last = static_cast<unsigned>(static_cast<unsigned long long>(x + 1) * Data->frames / columns);
            std::fill(low.begin(), low.end(), 65535);
            std::fill(high.begin(), high.end(), 0);
            for (unsigned f = first; f < last; ++f) {
                const unsigned short* frame = Data->samples + static_cast<std::size_t>(f) * channels;
                for (unsigned c = 0; c < channels; ++c) {
                    low[c] = std::min(low[c], frame[c]);
                    high[c] = std::max(high[c], frame[c]);
                }
            }
            for (unsigned c = 0; c < channels; ++c) {
                const int top = static_cast<int>(c) * band;
                const int y0 = top + band - 1 - high[c] * (band - 1) / 65535;
                const int y1 = top + band - 1 - low[c] * (band - 1) / 65535;
                painter.drawLine(static_cast<int>(x), y0, static_cast<int>(x), y1);
            }
        }
    }

    const Recording* Data;
    bool Painted = false;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const std::string mode = argc > 1 ? argv[1] : "window";
    Recording recording;
    const Recording* shown = nullptr;
    if (mode == "view") {
        if (argc < 6) {
            std::fputs("usage: startup_bare view <file> <offset> <channels> <frames>\n", stderr);
            return 2;
        }
        const int fd = ::open(argv[2], O_RDONLY | O_CLOEXEC);
        struct stat st {};
        if (fd < 0 || fstat(fd, &st) != 0) {
            std::perror(argv[2]);
            return 1;
        }
        void* map = mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        ::close(fd);
        if (map == MAP_FAILED) {
            std::perror("mmap");
            return 1;
        }
        recording.samples = reinterpret_cast<const unsigned short*>(static_cast<const char*>(map) + std::atol(argv[3]));
        recording.channels = static_cast<unsigned>(std::atoi(argv[4]));
        recording.frames = static_cast<unsigned>(std::atol(argv[5]));
        shown = &recording;
    }
    if (mode == "window-text") {
        QImage line(200, 20, QImage::Format_RGB32);
        line.fill(Qt::white);
        QPainter painter(&line);
        painter.drawText(2, 15, QStringLiteral("Channel 1  100 uV"));
    }
    BareWindow window(shown);
    window.show();
    return app.exec();
}
