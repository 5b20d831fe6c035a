// Opening the stored traces chosen in the trace selection form (the
// forms and their commands are in the patients side), the
// analysis-views menu of the review toolbar, and the graph colour command.

#include "app/shell/CALYRAApp.h"

#include "app/shell/ClyDocManager.h"
#include "app/shell/ProgramStrings.h"
#include "database/FirebirdDatabase.h"
#include "docview/DataDocument.h"
#include "platform/owl/Frame.h"
#include "platform/owl/Menu.h"

#include <cstdlib>
#include <memory>

namespace {

// Messages and commands the open-trace command sends.
constexpr UINT kMsgLinkRecordingOpened = 0x8011; // T-Scan link: time stamp low, high
constexpr UINT kMsgOpenSavedSummary = 0x8018;    // wParam: the summary number
constexpr UINT kCmOpenZoom = 23550;              // the view opens its magnified zoom
constexpr UINT kCmLinkFirstView = 203;           // the first view while the T-Scan link is up
// Views are told to switch to an analysis view with this (item: the code).
constexpr int kVnSwitchAnalysisView = 105;

bool IsAorD(short traceType) {
    return traceType == 'A' || traceType == 'D';
}

// The analysis-views menu: the first of these whose name (string) occurs
// in a view's name gives the view its item.
struct TAnalysisItem {
    UINT NameString;
    UINT Id;
    const char* Text;
};
// Order matters, since the search stops at the first name that matches. The ids also carry
// meaning: CmAnalysisView turns them into view codes by their distance from 8020, so a renumbered
// item would select another view.
constexpr TAnalysisItem kAnalysisItems[] = {
    {calyra::IDS_EMG_SUMMARY, 8020, "EMG Analysis"},
    {calyra::IDS_EMG_AVERAGED_VIEW, 8026, "Ave. EMG"},
    {calyra::IDS_EGN_SUMMARY, 8021, "EGN Analysis"},
    {calyra::IDS_XY_SUMMARY, 8024, "EGN X-Y Analysis"},
    {calyra::IDS_COMBINED_SWEEP, 8027, "Combined Sweep"},
    {calyra::IDS_JVA_SWEEP, 8022, "JVA Analysis"},
    {calyra::IDS_ACP_SUMMARY, 8023, "Mastication Analysis"},
    {calyra::IDS_ACC_SUMMARY, 8025, "EMG RMS Analysis"},
};

// Climbs parent links to the topmost document; null in gives null out, which lets callers pass a
// missing current document straight through.
OWL::TDocument* RootOf(OWL::TDocument* doc) {
    while (doc && doc->GetParentDoc()) {
        doc = doc->GetParentDoc();
    }
    return doc;
}

} // namespace

// ---- stored traces --------------------------------------------------------------

int CALYRAApp::ViewKindOfText(const std::string& kind) const {
    if (kind == "EMG") {
        return TClyDocManager::kViewEMGSweep;
    }
    if (kind == "EGN") {
        return TClyDocManager::kViewEGNSweep;
    }
    if (kind == "XY") {
        return TClyDocManager::kViewJawTrackerXY;
    }
    if (kind == "JVA") {
        return TClyDocManager::kViewJVASweep;
    }
    if (kind == "MAST" || kind == "RMS") {
        return TClyDocManager::kViewMasticationSweep;
    }
    // Only this kind depends on the mode: a fixed sweep in ZQV mode, otherwise the choice is left
    // to the recording, as for an empty or unknown kind.
    if (kind == "COMBO") {
        return ZQVMode ? TClyDocManager::kViewEMGEGNSweep : TClyDocManager::kViewFromRecording;
    }
    return TClyDocManager::kViewFromRecording;
}

namespace {

// The window of a recording that is already open comes back from its icon
// and to the front, so choosing the recording again shows it.
void BringBackFirstView(OWL::TDocument& doc) {
    // Each link from view to MDI client may be missing, and a null at one step carries through to
    // the last test, so a document without a framed view is left alone.
    OWL::TView* view = doc.GetViewList();
    OWL::TWindow* window = view ? view->GetWindow() : nullptr;
    auto* child = window ? dynamic_cast<OWL::TMDIChild*>(window->GetParentO()) : nullptr;
    auto* client = child ? dynamic_cast<OWL::TMDIClient*>(child->GetParentO()) : nullptr;
    if (client) {
        client->RestoreAndActivate(child);
    }
}

} // namespace

