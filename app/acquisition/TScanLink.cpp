// The link with the occlusion programs: the socket the partner talks to,
// the partner's frames handed to the main window as their link messages,
// and the send operations through which the rest of the program tells the
// partner about recordings, times and the patient.

#include "app/shell/CALYRAApp.h"

#include "app/acquisition/TScanLinkChannel.h"
#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "platform/owl/Frame.h"
#include "platform/win/RuntimeFolder.h"
#include "platform/win/WinMessages.h"

#include <cstdio>
#include <string>
#include <unistd.h>

namespace tscan = calyra::tscan;

namespace {

// Packs the recording's FILETIME into the one 64-bit time by which recordings are named on the
// link. The structure starts zeroed, so a GetTime that fills in nothing gives MakeTime(0, 0).
std::uint64_t RecordingTime(const RawDataFile& recording) {
    FILETIME time{};
    recording.GetTime(time);
    return tscan::MakeTime(time.dwLowDateTime, time.dwHighDateTime);
}

// Upper-case hexadecimal without a prefix, for the log: 26 gives "1A". A 32-bit value needs at
// most 8 digits and the terminator, well within the 16 characters.
std::string Hex(unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", value);
    return text;
}

// The number must have been made from an OWL::TDocument pointer, not from a derived one, because
// reinterpret_cast adjusts nothing; the document must also still exist. Zero, or a document of
// another type, gives null, which LinkedRecording then turns into "nothing to send".
TDataDocument* DataDocumentOf(LPARAM document) {
    return dynamic_cast<TDataDocument*>(reinterpret_cast<OWL::TDocument*>(document));
}

} // namespace

// RegisterWindowMessage gives the same number for the same name each time, so asking again is
// harmless. A value past the end of the name table gives 0 instead of an index out of range.
UINT CALYRAApp::TScanMessageNumber(tscan::TScanMessage message) {
    return message < tscan::kMessageCount ? RegisterWindowMessage(tscan::kMessageNames[message]) : 0;
}

// ---------------------------------------------------------------------------
// The socket.

bool CALYRAApp::StartTScanLink() {
    // The handlers are set once, when the channel is made, and capture this; the application
    // object must therefore outlive the channel's use of them.
    if (!TScanChannel) {
        TScanChannel = std::make_unique<calyra::TScanLinkChannel>();
        TScanChannel->SetFrameHandler([this](const tscan::TFrame& frame) { return DispatchTScanFrame(frame); });
        TScanChannel->SetConnectedHandler([this] { TScanPartnerConnected(); });
        TScanChannel->SetDisconnectedHandler([this] { TScanPartnerGone(); });
    }
    // The channel has a path only while it listens, so a second call ends here and leaves the
    // socket, its partner and the expected process id as they are.
    if (!TScanChannel->Path().empty()) {
        return true;
    }
    // The process id in the name gives each running copy of the program its own socket.
    const std::string path = win::RuntimeObjectPath(tscan::kSocketKind, std::to_string(getpid()));
    if (!TScanChannel->Listen(path)) {
        return false;
    }
    // Started by the partner with -H or -A: the partner is the process
    // that started this one.
    if (TScanWindow) {
        // Until an expected process id is set the channel refuses everybody, so without a partner
        // window the socket is open but accepts no one yet.
        TScanChannel->SetExpectedPeer(getppid());
    }
    return true;
}

// Only the socket goes; the channel object stays. Later PostTScan and SendTScan calls still find
// it, and their writes fail for want of a partner.
void CALYRAApp::StopTScanLink() {
    if (TScanChannel) {
        TScanChannel->SetDisconnectedHandler(nullptr);
        TScanChannel->Close();
    }
}

// Message handlers get only two numbers, so they fetch the frame's text here. That works because
// DispatchTScanFrame runs inside the channel's frame handler; at other times the result is empty.
// The text is copied, as the channel's pointer ends with the handler.
std::string CALYRAApp::TScanMappingText() const {
    const std::string* text = TScanChannel ? TScanChannel->CurrentText() : nullptr;
    return text ? *text : std::string();
}

