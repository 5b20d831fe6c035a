#pragma once

// TScreenLayout: where the windows of a group of views stood, kept per
// user under the program key's "\Layouts\" sub-key, so that a view that
// opens sibling views can put them back where the user last arranged them.
//
// A layout's key (one of the "\Layouts\..." sub-keys of RegistryPaths.h)
// holds one sub-key per saved window, named by the view name the caller
// gives, with four REG_DWORD values: "Left" and "Top", the window's
// position in the MDI client, and "Right" and "Bottom", its width and
// height. Layout and view names are data: a name that is empty or holds a
// backslash (which would reach another key) is neither read nor written.

#include "platform/win/WinGdiTypes.h"
#include "shared/Export.h"

#include <string>

namespace OWL {
class TWindow;
}

class CLY_EXPORT TScreenLayout {
public:
    // `name`: the layout's name ("JVA"); `key`: its sub-key path below the
    // program key ("\Layouts\JVA\").
    TScreenLayout(std::string name, std::string key);
    ~TScreenLayout();

    const std::string& GetName() const { return Name; }
    const std::string& GetKey() const { return Key; }

    // True when the layout has been saved.
    bool LayoutExists();
    // The saved rectangle of a window (position and size); false, and `r`
    // unchanged, when that window was never saved. Each value counts only
    // its low 16 bits; a missing value repeats the one read before it.
    bool GetViewPosition(const char* view, OWL::TRect& r);
    // Saves a window's rectangle (position and size); a negative left or
    // top becomes 0, in `r` too. Errors are ignored.
    void SaveViewPosition(const char* view, OWL::TRect& r);
    // Screen coordinates to `w`'s client coordinates, then right and bottom
    // become the width and height.
    void ScreenToClient(OWL::TWindow* w, OWL::TRect& r);
    // Saves where the MDI child frame `frame` stands in the MDI client
    // `client` as window `view`; false, nothing saved, without a frame or a
    // client, or for a frame that is an icon.
    bool SaveFramePosition(const char* view, OWL::TWindow* client, OWL::TWindow* frame);

private:
    std::string Name;
    std::string Key;
};
