#pragma once

// The program started as a test's own: made in a private world (see
// ProgramEnvironment), its main window created and its splash closed, so
// its database is connected.

#include "app/shell/CALYRAApp.h"
#include "database/FirebirdDatabase.h"
#include "database/PatientRecord.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/docview/core/TestRecordings.h"

#include <string>

namespace shelltest {

struct StartedProgram {
    // `world` names the scratch folder.
    explicit StartedProgram(const std::string& world) : Environment(world), App(Arguments()) {
        docviewtest::EnsureQtApp();
        App.InitInstance();
        MSG timer;
        timer.message = WM_TIMER;
        timer.wParam = App.SplashTimer;
        App.ProcessAppMsg(timer);
    }

    ProgramEnvironment Environment;
    CALYRAApp App;
};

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
