/*
 * Gives a patient-form test its own database and registry scope, writes patient rows straight into
 * that database, and grabs shell forms as images. The registry scope is made before the database
 * fixture is set up and dropped only after that fixture is torn down. Driver swaps in the test's
 * answer to shell forms and puts the replaced one back when it ends.
 */
#include "tests/app/patients/PatientFormsSupport.h"

#include "tests/docview/core/TestRecordings.h"

#include <QApplication>
#include <QDialog>

#include <cstdio>
#include <cstdlib>

namespace patientstest {

void PatientFormsTest::SetUp() {
    docviewtest::EnsureQtApp();
    registry = std::make_unique<RegistryScope>();
    DatabaseTest::SetUp();
}

void PatientFormsTest::TearDown() {
    DatabaseTest::TearDown();
    registry.reset();
}

int PatientFormsTest::AddRow(int patnum, const std::string& first, const std::string& last,
                             const std::string& birth, const std::string& gender,
                             const std::string& patientId, int inactive) {
    IBPP::Database db = database->GetDatabase();
    IBPP::Transaction tr = IBPP::TransactionFactory(db);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(
        db, tr,
        "insert into PATIENT (PATNUM, BIRTHDATE, FNAME, GENDER, LNAME, PATIENTID, PATINACTIVE) "
        "values (?, ?, ?, ?, ?, ?, ?)");
    st->Set(1, static_cast<int32_t>(patnum));
    int year = 0, month = 0, day = 0;
    std::sscanf(birth.c_str(), "%d-%d-%d", &year, &month, &day);
    st->Set(2, IBPP::Date(year, month, day));
    st->Set(3, first);
    st->Set(4, gender);
    st->Set(5, last);
    // An empty id is stored as null, not as an empty text, so a row added with the default
    // argument has no PATIENTID at all.
    if (patientId.empty()) {
        st->SetNull(6);
    } else {
        st->Set(6, patientId);
    }
    st->Set(7, static_cast<int16_t>(inactive));
    st->Execute();
    tr->Commit();
    // Numbers given here are taken from the generator, as the program's
    // own rows are.
    if (QueryInt("select gen_id(PATNUM_GEN, 0) from RDB$DATABASE") < patnum) {
        // A step of 0 reads the generator without moving it. At 3, adding patient 7 raises it,
        // while adding patient 2 leaves it alone, so it is not set back.
        Execute("ALTER SEQUENCE PATNUM_GEN RESTART WITH " + std::to_string(patnum));
    }
    return patnum;
}

PatientFormsTest::Driver::Driver(std::function<void(TShellForm&)> answer)
    : previous(SetShellFormDriver(std::move(answer))) {}

PatientFormsTest::Driver::~Driver() {
    SetShellFormDriver(previous);
}

QImage Picture(TShellForm& form, const std::string& name) {
    QDialog* dialog = form.GetDialog();
    dialog->show();
    QApplication::processEvents();
    const QImage image = dialog->grab().toImage().convertToFormat(QImage::Format_RGB32);
    image.save(QString::fromStdString((PatientsOutputFolder() / (name + ".png")).string()));
    return image;
}

} // namespace patientstest
