#include "docview/ClipboardText.h"

#include "docview/DisplaySettings.h"
#include "platform/owl/Clipboard.h"
#include "platform/win/GlobalMemory.h"

#include <cstring>

namespace clydocvw {

void CopyTextToClipboard(OWL::TWindow& owner, const std::string& text) {
    Hourglass(true);
    OWL::TClipboard clipboard(owner.GetHandle());
    if (clipboard.IsOpen()) {
        if (clipboard.EmptyClipboard()) {
            HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, text.size() + 1);
            if (block) {
                auto* data = static_cast<char*>(::GlobalLock(block));
                std::memcpy(data, text.c_str(), text.size() + 1);
                ::GlobalUnlock(block);
                if (!clipboard.SetClipboardData(CF_TEXT, block)) {
                    ::GlobalFree(block);
                }
            }
        }
        clipboard.CloseClipboard();
    }
    Hourglass(false);
}

} // namespace clydocvw
