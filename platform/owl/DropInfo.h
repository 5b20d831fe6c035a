#pragma once

// TDropInfo: the files of a WM_DROPFILES message (a drop handle of
// platform/win/DropFiles.h), as a window's EvDropFiles receives them.
//
//   void TMyFrame::EvDropFiles(OWL::TDropInfo drop) {
//       for (UINT i = 0; i < drop.DragQueryFileCount(); ++i) Open(drop.DragQueryFile(i));
//       drop.DragFinish();
//   }

#include "platform/win/DropFiles.h"
#include "platform/win/WinGdiTypes.h"

#include <string>

namespace OWL {

class TDropInfo {
public:
    TDropInfo(HDROP handle) : Handle(handle) {}
    operator HDROP() const { return Handle; }

    UINT DragQueryFileCount() const { return ::DragQueryFile(Handle, 0xFFFFFFFF, nullptr, 0); }
    // The length of file `index`'s name (without the end mark).
    UINT DragQueryFileNameLen(UINT index) const { return ::DragQueryFile(Handle, index, nullptr, 0); }
    UINT DragQueryFile(UINT index, char* name, UINT nameLen) const {
        return ::DragQueryFile(Handle, index, name, nameLen);
    }
    std::string DragQueryFile(UINT index) const {
        std::string name(DragQueryFileNameLen(index) + 1, '\0');
        name.resize(::DragQueryFile(Handle, index, name.data(), static_cast<UINT>(name.size())));
        return name;
    }
    // The drop point; true when it lies in the client area.
    bool DragQueryPoint(TPoint& point) const { return ::DragQueryPoint(Handle, &point) != FALSE; }
    void DragFinish() { ::DragFinish(Handle); }

private:
    HDROP Handle;
};

} // namespace OWL
