/*
 * Runs the main frame's client area: it maps menu commands to handlers, takes file drops and
 * closes or pictures the views. Commands its own table does not list fall back to the OWL client's
 * table. Dropped files are passed up to the parent window, and closing the views spares the
 * RecordMDIChild windows.
 */
#include "app/shell/MDIClient.h"

#include "app/shell/MDIFrame.h"
#include "docview/PictureExport.h"

#include <vector>

namespace {

constexpr UINT kCmSaveWorkspaceImage = 219;
constexpr UINT kCmPrintAll = 24337;
constexpr UINT kCmPrintSetup = 24346;
constexpr UINT kCmPageLayout = 24342;
constexpr UINT kCmCloseAllViews = OWL::CM_CLOSECHILDREN;

} // namespace

// Page layout shares CePrintSetup with printer set-up, so both items are enabled or greyed by the
// same test.
const OWL::TResponseTable<CALYRAMDIClient> CALYRAMDIClient::ResponseTable{
    {&OWL::TMDIClient::ResponseTable},
    {
        OWL::OnCommand(kCmSaveWorkspaceImage, &CALYRAMDIClient::CmSaveWorkspaceImage),
        OWL::OnCommand(kCmPrintAll, &CALYRAMDIClient::CmPrintAll),
        OWL::OnCommandEnable(kCmPrintAll, &CALYRAMDIClient::CePrintAll),
        OWL::OnCommand(kCmPrintSetup, &CALYRAMDIClient::CmPrintSetup),
        OWL::OnCommandEnable(kCmPrintSetup, &CALYRAMDIClient::CePrintSetup),
        OWL::OnCommand(kCmPageLayout, &CALYRAMDIClient::CmPageLayout),
        OWL::OnCommandEnable(kCmPageLayout, &CALYRAMDIClient::CePrintSetup),
        OWL::OnCommand(kCmCloseAllViews, &CALYRAMDIClient::CmCloseAllViews),
    }};

CALYRAMDIClient::CALYRAMDIClient(OWL::TModule* module) : OWL::TMDIClient(module) {
    Attr.X = Attr.Y = CW_USEDEFAULT;
    Attr.W = GetSystemMetrics(SM_CXSCREEN);
    Attr.H = GetSystemMetrics(SM_CYSCREEN);
}

void CALYRAMDIClient::SetupWindow() {
    OWL::TMDIClient::SetupWindow();
    // Needs the window handle, so it cannot move to the constructor.
    DragAcceptFiles(true);
}

LRESULT CALYRAMDIClient::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_DROPFILES) {
        OWL::TWindow* frame = GetParentO();
        return frame ? frame->SendMessage(msg, wParam, lParam) : 0;
    }
    return OWL::TMDIClient::WindowProc(msg, wParam, lParam);
}

void CALYRAMDIClient::CmCloseAllViews() {
    // Views are gathered first and closed after the loop, so the child list is not walked while
    // closing changes it.
    std::vector<OWL::TMDIChild*> views;
    for (OWL::TMDIChild* child : GetMDIChildren()) {
        if (!dynamic_cast<RecordMDIChild*>(child)) {
            views.push_back(child);
        }
    }
    CloseChildren(views);
}

void CALYRAMDIClient::CmSaveWorkspaceImage() { SaveAsImage(GetHandle(), this, "Calyra"); }
