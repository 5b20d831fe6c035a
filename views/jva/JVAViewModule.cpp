/*
 * Gathers the resources of the JVA views into one module that is made on first use. The first call
 * of Module() constructs the module and hands it FillResources, which passes a single
 * ResourceModule through the Add functions of the library's parts. The X-Y view's part and the
 * summary messages are defined here, and the others are only called.
 */
#include "views/jva/JVAViewModule.h"

#include "docview/DocViewModule.h"
#include "docview/GraphArtwork.h"
#include "docview/ViewResources.h"
#include "platform/win/Resources.h"

namespace clyjvavw {
namespace {

// The JVA X-Y view's menu, its cursor and its orientation faces (the
// pictures the X-Y graphs share).
void AddXYResources(win::ResourceModule& r) {
    using win::MenuItemTemplate;
    // Passes on a pointer and a byte count taken from the caller's vector; the helper itself makes
    // no copy of the picture.
    const auto addBitmap = [&r](UINT id, const std::vector<BYTE>& file) {
        r.AddBitmapFile(id, file.data(), file.size());
    };
    addBitmap(kJVAXYCursorBitmap, clydocvw::PlusCursorFile());
    addBitmap(kJVAXYMaleFaceBitmap, clydocvw::FrontFaceFile(false));
    addBitmap(kJVAXYFemaleFaceBitmap, clydocvw::FrontFaceFile(true));
    // Only Grid has a command id of this library. The other entries come from clydocvw, so a
    // changed id there changes this menu too.
    r.AddMenu(
        kJVAXYViewMenu,
        {{MenuItemTemplate::Popup(
            "&Options",
            {MenuItemTemplate::Item("&Comments...", clydocvw::CM_COMMENTS),
             MenuItemTemplate::Popup(
                 "&Scale", {MenuItemTemplate::Item("&1X", clydocvw::CM_VERTICALSCALE1),
                            MenuItemTemplate::Item("&2X", clydocvw::CM_VERTICALSCALE2),
                            MenuItemTemplate::Item("&5X", clydocvw::CM_VERTICALSCALE5),
                            MenuItemTemplate::Item("&10X", clydocvw::CM_VERTICALSCALE10)}),
             MenuItemTemplate::Item("&Grid", CM_JVAXY_GRID),
             clydocvw::SlowRedrawPopup()})}});
}

// A new part's Add function has to be called here, or its menus and strings do not reach the
// module.
void FillResources(win::ResourceModule& r) {
    AddSummaryResources(r);
    AddDiagnosisResources(r);
    AddSweepViewResources(r);
    AddSweepCommandResources(r);
    AddZoomResources(r);
    AddSpectraResources(r);
    AddXYResources(r);
    AddPlaybackResources(r);
}

} // namespace

// ---- The JVA summary document.
void AddSummaryResources(win::ResourceModule& r) {
    r.AddString(IDS_TOOTH_CONTACT_WARNING, "Tooth Contact Warning");
    // Both %s take text, the left side's value first and the right side's second.
    r.AddString(IDS_TOOTH_CONTACT_PROBABILITY,
                "You may have marked a tooth contact: \n  Left side probability of %s\n"
                "  Right side probability of %s\nMark it anyway?");
    r.AddString(IDS_TOOTH_CONTACT_OVERLAP, "You may have marked a tooth contact.\nMark it anyway?");
}

OWL::TModule& Module() {
    // Being a function-local static, it is constructed once, and later calls return the same
    // object.
    static OWL::TModule module("CLYJVAVW", FillResources);
    return module;
}

} // namespace clyjvavw
