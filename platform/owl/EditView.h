#pragma once

// TEditView: a view that is a multi-line edit control over its document's
// text, as OWL has it. The edit commands of the view's menu (undo, cut,
// copy, paste, delete, clear, find and find next) act on the edit; the
// derived view decides how the text reaches the document (it answers the
// commit notification). The edit is a plain Qt text editor that paints
// itself on the screen; Paint serves printing and pictures only.

#include "platform/owl/Controls.h"
#include "platform/owl/DocView.h"
#include "shared/Export.h"

#include <string>

namespace OWL {

// Commands of the edit view's menus.
constexpr UINT CM_EDITUNDO = 24321;
constexpr UINT CM_EDITCUT = 24322;
constexpr UINT CM_EDITCOPY = 24323;
constexpr UINT CM_EDITPASTE = 24324;
constexpr UINT CM_EDITDELETE = 24325;
constexpr UINT CM_EDITCLEAR = 24326;
constexpr UINT CM_EDITFIND = 24351;
constexpr UINT CM_EDITFINDNEXT = 24353;

class CLY_EXPORT TEditView : public TEdit, public TView {
public:
    // A multi-line edit with both scroll bars, its lines scrolling
    // sideways (remove ES_AUTOHSCROLL and WS_HSCROLL for wrapped lines).
    explicit TEditView(TDocument& doc, TWindow* parent = nullptr);
    ~TEditView() override;

    static const TResponseTable<TEditView> ResponseTable;
    const TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    static const char* StaticName() { return "Edit View"; }
    const char* GetViewName() override { return StaticName(); }
    TWindow* GetWindow() override { return this; }
    bool SetDocTitle(const char* docName, int index) override;
    // The edit's answer, and the document's when this is its last view.
    bool CanClose() override;

    bool VnIsWindow(LPARAM hwnd);
    bool VnIsDirty(LPARAM);

    void CmEditUndo();
    void CmEditCut();
    void CmEditCopy();
    void CmEditPaste();
    void CmEditDelete();
    void CmEditClear();
    // Asks for a text ("Find what:") and selects its next occurrence after
    // the selection (case ignored); "Cannot find "%s"." when there is none.
    void CmEditFind();
    // The same search again with the last text (asks when there is none).
    void CmEditFindNext();
    void CeEditUndo(TCommandEnabler& ce);
    void CeSelection(TCommandEnabler& ce);
    void CeEditPaste(TCommandEnabler& ce);
    void CeEditFindNext(TCommandEnabler& ce);

    // Searches from the end of the selection; selects and returns true when found.
    bool FindNext(const std::string& text);
    const std::string& GetSearchText() const { return SearchText; }

private:
    std::string SearchText;
};

} // namespace OWL
