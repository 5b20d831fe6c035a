// The printing commands of the MDI client: print the open views (24337),
// set up the printer (24346) and the page layout (24342).

#include "app/shell/MDIClient.h"

#include "app/reports/ClyPrintOut.h"
#include "app/reports/PDFView.h"
#include "app/reports/PageSetupDialog.h"
#include "app/reports/ReportView.h"
#include "app/reports/TxtPrintout.h"
#include "app/settings/AppSettings.h"
#include "app/shell/CALYRAApp.h"
#include "app/shell/PageLayout.h"
#include "app/shell/PrintLayout.h"
#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "platform/win/Cp1252.h"
#include "platform/win/MessageBox.h"
#include "views/mastication/analysis/MasticationDocument.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <functional>

namespace {

constexpr UINT IDS_PRINTOUT_TITLE = 1138;
constexpr UINT IDS_USE_TEMPLATE = 5077;
constexpr UINT IDS_PRINT = 5080;
constexpr std::size_t kTitleLength = 40;
constexpr std::size_t kCaptionLength = 79;

CALYRAApp* App(const OWL::TWindow& window) { return dynamic_cast<CALYRAApp*>(window.GetApplication()); }

OWL::TDocument* RootOf(OWL::TDocument* doc) {
    while (doc && doc->GetParentDoc()) {
        doc = doc->GetParentDoc();
    }
    return doc;
}

// The MDI children of a document's views, then of its child documents,
// depth first.
void CollectViewFrames(OWL::TDocument& doc, std::vector<OWL::TWindow*>& list) {
    for (OWL::TView* view = doc.GetViewList(); view; view = doc.NextView(view)) {
        OWL::TWindow* window = view->GetWindow();
        if (OWL::TWindow* frame = window ? window->GetParentO() : nullptr) {
            list.push_back(frame);
        }
    }
    for (OWL::TDocument* child : doc.GetChildDocs()) {
        CollectViewFrames(*child, list);
    }
}

// Prints a printout after the print dialog, with the print-all flag set
// while it prints (the views paint onto the printer only then). A failure
// shows `problem` under "Print Error", or the printer's own reason when
// the printout gave none; a cancelled dialog shows nothing.
void PrintFlagged(CALYRAApp& app, OWL::TWindow& parent, OWL::TPrintout& printout,
                  const std::function<std::string()>& problem) {
    app.PrintingAll = true;
    const bool printed = app.Printer->Print(&parent, printout, true);
    app.PrintingAll = false;
    if (!printed && app.Printer->GetError() != OWL::TPrinter::NoError) {
        std::string reason = problem ? problem() : std::string();
        if (reason.empty()) {
            reason = app.Printer->GetErrorText();
        }
        MessageBox(parent.GetHandle(), reason.c_str(), "Print Error", MB_OK | MB_ICONEXCLAMATION);
    }
}

// A recording document's mastication analysis: its first child document
// that is one.
TMasticationDocument* MasticationChild(OWL::TDocument& doc) {
    for (OWL::TDocument* child : doc.GetChildDocs()) {
        if (auto* analysis = dynamic_cast<TMasticationDocument*>(child)) {
            return analysis;
        }
    }
    return nullptr;
}

// The pattern and summary views of every open mastication analysis, with
// the chewing side of their analysis and the MDI children that hold them.
std::vector<calyra::TMasticationPrintView> MasticationViews(CALYRAApp& app) {
    std::vector<calyra::TMasticationPrintView> views;
    OWL::TDocManager* manager = app.GetDocManager();
    if (!manager) {
        return views;
    }
    for (OWL::TDocument* doc : manager->GetDocList()) {
        TMasticationDocument* analysis = doc ? MasticationChild(*doc) : nullptr;
        if (!analysis) {
            continue;
        }
        for (OWL::TView* view = analysis->GetViewList(); view; view = analysis->NextView(view)) {
            OWL::TWindow* window = view->GetWindow();
            if (!window || !window->IsWindow()) {
                continue; // a view whose window has closed
            }
            const char* name = view->GetViewName();
            calyra::TMasticationPrintView found;
            found.Kind = calyra::MasticationPrintKind(app, name ? name : "");
            found.LeftSide = analysis->LeftSide();
            found.Window = window ? window->GetParentO() : nullptr;
            views.push_back(found);
        }
    }
    return views;
}

std::string Caption(OWL::TWindow* window) {
    char text[kCaptionLength + 1] = {};
    window->GetWindowText(text, sizeof text);
    return text;
}

} // namespace

