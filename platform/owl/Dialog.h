#pragma once

// TDialog: a dialog built from a dialog template of its module
// (Resources.h). Control positions are given in dialog units of the
// template's font and converted to pixels as Windows does (a horizontal
// unit is a quarter of the font's average character width, a vertical
// unit an eighth of its height). Controls the dialog object already holds
// for a template id (made with their resource-id constructor) are used for
// those ids; the other template controls are made plainly.
//
// Execute() runs the dialog modally and returns the id it ended with
// (IDOK, IDCANCEL, ...). A process-wide dialog driver can take the place
// of the user, as the message box recorder does: with one installed,
// Execute() sets the dialog up, hands it to the driver and returns what
// the driver ended it with (IDCANCEL when the driver did not end it),
// without a modal loop.
//
// A dialog created modeless (Create) with DS_SYSMODAL in its style takes
// the program's input while it is shown, like a modal one, while its
// creator runs the loop that waits behind it; it counts as a modal window
// for whoever closes the modal windows.

#include "platform/owl/Window.h"
#include "platform/win/MessageBox.h"
#include "shared/Export.h"

#include <functional>

namespace OWL {

class CLY_EXPORT TDialog : public TWindow {
public:
    TDialog(TWindow* parent, TResId resId, TModule* module = nullptr);
    ~TDialog() override;

    static const TResponseTable<TDialog> ResponseTable;
    const TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    const char* GetClassName() override { return "#32770"; }

    virtual int Execute();
    bool Create() override;
    // Ends the dialog with `returnValue` (after CanClose and, for IDOK,
    // the transfer of the controls' data to the buffer).
    void CloseWindow(int returnValue = IDCANCEL) override;
    void Destroy(int returnValue = IDCANCEL) override;
    bool IsModal() const { return Modal; }
    // The value the dialog ended with (0 while it runs).
    int GetReturnValue() const { return ReturnValue; }

    virtual void CmOk();
    virtual void CmCancel();
    virtual bool EvInitDialog(HWND focus);
    // The dialog procedure: answers the messages a dialog handles before
    // its window does (WM_INITDIALOG) and returns whether it handled one.
    // Other windows may hand their messages to it first.
    virtual bool DialogFunction(UINT msg, WPARAM wParam, LPARAM lParam);

    TResId GetResId() const { return ResId; }
    // Dialog units of the template's font to pixels.
    TRect MapDialogRect(const TRect& dialogUnits) const;
    HWND GetDlgItem(int id) const;
    TWindow* GetDlgItemWindow(int id) const;
    int GetDlgItemText(int id, char* buffer, int size) const;
    void SetDlgItemText(int id, const char* text);

protected:
    void SetupWindow() override;
    QWidget* CreateWidget(QWidget* parentWidget) override;
    bool UsesBackBuffer() const override { return false; }

private:
    void CreateTemplateControls();

    TResId ResId;
    // How far right the template's controls lie of their places: half of
    // what a dialog of its own was widened by to show its whole caption.
    int ControlShift = 0;
    bool Modal = false;
    int ReturnValue = 0;
};

using TDialogDriver = std::function<void(TDialog& dialog)>;
// Installs the process-wide dialog driver and returns the previous one.
CLY_EXPORT TDialogDriver SetDialogDriver(TDialogDriver driver);

} // namespace OWL
