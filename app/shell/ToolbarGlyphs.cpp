#include "app/shell/ToolbarGlyphs.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>

namespace calyra {

namespace {

// Colours of the pictures.
const QColor kInk(24, 24, 24);
const QColor kBlue(20, 80, 200);
const QColor kLightBlue(120, 170, 240);
const QColor kYellow(245, 205, 50);
const QColor kRed(205, 30, 30);
const QColor kGreen(20, 140, 50);
const QColor kWhite(255, 255, 255);
const QColor kPaper(250, 250, 236);
const QColor kDarkGrey(90, 90, 90);
const QRgb kTransparent = qRgb(192, 192, 192);

QPen Line(const QColor& colour, double width = 1.6) {
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A sheet of paper with a folded corner, (x, y) its top left.
void Sheet(QPainter& p, double x, double y, double w, double h) {
    QPainterPath path;
    path.moveTo(x, y);
    path.lineTo(x + w - 6, y);
    path.lineTo(x + w, y + 6);
    path.lineTo(x + w, y + h);
    path.lineTo(x, y + h);
    path.closeSubpath();
    p.setPen(Line(kInk, 1.4));
    p.setBrush(kPaper);
    p.drawPath(path);
}

void TextLines(QPainter& p, double x, double y, double w, int count, double step = 4) {
    p.setPen(Line(kDarkGrey, 1.2));
    for (int i = 0; i < count; ++i) {
        p.drawLine(QPointF(x, y + i * step), QPointF(x + w, y + i * step));
    }
}

void Person(QPainter& p, double cx, double top, double scale, const QColor& colour) {
    p.setPen(Line(kInk, 1.2));
    p.setBrush(colour);
    p.drawEllipse(QPointF(cx, top + 5 * scale), 5 * scale, 5 * scale);
    QPainterPath body;
    body.moveTo(cx - 10 * scale, top + 22 * scale);
    body.cubicTo(cx - 10 * scale, top + 12 * scale, cx + 10 * scale, top + 12 * scale, cx + 10 * scale,
                 top + 22 * scale);
    body.closeSubpath();
    p.drawPath(body);
}

void Frame(QPainter& p, double x, double y, double w, double h) {
    p.setPen(Line(kInk, 1.4));
    p.setBrush(kWhite);
    p.drawRect(QRectF(x, y, w, h));
    p.setBrush(kBlue);
    p.drawRect(QRectF(x, y, w, 4));
}

void Magnifier(QPainter& p, double cx, double cy, double r) {
    p.setPen(Line(kInk, 3.0));
    p.drawLine(QPointF(cx + r * 0.7, cy + r * 0.7), QPointF(cx + r * 1.8, cy + r * 1.8));
    p.setPen(Line(kInk, 1.8));
    p.setBrush(kLightBlue);
    p.drawEllipse(QPointF(cx, cy), r, r);
}

void Floppy(QPainter& p, double x, double y, double s) {
    p.setPen(Line(kInk, 1.3));
    p.setBrush(kBlue);
    p.drawRect(QRectF(x, y, s, s));
    p.setBrush(kWhite);
    p.drawRect(QRectF(x + s * 0.2, y + s * 0.05, s * 0.6, s * 0.35));
    p.setBrush(kDarkGrey);
    p.drawRect(QRectF(x + s * 0.25, y + s * 0.6, s * 0.5, s * 0.35));
}

void Globe(QPainter& p, double cx, double cy, double r) {
    p.setPen(Line(kInk, 1.4));
    p.setBrush(kLightBlue);
    p.drawEllipse(QPointF(cx, cy), r, r);
    p.setBrush(Qt::NoBrush);
    p.setPen(Line(kBlue, 1.2));
    p.drawEllipse(QPointF(cx, cy), r * 0.45, r);
    p.drawLine(QPointF(cx - r, cy), QPointF(cx + r, cy));
    p.drawLine(QPointF(cx - r * 0.85, cy - r * 0.5), QPointF(cx + r * 0.85, cy - r * 0.5));
    p.drawLine(QPointF(cx - r * 0.85, cy + r * 0.5), QPointF(cx + r * 0.85, cy + r * 0.5));
}

void Arrow(QPainter& p, QPointF from, QPointF to, const QColor& colour, double width = 2.2) {
    p.setPen(Line(colour, width));
    p.drawLine(from, to);
    const QPointF d = (to - from) / std::max(1.0, std::hypot((to - from).x(), (to - from).y()));
    const QPointF n(-d.y(), d.x());
    QPainterPath head;
    head.moveTo(to + d * 2);
    head.lineTo(to - d * 5 + n * 4);
    head.lineTo(to - d * 5 - n * 4);
    head.closeSubpath();
    p.setBrush(colour);
    p.setPen(Line(colour, 1));
    p.drawPath(head);
}

// A bold question mark filling a `size` square: a hook and a dot, drawn as
// shapes (lettering would start a font engine for a single picture).
void QuestionMark(QPainter& p, double x, double y, double size, const QColor& colour) {
    const double cx = x + size / 2;
    const double r = 0.2 * size;
    const QPointF hookCentre(cx, y + 0.33 * size);
    QPainterPath hook;
    hook.arcMoveTo(QRectF(hookCentre.x() - r, hookCentre.y() - r, 2 * r, 2 * r), 165);
    hook.arcTo(QRectF(hookCentre.x() - r, hookCentre.y() - r, 2 * r, 2 * r), 165, -225);
    hook.quadTo(QPointF(cx, y + 0.55 * size), QPointF(cx, y + 0.66 * size));
    QPen pen(colour, 0.15 * size, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(hook);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QPointF(cx, y + 0.85 * size), 0.09 * size, 0.09 * size);
}

void Wave(QPainter& p, double x, double y, double w, double amplitude, const QColor& colour, double width = 1.6) {
    QPainterPath path;
    path.moveTo(x, y);
    for (int i = 1; i <= 24; ++i) {
        const double t = i / 24.0;
        path.lineTo(x + t * w, y + amplitude * std::sin(t * 4 * 3.14159265) * (i % 2 ? 1.0 : 0.6));
    }
    p.setPen(Line(colour, width));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

// One picture in a 32 by 32 drawing space, by the command id it belongs to.
void Draw(QPainter& p, UINT picture) {
    switch (picture) {
    case 141: // patient list: a person and a list
        Sheet(p, 14, 4, 15, 22);
        TextLines(p, 17, 10, 9, 4);
        Person(p, 11, 8, 0.95, kBlue);
        break;
    case 115: // patient menu: a person leaving (arrow out)
        Person(p, 12, 5, 1.0, kBlue);
        Arrow(p, QPointF(18, 27), QPointF(30, 27), kRed);
        break;
    case 103: // image library: a picture with a mountain and a sun
        p.setPen(Line(kInk, 1.4));
        p.setBrush(kLightBlue);
        p.drawRect(QRectF(3, 6, 26, 20));
        p.setBrush(kGreen);
        p.drawPolygon(QPolygonF({QPointF(4, 25), QPointF(13, 13), QPointF(20, 21), QPointF(23, 17), QPointF(28, 25)}));
        p.setBrush(kYellow);
        p.drawEllipse(QPointF(22, 11), 3, 3);
        break;
    case 210: // movie library: a film strip
        p.setPen(Line(kInk, 1.2));
        p.setBrush(kDarkGrey);
        p.drawRect(QRectF(3, 6, 26, 20));
        p.setBrush(kWhite);
        for (int i = 0; i < 6; ++i) {
            p.drawRect(QRectF(5 + i * 4, 7.5, 2, 2.5));
            p.drawRect(QRectF(5 + i * 4, 22, 2, 2.5));
        }
        p.setBrush(kLightBlue);
        p.drawRect(QRectF(5, 12, 10, 8));
        p.drawRect(QRectF(17, 12, 10, 8));
        break;
    case 215: // insurance documents: a sheet with a red cross
        Sheet(p, 6, 3, 20, 26);
        TextLines(p, 9, 21, 14, 2);
        p.setPen(Qt::NoPen);
        p.setBrush(kRed);
        p.drawRect(QRectF(14, 7, 4, 11));
        p.drawRect(QRectF(10.5, 10.5, 11, 4));
        break;
    case 24337: // print: a printer with a sheet
        Sheet(p, 9, 3, 14, 12);
        p.setPen(Line(kInk, 1.4));
        p.setBrush(kDarkGrey);
        p.drawRect(QRectF(3, 14, 26, 10));
        p.setBrush(kPaper);
        p.drawRect(QRectF(8, 21, 16, 8));
        p.setBrush(kGreen);
        p.drawEllipse(QPointF(25, 17), 1.5, 1.5);
        break;
    case 230: // view reports: a report with a bar chart
        Sheet(p, 5, 3, 22, 26);
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        p.drawRect(QRectF(9, 18, 3, 7));
        p.setBrush(kRed);
        p.drawRect(QRectF(14, 12, 3, 13));
        p.setBrush(kGreen);
        p.drawRect(QRectF(19, 15, 3, 10));
        TextLines(p, 9, 8, 12, 1);
        break;
    case 234: // the maker's web site: a globe
        Globe(p, 16, 16, 12);
        break;
    case 227: // web documents: a sheet in front of a globe
        Globe(p, 12, 12, 9);
        Sheet(p, 15, 12, 13, 17);
        TextLines(p, 18, 18, 7, 3);
        break;
    case 7001: // help contents: a book with a question mark
        p.setPen(Line(kInk, 1.4));
        p.setBrush(kBlue);
        p.drawRect(QRectF(6, 3, 20, 26));
        p.setBrush(kWhite);
        p.drawRect(QRectF(22, 5, 3, 22));
        QuestionMark(p, 6, 6, 18, kYellow);
        break;
    case 7007: // context help: an arrow with a question mark
        Arrow(p, QPointF(4, 26), QPointF(14, 6), kInk, 2.6);
        QuestionMark(p, 13, 8, 20, kBlue);
        break;
    case 24332: // open a trace: an open folder
        p.setPen(Line(kInk, 1.3));
        p.setBrush(QColor(200, 160, 30));
        p.drawPolygon(QPolygonF({QPointF(3, 8), QPointF(11, 8), QPointF(13, 10), QPointF(25, 10), QPointF(25, 26),
                                 QPointF(3, 26)}));
        p.setBrush(kYellow);
        p.drawPolygon(QPolygonF({QPointF(3, 26), QPointF(8, 15), QPointF(30, 15), QPointF(25, 26)}));
        break;
    case 24333: // save: a diskette
        Floppy(p, 5, 5, 22);
        break;
    case 24343: // save all: two diskettes
        Floppy(p, 3, 3, 17);
        Floppy(p, 12, 12, 17);
        break;
    case 24365: // close all views: windows with a red cross
        Frame(p, 3, 3, 18, 14);
        Frame(p, 8, 9, 18, 14);
        p.setPen(Line(kRed, 3.2));
        p.drawLine(QPointF(18, 18), QPointF(29, 29));
        p.drawLine(QPointF(29, 18), QPointF(18, 29));
        break;
    case 23550: // zoom view: a magnifier
        Magnifier(p, 13, 13, 9);
        p.setPen(Line(kInk, 1.6));
        p.drawLine(QPointF(9, 13), QPointF(17, 13));
        p.drawLine(QPointF(13, 9), QPointF(13, 17));
        break;
    case 23551: // mark the zoom cursor: a flag on a trace
        Wave(p, 2, 22, 28, 4, kBlue);
        p.setPen(Line(kInk, 1.8));
        p.drawLine(QPointF(12, 4), QPointF(12, 29));
        p.setBrush(kRed);
        p.setPen(Line(kRed, 1));
        p.drawPolygon(QPolygonF({QPointF(12, 4), QPointF(24, 8), QPointF(12, 12)}));
        break;
    case 23553: // unmark all: flags crossed out
        Wave(p, 2, 22, 28, 4, kBlue);
        p.setPen(Line(kInk, 1.6));
        p.drawLine(QPointF(9, 4), QPointF(9, 29));
        p.drawLine(QPointF(21, 4), QPointF(21, 29));
        p.setPen(Line(kRed, 3));
        p.drawLine(QPointF(4, 4), QPointF(28, 28));
        break;
    case 23557: // vertical scale: a double arrow along a ruler
        p.setPen(Line(kInk, 1.4));
        for (int i = 0; i < 6; ++i) {
            p.drawLine(QPointF(20, 5 + i * 4.4), QPointF(i % 2 ? 24 : 27, 5 + i * 4.4));
        }
        p.drawLine(QPointF(20, 4), QPointF(20, 28));
        Arrow(p, QPointF(11, 16), QPointF(11, 4), kBlue);
        Arrow(p, QPointF(11, 16), QPointF(11, 28), kBlue);
        break;
    case 240: // summary views: a table of results
        Sheet(p, 4, 4, 24, 24);
        p.setPen(Line(kBlue, 1.3));
        for (int i = 0; i < 4; ++i) {
            p.drawLine(QPointF(7, 10 + i * 4.5), QPointF(25, 10 + i * 4.5));
        }
        p.drawLine(QPointF(14, 8), QPointF(14, 25));
        break;
    case 23558: // find the next vibration: a burst and an arrow
        Wave(p, 2, 12, 18, 7, kBlue);
        Arrow(p, QPointF(8, 25), QPointF(28, 25), kRed);
        break;
    case 325: // play joint sounds: a loudspeaker with waves
        p.setPen(Line(kInk, 1.3));
        p.setBrush(kDarkGrey);
        p.drawPolygon(QPolygonF({QPointF(3, 12), QPointF(9, 12), QPointF(16, 5), QPointF(16, 27), QPointF(9, 20),
                                 QPointF(3, 20)}));
        p.setBrush(Qt::NoBrush);
        p.setPen(Line(kBlue, 1.8));
        p.drawArc(QRectF(12, 10, 10, 12), -50 * 16, 100 * 16);
        p.drawArc(QRectF(12, 5, 16, 22), -50 * 16, 100 * 16);
        break;
    case 23559: // frequency spectra: a bar spectrum
        p.setPen(Line(kInk, 1.4));
        p.drawLine(QPointF(3, 28), QPointF(29, 28));
        p.drawLine(QPointF(3, 28), QPointF(3, 4));
        p.setPen(Qt::NoPen);
        p.setBrush(kGreen);
        for (int i = 0; i < 6; ++i) {
            const double h = std::array<double, 6>{8, 20, 14, 22, 10, 5}[static_cast<std::size_t>(i)];
            p.drawRect(QRectF(5.5 + i * 4, 27 - h, 3, h));
        }
        break;
    case 23580: // wavelet transform: stacked waves in depth
        Wave(p, 2, 8, 20, 3, kLightBlue);
        Wave(p, 6, 15, 20, 4, kBlue);
        Wave(p, 10, 23, 20, 5, kRed);
        break;
    case 380: // tile the mastication summaries: two windows side by side
        Frame(p, 2, 5, 13, 22);
        Frame(p, 17, 5, 13, 22);
        p.setPen(Line(kRed, 1.4));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(8.5, 17), 4, 5);
        p.drawEllipse(QPointF(23.5, 17), 4, 5);
        break;
    case 389: // switch jaw-tracking and EMG mastication views: arrows both ways
        Arrow(p, QPointF(6, 11), QPointF(28, 11), kBlue);
        Arrow(p, QPointF(26, 22), QPointF(4, 22), kGreen);
        break;
    case 326: // tile the pattern sweep and summary views: four windows
        Frame(p, 2, 3, 13, 12);
        Frame(p, 17, 3, 13, 12);
        Frame(p, 2, 17, 13, 12);
        Frame(p, 17, 17, 13, 12);
        break;
    case 201: // T-Scan link: two chain links
        p.setBrush(Qt::NoBrush);
        p.setPen(Line(kInk, 3.0));
        p.drawRoundedRect(QRectF(3, 9, 15, 10), 5, 5);
        p.setPen(Line(kBlue, 3.0));
        p.drawRoundedRect(QRectF(14, 13, 15, 10), 5, 5);
        break;
    case 209: // MatScan link: a pressure mat and a link
        p.setPen(Line(kInk, 1.2));
        p.setBrush(kYellow);
        p.drawRect(QRectF(3, 3, 16, 16));
        for (int i = 1; i < 4; ++i) {
            p.drawLine(QPointF(3 + i * 4, 3), QPointF(3 + i * 4, 19));
            p.drawLine(QPointF(3, 3 + i * 4), QPointF(19, 3 + i * 4));
        }
        p.setBrush(Qt::NoBrush);
        p.setPen(Line(kBlue, 2.6));
        p.drawRoundedRect(QRectF(15, 18, 14, 9), 4, 4);
        break;
    case 211: // patient notebook: a spiral notebook
        p.setPen(Line(kInk, 1.4));
        p.setBrush(kPaper);
        p.drawRect(QRectF(8, 3, 19, 26));
        TextLines(p, 12, 9, 12, 5);
        p.setPen(Line(kDarkGrey, 1.6));
        for (int i = 0; i < 6; ++i) {
            p.drawLine(QPointF(5, 6 + i * 4.2), QPointF(10, 6 + i * 4.2));
        }
        break;
    case 212: // patient images: a person in a picture frame
        p.setPen(Line(kInk, 1.4));
        p.setBrush(kLightBlue);
        p.drawRect(QRectF(3, 4, 26, 24));
        Person(p, 16, 8, 0.9, kYellow);
        break;
    default: break;
    }
}

// The picture at `size` pixels, light grey where nothing is drawn; a
// disabled picture shows its strokes grey with a white edge below right.
QImage Render(UINT picture, int size, bool disabled) {
    QImage drawn(size, size, QImage::Format_ARGB32);
    drawn.fill(Qt::transparent);
    {
        QPainter p(&drawn);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.scale(size / 32.0, size / 32.0);
        Draw(p, picture);
    }
    QImage glyph(size, size, QImage::Format_RGB32);
    glyph.fill(kTransparent);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const QRgb pixel = drawn.pixel(x, y);
            if (qAlpha(pixel) < 110) {
                continue;
            }
            if (disabled) {
                if (x + 1 < size && y + 1 < size && qAlpha(drawn.pixel(x + 1, y + 1)) < 110) {
                    glyph.setPixel(x + 1, y + 1, qRgb(255, 255, 255));
                }
                glyph.setPixel(x, y, qGray(pixel) < 150 ? qRgb(128, 128, 128) : qRgb(168, 168, 168));
            } else {
                QRgb colour = qRgb(qRed(pixel), qGreen(pixel), qBlue(pixel));
                if (colour == kTransparent) {
                    colour = qRgb(191, 191, 191);
                }
                glyph.setPixel(x, y, colour);
            }
        }
    }
    return glyph;
}

// Registers the picture, drawn when it is first looked up: a toolbar
// shows a few of the pictures, and drawing every size and state of every
// picture at the start delayed the first window.
void AddPicture(win::ResourceModule& resources, UINT id, UINT picture, int size, bool disabled) {
    resources.AddLazyBitmapFile(id, [picture, size, disabled] {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        Render(picture, size, disabled).save(&buffer, "BMP");
        return std::vector<BYTE>(bytes.begin(), bytes.end());
    });
}

} // namespace

