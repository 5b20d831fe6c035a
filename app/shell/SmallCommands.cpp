// Small commands of the application object: the dated reminders after the
// splash, the insurance documents, tiling the chewing-pattern views, and
// the look at the firewall when this computer serves the database to other
// seats. (The amplifier-gain command lives with its form.)

#include "app/shell/CALYRAApp.h"

#include "app/patients/DatabaseConfig.h"
#include "app/patients/FirebirdServer.h"
#include "app/shell/ACPTiling.h"
#include "app/shell/ClyDocManager.h"
#include "app/shell/FirewallCheck.h"
#include "app/shell/ProgramStrings.h"
#include "app/shell/Reminders.h"
#include "data/RawDataFile.h"
#include "platform/owl/FileDialog.h"
#include "platform/owl/Frame.h"
#include "platform/owl/QtText.h"
#include "platform/owl/Shell.h"
#include "platform/win/Cp1252.h"
#include "platform/win/MessageBox.h"
#include "shared/RegistryPaths.h"
#include "views/mastication/ChewingPatternView.h"
#include "views/mastication/MasticationSummaryView.h"
#include "views/mastication/analysis/MasticationDocument.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#include <cstdio>

namespace {

constexpr UINT kIdsInsuranceTitle = 1226;
constexpr UINT kIdsInsuranceFilter = 1227;
// The longest file name the insurance dialog takes.
constexpr int kMaxPath = 260;
// The longest "Could not open the file %s." text, as the program's boxes cut it.
constexpr std::size_t kMaxOpenErrorFormat = 49;

HWND MainHandle(const CALYRAApp& app) {
    return app.GetMainWindow() ? app.GetMainWindow()->GetHandle() : nullptr;
}

// Opens a file the user chose with the desktop's handler for its kind.
bool OpenChosenFile(const std::string& path) {
    const QString name = OWL::QtFileName(path);
    const QFileInfo info(name);
    if (!info.isFile()) {
        return false;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
}

} // namespace

// ---- dated reminders ----

LRESULT CALYRAApp::EvCheckReminders(WPARAM, LPARAM) {
    CheckReminders();
    return 0;
}

void CALYRAApp::CheckReminders() {
    OWL::TFrameWindow* main = GetMainWindow();
    calyra::CheckReminders(RegistryRoot, RegistryRootKey + RemindersSubKey,
                           calyra::TodayForReminders(),
                           [this, main](const std::string& text, bool special) {
                               MessageBeep(MB_ICONASTERISK);
                               calyra::TReminderDialog dialog(
                                   main, text, special, calyra::TReminderDialog::kDialogId, this);
                               return dialog.Execute();
                           });
}

// ---- insurance documents ----

void CALYRAApp::CmInsuranceDocument() {
    OpenInsuranceDocument();
}

int CALYRAApp::OpenInsuranceDocument() {
    // The filter's pairs are separated by '|' in the string table.
    OWL::TOpenSaveDialog::TData data(0, LoadString(kIdsInsuranceFilter).c_str(), nullptr, nullptr,
                                     "*", kMaxPath, 1);
    if (!InsuranceFolder.empty() && QFileInfo(OWL::QtFileName(InsuranceFolder)).isDir()) {
        data.InitialDir = InsuranceFolder;
    }
    const std::string title = LoadString(kIdsInsuranceTitle);
    OWL::TOpenSaveDialog dialog(GetMainWindow(), data, OWL::TOpenSaveDialog::TKind::Open,
                                title.c_str());
    if (dialog.Execute() != IDOK || data.FileName.empty()) {
        return 0;
    }
    if (OpenChosenFile(data.FileName)) {
        return 42;
    }
    std::string format = LoadString(calyra::IDS_COULD_NOT_OPEN_FILE);
    if (format.size() > kMaxOpenErrorFormat) {
        format.resize(kMaxOpenErrorFormat);
    }
    const std::string file = win::Utf8ToCp1252(data.FileName);
    std::vector<char> text(format.size() + file.size() + 1);
    std::snprintf(text.data(), text.size(), format.c_str(), file.c_str());
    MessageBeep(MB_ICONEXCLAMATION);
    MessageBox(MainHandle(*this), text.data(), LoadString(calyra::IDS_ERROR_LOADING_FILE).c_str(),
               MB_OK | MB_ICONEXCLAMATION);
    return SE_ERR_NOASSOC;
}

// ---- tiling the chewing-pattern views ----

namespace {

// The pattern and summary views of the open mastication analyses (the
// first mastication child of each open document), in document order.
std::vector<calyra::TACPView> ACPViews(TClyDocManager* manager, std::vector<OWL::TView*>& views) {
    std::vector<calyra::TACPView> found;
    if (!manager) {
        return found;
    }
    for (OWL::TDocument* doc : manager->GetDocList()) {
        TMasticationDocument* analysis = nullptr;
        for (OWL::TDocument* child : doc->GetChildDocs()) {
            if ((analysis = dynamic_cast<TMasticationDocument*>(child))) {
                break;
            }
        }
        if (!analysis) {
            continue;
        }
        const RawDataFile* recording = analysis->GetData();
        const int side = recording ? recording->ChewingSide() : 0;
        for (OWL::TView* view = analysis->GetViewList(); view; view = analysis->NextView(view)) {
            calyra::TACPView entry;
            entry.ChewingSide = side;
            entry.Id = views.size();
            if (dynamic_cast<TChewingPatternView*>(view)) {
                entry.ViewKind = calyra::TACPView::Pattern;
            } else if (dynamic_cast<TMasticationSummaryView*>(view)) {
                entry.ViewKind = calyra::TACPView::Summary;
            } else {
                continue;
            }
            views.push_back(view);
            found.push_back(entry);
        }
    }
    return found;
}

} // namespace

void CALYRAApp::CmTileACPs() {
    std::vector<OWL::TView*> views;
    const calyra::TACPTiles tiles = ChooseACPTiles(ACPViews(GetClyDocManager(), views));
    auto* frame = dynamic_cast<OWL::TMDIFrame*>(GetMainWindow());
    OWL::TMDIClient* client = frame ? frame->GetClientWindow() : nullptr;
    if (!client) {
        return;
    }
    for (OWL::TMDIChild* child : client->GetMDIChildren()) {
        child->ShowWindow(SW_MINIMIZE);
    }
    Tiling = true;
    const OWL::TRect area = client->GetClientRect();
    for (const calyra::TACPPlace& place :
         calyra::PlaceACPTiles(tiles, area.Width(), area.Height())) {
        OWL::TWindow* window = views[place.Id]->GetWindow();
        OWL::TWindow* child = window ? window->GetParentO() : nullptr;
        if (!child) {
            continue;
        }
        child->ShowWindow(SW_RESTORE);
        child->SetWindowPos(nullptr, place.X, place.Y, place.Width, place.Height, SWP_NOZORDER);
    }
    Tiling = false;
}

void CALYRAApp::CeTileACPs(OWL::TCommandEnabler& enabler) {
    std::vector<OWL::TView*> views;
    enabler.Enable(calyra::CanTileACPs(ACPViews(GetClyDocManager(), views)));
}

// ---- the firewall ----

void CALYRAApp::CheckFirewallPort() {
    // Other seats reach the database only through the server this
    // computer runs.
    if (DatabaseType != calyra::LocalServerDatabase) {
        return;
    }
    FirewallCheck = std::make_shared<calyra::TFirewallCheck>(
        calyra::MakeFirewallProbe(), calyra::FirebirdServerPort, [this](const std::string& advice) {
            MessageBeep(MB_ICONINFORMATION);
            MessageBox(FormOwner(), advice.c_str(), "Firewall", MB_OK | MB_ICONINFORMATION);
        });
}
