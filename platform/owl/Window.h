#pragma once

// TWindow: a window of the system over a QWidget.
//
// The OWL life cycle holds: the C++ object is made first, Create() makes
// the widget (the window's HWND from then on), calls SetupWindow() (which
// creates the child windows) and shows it when Attr.Style has WS_VISIBLE.
// Destroy() removes the widget and keeps the object; deleting the object
// destroys the window and deletes its child window objects.
//
// Messages: SendMessage dispatches at once through WindowProc, which tries
// the response table (EventHandler.h) and then hands the standard window
// messages to the virtual Ev* handlers below, with Windows-style arguments.
// PostMessage queues the message as a Qt event; it is delivered later on
// the user-interface thread, in posting order. Qt input (mouse, keys,
// resizing, painting, timers, focus, closing) arrives as the same messages.
// A handler that calls DefaultProcessing() lets the widget's own Qt
// handling run for an input event.
//
// Painting: every window that paints owns a back buffer (a QImage, ARGB32
// premultiplied, the client size). Invalidate marks an area and queues the
// window's paint step (one at a time, so a burst of invalidations paints
// once). The step sends WM_PAINT, whose default handler (EvPaint) makes a
// TPaintDC over the buffer (erasing with the background colour when asked)
// and calls Paint(dc, erase, rect); then the widget shows the buffer. Paint
// thus runs outside Qt's paint event, and a long drawing can show its
// progress with DispatchPaintMessage. The paint event only shows the
// buffer, after running a paint still due (so grabbing the widget gives
// fresh pixels). A TClientDC draws into the same buffer at any time and
// schedules the widget's update. UpdateWindow() paints the invalid area at
// once; asked for during a paint, it paints after that paint.
//
// Commands: WM_COMMAND from a menu or accelerator (no control) goes to the
// window's table; a frame window routes it from its command target (the
// focused view) up through the parents to itself and then to the
// application. Command enablers travel the same way.

#include "platform/owl/DropInfo.h"
#include "platform/owl/EventHandler.h"
#include "platform/owl/Module.h"
#include "platform/win/Focus.h"
#include "platform/win/WinGdiTypes.h"
#include "platform/win/WinMessages.h"
#include "shared/Export.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class QEvent;
class QImage;
class QWidget;

namespace OWL {

class TApplication;
class TDC;
class TScroller;
class TWindow;

namespace detail {
class WindowPrivate;
class BufferWidget;
class EventFilter;
struct WindowAccess;
}

// Direction of a dialog data transfer.
enum TTransferDirection { tdGetData, tdSetData, tdSizeData };

// Kinds of a command's help text: the status bar's hint, a tool tip, and a
// text of the program's own.
enum THintText { htStatus, htTooltip, htUser };

struct TWindowAttr {
    DWORD Style = 0;
    DWORD ExStyle = 0;
    int X = 0;
    int Y = 0;
    int W = 0;
    int H = 0;
    TResId Menu;
    int Id = 0;
    TResId AccelTable;
};

class CLY_EXPORT TWindow : virtual public TEventHandler {
public:
    // A child window of `parent` (WS_CHILD | WS_VISIBLE), or a top-level
    // window without one. The module defaults to the parent's.
    explicit TWindow(TWindow* parent, const char* title = nullptr, TModule* module = nullptr);
    ~TWindow() override;
    TWindow(const TWindow&) = delete;
    TWindow& operator=(const TWindow&) = delete;

    static const TResponseTable<TWindow> ResponseTable;
    const TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    TWindowAttr Attr;

    // ---- Identity and family.
    HWND GetHandle() const;
    operator HWND() const { return GetHandle(); }
    bool IsWindow() const { return GetHandle() != nullptr; }
    // The window object of a handle; null for an unknown or destroyed window.
    static TWindow* FromHandle(HWND handle);
    // The widget (null before Create and after Destroy). For hosting a
    // window in Qt layouts and for tests.
    QWidget* GetWidget() const;

