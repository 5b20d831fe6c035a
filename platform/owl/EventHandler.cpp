/*
 * Turns an incoming message, command or notification into a call of the matching table entry. Each
 * Dispatch method gets the object's table through the virtual GetResponseTable(), searches it with
 * Find and runs the entry's Invoke on the object itself. The bool result says whether an entry was
 * found, so a caller can go on to another handler. For command enabling, the answer travels back
 * in the TCommandEnabler.
 */
#include "platform/owl/EventHandler.h"

namespace OWL {

TCommandEnabler::TCommandEnabler(UINT id, HWND receiver) : Id(id), Receiver(receiver) {}

// Even Enable(false) counts as an answer. SetText and SetCheck do not mark the enabler handled, so
// a handler that calls only those ends up enabled by DispatchCommandEnable.
void TCommandEnabler::Enable(bool enable) {
    Enabled = enable;
    SetHandled();
}

void TCommandEnabler::SetText(const char* text) {
    Text = text ? text : "";
    TextSet = true;
}

void TCommandEnabler::SetCheck(int state) { Check = state; }

// Bases are kept as pointers and must outlive this table; entries are copied.
TResponseTableBase::TResponseTableBase(std::initializer_list<const TResponseTableBase*> bases,
                                       std::initializer_list<TResponseTableEntry> entries)
    : Bases(bases), Entries(entries) {}

const TResponseTableEntry* TResponseTableBase::Find(TEntryKind kind, UINT id, UINT notifyCode) const {
    for (const auto& entry : Entries) {
        // The notify code matters for ChildNotify alone. A class's own kAllNotifyCodes entry also
        // hides a base's entry for a single code, because bases are searched later.
        if (entry.Kind == kind && entry.Id == id &&
            (kind != TEntryKind::ChildNotify || entry.NotifyCode == notifyCode ||
             entry.NotifyCode == kAllNotifyCodes)) {
            return &entry;
        }
    }
    for (const TResponseTableBase* base : Bases) {
        if (const TResponseTableEntry* found = base ? base->Find(kind, id, notifyCode) : nullptr) {
            return found;
        }
    }
    return nullptr;
}

const TResponseTable<TEventHandler> TEventHandler::ResponseTable{{}, {}};

bool TEventHandler::DispatchMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    const TResponseTableEntry* entry = GetResponseTable().Find(TEntryKind::Message, msg);
    if (!entry) {
        return false;
    }
    result = entry->Invoke(*this, wParam, lParam);
    return true;
}

bool TEventHandler::DispatchCommand(UINT id) {
    const TResponseTableEntry* entry = GetResponseTable().Find(TEntryKind::Command, id);
    if (!entry) {
        return false;
    }
    entry->Invoke(*this, 0, 0);
    return true;
}

bool TEventHandler::DispatchChildNotify(UINT id, UINT notifyCode) {
    const TResponseTableEntry* entry = GetResponseTable().Find(TEntryKind::ChildNotify, id, notifyCode);
    if (!entry) {
        return false;
    }
    entry->Invoke(*this, notifyCode, 0);
    return true;
}

bool TEventHandler::DispatchCommandEnable(TCommandEnabler& enabler) {
    const TResponseTableBase& table = GetResponseTable();
    if (const TResponseTableEntry* entry = table.Find(TEntryKind::CommandEnable, enabler.GetId())) {
        // The OnCommandEnable wrapper casts this LPARAM back to the enabler.
        entry->Invoke(*this, 0, reinterpret_cast<LPARAM>(&enabler));
        if (!enabler.GetHandled()) {
            enabler.Enable(true); // an enabler that said nothing leaves the command enabled
        }
        return true;
    }
    if (table.Find(TEntryKind::Command, enabler.GetId())) {
        enabler.Enable(true);
        return true;
    }
    return false;
}

bool TEventHandler::DispatchViewNotify(UINT event, LPARAM item, bool& answer) {
    const TResponseTableEntry* entry = GetResponseTable().Find(TEntryKind::ViewNotify, event);
    if (!entry) {
        return false;
    }
    answer = entry->Invoke(*this, 0, item) != 0;
    return true;
}

} // namespace OWL
