#pragma once

// A graph printed as the views print it, read back as a picture: drawn on
// a PDF printer device at 300 dots per inch whose mapping gives each of
// the graph's units three dots, then rendered at 100 dots per inch, one
// pixel a unit. The graph's logical y grows upward from the bottom of its
// area, so a logical y lies on page row height - y.

#include "platform/owl/DC.h"

#include <QImage>

#include <filesystem>
#include <functional>

namespace docviewtest {

// Prints one page to `pdf` with `draw` on the prepared device (SetupDC
// over width x height) and returns it rendered ("<pdf stem>-1.png" beside
// it); a null picture when printing or rendering fails.
QImage PrintedGraphPage(const std::filesystem::path& pdf, int width, int height,
                        const std::function<void(OWL::TDC&)>& draw);

} // namespace docviewtest
