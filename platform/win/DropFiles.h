#pragma once

// Files dropped on a window: the drop handle (HDROP) that WM_DROPFILES
// carries and the calls that read it. The window layer makes one handle per
// drop; the receiver reads the names and the point and releases it with
// DragFinish. A released handle reads as empty.

#include "platform/win/WinGdiTypes.h"
#include "platform/win/WinTypes.h"
#include "shared/Export.h"

#include <string>
#include <vector>

struct HDROP__;
using HDROP = HDROP__*;

namespace win {

struct DroppedFiles {
    std::vector<std::string> Names; // full paths, code page 1252
    POINT Point{};                  // client coordinates of the receiving window
    bool InClient = false;          // whether the point lies in the client area
};

// A new drop handle over `files`.
CLY_EXPORT HDROP CreateDropHandle(DroppedFiles files);

} // namespace win

// With `index` 0xFFFFFFFF: the number of files. Otherwise the length of file
// `index`'s name without the end mark; with a buffer, copies the name (at
// most size - 1 bytes and a zero) and returns the bytes copied. 0 for an
// unknown handle or index.
CLY_EXPORT UINT DragQueryFile(HDROP drop, UINT index, char* buffer, UINT size);
// The drop point; TRUE when it lies in the client area.
CLY_EXPORT BOOL DragQueryPoint(HDROP drop, POINT* point);
// Releases the handle (again: nothing happens).
CLY_EXPORT void DragFinish(HDROP drop);
