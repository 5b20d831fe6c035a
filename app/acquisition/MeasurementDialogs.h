#pragma once

// The measurements asked before a recording: the patient's maximum opening
// (TMaxOpenDialog, before a joint-vibration recording), the quick-scan
// measurements (TQuickScanForm, before a quick scan). The bolus and
// chewing side asked before a mastication recording are the mastication
// library's TChewInfoDialog.

#include "app/shell/ShellForm.h"
#include "platform/owl/Dialog.h"
#include "views/mastication/MasticationDialogs.h"

#include <cstdint>
#include <string>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace OWL {
class TEdit;
class TRadioButton;
} // namespace OWL

namespace win {
class ResourceModule;
}

// ---------------------------------------------------------------------------
// "Maximum Opening": the distance in millimetres, 1 to 80, as text.

struct TMaxOpenBuffer {
    char Text[3] = {};
};

class TMaxOpenDialog : public OWL::TDialog {
public:
    static constexpr int kDialogId = 1500;
    static constexpr int kEditId = 1501;
    // Controls on which Enter closes the dialog as OK does.
    static constexpr int kOkLikeIds[2] = {1511, 1512};
    static constexpr int kMinimum = 1;
    static constexpr int kMaximum = 80;

    TMaxOpenDialog(OWL::TWindow* parent, OWL::TResId resId, TMaxOpenBuffer* buffer,
                   OWL::TModule* module = nullptr);

    static const OWL::TResponseTable<TMaxOpenDialog> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    // OK with the focus on another control moves the focus on instead of
    // closing the dialog.
    void CmOk() override;
    // Closing with OK only with a number from 1 to 80.
    bool CanClose() override;

    OWL::TEdit* Edit() const { return DistanceEdit; }

    static void AddDialogResource(win::ResourceModule& resources);

private:
    OWL::TEdit* DistanceEdit;
    TMaxOpenBuffer* Buffer;
};

// The number a maximum-opening text holds, 0 when it holds none.
int MaxOpenFromText(const char* text);

// ---------------------------------------------------------------------------
// "Quick Scan Measurements". Numbers below 0 are "not given".

class TQuickScanForm : public TShellForm {
public:
    explicit TQuickScanForm(HWND owner);

    // The measurements, in and out.
    int MaxOpening = 0;
    int LateralDeflection = 0;
    int DeflectionSide = -1;      // 0 right, 1 left
    int LeftExcursion = -1;
    int RightExcursion = -1;
    int Protrusion = -1;
    int ProtrusionDirection = -1; // 0 right, 1 straight, 2 left

    // Puts the fields into the controls.
    void FormShow();
    // Checks the entries; on the first failure its text goes into Error,
    // the form beeps and stays open. Otherwise the fields are taken and the
    // form closes with OK.
    void OKButtonClick();
    // The deflection's and the protrusion's group shows while its edit
    // holds a number of 1 or more.
    void DeflectionEditChange();
    void ProtrusionEditChange();
    // A key or paste an edit did not take: the form says so in Error and
    // beeps.
    void KeyRefused();

    QLineEdit* MaxOpenEdit = nullptr;
    QLineEdit* DeflectionEdit = nullptr;
    QGroupBox* DeflectionGroup = nullptr;
    QLineEdit* LeftExcursionEdit = nullptr;
    QLineEdit* RightExcursionEdit = nullptr;
    QLineEdit* ProtrusionEdit = nullptr;
    QGroupBox* ProtrusionGroup = nullptr;
    QLabel* Error = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;

    // The groups' selected items (-1: none).
    int DeflectionIndex() const;
    void SetDeflectionIndex(int index);
    int ProtrusionIndex() const;
    void SetProtrusionIndex(int index);
    std::string ErrorText() const;

private:
    QButtonGroup* DeflectionButtons = nullptr;
    QButtonGroup* ProtrusionButtons = nullptr;
};
