#pragma once

// The main window and the windows the views open in.
//
// TCALYRAMDIFrame is the program's main frame: menu, status bar and the
// MDI client. Its window class name "CALYRA_WINDOW" is how a second start
// finds the running program. Document titles never change its caption
// (the modes set it). The private messages of the program are sent or
// posted to it; those its own table does not take go to the application's
// response table.
//
// CALYRAMDIChild hosts one view. Its caption is the view's name; it hands
// the T-Scan link's registered messages and the view synchronisation
// message 0x8022 on to its view, and while all views are printed it paints
// its view into the printer's DC.
//
// RecordMDIChild hosts a real-time window: the user can neither move,
// size, minimize, maximize nor close it, and it shows no context menu.

#include "app/shell/MDIClient.h"
#include "platform/owl/DecoratedFrame.h"
#include "platform/owl/Frame.h"

#include <vector>

class TCALYRAMDIFrame : public OWL::TDecoratedMDIFrame {
public:
    TCALYRAMDIFrame(const char* title, OWL::TResId menuResId, OWL::TMDIClient& client, bool trackMenuSelection,
                    OWL::TModule* module = nullptr);

    static const OWL::TResponseTable<TCALYRAMDIFrame> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    static constexpr const char* kClassName = "CALYRA_WINDOW";
    const char* GetClassName() override { return kClassName; }
    bool SetDocTitle(const char* docName, int index) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // The status text of a command is its menu item's text (without the
    // shortcut, trailing full stops and the first '&'); the tooltip is the
    // part of its string resource before the first line feed, the user
    // text the part after it.
    int GetHintText(UINT id, char* buffer, int size, OWL::THintText hintType) const override;

    // The frame's place (not minimized, not maximized, not partly above or
    // left of the screen) is remembered for the next start.
    void EvSize(UINT sizeType, const OWL::TSize& size) override;
    void EvMove(const OWL::TPoint& clientOrigin) override;

    // While the acquisition hardware streams, the frame cannot be moved,
    // minimized, maximized, restored or closed from its system menu.
    void EvSysCommand(UINT cmdType, const OWL::TPoint& point) override;

    // The session ends: no program update is installed at exit; the answer
    // is the application's CanClose (which asks nobody while the session
    // ends); with `ending` set the application then ends.
    bool EvQueryEndSession();
    void EvEndSession(bool ending);

    // Scroll notifications of child control 83, the bite-registration
    // filter slider: codes 0 to 8 change the filter width
    // (CALYRAApp::ChangeBiteRegFilter); larger codes are ignored.
    void EvHScroll(UINT scrollCode, UINT thumbPos, HWND hWndCtl) override;
    void EvBiteRegSliderNotify(UINT code);
    static constexpr int kBiteRegSliderId = 83;

private:
    void RememberPlace();
};

class CALYRAMDIChild : public OWL::TMDIChild {
public:
    CALYRAMDIChild(OWL::TMDIClient& parent, const char* title, OWL::TWindow* clientWnd, bool shrinkToClient = false,
                   OWL::TModule* module = nullptr);

    // Keeps the child's own title whatever the document is called.
    bool SetDocTitle(const char* docName, int index) override;
    // Activated: the view realises its palette (0x8008), the trace tabs
    // follow (0x801A) and the recording last activated is remembered.
    void EvMDIActivate(HWND activated, HWND deactivated) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // Posts a T-Scan link message, or the view synchronisation message, on
    // to the view with its parameters unchanged; returns 1.
    LRESULT EvTScanMessage(UINT msg, WPARAM wParam, LPARAM lParam);

    // While all views are printed: the view paints into the printer's DC,
    // and the child may be made up to 32000 by 32000 pixels. At other
    // times the child paints nothing of its own and the usual limits hold.
    void Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) override;
    void EvGetMinMaxInfo(MINMAXINFO& info) override;

    // The largest size of a child while all views are printed.
    static constexpr int kPrintingMaxSize = 32000;

private:
    bool IsPrintingAll() const;
};

class RecordMDIChild : public CALYRAMDIChild {
public:
    RecordMDIChild(OWL::TMDIClient& parent, const char* title, OWL::TWindow* clientWnd, bool shrinkToClient = false,
                   OWL::TModule* module = nullptr);

    // Sizing, minimizing, maximizing and closing are swallowed.
    void EvSysCommand(UINT cmdType, const OWL::TPoint& point) override;
    // No context menu.
    void EvRButtonUp(UINT modKeys, const OWL::TPoint& point) override;
    // A press on the caption does not start a drag.
    void EvNCLButtonDown(UINT hitTest, const OWL::TPoint& screenPoint) override;

protected:
    // Greys Maximize, Minimize and Size in the system menu, when it has one.
    void SetupWindow() override;
};

namespace calyra {

// Views broadcast this to all MDI children to keep their cursors in step.
constexpr UINT kMsgSyncViews = 0x8022;
// An activated child asks its view to realise its palette.
constexpr UINT kMsgRealizePalette = 0x8008;
// An activated child tells the main window which view is now active.
constexpr UINT kMsgViewActivated = 0x801A;

// The 17 registered T-Scan link messages the children pass on to their
// views, registered once per process.
const std::vector<UINT>& TScanLinkChildMessages();

} // namespace calyra