std::string CALYRAApp::GetDoctorName() const {
    if (const char* preferred = ::DoctorName(); preferred && *preferred) {
        return preferred;
    }
    // The user's full name from the account (the part before the first
    // comma of its comment field), else the login name.
    const passwd* account = getpwuid(getuid());
    if (!account) {
        return {};
    }
    std::string name = win::Utf8ToCp1252(account->pw_gecos ? account->pw_gecos : "");
    name = name.substr(0, name.find(','));
    return name.empty() ? std::string(account->pw_name ? account->pw_name : "") : name;
}

void CALYRAMDIClient::CmPrintAll() {
    CALYRAApp* app = App(*this);
    if (!app) {
        return;
    }
    if (!app->Printer) {
        app->Printer = CreatePrinter();
    }
    const std::string title = app->LoadString(IDS_PRINTOUT_TITLE).substr(0, kTitleLength);
    OWL::TMDIChild* active = GetActiveMDIChild();
    if (!active || !app->Printer) {
        return;
    }
    const bool onlyMaximized = active->IsZoomed();

    // A report's text prints page by page through its view; a PDF report
    // prints its own pages.
    if (auto* report = dynamic_cast<TReportView*>(active->GetClientWindow())) {
        TTxtPrintout printout(app->Printer.get(), title.c_str(), report, true);
        PrintFlagged(*app, *this, printout, nullptr);
        ReactivateChild(active);
        return;
    }
    if (auto* pdf = dynamic_cast<TPDFView*>(active->GetClientWindow())) {
        pdf->PrintDocument();
        ReactivateChild(active);
        return;
    }

    // The recording the active view shows, if any.
    auto* view = dynamic_cast<OWL::TView*>(active->GetClientWindow());
    OWL::TDocument* root = view && view->HasDocument() ? RootOf(&view->GetDocument()) : nullptr;
    auto* data = dynamic_cast<TDataDocument*>(root);
    RawDataFile* recording = data ? data->GetData() : nullptr;
    const std::string date = recording && recording->Date() ? recording->Date() : "";

    const std::string header = calyra::PrintHeaderLine(*app, app->GetDoctorName(), app->GetPatientDisplayName(),
                                                       recording ? &date : nullptr);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::string stamp = calyra::PrintStamp(app->PrintSequence, local);

    std::unique_ptr<TClyPrintOut> printout;
    std::vector<OWL::TWindow*> list;
    // The chewing patterns and summaries of a left and a right chewing
    // recording print together, four to a page.
    if (!onlyMaximized) {
        list = calyra::FourMasticationViews(MasticationViews(*app));
        if (!list.empty()) {
            printout = std::make_unique<TClyPrintOut>(app->Printer.get(), app->PrintOrientation, title.c_str(),
                                                      header.c_str(), list, app->PrintMargins, 4, false,
                                                      stamp.c_str());
        }
    }
    if (!printout && !onlyMaximized && GetMDIChildren().size() > 1 && recording && app->UseTemplates) {
        list.clear();
        CollectViewFrames(*root, list);
        bool useTemplate = true;
        if (GetMDIChildren().size() != list.size()) {
            useTemplate = MessageBox(GetHandle(), app->LoadString(IDS_USE_TEMPLATE).c_str(),
                                     app->LoadString(IDS_PRINT).c_str(), MB_YESNO | MB_ICONQUESTION) == IDYES;
        }
        const TPrintTemplate* chosen = nullptr;
        if (useTemplate && MasticationChild(*root)) {
            // A chewing recording prints on the mastication template.
            chosen = calyra::MasticationTemplate(app->PrintTemplates);
        } else if (useTemplate) {
            std::vector<calyra::TPrintedWindow> printed;
            for (OWL::TWindow* window : list) {
                printed.push_back({Caption(window), window->IsIconic()});
            }
            chosen = calyra::ChooseBestTemplate(app->PrintTemplates, printed);
        }
        if (chosen) {
            // Open the views the template needs, then print the recording's
            // views as they are now.
            const std::vector<UINT> commands = calyra::TemplateViewCommands(*app, *chosen);
            const std::vector<OWL::TWindow*> senders = list;
            for (OWL::TWindow* window : senders) {
                for (UINT command : commands) {
                    window->SendMessage(WM_COMMAND, command, 0);
                }
            }
            active = GetActiveMDIChild();
            list.clear();
            CollectViewFrames(*root, list);
            printout = std::make_unique<TClyPrintOut>(app->Printer.get(), title.c_str(), header.c_str(), list,
                                                      app->PrintMargins, chosen, stamp.c_str());
        }
    }
    if (!printout) {
        list.clear();
        if (onlyMaximized) {
            list.push_back(active);
        } else {
            for (OWL::TMDIChild* child : GetMDIChildren()) {
                calyra::InsertByPosition(list, child);
            }
        }
        printout = std::make_unique<TClyPrintOut>(app->Printer.get(), app->PrintOrientation, title.c_str(),
                                                  header.c_str(), list, app->PrintMargins,
                                                  std::max(app->PrintTile, 1), app->SinglePageReports, stamp.c_str());
    }

    TClyPrintOut& views = *printout;
    PrintFlagged(*app, *this, views, [&views] { return views.GetProblem(); });
    printout.reset();
    ReactivateChild(active);
}

