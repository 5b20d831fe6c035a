// Text output with GDI's rules: the reference point and the alignment flags
// (TA_LEFT/RIGHT/CENTER, TA_TOP/BOTTOM/BASELINE, TA_UPDATECP), the
// background mode, escapement, DrawText's layout flags, and extents and
// metrics in logical units. Positions are mapped by the DC and the text is
// drawn upright in device space, so a y-up mapping never mirrors it.

#include "platform/owl/Gdi.h"

#include "platform/owl/GdiPrivate.h"
#include "platform/owl/QtText.h"

#include <QFontMetrics>
#include <QFontMetricsF>

#include <cmath>
#include <cstring>

using namespace OWL::detail;

namespace {

DeviceContext* Dc(HDC dc) { return LookupDc(dc); }

// lfEscapement counts tenths of a degree, so 900 gives 90.0. A handle that finds no font object
// gives 0, which is upright text.
double Escapement(const DeviceContext& d) {
    auto* font = LookupAs<FontObject>(d.state.font, ObjectKind::Font);
    return font ? font->log.lfEscapement / 10.0 : 0.0;
}

// A negative count means the text ends at its null; any other count is taken as it is, so the text
// then needs no terminator.
int Length(const char* text, int count) {
    return count < 0 ? static_cast<int>(std::strlen(text)) : count;
}

// Draws one line of text with its reference point at device `origin`,
// aligned as `align` says. Returns the advance in device pixels.
double DrawLine(DeviceContext& d, QPointF origin, const QString& text, UINT align,
                const QRectF* opaqueRect = nullptr, const QRectF* clipRect = nullptr,
                const std::vector<double>* advances = nullptr) {
    // A copy, since CurrentTextFont returns a reference into the context's cache, which a later
    // call may rebuild.
    const TextFont font = d.CurrentTextFont();
    const QFontMetricsF& fm = font.metrics;
    double width = 0;
    // With caller-supplied advances the width is their sum, so centring, right alignment and the
    // background cell follow that spacing instead of the font's.
    if (advances) {
        for (double a : *advances) {
            width += a;
        }
    } else {
        width = fm.horizontalAdvance(text);
    }
    const double ascent = font.ascent;
    const double descent = font.descent;
    double dx = 0;
    // TA_CENTER (6) contains the bit of TA_RIGHT (2), so the whole mask has to be compared first;
    // testing TA_RIGHT first would treat centred text as right-aligned. TA_BASELINE (24) and
    // TA_BOTTOM (8) below overlap in the same way.
    if ((align & TA_CENTER) == TA_CENTER) {
        dx = -width / 2.0;
    } else if (align & TA_RIGHT) {
        dx = -width;
    }
    // Offset from the reference point down to the baseline. With ascent 12 and descent 3 the cell
    // spans 0 to 15 for TA_TOP, -12 to 3 for TA_BASELINE and -15 to 0 for TA_BOTTOM.
    double baseline = ascent;
    if ((align & TA_BASELINE) == TA_BASELINE) {
        baseline = 0;
    } else if (align & TA_BOTTOM) {
        baseline = -descent;
    }
    QPainter* p = d.BeginDraw(R2_COPYPEN);
    // The width is returned even when nothing can be drawn, so callers can still move the current
    // position.
    if (!p) {
        return width;
    }
    // The rectangle and the clip are in device coordinates, so both are applied before the painter
    // is translated and rotated.
    if (opaqueRect) {
        p->fillRect(*opaqueRect, ToQColor(d.state.bkColor));
    }
    if (clipRect) {
        // Narrows the DC's own clip if there is one. Without one there is nothing to intersect
        // with, so the rectangle becomes the clip.
        p->setClipRect(*clipRect, d.HasClip() ? Qt::IntersectClip : Qt::ReplaceClip);
        d.PainterChanged();
    }
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Translating before rotating makes the text turn about its reference point. Escapement runs
    // counterclockwise while QPainter::rotate runs clockwise on a y-down device, hence the minus
    // sign below.
    p->translate(std::round(origin.x()), std::round(origin.y()));
    const double angle = Escapement(d);
    if (angle != 0) {
        p->rotate(-angle);
    }
    const QRectF cell(dx, baseline - ascent, width, ascent + descent);
    // OPAQUE mode paints the cell behind the text, but not when the caller's rectangle has already
    // been filled with the same colour.
    if (d.state.bkMode == OPAQUE && !opaqueRect) {
        p->fillRect(cell, ToQColor(d.state.bkColor));
    }
    p->setFont(font.font);
    p->setPen(d.TextColor());
    if (advances) {
        // x stays unrounded and only the drawing position is rounded, so errors do not add up:
        // advances of 7.4 draw at 0, 7 and 15, not at 0, 7 and 14.
        double x = dx;
        for (int i = 0; i < text.size() && i < static_cast<int>(advances->size()); ++i) {
            p->drawText(QPointF(std::round(x), baseline), text.mid(i, 1));
            x += (*advances)[i];
        }
    } else {
        p->drawText(QPointF(std::round(dx), baseline), text);
    }
    // Has to run before resetTransform: it maps the possibly rotated cell to its bounding box in
    // device pixels. The extra pixel on each side covers glyph edges that spill over.
    QRect changed = p->transform().mapRect(cell).toAlignedRect().adjusted(-1, -1, 1, 1);
    if (opaqueRect) {
        changed |= opaqueRect->toAlignedRect();
    }
    p->resetTransform();
    d.AfterDraw(changed);
    return width;
}

// Removes '&' prefixes ("&&" stays one '&').
QString StripPrefixes(const QString& text) {
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        // Skips the '&' and copies the next character unexamined, so "&File" gives "File" and
        // "a&&b" gives "a&b". A '&' at the very end has nothing to mark and is kept.
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) {
            ++i;
        }
        out += text[i];
    }
    return out;
}

