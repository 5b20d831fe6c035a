/*
 * Moves the keyboard focus through a dialog's controls in the order its template lists them. The
 * caller's `holdsFocus` decides which control has the focus now, and the result is false without a
 * template, a focused control or an eligible successor.
 */
#include "platform/owl/DialogFocus.h"

#include "platform/owl/Module.h"
#include "platform/win/Resources.h"

namespace OWL {

namespace {

const win::DialogTemplate* TemplateOf(const TDialog& dialog) {
    TModule* module = dialog.GetModule();
    return module ? module->GetResources().FindDialog(static_cast<UINT>(dialog.GetResId().GetInt()))
                  : nullptr;
}

} // namespace

bool HasDialogTemplate(const TDialog& dialog) {
    return TemplateOf(dialog) != nullptr;
}

bool FocusNextTemplateControl(TDialog& dialog,
                              const std::function<bool(TWindow& control)>& holdsFocus) {
    const win::DialogTemplate* tpl = TemplateOf(dialog);
    if (!tpl) {
        return false;
    }
    const auto& items = tpl->items;
    for (std::size_t i = 0; i < items.size(); ++i) {
        TWindow* current = items[i].id > 0 ? dialog.GetDlgItemWindow(items[i].id) : nullptr;
        if (!current || !holdsFocus(*current)) {
            continue;
        }
        // Starts after the current item and wraps round without returning to it: with five items
        // and `i` 3, it visits 4, 0, 1, 2.
        for (std::size_t k = 1; k < items.size(); ++k) {
            const auto& next = items[(i + k) % items.size()];
            TWindow* control = next.id > 0 ? dialog.GetDlgItemWindow(next.id) : nullptr;
            if (control && (next.style & WS_TABSTOP) && control->IsWindowEnabled()) {
                control->SetFocus();
                return true;
            }
        }
    }
    return false;
}

} // namespace OWL
