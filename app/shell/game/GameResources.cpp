/*
 * Computes the game's sounds and pictures instead of loading them from files. AddGameResources
 * registers a maker for each resource; when one runs, MakeSoundSamples builds 8-bit samples to be
 * wrapped as a wave, or MakeTextureJpeg paints an image and encodes it. Both draw their randomness
 * from Noise with fixed seeds, so a given index yields the same sound or picture in every run. The
 * index is the offset from the first resource number, which ties the order of the cases to the
 * resource numbers.
 */
#include "app/shell/game/GameResources.h"

#include "platform/winmm/WaveBytes.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace game {

namespace {

constexpr double kPi = std::numbers::pi;

// ---------------------------------------------------------------------------
// Sounds

// A small deterministic noise source, so the sounds are the same every run.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : State(seed) {}
    // -1 ... 1
    double Next() {
        // The unsigned state wraps at 32 bits by design. Only the upper 24 bits are used, as the
        // low bits of such a generator repeat quickly. They map 0 to -1, 8388608 to 0 and the
        // largest value to just under 1.
        State = State * 1664525u + 1013904223u;
        return static_cast<double>(State >> 8) / 8388608.0 - 1.0;
    }

private:
    std::uint32_t State;
};

// Unsigned 8-bit sound has its silence at 128: 0 gives 128, 1 gives 255 and -1 gives 1. Clipping
// first keeps loud values from wrapping round to the other extreme.
std::uint8_t ToSample(double value) {
    const double clipped = std::clamp(value, -1.0, 1.0);
    return static_cast<std::uint8_t>(std::lround(128.0 + clipped * 127.0));
}

int Frames(double seconds) {
    return static_cast<int>(seconds * kSoundRate);
}

// An explosion: noise through a one-pole low pass (smaller `brightness`
// is a deeper rumble), dying away exponentially.
std::vector<std::uint8_t> Bang(double seconds, double brightness, std::uint32_t seed) {
    Noise noise(seed);
    std::vector<std::uint8_t> samples;
    const int n = Frames(seconds);
    double filtered = 0.0;
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kSoundRate;
        // Each sample moves only the fraction `brightness` of the way to the new noise value, so
        // fast changes are smoothed away. At 0.05 little more than the rumble is left.
        filtered += brightness * (noise.Next() - filtered);
        // The decay reaches e^-4, about 0.02, at the end, and the second factor fades the start in
        // over 5 ms. The gain of 2.5 on the next line makes up for the level lost in the filter.
        const double envelope = std::exp(-4.0 * t / seconds) * std::min(1.0, t * 200.0);
        samples.push_back(ToSample(filtered * envelope * 2.5));
    }
    return samples;
}

// A tone whose frequency follows `frequency(t)`; `square` makes it buzz.
template <class F>
std::vector<std::uint8_t> Tone(double seconds, F frequency, double volume, bool square) {
    std::vector<std::uint8_t> samples;
    const int n = Frames(seconds);
    double phase = 0.0;
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kSoundRate;
        // The phase is summed step by step because the frequency may change. Taking the sine of
        // frequency times t would bend the pitch of the gliding sounds.
        phase += 2.0 * kPi * frequency(t) / kSoundRate;
        double value = std::sin(phase);
        if (square) {
            value = value >= 0.0 ? 0.6 : -0.6;
        }
        // Short fades at both ends keep the sound from clicking.
        const double fade = std::min({1.0, t * 400.0, (seconds - t) * 400.0});
        samples.push_back(ToSample(value * volume * fade));
    }
    return samples;
}

// One unbroken tone; PulsedExtraLife cuts the gaps into it.
std::vector<std::uint8_t> ExtraLife() {
    // Three quick high beeps.
    return Tone(
        0.5, [](double) { return 1760.0; }, 0.5, true);
}

std::vector<std::uint8_t> PulsedExtraLife() {
    std::vector<std::uint8_t> samples = ExtraLife();
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double t = static_cast<double>(i) / kSoundRate;
        // Each 0.16 s period sounds for 0.1 s and is silent for the rest, so tone is heard from 0,
        // 0.16, 0.32 and, for the last 20 ms, 0.48 s. The value 128 is silence.
        if (std::fmod(t, 0.16) > 0.1) {
            samples[i] = 128;
        }
    }
    return samples;
}

// Works like Bang but holds its level instead of dying away, with fades of 10 ms at both ends.
std::vector<std::uint8_t> Thrust() {
    // A low rumble of noise.
    Noise noise(9009);
    std::vector<std::uint8_t> samples;
    const int n = Frames(0.25);
    double filtered = 0.0;
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kSoundRate;
        filtered += 0.08 * (noise.Next() - filtered);
        const double fade = std::min({1.0, t * 100.0, (0.25 - t) * 100.0});
        samples.push_back(ToSample(filtered * 3.0 * fade));
    }
    return samples;
}

} // namespace

