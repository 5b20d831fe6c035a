#pragma once

// TConfirmImportForm: "Confirm Patient Copy". When a patient imported from
// another database resembles one already here, the form shows the imported
// patient (editable) above the existing one (read-only) with the caller's
// reason in red, and ends with Copy (IDYES: copy the imported data to the
// existing patient), Insert (IDRETRY: insert the imported patient as
// edited; the edits are written back into its record) or Skip (IDCANCEL).

#include "app/shell/ShellForm.h"
#include "database/PatientRecord.h"

#include <memory>
#include <string>

class QDateEdit;
class QLineEdit;
class QObject;

class TConfirmImportForm : public TShellForm {
public:
    TConfirmImportForm(HWND parent, const std::string& message, PatientRecord* imported,
                       PatientRecord* existing);
    ~TConfirmImportForm() override;

    void CopyButtonClick();
    void AddButtonClick();
    void SkipButtonClick();
    // The keystroke filters of the editable boxes; true when the key was taken.
    bool FilterKey(QLineEdit* box, char key);

    PatientRecord* ImportedPatient = nullptr;
    PatientRecord* ExistingPatient = nullptr;

    QLabel* Message = nullptr;
    QLineEdit* SFName = nullptr;
    QLineEdit* SInit = nullptr;
    QLineEdit* SLName = nullptr;
    QDateEdit* SDOB = nullptr;
    QLineEdit* SGender = nullptr;
    QLineEdit* SID = nullptr;
    QLineEdit* DFName = nullptr;
    QLineEdit* DInit = nullptr;
    QLineEdit* DLName = nullptr;
    QDateEdit* DDOB = nullptr;
    QLineEdit* DGender = nullptr;
    QLineEdit* DID = nullptr;
    QPushButton* CopyButton = nullptr;
    QPushButton* AddButton = nullptr;
    QPushButton* SkipButton = nullptr;

private:
    std::unique_ptr<QObject> filter_;
};