    TWindow* GetParentO() const { return Parent; }
    HWND GetParent() const { return Parent ? Parent->GetHandle() : nullptr; }
    // Moves the window (and its widget, when created) under a new parent.
    virtual void SetParent(TWindow* newParent);
    TModule* GetModule() const { return Module; }
    void SetModule(TModule* module) { Module = module; }
    TApplication* GetApplication() const;
    int GetId() const { return Attr.Id; }
    TWindow* ChildWithId(int id) const;
    int NumChildren() const { return static_cast<int>(Children.size()); }
    // Calls `action` for each child window object, in creation order.
    void ForEach(void (*action)(TWindow* child, void* args), void* args = nullptr);
    // The first child for which `test` answers true, or null.
    TWindow* FirstThat(bool (*test)(TWindow* child, void* args), void* args = nullptr) const;

    // ---- Creation and closing.
    virtual bool Create();
    virtual void Destroy(int returnValue = 0);
    virtual bool CanClose();
    // CanClose, then Destroy (OWL's reaction to WM_CLOSE).
    virtual void CloseWindow(int returnValue = 0);
    // Whether SetupWindow of the parent creates this child (default true).
    void EnableAutoCreate() { AutoCreate = true; }
    void DisableAutoCreate() { AutoCreate = false; }
    bool IsAutoCreate() const { return AutoCreate; }

    // ---- Caption.
    void SetCaption(const char* title);
    const char* GetCaption() const { return Title.c_str(); }
    int GetWindowText(char* buffer, int size) const;
    void SetWindowText(const char* text) { SetCaption(text); }

    // ---- Icons: the large and the small icon of the window's title bar,
    // icon resource `id` of `module` (the window's own module when null).
    // Resource 0 clears the icon. False when the module has no such icon.
    bool SetIcon(TModule* module, TResId id);
    bool SetIconSm(TModule* module, TResId id);

