// The application's response table: the menu commands, tool-bar buttons
// and private messages that no window on the focus chain handles.
// Commands without an entry here show greyed.

#include "app/shell/CALYRAApp.h"
#include "app/shell/ReferenceImages.h"

// The shared enabler for commands that need no condition: it looks at no state of the application
// and says nothing about whether the handler can do its work. A handler paired with it must
// therefore cope with whatever state it meets. For example, 205 and 206 start and stop a linked
// recording and both stay enabled throughout, and 115 can run ExitCurrentMode at any time, while
// 109 runs the same method behind CeExitCurrentMode.
void CALYRAApp::CeAlways(OWL::TCommandEnabler& enabler) { enabler.Enable(true); }

namespace {

// The entry of a preset's menu command (151 to 166).
OWL::TResponseTableEntry SelectPresetEntry(UINT id) {
    // The methods given to OWL::OnCommand take no argument and could not tell sixteen presets
    // apart, so this entry is put together by hand with a lambda that remembers the number. The id
    // is captured by value because the entry stays in the static table long after this function
    // has returned; a reference would then point at a dead parameter. The two unnamed parameters
    // are the message's wParam and lParam, which are not needed here. No range is registered: a
    // further preset command needs its own SelectPresetEntry in the table.
    return {OWL::TEntryKind::Command, id, 0, [id](OWL::TEventHandler& handler, WPARAM, LPARAM) {
                // Dispatch hands over a general TEventHandler, so the cast has to find the
                // application behind it; in its reference form it throws std::bad_cast for any
                // other object instead of giving null. CmSelectPreset gets the command number
                // itself and not a position: the first preset arrives as 151, not as 0.
                dynamic_cast<CALYRAApp&>(handler).CmSelectPreset(id);
                return LRESULT{0};
            }};
}

// The entry of one of the partner program's 16 line messages.
OWL::TResponseTableEntry TScanLineEntry(int line) {
    const UINT msg = CALYRAApp::TScanMessageNumber(
        static_cast<calyra::tscan::TScanMessage>(calyra::tscan::tmALine + line));
    // The kind is Message, not Command, so the number is matched against the window message and
    // not against a command id. The lambda names wParam and lParam and passes both on, unlike
    // those of the command entries, because the handler needs what came with the message. The line
    // is captured by value for the same reason as a preset's id.
    return {OWL::TEntryKind::Message, msg, 0, [line](OWL::TEventHandler& handler, WPARAM wParam, LPARAM lParam) {
                // OnTScanLine receives the line from 0 to 15 and not the message number, so it
                // does not depend on the numbering: the message made from tmALine + 3 calls it
                // with 3. Its result becomes the result of the message and so reaches a partner
                // that used SendMessage and waits for the reply.
                return dynamic_cast<CALYRAApp&>(handler).OnTScanLine(line, wParam, lParam);
            }};
}

// The entry of an analysis-views command (8020 to 8027, and 240).
OWL::TResponseTableEntry AnalysisViewEntry(UINT id) {
    // Nine commands share this form of entry, but only 240 has an enabler in the table,
    // CeAnalysisView; a change to that pairing does not touch the entries of 8020 to 8027. These
    // numbers are decimal and easily confused with the private messages, which are written in
    // hexadecimal: message 0x8024, which goes to EvRebuildViewsMenu, is 32804 and has nothing to
    // do with command 8024. Each number is listed singly, so another view command needs another
    // AnalysisViewEntry.
    return {OWL::TEntryKind::Command, id, 0, [id](OWL::TEventHandler& handler, WPARAM, LPARAM) {
                // One method serves both sorts of number, so CmAnalysisView has to tell 240 from
                // the range 8020 to 8027 by the id passed here. The lambda makes no distinction of
                // its own.
                dynamic_cast<CALYRAApp&>(handler).CmAnalysisView(id);
                return LRESULT{0};
            }};
}

// The entry of a reference-image library's command: the dialog of a
// reference library, or the comparable views.
OWL::TResponseTableEntry ImageLibraryEntry(UINT id) {
    // The table uses this for the 28 commands 170 to 197. Which kind of library a number belongs
    // to is not fixed when the table is built but asked each time the command arrives, so moving a
    // number from one kind to the other means changing IsComparableViewsCommand and not the table.
    // None of the 28 has an enabler entry here, in contrast to kCmImageLibrary, which is paired
    // with CeAlways.
    return {OWL::TEntryKind::Command, id, 0, [id](OWL::TEventHandler& handler, WPARAM, LPARAM) {
                // The reference in auto& matters: plain auto would ask for a copy of the
                // application, and the calls below have to reach the running one. The cast stands
                // before the test because both branches need its result.
                auto& app = dynamic_cast<CALYRAApp&>(handler);
                // This one test splits the whole range. IsReferenceLibraryCommand is not asked, so
                // each registered number that is not a comparable view ends in the reference
                // branch. A number added to the table but unknown to both tests would take that
                // branch as well, and ShowReferenceImages would receive it.
                if (calyra::IsComparableViewsCommand(id)) {
                    // The id goes along in both branches, since the handler is shared and the
                    // number is what tells one library's menu item from another's.
                    app.ShowComparableViews(id);
                } else {
                    app.ShowReferenceImages(id);
                }
                // Zero is the usual Windows answer for a WM_COMMAND that has been handled. The
                // outcome of the two calls is not reported through it, so the sender of the
                // command cannot learn from the result whether pictures were shown.
                return LRESULT{0};
            }};
}

} // namespace