// Replaces tabs by blanks, so that later measuring and drawing see plain text. Without `expand`
// each tab becomes a single blank.
QString ExpandTabs(const QString& text, const QFontMetricsF& fm, bool expand) {
    if (!text.contains(QLatin1Char('\t'))) {
        return text;
    }
    if (!expand) {
        QString out = text;
        return out.replace(QLatin1Char('\t'), QLatin1Char(' '));
    }
    // Tab stops every eight average character widths, made of spaces.
    const double stop = 8 * fm.averageCharWidth();
    // The lower bound of one pixel keeps the division below from being by zero.
    const double space = std::max(1.0, fm.horizontalAdvance(QLatin1Char(' ')));
    QString out;
    for (QChar c : text) {
        if (c != QLatin1Char('\t')) {
            out += c;
            continue;
        }
        const double x = fm.horizontalAdvance(out);
        // A position exactly on a stop goes on to the next one. With stops every 48 pixels and
        // blanks of 6, text ending at 50 aims for 96 and gets ceil(46 / 6) = 8 blanks, ending at
        // 98: the stop is reached or slightly passed.
        const double next = (std::floor(x / stop) + 1) * stop;
        const int spaces = std::max(1, static_cast<int>(std::ceil((next - x) / space)));
        out += QString(spaces, QLatin1Char(' '));
    }
    return out;
}

// Breaks a paragraph into lines no wider than `width` at spaces; a word
// wider than the line stays whole.
QStringList WrapWords(const QString& paragraph, const QFontMetricsF& fm, double width) {
    QStringList lines;
    QString line;
    const QStringList words = paragraph.split(QLatin1Char(' '));
    for (int i = 0; i < words.size(); ++i) {
        // Only the first word is taken without a blank before it. Splitting " a" gives an empty
        // word and "a", which join to " a" again, so leading and repeated blanks survive within a
        // line.
        const QString candidate = line.isEmpty() && i == 0 ? words[i] : line + QLatin1Char(' ') + words[i];
        // An empty line is never pushed out here, which is what lets an overlong word stand whole.
        // The blank at the break itself is dropped.
        if (!line.isEmpty() && fm.horizontalAdvance(candidate) > width) {
            lines << line;
            line = words[i];
        } else {
            line = candidate;
        }
    }
    // Runs for an empty paragraph too, giving one empty line, so blank lines keep their height in
    // DrawText.
    lines << line;
    return lines;
}

} // namespace

