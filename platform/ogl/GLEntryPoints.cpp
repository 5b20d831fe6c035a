// The gl, glu and OSMesa functions the program and GLU call, each forwarding
// to the library loaded on first use (GLLibrary.h). Every forwarder looks
// its function up once.

// The prototypes of the extension functions forwarded here, exported as gl.h
// exports its own.
#define GL_GLEXT_PROTOTYPES
#include "platform/ogl/GLLibrary.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <GL/osmesa.h>

extern "C" {

// Takes the list of attribute and value pairs, closed by a single 0, straight through. A null
// sharelist asks for a context that shares no display lists. OSMesa returns null when it cannot
// create the context, and a null entry gives the same result, so callers need one check for both.
OSMesaContext GLAPIENTRY OSMesaCreateContextAttribs(const int *attribList, OSMesaContext sharelist) {
    // The function-local static runs GLEntry on the first call and keeps the pointer for the life
    // of the process. C++ makes this initialisation thread-safe. A null result is kept as well, so
    // a failed lookup is not tried again. The cast takes its type, calling convention included,
    // from the header's prototype through decltype, which does not evaluate its operand and so
    // does not call this forwarder. The compiler does not check the quoted name, which has to
    // match the function exactly.
    static const auto entry = reinterpret_cast<decltype(&::OSMesaCreateContextAttribs)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "OSMesaCreateContextAttribs"));
    using Result = OSMesaContext;
    // Result{} is the zero value of the return type: a null pointer for a context or string, 0 for
    // GLboolean, GLint and GLuint. The other forwarders that return a value end the same way.
    return entry ? entry(attribList, sharelist) : Result{};
}

void GLAPIENTRY OSMesaDestroyContext(OSMesaContext ctx) {
    static const auto entry = reinterpret_cast<decltype(&::OSMesaDestroyContext)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "OSMesaDestroyContext"));
    // With no entry, a void forwarder drops the call and tells the caller nothing. A caller that
    // must know whether rendering is available has to learn it from a function that returns a
    // value, such as the context creation above.
    if (entry) {
        entry(ctx);
    }
}

OSMesaContext GLAPIENTRY OSMesaGetCurrentContext(void) {
    static const auto entry = reinterpret_cast<decltype(&::OSMesaGetCurrentContext)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "OSMesaGetCurrentContext"));
    using Result = OSMesaContext;
    // Null is also OSMesa's normal answer when no context is current, so this result alone does
    // not show whether the library was loaded.
    return entry ? entry() : Result{};
}

// Binds the context to memory that the caller owns. OSMesa renders straight into the buffer, which
// must therefore outlive its use as the current target. It must hold width times height pixels:
// 640 by 480 in four-component GL_UNSIGNED_BYTE takes 640 * 480 * 4 = 1228800 bytes.
GLboolean GLAPIENTRY OSMesaMakeCurrent(OSMesaContext ctx, void *buffer, GLenum type, GLsizei width, GLsizei height) {
    static const auto entry = reinterpret_cast<decltype(&::OSMesaMakeCurrent)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "OSMesaMakeCurrent"));
    using Result = GLboolean;
    // The fallback is 0, which equals GL_FALSE, so a null entry reads as a failed bind. The gl
    // calls that follow depend on a current context, so callers should stop here on GL_FALSE.
    return entry ? entry(ctx, buffer, type, width, height) : Result{};
}

// Changes the current context's buffer layout, such as row length or vertical direction, so it
// belongs after a successful OSMesaMakeCurrent.
void GLAPIENTRY OSMesaPixelStore(GLint pname, GLint value) {
    static const auto entry = reinterpret_cast<decltype(&::OSMesaPixelStore)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "OSMesaPixelStore"));
    if (entry) {
        entry(pname, value);
    }
}

// Opens a primitive that glEnd must close. Between the two, GL accepts vertex data such as
// glVertex, glColor, glNormal, glTexCoord, glMaterial and glEvalCoord, but rejects state changes
// such as glEnable or glMatrixMode.
void GLAPIENTRY glBegin(GLenum mode) {
    static const auto entry = reinterpret_cast<decltype(&::glBegin)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glBegin"));
    if (entry) {
        entry(mode);
    }
}

// Later glTexImage, glTexParameteri and glGetTexLevelParameteriv calls for this target act on the
// texture bound here. Texture 0 selects the default texture, which is how callers unbind their
// own.
void GLAPIENTRY glBindTexture(GLenum target, GLuint texture) {
    static const auto entry = reinterpret_cast<decltype(&::glBindTexture)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glBindTexture"));
    if (entry) {
        entry(target, texture);
    }
}

// The factors have no effect until GL_BLEND is enabled through glEnable.
void GLAPIENTRY glBlendFunc(GLenum sfactor, GLenum dfactor) {
    static const auto entry = reinterpret_cast<decltype(&::glBlendFunc)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glBlendFunc"));
    if (entry) {
        entry(sfactor, dfactor);
    }
}

void GLAPIENTRY glCallList(GLuint list) {
    static const auto entry = reinterpret_cast<decltype(&::glCallList)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glCallList"));
    if (entry) {
        entry(list);
    }
}

// Each element of lists, read with the width given by type, is added to the base from glListBase
// to form a list number. With base 1000, the GL_UNSIGNED_BYTE value 65 runs list 1065, which is
// how text is commonly drawn from one list per character.
void GLAPIENTRY glCallLists(GLsizei n, GLenum type, const GLvoid *lists) {
    static const auto entry = reinterpret_cast<decltype(&::glCallLists)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glCallLists"));
    if (entry) {
        entry(n, type, lists);
    }
}

