/*
 * Implements a small GDI+ style flat API on top of Qt. The create calls allocate plain state
 * holders, the set calls change them, and the caller frees each with its delete call. Nothing is
 * drawn until a fill, line or text call, which checks its own arguments, works out its extent in
 * world coordinates and passes a lambda to Paint. Paint alone obtains the painter from the device
 * context, applies the world transform and smoothing held by the graphics object, runs the lambda
 * and hands the painter back with the mapped extent.
 */
#include "platform/gdiplus/GdiPlusFlat.h"

#include "platform/owl/ForeignDraw.h"
#include "platform/win/Cp1252.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>

#include <vector>

// The DC is borrowed: deleting this object does not release it. A new object starts with an
// identity world transform and no anti-aliasing.
class GpGraphics {
public:
    HDC Dc = nullptr;
    QTransform World;
    bool AntiAlias = false;
};

class GpPen {
public:
    QColor Color;
    REAL Width = 1.0f;
};

class GpFontFamily {
public:
    QString Name;
};

class GpFontCollection {};

class GpFont {
public:
    QFont Font;
};

class GpMatrix {
public:
    QTransform Transform;
};

class GpStringFormat {
public:
    GpStringAlignment Align = StringAlignmentNear;
};

namespace {

// QColor takes alpha last, while ARGB keeps it in the top byte: 0x80FF0000 becomes red 255, green
// 0, blue 0, alpha 128.
QColor FromARGB(ARGB value) {
    return QColor(static_cast<int>((value >> 16) & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>(value & 0xFF), static_cast<int>(value >> 24));
}

// Runs `draw` with a painter set up for the graphics object: the DC's
// mapping behind the world transform, anti-aliasing as asked. `bounds` is
// the drawing's extent in world coordinates.
template <class Draw>
GpStatus Paint(GpGraphics* graphics, const QRectF& bounds, Draw draw) {
    // Checked here so that the drawing calls can pass `graphics` on untested.
    if (!graphics) {
        return InvalidParameter;
    }
    QTransform page;
    QPainter* p = OWL::BeginForeignDraw(graphics->Dc, page);
    if (!p) {
        return GenericError;
    }
    // Qt applies the left factor first, so points go through the world transform and then the DC's
    // mapping.
    const QTransform whole = graphics->World * page;
    p->setTransform(whole);
    p->setRenderHint(QPainter::Antialiasing, graphics->AntiAlias);
    p->setRenderHint(QPainter::TextAntialiasing, graphics->AntiAlias);
    draw(*p);
    // The transform is undone before the painter is handed back; the extent is mapped by the saved
    // matrix, so it matches what was drawn with.
    p->resetTransform();
    OWL::EndForeignDraw(graphics->Dc, whole.mapRect(bounds));
    return Ok;
}

} // namespace

std::u16string AnsiToWide(const char* text) {
    std::u16string wide;
    for (const char* c = text; c && *c; ++c) {
        // Without the unsigned cast, bytes from 0x80 up would be negative where char is signed.
        // Byte 0x80, the euro sign in this code page, becomes U+20AC.
        wide.push_back(static_cast<char16_t>(win::Cp1252ToCodePoint(static_cast<unsigned char>(*c))));
    }
    return wide;
}

GpStatus GdipCreateFromHDC(HDC dc, GpGraphics** graphics) {
    if (!dc || !graphics) {
        return InvalidParameter;
    }
    *graphics = new GpGraphics;
    (*graphics)->Dc = dc;
    return Ok;
}

// Deleting null does nothing and still returns Ok; the other delete calls behave alike.
GpStatus GdipDeleteGraphics(GpGraphics* graphics) {
    delete graphics;
    return Ok;
}

GpStatus GdipSetSmoothingMode(GpGraphics* graphics, GpSmoothingMode mode) {
    if (!graphics) {
        return InvalidParameter;
    }
    graphics->AntiAlias = mode == SmoothingModeAntiAlias;
    return Ok;
}

GpStatus GdipSetPageUnit(GpGraphics* graphics, GpUnit unit) {
    // Only pixels (the DC's logical units) are supported.
    return graphics && unit == UnitPixel ? Ok : InvalidParameter;
}

GpStatus GdipResetClip(GpGraphics* graphics) {
    // The graphics object keeps no clip of its own: the DC's clip applies.
    return graphics ? Ok : InvalidParameter;
}

GpStatus GdipSetWorldTransform(GpGraphics* graphics, GpMatrix* matrix) {
    if (!graphics || !matrix) {
        return InvalidParameter;
    }
    // The matrix is copied and replaces the earlier one, so the caller may change or delete
    // `matrix` afterwards without affecting the graphics object.
    graphics->World = matrix->Transform;
    return Ok;
}

GpStatus GdipCreateSolidFill(ARGB color, GpSolidFill** brush) {
    if (!brush) {
        return InvalidParameter;
    }
    *brush = new GpSolidFill(color);
    return Ok;
}

GpStatus GdipDeleteBrush(GpBrush* brush) {
    delete brush;
    return Ok;
}

GpStatus GdipFillPolygonI(GpGraphics* graphics, GpBrush* brush, const GpPoint* points, int count,
                          GpFillMode mode) {
    if (!brush || !points || count < 3) {
        return InvalidParameter;
    }
    QPolygonF polygon;
    for (int i = 0; i < count; ++i) {
        polygon << QPointF(points[i].X, points[i].Y);
    }
    return Paint(graphics, polygon.boundingRect(), [&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(FromARGB(brush->Color));
        // Where outlines overlap the modes differ: the middle of a five-pointed star drawn in one
        // stroke is filled by winding and left empty by odd-even.
        p.drawPolygon(polygon, mode == FillModeWinding ? Qt::WindingFill : Qt::OddEvenFill);
    });
}

GpStatus GdipFillEllipseI(GpGraphics* graphics, GpBrush* brush, int x, int y, int width, int height) {
    if (!brush) {
        return InvalidParameter;
    }
    if (width <= 0 || height <= 0) {
        return Ok; // nothing to fill
    }
    const QRectF rect(x, y, width, height);
    return Paint(graphics, rect, [&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(FromARGB(brush->Color));
        p.drawEllipse(rect);
    });
}

GpStatus GdipSetCompositingQuality(GpGraphics* graphics, GpCompositingQuality) {
    return graphics ? Ok : InvalidParameter;
}

GpStatus GdipCreatePen1(ARGB color, REAL width, GpUnit unit, GpPen** pen) {
    if (!pen || (unit != UnitPixel && unit != UnitWorld)) {
        return InvalidParameter;
    }
    *pen = new GpPen;
    (*pen)->Color = FromARGB(color);
    (*pen)->Width = width;
    return Ok;
}

GpStatus GdipDeletePen(GpPen* pen) {
    delete pen;
    return Ok;
}

GpStatus GdipDrawLineI(GpGraphics* graphics, GpPen* pen, int x1, int y1, int x2, int y2) {
    if (!pen) {
        return InvalidParameter;
    }
    const QLineF line(x1, y1, x2, y2);
    const qreal half = pen->Width / 2.0 + 1.0;
    // normalized() is needed for lines running left or up: from (10, 20) to (4, 20) the raw width
    // is -6. With pen width 3 the margin is 2.5, giving x from 1.5 to 12.5.
    const QRectF bounds = QRectF(line.p1(), line.p2()).normalized().adjusted(-half, -half, half, half);
    return Paint(graphics, bounds, [&](QPainter& p) {
        QPen qpen(pen->Color);
        qpen.setWidthF(pen->Width);
        // A cosmetic pen keeps its width whatever the transform, so a scaled world does not
        // thicken the line.
        qpen.setCosmetic(true);
        p.setPen(qpen);
        p.drawLine(line);
    });
}

// The name is only stored, not looked up, so a family that is not installed still returns Ok; Qt
// picks a substitute when the font is used.
GpStatus GdipCreateFontFamilyFromName(const WCHAR* name, GpFontCollection*, GpFontFamily** family) {
    if (!name || !family) {
        return InvalidParameter;
    }
    *family = new GpFontFamily;
    (*family)->Name = QString::fromUtf16(name);
    return Ok;
}

GpStatus GdipDeleteFontFamily(GpFontFamily* family) {
    delete family;
    return Ok;
}

GpStatus GdipCreateFont(const GpFontFamily* family, REAL size, int style, GpUnit unit, GpFont** font) {
    if (!family || !font || size <= 0 || unit != UnitPixel) {
        return InvalidParameter;
    }
    *font = new GpFont;
    (*font)->Font = QFont(family->Name);
    (*font)->Font.setPixelSize(qRound(size));
    (*font)->Font.setBold((style & FontStyleBold) != 0);
    return Ok;
}

GpStatus GdipDeleteFont(GpFont* font) {
    delete font;
    return Ok;
}

GpStatus GdipGetFontHeightGivenDPI(const GpFont* font, REAL, REAL* height) {
    if (!font || !height) {
        return InvalidParameter;
    }
    *height = static_cast<REAL>(QFontMetricsF(font->Font).lineSpacing());
    return Ok;
}

// A point maps to x' = m11*x + m21*y + dx and y' = m12*x + m22*y + dy; (1, 0, 0, -1, 0, 100) takes
// (10, 30) to (10, 70).
GpStatus GdipCreateMatrix2(REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy, GpMatrix** matrix) {
    if (!matrix) {
        return InvalidParameter;
    }
    *matrix = new GpMatrix;
    (*matrix)->Transform = QTransform(m11, m12, m21, m22, dx, dy);
    return Ok;
}

GpStatus GdipDeleteMatrix(GpMatrix* matrix) {
    delete matrix;
    return Ok;
}

GpStatus GdipCreateStringFormat(int, int, GpStringFormat** format) {
    if (!format) {
        return InvalidParameter;
    }
    *format = new GpStringFormat;
    return Ok;
}

GpStatus GdipSetStringFormatAlign(GpStringFormat* format, GpStringAlignment align) {
    if (!format) {
        return InvalidParameter;
    }
    format->Align = align;
    return Ok;
}

GpStatus GdipDeleteStringFormat(GpStringFormat* format) {
    delete format;
    return Ok;
}

GpStatus GdipDrawString(GpGraphics* graphics, const WCHAR* text, int length, const GpFont* font,
                        const GpRectF* layout, const GpStringFormat* format, const GpBrush* brush) {
    if (!text || !font || !layout || !brush) {
        return InvalidParameter;
    }
    const QString string = length < 0 ? QString::fromUtf16(text) : QString::fromUtf16(text, length);
    const QFontMetricsF metrics(font->Font);
    const qreal width = metrics.horizontalAdvance(string);
    const GpStringAlignment align = format ? format->Align : StringAlignmentNear;
    qreal x = layout->X;
    // With X 100, Width 0 and text 40 wide, centre starts at 80 and far at 60.
    if (align == StringAlignmentCenter) {
        x += (layout->Width - width) / 2.0;
    } else if (align == StringAlignmentFar) {
        x += layout->Width - width;
    }
    const QRectF bounds(x, layout->Y, width, metrics.lineSpacing());
    return Paint(graphics, bounds, [&](QPainter& p) {
        p.setFont(font->Font);
        p.setPen(FromARGB(brush->Color));
        // drawText places the baseline at the given point, so the ascent is added to put the
        // line's top at layout->Y.
        p.drawText(QPointF(x, layout->Y + metrics.ascent()), string);
    });
}