TextFont::TextFont(const LOGFONT& log_, double scaleY_, int dpi_, const QPaintDevice* device)
    : log(log_), scaleY(scaleY_), dpi(dpi_), font(MakeQFont(log_, scaleY_, device)),
      metrics(device ? QFontMetricsF(font, device) : QFontMetricsF(font)) {
    // Vertical values come from the whole-pixel metrics, so lines step by whole pixels, while
    // widths use the fractional ones in `metrics`.
    const QFontMetrics whole = device ? QFontMetrics(font, device) : QFontMetrics(font);
    ascent = whole.ascent();
    descent = whole.descent();
    // A font may report negative leading; clamping it keeps DT_EXTERNALLEADING from pulling lines
    // together.
    leading = std::max(0, whole.leading());
}

// The cache test of CurrentTextFont: a field left out here would let text be drawn with a stale
// font. The scale is compared exactly, as a mismatch costs only a rebuild. strncmp ignores bytes
// after the face name's terminator.
bool TextFont::Matches(const LOGFONT& other, double otherScaleY, int otherDpi) const {
    return scaleY == otherScaleY && dpi == otherDpi && log.lfHeight == other.lfHeight &&
           log.lfWidth == other.lfWidth && log.lfEscapement == other.lfEscapement &&
           log.lfOrientation == other.lfOrientation && log.lfWeight == other.lfWeight &&
           log.lfItalic == other.lfItalic && log.lfUnderline == other.lfUnderline &&
           log.lfStrikeOut == other.lfStrikeOut && log.lfCharSet == other.lfCharSet &&
           log.lfOutPrecision == other.lfOutPrecision &&
           log.lfClipPrecision == other.lfClipPrecision && log.lfQuality == other.lfQuality &&
           log.lfPitchAndFamily == other.lfPitchAndFamily &&
           std::strncmp(log.lfFaceName, other.lfFaceName, LF_FACESIZE) == 0;
}

// Builds the Qt font only when the selected font, the vertical scale or the device's resolution
// has changed. The reference stays good until a later call rebuilds the cache, so code that calls
// on into drawing keeps a copy. Without a font object a zeroed LOGFONT is used.
const TextFont& DeviceContext::CurrentTextFont() const {
    auto* object = LookupAs<FontObject>(state.font, ObjectKind::Font);
    const LOGFONT log = object ? object->log : LOGFONT{};
    const QPaintDevice* device = surface_ ? surface_->MetricsDevice() : nullptr;
    const int dpi = device ? device->logicalDpiY() : 0;
    const double scaleY = ScaleY();
    if (!textFont_ || !textFont_->Matches(log, scaleY, dpi)) {
        textFont_.emplace(log, scaleY, dpi, device);
    }
    return *textFont_;
}

BOOL TextOut(HDC dc, int x, int y, const char* text, int count) {
    DeviceContext* d = Dc(dc);
    if (!d || !text) {
        return FALSE;
    }
    const QString s = FromCp1252(text, Length(text, count));
    const bool updateCp = (d->state.textAlign & TA_UPDATECP) != 0;
    // With TA_UPDATECP the x and y arguments are ignored and the text starts at the current
    // position.
    const POINT ref = updateCp ? d->state.position : POINT{x, y};
    const QPointF origin = d->ToDevice(ref.x, ref.y);
    const double advance = DrawLine(*d, origin, s, d->state.textAlign);
    if (updateCp) {
        double moved = 0;
        // Centred text leaves the position alone, right-aligned text moves it left by the advance,
        // and other text moves it right, ready for the next call.
        if ((d->state.textAlign & TA_CENTER) == TA_CENTER) {
            moved = 0;
        } else if (d->state.textAlign & TA_RIGHT) {
            moved = -advance;
        } else {
            moved = advance;
        }
        // The advance is in device pixels, so it is added in device space and mapped back. Only x
        // is stored; y stays as it was.
        const QPointF end = d->ToLogical(origin.x() + moved, origin.y());
        d->state.position.x = static_cast<LONG>(std::lround(end.x()));
    }
    return TRUE;
}

BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, const char* text, UINT count,
                const int* dx) {
    DeviceContext* d = Dc(dc);
    if (!d) {
        return FALSE;
    }
    QRectF deviceRect;
    if (rect) {
        deviceRect = d->ToDeviceRect(rect->left, rect->top, rect->right, rect->bottom);
    }
    const QRectF* opaque = (rect && (options & ETO_OPAQUE)) ? &deviceRect : nullptr;
    const QRectF* clip = (rect && (options & ETO_CLIPPED)) ? &deviceRect : nullptr;
    const QString s = text ? FromCp1252(text, static_cast<int>(count)) : QString();
    // An empty or null text still fills the ETO_OPAQUE rectangle, which is how callers paint a
    // plain coloured area with this function.
    if (s.isEmpty()) {
        if (opaque) {
            if (QPainter* p = d->BeginDraw(R2_COPYPEN)) {
                p->fillRect(*opaque, ToQColor(d->state.bkColor));
                d->AfterDraw(opaque->toAlignedRect());
            }
        }
        return TRUE;
    }
    std::vector<double> advances;
    if (dx) {
        // The spacing in `dx` is in logical units and is scaled to device pixels here. One entry
        // is read for each character, so the array must be at least as long as the text.
        for (int i = 0; i < s.size(); ++i) {
            advances.push_back(dx[i] * d->ScaleX());
        }
    }
    const bool updateCp = (d->state.textAlign & TA_UPDATECP) != 0;
    const POINT ref = updateCp ? d->state.position : POINT{x, y};
    const QPointF origin = d->ToDevice(ref.x, ref.y);
    const double advance =
        DrawLine(*d, origin, s, d->state.textAlign, opaque, clip, dx ? &advances : nullptr);
    if (updateCp && !(d->state.textAlign & TA_RIGHT)) {
        const QPointF end = d->ToLogical(origin.x() + advance, origin.y());
        d->state.position.x = static_cast<LONG>(std::lround(end.x()));
    }
    return TRUE;
}

int DrawText(HDC dc, const char* text, int count, RECT* rect, UINT format) {
    DeviceContext* d = Dc(dc);
    if (!d || !text || !rect) {
        return 0;
    }
    QString s = FromCp1252(text, Length(text, count));
    // Done before any measuring, so the markers add no width to wrapping, centring or DT_CALCRECT.
    if (!(format & DT_NOPREFIX)) {
        s = StripPrefixes(s);
    }
    const TextFont font = d->CurrentTextFont();
    const QFontMetricsF& fm = font.metrics;
    const QRect box = d->ToDeviceRect(rect->left, rect->top, rect->right, rect->bottom);
    const double lineHeight =
        font.ascent + font.descent + ((format & DT_EXTERNALLEADING) ? font.leading : 0);

    QStringList lines;
    if (format & DT_SINGLELINE) {
        QString single = s;
        single.remove(QLatin1Char('\r'));
        single.remove(QLatin1Char('\n'));
        lines << ExpandTabs(single, fm, format & DT_EXPANDTABS);
    } else {
        QString normalized = s;
        // Pairs are replaced before lone carriage returns; otherwise "a\r\nb" would give three
        // lines instead of two.
        normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        for (const QString& paragraph : normalized.split(QLatin1Char('\n'))) {
            const QString expanded = ExpandTabs(paragraph, fm, format & DT_EXPANDTABS);
            if (format & DT_WORDBREAK) {
                lines << WrapWords(expanded, fm, box.width());
            } else {
                lines << expanded;
            }
        }
    }
    double widest = 0;
    for (const QString& line : lines) {
        widest = std::max(widest, fm.horizontalAdvance(line));
    }
    const double height = lineHeight * lines.size();
    // Measuring is done in device pixels and the result returned in logical units: three lines of
    // 16 pixels at a scale of 2 give 24.
    const int logicalHeight = static_cast<int>(std::lround(height / d->ScaleY()));

    // Measures only: right and bottom are set from the widest line and the total height, left and
    // top stay, and nothing is drawn.
    if (format & DT_CALCRECT) {
        rect->right = rect->left + static_cast<LONG>(std::lround(widest / d->ScaleX()));
        rect->bottom = rect->top + logicalHeight;
        return logicalHeight;
    }

    double top = box.top();
    // Vertical placement applies to DT_SINGLELINE alone; several lines start at the top of the
    // box.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER) {
            top = box.top() + (box.height() - lineHeight) / 2.0;
        } else if (format & DT_BOTTOM) {
            // QRect::bottom() is top + height - 1, so 1 is added to reach the edge. A box with top
            // 10 and height 20 and a line of 16 give 29 + 1 - 16 = 14.
            top = box.bottom() + 1 - lineHeight;
        }
    }
    const QRectF clipBox(box);
    const UINT savedAlign = d->state.textAlign;
    for (const QString& line : lines) {
        const double width = fm.horizontalAdvance(line);
        double left = box.left();
        // Each line is placed by its own width, so the reference point handed to DrawLine is
        // always the line's top left corner and the DC's own alignment has no effect.
        if (format & DT_CENTER) {
            left = box.left() + (box.width() - width) / 2.0;
        } else if (format & DT_RIGHT) {
            left = box.left() + box.width() - width;
        }
        d->state.textAlign = TA_LEFT | TA_TOP;
        DrawLine(*d, QPointF(left, top), line, TA_LEFT | TA_TOP, nullptr,
                 (format & DT_NOCLIP) ? nullptr : &clipBox);
        top += lineHeight;
    }
    d->state.textAlign = savedAlign;
    return logicalHeight;
}