// The clear obeys the scissor rectangle and the write masks. After glDepthMask(GL_FALSE), asking
// for GL_DEPTH_BUFFER_BIT leaves the depth values as they were, so the mask has to be turned back
// on first.
void GLAPIENTRY glClear(GLbitfield mask) {
    static const auto entry = reinterpret_cast<decltype(&::glClear)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glClear"));
    if (entry) {
        entry(mask);
    }
}

void GLAPIENTRY glClearColor(GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha) {
    static const auto entry = reinterpret_cast<decltype(&::glClearColor)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glClearColor"));
    if (entry) {
        entry(red, green, blue, alpha);
    }
}

// The three-component colour calls set alpha to 1, so an earlier alpha from glColor4d does not
// carry over.
void GLAPIENTRY glColor3d(GLdouble red, GLdouble green, GLdouble blue) {
    static const auto entry = reinterpret_cast<decltype(&::glColor3d)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glColor3d"));
    if (entry) {
        entry(red, green, blue);
    }
}

// Reads three doubles from v during the call, so the array may be reused afterwards.
void GLAPIENTRY glColor3dv(const GLdouble *v) {
    static const auto entry = reinterpret_cast<decltype(&::glColor3dv)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glColor3dv"));
    if (entry) {
        entry(v);
    }
}

void GLAPIENTRY glColor3f(GLfloat red, GLfloat green, GLfloat blue) {
    static const auto entry = reinterpret_cast<decltype(&::glColor3f)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glColor3f"));
    if (entry) {
        entry(red, green, blue);
    }
}

void GLAPIENTRY glColor3fv(const GLfloat *v) {
    static const auto entry = reinterpret_cast<decltype(&::glColor3fv)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glColor3fv"));
    if (entry) {
        entry(v);
    }
}

void GLAPIENTRY glColor4d(GLdouble red, GLdouble green, GLdouble blue, GLdouble alpha) {
    static const auto entry = reinterpret_cast<decltype(&::glColor4d)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glColor4d"));
    if (entry) {
        entry(red, green, blue, alpha);
    }
}

// Reads four floats, alpha last. Passing an array made for glColor3fv would read one element past
// its end.
void GLAPIENTRY glColor4fv(const GLfloat *v) {
    static const auto entry = reinterpret_cast<decltype(&::glColor4fv)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glColor4fv"));
    if (entry) {
        entry(v);
    }
}

// Choose the tracked material here before enabling GL_COLOR_MATERIAL. In the opposite order, the
// current colour is at once written into whichever material property was tracked before.
void GLAPIENTRY glColorMaterial(GLenum face, GLenum mode) {
    static const auto entry = reinterpret_cast<decltype(&::glColorMaterial)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glColorMaterial"));
    if (entry) {
        entry(face, mode);
    }
}

void GLAPIENTRY glCullFace(GLenum mode) {
    static const auto entry = reinterpret_cast<decltype(&::glCullFace)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glCullFace"));
    if (entry) {
        entry(mode);
    }
}

// Deletes a run of consecutive numbers: list 5 with range 3 removes lists 5, 6 and 7. This pairs
// with glGenLists, which hands out numbers in one contiguous block.
void GLAPIENTRY glDeleteLists(GLuint list, GLsizei range) {
    static const auto entry = reinterpret_cast<decltype(&::glDeleteLists)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glDeleteLists"));
    if (entry) {
        entry(list, range);
    }
}

// Zeros and names that are not textures are ignored by GL. Deleting a texture that is bound in the
// current context makes that binding fall back to texture 0.
void GLAPIENTRY glDeleteTextures(GLsizei n, const GLuint *textures) {
    static const auto entry = reinterpret_cast<decltype(&::glDeleteTextures)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glDeleteTextures"));
    if (entry) {
        entry(n, textures);
    }
}

void GLAPIENTRY glDepthFunc(GLenum func) {
    static const auto entry = reinterpret_cast<decltype(&::glDepthFunc)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glDepthFunc"));
    if (entry) {
        entry(func);
    }
}

// A false flag stops depth writes but not the depth test. This is the usual setting while
// translucent surfaces are drawn over opaque ones.
void GLAPIENTRY glDepthMask(GLboolean flag) {
    static const auto entry = reinterpret_cast<decltype(&::glDepthMask)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glDepthMask"));
    if (entry) {
        entry(flag);
    }
}

void GLAPIENTRY glDisable(GLenum cap) {
    static const auto entry = reinterpret_cast<decltype(&::glDisable)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glDisable"));
    if (entry) {
        entry(cap);
    }
}

// Must name the same array as the matching glEnableClientState. An array left enabled is still
// read by the next draw call, even if its memory has been freed.
void GLAPIENTRY glDisableClientState(GLenum cap) {
    static const auto entry = reinterpret_cast<decltype(&::glDisableClientState)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glDisableClientState"));
    if (entry) {
        entry(cap);
    }
}

// Draws from the arrays that are enabled at the time of the call. First 4 with count 3 reads
// elements 4, 5 and 6 of each one, so every enabled array needs at least seven elements.
void GLAPIENTRY glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    static const auto entry = reinterpret_cast<decltype(&::glDrawArrays)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glDrawArrays"));
    if (entry) {
        entry(mode, first, count);
    }
}

void GLAPIENTRY glEnable(GLenum cap) {
    static const auto entry = reinterpret_cast<decltype(&::glEnable)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glEnable"));
    if (entry) {
        entry(cap);
    }
}