// Any index outside the cases gives an empty vector.
std::vector<std::uint8_t> MakeSoundSamples(int index) {
    switch (index) {
    case 0: return Bang(1.0, 0.05, 9000);
    case 1: return Bang(0.7, 0.15, 9001);
    case 2: return Bang(0.4, 0.4, 9002);
    case 3: return Tone(0.12, [](double) { return 55.0; }, 0.8, true);
    case 4: return Tone(0.12, [](double) { return 62.0; }, 0.8, true);
    case 5: return PulsedExtraLife();
    case 6: // a falling zap
        // Falls from 1400 Hz to 350 Hz over its 0.15 s.
        return Tone(0.15, [](double t) { return 1400.0 - t * 7000.0; }, 0.5, true);
    case 7: // the big saucer's slow warble
        // Swings between 380 and 620 Hz eight times a second.
        return Tone(0.4, [](double t) { return 500.0 + 120.0 * std::sin(2.0 * kPi * 8.0 * t); }, 0.35, false);
    case 8: // the small saucer's fast, high warble
        // Swings between 850 and 1350 Hz fourteen times a second.
        return Tone(0.3, [](double t) { return 1100.0 + 250.0 * std::sin(2.0 * kPi * 14.0 * t); }, 0.35, false);
    case 9: return Thrust();
    default: return {};
    }
}

namespace {

// ---------------------------------------------------------------------------
// Textures

// Smooth value noise on a lattice that repeats every `period` cells, so the
// picture tiles as the texture wraps.
class ValueNoise {
public:
    ValueNoise(std::uint32_t seed, int period) : Period(period) {
        Noise noise(seed);
        Lattice.resize(static_cast<std::size_t>(period) * static_cast<std::size_t>(period));
        for (double& v : Lattice) {
            // Shifts the noise from -1 ... 1 to 0 ... 1, the range that At then keeps by blending.
            v = 0.5 * (noise.Next() + 1.0);
        }
    }
    // 0 ... 1 at lattice coordinates (x, y).
    double At(double x, double y) const {
        const int x0 = static_cast<int>(std::floor(x));
        const int y0 = static_cast<int>(std::floor(y));
        const double fx = Smooth(x - x0);
        const double fy = Smooth(y - y0);
        const double a = Cell(x0, y0) + (Cell(x0 + 1, y0) - Cell(x0, y0)) * fx;
        const double b = Cell(x0, y0 + 1) + (Cell(x0 + 1, y0 + 1) - Cell(x0, y0 + 1)) * fx;
        return a + (b - a) * fy;
    }

private:
    // Has zero slope at 0 and 1, so neighbouring cells meet without visible creases.
    static double Smooth(double t) { return t * t * (3.0 - 2.0 * t); }
    double Cell(int x, int y) const {
        // In C++ the remainder of a negative number is negative, hence the added period: with a
        // period of 4, -1 gives -1, then 3. Coordinate 4 gives 0, which makes the pattern repeat.
        const int px = ((x % Period) + Period) % Period;
        const int py = ((y % Period) + Period) % Period;
        return Lattice[static_cast<std::size_t>(py) * static_cast<std::size_t>(Period) +
                       static_cast<std::size_t>(px)];
    }

    int Period;
    std::vector<double> Lattice;
};

// A rock surface: fractal noise in a tint, with dark pits.
QImage RockSurface(int size, std::uint32_t seed, QColor tint) {
    constexpr int kOctaves = 4;
    std::vector<ValueNoise> octaves;
    for (int o = 0; o < kOctaves; ++o) {
        // The period equals the number of cells across the picture, so the right edge continues
        // into the left and the bottom into the top. A separate seed for each octave keeps their
        // patterns from lining up.
        octaves.emplace_back(seed + static_cast<std::uint32_t>(o) * 7919u, 4 << o);
    }
    const ValueNoise pits(seed ^ 0x5A5Au, 16);
    QImage image(size, size, QImage::Format_RGB32);
    for (int y = 0; y < size; ++y) {
        // Format_RGB32 stores one QRgb per pixel, which is what makes this cast valid.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size; ++x) {
            double value = 0.0;
            double weight = 0.5;
            for (int o = 0; o < kOctaves; ++o) {
                const double cells = static_cast<double>(4 << o) / size;
                value += weight * octaves[static_cast<std::size_t>(o)].At(x * cells, y * cells);
                weight *= 0.5;
            }
            const double pit = pits.At(x * 16.0 / size, y * 16.0 / size);
            if (pit < 0.25) {
                // The factor runs from 0.55 at the bottom of a pit to 1.0 at a value of 0.25, so
                // the rim blends in without a step.
                value *= 0.55 + pit * 1.8;
            }
            // The darkest rock keeps 0.35 of the tint. Values above about 0.59 reach full
            // brightness, and the clamp keeps the colour parts within the tint.
            const double shade = std::clamp(0.35 + value * 1.1, 0.0, 1.0);
            line[x] = qRgb(static_cast<int>(tint.red() * shade), static_cast<int>(tint.green() * shade),
                           static_cast<int>(tint.blue() * shade));
        }
    }
    return image;
}