BOOL GetTextExtentPoint32(HDC dc, const char* text, int count, SIZE* size) {
    DeviceContext* d = Dc(dc);
    // Null text is accepted when count is not positive; it measures as width 0 with the full line
    // height.
    if (!d || !size || (!text && count > 0)) {
        return FALSE;
    }
    const TextFont& font = d->CurrentTextFont();
    const QString s = text ? FromCp1252(text, Length(text, count)) : QString();
    size->cx = static_cast<LONG>(std::lround(font.metrics.horizontalAdvance(s) / d->ScaleX()));
    size->cy = static_cast<LONG>(std::lround((font.ascent + font.descent) / d->ScaleY()));
    return TRUE;
}

BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics) {
    DeviceContext* d = Dc(dc);
    if (!d || !metrics) {
        return FALSE;
    }
    const TextFont& font = d->CurrentTextFont();
    const QFontMetricsF& fm = font.metrics;
    const double sx = d->ScaleX();
    const double sy = d->ScaleY();
    auto ly = [sy](double v) { return static_cast<LONG>(std::lround(v / sy)); };
    auto lx = [sx](double v) { return static_cast<LONG>(std::lround(v / sx)); };
    metrics->tmAscent = ly(font.ascent);
    metrics->tmDescent = ly(font.descent);
    // The sum of the rounded parts, so height always equals ascent plus descent. Ascent 11 and
    // descent 3 at a scale of 2 give 6 + 2 = 8, where rounding the total would give 7.
    metrics->tmHeight = metrics->tmAscent + metrics->tmDescent;
    metrics->tmInternalLeading =
        std::max<LONG>(0, ly(font.ascent + font.descent - font.font.pixelSize()));
    metrics->tmExternalLeading = ly(font.leading);
    metrics->tmAveCharWidth = lx(fm.averageCharWidth());
    metrics->tmMaxCharWidth = lx(fm.maxWidth());
    metrics->tmWeight = font.font.weight();
    return TRUE;
}

int GetTextFace(HDC dc, int size, char* face) {
    DeviceContext* d = Dc(dc);
    auto* font = d ? LookupAs<FontObject>(d->state.font, ObjectKind::Font) : nullptr;
    if (!font) {
        return 0;
    }
    const int length = static_cast<int>(std::strlen(font->log.lfFaceName));
    // Without a buffer the result is the size needed, terminator included, and `size` is not
    // looked at. With one, the result leaves the terminator out.
    if (!face) {
        return length + 1;
    }
    if (size <= 0) {
        return 0;
    }
    // Keeps one byte for the terminator: "Arial" into 5 bytes stores "Aria" and returns 4.
    const int copied = std::min(length, size - 1);
    std::memcpy(face, font->log.lfFaceName, static_cast<std::size_t>(copied));
    face[copied] = '\0';
    return copied;
}
