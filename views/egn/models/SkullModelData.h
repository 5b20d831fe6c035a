#pragma once

// The model texts built into the library (made by the skull model generator
// at build time), which the library's module registers as RCDATA resources.

#include "views/egn/EGNViewModule.h"

#include <string_view>

namespace clyegnvw {

// The text of model resource kSimpleSkullModel, kDetailedSkullModel or
// kJawModel; empty for any other number.
std::string_view BuiltInModelText(unsigned id);

} // namespace clyegnvw
