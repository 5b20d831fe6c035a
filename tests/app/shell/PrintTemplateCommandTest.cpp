// Command 147, "Edit print templates": which template it opens the editor
// on (at once, or after the user's choice), how the edited template takes
// its place in the application's list and reaches the settings store, and
// the road from the page layout dialog's "Templates..." button.

#include "tests/app/shell/MDIProgramTest.h"

#include "app/reports/PageSetupDialog.h"
#include "app/reports/TemplateDialog.h"
#include "app/settings/SettingsCatalogue.h"
#include "app/shell/CALYRAApp.h"
#include "app/shell/ListDialogs.h"
#include "app/shell/MDIClient.h"
#include "app/shell/MDIFrame.h"
#include "platform/vcl/IniFiles.h"
#include "tests/docview/core/TestRecordings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds a template with one view in row 1. Templates are compared by value below, so a second
// call with the same arguments serves as the expected, unedited template.
TPrintTemplate Template(const std::string& name, const std::string& view) {
    TPrintTemplate tpl(name);
    tpl.AddPageOrientation(TPageOrientation(1, 1));
    tpl.AddRegion(TPrintRegion(view, 1, 1, 1));
    return tpl;
}

// The editor's steps of a test: the first view goes into the second row.
void PlaceFirstViewBelow(TTemplateDialog& editor) {
    // The row count is set first, because the cell height read below depends on it.
    editor.RowsEdit->SetText("2");
    const OWL::TRect& page = editor.PageControl->GetPageRect();
    const int x = page.left + editor.PageControl->GetCellWidth() / 2;
    // One and a half cell heights down is the middle of row 2: with cells 100 high, 150 below the
    // page's top.
    const int y = page.top + editor.PageControl->GetCellHeight() * 3 / 2;
    editor.PageControl->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    docviewtest::ProcessEvents();
}

class PrintTemplateCommandTest : public shelltest::MDIProgramTest {
protected:
    PrintTemplateCommandTest() : MDIProgramTest("print-templates") {}
    // The drivers capture local variables of the tests by reference, so one left installed could
    // write to variables that are gone.
    void TearDown() override { OWL::SetDialogDriver(nullptr); }
};

// Custom stands first but is not offered for editing, which leaves EMG as the single candidate.
// The edited template must go back to its own index, 1.
TEST_F(PrintTemplateCommandTest, TheOnlyTemplateWithAMeaningOpensAtOnceAndItsEditIsSaved) {
    app->PrintTemplates = {Template("Custom", "EMG Sweep"), Template("EMG", "EMG Sweep")};
    std::vector<std::string> dialogs;
    OWL::SetDialogDriver([&](OWL::TDialog& dialog) {
        dialogs.push_back(dialog.GetCaption());
        // The cast to a reference throws if another dialog opens, such as the choice that is
        // skipped here.
        auto& editor = dynamic_cast<TTemplateDialog&>(dialog);
        EXPECT_EQ(editor.NameLabel->GetText(), "EMG");
        PlaceFirstViewBelow(editor);
        dialog.CloseWindow(IDOK);
    });
    // SendMessage returns after the command is handled, so the driver has run before the checks
    // below.
    frame->SendMessage(WM_COMMAND, 147, 0);
    EXPECT_EQ(dialogs, (std::vector<std::string>{"Edit Print Template"}));
    ASSERT_EQ(app->PrintTemplates.size(), 2u);
    EXPECT_EQ(app->PrintTemplates[0], Template("Custom", "EMG Sweep"));
    const TPrintTemplate& emg = app->PrintTemplates[1];
    // The region in row 1 stays, and the placed one is added behind it.
    ASSERT_EQ(emg.GetRegionCount(), 2);
    EXPECT_EQ(emg.GetRegion(1), TPrintRegion("EMG Sweep", 1, 2, 1));

    // Saved and read again by the settings code, the list is the same.
    VCL::TRegistryIniFile store("Software\\Halvorstead\\Calyra");
    calyra::SavePrintTemplates(*app, store);
    // A copy, taken before the list is cleared, so that the equality below can come from the store
    // alone. The reference emg is not valid past the clear.
    const std::vector<TPrintTemplate> edited = app->PrintTemplates;
    app->PrintTemplates.clear();
    calyra::ReadPrintTemplates(*app, store);
    EXPECT_EQ(app->PrintTemplates, edited);
}

// The dialogs nest: the click on Templates opens the choice and then the editor, and returns when
// both are closed, while the driver's call for the page layout is still running. The list must
// stay as it was although a view was placed before the editor was cancelled.
TEST_F(PrintTemplateCommandTest,
       TheTemplatesButtonOfThePageLayoutLetsTheUserChooseAndCancelKeepsTheList) {
    app->PrintTemplates = {Template("EMG", "EMG Sweep"), Template("jva", "JVA Sweep"),
                           Template("Custom", "X-Y")};
    const std::vector<TPrintTemplate> before = app->PrintTemplates;
    std::vector<std::string> dialogs;
    std::vector<std::string> offered;
    OWL::SetDialogDriver([&](OWL::TDialog& dialog) {
        dialogs.push_back(dialog.GetCaption());
        if (auto* layout = dynamic_cast<TPageSetupDialog*>(&dialog)) {
            // "Templates..." works while print templates are in use.
            if (layout->UseTemplates->GetCheck() != BST_CHECKED) {
                layout->UseTemplates->Click();
            }
            layout->Templates->Click();
            EXPECT_TRUE(layout->IsWindow()) << "the page layout stays open";
            dialog.CloseWindow(IDCANCEL);
        } else if (auto* choice = dynamic_cast<TChoiceDialog*>(&dialog)) {
            for (int i = 0; i < choice->List->GetCount(); ++i) {
                offered.push_back(choice->List->GetString(i));
            }
            // Index 1 counts among the offered templates and is jva, whose lower-case name does
            // not keep it out.
            choice->List->SetSelIndex(1);
            dialog.CloseWindow(IDOK);
        } else if (auto* editor = dynamic_cast<TTemplateDialog*>(&dialog)) {
            EXPECT_EQ(editor->NameLabel->GetText(), "jva");
            PlaceFirstViewBelow(*editor);
            dialog.CloseWindow(IDCANCEL);
        }
    });
    client->CmPageLayout();
    EXPECT_EQ(dialogs,
              (std::vector<std::string>{"Page Layout Options", "Choose a print template to edit",
                                        "Edit Print Template"}));
    EXPECT_EQ(offered, (std::vector<std::string>{"EMG", "jva"}));
    EXPECT_EQ(app->PrintTemplates, before);
}

// With no candidate the choice still opens, unlike with a single one, and OK on its empty list
// opens no editor.
TEST_F(PrintTemplateCommandTest, WithoutATemplateToEditTheChoiceOffersNothingAndNothingChanges) {
    app->PrintTemplates = {Template("Custom", "X-Y")};
    std::vector<std::string> dialogs;
    OWL::SetDialogDriver([&](OWL::TDialog& dialog) {
        dialogs.push_back(dialog.GetCaption());
        dialog.CloseWindow(IDOK);
    });
    app->CmEditPrintTemplates();
    EXPECT_EQ(dialogs, (std::vector<std::string>{"Choose a print template to edit"}));
    EXPECT_EQ(app->PrintTemplates, (std::vector<TPrintTemplate>{Template("Custom", "X-Y")}));
    // The command stays enabled even though the list holds nothing to edit.
    OWL::TCommandEnabler enabler(147);
    EXPECT_TRUE(app->RouteCommandEnable(enabler));
    EXPECT_TRUE(enabler.GetEnabled());
}

} // namespace
