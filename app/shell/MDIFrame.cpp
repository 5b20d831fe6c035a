/*
 * Routes messages between the main frame, the application and the MDI children that host the
 * views. The frame answers session and slider messages itself and gives the application those
 * which only the application's table lists. A child passes link messages down to its view and,
 * when activated, reports that view up to the main window. Both read shared state from CALYRAApp,
 * such as PrintingAll, SplashDialog and TScanWindow, and skip that work when the application is of
 * another type. RecordMDIChild narrows the child by swallowing the input that would move, size or
 * close it.
 */
#include "app/shell/MDIFrame.h"

#include "app/shell/CALYRAApp.h"
#include "app/shell/ProgramIcons.h"
#include "app/shell/ProgramResources.h"
#include "app/shell/SplashDialog.h"
#include "docview/DataDocument.h"
#include "platform/owl/DC.h"
#include "platform/owl/Menu.h"
#include "views/emg/EMGSweepView.h"
#include "views/emg/TScanSync.h"

#include <algorithm>

namespace calyra {

// The list is built on the first call and kept for the life of the process. RegisterWindowMessage
// gives every program that registers the same name the same number, so two programs can agree on
// it. A failed registration leaves a 0 in the list, which the child's WindowProc has to allow for.
const std::vector<UINT>& TScanLinkChildMessages() {
    // The synchronisation message and the 16 line messages, as the sweep
    // view knows them.
    static const std::vector<UINT> messages = [] {
        std::vector<UINT> numbers;
        for (int i = 0; i < clyemgvw::kTScanMessageCount; ++i) {
            numbers.push_back(RegisterWindowMessage(clyemgvw::TScanMessageName(i)));
        }
        return numbers;
    }();
    return messages;
}

} // namespace calyra

// ---------------------------------------------------------------------------
// TCALYRAMDIFrame

const OWL::TResponseTable<TCALYRAMDIFrame> TCALYRAMDIFrame::ResponseTable{{&OWL::TDecoratedMDIFrame::ResponseTable}, {}};

TCALYRAMDIFrame::TCALYRAMDIFrame(const char* title, OWL::TResId menuResId, OWL::TMDIClient& client,
                                 bool trackMenuSelection, OWL::TModule* module)
    : OWL::TDecoratedMDIFrame(title, menuResId, &client, trackMenuSelection, module) {}

bool TCALYRAMDIFrame::SetDocTitle(const char*, int) { return true; }

LRESULT TCALYRAMDIFrame::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // Messages of the application's table that the frame does not take
    // itself are the application's (private messages, dropped files, ...).
    if (msg == WM_QUERYENDSESSION) {
        return EvQueryEndSession() ? TRUE : FALSE;
    }
    if (msg == WM_ENDSESSION) {
        EvEndSession(wParam != 0);
        return 0;
    }
    OWL::TApplication* app = GetApplication();
    // An entry in the frame's own table wins; the application gets a message only when the frame's
    // lookup finds nothing and its own table has an entry. The two session messages are handled
    // above, so they never reach this lookup.
    if (app && !GetResponseTable().Find(OWL::TEntryKind::Message, msg) &&
        app->GetResponseTable().Find(OWL::TEntryKind::Message, msg)) {
        LRESULT result = 0;
        app->DispatchMessage(msg, wParam, lParam, result);
        return result;
    }
    return OWL::TDecoratedMDIFrame::WindowProc(msg, wParam, lParam);
}

void TCALYRAMDIFrame::EvHScroll(UINT scrollCode, UINT thumbPos, HWND hWndCtl) {
    OWL::TWindow* control = hWndCtl ? OWL::TWindow::FromHandle(hWndCtl) : nullptr;
    // The frame's own scroll bars arrive with a null hWndCtl. Those, and controls with another
    // parent or id, take the base path.
    if (control && control->GetParentO() == this && control->GetId() == kBiteRegSliderId) {
        EvBiteRegSliderNotify(scrollCode);
        return;
    }
    OWL::TDecoratedMDIFrame::EvHScroll(scrollCode, thumbPos, hWndCtl);
}

void TCALYRAMDIFrame::EvBiteRegSliderNotify(UINT code) {
    constexpr UINT kLastSliderCode = SB_ENDSCROLL; // 8
    auto* app = dynamic_cast<CALYRAApp*>(GetApplication());
    if (app && code <= kLastSliderCode) {
        app->ChangeBiteRegFilter();
    }
}

