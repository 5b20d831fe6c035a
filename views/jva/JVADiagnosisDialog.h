#pragma once

// TJVADiagnosisDialog ("Doctor's Diagnosis"): a dialog that is a view of a
// joint-vibration summary. The doctor picks one classification per joint
// from a fixed list of disk/condyle conditions; with the quality-control
// function on, the dialog checks each pick against the joint's averaged
// measurements and lists what does not fit ("Check the following:"). The
// picks live only while the dialog is open. Printed, the dialog draws the
// blank classification form (conditions with a left and a right column).

#include "platform/owl/Dialog.h"
#include "platform/owl/DocView.h"
#include "shared/Export.h"

#include <cstdint>
#include <string>

class TJVASummaryDocument;

namespace OWL {
class TCheckBox;
class TRadioButton;
class TStatic;
} // namespace OWL

// The dialog's transfer buffer: the 12 left classification buttons, the 12
// right ones, then the quality-control check box.
struct TJVADiagnosisTransfer {
    std::uint16_t Left[12] = {};
    std::uint16_t Right[12] = {};
    std::uint16_t QualityControl = 0;
};

class CLY_EXPORT TJVADiagnosisDialog : public OWL::TDialog, public OWL::TView {
public:
    TJVADiagnosisDialog(TJVASummaryDocument& document, OWL::TWindow* parent = nullptr);
    ~TJVADiagnosisDialog() override;

    static const OWL::TResponseTable<TJVADiagnosisDialog> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    // "Doctor's Diagnosis".
    static const char* StaticName();
    const char* GetViewName() override;
    OWL::TWindow* GetWindow() override { return this; }
    bool SetDocTitle(const char*, int) override { return false; }

    // Draws the printed form (the dialog paints as a dialog on screen).
    void Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) override;

    // The classification code of a button (the left and right buttons of
    // one row share it); 14 ("Unclassified") for any other id.
    static int ClassificationCode(int button);
    // The quality-control advice for a classification code from a joint's
    // averaged values (nine, indexed as the summary's) and the maximum
    // opening: the items that do not fit the code, joined by ", ". Empty
    // when everything fits or the code has no checks. The high-integral
    // item names the summary's cut-off frequency `cutoffHz`.
    static std::string Advice(int code, const double* values, double maximumOpening,
                              int cutoffHz);

    void ClassifyLeft(int button);
    void ClassifyRight(int button);
    void CmQualityControl();
    void CmHelp();
    // The advice for the side's last pick, from the summary's averages.
    std::string CheckLeft(int button);
    std::string CheckRight(int button);

    bool VnDataChanged(LPARAM);
    bool VnIsWindow(LPARAM hwnd);
    bool VnViewClosed(LPARAM);

    int GetLeftCode() const { return LeftCode; }
    int GetRightCode() const { return RightCode; }
    const std::string& GetLeftText() const { return LeftText; }
    const std::string& GetRightText() const { return RightText; }
    const TJVADiagnosisTransfer& GetTransfer() const { return Transfer; }

protected:
    void SetupWindow() override;

private:
    // One side's click: reads the controls, rebuilds the side's text and
    // shows it when the quality-control function is on.
    void Classify(int side, int button);
    std::string Check(int side, int button);
    void ShowTexts();
    bool QualityControlOn() const { return Transfer.QualityControl == BST_CHECKED; }

    TJVASummaryDocument* Document;
    TJVADiagnosisTransfer Transfer;
    int LeftCode = 14;
    int RightCode = 14;
    std::string LeftText;
    std::string RightText;
    OWL::TStatic* LeftMessage;
    OWL::TStatic* RightMessage;
};
