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
        OWL::OnCommand(241, &CALYRAApp::CmExportSettings),
        OWL::OnCommandEnable(241, &CALYRAApp::CeAlways),
        OWL::OnCommand(126, &CALYRAApp::CmPreferences),
        OWL::OnCommandEnable(126, &CALYRAApp::CeAlways),
        OWL::OnCommand(124, &CALYRAApp::CmFonts),
        OWL::OnCommandEnable(124, &CALYRAApp::CeAlways),
        OWL::OnCommand(123, &CALYRAApp::CmEditCommentList),
        OWL::OnCommandEnable(123, &CALYRAApp::CeAlways),
        OWL::OnCommand(600, &CALYRAApp::CmEditSummaryTitles),
        OWL::OnCommandEnable(600, &CALYRAApp::CeEditSummaryTitles),
        OWL::OnMessage(WM_DROPFILES, &CALYRAApp::EvDropFiles),
        OWL::OnMessage(WM_COPYDATA, &CALYRAApp::EvCopyData),
        OWL::OnMessage(WM_TIMER, &CALYRAApp::EvTimer),
        OWL::OnCommand(0x8019, &CALYRAApp::CmSelectTraceTab),
        OWL::OnMessage(0x801A, &CALYRAApp::EvViewActivated),
        OWL::OnMessage(0x800C, &CALYRAApp::ReceiveCommandLine),
    }};
