#pragma once

// The "3-D Mandible Measurements" dialog of the frames export: three
// dimensions of the patient's mandible (mm) and the location of the frames
// file, with a Browse button that asks for the file.

#include "platform/owl/Dialog.h"
#include "shared/Export.h"

// The dialog's transfer buffer (273 bytes): the three dimensions as text
// ("%g", at most 3 digits) and the file's location.
struct TMandibleDimensions {
    char LateralWidth[4];
    char APDepth[4];
    char CondyleToMagnet[4];
    char FileLocation[261];
};
static_assert(sizeof(TMandibleDimensions) == 273);

class CLY_EXPORT TEGN3DDialog : public OWL::TDialog {
public:
    static constexpr int DialogId = 9100;
    static constexpr int LateralWidthId = 9101;
    static constexpr int APDepthId = 9102;
    static constexpr int CondyleToMagnetId = 9103;
    static constexpr int FileLocationId = 9104;
    static constexpr int BrowseId = 4092;

    TEGN3DDialog(OWL::TWindow* parent, OWL::TResId id, void* transfer, OWL::TModule* module);

    static const OWL::TResponseTable<TEGN3DDialog> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    // Asks for the frames file; the chosen name replaces the location and
    // shows in its edit at once.
    void CmBrowse();

private:
    TMandibleDimensions* Data;
};