void TCALYRAMDIFrame::EvSize(UINT sizeType, const OWL::TSize& size) {
    OWL::TDecoratedMDIFrame::EvSize(sizeType, size);
    // A minimized frame has no useful client area, so nothing is remembered or placed. A maximized
    // one skips only RememberPlace, which keeps the last normal rectangle, and still places the
    // live window and the splash dialog.
    if (sizeType == SIZE_MINIMIZED) {
        return;
    }
    if (sizeType != SIZE_MAXIMIZED) {
        RememberPlace();
    }
    if (auto* app = dynamic_cast<CALYRAApp*>(GetApplication())) {
        // The live EMG window keeps the bottom quarter of the client area.
        app->PlaceLiveEMGWindow();
        if (app->SplashDialog) {
            app->SplashDialog->CentreOverParent();
        }
    }
}

void TCALYRAMDIFrame::EvMove(const OWL::TPoint& clientOrigin) {
    OWL::TDecoratedMDIFrame::EvMove(clientOrigin);
    // A move message carries no size type, so the window itself is asked whether it is minimized
    // or maximized.
    if (!IsIconic() && !IsZoomed()) {
        RememberPlace();
    }
    if (auto* app = dynamic_cast<CALYRAApp*>(GetApplication()); app && app->SplashDialog) {
        app->SplashDialog->CentreOverParent();
    }
}

void TCALYRAMDIFrame::RememberPlace() {
    auto* app = dynamic_cast<CALYRAApp*>(GetApplication());
    const OWL::TRect rect = GetWindowRect();
    // A rectangle with a negative left or top is dropped and the earlier one stays. A frame at
    // (-8, 20), for example, leaves MainWindowRect as it was.
    if (app && rect.left >= 0 && rect.top >= 0) {
        app->MainWindowRect = rect;
    }
}

void TCALYRAMDIFrame::EvSysCommand(UINT cmdType, const OWL::TPoint& point) {
    auto* app = dynamic_cast<CALYRAApp*>(GetApplication());
    // The system uses the low four bits of the command itself, so they must be masked off before
    // comparing: 0xF012, a move by the caption, becomes 0xF010, SC_MOVE.
    const UINT sc = cmdType & 0xFFF0;
    if (app && app->IsAcquiring() &&
        (sc == SC_MOVE || sc == SC_MINIMIZE || sc == SC_MAXIMIZE || sc == SC_CLOSE || sc == SC_RESTORE)) {
        return;
    }
    OWL::TDecoratedMDIFrame::EvSysCommand(cmdType, point);
}

bool TCALYRAMDIFrame::EvQueryEndSession() {
    OWL::TApplication* app = GetApplication();
    if (auto* calyra = dynamic_cast<CALYRAApp*>(app)) {
        // Cleared before CanClose is asked. Without an application the answer is yes.
        calyra->InstallUpdateAtExit = false;
    }
    return !app || app->CanClose();
}

void TCALYRAMDIFrame::EvEndSession(bool ending) {
    // WM_ENDSESSION also arrives with FALSE when the shutdown was called off; the program then
    // carries on.
    if (!ending) {
        return;
    }
    if (auto* app = dynamic_cast<CALYRAApp*>(GetApplication())) {
        app->InstallUpdateAtExit = false;
        app->EndSession();
    }
}

namespace {

// The string resource `id` of the frame's module, else of the application's.
std::string CommandString(const OWL::TModule* frameModule, const OWL::TModule* appModule, UINT id) {
    if (frameModule && frameModule->HasString(id)) {
        return frameModule->LoadString(id);
    }
    return appModule ? appModule->LoadString(id) : std::string();
}

// Copies as much of the text as fits, always ends it with a zero, and returns the length without
// that zero. "Print" into a buffer of 5 gives "Prin" and 4. A null buffer or a size below 1 gives
// 0 and writes nothing.
int CopyHint(const std::string& text, char* buffer, int size) {
    if (!buffer || size <= 0) {
        return 0;
    }
    const std::size_t length = std::min(text.size(), static_cast<std::size_t>(size - 1));
    text.copy(buffer, length);
    buffer[length] = 0;
    return static_cast<int>(length);
}

// The text of the item with command `id` anywhere in the menu.
bool FindMenuItemText(HMENU handle, UINT id, std::string& text) {
    const OWL::TMenu menu(handle);
    for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
        // Submenus are searched in place, depth first, so the first item with the id in menu order
        // wins. An item that opens a submenu is never compared itself.
        if (HMENU sub = menu.GetSubMenu(i)) {
            if (FindMenuItemText(sub, id, text)) {
                return true;
            }
        } else if (menu.GetMenuItemID(i) == id) {
            char buffer[256] = {};
            menu.GetMenuString(static_cast<UINT>(i), buffer, sizeof buffer, MF_BYPOSITION);
            text = buffer;
            return true;
        }
    }
    return false;
}

