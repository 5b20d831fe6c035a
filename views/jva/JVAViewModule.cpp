#include "views/jva/JVAViewModule.h"

#include "platform/win/Resources.h"

namespace clyjvavw {
namespace {

void FillResources(win::ResourceModule& r) {
    AddSpectraResources(r);
    AddZoomResources(r);
}

} // namespace

OWL::TModule& Module() {
    static OWL::TModule module("CLYJVAVW", FillResources);
    return module;
}

} // namespace clyjvavw
