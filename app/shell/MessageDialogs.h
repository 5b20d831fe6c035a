#pragma once

// TMessageDialog: the program's wait box, one line of text centred over
// the main window. Long operations create it modeless, change its text as
// they go and destroy it at the end.
//
// TEGNCalibrationDlg: the modal prompt of the jaw-tracker calibration. OK
// closes it and then sends the parent window message 0x8009 (zero the jaw
// tracker); Cancel closes it without.

#include "platform/owl/Controls.h"
#include "platform/owl/Dialog.h"

#include <memory>
#include <string>

class TMessageDialog : public OWL::TDialog {
public:
    static constexpr int kDialogId = 1300;
    static constexpr int kMessageId = 1301;

    TMessageDialog(OWL::TWindow* parent, const char* text, OWL::TResId resId = kDialogId,
                   OWL::TModule* module = nullptr);

    // A wait box showing `text` over `parent`, already created; null when
    // there is no parent window to show it over.
    static std::unique_ptr<TMessageDialog> ShowOver(OWL::TWindow* parent, const std::string& text,
                                                    OWL::TModule* module);

    // Shows `text` from the next paint on; the constructor's text stays
    // what SetupWindow shows.
    void SetText(const char* text);
    const std::string& GetText() const { return Text; }

    OWL::TStatic* Message;

    static void AddDialogResource(win::ResourceModule& resources);

protected:
    void SetupWindow() override;

private:
    std::string Text;
};

constexpr UINT WM_ZERO_JAW_TRACKER = 0x8009;

class TEGNCalibrationDlg : public OWL::TDialog {
public:
    static constexpr int kDialogId = 2200;
    static constexpr int kInstructionId = 2201;
    static constexpr UINT kTeethTogetherString = 1039;
    static constexpr UINT kTeethAtRestString = 1040;

    TEGNCalibrationDlg(OWL::TWindow* parent, bool teethTogether, OWL::TModule* module = nullptr,
                       OWL::TResId resId = kDialogId);

    static const OWL::TResponseTable<TEGNCalibrationDlg> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    void CmOk() override;
    const std::string& GetText() const { return Text; }

    OWL::TStatic* Instruction;
    OWL::TButton* OkButton;
    OWL::TButton* CancelButton;

    static void AddDialogResource(win::ResourceModule& resources);

protected:
    void SetupWindow() override;

private:
    std::string Text;
};
