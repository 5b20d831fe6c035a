#pragma once

// The pictures of the X-Y graphs, drawn in code as bitmap files for the view
// libraries' resources: the two XOR cursors (32 x 32 monochrome; shape bits
// set, the rest clear, so SRCINVERT inverts only the shape) and the
// orientation faces (a head in profile and from the front, 200 x 302, and
// seen from above, 400 x 400; a male and a female set), in grey line art on
// black.

#include "platform/win/WinGdiTypes.h"
#include "platform/win/WinTypes.h"
#include "shared/Export.h"

#include <vector>

class QImage;

namespace win {
class ResourceModule;
} // namespace win

namespace clydocvw {

// A picture as the bytes of a bitmap file, for a library's resources.
CLY_EXPORT std::vector<BYTE> BitmapFileOf(const QImage& image);

// A plus sign: strokes 2 pixels wide and 20 long, centred.
CLY_EXPORT std::vector<BYTE> PlusCursorFile();
// A circle about 22 pixels across with a cross hair 30 pixels across.
CLY_EXPORT std::vector<BYTE> CircleCursorFile();
// Faces; the profile looks to the left (anterior), the top view has the
// nose on the left. The mastication views carry the same faces.
CLY_EXPORT std::vector<BYTE> ProfileFaceFile(bool female);
CLY_EXPORT std::vector<BYTE> FrontFaceFile(bool female);
CLY_EXPORT std::vector<BYTE> TopFaceFile(bool female);

// Adds the six faces to a library's bitmaps from `firstId` on: the male
// profile, front and top, then the female ones.
CLY_EXPORT void AddFaceBitmaps(win::ResourceModule& r, UINT firstId);

// How the graphs put a face on paper. The faces are light line art on
// black for the dark screen, where MERGECOPY blends them in; copied as
// they are, they would print as black blocks on the white page. Their
// negative prints instead: dark lines and a light face on white.
constexpr DWORD kPaperFaceRop = NOTSRCCOPY;

} // namespace clydocvw
