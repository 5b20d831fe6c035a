// The application's commands on stored traces that go through the trace
// forms: choosing traces to open (also for a view that asks for a second
// recording), choosing a saved summary of the open trace, and the log of
// traces that left the system.

#include "app/shell/CALYRAApp.h"

#include "app/patients/DatabaseLists.h"
#include "app/patients/FormLogin.h"
#include "app/patients/SummarySelectForm.h"
#include "app/patients/TraceLogForm.h"
#include "app/patients/TraceSelectForm.h"
#include "app/shell/ClyDocManager.h"
#include "database/FirebirdDatabase.h"
#include "docview/DataDocument.h"
#include "platform/owl/Frame.h"

#include <cstdlib>
#include <memory>

namespace {

constexpr UINT kMsgSecondTraceChosen = 0x8015;
constexpr UINT kMsgOpenSavedSummary = 0x8018; // wParam: the summary number
constexpr UINT kCmOpenZoom = 23550;           // the view opens its magnified zoom
constexpr unsigned short kJawTranslationMask = 16;

void ShowFormConnectError(HWND owner, const IBPP::Exception& error) {
    ::MessageBeep(MB_ICONHAND);
    ::MessageBox(owner, error.ErrorMessage(), "Database Connect Error", MB_OK | MB_ICONHAND);
}

} // namespace

calyra::TDatabaseLogin CALYRAApp::FormLogin() const {
    calyra::TDatabaseLogin login;
    // Set from the configured type in both branches, even when the rest of the login is taken from
    // the live connection.
    login.RemoteDatabase = DatabaseType != 0;
    if (Database) {
        // The forms open the database the program is connected to.
        IBPP::Database db = Database->GetDatabase();
        login.Server = db->ServerName();
        login.DatabasePath = db->DatabaseName();
        login.UserName = db->Username();
        login.Password = db->UserPassword();
    } else {
        login.Server = DatabaseServer;
        // Only type 1 takes ServerDatabase; type 0 and other values take DatabasePath.
        login.DatabasePath = DatabaseType == 1 ? ServerDatabase : DatabasePath;
        login.UserName = DatabaseUser;
        login.Password = DatabasePassword;
    }
    return login;
}

// Null without a main window, in which case forms and message boxes open without an owner.
HWND CALYRAApp::FormOwner() const {
    OWL::TFrameWindow* main = GetMainWindow();
    return main ? main->GetHandle() : nullptr;
}

OWL::TDocument* CALYRAApp::OpenTrace(bool autoZoom, unsigned short mask, bool several,
                                     bool createViews) {
    const int stored = calyra::ReadDatabaseInteger("TraceSortOrder");
    // A stored 0 is replaced by -1, which lists the newest trace first, so the form is not given 0
    // as its order.
    TraceSortOrder = stored == 0 ? -1 : stored;
    std::unique_ptr<calyra::TTraceSelectForm> form;
    try {
        // The mask is compared as a whole, not tested for a bit: 16 turns the form's flag on,
        // while 24, which contains 16, leaves it off.
        form = std::make_unique<calyra::TTraceSelectForm>(
            FormOwner(), OpenSummary, OpenReport, CurrentPatient.PatNum, FormLogin(), several,
            mask == kJawTranslationMask, TraceSortOrder);
    } catch (const IBPP::Exception& error) {
        ShowFormConnectError(FormOwner(), error);
        return nullptr;
    }
    if (form->ShowModal() != mrOk) {
        return nullptr;
    }
    // The two options are kept and stored only after OK; a cancelled form leaves them as they
    // were.
    OpenSummary = form->OpenSummary;
    OpenReport = form->OpenReport;
    calyra::WriteDatabaseInteger("OpenSummary", OpenSummary ? 1 : 0);
    calyra::WriteDatabaseInteger("OpenReport", OpenReport ? 1 : 0);
    // An order of 0 from the form means there is nothing to store, so the order loaded at the top
    // stays in force.
    if (form->SortOrder != 0) {
        TraceSortOrder = form->SortOrder;
        calyra::WriteDatabaseInteger("TraceSortOrder", TraceSortOrder);
    }
    TTraceChoice choice;
    choice.TraceNumbers = form->TraceNumbers;
    choice.TraceNames = form->TraceIds;
    choice.Kind = form->SummaryType;
    choice.SummaryNumber = form->SummaryNumber;
    choice.ReportNumber = form->ReportNumber;
    // The form is destroyed before the traces are opened; choice already holds its results.
    form.reset();
    return OpenChosenTraces(choice, autoZoom, mask, createViews);
}

// Returns the chosen summary's number, or 0 when there is no document, the connection fails, the
// form is cancelled or the list was empty. The number is returned even if no view could be
// created, so it does not prove that a window opened.
int CALYRAApp::OpenSavedSummary(TDataDocument* doc) {
    if (!doc) {
        return 0;
    }
    std::unique_ptr<calyra::TSummarySelectForm> form;
    try {
        form = std::make_unique<calyra::TSummarySelectForm>(
            FormOwner(), static_cast<int>(doc->GetTraceNumber()), FormLogin());
    } catch (const IBPP::Exception& error) {
        ShowFormConnectError(FormOwner(), error);
        return 0;
    }
    if (form->ShowModal() != mrOk) {
        return 0;
    }
    // An empty list confirmed with OK gives an empty string, which atoi turns into 0. That is not
    // treated as a cancel: the code goes on, and a view created for it gets the zoom command
    // below.
    const int summary = std::atoi(form->SummaryNumber.c_str());
    const int kind = ViewKindOfText(form->SummaryType);
    TClyDocManager* manager = GetClyDocManager();
    // The template depends on both the recording and the kind, so a document without data gets
    // none and no view is made.
    OWL::TDocTemplate* tpl =
        manager && doc->GetData() ? manager->FindTraceTemplate(*doc->GetData(), kind) : nullptr;
    if (tpl) {
        if (OWL::TView* view = manager->CreateView(*doc, tpl)) {
            if (OWL::TWindow* window = view->GetWindow()) {
                if (summary < 1) {
                    window->SendMessage(WM_COMMAND, kCmOpenZoom, 0);
                } else {
                    // Sent rather than posted, so the new view has handled the number before this
                    // method returns.
                    window->SendMessage(kMsgOpenSavedSummary, static_cast<WPARAM>(summary), 0);
                }
            }
        }
    }
    return summary;
}

// The low 16 bits of the first parameter are the mask, and the second is the handle of the window
// that asked and gets the document by message.
LRESULT CALYRAApp::EvOpenTraceForView(WPARAM mask, LPARAM window) {
    OWL::TDocument* doc = OpenTrace(false, static_cast<unsigned short>(mask & 0xFFFF), false, false);
    OWL::TWindow* target = OWL::TWindow::FromHandle(reinterpret_cast<HWND>(window));
    // By now the user has already been through the trace form; without a window to tell, the
    // result is dropped and 0 returned.
    if (!target) {
        return 0;
    }
    // A cancelled or failed choice is posted as well, with a null document, so the receiver must
    // check for null. The 1 returned says only that the message was queued, not that a trace was
    // opened.
    return target->PostMessage(kMsgSecondTraceChosen, 0, reinterpret_cast<LPARAM>(doc)) ? 1 : 0;
}

void CALYRAApp::CmTraceLog() {
    std::unique_ptr<calyra::TTraceLogForm> form;
    try {
        form = std::make_unique<calyra::TTraceLogForm>(FormOwner(), FormLogin());
    } catch (const IBPP::Exception& error) {
        ShowFormConnectError(FormOwner(), error);
        return;
    }
    form->ShowModal();
}
