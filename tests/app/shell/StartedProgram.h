#pragma once

// The program started as a test's own: made in a private world (see
// ProgramEnvironment), its main window created and its splash closed, so
// its database is connected.

#include "app/shell/CALYRAApp.h"
#include "app/shell/ClyDocManager.h"
#include "database/FirebirdDatabase.h"
#include "database/PatientRecord.h"
#include "platform/owl/Frame.h"
#include "platform/win/DropFiles.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/docview/core/TestRecordings.h"

#include <string>
#include <vector>

namespace shelltest {

struct StartedProgram {
    // `world` names the scratch folder.
    explicit StartedProgram(const std::string& world) : Environment(world), App(Arguments()) {
        docviewtest::EnsureQtApp();
        App.InitInstance();
        CloseSplash(App);
    }

    // Drops `files` on the main window's client area; the user then brings
    // the last document's view up (off screen nothing is activated by itself).
    void DropFiles(const std::vector<std::string>& files) {
        win::DroppedFiles dropped;
        dropped.Names = files;
        dropped.Point = POINT{40, 60};
        dropped.InClient = true;
        App.GetMainWindow()->SendMessage(
            WM_DROPFILES, reinterpret_cast<WPARAM>(win::CreateDropHandle(dropped)), 0);
        docviewtest::ProcessEvents();
        ActivateLastDocument();
    }

    // The user brings the last document's view up.
    void ActivateLastDocument() {
        TClyDocManager& manager = *App.GetClyDocManager();
        OWL::TDocument* last = manager.GetDocList().empty() ? nullptr : manager.GetDocList().back();
        OWL::TView* view = last ? last->GetViewList() : nullptr;
        auto* child = view && view->GetWindow()
                          ? dynamic_cast<OWL::TMDIChild*>(view->GetWindow()->GetParentO())
                          : nullptr;
        if (child) {
            dynamic_cast<OWL::TMDIFrame*>(App.GetMainWindow())->GetClientWindow()->ActivateChild(child);
            docviewtest::ProcessEvents();
        }
    }

    // Runs `sql` on the program's database in a transaction of its own.
    void Execute(const std::string& sql) {
        IBPP::Database db = App.Database->GetDatabase();
        IBPP::Transaction tr = IBPP::TransactionFactory(db);
        tr->Start();
        IBPP::StatementFactory(db, tr)->ExecuteImmediate(sql);
        tr->Commit();
    }

    // Whether the command shows enabled (asked as a menu asks).
    bool Enabled(UINT id) {
        OWL::TCommandEnabler enabler(id);
        App.RouteCommandEnable(enabler);
        return enabler.GetEnabled();
    }

    ProgramEnvironment Environment;
    CALYRAApp App;
};

// Ann Berg (F, ID "P-17", born 14 May 1970), a patient for the tests that
// need any one.
inline PatientRecord AnnBerg() {
    PatientRecord patient;
    patient.FirstName = "Ann";
    patient.LastName = "Berg";
    patient.Sex = "F";
    patient.PatientId = "P-17";
    patient.SetBirthDate(1970, 5, 14);
    return patient;
}

// The same with `patient` stored in its fresh database as the current
// patient; nothing is asked while the program closes.
struct StartedProgramWithPatient : StartedProgram {
    StartedProgramWithPatient(const std::string& world, const PatientRecord& patient) : StartedProgram(world) {
        App.PatientSelected = true;
        App.CurrentPatient = patient;
        App.CurrentPatient.PatNum = App.Database ? App.Database->InsertPatient(&App.CurrentPatient) : 0;
    }
    ~StartedProgramWithPatient() {
        App.PatientSelected = false;
        App.CanClose();
    }
};

} // namespace shelltest
