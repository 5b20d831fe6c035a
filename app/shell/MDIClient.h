#pragma once

// CALYRAMDIClient: the area of the main frame in which every view's MDI
// child lives. It accepts files dropped on it and hands them to the frame
// (where the application opens them), and it saves a picture of the whole
// workspace (command 219, "Save &Workspace Image").

#include "platform/owl/Frame.h"

class CALYRAMDIClient : public OWL::TMDIClient {
public:
    // Placed by the system, as large as the screen.
    explicit CALYRAMDIClient(OWL::TModule* module = nullptr);

    static const OWL::TResponseTable<CALYRAMDIClient> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    // WM_DROPFILES goes on, unchanged, to the frame.
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // Asks for a file name ("Calyra" suggested; JPEG, TIFF, PNG or BMP by
    // its extension, JPEG at the best quality) and saves the picture of
    // the client area with every child in it. A failed save shows the
    // system's reason under "Image Save Error".
    void CmSaveWorkspaceImage();

protected:
    // Accepts dropped files.
    void SetupWindow() override;
};