// Switches on an array whose address came from glVertexPointer, glColorPointer or a similar call.
// This is client state: it takes effect at once and is not recorded when a display list is being
// compiled.
void GLAPIENTRY glEnableClientState(GLenum cap) {
    static const auto entry = reinterpret_cast<decltype(&::glEnableClientState)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glEnableClientState"));
    if (entry) {
        entry(cap);
    }
}

void GLAPIENTRY glEnd(void) {
    static const auto entry = reinterpret_cast<decltype(&::glEnd)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glEnd"));
    if (entry) {
        entry();
    }
}

// Completes the list opened by glNewList. A list that already had that number is replaced at this
// point, so its old content remains in use until then.
void GLAPIENTRY glEndList(void) {
    static const auto entry = reinterpret_cast<decltype(&::glEndList)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glEndList"));
    if (entry) {
        entry();
    }
}

// Evaluates the curve defined by glMap1f at parameter u. It produces vertices only while a vertex
// map such as GL_MAP1_VERTEX_3 is enabled.
void GLAPIENTRY glEvalCoord1f(GLfloat u) {
    static const auto entry = reinterpret_cast<decltype(&::glEvalCoord1f)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glEvalCoord1f"));
    if (entry) {
        entry(u);
    }
}

void GLAPIENTRY glEvalCoord2f(GLfloat u, GLfloat v) {
    static const auto entry = reinterpret_cast<decltype(&::glEvalCoord2f)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glEvalCoord2f"));
    if (entry) {
        entry(u, v);
    }
}

// Walks the grid set by glMapGrid1f from i1 to i2, both included. A grid of 10 steps therefore
// needs 0 and 10 to cover the whole curve, which gives 11 points.
void GLAPIENTRY glEvalMesh1(GLenum mode, GLint i1, GLint i2) {
    static const auto entry = reinterpret_cast<decltype(&::glEvalMesh1)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glEvalMesh1"));
    if (entry) {
        entry(mode, i1, i2);
    }
}

// The two-dimensional counterpart evaluates the surface from glMap2f over the grid from
// glMapGrid2f or glMapGrid2d, with both index ranges inclusive. It issues its own primitives, so
// it must not stand between glBegin and glEnd.
void GLAPIENTRY glEvalMesh2(GLenum mode, GLint i1, GLint i2, GLint j1, GLint j2) {
    static const auto entry = reinterpret_cast<decltype(&::glEvalMesh2)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glEvalMesh2"));
    if (entry) {
        entry(mode, i1, i2, j1, j2);
    }
}

// Turns a grid index into a parameter and evaluates there: with 10 steps over 0 to 1, index 3
// gives u = 0.3. Unlike glEvalMesh1 it emits a single point, so the caller supplies glBegin and
// glEnd.
void GLAPIENTRY glEvalPoint1(GLint i) {
    static const auto entry = reinterpret_cast<decltype(&::glEvalPoint1)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glEvalPoint1"));
    if (entry) {
        entry(i);
    }
}

void GLAPIENTRY glEvalPoint2(GLint i, GLint j) {
    static const auto entry = reinterpret_cast<decltype(&::glEvalPoint2)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glEvalPoint2"));
    if (entry) {
        entry(i, j);
    }
}

// Returns after the earlier gl commands have completed. Call it before reading pixels directly
// from the memory given to OSMesaMakeCurrent, as the image may otherwise be unfinished.
void GLAPIENTRY glFinish(void) {
    static const auto entry = reinterpret_cast<decltype(&::glFinish)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glFinish"));
    if (entry) {
        entry();
    }
}

// Pushes pending commands on their way without waiting for them to end, so it does not replace
// glFinish before the pixels are read.
void GLAPIENTRY glFlush(void) {
    static const auto entry = reinterpret_cast<decltype(&::glFlush)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glFlush"));
    if (entry) {
        entry();
    }
}

GLuint GLAPIENTRY glGenLists(GLsizei range) {
    static const auto entry = reinterpret_cast<decltype(&::glGenLists)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glGenLists"));
    using Result = GLuint;
    // GL itself returns 0 when it cannot reserve the range, and 0 is not a usable list number. A
    // null entry therefore looks like an ordinary failure to a caller that tests for 0.
    return entry ? entry(range) : Result{};
}

void GLAPIENTRY glGenTextures(GLsizei n, GLuint *textures) {
    static const auto entry = reinterpret_cast<decltype(&::glGenTextures)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glGenTextures"));
    // When the entry is null the textures array is left as it was. A caller that sets it to zeros
    // first then ends up with texture 0 rather than indeterminate names.
    if (entry) {
        entry(n, textures);
    }
}

// The number of values written depends on pname: a matrix query such as GL_MODELVIEW_MATRIX fills
// 16 doubles, GL_VIEWPORT fills 4. The array must be large enough for the query, as no size is
// passed along.
void GLAPIENTRY glGetDoublev(GLenum pname, GLdouble *params) {
    static const auto entry = reinterpret_cast<decltype(&::glGetDoublev)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glGetDoublev"));
    if (entry) {
        entry(pname, params);
    }
}

void GLAPIENTRY glGetFloatv(GLenum pname, GLfloat *params) {
    static const auto entry = reinterpret_cast<decltype(&::glGetFloatv)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glGetFloatv"));
    if (entry) {
        entry(pname, params);
    }
}

