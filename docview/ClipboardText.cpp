/*
 * Hands a text to the clipboard in a global memory block.
 */
#include "docview/ClipboardText.h"

#include "docview/DisplaySettings.h"
#include "platform/owl/Clipboard.h"
#include "platform/win/GlobalMemory.h"

#include <cstring>

namespace clydocvw {

void CopyTextToClipboard(OWL::TWindow& owner, const std::string& text) {
    Hourglass(true);
    PutTextOnClipboard(owner.GetHandle(), text);
    Hourglass(false);
}

void PutTextOnClipboard(HWND owner, const std::string& text) {
    OWL::TClipboard clipboard(owner);
    if (clipboard.IsOpen()) {
        if (clipboard.EmptyClipboard()) {
            // CF_TEXT needs the terminating zero, hence the extra byte, and the clipboard needs
            // movable memory.
            HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, text.size() + 1);
            if (block) {
                auto* data = static_cast<char*>(::GlobalLock(block));
                std::memcpy(data, text.c_str(), text.size() + 1);
                ::GlobalUnlock(block);
                // Once accepted, the block belongs to the system and must not be freed here; a
                // refused one is still ours.
                if (!clipboard.SetClipboardData(CF_TEXT, block)) {
                    ::GlobalFree(block);
                }
            }
        }
        clipboard.CloseClipboard();
    }
}

} // namespace clydocvw
