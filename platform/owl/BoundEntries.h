#pragma once

// Table entry makers for handlers that take arguments fixed in the table,
// so that one member serves a family of commands, and the check mark of a
// command enabler.

#include "platform/owl/EventHandler.h"

namespace OWL {

// A command whose handler takes arguments fixed in the table: one member
// serves a family of commands, e.g. OnCommandWith(CM_SCALE2, &T::CmScale, 2.0).
template <class T, class... Params, class... Args>
TResponseTableEntry OnCommandWith(UINT id, void (T::*handler)(Params...), Args... args) {
    return {TEntryKind::Command, id, 0, [handler, args...](TEventHandler& h, WPARAM, LPARAM) {
                (dynamic_cast<T&>(h).*handler)(args...);
                return LRESULT{0};
            }};
}

// An enabler whose handler takes arguments fixed in the table after the
// enabler itself.
template <class T, class... Params, class... Args>
TResponseTableEntry OnCommandEnableWith(UINT id, void (T::*handler)(TCommandEnabler&, Params...),
                                        Args... args) {
    return {TEntryKind::CommandEnable, id, 0,
            [handler, args...](TEventHandler& h, WPARAM, LPARAM lp) {
                (dynamic_cast<T&>(h).*handler)(*reinterpret_cast<TCommandEnabler*>(lp), args...);
                return LRESULT{0};
            }};
}

// Checks or unchecks a command's menu item or button.
inline void SetChecked(TCommandEnabler& enabler, bool on) {
    enabler.SetCheck(on ? TCommandEnabler::Checked : TCommandEnabler::Unchecked);
}

} // namespace OWL
