/*
 * Turns a font's glyphs into OpenGL display lists and draws strings by calling them. The
 * constructor flattens each glyph with Qt, scales it to ems and records it; for filled glyphs the
 * GLU tessellator's callbacks send its primitives into the list being compiled. Advances are kept
 * beside the lists, so measuring needs no OpenGL. Construction, drawing and destruction need the
 * context that holds the lists to be current.
 */
#include "platform/ogl/OutlineFont.h"

#include "platform/win/Cp1252.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <QFont>
#include <QPainterPath>
#include <QRawFont>
#include <QString>
#include <QTransform>

#include <algorithm>
#include <deque>

namespace ogl {

namespace {

constexpr int kCharacters = 256;

// Vertices the tessellator makes where outlines cross live until the
// glyph's list is recorded.
struct TessellationScratch {
    // A deque, because the tessellator holds pointers to earlier vertices and push_back must not
    // move them.
    std::deque<std::array<GLdouble, 3>> Combined;
};

void TessBegin(GLenum mode) {
    glBegin(mode);
}
void TessVertex(void* vertex) {
    glVertex3dv(static_cast<const GLdouble*>(vertex));
}
void TessEnd() {
    glEnd();
}
void TessCombine(GLdouble coords[3], void* /*vertices*/[4], GLfloat /*weights*/[4], void** out,
                 void* data) {
    auto* scratch = static_cast<TessellationScratch*>(data);
    scratch->Combined.push_back({coords[0], coords[1], coords[2]});
    *out = scratch->Combined.back().data();
}
// Glyph outlines never need edge flags; a callback that takes them keeps
// the tessellator from splitting polygons into flagged triangles.
void TessEdgeFlag(GLboolean /*flag*/) {}

using Polygons = QList<QPolygonF>;

void RecordFilled(GLUtesselator* tess, const Polygons& outlines) {
    TessellationScratch scratch;
    // GLU uses these pointers until gluTessEndPolygon, so the points need fixed addresses as well.
    std::deque<std::array<GLdouble, 3>> points;
    gluTessBeginPolygon(tess, &scratch);
    for (const QPolygonF& outline : outlines) {
        gluTessBeginContour(tess);
        for (const QPointF& p : outline) {
            points.push_back({p.x(), p.y(), 0.0});
            gluTessVertex(tess, points.back().data(), points.back().data());
        }
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
}

void RecordOutlines(const Polygons& outlines) {
    for (const QPolygonF& outline : outlines) {
        glBegin(GL_LINE_LOOP);
        for (const QPointF& p : outline) {
            glVertex3d(p.x(), p.y(), 0.0);
        }
        glEnd();
    }
}

} // namespace

OutlineFont::OutlineFont(const QFont& font, double deviation, Style style) {
    // Qt flattens curves to within half a unit of the path; the pixel size
    // of the raw font sets how fine that is in ems.
    const double unitsPerEm = deviation > 0.0 ? std::clamp(0.5 / deviation, 8.0, 1024.0) : 64.0;
    QFont sized(font);
    // A deviation of 0.01 em gives 50 pixels per em, 0.0001 would give 5000 and is held at 1024,
    // and 0 gives 64.
    sized.setPixelSize(static_cast<int>(unitsPerEm));
    const QRawFont raw = QRawFont::fromFont(sized);
    if (!raw.isValid()) {
        return;
    }
    const double scale = 1.0 / raw.pixelSize();
    // The y axis is flipped because Qt's glyph paths run downwards while the scene's y runs up.
    const QTransform toEms = QTransform::fromScale(scale, -scale);

    GLUtesselator* tess = style == Style::Polygons ? gluNewTess() : nullptr;
    if (tess) {
        gluTessCallback(tess, GLU_TESS_BEGIN, reinterpret_cast<_GLUfuncptr>(&TessBegin));
        gluTessCallback(tess, GLU_TESS_VERTEX, reinterpret_cast<_GLUfuncptr>(&TessVertex));
        gluTessCallback(tess, GLU_TESS_END, reinterpret_cast<_GLUfuncptr>(&TessEnd));
        gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(&TessCombine));
        gluTessCallback(tess, GLU_TESS_EDGE_FLAG, reinterpret_cast<_GLUfuncptr>(&TessEdgeFlag));
        // Nonzero winding keeps overlapping parts of a glyph filled, while holes that wind the
        // other way stay open.
        gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
        gluTessNormal(tess, 0.0, 0.0, 1.0);
    } else if (style == Style::Polygons) {
        return;
    }

    // glGenLists returns 0 on failure; the loop is then skipped and IsValid stays false.
    Base = glGenLists(kCharacters);
    for (int c = 0; Base != 0 && c < kCharacters; ++c) {
        const char32_t codePoint = win::Cp1252ToCodePoint(static_cast<unsigned char>(c));
        const QString text = QString::fromUcs4(&codePoint, 1);
        const QList<quint32> glyphs = raw.glyphIndexesForString(text);
        Polygons outlines;
        double advance = 0.0;
        // Control codes and characters that do not map to exactly one glyph get no outline and no
        // advance, but still a list, so each byte value has one.
        if (c >= 32 && glyphs.size() == 1) {
            outlines = raw.pathForGlyph(glyphs.front()).toSubpathPolygons(toEms);
            const QList<QPointF> advances = raw.advancesForGlyphIndexes(glyphs);
            advance = advances.isEmpty() ? 0.0 : advances.front().x() * scale;
        }
        Advances[static_cast<std::size_t>(c)] = advance;
        glNewList(Base + static_cast<GLuint>(c), GL_COMPILE);
        if (!outlines.isEmpty()) {
            if (tess) {
                RecordFilled(tess, outlines);
            } else {
                RecordOutlines(outlines);
            }
        }
        // Recorded for blank glyphs too, so a space moves the text on.
        glTranslated(advance, 0.0, 0.0);
        glEndList();
    }
    if (tess) {
        gluDeleteTess(tess);
    }
}

OutlineFont::~OutlineFont() {
    if (Base != 0) {
        glDeleteLists(Base, kCharacters);
    }
}

double OutlineFont::Draw(std::string_view text) const {
    if (Base == 0 || text.empty()) {
        return 0.0;
    }
    // Only the list base is restored; the model-view matrix stays moved to the end of the text, so
    // a second call continues there.
    glPushAttrib(GL_LIST_BIT);
    glListBase(Base);
    glCallLists(static_cast<GLsizei>(text.size()), GL_UNSIGNED_BYTE, text.data());
    glPopAttrib();
    return Advance(text);
}

double OutlineFont::Advance(std::string_view text) const {
    double total = 0.0;
    for (const char c : text) {
        // Where char is signed, byte 0xE9 reads as -23; the cast turns it into index 233.
        total += Advances[static_cast<unsigned char>(c)];
    }
    return total;
}

} // namespace ogl
