// Showing the recording of a time the partner program names (its resize
// message, or the -R time of a command line handed over): an open
// recording that covers the time fills the client area; otherwise the
// current patient's stored trace of the partner's kind that covers it is
// opened.

#include "app/shell/CALYRAApp.h"

#include "app/acquisition/TScanTraceAtTime.h"

#include "app/acquisition/TScanLinkProtocol.h"
#include "app/acquisition/TScanRecordingResources.h"
#include "app/shell/ClyDocManager.h"
#include "app/shell/MDIFrame.h"
#include "data/RawDataFile.h"
#include "database/FirebirdDatabase.h"
#include "docview/DataDocument.h"
#include "platform/ibpp/ibpp.h"
#include "platform/owl/DocView.h"
#include "platform/owl/Frame.h"

#include <memory>

namespace {

// The view message that fits a view above the live EMG window (width, height).
constexpr UINT kMsgFitAboveLiveEMG = 0x8027;

} // namespace

namespace calyra {

std::string PartnerTracesQuery(int linkKind) {
    std::string sql = "select TRACENUM, TRACEID, TRACEDATA from TRACE where PATNUM = ?";
    if (linkKind == 1) {
        sql += " AND DATATSCAN = 1";
    } else if (linkKind == 2) {
        sql += " AND DATAMATSCAN = 1";
    }
    return sql;
}

// The name a stored trace's document goes by: the trace id as a bare file
// name (no folder, no control characters), with ".TRC" appended when it
// holds none. The id comes from the database, so it never names a file
// elsewhere; the document only ever uses it as its title.
std::string TraceDocumentName(const std::string& traceId) {
    std::string name = traceId;
    if (const std::size_t slash = name.find_last_of("/\\:"); slash != std::string::npos) {
        name.erase(0, slash + 1);
    }
    std::string clean;
    for (char c : name) {
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) {
            clean += c;
        }
    }
    if (clean.empty() || clean == "." || clean == "..") {
        clean = "TRACE";
    }
    if (clean.find(".TRC") == std::string::npos) {
        clean += ".TRC";
    }
    return clean;
}

std::uint64_t RecordingStartTime(const RawDataFile& recording) {
    FILETIME start{};
    recording.GetTime(start);
    return tscan::MakeTime(start.dwLowDateTime, start.dwHighDateTime);
}

bool RecordingCoversTime(const RawDataFile& recording, std::uint64_t time) {
    return tscan::RecordingCovers(RecordingStartTime(recording), recording.SamplePeriod(), time);
}

} // namespace calyra

LRESULT CALYRAApp::OnTScanResize(WPARAM low, LPARAM high) {
    const std::uint64_t time =
        calyra::tscan::MakeTime(static_cast<std::uint32_t>(low), static_cast<std::uint32_t>(high));
    LogTScan("Received Resize Message: ", calyra::tscan::TimeIdentifier(time));
    if (time != 0) {
        OpenTraceAtTime(time, nullptr);
    }
    return 1;
}

int CALYRAApp::OpenTraceAtTime(std::uint64_t time, OWL::TDocTemplate* tpl) {
    if (!PatientSelected) {
        return 0;
    }
    auto* frame = dynamic_cast<OWL::TMDIFrame*>(GetMainWindow());
    OWL::TMDIClient* client = frame ? frame->GetClientWindow() : nullptr;

    if (TDataDocument* open = FindOpenRecordingAt(time)) {
        OWL::TView* view = open->GetViewList();
        OWL::TWindow* window = view ? view->GetWindow() : nullptr;
        if (window) {
            if (ZQVMode && LiveEMGWindow && client) {
                PlaceLiveEMGWindow();
                const OWL::TRect area = client->GetClientRect();
                const OWL::TRect live = LiveEMGWindow->GetWindowRect();
                window->SendMessage(kMsgFitAboveLiveEMG, static_cast<WPARAM>(area.Width()),
                                    static_cast<LPARAM>(area.Height() - live.Height()));
            } else {
                window->SendMessage(WM_COMMAND, calyra::CM_TSCAN_VIEW_FIRST, 0);
            }
        }
        StartTScanBusyTimer();
        return 1;
    }

    TClyDocManager* manager = GetClyDocManager();
    if (!Database || !manager) {
        return 0;
    }
    std::unique_ptr<RawDataFile> found;
    int traceNumber = 0;
    std::string traceId;
    try {
        IBPP::Database db = Database->GetDatabase();
        IBPP::Transaction tr = IBPP::TransactionFactory(db, IBPP::amRead);
        tr->Start();
        IBPP::Statement st = IBPP::StatementFactory(db, tr);
        st->Prepare(calyra::PartnerTracesQuery(TScanLinkKind));
        // The patient number is bound, never written into the text.
        st->Set(1, static_cast<int32_t>(CurrentPatient.PatNum));
        st->Execute();
        while (!found && st->Fetch()) {
            IBPP::Blob blob = IBPP::BlobFactory(db, tr);
            if (st->Get(3, blob)) {
                continue; // no recording in the row
            }
            // A recording that does not cover the time goes at once.
            std::unique_ptr<RawDataFile> recording(Database->GetTraceFromBlob(blob));
            if (recording && calyra::RecordingCoversTime(*recording, time)) {
                int32_t number = 0;
                st->Get(1, number);
                traceNumber = number;
                st->Get(2, traceId);
                found = std::move(recording);
            }
        }
        tr->Commit();
    } catch (const IBPP::Exception&) {
        return 0;
    }
    if (!found) {
        return 0;
    }
    OWL::TDocTemplate* chosen = tpl ? tpl : manager->FindTraceTemplate(*found, TClyDocManager::kViewFromRecording);
    OWL::TDocument* doc = chosen ? chosen->ConstructDoc(nullptr) : nullptr;
    auto* data = dynamic_cast<TDataDocument*>(doc);
    if (!data) {
        delete doc;
        return 0;
    }
    data->SetDocPath(calyra::TraceDocumentName(traceId).c_str());
    data->SetTemplate(chosen);
    data->AttachData(found.release());
    data->SetDatabaseTrace(Database, static_cast<unsigned int>(traceNumber));
    data->SetDirty(false);
    manager->PostEvent(OWL::dnCreate, *data);
    OWL::TView* view = manager->CreateView(*data, chosen);
    if (OWL::TWindow* window = view ? view->GetWindow() : nullptr) {
        window->PostMessage(WM_COMMAND, calyra::CM_TSCAN_VIEW_FIRST, 0);
    }
    StartTScanBusyTimer();
    return 1;
}