// The playful pictures of the first of April.
QImage Playful(int index) {
    constexpr int kSize = 256;
    QImage image(kSize, kSize, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    switch (index) {
    case 0: // polka dots
        image.fill(QColor(255, 105, 180));
        p.setBrush(QColor(255, 255, 255));
        for (int y = 0; y < kSize; y += 64) {
            for (int x = 0; x < kSize; x += 64) {
                // Odd rows are shifted by half a step: centres lie at x = 16, 80, 144 and 208 in
                // the first row and at 48, 112, 176 and 240 in the second.
                p.drawEllipse(QPoint(x + 32 + ((y / 64) % 2) * 32 - 16, y + 32), 18, 18);
            }
        }
        break;
    case 1: // candy stripes
        image.fill(QColor(255, 255, 255));
        p.setBrush(QColor(230, 30, 60));
        // The bands slant right by a full picture width on their way down, so they have to start
        // one width to the left to reach the lower left corner.
        for (int i = -kSize; i < kSize; i += 48) {
            const QPointF band[] = {{double(i), 0.0}, {double(i + 24), 0.0},
                                    {double(i + 24 + kSize), double(kSize)}, {double(i + kSize), double(kSize)}};
            p.drawPolygon(band, 4);
        }
        break;
    case 2: // checks
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                p.fillRect(x * 32, y * 32, 32, 32, (x + y) % 2 ? QColor(40, 200, 90) : QColor(250, 230, 40));
            }
        }
        break;
    case 3: { // rainbow rings
        const QColor colours[] = {Qt::red, QColor(255, 140, 0), Qt::yellow, Qt::green, Qt::blue, QColor(140, 0, 200)};
        // The largest disc comes first because each later one covers its middle; in the opposite
        // order the last disc would hide the others.
        for (int r = 6; r > 0; --r) {
            p.setBrush(colours[(6 - r) % 6]);
            p.drawEllipse(QPoint(kSize / 2, kSize / 2), r * 22, r * 22);
        }
        break;
    }
    case 4: // a smiling face
        image.fill(QColor(80, 160, 255));
        p.setBrush(QColor(255, 220, 0));
        p.drawEllipse(QPoint(128, 128), 110, 110);
        p.setBrush(Qt::black);
        p.drawEllipse(QPoint(90, 100), 14, 20);
        p.drawEllipse(QPoint(166, 100), 14, 20);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::black, 12, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. From
        // 200 degrees, 140 more pass through the bottom at 270, which makes the smile.
        p.drawArc(QRect(68, 80, 120, 110), 200 * 16, 140 * 16);
        break;
    default: { // confetti
        image.fill(QColor(30, 30, 60));
        Noise noise(9018);
        const QColor colours[] = {Qt::red, Qt::yellow, Qt::green, Qt::cyan, Qt::magenta, Qt::white};
        for (int i = 0; i < 160; ++i) {
            p.setBrush(colours[i % 6]);
            // x and y are drawn in separate statements, which fixes the order in which they take
            // numbers from the noise and so the picture.
            const int x = static_cast<int>((noise.Next() + 1.0) * 0.5 * kSize);
            const int y = static_cast<int>((noise.Next() + 1.0) * 0.5 * kSize);
            p.drawRect(x, y, 10, 6);
        }
        break;
    }
    }
    return image;
}

// Encodes in memory: the buffer writes straight into `bytes`, at quality 90.
std::vector<BYTE> Jpeg(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return std::vector<BYTE>(bytes.begin(), bytes.end());
}

} // namespace

// The rock surfaces come first, each with its own seed and tint, and the playful pictures follow,
// renumbered from 0. An index out of range gives an empty vector.
std::vector<BYTE> MakeTextureJpeg(int index) {
    if (index < 0 || index >= kTextureCount) {
        return {};
    }
    if (index < kRockTextures) {
        static const QColor tints[kRockTextures] = {QColor(200, 190, 175), QColor(185, 150, 120),
                                                     QColor(160, 170, 185)};
        return Jpeg(RockSurface(512, 9010u + static_cast<std::uint32_t>(index), tints[index]));
    }
    return Jpeg(Playful(index - kRockTextures));
}

void AddGameResources(win::ResourceModule& resources) {
    // Made at the first look-up: the program's start does not wait for them.
    for (int i = 0; i < kSoundCount; ++i) {
        // The maker runs after this loop has ended, so it has to capture `i` by value.
        resources.AddLazyData("WAVE", kFirstSound + static_cast<UINT>(i),
                              [i] { return winmm::MakePcmWave(MakeSoundSamples(i), kSoundRate); });
    }
    for (int i = 0; i < kTextureCount; ++i) {
        resources.AddLazyData(10, kFirstTexture + static_cast<UINT>(i), [i] { return MakeTextureJpeg(i); });
    }
}

} // namespace game
