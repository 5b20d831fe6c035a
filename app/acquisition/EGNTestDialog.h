#pragma once

// EGNTestDialog: "Tarvik Loopback Test". With the loopback plug in the jaw
// tracker, Test runs the interface's test of each of the three sensor axes,
// naming the axis under test, and shows "PASS" or "FAIL". The dialog does
// not close while a test runs. Help shows topic 135 of the program's help.

#include "platform/owl/Controls.h"
#include "platform/owl/Dialog.h"

#include <string>

class HardwareInterface;

class EGNTestDialog : public OWL::TDialog {
public:
    static constexpr int kDialogId = 1760;
    static constexpr int kTestButton = 1761;
    static constexpr int kStatusId = 1762;
    static constexpr int kResultId = 1763;
    static constexpr int kInstructionId = 109;
    static constexpr int kHelpButton = 9;
    static constexpr int kHelpContext = 135;

    EGNTestDialog(OWL::TWindow* parent, HardwareInterface* hardware, OWL::TResId resId = kDialogId,
                  OWL::TModule* module = nullptr);

    static const OWL::TResponseTable<EGNTestDialog> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    // Command 1761: tests the three axes.
    void CmTest();
    // Command 9 and WM_HELP.
    void CmHelp();
    LRESULT EvHelp(WPARAM, LPARAM);
    bool CanClose() override;

    bool IsTesting() const { return Testing; }

    // The program's help file (topic kHelpContext).
    std::string HelpFile;

    OWL::TButton* TestButton;
    OWL::TButton* OkButton;
    OWL::TStatic* Status;
    OWL::TStatic* Result;

    static void AddDialogResource(win::ResourceModule& resources);

protected:
    void SetupWindow() override;

private:
    std::string ProgramString(UINT id) const;

    HardwareInterface* Hardware;
    bool Testing = false;
};
