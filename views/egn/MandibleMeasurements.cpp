/*
 * Passes the mandible dimensions and the file path between a dialog's controls and the caller's
 * buffer through OWL's transfer mechanism. The constructor binds the controls to the buffer, and
 * Browse updates both the buffer and the edit.
 */
#include "views/egn/MandibleMeasurements.h"

#include "docview/InputDialogs.h"
#include "platform/owl/Controls.h"
#include "platform/owl/FileDialog.h"

#include <cstdio>
#include <cstring>

const OWL::TResponseTable<TEGN3DDialog> TEGN3DDialog::ResponseTable{
    {&OWL::TDialog::ResponseTable},
    {
        OWL::OnCommand(BrowseId, &TEGN3DDialog::CmBrowse),
    }};

TEGN3DDialog::TEGN3DDialog(OWL::TWindow* parent, OWL::TResId id, void* transfer, OWL::TModule* module)
    : OWL::TDialog(parent, id, module), Data(static_cast<TMandibleDimensions*>(transfer)) {
    // Transfer walks the controls in creation order, so this order must match the members of
    // TMandibleDimensions, with the location last.
    const int dimensions[] = {LateralWidthId, APDepthId, CondyleToMagnetId};
    for (int control : dimensions) {
        // The limit of 4 matches the buffer fields: three digits, enough for 199, and a
        // terminator.
        auto* edit = new OWL::TEdit(this, control, 4, module);
        edit->SetValidator(new TIntegerRangeValidator(1, 199));
        edit->EnableTransfer();
    }
    auto* location = new OWL::TEdit(this, FileLocationId, 261, module);
    location->EnableTransfer();
    new OWL::TButton(this, BrowseId, module);
    new OWL::TButton(this, IDOK, module);
    new OWL::TButton(this, IDCANCEL, module);
    SetTransferBuffer(Data);
}

void TEGN3DDialog::CmBrowse() {
    OWL::TOpenSaveDialog::TData data(OWL::OFN_HIDEREADONLY | OWL::OFN_OVERWRITEPROMPT,
                                     "Frames File (*.txt)|*.txt|", nullptr, Data->FileLocation, "TXT",
                                     static_cast<int>(sizeof Data->FileLocation));
    data.SetFileName(Data->FileLocation);
    if (OWL::TFileSaveDialog(this, data).Execute() == IDOK) {
        std::snprintf(Data->FileLocation, sizeof Data->FileLocation, "%s", data.FileName.c_str());
        // The edit must show the new name too, since OK copies its text back over the buffer.
        SetDlgItemText(FileLocationId, Data->FileLocation);
    }
}
