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

#include <memory>
#include <string>
#include <vector>

namespace OWL {

class TValidator;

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
    ~TEdit() override;

    const char* GetClassName() override { return "EDIT"; }

    int GetTextLen() const;
    // Copies the text (code page 1252) into `buffer`; returns its length.
    int GetText(char* buffer, int size) const;
    std::string GetText() const;
    void SetText(const char* text);
    void LimitText(UINT textLimit);
    UINT GetTextLimit() const { return TextLimit; }
    bool IsMultiLine() const;

    // Transfers TextLimit bytes: the text and its terminating zero.
    UINT Transfer(void* buffer, TTransferDirection direction) override;

    // ---- Validation. The edit owns the validator (null: none). While one is
    // set, a change of a single-line edit that the validator's IsValidInput
    // refuses does not happen.
    void SetValidator(TValidator* validator);
    TValidator* GetValidator() const { return Validator.get(); }
    // The validator's verdict on the text (true without a validator); when
    // `reportError`, a refused text is reported (the validator's Error,
    // owned by the edit's parent) and the edit takes the focus.
    bool IsValid(bool reportError = false);
    // A dialog closes only when every edit's text is valid.
    bool CanClose() override;

    // ---- The edit buffer: a copy of the text (lines end in carriage return
    // and line feed) with room for `newSize` bytes at least, and for the
    // text and its zero. Null when the edit has no window. UnlockBuffer
    // releases it, and with `updateHandle` makes its text (up to the zero)
    // the edit's text.
    char* LockBuffer(UINT newSize = 0);
    void UnlockBuffer(const char* buffer, bool updateHandle = false);

    // The modified flag (EM_GETMODIFY): set by the user's changes, cleared
    // when the program sets the text and by ClearModify.
    bool IsModified() const;
    void ClearModify();

    // Line `lineNumber` (0-based) as the edit shows it: a multi-line edit
    // that wraps counts each wrapped piece as a line (EM_GETLINE). At most
    // `size` - 1 characters are copied, with a terminating zero. False when
    // there is no such line.
    bool GetLine(char* text, int size, int lineNumber) const;

    // The selection in text positions (a line end counts two).
    void SetSelection(int startPos, int endPos);
    void GetSelection(int& startPos, int& endPos) const;

    // The editing commands.
    bool CanUndo() const;
    void Undo();
    void Cut();
    void Copy();
    void Paste();
    void DeleteSelection();
    void Clear();

protected:
    void SetupWindow() override;

private:
    void InstallValidator();

    UINT TextLimit;
    std::unique_ptr<TValidator> Validator;
    std::vector<char> Buffer;
    bool BufferLocked = false;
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
