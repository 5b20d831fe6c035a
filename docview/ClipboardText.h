#pragma once

// Tables copied as text: the views put their values or labels on the
// clipboard as plain text, in a shareable global memory block, while the
// wait cursor shows.

#include "platform/owl/Window.h"
#include "shared/Export.h"

#include <string>

namespace clydocvw {

// Empties the clipboard and puts `text` on it as plain text, owned by
// `owner`'s window; nothing when the clipboard cannot be opened.
CLY_EXPORT void CopyTextToClipboard(OWL::TWindow& owner, const std::string& text);

// The same without the wait cursor, for a copy that the user does not wait on.
CLY_EXPORT void PutTextOnClipboard(HWND owner, const std::string& text);

} // namespace clydocvw
