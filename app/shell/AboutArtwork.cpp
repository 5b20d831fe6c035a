/*
 * Paints the About box's pictures with QPainter and computes its two sounds sample by sample. The
 * scalable pictures place their shapes by fractions of the requested size, while the photograph
 * uses fixed pixel positions; later shapes cover earlier ones, so the drawing order matters. A
 * sound is a row of glides appended to one buffer, then wrapped as a WAVE file at the rate the
 * glides were computed for. The photograph and the sounds are handed over as functions to be run
 * on demand, whereas the other pictures are returned to whoever calls for them.
 */
#include "app/shell/AboutArtwork.h"

#include "app/shell/JpegBytes.h"
#include "platform/winmm/WaveBytes.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace calyra {

namespace {

constexpr double kPi = 3.14159265358979323846;
// The sounds' sample rate.
constexpr DWORD kSoundRate = 11025;

// A trace across `area` at its vertical middle, `shape` giving the offset
// (in pixels) at each fraction of the width.
template <class Shape>
void DrawTrace(QPainter& painter, const QRectF& area, const QColor& color, Shape shape) {
    // Takes about one point per pixel: a width of 228.8 gives 228 steps and 229 points, so both
    // ends are drawn. The area must be at least one pixel wide, because t is divided by the number
    // of steps.
    QPainterPath path;
    const int steps = static_cast<int>(area.width());
    for (int i = 0; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        // Screen y grows downwards, so the offset is subtracted and a positive one rises.
        const QPointF point(area.left() + t * area.width(), area.center().y() - shape(t));
        if (i == 0) {
            path.moveTo(point);
        } else {
            path.lineTo(point);
        }
    }
    painter.setPen(QPen(color, 1.6));
    // Without this, a brush left over from an earlier shape would fill the area under the curve.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

// 8-bit samples of a tone gliding from `from` to `to` Hz over `seconds`,
// faded in and out.
void AddGlide(std::vector<std::uint8_t>& samples, double from, double to, double seconds, double volume) {
    // The fraction of a sample is dropped: 0.25 seconds give 2756 samples.
    const int count = static_cast<int>(seconds * kSoundRate);
    double phase = 0.0;
    for (int i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / count;
        const double frequency = from + (to - from) * t;
        // The phase is summed sample by sample because the frequency changes. Multiplying the
        // current frequency by the elapsed time instead would make the pitch overshoot the glide.
        phase += 2.0 * kPi * frequency / kSoundRate;
        // Rises over the first twentieth and falls over the last sixth, so a glide begins and ends
        // near silence and the next one can follow without a click.
        const double envelope = std::min(1.0, t * 20.0) * std::min(1.0, (1.0 - t) * 6.0);
        const double value = std::sin(phase) * envelope * volume;
        // Unsigned 8-bit samples rest at 128. A volume of 0.8 swings them between 32 and 224, and
        // a volume of up to 1 keeps them within 8 to 248, so the cast cannot wrap.
        samples.push_back(static_cast<std::uint8_t>(std::lround(128.0 + 120.0 * value)));
    }
}

} // namespace

QImage AboutPicture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0.0, kAboutSkyTop);
    sky.setColorAt(1.0, QColor(19, 64, 116));
    painter.fillRect(image.rect(), sky);

    const double w = width;
    const double h = height;
    // The mandible in profile: ramus up to the condyle, body to the chin.
    QPainterPath jaw;
    // Five curves run down the back edge, along the lower edge to the chin and back along the
    // upper edge. The last ends at the starting point, which closes the outline.
    jaw.moveTo(0.60 * w, 0.36 * h);
    jaw.cubicTo(0.58 * w, 0.48 * h, 0.56 * w, 0.58 * h, 0.60 * w, 0.66 * h);
    jaw.cubicTo(0.48 * w, 0.70 * h, 0.30 * w, 0.70 * h, 0.14 * w, 0.64 * h);
    jaw.cubicTo(0.10 * w, 0.60 * h, 0.12 * w, 0.54 * h, 0.18 * w, 0.54 * h);
    jaw.cubicTo(0.32 * w, 0.56 * h, 0.46 * w, 0.54 * h, 0.52 * w, 0.46 * h);
    jaw.cubicTo(0.54 * w, 0.40 * h, 0.56 * w, 0.36 * h, 0.60 * w, 0.36 * h);
    painter.setPen(QPen(QColor(238, 244, 237), 2.0));
    painter.setBrush(QColor(238, 244, 237, 60));
    painter.drawPath(jaw);
    // The articular eminence above the condyle.
    QPainterPath eminence;
    eminence.moveTo(0.46 * w, 0.22 * h);
    eminence.cubicTo(0.56 * w, 0.14 * h, 0.74 * w, 0.14 * h, 0.84 * w, 0.24 * h);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(eminence);
    // The condyle with the rings of its sounds.
    const QPointF condyle(0.66 * w, 0.30 * h);
    // The shorter side sets the radius: 260 x 228 gives 13.68 pixels.
    const double radius = 0.06 * std::min(w, h);
    for (int ring = 1; ring <= 3; ++ring) {
        // The rings grow to 1.6, 2.2 and 2.8 radii while their alpha drops through 150, 100 and
        // 50.
        painter.setPen(QPen(QColor(31, 200, 176, 200 - 50 * ring), 1.5));
        painter.drawEllipse(condyle, radius * (1.0 + 0.6 * ring), radius * (1.0 + 0.6 * ring));
    }
    painter.setPen(Qt::NoPen);
    // Drawn after the rings, opaque and without an outline, so the centre is exactly
    // kAboutCondyle.
    painter.setBrush(kAboutCondyle);
    painter.drawEllipse(condyle, radius, radius);

    // What the system records: jaw motion, muscle activity, joint sounds.
    const double band = 0.08 * h;
    // The three bands begin at 0.74, 0.82 and 0.90 of the height and offsets stay below half a
    // band, so the curves do not overlap. This one makes three full waves.
    DrawTrace(painter, QRectF(0.06 * w, 0.74 * h, 0.88 * w, band), QColor(120, 220, 255),
              [&](double t) { return 0.4 * band * std::sin(t * 6.0 * kPi); });
    DrawTrace(painter, QRectF(0.06 * w, 0.82 * h, 0.88 * w, band), QColor(255, 196, 87), [&](double t) {
        // Cutting the sine off at zero and raising it to the fourth power leaves short bursts with
        // rests between them; the two fast factors fill the bursts with uneven spikes.
        const double envelope = std::pow(std::max(0.0, std::sin(t * 6.0 * kPi + 0.8)), 4.0);
        return 0.45 * band * envelope * std::sin(t * 410.0) * std::cos(t * 173.0);
    });
    DrawTrace(painter, QRectF(0.06 * w, 0.90 * h, 0.88 * w, band), QColor(255, 120, 110), [&](double t) {
        // The phase passes through 0 to 1 in three cycles' length. Starting at 0.15 puts the
        // clicks near t = 0.28, 0.62 and 0.95 instead of at the left edge; each lasts 0.04 of a
        // cycle and fades out linearly.
        const double phase = std::fmod(t * 3.0 + 0.15, 1.0);
        return phase < 0.04 ? 0.45 * band * std::sin(phase * 250.0) * (1.0 - phase / 0.04) : 0.0;
    });
    return image;
}

