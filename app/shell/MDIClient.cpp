#include "app/shell/MDIClient.h"

#include "docview/PictureExport.h"

namespace {

constexpr UINT kCmSaveWorkspaceImage = 219;

} // namespace

const OWL::TResponseTable<CALYRAMDIClient> CALYRAMDIClient::ResponseTable{
    {&OWL::TMDIClient::ResponseTable},
    {
        OWL::OnCommand(kCmSaveWorkspaceImage, &CALYRAMDIClient::CmSaveWorkspaceImage),
    }};

CALYRAMDIClient::CALYRAMDIClient(OWL::TModule* module) : OWL::TMDIClient(module) {
    Attr.X = Attr.Y = CW_USEDEFAULT;
    Attr.W = GetSystemMetrics(SM_CXSCREEN);
    Attr.H = GetSystemMetrics(SM_CYSCREEN);
}

void CALYRAMDIClient::SetupWindow() {
    OWL::TMDIClient::SetupWindow();
    DragAcceptFiles(true);
}

LRESULT CALYRAMDIClient::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_DROPFILES) {
        OWL::TWindow* frame = GetParentO();
        return frame ? frame->SendMessage(msg, wParam, lParam) : 0;
    }
    return OWL::TMDIClient::WindowProc(msg, wParam, lParam);
}

void CALYRAMDIClient::CmSaveWorkspaceImage() { SaveAsImage(GetHandle(), this, "Calyra"); }