const std::vector<TToolbarGlyph>& ToolbarGlyphs() {
    static const std::vector<TToolbarGlyph> glyphs{
        {141, 522, 453, 484},     {115, 522, 453, 484},     {103, 521, 452, 483},     {210, 541, 451, 504},
        {215, 523, 456, 486},     {24337, 531, 468, 494},   {230, 539, 480, 502},     {234, 540, 481, 503},
        {227, 547, 477, 510},     {7001, 524, 458, 487},    {7007, 525, 459, 488},    {24332, 534, 472, 497},
        {24333, 529, 466, 492},   {24343, 530, 467, 493},   {24365, 532, 469, 495},   {23550, 526, 460, 489},
        {23551, 527, 461, 490},   {23553, 533, 470, 496},   {23557, 0, 463, 0},       {240, 0, 511, 0},
        {23558, 528, 464, 491},   {325, 538, 478, 501},     {23559, 543, 471, 506},   {23580, 542, 465, 505},
        {380, 544, 457, 507},     {389, 545, 476, 508},     {326, 546, 479, 509},     {201, 536, 455, 499},
        {209, 537, 474, 500},     {211, 520, 450, 482},     {212, 535, 473, 498},
    };
    return glyphs;
}

void AddToolbarGlyphs(win::ResourceModule& resources) {
    for (const TToolbarGlyph& glyph : ToolbarGlyphs()) {
        // The patient list and the patient menu share their large and
        // disabled pictures, which show the patient list's picture.
        const UINT shared = glyph.SmallNormal == 115 ? 141u : glyph.SmallNormal;
        AddPicture(resources, glyph.SmallNormal, glyph.SmallNormal, 20, false);
        AddPicture(resources, glyph.LargeNormal, shared, 32, false);
        if (glyph.SmallDisabled) {
            AddPicture(resources, glyph.SmallDisabled, shared, 20, true);
        }
        if (glyph.LargeDisabled) {
            AddPicture(resources, glyph.LargeDisabled, shared, 32, true);
        }
    }
}

} // namespace calyra
