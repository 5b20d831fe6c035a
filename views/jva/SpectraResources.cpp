// The view menus and command hints of the spectra view and the summary
// table view.

#include "views/jva/JVAViewModule.h"

#include "platform/win/Resources.h"

namespace clyjvavw {

// The command ids link the parts: a menu item sends its id, and the hint for it is the string
// stored under the same number.
void AddSpectraResources(win::ResourceModule& r) {
    using win::MenuItemTemplate;
    r.AddMenu(kFrequencyViewMenu,
              {{MenuItemTemplate::Popup("&Options",
                                        {MenuItemTemplate::Item("&Expand Range", CM_EXPANDRANGE),
                                         MenuItemTemplate::Item("&Frequency Means", CM_FREQUENCYMEANS)})}});
    // The ampersand marks the access key. C already picks the first item, so the second one uses
    // L; a new item needs a letter not yet taken.
    r.AddMenu(kSummaryViewMenu,
              {{MenuItemTemplate::Popup("&Options",
                                        {MenuItemTemplate::Item("&Copy to Clipboard", CM_COPYVALUES),
                                         MenuItemTemplate::Item("Copy &Labels to Clipboard", CM_COPYLABELS),
                                         MenuItemTemplate::Item("&Narrative", CM_JVANARRATIVE),
                                         MenuItemTemplate::Item("&Reverse Sides", CM_REVERSESIDES)})}});
    // These ids share one number space with the module's other strings, so each must be unique
    // there.
    r.AddStrings({
        {CM_EXPANDRANGE, "Display the entire frequency range"},
        {CM_FREQUENCYMEANS, "Open a view showing mean frequency information"},
        {CM_REVERSESIDES, "Show the right joint first"},
    });
}

} // namespace clyjvavw