QImage SurprisePicture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so the ground is filled before anything is drawn.
    image.fill(kSurpriseYellow);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = width;
    const double h = height;
    // Confetti, away from the corners.
    const QColor confetti[] = {QColor(228, 0, 124), QColor(0, 153, 219), QColor(46, 204, 64)};
    for (int i = 0; i < 24; ++i) {
        // The fractional parts scatter the dots without a random generator, so the picture is the
        // same at each call. Centres stay between 0.12 and 0.88 of the size; dot 1 lands at about
        // (0.59, 0.40).
        const double x = (0.12 + 0.76 * std::fmod(i * 0.618, 1.0)) * w;
        const double y = (0.12 + 0.76 * std::fmod(i * 0.371, 1.0)) * h;
        painter.setPen(Qt::NoPen);
        painter.setBrush(confetti[i % 3]);
        painter.drawEllipse(QPointF(x, y), 0.012 * w + 2, 0.012 * w + 2);
    }
    // The tooth: a crown and two roots.
    QPainterPath tooth;
    tooth.moveTo(0.34 * w, 0.36 * h);
    // Runs clockwise from the crown's left edge: over the top, down the right side, round one
    // root, up between the two, round the other and back. The white fill hides the confetti
    // beneath.
    tooth.cubicTo(0.34 * w, 0.24 * h, 0.66 * w, 0.24 * h, 0.66 * w, 0.36 * h);
    tooth.cubicTo(0.67 * w, 0.52 * h, 0.64 * w, 0.62 * h, 0.62 * w, 0.86 * h);
    tooth.cubicTo(0.60 * w, 0.90 * h, 0.56 * w, 0.90 * h, 0.55 * w, 0.84 * h);
    tooth.cubicTo(0.53 * w, 0.70 * h, 0.47 * w, 0.70 * h, 0.45 * w, 0.84 * h);
    tooth.cubicTo(0.44 * w, 0.90 * h, 0.40 * w, 0.90 * h, 0.38 * w, 0.86 * h);
    tooth.cubicTo(0.36 * w, 0.62 * h, 0.33 * w, 0.52 * h, 0.34 * w, 0.36 * h);
    painter.setPen(QPen(QColor(60, 60, 60), 2.0));
    painter.setBrush(Qt::white);
    painter.drawPath(tooth);
    // Sunglasses.
    painter.setPen(QPen(Qt::black, 2.5));
    painter.drawLine(QPointF(0.42 * w, 0.42 * h), QPointF(0.58 * w, 0.42 * h));
    painter.setBrush(Qt::black);
    painter.drawEllipse(QPointF(0.41 * w, 0.44 * h), 0.055 * w, 0.045 * h);
    painter.drawEllipse(QPointF(0.59 * w, 0.44 * h), 0.055 * w, 0.045 * h);
    // A smile.
    painter.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock. From
    // 200 degrees a span of 140 covers the bottom of the ellipse.
    painter.drawArc(QRectF(0.44 * w, 0.48 * h, 0.12 * w, 0.08 * h), 200 * 16, 140 * 16);
    // The party hat.
    QPolygonF hat;
    // The crown's curve peaks at 0.27 of the height, so a brim at 0.29 overlaps it and leaves no
    // gap.
    hat << QPointF(0.42 * w, 0.29 * h) << QPointF(0.58 * w, 0.29 * h) << QPointF(0.50 * w, 0.08 * h);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(228, 0, 124));
    painter.drawPolygon(hat);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(0.50 * w, 0.08 * h), 0.02 * w + 1, 0.02 * w + 1);
    return image;
}

