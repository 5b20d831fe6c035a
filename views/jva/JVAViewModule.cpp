#include "views/jva/JVAViewModule.h"

#include "platform/win/Resources.h"

namespace clyjvavw {
namespace {

void FillResources(win::ResourceModule& r) {
    AddSpectraResources(r);
    AddZoomResources(r);
    AddSummaryResources(r);
}

} // namespace

// ---- The JVA summary document.
void AddSummaryResources(win::ResourceModule& r) {
    r.AddString(IDS_TOOTH_CONTACT_WARNING, "Tooth Contact Warning");
    r.AddString(IDS_TOOTH_CONTACT_PROBABILITY,
                "You may have marked a tooth contact: \n  Left side probability of %s\n"
                "  Right side probability of %s\nMark it anyway?");
    r.AddString(IDS_TOOTH_CONTACT_OVERLAP, "You may have marked a tooth contact.\nMark it anyway?");
}

OWL::TModule& Module() {
    static OWL::TModule module("CLYJVAVW", FillResources);
    return module;
}

} // namespace clyjvavw
