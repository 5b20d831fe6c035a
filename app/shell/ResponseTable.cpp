// The application's response table: the menu commands, tool-bar buttons
// and private messages that no window on the focus chain handles.
// Commands without an entry here show greyed.

#include "app/shell/CALYRAApp.h"

void CALYRAApp::CeAlways(OWL::TCommandEnabler& enabler) { enabler.Enable(true); }

const OWL::TResponseTable<CALYRAApp> CALYRAApp::ResponseTable{
    {&OWL::TApplication::ResponseTable},
    {
        OWL::OnCommand(233, &CALYRAApp::CmDatabaseCharSet),
        OWL::OnCommand(246, &CALYRAApp::CmRestoreDefaults),
        OWL::OnCommandEnable(246, &CALYRAApp::CeAlways),
        OWL::OnMessage(WM_DROPFILES, &CALYRAApp::EvDropFiles),
        OWL::OnMessage(WM_COPYDATA, &CALYRAApp::EvCopyData),
        OWL::OnMessage(0x800C, &CALYRAApp::ReceiveCommandLine),
    }};
