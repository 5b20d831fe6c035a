// A recording made together with an occlusion partner program (T-Scan or
// MatScan) over the link: the commands that open and close the link and
// enter the linked mode, the start and stop of a paired recording from
// either side, and what the program does with the partner's messages about
// saving, discarding, closing, describing and trimming a paired recording.
// Everything runs on the user-interface thread; each handler's result goes
// back to the partner as its reply.

#include "app/shell/CALYRAApp.h"

#include "app/acquisition/LiveModeResources.h"
#include "app/acquisition/RecordingResources.h"
#include "app/acquisition/SkullDemoResources.h"
#include "app/acquisition/TScanLinkProtocol.h"
#include "app/acquisition/TScanRecordingResources.h"
#include "app/acquisition/TScanTraceAtTime.h"
#include "app/settings/Preset.h"
#include "app/shell/ClyDocManager.h"
#include "app/shell/ProgramStrings.h"
#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "platform/hw/HardwareInterface.h"
#include "platform/owl/DocView.h"
#include "platform/owl/Frame.h"
#include "platform/owl/Menu.h"
#include "platform/win/FileTime.h"
#include "platform/win/MessageBox.h"

#include <cstdio>

namespace {

// TScanLinkKind holds one of these values. PartnerTracesQuery compares the same kind with the
// plain numbers 1 and 2, so the values must stay in step with it.
constexpr int kLinkNone = 0;
constexpr int kLinkTScan = 1;
constexpr int kLinkMatScan = 2;

// The sender named in a window-handle message.
constexpr LPARAM kSenderTScan = 0;
// Senders are numbered differently from link kinds: 1 is MatScan here but T-Scan among the link
// kinds, so the two are never compared directly.
constexpr LPARAM kSenderMatScan = 1;

// Bits of the record options sent when the partner starts.
constexpr unsigned kOptionMuscles = 0x1;
constexpr unsigned kOptionJawTracking = 0x2;
constexpr unsigned kOptionVibrations = 0x4;

// WPARAM and LPARAM are 64 bits wide in a 64-bit build, and LPARAM is signed, so each half is cut
// to 32 bits before the two are joined.
std::uint64_t TimeOf(WPARAM low, LPARAM high) {
    return calyra::tscan::MakeTime(static_cast<std::uint32_t>(low), static_cast<std::uint32_t>(high));
}

// The MDI child of the document's first view comes up and to the front.
void ShowFirstView(OWL::TDocument& doc) {
    // Each step may give null, for instance when the document has no view yet; then nothing is
    // raised and the caller carries on.
    OWL::TView* view = doc.GetViewList();
    OWL::TWindow* window = view ? view->GetWindow() : nullptr;
    OWL::TWindow* frame = window ? window->GetParentO() : nullptr;
    if (frame && frame->IsWindow()) {
        frame->ShowWindow(SW_SHOWNORMAL);
        frame->BringWindowToTop();
    }
}

// The log texts of the 16 line messages, in the order of their handlers.
constexpr const char* kLineLogTexts[16] = {
    "Received A-Line Message: ",  "Received B-Line Message: ",  "Received C-Line Message: ",
    "Received D-Line Message: ",  "Received A-Line2 Message: ", "Received B-Line2 Message: ",
    "Received C-Line2 Message: ", "Received D-Line2 Message: ", "Received A-Line3 Message: ",
    "Received B-Line3 Message: ", "Received C-Line3 Message: ", "Received D-Line3 Message: ",
    "Received A-Line4 Message: ", "Received B-Line4 Message: ", "Received C-Line4 Message: ",
    "Received D-Line4 Message: "};

} // namespace

// ---------------------------------------------------------------------------
// Opening and closing the link

void CALYRAApp::CmTScanLink() { OpenOrCloseTScanLink(kLinkTScan); }

void CALYRAApp::CmMatScanLink() { OpenOrCloseTScanLink(kLinkMatScan); }