// A menu item's text as the status bar shows it.
std::string StatusTextOfMenuItem(std::string text) {
    // The order matters: the full stops are at the end only once the shortcut is cut off.
    // "&Open...\tCtrl+O" becomes "&Open...", then "&Open", then "Open". Without a tab or
    // backspace, find returns npos and substr keeps the whole text.
    text = text.substr(0, text.find('\t'));
    text = text.substr(0, text.find('\b'));
    while (!text.empty() && text.back() == '.') {
        text.pop_back();
    }
    if (const std::size_t amp = text.find('&'); amp != std::string::npos) {
        text.erase(amp, 1);
    }
    return text;
}

} // namespace

int TCALYRAMDIFrame::GetHintText(UINT id, char* buffer, int size, OWL::THintText hintType) const {
    const std::string resource = CommandString(GetModule(), GetApplication(), id);
    if (hintType == OWL::htUser) {
        // User text exists only after a line feed: "Print\nPrints all" gives "Prints all", while
        // "Print" alone gives 0 and leaves the buffer untouched.
        const std::size_t feed = resource.find('\n');
        return feed == std::string::npos ? 0 : CopyHint(resource.substr(feed + 1), buffer, size);
    }
    int length = 0;
    if (const OWL::TMenuDescr* menu = GetMenuDescr(); menu && menu->GetHandle()) {
        std::string text;
        if (FindMenuItemText(menu->GetHandle(), id, text)) {
            length = CopyHint(StatusTextOfMenuItem(text), buffer, size);
        }
    }
    if (hintType == OWL::htStatus) {
        return length;
    }
    if (resource.empty()) {
        return 0;
    }
    // Overwrites the menu text copied above, so a hint that is neither user nor status text comes
    // from the resource alone.
    return CopyHint(resource.substr(0, resource.find('\n')), buffer, size);
}

// ---------------------------------------------------------------------------
// CALYRAMDIChild

CALYRAMDIChild::CALYRAMDIChild(OWL::TMDIClient& parent, const char* title, OWL::TWindow* clientWnd,
                               bool shrinkToClient, OWL::TModule* module)
    : OWL::TMDIChild(parent, title, clientWnd, shrinkToClient, module) {
    // The icons come from the application's module, even when the child was given a module of its
    // own.
    OWL::TModule* program = GetApplication();
    SetIcon(program, calyra::IDI_CHILD);
    SetIconSm(program, calyra::IDI_CHILD_SMALL);
}

bool CALYRAMDIChild::IsPrintingAll() const {
    auto* app = dynamic_cast<CALYRAApp*>(GetApplication());
    return app && app->Printer && app->PrintingAll;
}

void CALYRAMDIChild::Paint(OWL::TDC& dc, bool, OWL::TRect& rect) {
    OWL::TWindow* view = GetClientWindow();
    // The view is painted through the child only while printing; on screen it is a window that
    // paints itself. It is told not to erase.
    if (view && IsPrintingAll() && !rect.IsEmpty()) {
        view->Paint(dc, false, rect);
    }
}

void CALYRAMDIChild::EvGetMinMaxInfo(MINMAXINFO& info) {
    auto* app = dynamic_cast<CALYRAApp*>(GetApplication());
    if (!app || !app->PrintingAll) {
        DefaultProcessing();
        return;
    }
    // Both limits are raised because the system otherwise holds a window to about the size of the
    // screen, which would cut off a view enlarged for the printer.
    info.ptMaxSize = {kPrintingMaxSize, kPrintingMaxSize};
    info.ptMaxTrackSize = {kPrintingMaxSize, kPrintingMaxSize};
}

namespace {

// The recording whose view was last activated in any child: compared,
// never used.
const OWL::TDocument*& LastActivatedDataDocument() {
    static const OWL::TDocument* last = nullptr;
    return last;
}

} // namespace