// Turns a partner's frame into a registered window message and returns the handler's result, which
// the channel writes back if the frame was a Send. SendMessage is used, not a posted message,
// because the result and the frame's text are needed before this returns.
std::int64_t CALYRAApp::DispatchTScanFrame(const tscan::TFrame& frame) {
    // "Status" is registered and never acted on.
    if (frame.Message >= tscan::kMessageCount || frame.Message == tscan::tmStatus) {
        return 0;
    }
    // A number already registered is taken from the table; 0 there means none is stored, and the
    // name is looked up instead.
    UINT number = TScanMessages[frame.Message];
    if (number == 0) {
        number = TScanMessageNumber(static_cast<tscan::TScanMessage>(frame.Message));
    }
    const auto wParam = static_cast<WPARAM>(frame.WParam);
    const auto lParam = static_cast<LPARAM>(frame.LParam);
    OWL::TFrameWindow* main = GetMainWindow();
    if (main && main->IsWindow()) {
        return main->SendMessage(number, wParam, lParam);
    }
    // With no usable main window the application handles the message itself. The result starts at
    // 0, which is what goes back if no handler sets it.
    LRESULT result = 0;
    DispatchMessage(number, wParam, lParam, result);
    return result;
}

// The channel calls this right after accepting the partner and before reading its first bytes, so
// what is written here goes out ahead of any reply to the partner.
void CALYRAApp::TScanPartnerConnected() {
    // Started by the partner (-H/-A): the window handle that start-up
    // posted before the partner could connect is told now.
    if (TScanWindow) {
        // The argument only has to be non-zero; the value sent is this process's id.
        SendTScanWindowHandle(1);
    }
    if (TScanPendingArguments.empty()) {
        return;
    }
    tscan::TFrame frame;
    frame.Kind = tscan::TFrameKind::StartArguments;
    frame.Text = tscan::JoinArguments(TScanPendingArguments);
    // Cleared once joined into the frame, so a partner that connects later is not given the same
    // arguments again.
    TScanPendingArguments.clear();
    TScanChannel->Post(frame);
}

void CALYRAApp::TScanPartnerGone() {
    if (!TScanWindow) {
        return;
    }
    // The partner closed its end or died: as if it had said goodbye.
    tscan::TFrame goodbye;
    // Window handle 0 is the same farewell that SendTScanWindowHandle sends in the other
    // direction. LParam is 1 for link kind 2 and 0 for the others.
    goodbye.Message = tscan::tmWindowHandle;
    goodbye.WParam = 0;
    goodbye.LParam = TScanLinkKind == 2 ? 1 : 0;
    DispatchTScanFrame(goodbye);
    // Cleared after the dispatch, so the message's handlers still see the window set. From here on
    // the send operations below return early.
    TScanWindow = nullptr;
}

// One-way: true means that the frame was handed to the socket, not that the partner has read it or
// acted on it.
bool CALYRAApp::PostTScan(tscan::TScanMessage message, std::int64_t wParam, std::int64_t lParam) {
    if (!TScanChannel) {
        return false;
    }
    tscan::TFrame frame;
    frame.Message = message;
    frame.WParam = wParam;
    frame.LParam = lParam;
    return TScanChannel->Post(frame);
}

// Blocks the user interface until the reply comes or the channel's default time-out of 1000 ms
// passes. A result of 0 can be the partner's own answer, a missing channel, a failed write or no
// reply in time; callers cannot tell these apart.
std::int64_t CALYRAApp::SendTScan(tscan::TScanMessage message, std::int64_t wParam, std::int64_t lParam,
                                  std::string text) {
    if (!TScanChannel) {
        return 0;
    }
    tscan::TFrame frame;
    frame.Message = message;
    frame.WParam = wParam;
    frame.LParam = lParam;
    frame.Text = std::move(text);
    return TScanChannel->Send(std::move(frame));
}

// Gives the document's recording only if the partner can know it: there must be data, T-Scan or
// MatScan data in it, and a time that HasLinkTime accepts. Otherwise null, and the callers send
// nothing and return 0.
RawDataFile* CALYRAApp::LinkedRecording(TDataDocument* document) const {
    RawDataFile* recording = document ? document->GetData() : nullptr;
    if (!recording || !(recording->TScanData() || recording->MatScanData())) {
        return nullptr;
    }
    return tscan::HasLinkTime(RecordingTime(*recording)) ? recording : nullptr;
}

