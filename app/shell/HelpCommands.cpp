// The commands the application object carries out itself: help, the web
// pages and folders of the settings, the patient's notebook, bringing the
// active recording back and keeping the main window on top.

#include "app/shell/CALYRAApp.h"

#include "app/shell/ClyDocManager.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "docview/NotebookDocument.h"
#include "platform/help/Help.h"
#include "platform/owl/Frame.h"
#include "platform/owl/Menu.h"
#include "platform/owl/Shell.h"

namespace {

// The system menu's item "Stay On Top".
constexpr UINT kCmStayOnTop = 239;
// The help topic of the help on help.
constexpr DWORD_PTR kHelpUsingTopic = 7002;
// The path an open notebook carries, by which the command knows it is open.
constexpr const char* kNotebookPath = "PATIENT.NBK";

HWND MainHandle(const CALYRAApp& app) {
    return app.GetMainWindow() ? app.GetMainWindow()->GetHandle() : nullptr;
}

} // namespace

OWL::TView* CALYRAApp::GetCurrentView() const {
    auto* frame = dynamic_cast<OWL::TMDIFrame*>(GetMainWindow());
    OWL::TMDIClient* client = frame ? frame->GetClientWindow() : nullptr;
    OWL::TMDIChild* child = client ? client->GetActiveMDIChild() : nullptr;
    auto* view = child ? dynamic_cast<OWL::TView*>(child->GetClientWindow()) : nullptr;
    return view && view->HasDocument() ? view : nullptr;
}

const std::string& CALYRAApp::ActiveHelpFile() const {
    // The mastication help belongs to the views of mastication and EMG RMS
    // documents (or of their child documents). Those documents come with
    // the mastication library, which the program does not hold yet: until
    // then every view has the program's help.
    return HelpFile;
}

// ---- help ----

void CALYRAApp::CmHelpContents() {
    RH_ShowHelp(MainHandle(*this), ActiveHelpFile().c_str(), HH_DISPLAY_TOC, 0);
}

void CALYRAApp::CmHelpUsing() {
    RH_ShowHelp(MainHandle(*this), HelpFile.c_str(), HH_HELP_CONTEXT, kHelpUsingTopic);
}

void CALYRAApp::CmContextHelp() {
    EnterHelpCursorMode();
}

void CALYRAApp::CmMasticationHelp() {
    RH_ShowHelp(MainHandle(*this), MasticationHelpFile.c_str(), HH_DISPLAY_TOC, 0);
}

// ---- web pages and folders ----

void CALYRAApp::CmHomePage() {
    ShellExecute(MainHandle(*this), "open", HomePage.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void CALYRAApp::CmInstaCalPage() {
    ShellExecute(MainHandle(*this), "open", InstaCalPage.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void CALYRAApp::CmVideoPage() {
    ShellExecute(MainHandle(*this), "open", VideoPage.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void CALYRAApp::CmHelpDeskPage() {
    ShellExecute(MainHandle(*this), "open", HelpDeskPage.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void CALYRAApp::CmMovieLibrary() {
    ShellExecute(MainHandle(*this), "explore", MovieFolder.c_str(), nullptr, nullptr,
                 SW_SHOWNORMAL);
}

void CALYRAApp::CeMovieLibrary(OWL::TCommandEnabler& enabler) {
    enabler.Enable(!MovieFolder.empty());
}

void CALYRAApp::CmWebDocuments() {
    ShellExecute(MainHandle(*this), "explore", WebDocumentsFolder.c_str(), nullptr, nullptr,
                 SW_SHOWNORMAL);
}

// ---- the patient's notebook ----

void CALYRAApp::CmPatientNotebook() {
    TClyDocManager* manager = GetClyDocManager();
    if (!manager) {
        return;
    }
    OWL::TDocTemplate* tpl = manager->FindTemplateByKey("NOTES");
    if (!tpl) {
        return;
    }
    auto* notebook = new TNotebookDocument(nullptr);
    notebook->SetText(CurrentPatient.Notes);
    notebook->SetDocPath(kNotebookPath);
    notebook->SetTemplate(tpl);
    manager->CreateView(*notebook, tpl);
}

void CALYRAApp::CePatientNotebook(OWL::TCommandEnabler& enabler) {
    const TClyDocManager* manager = GetClyDocManager();
    enabler.Enable(PatientSelected && manager && !manager->FindDocument(kNotebookPath));
}

// ---- the active recording ----

void CALYRAApp::CmRestoreTrace() {
    if (OWL::TView* view = GetCurrentView()) {
        ActivateDocument(&view->GetDocument());
    }
}

void CALYRAApp::CeRestoreTrace(OWL::TCommandEnabler& enabler) {
    const OWL::TView* view = GetCurrentView();
    enabler.Enable(view && dynamic_cast<const TDataDocument*>(&view->GetDocument()));
}

// ---- stay on top ----

void CALYRAApp::CmStayOnTop() {
    StayOnTop = !StayOnTop;
    if (OWL::TFrameWindow* frame = GetMainWindow(); frame && frame->IsWindow()) {
        OWL::TSystemMenu(frame->GetHandle())
            .CheckMenuItem(kCmStayOnTop, MF_BYCOMMAND | (StayOnTop ? MF_CHECKED : MF_UNCHECKED));
    }
    if (TScanActive()) {
        UpdateStayOnTop();
    }
}

void CALYRAApp::UpdateStayOnTop() {
    OWL::TFrameWindow* frame = GetMainWindow();
    if (!frame || !frame->IsWindow()) {
        return;
    }
    frame->BringWindowToTop();
    frame->SetWindowPos(StayOnTop && TScanActive() ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                        SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW);
}
