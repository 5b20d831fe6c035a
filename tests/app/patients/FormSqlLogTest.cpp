// The "log" switch of the patient forms: off, no log; on, a private log in
// the user's data folder (not the current folder) without values or login.

#include "app/patients/FormSqlLog.h"
#include "app/patients/DatabaseLists.h"
#include "platform/ibo/IB_Query.h"
#include "tests/app/patients/PatientsTestSupport.h"
#include "tests/docview/core/TestRecordings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// Asks for the form log with the switch unset, at 0 and at 1, then runs one parameterised query
// over a connection that carries the log. The file is afterwards searched for what must and must
// not be in it. Registry, data folder and database are the test's own, so the user's settings and
// files stay out of it.
TEST(FormSqlLogTest, TheSwitchMakesAPrivateLogOfTheStatementsOnly) {
    docviewtest::EnsureQtApp();
    patientstest::RegistryScope registry;
    patientstest::ScratchFolder folder;
    const patientstest::EnvironmentScope data("XDG_DATA_HOME", (folder.Path() / "data").string());
    const fs::path database = folder.Path() / "log.fdb";
    fs::copy_file(patientstest::MadeDatabase(), database);

    EXPECT_EQ(calyra::OpenFormSqlLog("patsel.txt", "Patient Select"), nullptr);
    patientstest::SetInteger(HKEY_CURRENT_USER, calyra::DatabaseKey, "log", 0);
    EXPECT_EQ(calyra::OpenFormSqlLog("patsel.txt", "Patient Select"), nullptr);
    patientstest::SetInteger(HKEY_CURRENT_USER, calyra::DatabaseKey, "log", 1);

    std::string path;
    {
        // The connection gets a bare pointer to the log, so the log is declared first and
        // destroyed last. Leaving the block also ends the log before its file is read.
        std::unique_ptr<IBO::TIB_SqlLog> log =
            calyra::OpenFormSqlLog("patsel.txt", "Patient Select");
        ASSERT_NE(log, nullptr);
        path = log->Path();
        IBO::TIB_Connection connection;
        connection.DatabaseName = database.string();
        connection.Username = "SYSDBA";
        connection.Password = "s3cret-Pw";
        connection.SqlLog = log.get();
        connection.Connect();
        IBO::TIB_Query query(connection);
        query.SetSQL("select PATNUM from PATIENT where LNAME = :LNAME");
        query.SetParam("LNAME", IBO::TIB_Value::Text("MCGREGOR"));
        query.Open();
        query.Close();
        connection.Disconnect();
    }
    // Under the user's data folder (XDG_DATA_HOME), in the program's own folder.
    ASSERT_EQ(path.rfind((folder.Path() / "data").string() + "/", 0), 0u) << path;
    EXPECT_FALSE(fs::exists(fs::current_path() / "patsel.txt"));
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // A search backwards from position 0 can match only at the start, so the title must be the
    // first line.
    EXPECT_EQ(text.str().rfind("Patient Select\r\n", 0), 0u);
    // The named parameter appears as "?", which keeps the statement readable while its value,
    // "MCGREGOR", stays out.
    EXPECT_NE(text.str().find("select PATNUM from PATIENT where LNAME = ?"), std::string::npos);
    EXPECT_EQ(text.str().find("MCGREGOR"), std::string::npos);
    EXPECT_EQ(text.str().find("s3cret-Pw"), std::string::npos);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask removes the file type bits; 0600 leaves reading and writing to the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

} // namespace
