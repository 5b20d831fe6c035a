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

    // Printing. Prints the open views (24337). A report view prints its
    // text page by page, a PDF report its pages. Otherwise only the active
    // child when it is maximized; with print templates in use the views of
    // the active recording placed by the template that best fits them
    // (opening the views it needs first); otherwise every child that is
    // not minimized, in screen order, several to a page. The print dialog
    // comes first; a failure shows its reason under "Print Error".
    void CmPrintAll();
    // Enabled with an active child and a printer ready to print.
    void CePrintAll(OWL::TCommandEnabler& enabler);
    // The printer's page set-up (24346).
    void CmPrintSetup();
    void CePrintSetup(OWL::TCommandEnabler& enabler);
    // The page layout dialog over the print settings (24342); OK stores
    // them in the application, Cancel changes nothing.
    void CmPageLayout();

    // Close all views (24365): every child but the recording's own windows,
    // which close only with the recording or the live mode that made them.
    void CmCloseAllViews();

protected:
    // Accepts dropped files.
    void SetupWindow() override;

private:
    // Makes the child that was active before printing active again, when
    // it is still open.
    void ReactivateChild(OWL::TMDIChild* child);
};
