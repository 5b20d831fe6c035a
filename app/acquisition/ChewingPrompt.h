#pragma once

// The prompt of a chewing recording names the side the user chose in the
// chewing information dialog, whatever side the preset's text names.

#include <string>

namespace calyra {

// `prompt` with each "left side" and "right side" (any case of the first
// letter) naming the chosen side: `left` true for the left side.
std::string PromptForChewingSide(std::string prompt, bool left);

} // namespace calyra