// Works through the chosen traces one by one and skips those that are already open, can't be read
// or have no template. The result is reset on each pass, so the caller gets the document of the
// last entry, or null if that entry was skipped, even when earlier ones opened.
OWL::TDocument* CALYRAApp::OpenChosenTraces(const TTraceChoice& choice, bool autoZoom,
                                            unsigned short mask, bool createViews) {
    TClyDocManager* manager = GetClyDocManager();
    if (!manager) {
        return nullptr;
    }
    const bool single = choice.TraceNumbers.size() == 1;
    OWL::TDocument* result = nullptr;
    // Numbers and names are parallel lists; the shorter one bounds the loop so that neither is
    // read past its end.
    const std::size_t count = std::min(choice.TraceNumbers.size(), choice.TraceNames.size());
    for (std::size_t i = 0; i < count; ++i) {
        result = nullptr;
        std::string name = choice.TraceNames[i];
        // A name such as "A12" becomes "A12.TRC". The lookup of open documents and SetDocPath
        // below use this same form, so both must keep to it.
        if (name.find(".TRC") == std::string::npos) {
            name += ".TRC";
        }
        if (OWL::TDocument* open = manager->FindDocument(name.c_str());
            dynamic_cast<TDataDocument*>(open)) {
            manager->PostDocError(*open, calyra::IDS_TRACE_ALREADY_LOADED, MB_OK);
            BringBackFirstView(*open);
            continue;
        }
        std::unique_ptr<RawDataFile> recording(
            Database ? Database->OpenTrace(choice.TraceNumbers[i].c_str()) : nullptr);
        if (!recording) {
            continue;
        }
        int kind = TClyDocManager::kViewFromRecording;
        int summary = 0;
        // A summary and its view kind apply only to a trace chosen alone; with several traces,
        // summary stays 0 and the recording decides the view.
        if (single && !choice.SummaryNumber.empty()) {
            summary = std::atoi(choice.SummaryNumber.c_str());
            kind = ViewKindOfText(choice.Kind);
        }
        // The recording must share at least one channel bit with the mask: channels 0x0c against
        // mask 0x03 give 0, so no template is sought and the trace is skipped.
        OWL::TDocTemplate* tpl = (recording->ChannelsPresent() & mask) != 0
                                     ? manager->FindTraceTemplate(*recording, kind)
                                     : nullptr;
        if (!tpl) {
            continue;
        }
        const short traceType = recording->TraceType();
        if (ZQVMode && traceType == 'L' && summary == 0) {
            autoZoom = false; // for this and the following traces
        }
        OWL::TDocument* doc = tpl->ConstructDoc(nullptr);
        auto* data = dynamic_cast<TDataDocument*>(doc);
        if (!data) {
            delete doc;
            continue;
        }
        data->SetDocPath(name.c_str());
        data->SetTemplate(tpl);
        // Up to here the unique_ptr frees the recording on every early continue. After the release
        // it no longer does, and the raw pointer serves the title and time stamp below.
        RawDataFile* attached = recording.release();
        data->AttachData(attached);
        data->SetDatabaseTrace(Database, static_cast<unsigned int>(std::strtoul(
                                             choice.TraceNumbers[i].c_str(), nullptr, 10)));
        // Comes after the set-up calls, so the document starts unmodified whatever they marked.
        data->SetDirty(false);
        manager->PostEvent(OWL::dnCreate, *data);
        // Without views the window below stays null, so no zoom, summary or report opens, though
        // the link is still told of the recording.
        OWL::TView* view = createViews ? manager->CreateView(*data, tpl) : nullptr;
        data->SetTitle(attached->Description());

        OWL::TWindow* window = view ? view->GetWindow() : nullptr;
        FILETIME stamp{};
        attached->GetTime(stamp);
        // The link is told only of recordings with a time stamp and at least one of the lowest
        // four channel bits. This branch replaces the ordinary zoom, summary and report steps.
        if (TScanWindow && stamp.dwHighDateTime != 0 && (attached->ChannelsPresent() & 0x0f) != 0) {
            if (OWL::TFrameWindow* main = GetMainWindow()) {
                main->SendMessage(kMsgLinkRecordingOpened, stamp.dwLowDateTime,
                                  stamp.dwHighDateTime);
            }
            // Posted rather than sent, so it is handled from the message queue, after the link
            // message above has been dealt with.
            if (window && autoZoom) {
                window->PostMessage(WM_COMMAND, kCmLinkFirstView, 0);
            }
        } else if (window && autoZoom) {
            // Among several traces only types A and D open their zoom; a trace chosen alone does
            // so whatever its type. Summary number 7 sends the saved-summary message with 7, while
            // 0 opens the plain zoom.
            if (IsAorD(traceType) || single) {
                if (summary < 1) {
                    window->SendMessage(WM_COMMAND, kCmOpenZoom, 0);
                } else {
                    window->SendMessage(kMsgOpenSavedSummary, static_cast<WPARAM>(summary), 0);
                }
            }
            // A report chosen with a single trace opens beside it.
            if (single && !IsAorD(traceType) && std::atoi(choice.ReportNumber.c_str()) > 0) {
                const std::string report = GetReport(std::atoi(choice.ReportNumber.c_str()));
                if (!report.empty()) {
                    OpenPDFReport(report, data);
                }
            }
        }
        result = data;
    }
    return result;
}