// Works as a toggle: while a partner window is held, either kind of command leads to the closing
// question, and the kind asked for counts only when a new link is opened.
void CALYRAApp::OpenOrCloseTScanLink(int kind) {
    if (TScanWindow) {
        OWL::TFrameWindow* main = GetMainWindow();
        if (::MessageBox(main ? main->GetHandle() : nullptr, LoadString(calyra::IDS_CLOSE_LINK).c_str(),
                         LoadString(calyra::IDS_CLOSE_LINK_CAPTION).c_str(), MB_YESNO) != IDYES) {
            return;
        }
        // The partner gets a handle of 0 while TScanWindow still holds its window. In the other
        // direction, OnTScanWindowHandle reads a 0 as the end of the link.
        SendTScanWindowHandle(0);
        TScanWindow = nullptr;
        UpdateTScanButton();
        TScanLinkKind = kLinkNone;
    } else {
        // The kind is set before the program starts, because OnTScanWindowHandle refuses a window
        // from the other kind of partner. TScanWindow itself is filled only by that message.
        TScanLinkKind = kind;
        StartTScanProgram();
    }
    UpdateTScanButton();
}

void CALYRAApp::CeTScanLink(OWL::TCommandEnabler& enabler) { enabler.Enable(TScanInstalled); }

void CALYRAApp::CeMatScanLink(OWL::TCommandEnabler& enabler) {
    // This command can only open a link, since it is off as soon as a partner window is held; the
    // T-Scan command stays on and then offers to close.
    enabler.Enable(MatScanInstalled && !TScanWindow);
}

void CALYRAApp::CeTScanPreset(OWL::TCommandEnabler& enabler) {
    // Only a link of the other kind blocks editing. With no link at all, each installed partner's
    // preset can be edited.
    enabler.Enable(TScanInstalled && TScanLinkKind != kLinkMatScan);
}

void CALYRAApp::CeMatScanPreset(OWL::TCommandEnabler& enabler) {
    enabler.Enable(MatScanInstalled && TScanLinkKind != kLinkTScan);
}

// ---------------------------------------------------------------------------
// The linked mode

void CALYRAApp::EnterTScanMode() { EnterLinkedMode(kLinkTScan); }

void CALYRAApp::EnterMatScanMode() { EnterLinkedMode(kLinkMatScan); }

void CALYRAApp::EnterLinkedMode(int kind) {
    // A missing preset, a missing interface or a running acquisition ends the call silently. A
    // caller that needs the outcome must look at Mode afterwards, as OnTScanPrepareToRecord does.
    TPreset* preset = kind == kLinkTScan ? TScanPreset.get() : MatScanPreset.get();
    if (!preset || !AcquisitionInterface || IsAcquiring()) {
        return;
    }
    if (!TScanWindow) {
        // The partner announces itself with its window once it runs.
        TScanLinkKind = kind;
        StartTScanProgram();
        UpdateTScanButton();
    }
    // StartTScanProgram may show a box: the interface may have gone meanwhile.
    if (!AcquisitionInterface) {
        return;
    }
    AcquisitionInterface->Reset();
    // A flag left over from an earlier recording would make OnTScanRecord accept a stop, and
    // OnTScanTrimRecording hold back a trim, for a recording that does not run.
    TScanRecordingLinked = false;
    if (!StartAcquisition(preset, true)) {
        return;
    }
    // Mode changes only after the preset was armed, so a failed StartAcquisition leaves the mode,
    // menu and caption as they were.
    Mode = mdRealTime;
    DeletePresetBar();
    if (auto* frame = dynamic_cast<OWL::TFrameWindow*>(GetMainWindow())) {
        const UINT menu = kind == kLinkTScan ? calyra::IDM_TSCAN_MODE : calyra::IDM_MATSCAN_MODE;
        frame->SetMenuDescr(OWL::TMenuDescr(menu, 1, 1, 0, 0, 0, 1, this));
        // The mode name is appended to the caption in force, so a caption "X" becomes "X
        // [T-Scan]".
        const std::string caption = std::string(frame->GetCaption()) + " [" +
                                    LoadString(kind == kLinkTScan ? calyra::IDS_TSCAN : calyra::IDS_MATSCAN) +
                                    "]";
        frame->SetCaption(caption.c_str());
    }
    // Only T-Scan is told to prepare and gets live EMG from here; entering the MatScan mode is
    // complete at this point.
    if (kind != kLinkTScan) {
        return;
    }
    SendTScanPrepareToRecord();
    if (ZQVMode) {
        StartLiveEMG();
    }
}

