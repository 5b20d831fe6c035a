#pragma once

// A patient database of the test's own with empty registry hives, the
// shell-form driver that answers the patient forms, and pictures of the
// forms for the test-output folder.

#include "app/shell/ShellForm.h"
#include "tests/app/patients/PatientsTestSupport.h"
#include "tests/database/DatabaseFixture.h"

#include <QImage>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace patientstest {

class PatientFormsTest : public dbtest::DatabaseTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Adds a patient row directly; returns its number.
    int AddRow(int patnum, const std::string& first, const std::string& last,
               const std::string& birth = "1960-01-01", const std::string& gender = "F",
               const std::string& patientId = "", int inactive = 0);

    // Answers every shell form shown while it lives with `answer`.
    struct Driver {
        explicit Driver(std::function<void(TShellForm&)> answer);
        ~Driver();
        TShellFormDriver previous;
    };

    std::unique_ptr<RegistryScope> registry;
};

// The form's client area as it is drawn now, also saved as `name`.png.
QImage Picture(TShellForm& form, const std::string& name);

} // namespace patientstest
