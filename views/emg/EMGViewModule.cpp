#include "views/emg/EMGViewModule.h"

namespace clyemgvw {

OWL::TModule& Module() {
    static OWL::TModule module("CLYEMGVW", [](win::ResourceModule&) {});
    return module;
}

} // namespace clyemgvw
