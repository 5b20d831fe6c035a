// The application's response table: the menu commands, tool-bar buttons
// and private messages that no window on the focus chain handles.
// Commands without an entry here show greyed.

#include "app/shell/CALYRAApp.h"

void CALYRAApp::CeAlways(OWL::TCommandEnabler& enabler) { enabler.Enable(true); }

namespace {

// The entry of a preset's menu command (151 to 166).
OWL::TResponseTableEntry SelectPresetEntry(UINT id) {
    return {OWL::TEntryKind::Command, id, 0, [id](OWL::TEventHandler& handler, WPARAM, LPARAM) {
                dynamic_cast<CALYRAApp&>(handler).CmSelectPreset(id);
                return LRESULT{0};
            }};
}

// The entry of an analysis-views command (8020 to 8027, and 240).
OWL::TResponseTableEntry AnalysisViewEntry(UINT id) {
    return {OWL::TEntryKind::Command, id, 0, [id](OWL::TEventHandler& handler, WPARAM, LPARAM) {
                dynamic_cast<CALYRAApp&>(handler).CmAnalysisView(id);
                return LRESULT{0};
            }};
}

} // namespace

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
        // Recording presets.
        OWL::OnCommand(101, &CALYRAApp::CmNewPreset),
        OWL::OnCommand(113, &CALYRAApp::CmEditPreset),
        OWL::OnCommandEnable(113, &CALYRAApp::CePresetChoice),
        OWL::OnCommand(102, &CALYRAApp::CmDeletePreset),
        OWL::OnCommandEnable(102, &CALYRAApp::CePresetChoice),
        OWL::OnCommand(127, &CALYRAApp::CmRestorePresets),
        SelectPresetEntry(151), SelectPresetEntry(152), SelectPresetEntry(153), SelectPresetEntry(154),
        SelectPresetEntry(155), SelectPresetEntry(156), SelectPresetEntry(157), SelectPresetEntry(158),
        SelectPresetEntry(159), SelectPresetEntry(160), SelectPresetEntry(161), SelectPresetEntry(162),
        SelectPresetEntry(163), SelectPresetEntry(164), SelectPresetEntry(165), SelectPresetEntry(166),
        // Document manager: trace comments, the analysis-views menu and the
        // graph colours (the file commands are the document manager's own).
        OWL::OnCommand(121, &CALYRAApp::CmTraceComments),
        OWL::OnCommandEnable(121, &CALYRAApp::CeTraceComments),
        OWL::OnCommand(125, &CALYRAApp::EditColorSchemes),
        OWL::OnCommandEnable(125, &CALYRAApp::CeAlways),
        AnalysisViewEntry(8020), AnalysisViewEntry(8021), AnalysisViewEntry(8022), AnalysisViewEntry(8023),
        AnalysisViewEntry(8024), AnalysisViewEntry(8025), AnalysisViewEntry(8026), AnalysisViewEntry(8027),
        AnalysisViewEntry(240),
        OWL::OnCommandEnable(240, &CALYRAApp::CeAnalysisView),
        OWL::OnMessage(0x8024, &CALYRAApp::EvRebuildViewsMenu),
        // Modes and toolbars.
        OWL::OnCommand(111, &CALYRAApp::EnterRecordMode),
        OWL::OnCommand(110, &CALYRAApp::EnterReviewMode),
        OWL::OnCommand(109, &CALYRAApp::ExitCurrentMode),
        OWL::OnCommandEnable(109, &CALYRAApp::CeExitCurrentMode),
        OWL::OnCommand(115, &CALYRAApp::ExitCurrentMode),
        OWL::OnCommandEnable(115, &CALYRAApp::CeAlways),
    }};