void GLAPIENTRY glGetIntegerv(GLenum pname, GLint *params) {
    static const auto entry = reinterpret_cast<decltype(&::glGetIntegerv)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glGetIntegerv"));
    // As with the other queries, a null entry writes nothing to params, so callers should give the
    // variable a sensible starting value before asking.
    if (entry) {
        entry(pname, params);
    }
}

const GLubyte * GLAPIENTRY glGetString(GLenum name) {
    static const auto entry = reinterpret_cast<decltype(&::glGetString)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glGetString"));
    using Result = const GLubyte *;
    // The string belongs to GL and must not be freed. It can be null, both from the fallback here
    // and from GL itself, so test it before building a std::string from it.
    return entry ? entry(name) : Result{};
}

// Useful after a glTexImage2D call on a proxy target: a width of 0 read back means that GL could
// not accept a texture of that size and format.
void GLAPIENTRY glGetTexLevelParameteriv(GLenum target, GLint level, GLenum pname, GLint *params) {
    static const auto entry = reinterpret_cast<decltype(&::glGetTexLevelParameteriv)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glGetTexLevelParameteriv"));
    if (entry) {
        entry(target, level, pname, params);
    }
}

void GLAPIENTRY glHint(GLenum target, GLenum mode) {
    static const auto entry = reinterpret_cast<decltype(&::glHint)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glHint"));
    if (entry) {
        entry(target, mode);
    }
}

void GLAPIENTRY glLightModeli(GLenum pname, GLint param) {
    static const auto entry = reinterpret_cast<decltype(&::glLightModeli)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glLightModeli"));
    if (entry) {
        entry(pname, param);
    }
}

// Suits parameters with a single value, such as the spot cutoff or an attenuation factor. Colours
// and positions need the array form, glLightfv.
void GLAPIENTRY glLightf(GLenum light, GLenum pname, GLfloat param) {
    static const auto entry = reinterpret_cast<decltype(&::glLightf)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glLightf"));
    if (entry) {
        entry(light, pname, param);
    }
}

// GL_POSITION is transformed by the modelview matrix in force at the time of the call, and the
// result is stored. To fix a light in the scene, set its position after the viewing transform; to
// tie it to the viewer, set it while the matrix is the identity.
void GLAPIENTRY glLightfv(GLenum light, GLenum pname, const GLfloat *params) {
    static const auto entry = reinterpret_cast<decltype(&::glLightfv)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glLightfv"));
    if (entry) {
        entry(light, pname, params);
    }
}

void GLAPIENTRY glLineWidth(GLfloat width) {
    static const auto entry = reinterpret_cast<decltype(&::glLineWidth)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glLineWidth"));
    if (entry) {
        entry(width);
    }
}

// The base stays in force for later glCallLists calls and does not affect glCallList. Code that
// changes it for text usually brackets the change with glPushAttrib(GL_LIST_BIT) and glPopAttrib.
void GLAPIENTRY glListBase(GLuint base) {
    static const auto entry = reinterpret_cast<decltype(&::glListBase)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glListBase"));
    if (entry) {
        entry(base);
    }
}

// Replaces the matrix selected by glMatrixMode. It normally comes before glOrtho, gluPerspective
// or gluLookAt, because those multiply the current matrix instead of replacing it.
void GLAPIENTRY glLoadIdentity(void) {
    static const auto entry = reinterpret_cast<decltype(&::glLoadIdentity)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glLoadIdentity"));
    if (entry) {
        entry();
    }
}

// The stride counts floats, not bytes, and order is the number of control points, one more than
// the degree. A cubic curve with packed x, y, z points has stride 3 and order 4, and so reads 12
// floats.
void GLAPIENTRY glMap1f(GLenum target, GLfloat u1, GLfloat u2, GLint stride, GLint order, const GLfloat *points) {
    static const auto entry = reinterpret_cast<decltype(&::glMap1f)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glMap1f"));
    if (entry) {
        entry(target, u1, u2, stride, order, points);
    }
}

// Control point i, j starts at float i * ustride + j * vstride. For a packed 4 by 4 patch of x, y,
// z points with ustride 3 and vstride 12, point 2, 1 starts at 2 * 3 + 1 * 12 = 18, and the patch
// takes 48 floats.
void GLAPIENTRY glMap2f(GLenum target, GLfloat u1, GLfloat u2, GLint ustride, GLint uorder, GLfloat v1, GLfloat v2, GLint vstride, GLint vorder, const GLfloat *points) {
    static const auto entry = reinterpret_cast<decltype(&::glMap2f)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glMap2f"));
    if (entry) {
        entry(target, u1, u2, ustride, uorder, v1, v2, vstride, vorder, points);
    }
}

void GLAPIENTRY glMapGrid1f(GLint un, GLfloat u1, GLfloat u2) {
    static const auto entry = reinterpret_cast<decltype(&::glMapGrid1f)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glMapGrid1f"));
    if (entry) {
        entry(un, u1, u2);
    }
}

// un and vn count the steps, not the grid lines: 20 steps give indices 0 to 20. Both must be at
// least 1. The float form below sets the same grid.
void GLAPIENTRY glMapGrid2d(GLint un, GLdouble u1, GLdouble u2, GLint vn, GLdouble v1, GLdouble v2) {
    static const auto entry = reinterpret_cast<decltype(&::glMapGrid2d)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glMapGrid2d"));
    if (entry) {
        entry(un, u1, u2, vn, v1, v2);
    }
}