void CALYRAApp::EditTScanPreset() { EditLinkedPreset(TScanPreset.get()); }

void CALYRAApp::EditMatScanPreset() { EditLinkedPreset(MatScanPreset.get()); }

void CALYRAApp::EditLinkedPreset(TPreset* preset) {
    if (!preset || IsAcquiring()) {
        return;
    }
    // The dialog works on a copy, so leaving it with anything but OK keeps the preset, its flags
    // and the saved list untouched.
    TPreset copy(*preset);
    if (EditPreset(copy, true) != IDOK) {
        return;
    }
    *preset = copy;
    preset->SetEnabled(true);
    preset->SetModified(true);
    SavePresets(PresetListKind);
    // The preset is armed again, so that the acquisition runs with the edited settings and not
    // with those armed before the dialog.
    StartAcquisition(preset, true);
}

// ---------------------------------------------------------------------------
// Start and stop from this side

void CALYRAApp::ShowTScanRecordingItems(bool recording) {
    HMENU menu = FrameMenu();
    if (!menu) {
        return;
    }
    // The menu holds either the start or the stop command, never both from here: one takes the
    // other's place, and the label changes with it.
    const bool swapped =
        recording ? calyra::ReplaceMenuCommand(menu, calyra::CM_TSCAN_START, calyra::CM_TSCAN_STOP,
                                               LoadString(calyra::IDS_STOP))
                  : calyra::ReplaceMenuCommand(menu, calyra::CM_TSCAN_STOP, calyra::CM_TSCAN_START,
                                               LoadString(calyra::IDS_START));
    if (!swapped) {
        return;
    }
    // Quit follows the swap: greyed while recording and available again after it. If the swap did
    // not happen, Quit keeps its state.
    calyra::GrayMenuCommand(menu, calyra::kCmQuit, recording);
}

// Puts the partner's mark on the recording file, by which OnTScanTrimRecording later recognises a
// paired recording. False means that there is no file, which the partner's handlers take as a
// failed start.
bool CALYRAApp::MarkLinkedRecording() {
    if (!RecordingFile) {
        return false;
    }
    if (TScanLinkKind == kLinkTScan) {
        RecordingFile->EnableTScanData();
    } else {
        RecordingFile->EnableMatScanData();
    }
    return true;
}

void CALYRAApp::StartTScanRecording() {
    ShowTScanRecordingItems(true);
    // The flag is set before the start command, so that code run by that command already sees a
    // linked recording.
    TScanRecordingLinked = true;
    if (OWL::TFrameWindow* main = GetMainWindow()) {
        // SendMessage returns only after the command was handled, so MarkLinkedRecording can look
        // for the file right afterwards. A posted command would run too late for that.
        main->SendMessage(WM_COMMAND, calyra::kCmStart, 0);
    }
    MarkLinkedRecording();
    SendTScanRecordCommand(1);
}

// Ends only the pairing: the menu goes back to Start, the flag falls and the partner is told. The
// acquisition itself is not stopped here, so the caller has to see to that.
void CALYRAApp::StopTScanRecording() {
    ShowTScanRecordingItems(false);
    TScanRecordingLinked = false;
    SendTScanRecordCommand(0);
}

// ---------------------------------------------------------------------------
// The partner's window