    // ---- Geometry (client coordinates unless named otherwise).
    TRect GetClientRect() const;
    void GetClientRect(TRect& rect) const { rect = GetClientRect(); }
    // The outer rectangle in screen coordinates.
    TRect GetWindowRect() const;
    void GetWindowRect(TRect& rect) const { rect = GetWindowRect(); }
    bool SetWindowPos(HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
    bool SetWindowPos(HWND insertAfter, const TRect& rect, UINT flags);
    bool MoveWindow(int x, int y, int width, int height, bool repaint = false);
    bool MoveWindow(const TRect& rect, bool repaint = false);
    bool ShowWindow(int command);
    bool IsWindowVisible() const;
    bool IsIconic() const;
    bool IsZoomed() const;
    bool EnableWindow(bool enable);
    bool IsWindowEnabled() const;
    void BringWindowToTop();
    void ClientToScreen(TPoint& point) const;
    void ScreenToClient(TPoint& point) const;
    // Converts points from this window's client coordinates to `to`'s
    // (the screen when null).
    void MapWindowPoints(HWND to, TPoint* points, int count) const;

    // ---- Input.
    HWND SetFocus();
    HWND SetCapture();
    void ReleaseCapture();

    // ---- Painting.
    void Invalidate(bool erase = true);
    void InvalidateRect(const TRect& rect, bool erase = true);
    void Validate();
    void ValidateRect(const TRect& rect);
    // Sends WM_PAINT now when part of the window is invalid.
    void UpdateWindow();
    virtual void Paint(TDC& dc, bool erase, TRect& rect);
    // The colour the background is erased with; TColor::None: not erased.
    void SetBkgndColor(const TColor& color);
    TColor GetBkgndColor() const;
    // The window's back buffer (null for windows drawn by Qt controls).
    const QImage* GetBackBuffer() const;
    // WM_SETREDRAW: while off, invalidation does not repaint.
    void SetRedraw(bool redraw);

    void SetWindowFont(HFONT font, bool redraw = true);
    HFONT GetWindowFont() const;

    // ---- Messages.
    LRESULT SendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
    bool PostMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
    // Dispatches a message now (the same as SendMessage).
    LRESULT HandleMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
    virtual LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
    // The default handling of the message being dispatched.
    LRESULT DefaultProcessing();

    // ---- Data transfer: controls copy their state to and from a buffer
    // laid out as their transfer fields in creation order.
    void SetTransferBuffer(void* buffer) { TransferBuffer = buffer; }
    void* GetTransferBuffer() const { return TransferBuffer; }
    // Walks the children with transfer enabled; returns the bytes used.
    virtual UINT TransferData(TTransferDirection direction);
    // This window's part of the buffer; returns its size in bytes.
    virtual UINT Transfer(void* buffer, TTransferDirection direction);
    void EnableTransfer() { TransferEnabled = true; }
    void DisableTransfer() { TransferEnabled = false; }
    bool IsTransferEnabled() const { return TransferEnabled; }

    // The Windows class name of the window ("BUTTON", "EDIT", ...). A
    // top-level frame whose class name is not the default one can be found
    // from other processes of the user (FindWindowEx, WindowFinder.h).
    virtual const char* GetClassName();

    // The help text of command `id` into `buffer` (at most size - 1 bytes
    // and a zero); returns its length, 0 when there is none. The default
    // reads the command's string resource (this window's module, then the
    // application's), "status hint\ntool tip": htStatus gives the part
    // before the first line feed, htTooltip the part after it (the whole
    // string when it has none), htUser nothing.
    virtual int GetHintText(UINT id, char* buffer, int size, THintText hintType) const;

    // ---- System menu: the window's menu of window commands (restore,
    // move, size, minimize, maximize, close) to which the program may add
    // its own items. Choosing an item posts WM_SYSCOMMAND with its id.
    // Top-level frames show it from the button at the left end of their
    // menu bar and on Alt+Space; MDI children from their caption's icon.
    // `revert` true puts back the standard items and returns null.
    HMENU GetSystemMenu(bool revert = false);

    // ---- Dropped files: while accepted, files dragged from the desktop
    // and dropped on the window arrive as WM_DROPFILES (EvDropFiles).
    void DragAcceptFiles(bool accept);

    // ---- Scrolling. A window with WS_HSCROLL or WS_VSCROLL shows the
    // scroll bar while its range is not empty; the bars take their room
    // from the client area. Scroll bar actions arrive as WM_HSCROLL and
    // WM_VSCROLL; a window with a scroller (owned, deleted with the
    // window) scrolls by it and paints with its origin shifted.
    TScroller* Scroller = nullptr;
    int SetScrollPos(int bar, int pos, bool redraw = true);
    int GetScrollPos(int bar) const;
    void SetScrollRange(int bar, int minPos, int maxPos, bool redraw = true);
    void GetScrollRange(int bar, int& minPos, int& maxPos) const;
    // The page (the visible part) the bar's thumb stands for.
    void SetScrollPage(int bar, int page, bool redraw = true);
    void ShowScrollBar(int bar, bool show = true);
    bool IsScrollBarVisible(int bar) const;

    // ---- Timers: WM_TIMER with the id every `elapse` milliseconds.
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse);
    bool KillTimer(UINT_PTR id);

    // ---- Commands.
    // Asks this window's table about a command.
    virtual void EvCommandEnable(TCommandEnabler& enabler);
    // Asks the chain that would receive the command.
    virtual void RouteCommandEnable(HWND initialTarget, TCommandEnabler& enabler);
    // The window that receives commands from this window's menus and
    // accelerators first (this window unless a frame says otherwise).
    virtual TWindow* GetCommandTarget();
    // Loads accelerator table `id` of the module: its keys send WM_COMMAND
    // to this window while it or a child has the focus.
    bool LoadAcceleratorTable(TResId id);
    // The same with the table of another module (a library's own
    // resources, while the window keeps its module for strings).
    bool LoadAcceleratorTable(TResId id, const TModule& module);