void GLAPIENTRY glMapGrid2f(GLint un, GLfloat u1, GLfloat u2, GLint vn, GLfloat v1, GLfloat v2) {
    static const auto entry = reinterpret_cast<decltype(&::glMapGrid2f)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glMapGrid2f"));
    if (entry) {
        entry(un, u1, u2, vn, v1, v2);
    }
}

// The single-value form fits GL_SHININESS, whose range is 0 to 128. Ambient, diffuse, specular and
// emission colours take four floats through glMaterialfv.
void GLAPIENTRY glMaterialf(GLenum face, GLenum pname, GLfloat param) {
    static const auto entry = reinterpret_cast<decltype(&::glMaterialf)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glMaterialf"));
    if (entry) {
        entry(face, pname, param);
    }
}

void GLAPIENTRY glMaterialfv(GLenum face, GLenum pname, const GLfloat *params) {
    static const auto entry = reinterpret_cast<decltype(&::glMaterialfv)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glMaterialfv"));
    if (entry) {
        entry(face, pname, params);
    }
}

// The chosen matrix stays selected until the next call. Code that switches to GL_PROJECTION has to
// switch back to GL_MODELVIEW, or later glTranslated and glRotated calls will alter the
// projection.
void GLAPIENTRY glMatrixMode(GLenum mode) {
    static const auto entry = reinterpret_cast<decltype(&::glMatrixMode)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glMatrixMode"));
    if (entry) {
        entry(mode);
    }
}

// The 16 values are in column order, so a translation sits in m[12], m[13] and m[14]. A matrix
// stored by rows has to be transposed first. The new matrix is multiplied on the right and so
// reaches the vertices before the transforms already there.
void GLAPIENTRY glMultMatrixd(const GLdouble *m) {
    static const auto entry = reinterpret_cast<decltype(&::glMultMatrixd)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glMultMatrixd"));
    if (entry) {
        entry(m);
    }
}

void GLAPIENTRY glMultMatrixf(const GLfloat *m) {
    static const auto entry = reinterpret_cast<decltype(&::glMultMatrixf)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glMultMatrixf"));
    if (entry) {
        entry(m);
    }
}

// Lists cannot be nested: glEndList must come before the next glNewList. With GL_COMPILE the
// commands are recorded without being run, while GL_COMPILE_AND_EXECUTE does both.
void GLAPIENTRY glNewList(GLuint list, GLenum mode) {
    static const auto entry = reinterpret_cast<decltype(&::glNewList)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glNewList"));
    if (entry) {
        entry(list, mode);
    }
}

// Lighting expects unit normals once the modelview matrix has been applied. If the matrix scales,
// or the caller passes other lengths, GL_NORMALIZE has to be enabled for correct brightness.
void GLAPIENTRY glNormal3d(GLdouble nx, GLdouble ny, GLdouble nz) {
    static const auto entry = reinterpret_cast<decltype(&::glNormal3d)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glNormal3d"));
    if (entry) {
        entry(nx, ny, nz);
    }
}

void GLAPIENTRY glNormal3f(GLfloat nx, GLfloat ny, GLfloat nz) {
    static const auto entry = reinterpret_cast<decltype(&::glNormal3f)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glNormal3f"));
    if (entry) {
        entry(nx, ny, nz);
    }
}

void GLAPIENTRY glNormal3fv(const GLfloat *v) {
    static const auto entry = reinterpret_cast<decltype(&::glNormal3fv)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glNormal3fv"));
    if (entry) {
        entry(v);
    }
}

// near_val and far_val are distances along the viewing direction and may be negative, so -1 and 1
// enclose the plane z = 0. Opposite limits must differ, since the matrix divides by their
// differences.
void GLAPIENTRY glOrtho(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble near_val, GLdouble far_val) {
    static const auto entry = reinterpret_cast<decltype(&::glOrtho)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glOrtho"));
    if (entry) {
        entry(left, right, bottom, top, near_val, far_val);
    }
}

// GL_UNPACK_ALIGNMENT starts at 4, so each row is taken to begin on a multiple of four bytes. An
// RGB image 5 pixels wide has 15 bytes per row and is read as 16. Tightly packed rows need the
// alignment set to 1 before glTexImage2D.
void GLAPIENTRY glPixelStorei(GLenum pname, GLint param) {
    static const auto entry = reinterpret_cast<decltype(&::glPixelStorei)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glPixelStorei"));
    if (entry) {
        entry(pname, param);
    }
}

void GLAPIENTRY glPointSize(GLfloat size) {
    static const auto entry = reinterpret_cast<decltype(&::glPointSize)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glPointSize"));
    if (entry) {
        entry(size);
    }
}

void GLAPIENTRY glPolygonMode(GLenum face, GLenum mode) {
    static const auto entry = reinterpret_cast<decltype(&::glPolygonMode)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glPolygonMode"));
    if (entry) {
        entry(face, mode);
    }
}

// Restores the groups saved by the matching glPushAttrib. The pairs must balance on each path,
// early returns included, because the stack has a limited depth.
void GLAPIENTRY glPopAttrib(void) {
    static const auto entry = reinterpret_cast<decltype(&::glPopAttrib)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glPopAttrib"));
    if (entry) {
        entry();
    }
}

void GLAPIENTRY glPopMatrix(void) {
    static const auto entry = reinterpret_cast<decltype(&::glPopMatrix)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glPopMatrix"));
    if (entry) {
        entry();
    }
}

void GLAPIENTRY glPushAttrib(GLbitfield mask) {
    static const auto entry = reinterpret_cast<decltype(&::glPushAttrib)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glPushAttrib"));
    if (entry) {
        entry(mask);
    }
}

