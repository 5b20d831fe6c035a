#include "views/mastication/PatternArtwork.h"

#include "docview/GraphArtwork.h"

#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <cmath>
#include <functional>

namespace clychwvw {
namespace {

// The 16 colours of the standard palette; the tiles use a few of them.
QVector<QRgb> SixteenColours() {
    return {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
            qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
            qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
            qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
}

const QColor kPaper(255, 255, 255);
const QColor kAxis(128, 128, 128);
const QColor kOpening(255, 0, 0);
const QColor kClosing(0, 0, 255);
const QColor kFrame(0, 0, 0);
const QColor kName(0, 0, 0);

constexpr double kPi = 3.14159265358979323846;

// A pattern family's curve: the lateral (or anteroposterior, or speed)
// offset u at depth v, both from 0 to 1; u > 0 lies toward the chewing
// side (anterior in the sagittal tiles, faster in the velocity tiles).
using Curve = std::function<double(double)>;

double Bulge(double v) {
    return std::sin(kPi * v);
}

// Where the plots sit in a tile.
struct Plot {
    double CentreX; // the x of u = 0
    double HalfWidth;
    double Top;
    double Depth;
    bool Mirrored;

    QPointF At(double u, double v) const {
        const double x = CentreX + (Mirrored ? -u : u) * HalfWidth;
        return QPointF(x, Top + v * Depth);
    }
};

void DrawCurve(QPainter& p, const Plot& plot, const Curve& curve, bool closing, QColor colour) {
    QPolygonF line;
    for (int i = 0; i <= 40; ++i) {
        const double v = closing ? 1.0 - i / 40.0 : i / 40.0;
        line << plot.At(curve(v), v);
    }
    QPen pen(colour, 3);
    p.setPen(pen);
    p.drawPolyline(line);
}

// An arrowhead at the middle of a half, pointing the way the jaw moves.
void DrawArrowHead(QPainter& p, const Plot& plot, const Curve& curve, bool closing, QColor colour) {
    const double v0 = closing ? 0.55 : 0.45;
    const double v1 = closing ? 0.45 : 0.55;
    const QPointF a = plot.At(curve(v0), v0);
    const QPointF b = plot.At(curve(v1), v1);
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    const double length = std::hypot(dx, dy);
    if (length <= 0.0) {
        return;
    }
    const double ux = dx / length;
    const double uy = dy / length;
    const QPointF tip = b;
    const QPointF left(tip.x() - 9 * ux + 5 * uy, tip.y() - 9 * uy - 5 * ux);
    const QPointF right(tip.x() - 9 * ux - 5 * uy, tip.y() - 9 * uy + 5 * ux);
    p.setPen(QPen(colour, 1));
    p.setBrush(colour);
    p.drawPolygon(QPolygonF() << tip << left << right);
    p.setBrush(Qt::NoBrush);
}

void DrawPattern(QPainter& p, const Plot& plot, const Curve& opening, const Curve& closing) {
    DrawCurve(p, plot, opening, false, kOpening);
    DrawCurve(p, plot, closing, true, kClosing);
    DrawArrowHead(p, plot, opening, false, kOpening);
    DrawArrowHead(p, plot, closing, true, kClosing);
}

// The sagittal plot: the jaw moves forward as it opens, to the left when
// anterior is drawn to the left (mirrored: to the right).
Plot SagittalPlot(bool mirrored) {
    return mirrored ? Plot{35, 80, 14, 112, false} : Plot{115, 80, 14, 112, true};
}

// The axes of a position plot: the vertical midline and the occlusal line.
void PositionAxes(QPainter& p, const Plot& plot) {
    p.setPen(QPen(kAxis, 1, Qt::DashLine));
    p.drawLine(QPointF(plot.CentreX, plot.Top - 4),
               QPointF(plot.CentreX, plot.Top + plot.Depth + 4));
    p.drawLine(QPointF(12, plot.Top), QPointF(kTileWidth - 12, plot.Top));
}

// The class names in a small block font of our own (5 x 7 cells, each
// cell a 3-pixel square), so the tiles need no font of the system: they
// are drawn when the library's resources are first looked up, which may
// be before any window exists.
const char* Glyph(char c) {
    switch (c) {
    case 'F':
        return "11111"
               "10000"
               "10000"
               "11110"
               "10000"
               "10000"
               "10000";
    case 'S':
        return "01111"
               "10000"
               "10000"
               "01110"
               "00001"
               "00001"
               "11110";
    case 'H':
        return "10001"
               "10001"
               "10001"
               "11111"
               "10001"
               "10001"
               "10001";
    case 'O':
        return "01110"
               "10001"
               "10001"
               "10001"
               "10001"
               "10001"
               "01110";
    case 'V':
        return "10001"
               "10001"
               "10001"
               "10001"
               "10001"
               "01010"
               "00100";
    case 'C':
        return "01111"
               "10000"
               "10000"
               "10000"
               "10000"
               "10000"
               "01111";
    case '-':
        return "00000"
               "00000"
               "00000"
               "11111"
               "00000"
               "00000"
               "00000";
    case '1':
        return "00100"
               "01100"
               "00100"
               "00100"
               "00100"
               "00100"
               "01110";
    case '2':
        return "01110"
               "10001"
               "00001"
               "00010"
               "00100"
               "01000"
               "11111";
    case '3':
        return "11110"
               "00001"
               "00001"
               "01110"
               "00001"
               "00001"
               "11110";
    case '4':
        return "00010"
               "00110"
               "01010"
               "10010"
               "11111"
               "00010"
               "00010";
    default:
        return nullptr;
    }
}

void DrawName(QPainter& p, const char* name, int left, int top) {
    constexpr int cell = 3;
    int x = left;
    for (const char* c = name; *c; ++c) {
        if (const char* glyph = Glyph(*c)) {
            for (int row = 0; row < 7; ++row) {
                for (int column = 0; column < 5; ++column) {
                    if (glyph[row * 5 + column] == '1') {
                        p.fillRect(x + column * cell, top + row * cell, cell, cell, kName);
                    }
                }
            }
        }
        x += 6 * cell;
    }
}

// The tile of one class: the family's shape and its name.
void DrawClass(QPainter& p, int patternClass, bool mirrored) {
    const Plot middle{75, 52, 14, 112, mirrored};
    switch (patternClass) {
    case 1: // teardrop: open down the midline, close from the chewing side
        PositionAxes(p, middle);
        DrawPattern(
            p, middle, [](double v) { return -0.12 * Bulge(v); },
            [](double v) { return 0.75 * std::pow(Bulge(v), 0.8); });
        break;
    case 2: // chopping: open and close on the midline
        PositionAxes(p, middle);
        DrawPattern(
            p, middle, [](double v) { return -0.08 * Bulge(v); },
            [](double v) { return 0.12 * Bulge(v); });
        break;
    case 3: // reversed: open toward the chewing side, close on the midline
        PositionAxes(p, middle);
        DrawPattern(
            p, middle, [](double v) { return 0.75 * std::pow(Bulge(v), 0.8); },
            [](double v) { return -0.12 * Bulge(v); });
        break;
    case 4: // crossed: open to the other side, close from the chewing side
        PositionAxes(p, middle);
        DrawPattern(
            p, middle, [](double v) { return -0.6 * Bulge(v); },
            [](double v) { return 0.6 * Bulge(v); });
        break;
    case 5: { // sagittal: forward on opening, a narrow loop closing in front
        const Plot sagittal = SagittalPlot(mirrored);
        PositionAxes(p, sagittal);
        DrawPattern(
            p, sagittal, [](double v) { return 0.55 * v; },
            [](double v) { return 0.55 * v + 0.22 * Bulge(v); });
        break;
    }
    case 6: { // sagittal: the closing path behind the opening path
        const Plot sagittal = SagittalPlot(mirrored);
        PositionAxes(p, sagittal);
        DrawPattern(
            p, sagittal, [](double v) { return 0.55 * v + 0.22 * Bulge(v); },
            [](double v) { return 0.55 * v; });
        break;
    }
    case 7: { // horizontal: forward on the midline, back from the chewing side
        const Plot top{75, 52, 24, 100, mirrored};
        PositionAxes(p, top);
        DrawPattern(
            p, top, [](double v) { return -0.1 * Bulge(v); },
            [](double v) { return 0.7 * Bulge(v); });
        break;
    }
    case 8: { // horizontal: out toward the chewing side, back on the midline
        const Plot top{75, 52, 24, 100, mirrored};
        PositionAxes(p, top);
        DrawPattern(
            p, top, [](double v) { return 0.7 * Bulge(v); },
            [](double v) { return -0.1 * Bulge(v); });
        break;
    }
    case 9:
    case 10:
    case 11: {                                     // opening speed against depth, right of the axis
        const Plot speed{25, 110, 14, 112, false}; // never mirrored
        PositionAxes(p, speed);
        const Curve shapes[] = {
            [](double v) { return Bulge(v); },                 // smooth bell
            [](double v) { return Bulge(std::pow(v, 0.55)); }, // early peak
            [](double v) { return 0.65 * Bulge(v) + 0.3 * std::fabs(std::sin(3 * kPi * v)); },
        };
        DrawCurve(p, speed, shapes[patternClass - 9], false, kOpening);
        DrawArrowHead(p, speed, shapes[patternClass - 9], false, kOpening);
        break;
    }
    case 12:
    case 13:
    case 14: { // closing speed against depth, left of the axis
        const Plot speed{125, 110, 14, 112, false};
        PositionAxes(p, speed);
        const Curve shapes[] = {
            [](double v) { return -Bulge(v); },                // smooth bell
            [](double v) { return -Bulge(std::pow(v, 1.8)); }, // late peak
            [](double v) { return -(0.65 * Bulge(v) + 0.3 * std::fabs(std::sin(3 * kPi * v))); },
        };
        DrawCurve(p, speed, shapes[patternClass - 12], true, kClosing);
        DrawArrowHead(p, speed, shapes[patternClass - 12], true, kClosing);
        break;
    }
    default:
        return;
    }
    static const char* const kNames[] = {"F-1", "F-2",  "F-3",  "F-4",  "S-1",  "S-2",  "H-1",
                                         "H-2", "OV-1", "OV-2", "OV-3", "CV-1", "CV-2", "CV-3"};
    DrawName(p, kNames[patternClass - 1], 6, kTileHeight - 27);
}

QImage Indexed(const QImage& image) {
    return image.convertToFormat(QImage::Format_Indexed8, SixteenColours(), Qt::ThresholdDither);
}

} // namespace

std::vector<BYTE> ClassTileFile(int patternClass, bool mirrored) {
    QImage image(kTileWidth, kTileHeight, QImage::Format_RGB32);
    image.fill(kPaper);
    {
        QPainter p(&image);
        DrawClass(p, patternClass, mirrored);
        p.setPen(QPen(kFrame, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(0, 0, kTileWidth - 1, kTileHeight - 1);
    }
    return clydocvw::BitmapFileOf(Indexed(image));
}

std::vector<BYTE> ArrowButtonFile(bool up, bool pressed) {
    QImage image(kArrowSize, kArrowSize, QImage::Format_RGB32);
    image.fill(QColor(192, 192, 192));
    {
        QPainter p(&image);
        const QColor light = pressed ? QColor(128, 128, 128) : QColor(255, 255, 255);
        const QColor dark = pressed ? QColor(255, 255, 255) : QColor(128, 128, 128);
        p.setPen(light);
        p.drawLine(0, 0, kArrowSize - 1, 0);
        p.drawLine(0, 0, 0, kArrowSize - 1);
        p.setPen(dark);
        p.drawLine(0, kArrowSize - 1, kArrowSize - 1, kArrowSize - 1);
        p.drawLine(kArrowSize - 1, 0, kArrowSize - 1, kArrowSize - 1);
        // A black triangle, 11 pixels at its base and 6 high, in the middle;
        // pressed, it moves a pixel down and right.
        const int shift = pressed ? 1 : 0;
        p.setPen(QColor(0, 0, 0));
        for (int row = 0; row < 6; ++row) {
            const int y = (up ? 7 + row : 12 - row) + shift;
            p.drawLine(9 - row + shift, y, 9 + row + shift, y);
        }
    }
    return clydocvw::BitmapFileOf(Indexed(image));
}

} // namespace clychwvw
