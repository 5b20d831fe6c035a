#pragma once

// Frame windows: TFrameWindow (a top-level window around a client window,
// a QMainWindow), the MDI frame TMDIFrame with its client TMDIClient (a
// QMdiArea) and the MDI child TMDIChild (a QMdiSubWindow around its client
// window, normally a view).
//
// Commands from menus and accelerators reach a frame and are routed from
// its command target (the focused window inside it, else its client; in an
// MDI frame the active child's) up through the parents, then to the
// application and its document manager.

#include "platform/owl/Menu.h"
#include "platform/owl/Window.h"
#include "shared/Export.h"

#include <memory>
#include <vector>

namespace OWL {

class TMDIChild;

// The MDI client's own commands: the Window menu's arrangements and the
// close-all-views button.
constexpr UINT CM_CASCADECHILDREN = 24361;
constexpr UINT CM_TILECHILDREN = 24362;
constexpr UINT CM_TILECHILDRENHORIZ = 24363;
constexpr UINT CM_CLOSECHILDREN = 24365;

class CLY_EXPORT TFrameWindow : public TWindow {
public:
    TFrameWindow(TWindow* parent, const char* title = nullptr, TWindow* clientWnd = nullptr,
                 bool shrinkToClient = false, TModule* module = nullptr);
    ~TFrameWindow() override;

    static const TResponseTable<TFrameWindow> ResponseTable;
    const TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    TWindow* GetClientWindow() const { return ClientWnd; }
    // Sets the client window; returns the previous one (not deleted).
    TWindow* SetClientWindow(TWindow* clientWnd);

    TWindow* GetCommandTarget() override;
    LRESULT EvCommand(UINT id, HWND hWndCtl, UINT notifyCode) override;
    void RouteCommandEnable(HWND initialTarget, TCommandEnabler& enabler) override;
    // The caption becomes the document title (with ":index" when index > 0).
    virtual bool SetDocTitle(const char* docName, int index);

    // The frame's own menu and a view's menu merged into it.
    bool AssignMenu(TResId menuResId);
    void SetMenuDescr(const TMenuDescr& menuDescr);
    const TMenuDescr* GetMenuDescr() const { return MenuDescr.get(); }
    virtual bool MergeMenu(const TMenuDescr& childMenuDescr);
    virtual bool RestoreMenu();
    // Activates the frame and opens the menu-bar menu whose mnemonic is
    // `letter` (case-insensitive), as Alt+letter in the frame does; false
    // when no menu has it.
    bool OpenMenuByMnemonic(char letter);

protected:
    void SetupWindow() override;
    QWidget* CreateWidget(QWidget* parentWidget) override;
    bool UsesBackBuffer() const override { return ClientWnd == nullptr; }
    QWidget* GetClientAreaWidget() const override;
    QWidget* GetChildParentWidget() const override;
    void ChildWidgetCreated(TWindow* child) override;
    void ChildRemoved(TWindow* child) override;
    void RebuildMenuBar(const TMenuDescr* merged);
    // Shows the system menu (GetSystemMenu) from the menu bar.
    void InstallSystemMenuButton();

private:
    TWindow* ClientWnd;
    bool ShrinkToClient;
    std::unique_ptr<TMenuDescr> MenuDescr;
};

class CLY_EXPORT TMDIClient : public TWindow {
public:
    explicit TMDIClient(TModule* module = nullptr);

    static const TResponseTable<TMDIClient> ResponseTable;
    const TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    const char* GetClassName() override { return "MDICLIENT"; }
    // The active child frame, or null.
    TMDIChild* GetActiveMDIChild() const;
    std::vector<TMDIChild*> GetMDIChildren() const;
    // Activates a child (also what WM_MDIACTIVATE with the child's handle does).
    void ActivateChild(TMDIChild* child);
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // A command (not a control's notification) that the client's own table
    // does not take goes on to the application, as one sent to the client
    // by a dialog it owns.
    LRESULT EvCommand(UINT id, HWND hWndCtl, UINT notifyCode) override;
    // The children that are not minimized overlap from the top-left corner,
    // each one a caption's height lower and further right, all of one size
    // that leaves the last one ending at the client's bottom-right corner
    // (but at least half the client's size). Minimized children stay icons.
    void CascadeChildren();
    // Children in a grid; the row of minimized children's icons at the
    // bottom stays uncovered.
    void TileChildren();
    // Children one above the other, each the client's full width.
    void TileChildrenHorizontally();
    // Brings a child back to its normal size when it is minimized and
    // activates it: what choosing it in the Window menu does.
    void RestoreAndActivate(TMDIChild* child);
    // Closes `children` (all of them by default) when every one of them can
    // close; otherwise closes none and answers false.
    bool CloseChildren();
    bool CloseChildren(const std::vector<TMDIChild*>& children);

    void CmCascadeChildren() { CascadeChildren(); }
    void CmTileChildren() { TileChildren(); }
    void CmTileChildrenHoriz() { TileChildrenHorizontally(); }
    void CmCloseChildren() { CloseChildren(); }
    // The arrangements and the close-all need at least one child.
    void CmChildActionEnable(TCommandEnabler& enabler);

protected:
    QWidget* CreateWidget(QWidget* parentWidget) override;
    bool UsesBackBuffer() const override { return false; }
    QWidget* GetClientAreaWidget() const override;
    QWidget* GetChildParentWidget() const override;
    void ChildWidgetCreated(TWindow* child) override;
};

class CLY_EXPORT TMDIFrame : public TFrameWindow {
public:
    // An MDI frame with `client` (made when null) and menu resource `menuResId`.
    TMDIFrame(const char* title, TResId menuResId, TMDIClient* client = nullptr,
              TModule* module = nullptr);

    TMDIClient* GetClientWindow() const;
    TWindow* GetCommandTarget() override;
};

class CLY_EXPORT TMDIChild : public TFrameWindow {
public:
    TMDIChild(TMDIClient& parent, const char* title = nullptr, TWindow* clientWnd = nullptr,
              bool shrinkToClient = false, TModule* module = nullptr);
    ~TMDIChild() override;

    static const TResponseTable<TMDIChild> ResponseTable;
    const TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    void EvClose() override;

protected:
    QWidget* CreateWidget(QWidget* parentWidget) override;
    QWidget* GetClientAreaWidget() const override;
    QWidget* GetChildParentWidget() const override;
    void ChildWidgetCreated(TWindow* child) override;
    // A child frame whose client window (its view) is deleted closes.
    void ChildRemoved(TWindow* child) override;
    void Activate() override;
    bool UsesBackBuffer() const override;
};

} // namespace OWL