// Saves a copy of the current matrix on the stack of the selected matrix mode, so glPopMatrix must
// run under the same mode. The projection stack may hold as few as two entries, so deep nesting
// belongs on the modelview stack.
void GLAPIENTRY glPushMatrix(void) {
    static const auto entry = reinterpret_cast<decltype(&::glPushMatrix)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glPushMatrix"));
    if (entry) {
        entry();
    }
}

// The angle is in degrees, counterclockwise when looking from the axis tip towards the origin.
// Code that holds radians must convert: pi / 2 becomes 90.
void GLAPIENTRY glRotated(GLdouble angle, GLdouble x, GLdouble y, GLdouble z) {
    static const auto entry = reinterpret_cast<decltype(&::glRotated)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glRotated"));
    if (entry) {
        entry(angle, x, y, z);
    }
}

void GLAPIENTRY glScaled(GLdouble x, GLdouble y, GLdouble z) {
    static const auto entry = reinterpret_cast<decltype(&::glScaled)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glScaled"));
    if (entry) {
        entry(x, y, z);
    }
}

void GLAPIENTRY glScalef(GLfloat x, GLfloat y, GLfloat z) {
    static const auto entry = reinterpret_cast<decltype(&::glScalef)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glScalef"));
    if (entry) {
        entry(x, y, z);
    }
}

// The rectangle is measured from the lower left corner of the window, and it takes effect only
// while GL_SCISSOR_TEST is enabled. A caller with a top-based y has to pass the window height
// minus y minus the rectangle's height.
void GLAPIENTRY glScissor(GLint x, GLint y, GLsizei width, GLsizei height) {
    static const auto entry = reinterpret_cast<decltype(&::glScissor)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glScissor"));
    if (entry) {
        entry(x, y, width, height);
    }
}

void GLAPIENTRY glShadeModel(GLenum mode) {
    static const auto entry = reinterpret_cast<decltype(&::glShadeModel)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glShadeModel"));
    if (entry) {
        entry(mode);
    }
}

// Sets the current texture coordinate, which the next glVertex call picks up, so it must precede
// the vertex it belongs to.
void GLAPIENTRY glTexCoord2d(GLdouble s, GLdouble t) {
    static const auto entry = reinterpret_cast<decltype(&::glTexCoord2d)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glTexCoord2d"));
    if (entry) {
        entry(s, t);
    }
}

void GLAPIENTRY glTexCoord2f(GLfloat s, GLfloat t) {
    static const auto entry = reinterpret_cast<decltype(&::glTexCoord2f)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glTexCoord2f"));
    if (entry) {
        entry(s, t);
    }
}

void GLAPIENTRY glTexEnvi(GLenum target, GLenum pname, GLint param) {
    static const auto entry = reinterpret_cast<decltype(&::glTexEnvi)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glTexEnvi"));
    if (entry) {
        entry(target, pname, param);
    }
}

void GLAPIENTRY glTexGeni(GLenum coord, GLenum pname, GLint param) {
    static const auto entry = reinterpret_cast<decltype(&::glTexGeni)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glTexGeni"));
    if (entry) {
        entry(coord, pname, param);
    }
}

void GLAPIENTRY glTexImage1D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLint border, GLenum format, GLenum type, const GLvoid *pixels) {
    static const auto entry = reinterpret_cast<decltype(&::glTexImage1D)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glTexImage1D"));
    if (entry) {
        entry(target, level, internalFormat, width, border, format, type, pixels);
    }
}

// GL copies the image during the call, using the layout from glPixelStorei, so the caller may free
// pixels afterwards. A null pixels pointer reserves the level without filling it.
void GLAPIENTRY glTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLint border, GLenum format, GLenum type, const GLvoid *pixels) {
    static const auto entry = reinterpret_cast<decltype(&::glTexImage2D)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glTexImage2D"));
    if (entry) {
        entry(target, level, internalFormat, width, height, border, format, type, pixels);
    }
}

void GLAPIENTRY glTexImage3D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLsizei depth, GLint border, GLenum format, GLenum type, const GLvoid *pixels) {
    static const auto entry = reinterpret_cast<decltype(&::glTexImage3D)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glTexImage3D"));
    if (entry) {
        entry(target, level, internalFormat, width, height, depth, border, format, type, pixels);
    }
}

// The default minification filter uses mipmaps. A texture given just level 0 needs
// GL_TEXTURE_MIN_FILTER set to GL_LINEAR or GL_NEAREST, otherwise it is incomplete and texturing
// is not applied.
void GLAPIENTRY glTexParameteri(GLenum target, GLenum pname, GLint param) {
    static const auto entry = reinterpret_cast<decltype(&::glTexParameteri)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glTexParameteri"));
    if (entry) {
        entry(target, pname, param);
    }
}

// Transforms act on vertices in reverse order of the calls. Translating and then rotating turns an
// object about its own origin before moving it; the opposite order swings it around the outer
// origin.
void GLAPIENTRY glTranslated(GLdouble x, GLdouble y, GLdouble z) {
    static const auto entry = reinterpret_cast<decltype(&::glTranslated)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glTranslated"));
    if (entry) {
        entry(x, y, z);
    }
}

void GLAPIENTRY glTranslatef(GLfloat x, GLfloat y, GLfloat z) {
    static const auto entry = reinterpret_cast<decltype(&::glTranslatef)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glTranslatef"));
    if (entry) {
        entry(x, y, z);
    }
}