// ---------------------------------------------------------------------------
// Private messages and send operations.

LRESULT CALYRAApp::SendTScanWindowHandle(WPARAM window, LPARAM) {
    // Here and in most send operations below, 1 without a partner means that there was nothing to
    // do, not that something was sent.
    if (!TScanWindow) {
        return 1;
    }
    // The partner knows Calyra by its process id (the value of -h); 0
    // still tells it that Calyra goes away.
    const std::int64_t value = window ? static_cast<std::int64_t>(getpid()) : 0;
    LogTScan("Sent Window Handle: ", std::to_string(value));
    PostTScan(tscan::tmWindowHandle, value, 0);
    return 1;
}

LRESULT CALYRAApp::SendTScanRecordCommand(WPARAM start, LPARAM) {
    if (!TScanWindow) {
        return 1;
    }
    LogTScan(start ? "Sent Start Recording" : "Sent Stop Recording");
    return SendTScan(tscan::tmRecord, start ? 1 : 0, 0, {});
}

// Refused while the link is busy, with 1 as if there were nothing to do. The busy timer starts
// even when the post fails; only the return value and the log tell the difference.
LRESULT CALYRAApp::SendTScanSynch(WPARAM timeLow, LPARAM timeHigh) {
    if (!TScanWindow || IsTScanBusy()) {
        return 1;
    }
    // Each half is cut to 32 bits before joining, so a sign-extended LPARAM such as -1 counts as
    // FFFFFFFF and cannot spill outside its half.
    const std::uint64_t time =
        tscan::MakeTime(static_cast<std::uint32_t>(timeLow), static_cast<std::uint32_t>(timeHigh));
    const bool posted = PostTScan(tscan::tmSynchRecording, tscan::TimeLow(time), tscan::TimeHigh(time));
    StartTScanBusyTimer();
    LogTScan("Sent Sync Message: ", tscan::TimeIdentifier(time));
    if (!posted) {
        LogTScan("Send Message FAILED");
    }
    return posted ? 1 : 0;
}

LRESULT CALYRAApp::SendTScanPatientId(WPARAM, LPARAM) {
    if (!TScanWindow) {
        return 1;
    }
    const std::string& id = CurrentPatient.PatientId;
    const std::int64_t result = SendTScan(tscan::tmUpdatePatientId, 0, 0, tscan::MakePatientIdText(id));
    LogTScan("Sent Patient Id: ", id);
    return static_cast<LRESULT>(result);
}

LRESULT CALYRAApp::EvTScanSaveRecording(WPARAM saved, LPARAM document) {
    return SendTScanSaveRecording(DataDocumentOf(document), saved != 0);
}

// Posted like the sync message, but it neither looks at the busy state nor starts the busy timer.
LRESULT CALYRAApp::SendTScanClenchOnset(WPARAM timeLow, LPARAM timeHigh) {
    if (!TScanWindow) {
        return 1;
    }
    const std::uint64_t time =
        tscan::MakeTime(static_cast<std::uint32_t>(timeLow), static_cast<std::uint32_t>(timeHigh));
    const bool posted = PostTScan(tscan::tmClenchOnset, tscan::TimeLow(time), tscan::TimeHigh(time));
    LogTScan("Sent Clench Onset Message: ", tscan::TimeIdentifier(time));
    if (!posted) {
        LogTScan("Send Message FAILED");
    }
    return posted ? 1 : 0;
}

LRESULT CALYRAApp::EvTScanCloseRecording(WPARAM, LPARAM document) {
    return SendTScanCloseRecording(DataDocumentOf(document));
}

LRESULT CALYRAApp::EvTScanUpdateRecording(WPARAM, LPARAM document) {
    return SendTScanUpdateRecording(DataDocumentOf(document));
}