QImage DeviceLabelSymbol(int size) {
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    // The maker's symbol: a factory with a saw-tooth roof and a chimney.
    QPolygonF factory;
    // Goes from the bottom left up the wall, over the roof and chimney and down again; drawPolygon
    // joins the last point to the first along the ground.
    factory << QPointF(0.12 * s, 0.84 * s) << QPointF(0.12 * s, 0.46 * s) << QPointF(0.34 * s, 0.30 * s)
            << QPointF(0.34 * s, 0.46 * s) << QPointF(0.56 * s, 0.30 * s) << QPointF(0.56 * s, 0.46 * s)
            << QPointF(0.70 * s, 0.36 * s) << QPointF(0.70 * s, 0.14 * s) << QPointF(0.84 * s, 0.14 * s)
            << QPointF(0.84 * s, 0.84 * s);
    // A size of 80 gives a pen 2 pixels wide; below 40 the width stays at 1.
    painter.setPen(QPen(Qt::black, std::max(1.0, s / 40.0)));
    painter.setBrush(Qt::black);
    painter.drawPolygon(factory);
    return image;
}

QImage HiddenPhotograph() {
    constexpr int kWidth = 640;
    constexpr int kHeight = 480;
    // The grain loop reads each line as QRgb values, which needs a format of 32 bits per pixel
    // such as this one.
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The wall, lit from a window on the left.
    QLinearGradient wall(0, 0, kWidth, 0);
    wall.setColorAt(0.0, QColor(236, 224, 200));
    wall.setColorAt(1.0, QColor(170, 156, 134));
    painter.fillRect(0, 0, kWidth, 330, wall);
    // The glow's alpha falls to 0 at 260 pixels from its centre, so it melts into the wall without
    // an edge.
    QRadialGradient light(QPointF(60, 120), 260);
    light.setColorAt(0.0, QColor(255, 250, 235, 150));
    light.setColorAt(1.0, QColor(255, 250, 235, 0));
    painter.fillRect(0, 0, kWidth, 330, light);
    // The desk.
    QLinearGradient desk(0, 330, 0, kHeight);
    desk.setColorAt(0.0, QColor(132, 92, 58));
    desk.setColorAt(1.0, QColor(82, 54, 32));
    painter.fillRect(0, 330, kWidth, kHeight - 330, desk);
    // The monitor: stand, bezel and screen with three recordings.
    painter.fillRect(300, 262, 40, 60, QColor(50, 50, 54));
    painter.fillRect(250, 318, 140, 14, QColor(40, 40, 44));
    // The bezel reaches 12 pixels beyond the screen on each side and must be painted before it.
    painter.fillRect(188, 78, 264, 184, QColor(34, 34, 38));
    painter.fillRect(200, 90, 240, 160, kPhotographScreen);
    const QColor traces[] = {QColor(80, 230, 120), QColor(120, 255, 160), QColor(60, 200, 100)};
    for (int row = 0; row < 3; ++row) {
        QPainterPath path;
        for (int x = 0; x <= 220; ++x) {
            const double t = x / 220.0;
            // Baselines lie at 120, 165 and 210 and swings reach at most 14, so the traces stay on
            // the screen. Row 0 is a slow wave; row 1 has four bursts, as the even power makes
            // both half-waves positive; row 2 is flat except in the first twentieth of each third.
            const double y = 120 + row * 45 -
                             (row == 0 ? 12 * std::sin(t * 5 * kPi)
                                       : row == 1 ? 14 * std::sin(t * 300) * std::pow(std::sin(t * 4 * kPi), 4)
                                                  : (std::fmod(t * 3, 1.0) < 0.05 ? 14 * std::sin(t * 900) : 0.0));
            if (x == 0) {
                path.moveTo(210 + x, y);
            } else {
                path.lineTo(210 + x, y);
            }
        }
        painter.setPen(QPen(traces[row], 1.5));
        painter.drawPath(path);
    }
    // The jaw-tracking headset lying on the desk.
    painter.setPen(QPen(QColor(200, 200, 206), 9, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    // Spans 10 to 170 degrees, the top of the ellipse; the two pads drawn next cover its ends.
    painter.drawArc(QRectF(470, 300, 130, 110), 10 * 16, 160 * 16);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(30, 90, 160));
    painter.drawEllipse(QPointF(478, 352), 16, 20);
    painter.drawEllipse(QPointF(592, 352), 16, 20);
    // A coffee cup.
    painter.setBrush(QColor(245, 245, 240));
    painter.drawRoundedRect(QRectF(90, 360, 50, 60), 6, 6);
    painter.setPen(QPen(QColor(245, 245, 240), 6));
    painter.setBrush(Qt::NoBrush);
    painter.drawArc(QRectF(128, 374, 30, 30), -90 * 16, 180 * 16);
    // Painting must be finished before the loop below changes the pixels directly.
    painter.end();

    // The grain of a photograph, the same on every build.
    std::uint32_t state = 0x2545F491u;
    for (int y = 0; y < kHeight; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kWidth; ++x) {
            // A linear congruential generator with a fixed start; unsigned overflow wraps by
            // definition, so the sequence repeats exactly.
            state = state * 1664525u + 1013904223u;
            // Uses the top byte, since the low bits of such a generator repeat after short
            // periods. The remainder 0 to 8 becomes -4 to 4: a byte of 200 gives 2, hence -2.
            const int grain = static_cast<int>((state >> 24) % 9) - 4;
            const QRgb pixel = line[x];
            // One grain value goes to all three channels, so it changes brightness and barely the
            // hue. Clamping keeps bright pixels from wrapping to dark ones.
            line[x] = qRgb(std::clamp(qRed(pixel) + grain, 0, 255), std::clamp(qGreen(pixel) + grain, 0, 255),
                           std::clamp(qBlue(pixel) + grain, 0, 255));
        }
    }
    return image;
}