// What is not found here passes to the table of TApplication, named in the first braces. A command
// and its enabler are separate entries joined only by their number, so renumbering must change
// both; for 127 they stand in different groups. The kind counts as well as the number: 0x8019 is a
// command and 0x801A a message, and kCmImageLibraryFromPicture, 32778, is a command although it
// equals 0x800A. The messages written in hexadecimal lie above WM_APP (0x8000), in the range
// Windows leaves to applications. A new one must also keep clear of the numbers TScanMessageNumber
// gives.
const OWL::TResponseTable<CALYRAApp> CALYRAApp::ResponseTable{
    {&OWL::TApplication::ResponseTable},
    {
        OWL::OnCommand(233, &CALYRAApp::CmDatabaseCharSet),
        OWL::OnCommand(128, &CALYRAApp::OpenDatabaseWizard),
        OWL::OnCommandEnable(128, &CALYRAApp::CeAlways),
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
        OWL::OnMessage(WM_TIMER, &CALYRAApp::EvTimer),
        // The print-template editor.
        OWL::OnCommand(147, &CALYRAApp::CmEditPrintTemplates),
        OWL::OnCommandEnable(147, &CALYRAApp::CeAlways),
        OWL::OnCommand(0x8019, &CALYRAApp::CmSelectTraceTab),
        OWL::OnMessage(0x801A, &CALYRAApp::EvViewActivated),
        OWL::OnMessage(0x800C, &CALYRAApp::ReceiveCommandLine),
        // The link with the occlusion programs: what the program asks to be
        // told to the partner.
        OWL::OnMessage(0x800D, &CALYRAApp::SendTScanWindowHandle),
        OWL::OnMessage(0x800E, &CALYRAApp::SendTScanRecordCommand),
        OWL::OnMessage(0x800F, &CALYRAApp::SendTScanSynch),
        OWL::OnMessage(0x8010, &CALYRAApp::SendTScanPatientId),
        OWL::OnMessage(0x8011, &CALYRAApp::StartTScanProgramAtTime),
        OWL::OnMessage(0x8012, &CALYRAApp::EvTScanSaveRecording),
        OWL::OnMessage(0x801C, &CALYRAApp::SendTScanClenchOnset),
        OWL::OnMessage(0x8020, &CALYRAApp::EvTScanCloseRecording),
        OWL::OnMessage(0x8021, &CALYRAApp::EvTScanUpdateRecording),
        // Recording presets.
        OWL::OnCommand(101, &CALYRAApp::CmNewPreset),
        OWL::OnCommand(113, &CALYRAApp::CmEditPreset),
        OWL::OnCommand(102, &CALYRAApp::CmDeletePreset),
        OWL::OnCommand(127, &CALYRAApp::CmRestorePresets),
        OWL::OnCommand(136, &CALYRAApp::CmOrderPresets),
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
        // Trace forms: the sent-traces log, a stored trace for a view.
        OWL::OnCommand(222, &CALYRAApp::MailTrace),
        OWL::OnCommandEnable(222, &CALYRAApp::MailTraceEnable),
        OWL::OnCommand(221, &CALYRAApp::CmTraceLog),
        OWL::OnCommandEnable(221, &CALYRAApp::CeAlways),
        OWL::OnMessage(0x8014, &CALYRAApp::EvOpenTraceForView),
        // Live modes: the live EMG monitor's ZQV commands, bite
        // registration and EMG activity.
        OWL::OnCommand(1316, &CALYRAApp::MarkZQVPosition),
        OWL::OnCommandEnable(1316, &CALYRAApp::CmZQVLiveEnable),
        OWL::OnCommand(1313, &CALYRAApp::MarkZQVEdgePosition),
        OWL::OnCommandEnable(1313, &CALYRAApp::CmZQVLiveEnable),
        OWL::OnCommand(1314, &CALYRAApp::ZeroToZQVEdgePosition),
        OWL::OnCommandEnable(1314, &CALYRAApp::CmZQVLiveEnable),
        OWL::OnCommand(1312, &CALYRAApp::EditZQVMarkers),
        OWL::OnCommandEnable(1312, &CALYRAApp::CmZQVModeEnable),
        OWL::OnCommand(1315, &CALYRAApp::ToggleZQVGoldenVertical),
        OWL::OnCommandEnable(1315, &CALYRAApp::CmZQVModeEnable),
        OWL::OnCommand(1310, &CALYRAApp::EditShimbashiMeasurements),
        OWL::OnCommandEnable(1310, &CALYRAApp::CmZQVModeEnable),
        OWL::OnCommand(243, &CALYRAApp::ToggleRealtimeEMGFilter),
        OWL::OnCommandEnable(243, &CALYRAApp::CmRealtimeEMGFilterEnable),
        OWL::OnCommand(1319, &CALYRAApp::EditSectionLabels),
        OWL::OnCommandEnable(1319, &CALYRAApp::CeAlways),
        OWL::OnCommand(23569, &CALYRAApp::EnterBiteRegistration),
        OWL::OnCommandEnable(23569, &CALYRAApp::CeAlways),
        OWL::OnCommand(23568, &CALYRAApp::StartBiteRegistration),
        OWL::OnCommandEnable(23568, &CALYRAApp::CeBiteRegIdle),
        OWL::OnCommand(23570, &CALYRAApp::StopBiteRegistration),
        OWL::OnCommandEnable(23570, &CALYRAApp::CeBiteRegLive),
        OWL::OnCommand(23572, &CALYRAApp::EditBiteRegistrationPreset),
        OWL::OnCommandEnable(23572, &CALYRAApp::CeBiteRegIdle),
        OWL::OnCommand(23573, &CALYRAApp::MarkUserPosition),
        OWL::OnCommandEnable(23573, &CALYRAApp::CeBiteRegLive),
        OWL::OnCommand(23588, &CALYRAApp::MarkOpenPosition),
        OWL::OnCommandEnable(23588, &CALYRAApp::CeBiteRegLive),
        OWL::OnCommand(23587, &CALYRAApp::MarkClosePosition),
        OWL::OnCommandEnable(23587, &CALYRAApp::CeBiteRegLive),
        OWL::OnCommand(23589, &CALYRAApp::MarkForwardPosition),
        OWL::OnCommandEnable(23589, &CALYRAApp::CeBiteRegLive),
        OWL::OnCommand(23578, &CALYRAApp::SetBiteRegTargetPoint),
        OWL::OnCommandEnable(23578, &CALYRAApp::CeBiteRegView),
        OWL::OnCommand(1311, &CALYRAApp::ZeroToTarget),
        OWL::OnCommandEnable(1311, &CALYRAApp::CeBiteRegLive),
        OWL::OnCommand(23575, &CALYRAApp::RefreshBiteRegView),
        OWL::OnCommandEnable(23575, &CALYRAApp::CeBiteRegView),
        OWL::OnCommand(346, &CALYRAApp::EditBiteRegFilters),
        OWL::OnCommandEnable(346, &CALYRAApp::CeRealTimeTimerOff),
        OWL::OnCommand(347, &CALYRAApp::EditRecordingFilter),
        OWL::OnCommandEnable(347, &CALYRAApp::CeAlways),
        OWL::OnCommand(23592, &CALYRAApp::ToggleBiteRegCursor),
        OWL::OnCommandEnable(23592, &CALYRAApp::CeBiteRegIdle),
        OWL::OnCommand(1317, &CALYRAApp::ClearBiteRegMarkings),
        OWL::OnCommandEnable(1317, &CALYRAApp::CeBiteRegIdle),
        // The 3D jaw-tracker set-up and its limits.
        OWL::OnCommand(1333, &CALYRAApp::Enter3DCalibration),
        OWL::OnCommandEnable(1333, &CALYRAApp::CeJawTrackerSetup),
        OWL::OnCommand(1330, &CALYRAApp::Start3DCalibration),
        OWL::OnCommand(1331, &CALYRAApp::Calibration3DNothing),
        OWL::OnCommand(1332, &CALYRAApp::Stop3DCalibration),
        OWL::OnCommand(1334, &CALYRAApp::StartPositionerAnimation),
        OWL::OnCommand(232, &CALYRAApp::EditVexaLimits),
        OWL::OnCommandEnable(232, &CALYRAApp::CeAlways),
        // The live skull demonstration.
        OWL::OnCommand(23594, &CALYRAApp::EnterSkullAnimation),
        OWL::OnCommandEnable(23594, &CALYRAApp::CeAlways),
        OWL::OnCommand(23593, &CALYRAApp::StartSkullAnimation),
        OWL::OnCommandEnable(23593, &CALYRAApp::CeSkullAnimationIdle),
        OWL::OnCommand(23595, &CALYRAApp::StopSkullAnimation),
        OWL::OnCommandEnable(23595, &CALYRAApp::CeSkullAnimationLive),
        OWL::OnCommand(23596, &CALYRAApp::EditAnimationPreset),
        OWL::OnCommandEnable(23596, &CALYRAApp::CeSkullAnimationIdle),
        OWL::OnCommand(23562, &CALYRAApp::EnterEMGActivity),
        OWL::OnCommandEnable(23562, &CALYRAApp::CeAlways),
        OWL::OnCommand(23566, &CALYRAApp::StartEMGActivity),
        OWL::OnCommandEnable(23566, &CALYRAApp::CeEMGActivityStart),
        OWL::OnCommand(23563, &CALYRAApp::StopEMGActivity),
        OWL::OnCommandEnable(23563, &CALYRAApp::CeEMGActivityStop),
        OWL::OnCommand(23564, &CALYRAApp::MoveEMGIndicators),
        OWL::OnCommandEnable(23564, &CALYRAApp::CeMoveEMGIndicators),
        OWL::OnCommand(23565, &CALYRAApp::EditEMGActivityPreset),
        OWL::OnCommandEnable(23565, &CALYRAApp::CeEMGActivityPreset),
        OWL::OnCommand(23567, &CALYRAApp::CmEMGActivityF6),
        OWL::OnCommandEnable(23567, &CALYRAApp::CeEMGActivityPreset),
        // Modes and toolbars.
        OWL::OnCommand(111, &CALYRAApp::EnterRecordMode),
        OWL::OnCommand(110, &CALYRAApp::EnterReviewMode),
        OWL::OnCommand(109, &CALYRAApp::ExitCurrentMode),
        OWL::OnCommandEnable(109, &CALYRAApp::CeExitCurrentMode),
        OWL::OnCommand(115, &CALYRAApp::ExitCurrentMode),
        OWL::OnCommandEnable(115, &CALYRAApp::CeAlways),
        OWL::OnCommandEnable(127, &CALYRAApp::CeAlways),
        // Help, web pages, folders, the notebook, the active recording and
        // the system menu's "Stay On Top".
        OWL::OnCommand(7001, &CALYRAApp::CmHelpContents),
        OWL::OnCommandEnable(7001, &CALYRAApp::CeAlways),
        OWL::OnCommand(7002, &CALYRAApp::CmHelpUsing),
        OWL::OnCommandEnable(7002, &CALYRAApp::CeAlways),
        OWL::OnCommand(7007, &CALYRAApp::CmContextHelp),
        OWL::OnCommandEnable(7007, &CALYRAApp::CeAlways),
        OWL::OnCommand(7008, &CALYRAApp::CmMasticationHelp),
        OWL::OnCommandEnable(7008, &CALYRAApp::CeAlways),
        OWL::OnCommand(214, &CALYRAApp::CmHomePage),
        OWL::OnCommandEnable(214, &CALYRAApp::CeAlways),
        OWL::OnCommand(238, &CALYRAApp::CmInstaCalPage),
        OWL::OnCommandEnable(238, &CALYRAApp::CeAlways),
        OWL::OnCommand(234, &CALYRAApp::CmVideoPage),
        OWL::OnCommandEnable(234, &CALYRAApp::CeAlways),
        OWL::OnCommand(7009, &CALYRAApp::CmHelpDeskPage),
        OWL::OnCommandEnable(7009, &CALYRAApp::CeAlways),
        OWL::OnCommand(210, &CALYRAApp::CmMovieLibrary),
        OWL::OnCommandEnable(210, &CALYRAApp::CeMovieLibrary),
        OWL::OnCommand(227, &CALYRAApp::CmWebDocuments),
        OWL::OnCommandEnable(227, &CALYRAApp::CeAlways),
        OWL::OnCommand(211, &CALYRAApp::CmPatientNotebook),
        OWL::OnCommandEnable(211, &CALYRAApp::CePatientNotebook),
        // Patient images.
        OWL::OnCommand(212, &CALYRAApp::OpenPatientImages),
        OWL::OnCommand(236, &CALYRAApp::CmRestoreTrace),
        OWL::OnCommandEnable(236, &CALYRAApp::CeRestoreTrace),
        OWL::OnCommand(239, &CALYRAApp::CmStayOnTop),
        // Patient selection.
        OWL::OnCommand(141, &CALYRAApp::CmPatientList),
        OWL::OnCommandEnable(141, &CALYRAApp::CeDatabaseOpen),
        OWL::OnCommand(142, &CALYRAApp::CmClosePatient),
        OWL::OnCommandEnable(142, &CALYRAApp::CePatientSelected),
        OWL::OnCommand(200, &CALYRAApp::SelectCommandLinePatient),
        // Trace transfer: copying traces from and to folders, the ASCII export.
        OWL::OnCommand(105, &CALYRAApp::CopyTracesFromFolder),
        OWL::OnCommandEnable(105, &CALYRAApp::CeAlways),
        OWL::OnCommand(114, &CALYRAApp::CopyTracesToFolder),
        OWL::OnCommandEnable(114, &CALYRAApp::CeAlways),
        OWL::OnCommand(116, &CALYRAApp::ConvertToAscii),
        OWL::OnCommandEnable(116, &CALYRAApp::ConvertToAsciiEnable),
        // Recording control and the metronome.
        OWL::OnMessage(0x8002, &CALYRAApp::OnSelectPreset),
        OWL::OnCommand(108, &CALYRAApp::StartRecording),
        OWL::OnCommandEnable(108, &CALYRAApp::CeStartRecording),
        OWL::OnCommand(112, &CALYRAApp::EditCurrentPreset),
        OWL::OnCommandEnable(112, &CALYRAApp::CeEditCurrentPreset),
        OWL::OnMessage(0x8003, &CALYRAApp::FinishRecording),
        OWL::OnMessage(0x8004, &CALYRAApp::AbandonRecording),
        OWL::OnMessage(0x8005, &CALYRAApp::RestartRecording),
        OWL::OnMessage(0x8006, &CALYRAApp::PauseRecording),
        OWL::OnMessage(0x8007, &CALYRAApp::ResumeRecording),
        OWL::OnMessage(0x8017, &CALYRAApp::OnMetronomeTick),
        // The preset sequence of the recording menu.
        OWL::OnCommand(117, &CALYRAApp::SelectNextPreset),
        OWL::OnCommand(118, &CALYRAApp::SelectPreviousPreset),
        // Jaw-tracker zeroing, magnet strength, loopback test, service
        // function and scaling.
        OWL::OnCommand(107, &CALYRAApp::RunEGNCalibration),
        OWL::OnMessage(0x8009, &CALYRAApp::OnCalibrateEGN),
        OWL::OnCommand(237, &CALYRAApp::ChooseMagnet),
        OWL::OnCommandEnable(237, &CALYRAApp::CmMagnetStrengthEnable),
        OWL::OnCommand(135, &CALYRAApp::CmEGNLoopbackTest),
        OWL::OnCommandEnable(135, &CALYRAApp::CmEGNLoopbackTestEnable),
        OWL::OnCommand(106, &CALYRAApp::CmInterfaceService),
        OWL::OnCommand(348, &CALYRAApp::EditJawTrackerScales),
        OWL::OnCommandEnable(348, &CALYRAApp::CmEditJawTrackerScalesEnable),
        // An old patient disk into the database; a trace moved to another patient.
        OWL::OnCommand(145, &CALYRAApp::CmCopyPatientDisk),
        OWL::OnCommandEnable(145, &CALYRAApp::CeDatabaseOpen),
        OWL::OnCommand(225, &CALYRAApp::CmMoveTrace),
        // The link with the occlusion programs: patient exchange.
        OWL::OnMessage(CALYRAApp::TScanMessageNumber(calyra::tscan::tmExportPatient),
                       &CALYRAApp::OnTScanExportPatient),
        OWL::OnMessage(CALYRAApp::TScanMessageNumber(calyra::tscan::tmImportPatient),
                       &CALYRAApp::OnTScanImportPatient),
        // Patients exported to another database.
        OWL::OnCommand(149, &CALYRAApp::ExportPatients),
        OWL::OnCommandEnable(149, &CALYRAApp::CeDatabaseOpen),
        // The link with the occlusion programs: linked recording.
        OWL::OnCommand(201, &CALYRAApp::CmTScanLink),
        OWL::OnCommandEnable(201, &CALYRAApp::CeTScanLink),
        OWL::OnCommand(209, &CALYRAApp::CmMatScanLink),
        OWL::OnCommandEnable(209, &CALYRAApp::CeMatScanLink),
        OWL::OnCommand(202, &CALYRAApp::EnterTScanMode),
        OWL::OnCommandEnable(202, &CALYRAApp::CeTScanPreset),
        OWL::OnCommand(207, &CALYRAApp::EnterMatScanMode),
        OWL::OnCommandEnable(207, &CALYRAApp::CeMatScanPreset),
        OWL::OnCommand(205, &CALYRAApp::StartTScanRecording),
        OWL::OnCommandEnable(205, &CALYRAApp::CeAlways),
        OWL::OnCommand(206, &CALYRAApp::StopTScanRecording),
        OWL::OnCommandEnable(206, &CALYRAApp::CeAlways),
        OWL::OnCommand(204, &CALYRAApp::EditTScanPreset),
        OWL::OnCommandEnable(204, &CALYRAApp::CeAlways),
        OWL::OnCommand(208, &CALYRAApp::EditMatScanPreset),
        OWL::OnCommandEnable(208, &CALYRAApp::CeAlways),
        OWL::OnMessage(CALYRAApp::TScanMessageNumber(calyra::tscan::tmWindowHandle), &CALYRAApp::OnTScanWindowHandle),
        OWL::OnMessage(CALYRAApp::TScanMessageNumber(calyra::tscan::tmPrepareToRecord),
                       &CALYRAApp::OnTScanPrepareToRecord),
        OWL::OnMessage(CALYRAApp::TScanMessageNumber(calyra::tscan::tmRecord), &CALYRAApp::OnTScanRecord),
        OWL::OnMessage(CALYRAApp::TScanMessageNumber(calyra::tscan::tmSynchRecording), &CALYRAApp::OnTScanSynch),
        OWL::OnMessage(CALYRAApp::TScanMessageNumber(calyra::tscan::tmSaveRecording),
                       &CALYRAApp::OnTScanSaveRecording),
        OWL::OnMessage(CALYRAApp::TScanMessageNumber(calyra::tscan::tmTrimRecording),
                       &CALYRAApp::OnTScanTrimRecording),
        OWL::OnMessage(CALYRAApp::TScanMessageNumber(calyra::tscan::tmOptionReply), &CALYRAApp::OnTScanOptionReply),
        OWL::OnMessage(CALYRAApp::TScanMessageNumber(calyra::tscan::tmCloseMovie),
                       &CALYRAApp::OnTScanCloseRecording),
        OWL::OnMessage(CALYRAApp::TScanMessageNumber(calyra::tscan::tmUpdateMovie),
                       &CALYRAApp::OnTScanUpdateRecording),
        OWL::OnMessage(CALYRAApp::TScanMessageNumber(calyra::tscan::tmResize), &CALYRAApp::OnTScanResize),
        TScanLineEntry(0), TScanLineEntry(1), TScanLineEntry(2), TScanLineEntry(3),
        TScanLineEntry(4), TScanLineEntry(5), TScanLineEntry(6), TScanLineEntry(7),
        TScanLineEntry(8), TScanLineEntry(9), TScanLineEntry(10), TScanLineEntry(11),
        TScanLineEntry(12), TScanLineEntry(13), TScanLineEntry(14), TScanLineEntry(15),
        // Program updates: the set-up dialog and the what's-new page (posted).
        OWL::OnCommand(129, &CALYRAApp::ShowUpdateSetup),
        OWL::OnCommandEnable(129, &CALYRAApp::CeAlways),
        OWL::OnCommand(226, &CALYRAApp::ShowWhatsNew),
        // Online reports: the request, the account, the report list and the
        // notice of new reports.
        OWL::OnCommand(228, &CALYRAApp::CmRequestReport),
        OWL::OnCommandEnable(228, &CALYRAApp::CmRequestReportEnable),
        OWL::OnCommand(229, &CALYRAApp::CmReportAccount),
        OWL::OnCommandEnable(229, &CALYRAApp::CeAlways),
        OWL::OnCommand(230, &CALYRAApp::CmViewReports),
        OWL::OnCommandEnable(230, &CALYRAApp::CmViewReportsEnable),
        OWL::OnCommand(231, &CALYRAApp::CmReportNotice),
        // Direct upload of a trace and the e-mail settings.
        OWL::OnCommand(224, &CALYRAApp::SendTraceDirect),
        OWL::OnCommandEnable(224, &CALYRAApp::SendTraceDirectEnable),
        OWL::OnCommand(223, &CALYRAApp::SetupMailAddress),
        OWL::OnCommandEnable(223, &CALYRAApp::CeAlways),
        // Pictures: the clipboard, the palette messages, the reference-image
        // libraries and the About box.
        OWL::OnCommand(calyra::kCmPasteImage, &CALYRAApp::CmPasteImage),
        OWL::OnCommandEnable(calyra::kCmPasteImage, &CALYRAApp::CePasteImage),
        OWL::OnMessage(WM_QUERYNEWPALETTE, &CALYRAApp::EvQueryNewPalette),
        OWL::OnMessage(WM_PALETTECHANGED, &CALYRAApp::EvPaletteChanged),
        OWL::OnCommand(calyra::kCmImageLibrary, &CALYRAApp::CmImageLibraries),
        OWL::OnCommandEnable(calyra::kCmImageLibrary, &CALYRAApp::CeAlways),
        OWL::OnCommand(calyra::kCmImageLibraryFromPicture, &CALYRAApp::CmImageLibraries),
        ImageLibraryEntry(170), ImageLibraryEntry(171), ImageLibraryEntry(172), ImageLibraryEntry(173),
        ImageLibraryEntry(174), ImageLibraryEntry(175), ImageLibraryEntry(176), ImageLibraryEntry(177),
        ImageLibraryEntry(178), ImageLibraryEntry(179), ImageLibraryEntry(180), ImageLibraryEntry(181),
        ImageLibraryEntry(182), ImageLibraryEntry(183), ImageLibraryEntry(184), ImageLibraryEntry(185),
        ImageLibraryEntry(186), ImageLibraryEntry(187), ImageLibraryEntry(188), ImageLibraryEntry(189),
        ImageLibraryEntry(190), ImageLibraryEntry(191), ImageLibraryEntry(192), ImageLibraryEntry(193),
        ImageLibraryEntry(194), ImageLibraryEntry(195), ImageLibraryEntry(196), ImageLibraryEntry(197),
        OWL::OnCommand(7003, &CALYRAApp::CmAbout),
        OWL::OnCommandEnable(7003, &CALYRAApp::CeAlways),
        // The periphery: reminders, the amplifier gains, insurance
        // documents and tiling the chewing-pattern views.
        OWL::OnMessage(0x8013, &CALYRAApp::EvCheckReminders),
        OWL::OnCommand(138, &CALYRAApp::CmAmplifierGains),
        OWL::OnCommandEnable(138, &CALYRAApp::CeAlways),
        OWL::OnCommand(215, &CALYRAApp::CmInsuranceDocument),
        OWL::OnCommandEnable(215, &CALYRAApp::CeAlways),
        OWL::OnCommand(380, &CALYRAApp::CmTileACPs),
        OWL::OnCommandEnable(380, &CALYRAApp::CeTileACPs),
    }};
