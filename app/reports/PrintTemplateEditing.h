#pragma once

// What the command "Edit print templates" does around the editor: which of
// the application's templates it offers, and the edit of one of them on a
// copy, which replaces the template in the list only when the editor ends
// with OK.

#include "app/reports/PrintTemplate.h"

#include <string>
#include <vector>

namespace OWL {
class TModule;
class TWindow;
} // namespace OWL

// The names, in list order, of the templates named (letter case aside)
// "Mastication", "JVA", "EGN", "EGN X-Y", "EMG" or "T-Scan".
std::vector<std::string> EditableTemplateNames(const std::vector<TPrintTemplate>& templates);

// Runs the print-template editor modally over `parent` on a copy of the
// first template whose name equals `name` (letter case aside). On OK the
// list becomes a new one in the old order, with the edited copy in the
// template's place. False, with the list untouched, when no template
// matches or the editor is cancelled.
bool EditPrintTemplate(OWL::TWindow* parent, std::vector<TPrintTemplate>& templates,
                       const std::string& name, OWL::TModule* module = nullptr);