void CALYRAMDIClient::ReactivateChild(OWL::TMDIChild* child) {
    const auto children = GetMDIChildren();
    if (child && std::find(children.begin(), children.end(), child) != children.end()) {
        ActivateChild(child);
    }
}

void CALYRAMDIClient::CePrintAll(OWL::TCommandEnabler& enabler) {
    CALYRAApp* app = App(*this);
    enabler.Enable(app && GetActiveMDIChild() && app->Printer && app->Printer->GetSetup().Error == 0);
}

void CALYRAMDIClient::CmPrintSetup() {
    CALYRAApp* app = App(*this);
    if (!app) {
        return;
    }
    if (!app->Printer) {
        app->Printer = CreatePrinter();
    }
    if (app->Printer) {
        app->Printer->Setup(this);
    }
}

void CALYRAMDIClient::CePrintSetup(OWL::TCommandEnabler& enabler) { enabler.Enable(true); }

void CALYRAMDIClient::CmPageLayout() {
    CALYRAApp* app = App(*this);
    if (!app) {
        return;
    }
    calyra::TPrintSettings settings;
    settings.Margins = app->PrintMargins;
    settings.Tile = app->PrintTile;
    settings.Sequence = app->PrintSequence;
    settings.SinglePage = app->SinglePageReports;
    settings.UseTemplates = app->UseTemplates;
    settings.Orientation = app->PrintOrientation;
    TPageLayoutRecord record = calyra::MakePageLayoutRecord(settings);
    TPageSetupDialog dialog(this, record, TPageSetupDialog::kResourceId);
    if (dialog.Execute() != IDOK) {
        return;
    }
    settings = calyra::ReadPageLayoutRecord(record);
    app->PrintMargins = settings.Margins;
    app->PrintTile = settings.Tile;
    app->PrintSequence = settings.Sequence;
    app->SinglePageReports = settings.SinglePage;
    app->UseTemplates = settings.UseTemplates;
    app->PrintOrientation = settings.Orientation;
}