LRESULT CALYRAApp::OnTScanWindowHandle(WPARAM window, LPARAM sender) {
    // A message from the other kind of partner than the one linked.
    if ((sender == kSenderMatScan && TScanLinkKind == kLinkTScan) ||
        (sender == kSenderTScan && TScanLinkKind == kLinkMatScan)) {
        // A refused message leaves the present link as it is, so a closing MatScan cannot end a
        // T-Scan link. With no kind set, either sender passes.
        return 0;
    }
    TScanWindow = reinterpret_cast<HWND>(window);
    TScanActive(TScanWindow != nullptr);
    if (!TScanWindow) {
        // The partner went away: a linked recording ends without a trace.
        if (Mode == mdRealTime) {
            // The recording is abandoned first and the mode left last, so StopTScanRecording runs
            // while the linked mode is still in force.
            AbandonRecording();
            StopTScanRecording();
            ExitCurrentMode();
        }
        TScanLinkKind = kLinkNone;
        // A trim still waiting is dropped with the link; otherwise ApplyPendingTScanTrim could use
        // its time on a later recording.
        PendingTScanTrim = 0;
    }
    UpdateStayOnTop();
    char text[48];
    std::snprintf(text, sizeof text, "%d, %d", static_cast<int>(sender), static_cast<int>(window));
    LogTScan("Received Window Handle: ", text);
    UpdateTScanButton();
    return 1;
}

// ---------------------------------------------------------------------------
// The partner prepares, starts and stops

LRESULT CALYRAApp::OnTScanPrepareToRecord(WPARAM, LPARAM) {
    LogTScan("Received Prepare to Record", "");
    if (!PatientSelected) {
        return 0;
    }
    // Review has to be left before the interface is tested, since the linked mode cannot be
    // entered without one.
    if (Mode == mdReview) {
        AskMagnet = false;
        EnterRecordMode();
    }
    if (!AcquisitionInterface) {
        return 0;
    }
    TScanBusy = true;
    if (Mode != mdRealTime) {
        // With no link kind set, the T-Scan mode is taken. The call reports nothing, which is why
        // Mode is tested again below.
        EnterLinkedMode(TScanLinkKind == kLinkMatScan ? kLinkMatScan : kLinkTScan);
    }
    StartTScanBusyTimer();
    // Without the linked mode (its preset could not be armed) there is
    // nothing to record with.
    if (!AcquisitionInterface || Mode != mdRealTime || !CurrentPreset) {
        return 0;
    }
    // Without a real-time window the recording is started here, provided the interface reports
    // status 0. With one already open, only the hold at the start follows.
    if (!RealTimeWindow) {
        if (AcquisitionInterface->Status() != 0) {
            return 0;
        }
        TScanRecordingLinked = true;
        if (OWL::TFrameWindow* main = GetMainWindow()) {
            main->SendMessage(WM_COMMAND, calyra::kCmStart, 0);
        }
        // No recording file means that the start failed. The flag is taken back, so a later stop
        // from the partner is answered with 0.
        if (!MarkLinkedRecording()) {
            TScanRecordingLinked = false;
            return 0;
        }
    }
    if (AcquisitionInterface && AcquisitionInterface->IsAcquiring()) {
        // The recording waits at its start for the partner's start.
        AcquisitionInterface->Pause();
        if (RecordingFile) {
            RecordingFile->ClearPauses();
        }
        AcquisitionInterface->Restart();
        RestartDisplays();
        // Paused tells OnTScanRecord that the recording is already prepared: the partner's start
        // then resumes it instead of sending a second start command.
        Paused = true;
    }
    if (ZQVMode) {
        StartLiveEMG();
    }
    return 1;
}

