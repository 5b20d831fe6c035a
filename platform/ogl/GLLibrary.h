#pragma once

// The in-memory OpenGL library (OSMesa) and GLU, loaded when the first gl,
// glu or OSMesa function is called rather than when the program starts: a
// program that never draws a scene never loads them (nor the code
// generator OSMesa brings). The functions the program and GLU call are
// defined in this layer (GLEntryPoints.cpp) and forward to the libraries'
// own. When a library cannot be loaded its functions do nothing and return
// zero: OSMesaCreateContextAttribs then gives no context, which the render
// context reports as it reports any context that cannot be made.

namespace ogl::detail {

enum class TGLLibrary {
    Mesa, // libOSMesa: the gl and OSMesa functions
    Glu,  // libGLU
};

// The address of `name` in `library`, loading the library on first use;
// null when the library or the function is missing.
void* GLEntry(TGLLibrary library, const char* name);

} // namespace ogl::detail
