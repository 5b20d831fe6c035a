#include "app/shell/PickList.h"

#include "platform/owl/Application.h"
#include "platform/owl/Cursor.h"
#include "platform/owl/Menu.h"

#include <QCoreApplication>

using namespace OWL;

namespace {

// The longest title the menu shows.
constexpr std::size_t kMaxTitle = 255;

} // namespace

TPickList::TPickList(UINT titleId, TWindow* parent) : TWindow(parent), Menu(::CreatePopupMenu()) {
    // Never shown: a hidden pop-up that only owns the menu.
    Attr.Style = WS_POPUP;
    if (titleId == 0) {
        return;
    }
    std::string title = GetModule() ? GetModule()->LoadString(titleId) : std::string();
    if (title.empty()) {
        if (TApplication* app = GetApplication()) {
            title = app->LoadString(titleId);
        }
    }
    if (!title.empty()) {
        if (title.size() > kMaxTitle) {
            title.resize(kMaxTitle);
        }
        ::AppendMenu(Menu, MF_STRING | MF_GRAYED, 0, title.c_str());
        ::AppendMenu(Menu, MF_SEPARATOR, 0, nullptr);
    }
}

TPickList::~TPickList() {
    if (Menu) {
        ::DestroyMenu(Menu);
    }
}

int TPickList::AddItem(const char* text) {
    ++Count;
    ::AppendMenu(Menu, MF_STRING, static_cast<UINT_PTR>(Count), text ? text : "");
    return Count;
}

int TPickList::Execute() {
    if (!Menu) {
        return 0;
    }
    POINT cursor{};
    ::GetCursorPos(&cursor);
    if (!IsWindow()) {
        Create();
    }
    Choice = 0;
    ::TrackPopupMenu(Menu, 0, cursor.x, cursor.y, 0, GetHandle(), nullptr);
    // The chosen item's WM_COMMAND is waiting in the queue: let it reach
    // EvCommand before the choice is read.
    QCoreApplication::sendPostedEvents();
    ::DestroyMenu(Menu);
    Menu = nullptr;
    return Choice;
}

LRESULT TPickList::EvCommand(UINT id, HWND, UINT) {
    Choice = static_cast<int>(id);
    return 0;
}

// The entries are the window's own commands; the title is not one.
void TPickList::EvCommandEnable(TCommandEnabler& enabler) {
    const UINT id = enabler.GetId();
    enabler.Enable(id >= 1 && id <= static_cast<UINT>(Count));
}
