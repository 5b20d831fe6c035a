// The application's database operations: report requests and reports, the
// check that two databases differ, repairing a lost connection and the
// progress of a transfer. Each does nothing without a database.

#include "app/patients/DatabaseOperations.h"

#include "app/shell/CALYRAApp.h"
#include "app/shell/ProgramStrings.h"
#include "app/shell/ProgressForms.h"
#include "database/DatabaseExceptions.h"
#include "database/FirebirdDatabase.h"
#include "platform/ibpp/Environment.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QWidget>

#include <strings.h>

namespace calyra {

// Points to the form of the innermost living TImportProgressScope, which owns it; null while no
// transfer runs.
TProgressForm* ImportProgressForm = nullptr;
// The count that stands for 100 percent; 0 means it is not known yet and keeps the position at 0.
int ImportProgressTotal = 0;

// Leaves a working connection alone and otherwise detaches and attaches again. It returns nothing,
// so a caller that needs the outcome has to ask ConnectionOK afterwards.
void CheckDatabaseConnection(FirebirdDatabase* database) {
    if (!database || database->ConnectionOK()) {
        return;
    }
    // A broken connection may also fail to detach; that must not prevent the new attempt below.
    try {
        database->Disconnect();
    } catch (const IBPP::Exception&) {
    }
    try {
        database->Connect();
    } catch (const IBPP::Exception&) {
    } catch (const DBConnectException&) {
    }
}

namespace {

// Drops input meant for any window but the progress form.
class TProgressInputFilter : public QObject {
public:
    explicit TProgressInputFilter(QWidget* form) : form_(form) {}

protected:
    // Returning true ends the event's delivery, false lets it go on to its receiver.
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel: {
            auto* widget = qobject_cast<QWidget*>(watched);
            return !(widget && (widget == form_ || form_->isAncestorOf(widget)));
        }
        // Painting, timers and other events pass, so windows stay up to date during the transfer.
        default: return false;
        }
    }

private:
    QWidget* form_;
};

} // namespace

// Returns true when the transfer is to stop. Without a form there is nothing to cancel, so the
// answer is false and the work goes on.
bool UpdateImportProgress(int done) {
    TProgressForm* form = ImportProgressForm;
    if (!form) {
        return false;
    }
    const float share = ImportProgressTotal != 0
                            ? static_cast<float>(done) * 100.0f / static_cast<float>(ImportProgressTotal)
                            : 0.0f;
    // Must be compared before SetPosition overwrites the old value. The share is cut to whole
    // percent: 50 of 200 gives 25, and 1 of 3 gives 33. With 1000 items, most calls therefore
    // change nothing visible.
    const bool moved = static_cast<int>(share) != form->GetPosition();
    form->SetPosition(static_cast<int>(share));
    if (QWidget* dialog = form->GetDialog(); dialog && qApp) {
        // Events are handled here in the middle of a transfer. The filter, installed on the
        // application for just this pass, keeps clicks and keys in other windows from starting
        // commands while the copying is still on the stack.
        TProgressInputFilter filter(dialog);
        qApp->installEventFilter(&filter);
        QCoreApplication::processEvents();
        qApp->removeEventFilter(&filter);
    }
    // Read after the events have run, so a cancel they bring is returned by this same call.
    if (form->Cancelled) {
        return true;
    }
    // Painting a form that shows nothing new would cost more than the
    // copying of a small patient.
    if (moved) {
        form->Repaint();
    }
    return false;
}

// The previous form and total are saved before the body replaces them, which lets scopes nest. The
// total starts at 0, so the caller has to set ImportProgressTotal after constructing the scope.
TImportProgressScope::TImportProgressScope(HWND owner, const std::string& caption, bool show)
    : form_(std::make_unique<TProgressForm>(owner, caption, std::string())),
      previousForm_(ImportProgressForm), previousTotal_(ImportProgressTotal) {
    ImportProgressForm = form_.get();
    ImportProgressTotal = 0;
    if (show) {
        form_->Show();
        form_->Repaint();
    }
}

// The globals are put back before form_ is destroyed, so they do not keep pointing to a dead form.
// Nested scopes must end in reverse order of their creation.
TImportProgressScope::~TImportProgressScope() {
    form_->Hide();
    ImportProgressForm = previousForm_;
    ImportProgressTotal = previousTotal_;
}

bool TImportProgressScope::Cancelled() const { return form_->Cancelled; }

void TImportProgressScope::Repaint() { form_->Repaint(); }

} // namespace calyra

bool CALYRAApp::StoreReportRequest(int traceNumber, const std::string& requestId,
                                   const std::string& patientName, bool clinician,
                                   const std::string& cost) {
    if (!Database) {
        return false;
    }
    // The database takes the patient name before the request id, the reverse of this method's
    // order. Both are strings, so the compiler would not notice a swap.
    return Database->StoreReportRequest(traceNumber, patientName, requestId, clinician, cost) > 0;
}

bool CALYRAApp::StoreReport(const std::string& path, const std::string& description,
                            const std::string& requestId) {
    if (!Database) {
        return false;
    }
    return Database->StoreReport(path, description, requestId) > 0;
}

int CALYRAApp::GetOutstandingReportCount() {
    // 0 can mean either no outstanding reports or no database.
    return Database ? Database->GetOutstandingReportCount() : 0;
}

int CALYRAApp::GetUnreadReportCount() { return Database ? Database->GetUnreadReportCount() : 0; }

// Without a database the caller's list is left untouched, not emptied.
void CALYRAApp::GetOutstandingReportIDs(std::vector<std::string>& ids) {
    if (Database) {
        Database->GetOutstandingReportIDs(ids);
    }
}

// True means the two differ; false comes only after the error box was shown, so the caller need
// not report it again.
bool CALYRAApp::CheckDifferentDatabases(const std::string& source, const std::string& destination) {
    // One file under two names (a link, "./", another spelling) is one
    // database as much as one name twice.
    if (strcasecmp(source.c_str(), destination.c_str()) != 0 && !IBPP::SameDatabaseFile(source, destination)) {
        return true;
    }
    ::MessageBeep(MB_ICONERROR);
    ::MessageBox(FormOwner(), LoadString(calyra::IDS_DATABASES_MUST_DIFFER).c_str(),
                 LoadString(calyra::IDS_DATABASE_ERROR).c_str(), MB_OK | MB_ICONERROR);
    return false;
}