void CALYRAMDIChild::EvMDIActivate(HWND activated, HWND deactivated) {
    OWL::TMDIChild::EvMDIActivate(activated, deactivated);
    // The child losing the activation gets this message too; only the one gaining it goes on.
    if (activated != GetHandle()) {
        return;
    }
    OWL::TWindow* client = GetClientWindow();
    OWL::TWindow* main = GetApplication() ? GetApplication()->GetMainWindow() : nullptr;
    if (client && client->IsWindow()) {
        // Sent, not posted, so the view has dealt with its palette before the main window hears of
        // the new view below.
        client->SendMessage(calyra::kMsgRealizePalette, reinterpret_cast<WPARAM>(main ? main->GetHandle() : nullptr), 0);
    }
    auto* view = dynamic_cast<OWL::TView*>(client);
    if (!view || !view->HasDocument()) {
        return;
    }
    if (main) {
        main->SendMessage(calyra::kMsgViewActivated, 0, reinterpret_cast<LPARAM>(view));
    }
    const OWL::TDocument* root = &view->GetDocument();
    // Climbs to the topmost document, so views on different subdocuments of one recording count as
    // the same recording.
    while (root->GetParentDoc()) {
        root = root->GetParentDoc();
    }
    // Going from one view to another of the same recording stops here; the step below runs only
    // when the recording changes.
    if (dynamic_cast<const TDataDocument*>(root) && root != LastActivatedDataDocument()) {
        LastActivatedDataDocument() = root;
        // The EMG sweep view of the newly active recording keeps step with
        // the linked T-Scan program.
        auto* app = dynamic_cast<CALYRAApp*>(GetApplication());
        if (app && app->TScanWindow && dynamic_cast<TEMGSweepView*>(view)) {
            constexpr WPARAM kActivatedNotByClick = 1; // WA_ACTIVE
            // Posted, so the view handles it after the current activation has finished.
            view->GetWindow()->PostMessage(WM_ACTIVATE, kActivatedNotByClick, 0);
        }
    }
}

bool CALYRAMDIChild::SetDocTitle(const char*, int index) {
    // The child's own caption is set again in place of the document's name; a negative index
    // leaves it alone. True is returned either way.
    if (index >= 0) {
        SetCaption(GetCaption());
    }
    return true;
}

LRESULT CALYRAMDIChild::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    const auto& linkMessages = calyra::TScanLinkChildMessages();
    // Message 0 is excluded because a name that failed to register is listed as 0, and WM_NULL
    // would otherwise be passed on as a link message.
    if (msg == calyra::kMsgSyncViews || (msg != 0 && std::find(linkMessages.begin(), linkMessages.end(), msg) != linkMessages.end())) {
        return EvTScanMessage(msg, wParam, lParam);
    }
    return OWL::TMDIChild::WindowProc(msg, wParam, lParam);
}

LRESULT CALYRAMDIChild::EvTScanMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (OWL::TWindow* view = GetClientWindow(); view && view->IsWindow()) {
        // Posting returns at once, so the sender does not wait for the view and gets no result
        // from it.
        view->PostMessage(msg, wParam, lParam);
    }
    return 1;
}

// ---------------------------------------------------------------------------
// RecordMDIChild

RecordMDIChild::RecordMDIChild(OWL::TMDIClient& parent, const char* title, OWL::TWindow* clientWnd,
                               bool shrinkToClient, OWL::TModule* module)
    : CALYRAMDIChild(parent, title, clientWnd, shrinkToClient, module) {
    // The style is read when the window is created, so the buttons must be removed here in the
    // constructor.
    Attr.Style &= ~(WS_SYSMENU | WS_MAXIMIZEBOX | WS_MINIMIZEBOX);
}

void RecordMDIChild::SetupWindow() {
    CALYRAMDIChild::SetupWindow();
    if (HMENU menu = GetSystemMenu(false)) {
        for (UINT command : {SC_MAXIMIZE, SC_MINIMIZE, SC_SIZE}) {
            ::EnableMenuItem(menu, command, MF_BYCOMMAND | MF_GRAYED);
        }
    }
}

void RecordMDIChild::EvSysCommand(UINT cmdType, const OWL::TPoint& point) {
    // The low four bits carry the sizing edge: 0xF008, the bottom right corner, masks to 0xF000,
    // SC_SIZE.
    switch (cmdType & 0xFFF0) {
    case SC_SIZE:
    case SC_MINIMIZE:
    case SC_MAXIMIZE:
    case SC_CLOSE: return;
    default: CALYRAMDIChild::EvSysCommand(cmdType, point);
    }
}

// The base is not called because default processing of this message is what raises the context
// menu.
void RecordMDIChild::EvRButtonUp(UINT, const OWL::TPoint&) {}

void RecordMDIChild::EvNCLButtonDown(UINT hitTest, const OWL::TPoint& screenPoint) {
    // Default processing of a caption press would start the move loop. A press on a sizing border
    // passes on, but the SC_SIZE it leads to is swallowed by EvSysCommand.
    if (hitTest == HTCAPTION) {
        return;
    }
    CALYRAMDIChild::EvNCLButtonDown(hitTest, screenPoint);
}
