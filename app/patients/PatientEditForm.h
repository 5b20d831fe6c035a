#pragma once

// TPatientEditForm: the modal form in which one patient row is created or
// changed: names, date of birth, gender, patient ID, the user-defined
// text, the inactive flag and notes, with the patient's picture shown
// read-only. The form checks the required fields, filters keystrokes,
// turns month names typed into the date box into numbers, warns about a
// second patient with the same name, gender and birth date and refuses a
// patient ID that another patient has. After OK the caller reads
// SavedPatientNumber.
//
// Like the patient list, the form has a database connection of its own.

#include "app/shell/ShellForm.h"
#include "database/PatientRecord.h"
#include "platform/ibo/IB_Connection.h"
#include "platform/ibo/IB_SqlLog.h"
#include "platform/ibo/IB_Query.h"

#include <QImage>

#include <memory>
#include <string>

class QCheckBox;
class QLineEdit;
class QObject;
class QPlainTextEdit;

class TPatientEditForm : public TShellForm {
public:
    // An empty patient number adds a patient.
    TPatientEditForm(HWND parent, const std::string& patientNumber, const std::string& server,
                     const std::string& databasePath, const std::string& userName,
                     const std::string& password, bool remote, bool log);
    // Adds a patient whose row starts from `record`.
    TPatientEditForm(HWND parent, PatientRecord* record, const std::string& server,
                     const std::string& databasePath, const std::string& userName,
                     const std::string& password, bool remote, bool log);
    ~TPatientEditForm() override;

    // Handlers.
    // Fills the boxes when the form first shows (ShowModal runs it).
    void PatientDataSourceGainFocus();
    void OKButtonClick();
    void CancelButtonClick();
    void FormKeyDown(UINT key);
    // Leaving the date box: month names become numbers; a text that is no
    // date shows "Enter a valid date.".
    void Edit_DOBExit();
    // Leaving a name or gender box clears the prompt.
    void ClearPrompt();
    // The keystroke filters: true when the key was taken (possibly changed).
    bool FilterKey(QLineEdit* box, char key);

    // The checks of OK; false shows the message, beeps and focuses the box.
    bool CheckPatientFields();
    bool IsBirthDateValid() const;
    // The duplicate checks before the row is written; false stops the save.
    bool PatientQueryBeforePost();

    // Fills the boxes, then runs the form modally.
    int ShowModal();

    std::string Server;
    std::string DatabasePath;
    std::string UserName;
    std::string Password;
    bool RemoteDatabase = false;
    bool LogEnabled = false;
    std::string PatientNumber;
    PatientRecord* PrefillRecord = nullptr;
    bool AddMode = false;
    bool ChecksPassed = false;
    bool Connecting = false;
    std::string SavedPatientNumber;
    QImage Picture;

    // The SQL log when the caller asked for one; it outlives the connection
    // that writes to it and is written when the form goes.
    std::unique_ptr<IBO::TIB_SqlLog> SqlLog;
    IBO::TIB_Connection PatientDBConnection;
    std::unique_ptr<IBO::TIB_Query> PatientQuery;
    std::unique_ptr<IBO::TIB_Query> ImageQuery;

    QLineEdit* Edit_fname = nullptr;
    QLineEdit* Edit_init = nullptr;
    QLineEdit* Edit_lname = nullptr;
    QLineEdit* Edit_DOB = nullptr;
    QLineEdit* Edit_gender = nullptr;
    QLineEdit* Edit_id = nullptr;
    QLineEdit* Edit_userdefined = nullptr;
    QCheckBox* InactiveCheckbox = nullptr;
    QPlainTextEdit* Edit_Notes = nullptr;
    QLabel* UserDefinedLabel = nullptr;
    QLabel* ImageBox = nullptr;
    QLabel* PromptText = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;

    static const char* const DuplicatePatientQuestion;
    static const char* const DuplicateIdMessage;
    static const char* const ControlCharacterMessage;
    static const char* const OutsideCp1252Message;

private:
    void Build(HWND parent);
    void PatientDBConnectionBeforeConnect();
    void LoadUserDefinedLabel();
    void LoadPicture();
    void ShowPicture();
    // Copies the boxes into the row being edited.
    void StoreBoxes();
    bool Fail(const char* message, QWidget* focus);
    // The refusal of text the row cannot keep shows in the prompt, as the
    // form's other failures do.
    void SayTextIsRefused(QWidget& box) override;

    std::unique_ptr<QObject> filter_;
    bool shown_ = false;
};
