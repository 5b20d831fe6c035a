#pragma once

// The face pictures of the face animation and the metronome, drawn in code:
// a frontal face whose mouth opens in eight steps from closed (frame 0) to
// the widest opening (frame 7), for a male and a female patient (longer
// hair, lips). Each frame is the bytes of a 24-bit BMP file, as the
// library's bitmap resources 500-515 hold them.

#include "platform/win/WinTypes.h"
#include "shared/Export.h"

#include <vector>

namespace clyjvavw {

// Frame 0 to 7 of the male or female face.
CLY_EXPORT std::vector<BYTE> FacePictureFile(bool female, int frame);

} // namespace clyjvavw
