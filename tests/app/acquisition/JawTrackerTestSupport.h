#pragma once

// Helpers of the acquisition tests: command enablers, pictures of windows
// and forms left in the test-output folder, and colour probes.

#include <QColor>
#include <QImage>
#include <QRect>

#include <functional>
#include <string>

#include "platform/win/WinTypes.h"

class CALYRAApp;
namespace OWL {
class TWindow;
}

namespace acquisitiontest {

// Whether the application's enabler of command `id` enables it (false
// when no enabler answers).
bool CommandEnabled(CALYRAApp& app, UINT id);
// Saves `picture` as test-output/acquisition/`name`.
void SavePicture(const QImage& picture, const std::string& name);
// Saves the window's picture (its widget grabbed) and returns it.
QImage SaveWindowPicture(OWL::TWindow& window, const std::string& name);
// Whether a pixel in `area` of `picture` passes `test`.
bool HasColour(const QImage& picture, const QRect& area, const std::function<bool(QColor)>& test);

} // namespace acquisitiontest