    // ---- Event handlers (standard messages).
    virtual void EvPaint();
    virtual bool EvEraseBkgnd(HDC dc);
    virtual void EvSize(UINT sizeType, const TSize& size);
    virtual void EvMove(const TPoint& clientOrigin);
    virtual void EvLButtonDown(UINT modKeys, const TPoint& point);
    virtual void EvLButtonUp(UINT modKeys, const TPoint& point);
    virtual void EvLButtonDblClk(UINT modKeys, const TPoint& point);
    virtual void EvRButtonDown(UINT modKeys, const TPoint& point);
    virtual void EvRButtonUp(UINT modKeys, const TPoint& point);
    virtual void EvRButtonDblClk(UINT modKeys, const TPoint& point);
    virtual void EvMButtonDown(UINT modKeys, const TPoint& point);
    virtual void EvMButtonUp(UINT modKeys, const TPoint& point);
    virtual void EvMouseMove(UINT modKeys, const TPoint& point);
    virtual bool EvMouseWheel(UINT modKeys, int zDelta, const TPoint& point);
    virtual void EvKeyDown(UINT key, UINT repeatCount, UINT flags);
    virtual void EvKeyUp(UINT key, UINT repeatCount, UINT flags);
    virtual void EvChar(UINT key, UINT repeatCount, UINT flags);
    virtual void EvTimer(UINT timerId);
    virtual void EvSetFocus(HWND lostFocus);
    virtual void EvKillFocus(HWND getFocus);
    virtual void EvClose();
    virtual void EvDestroy();
    virtual void EvShowWindow(bool show, UINT status);
    virtual LRESULT EvCommand(UINT id, HWND hWndCtl, UINT notifyCode);
    virtual void EvGetMinMaxInfo(MINMAXINFO& info);
    virtual void EvSetFont(HFONT font, bool redraw);
    virtual void EvDrawItem(UINT ctrlId, const DRAWITEMSTRUCT& drawInfo);
    virtual void EvMeasureItem(UINT ctrlId, MEASUREITEMSTRUCT& measureInfo);
    // WM_CTLCOLORSTATIC: the colours of child control `child` (of kind
    // `ctlType`): the text colour set on `dc` and the background brush
    // returned. The default answers null: the control's usual colours.
    virtual HBRUSH EvCtlColor(HDC dc, HWND child, UINT ctlType);
    virtual void EvContextMenu(HWND childHwnd, int x, int y);
    virtual void EvInitMenuPopup(HMENU popup, UINT index, bool sysMenu);
    // WM_MENUSELECT: a menu item is highlighted (flags 0xFFFF and no menu:
    // the menu closed).
    virtual void EvMenuSelect(UINT menuItemId, UINT flags, HMENU hMenu);
    // WM_SYSCOMMAND: the default carries out the standard window commands.
    // Closing a window from its caption or the desktop arrives here as
    // SC_CLOSE, which by default sends WM_CLOSE.
    virtual void EvSysCommand(UINT cmdType, const TPoint& point);
    // A press on the window's caption or border (an MDI child's): the hit
    // area (HTCAPTION, HTBORDER) and the screen point. The default goes on
    // to WM_SYSCOMMAND SC_MOVE (caption) or SC_SIZE (border).
    virtual void EvNCLButtonDown(UINT hitTest, const TPoint& screenPoint);
    virtual void EvNCRButtonDown(UINT hitTest, const TPoint& screenPoint);
    // WM_MDIACTIVATE to an MDI child: it or another child became active.
    virtual void EvMDIActivate(HWND hWndActivated, HWND hWndDeactivated);
    // WM_DROPFILES: the default releases the drop.
    virtual void EvDropFiles(TDropInfo dropInfo);
    // WM_HSCROLL and WM_VSCROLL: the default scrolls the scroller.
    virtual void EvHScroll(UINT scrollCode, UINT thumbPos, HWND hWndCtl);
    virtual void EvVScroll(UINT scrollCode, UINT thumbPos, HWND hWndCtl);

protected:
    // Creates the child windows marked for auto-creation.
    virtual void SetupWindow();
    virtual void CleanupWindow();
    // Makes the widget that represents the window. The default is a widget
    // that shows the back buffer; controls make their Qt control instead.
    virtual QWidget* CreateWidget(QWidget* parentWidget);
    // Whether the window paints into a back buffer (the default widget does).
    virtual bool UsesBackBuffer() const { return true; }
    // The widget whose area is the client area (the window's widget unless
    // a frame says otherwise).
    virtual QWidget* GetClientAreaWidget() const;
    // The widget under which child windows' widgets are made.
    virtual QWidget* GetChildParentWidget() const;
    // Called when a child window has made its widget (frames place it).
    virtual void ChildWidgetCreated(TWindow* child);
    // Called when a child window object leaves (is deleted or re-parented).
    virtual void ChildRemoved(TWindow* child);
    // Shows the caption on the widget (controls show it as their text).
    virtual void ShowCaption();
    // Shows the icons set by SetIcon/SetIconSm on the outer widget.
    void ShowIcons();
    // Makes the window the active one (SetWindowPos without SWP_NOACTIVATE).
    virtual void Activate();
    // The widget that moves and sizes as the window (a frame's outer widget).
    virtual QWidget* GetOuterWidget() const;

