#pragma once

// Controls: TControl and the standard controls the system places on its
// windows and dialogs. Each wraps a Qt control; its parent receives the
// Windows notifications (WM_COMMAND with BN_CLICKED, EN_CHANGE).
//
// A control made with the (parent, resource id) constructor wraps a
// control of the parent dialog's template: it takes the template's
// position, size, text and style when the dialog creates its controls.
//
// Owner-drawn buttons (BS_OWNERDRAW) paint into a back buffer: on every
// repaint the control's DrawItem gets a DRAWITEMSTRUCT whose action says
// what changed (ODA_DRAWENTIRE, ODA_SELECT on press and release, ODA_FOCUS
// on focus changes) and whose state has ODS_SELECTED while pressed and
// ODS_FOCUS while focused.

#include "platform/owl/Window.h"
#include "shared/Export.h"

namespace OWL {

class CLY_EXPORT TControl : public TWindow {
public:
    TControl(TWindow* parent, int id, const char* title, int x, int y, int w, int h,
             TModule* module = nullptr);
    TControl(TWindow* parent, int resourceId, TModule* module = nullptr);

    static const TResponseTable<TControl> ResponseTable;
    const TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    // Owner-draw callbacks.
    virtual int CompareItem(COMPAREITEMSTRUCT& compareInfo);
    virtual void DeleteItem(DELETEITEMSTRUCT& deleteInfo);
    virtual void MeasureItem(MEASUREITEMSTRUCT& measureInfo);
    // Calls the ODA handler the action names.
    virtual void DrawItem(DRAWITEMSTRUCT& drawInfo);
    virtual void ODADrawEntire(DRAWITEMSTRUCT& drawInfo);
    virtual void ODAFocus(DRAWITEMSTRUCT& drawInfo);
    virtual void ODASelect(DRAWITEMSTRUCT& drawInfo);

    // Made from a dialog template rather than by the constructor's arguments.
    bool IsFromResource() const { return FromResource; }

protected:
    QWidget* CreateWidget(QWidget* parentWidget) override;
    bool UsesBackBuffer() const override;
    void ShowCaption() override;
    // Sends the parent WM_COMMAND with this control's id and `code`.
    void NotifyParent(UINT code);

private:
    bool FromResource;
};

class CLY_EXPORT TButton : public TControl {
public:
    TButton(TWindow* parent, int id, const char* text, int x, int y, int w, int h,
            bool isDefault = false, TModule* module = nullptr);
    TButton(TWindow* parent, int resourceId, TModule* module = nullptr);

    const char* GetClassName() override { return "BUTTON"; }
    // Presses the button as a click would (BN_CLICKED to the parent).
    void Click();
};

class CLY_EXPORT TEdit : public TControl {
public:
    // `textLimit` counts the terminating zero (0: no limit).
    TEdit(TWindow* parent, int id, const char* text, int x, int y, int w, int h,
          UINT textLimit = 0, bool multiline = false, TModule* module = nullptr);
    TEdit(TWindow* parent, int resourceId, UINT textLimit = 0, TModule* module = nullptr);

    const char* GetClassName() override { return "EDIT"; }

    int GetTextLen() const;
    // Copies the text (code page 1252) into `buffer`; returns its length.
    int GetText(char* buffer, int size) const;
    std::string GetText() const;
    void SetText(const char* text);
    void LimitText(UINT textLimit);
    UINT GetTextLimit() const { return TextLimit; }
    bool IsMultiLine() const;
    // Whether the user changed the text since it was last set (EM_GETMODIFY).
    bool IsModified() const;

    // Transfers TextLimit bytes: the text and its terminating zero.
    UINT Transfer(void* buffer, TTransferDirection direction) override;

protected:
    void SetupWindow() override;

private:
    UINT TextLimit;
};

class CLY_EXPORT TStatic : public TControl {
public:
    TStatic(TWindow* parent, int id, const char* title, int x, int y, int w, int h,
            UINT textLimit = 0, TModule* module = nullptr);
    TStatic(TWindow* parent, int resourceId, UINT textLimit = 0, TModule* module = nullptr);

    const char* GetClassName() override { return "STATIC"; }
    std::string GetText() const;
    void SetText(const char* text);

private:
    UINT TextLimit;
};

} // namespace OWL