// The two-component vertex calls set z to 0 and w to 1.
void GLAPIENTRY glVertex2d(GLdouble x, GLdouble y) {
    static const auto entry = reinterpret_cast<decltype(&::glVertex2d)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glVertex2d"));
    if (entry) {
        entry(x, y);
    }
}

void GLAPIENTRY glVertex2f(GLfloat x, GLfloat y) {
    static const auto entry = reinterpret_cast<decltype(&::glVertex2f)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glVertex2f"));
    if (entry) {
        entry(x, y);
    }
}

void GLAPIENTRY glVertex2fv(const GLfloat *v) {
    static const auto entry = reinterpret_cast<decltype(&::glVertex2fv)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glVertex2fv"));
    if (entry) {
        entry(v);
    }
}

void GLAPIENTRY glVertex3d(GLdouble x, GLdouble y, GLdouble z) {
    static const auto entry = reinterpret_cast<decltype(&::glVertex3d)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glVertex3d"));
    if (entry) {
        entry(x, y, z);
    }
}

void GLAPIENTRY glVertex3dv(const GLdouble *v) {
    static const auto entry = reinterpret_cast<decltype(&::glVertex3dv)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glVertex3dv"));
    if (entry) {
        entry(v);
    }
}

void GLAPIENTRY glVertex3f(GLfloat x, GLfloat y, GLfloat z) {
    static const auto entry = reinterpret_cast<decltype(&::glVertex3f)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glVertex3f"));
    if (entry) {
        entry(x, y, z);
    }
}

void GLAPIENTRY glVertex3fv(const GLfloat *v) {
    static const auto entry = reinterpret_cast<decltype(&::glVertex3fv)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glVertex3fv"));
    if (entry) {
        entry(v);
    }
}

// GL divides by w after projection, so with the usual matrices the point (2, 4, 6, 2) lands where
// (1, 2, 3) would.
void GLAPIENTRY glVertex4f(GLfloat x, GLfloat y, GLfloat z, GLfloat w) {
    static const auto entry = reinterpret_cast<decltype(&::glVertex4f)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glVertex4f"));
    if (entry) {
        entry(x, y, z, w);
    }
}

// GL keeps ptr and, unless a buffer object is bound, reads the memory at draw time. The array must
// stay alive and in place until the last draw that uses it.
void GLAPIENTRY glColorPointer(GLint size, GLenum type, GLsizei stride, const GLvoid *ptr) {
    static const auto entry = reinterpret_cast<decltype(&::glColorPointer)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glColorPointer"));
    if (entry) {
        entry(size, type, stride, ptr);
    }
}

// One call stands for drawcount separate glDrawElements calls: draw i takes count[i] indices from
// indices[i]. The cast relies on a prototype that GL_GLEXT_PROTOTYPES switches on, so that macro
// must be defined before the gl headers are included.
void GLAPIENTRY glMultiDrawElements(GLenum mode, const GLsizei *count, GLenum type, const void *const *indices, GLsizei drawcount) {
    static const auto entry = reinterpret_cast<decltype(&::glMultiDrawElements)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glMultiDrawElements"));
    if (entry) {
        entry(mode, count, type, indices, drawcount);
    }
}

// The stride is in bytes from one vertex to the next, and 0 means tightly packed. Three floats
// followed by four colour bytes make 3 * 4 + 4 = 16.
void GLAPIENTRY glVertexPointer(GLint size, GLenum type, GLsizei stride, const GLvoid *ptr) {
    static const auto entry = reinterpret_cast<decltype(&::glVertexPointer)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glVertexPointer"));
    if (entry) {
        entry(size, type, stride, ptr);
    }
}

void GLAPIENTRY glViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    static const auto entry = reinterpret_cast<decltype(&::glViewport)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Mesa, "glViewport"));
    if (entry) {
        entry(x, y, width, height);
    }
}

GLint GLAPIENTRY gluBuild2DMipmaps(GLenum target, GLint internalFormat, GLsizei width, GLsizei height, GLenum format, GLenum type, const void *data) {
    // The GLU forwarders start here. They look their names up in TGLLibrary::Glu instead of Mesa;
    // a name paired with the other library would compile just as well.
    static const auto entry = reinterpret_cast<decltype(&::gluBuild2DMipmaps)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Glu, "gluBuild2DMipmaps"));
    using Result = GLint;
    return entry ? entry(target, internalFormat, width, height, format, type, data) : Result{};
}

void GLAPIENTRY gluDeleteTess(GLUtesselator* tess) {
    static const auto entry = reinterpret_cast<decltype(&::gluDeleteTess)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Glu, "gluDeleteTess"));
    if (entry) {
        entry(tess);
    }
}

// Multiplies a viewing transform onto the current matrix, so it normally follows
// glMatrixMode(GL_MODELVIEW) and glLoadIdentity. The up vector must not be parallel to the line
// from eye to centre.
void GLAPIENTRY gluLookAt(GLdouble eyeX, GLdouble eyeY, GLdouble eyeZ, GLdouble centerX, GLdouble centerY, GLdouble centerZ, GLdouble upX, GLdouble upY, GLdouble upZ) {
    static const auto entry = reinterpret_cast<decltype(&::gluLookAt)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Glu, "gluLookAt"));
    if (entry) {
        entry(eyeX, eyeY, eyeZ, centerX, centerY, centerZ, upX, upY, upZ);
    }
}

