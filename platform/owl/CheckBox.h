#pragma once

// Check boxes and radio buttons. Both transfer their state as one 16-bit
// value (BST_UNCHECKED or BST_CHECKED). A click notifies the parent with
// BN_CLICKED after the state changed.
//
// Radio buttons form groups as in a dialog template: a group starts at a
// control with WS_GROUP and runs to the next one. Clicking a radio button
// checks it and unchecks the other radio buttons of its group.

#include "platform/owl/Controls.h"
#include "shared/Export.h"

namespace OWL {

class CLY_EXPORT TCheckBox : public TButton {
public:
    TCheckBox(TWindow* parent, int id, const char* title, int x, int y, int w, int h,
              TModule* module = nullptr);
    TCheckBox(TWindow* parent, int resourceId, TModule* module = nullptr);

    UINT GetCheck() const;
    void SetCheck(UINT check);
    void Check() { SetCheck(BST_CHECKED); }
    void Uncheck() { SetCheck(BST_UNCHECKED); }

    UINT Transfer(void* buffer, TTransferDirection direction) override;

protected:
    QWidget* CreateWidget(QWidget* parentWidget) override;

private:
    UINT State = BST_UNCHECKED; // kept while the control has no widget
};

class CLY_EXPORT TRadioButton : public TCheckBox {
public:
    TRadioButton(TWindow* parent, int id, const char* title, int x, int y, int w, int h,
                 TModule* module = nullptr);
    TRadioButton(TWindow* parent, int resourceId, TModule* module = nullptr);

protected:
    QWidget* CreateWidget(QWidget* parentWidget) override;

private:
    void ClickedByUser();
    void UncheckGroupMembers();
};

} // namespace OWL