std::vector<BYTE> SurpriseSound() {
    std::vector<std::uint8_t> samples;
    // Up from 220 to 660 Hz, then down to 330; the second glide starts at the pitch where the
    // first ends.
    AddGlide(samples, 220.0, 660.0, 0.25, 0.8);
    AddGlide(samples, 660.0, 330.0, 0.20, 0.6);
    return winmm::MakePcmWave(samples, kSoundRate);
}

std::vector<BYTE> FoundSound() {
    std::vector<std::uint8_t> samples;
    // Equal start and end frequencies make steady notes. The last pitch is then repeated for
    // longer, for 0.78 seconds in all.
    for (double note : {523.25, 659.25, 783.99, 1046.5}) {
        AddGlide(samples, note, note, 0.12, 0.7);
    }
    AddGlide(samples, 1046.5, 1046.5, 0.30, 0.7);
    return winmm::MakePcmWave(samples, kSoundRate);
}

// Passes functions and not their results. The numbers must stay those the About box asks for.
void AddAboutResources(win::ResourceModule& resources) {
    // Drawn and encoded at their first look-up, so that start-up stays fast.
    resources.AddLazyData(10, IDR_HIDDEN_PHOTOGRAPH, [] { return JpegBytes(HiddenPhotograph(), 88); });
    resources.AddLazyData("WAVE", IDW_SURPRISE_SOUND, SurpriseSound);
    resources.AddLazyData("WAVE", IDW_FOUND_SOUND, FoundSound);
}

} // namespace calyra
