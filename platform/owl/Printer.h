#pragma once

// TPrinter: the printer the program prints on. It stands for the system's
// default printer as it was when the object was made; printing itself goes
// through the printer device context of the drawing layer.

#include "shared/Export.h"

#include <string>

namespace OWL {

class TModule;

class CLY_EXPORT TPrinter {
public:
    // The module is accepted for the class library's shape; the printer
    // does not load anything from it.
    explicit TPrinter(TModule* module = nullptr);

    // Name of the printer (the default printer when the object was made;
    // empty when there was none).
    const std::string& GetDeviceName() const { return DeviceName; }

    // The system's default printer, empty when none is installed or when
    // the process has no GUI application to reach the printing system.
    static std::string DefaultPrinterName();

private:
    std::string DeviceName;
};

} // namespace OWL
