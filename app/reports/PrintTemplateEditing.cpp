/*
 * Picks the templates offered for editing by comparing names with a fixed list, and swaps an
 * edited one into the caller's list after OK. The editor works on a local copy, so a cancelled
 * edit needs no undoing.
 */
#include "app/reports/PrintTemplateEditing.h"

#include "app/reports/TemplateDialog.h"
#include "platform/win/Cp1252.h"

#include <algorithm>
#include <array>

namespace {

// The templates whose names carry meaning elsewhere (strings 1206, 1073,
// 1072, 5098, 1071 and 5087).
constexpr std::array<const char*, 6> kEditableNames{"Mastication", "JVA", "EGN",
                                                    "EGN X-Y",     "EMG", "T-Scan"};

} // namespace

std::vector<std::string> EditableTemplateNames(const std::vector<TPrintTemplate>& templates) {
    std::vector<std::string> names;
    for (const TPrintTemplate& tpl : templates) {
        if (std::any_of(kEditableNames.begin(), kEditableNames.end(), [&tpl](const char* name) {
                return win::Cp1252EqualNoCase(tpl.GetName(), name);
            })) {
            // Adds the template's own spelling, not the one in the fixed list; templates of equal
            // names are each listed.
            names.push_back(tpl.GetName());
        }
    }
    return names;
}

bool EditPrintTemplate(OWL::TWindow* parent, std::vector<TPrintTemplate>& templates,
                       const std::string& name, OWL::TModule* module) {
    const auto found =
        std::find_if(templates.begin(), templates.end(), [&name](const TPrintTemplate& tpl) {
            return win::Cp1252EqualNoCase(tpl.GetName(), name);
        });
    if (name.empty() || found == templates.end()) {
        return false;
    }
    TPrintTemplate copy(*found);
    // The iterator to the template is used again after the dialog, so the list must not be changed
    // while the editor runs.
    TTemplateDialog dialog(parent, TTemplateDialog::kResourceId, &copy, module);
    if (dialog.Execute() != IDOK) {
        return false;
    }
    std::vector<TPrintTemplate> edited;
    edited.reserve(templates.size());
    for (auto it = templates.begin(); it != templates.end(); ++it) {
        edited.push_back(it == found ? copy : *it);
    }
    // This replaces every element, so pointers and references to templates in the old list are
    // invalid afterwards.
    templates = std::move(edited);
    return true;
}
