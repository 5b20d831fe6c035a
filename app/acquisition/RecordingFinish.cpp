// Finishing a recording: the file's header is completed, the opening and
// limiting checks may send the user back to record again, and a kept
// recording becomes an open, changed data document in its first view. It
// is stored when the user saves it (or agrees to at its close).

#include "app/shell/CALYRAApp.h"

#include "app/acquisition/KeptRecording.h"
#include "app/acquisition/RecordingChecks.h"
#include "app/settings/Preset.h"
#include "app/shell/ClyDocManager.h"
#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "platform/hw/HardwareInterface.h"
#include "platform/owl/DocView.h"
#include "platform/owl/Frame.h"
#include "platform/win/MessageBox.h"

#include <cmath>

namespace {

constexpr const char* kReRecordQuestion = "\n\nWould you like to re-record this trace?";

} // namespace

LRESULT CALYRAApp::FinishRecording(WPARAM, LPARAM) {
    if (!AcquisitionInterface) {
        return 0;
    }
    if (LiveEMGRunning) {
        StopLiveEMG(false);
    }
    EndRecording();
    Paused = false;
    if (RecordJawTracking) {
        AcquisitionInterface->SetIdle(true);
    }
    EnableFrameSizing(true);

    std::unique_ptr<RawDataFile> file = std::move(RecordingFile);
    if (!file) {
        return 0;
    }
    // A recording without samples is dropped without a word.
    if (file->SampleCount() > 0 && !KeepRecording(std::move(file))) {
        // The user records again, or no document could be made: the
        // monitor waits for the next start.
        PendingTScanTrim = 0;
        return 0;
    }
    // The partner's trim that arrived while the recording ran.
    ApplyPendingTScanTrim();
    // The monitor of ZQV mode shows the muscles again until the next start.
    if (ZQVMode) {
        StartLiveEMG();
    }
    return 0;
}

bool CALYRAApp::KeepRecording(std::unique_ptr<RawDataFile> file) {
    CompleteRecordingHeader(*file);
    if (!CheckOpening(*file)) {
        return false;
    }

    TClyDocManager* manager = GetClyDocManager();
    OWL::TDocTemplate* tpl =
        manager ? manager->FindTraceTemplate(*file, TClyDocManager::kViewFromRecording) : nullptr;
    OWL::TDocument* doc = nullptr;
    if (tpl) {
        doc = tpl->ConstructDoc(nullptr);
        if (doc) {
            doc->SetTemplate(tpl);
        }
    } else if (manager) {
        doc = manager->ChooseAndCreateDocument("*.TRC", OWL::dtNewDoc);
    }
    if (!doc) {
        RecordError("Error creating trace document. Re-record trace.", MB_OK | MB_ICONHAND,
                    MB_ICONHAND);
        return false;
    }
    auto* data = dynamic_cast<TDataDocument*>(doc);
    if (!data) {
        // Not a recording's document: the recording cannot be kept in it.
        if (tpl) {
            delete doc;
        }
        return true;
    }
    data->AttachData(file.release());
    data->SetDatabaseTrace(Database, 0);
    StampRecording(data);
    if (tpl) {
        manager->PostEvent(OWL::dnCreate, *data);
        OWL::TView* view = manager->CreateView(*data);
        if (ZQVMode) {
            PlaceKeptRecordingView(view);
        }
    }
    if (!CheckLimiting(*data->GetData())) {
        calyra::DropKeptRecording(*manager, data);
        return true;
    }
    AssignTraceId(data);
    // The partner trims its movie to the recording's start.
    FILETIME start{};
    data->GetData()->GetTime(start);
    SendTScanTrim(start.dwLowDateTime, start.dwHighDateTime);
    // The kept recording stays changed until the user saves it.
    data->SetDirty(true);
    return true;
}

void CALYRAApp::PlaceKeptRecordingView(OWL::TView* view) {
    // The upper three quarters of the client area, above the live EMG
    // monitor's quarter.
    auto* main = dynamic_cast<OWL::TMDIFrame*>(GetMainWindow());
    OWL::TMDIClient* client = main ? main->GetClientWindow() : nullptr;
    OWL::TWindow* window = view ? view->GetWindow() : nullptr;
    OWL::TWindow* frame = window ? window->GetParentO() : nullptr;
    if (!client || !frame || !frame->IsWindow()) {
        return;
    }
    const OWL::TRect area = client->GetClientRect();
    const int height = area.Height();
    frame->MoveWindow(0, 0, area.Width(), height - height / 4, true);
}

bool CALYRAApp::CheckOpening(RawDataFile& file) {
    const int display = CurrentPreset ? CurrentPreset->GetDisplayType() : 0;
    const int vertical = file.GetChannelOrder(1);
    if (!file.TranslationData() || vertical == 255 || file.ChannelMagnification(vertical) >= 5 ||
        display == 'O' || display == 'M' || display == 'N') {
        return true;
    }
    const unsigned short maximum = file.GetMaximum(1);
    const unsigned int frame = file.GetOffset(1, maximum);
    const double slant = file.GetSlant(frame);
    const int opening = std::max(1, static_cast<int>(std::floor(slant + 0.5)));
    if (MaxOpening < opening) {
        MaxOpening = opening;
        return true;
    }
    if (slant / MaxOpening < 0.9) {
        const std::string text =
            std::string("The patient did not open to within 10% of maximum opening.\n") +
            kReRecordQuestion;
        if (RecordError(text, MB_YESNO | MB_ICONQUESTION, MB_ICONQUESTION) == IDYES) {
            return false;
        }
    }
    return true;
}

bool CALYRAApp::CheckLimiting(RawDataFile& file) {
    const std::vector<std::string> labels = calyra::LimitedChannelLabels(file);
    if (labels.empty()) {
        return true;
    }
    std::string text = "Limiting occurred on the following channel(s):\n";
    for (const std::string& label : labels) {
        text += " " + label + ",";
    }
    text.pop_back();
    text += kReRecordQuestion;
    return RecordError(text, MB_YESNO | MB_ICONQUESTION, MB_ICONQUESTION) != IDYES;
}