// Says whether a recording was kept or thrown away. While TScanClosingDocument is set, nothing is
// sent and 1 comes back.
LRESULT CALYRAApp::SendTScanSaveRecording(TDataDocument* document, bool saved) {
    if (!TScanWindow || TScanClosingDocument) {
        return 1;
    }
    RawDataFile* recording = LinkedRecording(document);
    if (!recording) {
        return 0;
    }
    const std::string id = tscan::TimeIdentifier(RecordingTime(*recording));
    // Description() may be null, and a std::string must not be built from a null pointer.
    const std::string description = recording->Description() ? recording->Description() : "";
    // A discarded recording goes with its identifier and a null description; a saved one passes
    // its description even when that is empty.
    const std::int64_t result = SendTScan(tscan::tmSaveRecording, saved ? 1 : 0, 0,
                                          tscan::MakeCommentsText(id, saved ? &description : nullptr));
    if (saved) {
        LogTScan("Sent Save Recording: ", id, description);
    } else {
        LogTScan("Sent Discard Recording: ", id);
        StartTScanBusyTimer();
    }
    return static_cast<LRESULT>(result);
}

// For a recording known only by its time, with no document at hand, so HasLinkTime is checked here
// directly. Unlike its neighbours it returns 0 without a partner, and it reduces the partner's
// answer to 0 or 1.
LRESULT CALYRAApp::SendTScanDiscardRecording(std::uint32_t timeLow, std::uint32_t timeHigh) {
    const std::uint64_t time = tscan::MakeTime(timeLow, timeHigh);
    if (!TScanWindow || TScanClosingDocument || !tscan::HasLinkTime(time)) {
        return 0;
    }
    const std::string id = tscan::TimeIdentifier(time);
    const std::int64_t result = SendTScan(tscan::tmSaveRecording, 0, 0, tscan::MakeCommentsText(id, nullptr));
    LogTScan("Sent Discard Recording: ", id);
    StartTScanBusyTimer();
    return result != 0 ? 1 : 0;
}

LRESULT CALYRAApp::SendTScanCloseRecording(TDataDocument* document) {
    if (!TScanWindow || TScanClosingDocument) {
        return 1;
    }
    RawDataFile* recording = LinkedRecording(document);
    if (!recording) {
        return 0;
    }
    const std::string id = tscan::TimeIdentifier(RecordingTime(*recording));
    // Set only around the blocking Send, so that a save, discard or close asked for during it is
    // not sent as well.
    TScanClosingDocument = true;
    const std::int64_t result = SendTScan(tscan::tmCloseMovie, 0, 0, tscan::MakeCommentsText(id, nullptr));
    TScanClosingDocument = false;
    StartTScanBusyTimer();
    LogTScan("Sent Close Recording: ", id);
    return static_cast<LRESULT>(result);
}

// Sends the current description under the recording's identifier. TScanClosingDocument is not
// looked at here, and the busy timer is not started.
LRESULT CALYRAApp::SendTScanUpdateRecording(TDataDocument* document) {
    if (!TScanWindow) {
        return 1;
    }
    RawDataFile* recording = LinkedRecording(document);
    if (!recording) {
        return 0;
    }
    const std::string id = tscan::TimeIdentifier(RecordingTime(*recording));
    const std::string description = recording->Description() ? recording->Description() : "";
    LogTScan("Sent Update Recording: ", id, description);
    return static_cast<LRESULT>(
        SendTScan(tscan::tmUpdateMovie, 1, 0, tscan::MakeCommentsText(id, &description)));
}

// The halves are already 32 bits wide and are posted as they come; they are joined only for the
// identifier in the log.
LRESULT CALYRAApp::SendTScanTrim(std::uint32_t timeLow, std::uint32_t timeHigh) {
    if (!TScanWindow) {
        return 1;
    }
    const bool posted = PostTScan(tscan::tmTrimRecording, timeLow, timeHigh);
    LogTScan("Sent Trim Message: ", tscan::TimeIdentifier(tscan::MakeTime(timeLow, timeHigh)));
    if (!posted) {
        LogTScan("Send Message FAILED");
    }
    return posted ? 1 : 0;
}

LRESULT CALYRAApp::SendTScanRecordOptions(unsigned bits) {
    if (!TScanWindow) {
        return 1;
    }
    LogTScan("Sent Record Options: ", Hex(bits));
    // The option bits travel in LParam, with WParam left 0.
    return PostTScan(tscan::tmOptionReply, 0, bits) ? 1 : 0;
}

LRESULT CALYRAApp::SendTScanPrepareToRecord() {
    if (!TScanWindow) {
        return 1;
    }
    LogTScan("Sent Prepare to Record");
    return PostTScan(tscan::tmPrepareToRecord, 0, 0) ? 1 : 0;
}