GLUtesselator* GLAPIENTRY gluNewTess(void) {
    static const auto entry = reinterpret_cast<decltype(&::gluNewTess)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Glu, "gluNewTess"));
    using Result = GLUtesselator*;
    // GLU also returns null when it runs out of memory, so one null check covers both cases. A
    // tessellator obtained here is released with gluDeleteTess.
    return entry ? entry() : Result{};
}

void GLAPIENTRY gluOrtho2D(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top) {
    static const auto entry = reinterpret_cast<decltype(&::gluOrtho2D)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Glu, "gluOrtho2D"));
    if (entry) {
        entry(left, right, bottom, top);
    }
}

// fovy is the full vertical angle in degrees, and aspect is width over height. zNear and zFar must
// both be positive; a very small zNear costs depth precision across the whole scene.
void GLAPIENTRY gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar) {
    static const auto entry = reinterpret_cast<decltype(&::gluPerspective)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Glu, "gluPerspective"));
    if (entry) {
        entry(fovy, aspect, zNear, zFar);
    }
}

// Returns GL_TRUE on success. The fallback 0 equals GL_FALSE and leaves winX, winY and winZ
// unwritten, so test the result before using them. The window y counts from the bottom.
GLint GLAPIENTRY gluProject(GLdouble objX, GLdouble objY, GLdouble objZ, const GLdouble *model, const GLdouble *proj, const GLint *view, GLdouble* winX, GLdouble* winY, GLdouble* winZ) {
    static const auto entry = reinterpret_cast<decltype(&::gluProject)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Glu, "gluProject"));
    using Result = GLint;
    return entry ? entry(objX, objY, objZ, model, proj, view, winX, winY, winZ) : Result{};
}

void GLAPIENTRY gluTessBeginContour(GLUtesselator* tess) {
    static const auto entry = reinterpret_cast<decltype(&::gluTessBeginContour)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Glu, "gluTessBeginContour"));
    if (entry) {
        entry(tess);
    }
}

// Contours and their vertices go between this call and gluTessEndPolygon. The data pointer is
// handed back to callbacks registered in their _DATA forms.
void GLAPIENTRY gluTessBeginPolygon(GLUtesselator* tess, GLvoid* data) {
    static const auto entry = reinterpret_cast<decltype(&::gluTessBeginPolygon)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Glu, "gluTessBeginPolygon"));
    if (entry) {
        entry(tess, data);
    }
}

// Registers one callback for the event named by which, and a null pointer removes it. The callback
// must have the parameters and calling convention that GLU expects for that event, since the cast
// to _GLUfuncptr hides a mismatch from the compiler.
void GLAPIENTRY gluTessCallback(GLUtesselator* tess, GLenum which, _GLUfuncptr CallBackFunc) {
    static const auto entry = reinterpret_cast<decltype(&::gluTessCallback)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Glu, "gluTessCallback"));
    if (entry) {
        entry(tess, which, CallBackFunc);
    }
}

void GLAPIENTRY gluTessEndContour(GLUtesselator* tess) {
    static const auto entry = reinterpret_cast<decltype(&::gluTessEndContour)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Glu, "gluTessEndContour"));
    if (entry) {
        entry(tess);
    }
}

void GLAPIENTRY gluTessEndPolygon(GLUtesselator* tess) {
    static const auto entry = reinterpret_cast<decltype(&::gluTessEndPolygon)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Glu, "gluTessEndPolygon"));
    if (entry) {
        entry(tess);
    }
}

// Giving the plane's normal, for example (0, 0, 1) for outlines in the xy plane, spares GLU from
// working one out. Passing (0, 0, 0) returns to the computed normal. The setting lasts until it is
// changed.
void GLAPIENTRY gluTessNormal(GLUtesselator* tess, GLdouble valueX, GLdouble valueY, GLdouble valueZ) {
    static const auto entry = reinterpret_cast<decltype(&::gluTessNormal)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Glu, "gluTessNormal"));
    if (entry) {
        entry(tess, valueX, valueY, valueZ);
    }
}

void GLAPIENTRY gluTessProperty(GLUtesselator* tess, GLenum which, GLdouble data) {
    static const auto entry = reinterpret_cast<decltype(&::gluTessProperty)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Glu, "gluTessProperty"));
    if (entry) {
        entry(tess, which, data);
    }
}

// Keep location and data valid and unchanged until gluTessEndPolygon, because the vertex callback
// receives data as late as that. A single local variable reused in a loop would make several
// vertices report the same values.
void GLAPIENTRY gluTessVertex(GLUtesselator* tess, GLdouble *location, GLvoid* data) {
    static const auto entry = reinterpret_cast<decltype(&::gluTessVertex)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Glu, "gluTessVertex"));
    if (entry) {
        entry(tess, location, data);
    }
}

// The inverse of gluProject. winZ 0 stands for the near plane and 1 for the far plane, so two
// calls with the same winX and winY give the ends of a picking ray. It fails with GL_FALSE when
// the combined matrix cannot be inverted.
GLint GLAPIENTRY gluUnProject(GLdouble winX, GLdouble winY, GLdouble winZ, const GLdouble *model, const GLdouble *proj, const GLint *view, GLdouble* objX, GLdouble* objY, GLdouble* objZ) {
    static const auto entry = reinterpret_cast<decltype(&::gluUnProject)>(ogl::detail::GLEntry(ogl::detail::TGLLibrary::Glu, "gluUnProject"));
    using Result = GLint;
    return entry ? entry(winX, winY, winZ, model, proj, view, objX, objY, objZ) : Result{};
}

} // extern "C"
