#pragma once

// TPatientSelectForm: the patient list. A modal form in which the user
// finds a patient in a data-aware grid (typing searches the column of the
// current ordering; a click on a heading changes the ordering), chooses
// one (or several, in multi-select mode) and closes it with OK. From here
// patients are added, edited and deleted, and the user-defined column is
// renamed. The column layout, the user-defined label and the Show All
// choice persist per user in the registry.
//
// The form has a database connection of its own, made from the login data
// its caller passes.

#include "app/shell/ShellForm.h"
#include "database/PatientRecord.h"
#include "app/patients/DatabaseLogin.h"
#include "platform/ibo/IB_Connection.h"
#include "platform/ibo/IB_SqlLog.h"
#include "platform/ibo/IB_Grid.h"
#include "platform/ibo/IB_Query.h"

#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QObject;
class TPatientEditForm;

class TPatientSelectForm : public TShellForm {
public:
    // Connects and opens the list; a database failure is shown ("Database
    // Error") and the form is still made, with empty grids.
    TPatientSelectForm(HWND parent, const std::string& server, const std::string& databasePath,
                       const std::string& userName, const std::string& password, bool remote,
                       bool multiSelect, PatientRecord* patient, int ordering);
    // Saves the column layout and the Show All state.
    ~TPatientSelectForm() override;

    // Handlers.
    void FormClose();
    // Only Esc matters: two presses within a second close with Cancel.
    // `tick` is the time of the press in milliseconds.
    void FormKeyDown(UINT key);
    void FormKeyDown(UINT key, unsigned tick);
    void PatientGridCellDblClick();
    // A right click on any heading renames the user-defined column.
    void PatientGridTitleClick(int column, bool rightButton);
    void OkButtonClick();
    void CancelButtonClick();
    void NewButtonClick();
    void EditButtonClick();
    void DeleteButtonClick();
    // Chooses the patient's picture among their stored images.
    void ImagesButtonClick();
    // Prints the list in the grid's ordering, inactive patients with Show All.
    void PrintButtonClick();
    void ShowAllCheckboxClick();

    void GetSelection();
    // The login the form was given, for the forms it opens.
    calyra::TDatabaseLogin Login() const;
    void LoadColumnLayout();
    void SaveColumnLayout();

    // The login data and the caller's choices.
    std::string Server;
    std::string DatabasePath;
    std::string UserName;
    std::string Password;
    bool RemoteDatabase = false;
    bool LogEnabled = false;
    unsigned LastEscapeTick = 0;
    PatientRecord* Patient = nullptr;
    std::vector<std::string> SelectedPatients;
    std::string UserColumnLabel;
    int OrderingChosen = 0;

    // The SQL log while the "log" switch is on; it outlives the connection
    // that writes to it and is written when the form goes.
    std::unique_ptr<IBO::TIB_SqlLog> SqlLog;
    IBO::TIB_Connection PatientsDBConnection;
    std::unique_ptr<IBO::TIB_Query> PatientQuery;
    std::unique_ptr<IBO::TIB_Query> PatientInfoQuery;
    std::unique_ptr<IBO::TIB_Query> AnalysisQuery;
    std::unique_ptr<IBO::TIB_Query> NotesQuery;
    std::unique_ptr<IBO::TIB_Query> ImageQuery;

    IBO::TIB_Grid* PatientGrid = nullptr;
    IBO::TIB_Grid* PatientInfo_Grid = nullptr;
    IBO::TIB_Grid* Analysis_Grid = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* NewButton = nullptr;
    QPushButton* EditButton = nullptr;
    QPushButton* DeleteButton = nullptr;
    QPushButton* ImagesButton = nullptr;
    QPushButton* PrintButton = nullptr;
    QCheckBox* ShowAllCheckbox = nullptr;

    static const char* const DeletePrompt;

private:
    void BuildPatientQuery();
    void BuildDetailQueries();
    void BuildControls(bool multiSelect);
    void PatientsDBConnectionBeforeConnect();
    void PatientsDBConnectionAfterConnect();
    // Runs the edit form for `patientNumber` (empty: a new patient) and
    // shows the row it saved.
    void RunEditForm(const std::string& patientNumber, bool refreshNotes);
    void SetUserColumnHeading();

    std::unique_ptr<QObject> keyFilter_;
};