// ---- the analysis-views menu ----------------------------------------------------

void CALYRAApp::ClearViewsMenu() {
    if (!ViewsMenu) {
        return;
    }
    // Items move up as the first is deleted, so position 0 is removed until none remain.
    while (::GetMenuItemCount(ViewsMenu) > 0) {
        ::DeleteMenu(ViewsMenu, 0, MF_BYPOSITION);
    }
}

void CALYRAApp::AddViewToViewsMenu(OWL::TView& view) {
    if (!ViewsMenu) {
        return;
    }
    const std::string name = view.GetViewName();
    for (const TAnalysisItem& item : kAnalysisItems) {
        // An empty string would be found in every view name and claim the view for the wrong item,
        // hence the test before the search.
        const std::string text = LoadString(item.NameString).substr(0, 99);
        if (!text.empty() && name.find(text) != std::string::npos) {
            ::AppendMenu(ViewsMenu, MF_STRING, item.Id, item.Text);
            return;
        }
    }
}

// Rebuilds the menu from the document's own views, then those of its direct children; deeper
// descendants are not visited. A view matching no item adds nothing, so the menu can end up empty,
// which CeAnalysisView checks.
void CALYRAApp::BuildViewsMenu(OWL::TDocument& doc) {
    ClearViewsMenu();
    for (OWL::TView* view = doc.GetViewList(); view; view = doc.NextView(view)) {
        AddViewToViewsMenu(*view);
    }
    for (OWL::TDocument* child : doc.GetChildDocs()) {
        for (OWL::TView* view = child->GetViewList(); view; view = child->NextView(view)) {
            AddViewToViewsMenu(*view);
        }
    }
}

// The message carries the document's address in its lParam, so the document must still exist when
// this runs. Zero leaves the menu as it is.
LRESULT CALYRAApp::EvRebuildViewsMenu(WPARAM, LPARAM doc) {
    if (doc) {
        BuildViewsMenu(*reinterpret_cast<OWL::TDocument*>(doc));
    }
    return 0;
}

void CALYRAApp::CmAnalysisView(UINT id) {
    TClyDocManager* manager = GetClyDocManager();
    auto* data = manager ? dynamic_cast<TDataDocument*>(RootOf(manager->GetCurrentDoc())) : nullptr;
    if (!data) {
        return;
    }
    // Menu ids map to codes counted from 1: 8020 gives 1 and 8027 gives 8. Command 240 lies
    // outside that range and stands for code 0.
    const int code = id == 240 ? 0 : static_cast<int>(id) - 8020 + 1;
    RestoreMaximizedChild();
    data->NotifyViews(kVnSwitchAnalysisView, code);
}

void CALYRAApp::CeAnalysisView(OWL::TCommandEnabler& enabler) {
    TClyDocManager* manager = GetClyDocManager();
    if (!manager || !dynamic_cast<TDataDocument*>(RootOf(manager->GetCurrentDoc()))) {
        enabler.Enable(false);
        return;
    }
    // With a menu in place the command needs at least one item in it; without a menu, an open
    // trace document is enough.
    enabler.Enable(!ViewsMenu || ::GetMenuItemCount(ViewsMenu) > 0);
}

// ---- graph colours --------------------------------------------------------------

void CALYRAApp::EditColorSchemes() {
    RunColorDialog();
}
