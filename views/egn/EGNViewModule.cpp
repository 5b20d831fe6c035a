#include "views/egn/EGNViewModule.h"

namespace clyegnvw {

OWL::TModule& Module() {
    static OWL::TModule module("CLYEGNVW", [](win::ResourceModule&) {});
    return module;
}

} // namespace clyegnvw
