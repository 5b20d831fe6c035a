// Command 147: "Edit print templates".

#include "app/shell/CALYRAApp.h"

#include "app/reports/PrintTemplateEditing.h"
#include "app/shell/ListDialogs.h"
#include "platform/owl/Frame.h"

namespace {

constexpr const char* kChooseTemplate = "Choose a print template to edit";
constexpr std::size_t kMaxChosenName = 49;

} // namespace

void CALYRAApp::CmEditPrintTemplates() {
    const std::vector<std::string> names = EditableTemplateNames(PrintTemplates);
    std::string chosen;
    // A single template needs no question, and its name is passed on whole. With no names at all
    // the dialog still opens, with an empty list.
    if (names.size() == 1) {
        chosen = names.front();
    } else {
        OWL::TListBoxData data;
        for (const std::string& name : names) {
            data.AddString(name.c_str());
        }
        TChoiceDialog choice(GetMainWindow(), TChoiceDialog::kDialogId, kChooseTemplate, data,
                             true);
        if (choice.Execute() == IDOK) {
            chosen = data.GetSelString().substr(0, kMaxChosenName);
        }
    }
    // This runs after a cancelled dialog too; `chosen` is then empty, so EditPrintTemplate has to
    // accept an empty name.
    EditPrintTemplate(GetMainWindow(), PrintTemplates, chosen);
}
