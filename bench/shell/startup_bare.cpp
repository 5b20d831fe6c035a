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
//     maps the recording file with its pages made present in one call
//     (MAP_POPULATE: the file is in the page cache, so no page is faulted
//     in one by one), computes for every pixel column of a 1600 x 900
//     window the minimum and maximum of each channel's 16-bit samples, in
//     a loop made for the channel count over plain arrays that the compiler
//     turns into vector instructions, and paints each channel's minima and
//     maxima as one polyline (one call per channel) in a band of its own.
//
// Like the program, with CALYRA_STARTUP_REPORT set it appends
// "main-window <seconds>" at the window's first show and "first-view
// <seconds>" after its first paint (CLOCK_MONOTONIC).

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <QPoint>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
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

constexpr unsigned MostChannels = 16;

// The minimum and maximum of each of C interleaved channels in every one of
// `columns` pixel columns, into low and high (C values a column). The
// channel count is fixed and nothing aliases, so the inner loop is a few
// vector instructions a frame.
template <unsigned C>
void ColumnMinMax(const unsigned short* __restrict samples, unsigned frames, unsigned columns,
                  unsigned short* __restrict low, unsigned short* __restrict high) {
    for (unsigned x = 0; x < columns; ++x) {
        const std::size_t first = static_cast<std::size_t>(x) * frames / columns;
        const std::size_t last = static_cast<std::size_t>(x + 1) * frames / columns;
        unsigned short lo[C];
        unsigned short hi[C];
        for (unsigned c = 0; c < C; ++c) {
            lo[c] = 65535;
            hi[c] = 0;
        }
        for (std::size_t f = first; f < last; ++f) {
            const unsigned short* __restrict frame = samples + f * C;
            for (unsigned c = 0; c < C; ++c) {
                lo[c] = frame[c] < lo[c] ? frame[c] : lo[c];
                hi[c] = frame[c] > hi[c] ? frame[c] : hi[c];
            }
        }
        for (unsigned c = 0; c < C; ++c) {
            low[static_cast<std::size_t>(x) * C + c] = lo[c];
            high[static_cast<std::size_t>(x) * C + c] = hi[c];
        }
    }
}

using ColumnKernel = void (*)(const unsigned short*, unsigned, unsigned, unsigned short*, unsigned short*);

template <std::size_t... I>
constexpr std::array<ColumnKernel, sizeof...(I)> MakeColumnKernels(std::index_sequence<I...>) {
    return {&ColumnMinMax<static_cast<unsigned>(I + 1)>...};
}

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
        static constexpr auto kernels = MakeColumnKernels(std::make_index_sequence<MostChannels>{});
        std::vector<unsigned short> low(static_cast<std::size_t>(columns) * channels);
        std::vector<unsigned short> high(low.size());
        kernels[channels - 1](Data->samples, Data->frames, columns, low.data(), high.data());
        // Each column's minimum, then its maximum, joined column to column.
        std::vector<QPoint> points(2 * static_cast<std::size_t>(columns));
        painter.setPen(Qt::black);
        for (unsigned c = 0; c < channels; ++c) {
            const int bottom = static_cast<int>(c) * band + band - 1;
            for (unsigned x = 0; x < columns; ++x) {
                const std::size_t at = static_cast<std::size_t>(x) * channels + c;
                points[2 * x] = QPoint(static_cast<int>(x), bottom - low[at] * (band - 1) / 65535);
                points[2 * x + 1] = QPoint(static_cast<int>(x), bottom - high[at] * (band - 1) / 65535);
            }
            painter.drawPolyline(points.data(), static_cast<int>(points.size()));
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
        void* map = mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        ::close(fd);
        if (map == MAP_FAILED) {
            std::perror("mmap");
            return 1;
        }
        recording.samples = reinterpret_cast<const unsigned short*>(static_cast<const char*>(map) + std::atol(argv[3]));
        recording.channels = static_cast<unsigned>(std::atoi(argv[4]));
        if (recording.channels < 1 || recording.channels > MostChannels) {
            std::fputs("startup_bare: 1 to 16 channels\n", stderr);
            return 2;
        }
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
