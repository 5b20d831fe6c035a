#pragma once

// Response tables and command enabling.
//
// A class that handles messages, commands or view notifications declares a
// static table and returns it from GetResponseTable():
//
//   class TPictureWindow : public OWL::TWindow {
//   public:
//       static const OWL::TResponseTable<TPictureWindow> ResponseTable;
//       const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }
//       ...
//   };
//
//   const OWL::TResponseTable<TPictureWindow> TPictureWindow::ResponseTable{
//       {&OWL::TWindow::ResponseTable},
//       {OWL::OnCommand(24323, &TPictureWindow::CmCopy),
//        OWL::OnCommandEnable(24323, &TPictureWindow::CeCopy),
//        OWL::OnMessage(0x800B, &TPictureWindow::EvWmRestoreImage)}};
//
// A lookup searches the class's own entries, then its base tables in the
// order given (depth first). The standard window messages also reach the
// virtual Ev* handlers of TWindow when no table entry takes them.

#include "platform/win/WinMessages.h"
#include "platform/win/WinTypes.h"
#include "shared/Export.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace OWL {

class TEventHandler;

// Asked before a menu or tool shows a command: whoever handles the command
// says whether it is enabled (and checked, and its text). A command that
// has a handler and no enabler entry counts as enabled.
class CLY_EXPORT TCommandEnabler {
public:
    enum { Unchecked = 0, Checked = 1, Indeterminate = 2 };

    explicit TCommandEnabler(UINT id, HWND receiver = nullptr);
    virtual ~TCommandEnabler() = default;

    UINT GetId() const { return Id; }
    HWND GetReceiver() const { return Receiver; }

    virtual void Enable(bool enable = true);
    virtual void SetText(const char* text);
    virtual void SetCheck(int state);

    bool GetHandled() const { return Handled; }
    bool GetEnabled() const { return Enabled; }
    int GetCheck() const { return Check; }
    const std::string& GetText() const { return Text; }
    bool IsTextSet() const { return TextSet; }

protected:
    void SetHandled() { Handled = true; }

    UINT Id;
    HWND Receiver;
    bool Handled = false;
    bool Enabled = false;
    int Check = Unchecked;
    std::string Text;
    bool TextSet = false;
};

enum class TEntryKind { Message, Command, CommandEnable, ChildNotify, ViewNotify };

// One table entry. `Invoke` receives the handler object and the message's
// arguments: for a command enabler the lParam points at the TCommandEnabler;
// for a view notification it is the notification's item.
struct TResponseTableEntry {
    TEntryKind Kind;
    UINT Id;
    UINT NotifyCode;
    std::function<LRESULT(TEventHandler&, WPARAM, LPARAM)> Invoke;
};

class CLY_EXPORT TResponseTableBase {
public:
    TResponseTableBase(std::initializer_list<const TResponseTableBase*> bases,
                       std::initializer_list<TResponseTableEntry> entries);
    TResponseTableBase(const TResponseTableBase&) = delete;
    TResponseTableBase& operator=(const TResponseTableBase&) = delete;

    // The first entry of this kind and id, own entries first, then the bases.
    const TResponseTableEntry* Find(TEntryKind kind, UINT id, UINT notifyCode = 0) const;

private:
    std::vector<const TResponseTableBase*> Bases;
    std::vector<TResponseTableEntry> Entries;
};

// The table of class T (the type only documents whose table it is).
template <class T>
class TResponseTable : public TResponseTableBase {
public:
    using TResponseTableBase::TResponseTableBase;
};

// The base of everything that receives messages, commands or notifications.
class CLY_EXPORT TEventHandler {
public:
    virtual ~TEventHandler() = default;

    static const TResponseTable<TEventHandler> ResponseTable;
    virtual const TResponseTableBase& GetResponseTable() const { return ResponseTable; }

    // Calls the table's handler for a message; false when there is none.
    bool DispatchMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);
    // Calls the table's handler for a command; false when there is none.
    bool DispatchCommand(UINT id);
    // A child control's notification (WM_COMMAND with a control); false when unhandled.
    bool DispatchChildNotify(UINT id, UINT notifyCode);
    // Asks the table about a command: the enabler entry when there is one,
    // else enabled when the command has a handler. False when neither.
    bool DispatchCommandEnable(TCommandEnabler& enabler);
    // Calls the table's handler for a view notification; false when there
    // is none (`answer` is then untouched).
    bool DispatchViewNotify(UINT event, LPARAM item, bool& answer);
};

// Table entry makers. Handlers are members of T (or of one of its bases).

template <class T>
TResponseTableEntry OnMessage(UINT msg, LRESULT (T::*handler)(WPARAM, LPARAM)) {
    return {TEntryKind::Message, msg, 0, [handler](TEventHandler& h, WPARAM wp, LPARAM lp) {
                return (dynamic_cast<T&>(h).*handler)(wp, lp);
            }};
}

template <class T>
TResponseTableEntry OnCommand(UINT id, void (T::*handler)()) {
    return {TEntryKind::Command, id, 0, [handler](TEventHandler& h, WPARAM, LPARAM) {
                (dynamic_cast<T&>(h).*handler)();
                return LRESULT{0};
            }};
}

template <class T>
TResponseTableEntry OnCommandEnable(UINT id, void (T::*handler)(TCommandEnabler&)) {
    return {TEntryKind::CommandEnable, id, 0, [handler](TEventHandler& h, WPARAM, LPARAM lp) {
                (dynamic_cast<T&>(h).*handler)(*reinterpret_cast<TCommandEnabler*>(lp));
                return LRESULT{0};
            }};
}

// A notification code (BN_CLICKED, EN_CHANGE, ...) from child control `id`.
template <class T>
TResponseTableEntry OnChildNotify(UINT id, UINT notifyCode, void (T::*handler)()) {
    return {TEntryKind::ChildNotify, id, notifyCode, [handler](TEventHandler& h, WPARAM, LPARAM) {
                (dynamic_cast<T&>(h).*handler)();
                return LRESULT{0};
            }};
}

// Every notification code from child control `id`: the handler gets the
// code. An entry for one code of the same control, in the same table, is
// found before it when it comes first.
constexpr UINT kAllNotifyCodes = 0xFFFFFFFFu;
template <class T>
TResponseTableEntry OnChildNotifyAllCodes(UINT id, void (T::*handler)(UINT notifyCode)) {
    return {TEntryKind::ChildNotify, id, kAllNotifyCodes, [handler](TEventHandler& h, WPARAM code, LPARAM) {
                (dynamic_cast<T&>(h).*handler)(static_cast<UINT>(code));
                return LRESULT{0};
            }};
}

// A document's notification `event` (NotifyViews); the handler gets the item.
template <class T>
TResponseTableEntry OnViewNotify(UINT event, bool (T::*handler)(LPARAM)) {
    return {TEntryKind::ViewNotify, event, 0, [handler](TEventHandler& h, WPARAM, LPARAM item) {
                return static_cast<LRESULT>((dynamic_cast<T&>(h).*handler)(item));
            }};
}

} // namespace OWL