LRESULT CALYRAApp::OnTScanRecord(WPARAM start, LPARAM) {
    if (Mode != mdRealTime || !AcquisitionInterface) {
        return 0;
    }
    LogTScan(start ? "Received Start Recording" : "Received Stop Recording", "");
    if (!start) {
        // A stop counts only for a linked recording, and only once: the flag is cleared at the
        // first stop, so a repeated one gets 0.
        if (!TScanRecordingLinked) {
            return 0;
        }
        TScanRecordingLinked = false;
        if (OWL::TFrameWindow* main = GetMainWindow()) {
            // Posted, not sent, so the partner has its reply before the work of finishing the
            // recording begins.
            main->PostMessage(calyra::kMsgFinishRecording, 0, 0);
        }
        StartTScanBusyTimer();
        return 1;
    }
    unsigned options = 0;
    if (CurrentPreset) {
        // One muscle pair is enough for the muscle bit. A preset with muscles A and joint
        // vibrations but no translation data gives 0x1 | 0x4 = 0x5; without a preset the options
        // are 0.
        if (CurrentPreset->GetMusclesA() || CurrentPreset->GetMusclesB() || CurrentPreset->GetMusclesC() ||
            CurrentPreset->GetMusclesD()) {
            options |= kOptionMuscles;
        }
        if (CurrentPreset->GetTranslationData()) {
            options |= kOptionJawTracking;
        }
        if (CurrentPreset->GetJointVibrations()) {
            options |= kOptionVibrations;
        }
    }
    SendTScanRecordOptions(options);
    if (Paused) {
        // A prepared recording was set up some time before the partner's start, so its start time
        // is taken now, before the resume is posted.
        GetSystemTimeAsFileTime(&RecordingStartTime);
        if (OWL::TFrameWindow* main = GetMainWindow()) {
            main->PostMessage(calyra::kMsgResumeRecording, 0, 0);
        }
        return 1;
    }
    // The partner started without a prepared, waiting recording, so the whole start happens here,
    // in the same order as in OnTScanPrepareToRecord.
    TScanRecordingLinked = true;
    if (OWL::TFrameWindow* main = GetMainWindow()) {
        main->SendMessage(WM_COMMAND, calyra::kCmStart, 0);
    }
    if (!MarkLinkedRecording()) {
        TScanRecordingLinked = false;
        return 0;
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Synchronisation and the lines

namespace {

// Every MDI child forwards the message to its view.
void PassToChildren(OWL::TFrameWindow* main, UINT msg, WPARAM wParam, LPARAM lParam) {
    // If the main window is null or no MDI frame, the cast gives null and the message reaches
    // nobody.
    auto* frame = dynamic_cast<OWL::TMDIFrame*>(main);
    OWL::TMDIClient* client = frame ? frame->GetClientWindow() : nullptr;
    if (!client) {
        return;
    }
    for (OWL::TMDIChild* child : client->GetMDIChildren()) {
        if (child->IsWindow()) {
            // Sent, not posted, so the children have dealt with the message before the partner
            // gets its reply.
            child->SendMessage(msg, wParam, lParam);
        }
    }
}

} // namespace

LRESULT CALYRAApp::OnTScanSynch(WPARAM low, LPARAM high) {
    PassToChildren(GetMainWindow(), TScanMessages[calyra::tscan::tmSynchRecording], low, high);
    LogTScan("Received Sync Message: ", calyra::tscan::TimeIdentifier(TimeOf(low, high)));
    return 1;
}

LRESULT CALYRAApp::OnTScanLine(int line, WPARAM low, LPARAM high) {
    if (line < 0 || line >= 16) {
        return 0;
    }
    PassToChildren(GetMainWindow(), TScanMessages[calyra::tscan::tmALine + static_cast<std::size_t>(line)], low,
                   high);
    LogTScan(kLineLogTexts[line], calyra::tscan::TimeIdentifier(TimeOf(low, high)));
    return 1;
}

LRESULT CALYRAApp::OnTScanOptionReply(WPARAM, LPARAM options) {
    char text[16];
    // Written in hexadecimal: an unsigned of 32 bits needs at most 8 digits, which fits the buffer
    // with its terminator.
    std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(options));
    LogTScan("Received Record Options: ", text);
    return 0;
}

// ---------------------------------------------------------------------------
// Saving, discarding, closing and describing a paired recording

TDataDocument* CALYRAApp::FindOpenRecordingAt(std::uint64_t time) {
    OWL::TDocManager* manager = GetDocManager();
    if (!manager) {
        return nullptr;
    }
    // The first document in list order that covers the time wins. Documents of another type, or
    // without data, are passed over.
    for (OWL::TDocument* doc : manager->GetDocList()) {
        auto* data = dynamic_cast<TDataDocument*>(doc);
        RawDataFile* recording = data ? data->GetData() : nullptr;
        if (recording && calyra::RecordingCoversTime(*recording, time)) {
            return data;
        }
    }
    return nullptr;
}

LRESULT CALYRAApp::OnTScanSaveRecording(WPARAM saved, LPARAM) {
    const calyra::tscan::TCommentsText comments = calyra::tscan::SplitCommentsText(TScanMappingText());
    if (saved) {
        LogTScan("Received Save Recording: ", comments.Identifier, comments.Comment);
    } else {
        LogTScan("Received Discard Recording: ", comments.Identifier);
        StartTScanBusyTimer();
    }
    if (!PatientSelected) {
        return 0;
    }
    TDataDocument* doc = FindOpenRecordingAt(calyra::tscan::ParseTimeIdentifier(comments.Identifier));
    if (!doc) {
        return 0;
    }
    if (saved) {
        ShowFirstView(*doc);
        doc->SetDescription(comments.Comment.c_str());
        // The partner's comment is set and committed before StoreTrace, so that the description is
        // in place when the trace is stored.
        doc->Commit(true);
        if (!StoreTrace(doc)) {
            // The document stays open and changed, for the user to save.
            doc->SetDirty(true);
            LogTScan("Recording not saved: ", comments.Identifier, comments.Comment);
            return 0;
        }
        ShowStatusText(LoadString(calyra::IDS_FILES_SAVED).c_str());
        LogTScan("Recording saved: ", comments.Identifier, comments.Comment);
        return 1;
    }
    TClyDocManager* manager = GetClyDocManager();
    // The changes are to be thrown away, so the document is marked clean before it closes and does
    // not count as having anything to save.
    doc->SetDirty(false);
    // While this flag is set, OnTScanCloseRecording answers 1 at once. A close message that
    // arrives during the closing would otherwise try to close the same document again.
    TScanClosingDocument = true;
    const bool closed = manager && manager->CloseDocument(doc);
    TScanClosingDocument = false;
    LogTScan("Recording discarded: ", comments.Identifier);
    return closed ? 1 : 0;
}

LRESULT CALYRAApp::OnTScanCloseRecording(WPARAM, LPARAM) {
    if (TScanClosingDocument) {
        return 1;
    }
    const calyra::tscan::TCommentsText comments = calyra::tscan::SplitCommentsText(TScanMappingText());
    LogTScan("Received Close Recording: ", comments.Identifier);
    if (!PatientSelected) {
        return 0;
    }
    TDataDocument* doc = FindOpenRecordingAt(calyra::tscan::ParseTimeIdentifier(comments.Identifier));
    TClyDocManager* manager = GetClyDocManager();
    if (!doc || !manager) {
        return 0;
    }
    // Unlike a discard, a plain close leaves the dirty mark alone, so unsaved changes remain
    // visible to CloseDocument.
    StartTScanBusyTimer();
    TScanClosingDocument = true;
    const bool closed = manager->CloseDocument(doc);
    TScanClosingDocument = false;
    LogTScan("Recording closed: ", comments.Identifier);
    return closed ? 1 : 0;
}

LRESULT CALYRAApp::OnTScanUpdateRecording(WPARAM, LPARAM) {
    const calyra::tscan::TCommentsText comments = calyra::tscan::SplitCommentsText(TScanMappingText());
    LogTScan("Received Update Recording: ", comments.Identifier, comments.Comment);
    if (!PatientSelected) {
        return 0;
    }
    TDataDocument* doc = FindOpenRecordingAt(calyra::tscan::ParseTimeIdentifier(comments.Identifier));
    if (!doc) {
        return 0;
    }
    ShowFirstView(*doc);
    // Only the open document's description changes; nothing is stored by this handler.
    doc->SetDescription(comments.Comment.c_str());
    return 1;
}

// ---------------------------------------------------------------------------
// Trimming

LRESULT CALYRAApp::OnTScanTrimRecording(WPARAM low, LPARAM high) {
    const std::uint64_t time = TimeOf(low, high);
    // A paired recording still runs (or was stopped and waits to be
    // kept): it has no document yet, so the trim waits for the end of the
    // recording (FinishRecording applies it, an abandon drops it).
    const bool pairedRecordingRuns =
        TScanRecordingLinked ||
        (RealTimeRunning && RecordingFile && (RecordingFile->TScanData() || RecordingFile->MatScanData()));
    if (AcquisitionInterface && pairedRecordingRuns) {
        // One trim can wait at a time, so a later one replaces it. The reply is 1 although nothing
        // has been cut yet.
        PendingTScanTrim = time;
        return 1;
    }
    if (!PatientSelected) {
        return 0;
    }
    LogTScan("Received Trim Message: ", calyra::tscan::TimeIdentifier(time));
    // Time 0 names no moment: it is acknowledged without a cut, just as 0 in PendingTScanTrim
    // means that no trim waits.
    if (time == 0) {
        return 1;
    }
    return TrimRecordingTo(time);
}

LRESULT CALYRAApp::TrimRecordingTo(std::uint64_t time) {
    TDataDocument* doc = FindOpenRecordingAt(time);
    RawDataFile* recording = doc ? doc->GetData() : nullptr;
    if (!recording) {
        return 0;
    }
    const std::uint64_t start = calyra::RecordingStartTime(*recording);
    // The recording already begins at or after the time, so there is nothing to cut and the
    // request counts as fulfilled.
    if (start >= time) {
        return 1;
    }
    // 64-bit arithmetic with the division last: the 100-ns units times the
    // rate pass 2^32 within a second.
    const std::uint64_t samples = (time - start) * recording->SampleRate() / 10000000u;
    // With a start 15,000,000 units (1.5 s) before the time and a rate of 1000, 15,000,000 * 1000
    // / 10,000,000 = 1500 samples go. The limit to the sample count also keeps the value within
    // the range of the cast.
    recording->TrimSamplesFromStart(
        static_cast<unsigned int>(std::min<std::uint64_t>(samples, recording->SampleCount())));
    FILETIME trimmed{static_cast<DWORD>(time & 0xFFFFFFFFu), static_cast<DWORD>(time >> 32)};
    // The requested time becomes the new start, so the same trim sent again ends at the test above
    // and cuts nothing more.
    recording->SetTime(trimmed);
    // The views are told only now, when samples and start time agree again.
    doc->NotifyViews(vnDataChanged, 0);
    // The trimmed recording is what the partner keeps: one already stored
    // is stored again, one not stored yet stays to be saved.
    if (doc->GetTraceNumber() != 0) {
        if (!StoreTrace(doc)) {
            doc->SetDirty(true);
        }
    } else {
        doc->SetDirty(true);
    }
    return 1;
}

void CALYRAApp::ApplyPendingTScanTrim() {
    // The time is taken and cleared before any test, so a waiting trim is used at most once, even
    // if no patient is selected. TrimRecordingTo searches the open documents, so the finished
    // recording must have its document by now.
    const std::uint64_t time = PendingTScanTrim;
    PendingTScanTrim = 0;
    if (time == 0 || !PatientSelected) {
        return;
    }
    LogTScan("Received Trim Message: ", calyra::tscan::TimeIdentifier(time));
    TrimRecordingTo(time);
}