    TWindow* Parent = nullptr;
    std::string Title;
    TModule* Module = nullptr;

    // Removes the widget (and the child windows' widgets); the object stays.
    void DestroyWidget();
    // Carries out a standard WM_SYSCOMMAND command (SC_MINIMIZE, ...).
    LRESULT SystemCommand(UINT command);

private:
    friend class detail::WindowPrivate;
    friend class detail::BufferWidget;
    friend class detail::EventFilter;
    friend struct detail::WindowAccess;
    friend class TDC;
    void AddChild(TWindow* child);
    void RemoveChild(TWindow* child);

    std::vector<TWindow*> Children;
    bool AutoCreate = true;
    bool TransferEnabled = false;
    void* TransferBuffer = nullptr;
    std::unique_ptr<detail::WindowPrivate> D;
};

} // namespace OWL

// ---------------------------------------------------------------------------
// The window calls over handles.

CLY_EXPORT LRESULT SendMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
// Thread-safe: may be called from any thread; FALSE for an unknown window.
CLY_EXPORT BOOL PostMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
CLY_EXPORT BOOL IsWindow(HWND window);
CLY_EXPORT HWND GetParent(HWND window);
CLY_EXPORT BOOL GetClientRect(HWND window, RECT* rect);
CLY_EXPORT BOOL GetWindowRect(HWND window, RECT* rect);
CLY_EXPORT BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy,
                             UINT flags);
CLY_EXPORT BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
CLY_EXPORT BOOL ShowWindow(HWND window, int command);
CLY_EXPORT BOOL IsIconic(HWND window);
// Raises a window and makes it the active one.
CLY_EXPORT BOOL BringWindowToTop(HWND window);
CLY_EXPORT void DragAcceptFiles(HWND window, BOOL accept);
CLY_EXPORT HMENU GetSystemMenu(HWND window, BOOL revert);
CLY_EXPORT BOOL IsZoomed(HWND window);
// The window's region: only the part of the window inside it shows and
// takes input (window coordinates). The system owns `region` afterwards;
// null gives the whole window back. GetWindowRgn copies the region into
// `region` and answers its kind, ERROR when the window has none.
CLY_EXPORT int SetWindowRgn(HWND window, HRGN region, BOOL redraw);
CLY_EXPORT int GetWindowRgn(HWND window, HRGN region);
CLY_EXPORT BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
// The DC of a WM_PAINT: clipped to the invalid area, which it validates,
// after erasing it (WM_ERASEBKGND) when the invalidation asked for that.
CLY_EXPORT HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
CLY_EXPORT BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
CLY_EXPORT BOOL UpdateWindow(HWND window);
// Takes and dispatches the window's paint message now, as a drawing loop
// that keeps the user-interface thread busy does to show its progress (on
// Windows: PeekMessage for WM_PAINT of the window, then DispatchMessage).
// Paints the invalid area and shows the back buffer on the screen at once;
// called during the window's own paint, shows what that paint has drawn so
// far. FALSE when there was nothing to show, or it cannot be shown now (the
// window is hidden, or the call comes from within Qt's paint event).
CLY_EXPORT BOOL DispatchPaintMessage(HWND window);
CLY_EXPORT BOOL ClientToScreen(HWND window, POINT* point);
CLY_EXPORT BOOL ScreenToClient(HWND window, POINT* point);
CLY_EXPORT HWND SetFocus(HWND window);
CLY_EXPORT HWND SetCapture(HWND window);
CLY_EXPORT BOOL ReleaseCapture();
CLY_EXPORT HWND GetCapture();
CLY_EXPORT int GetWindowText(HWND window, char* buffer, int size);
CLY_EXPORT BOOL SetWindowText(HWND window, const char* text);
// The outer size of a window whose client area is `rect`, for the style:
// a captioned, framed window (an MDI child) adds its title bar and frame.
CLY_EXPORT BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle);
CLY_EXPORT BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu);
CLY_EXPORT int GetSystemMetrics(int index);
