#include "platform/owl/Printer.h"

#include <QGuiApplication>
#include <QPrinterInfo>

namespace OWL {

TPrinter::TPrinter(TModule*) : DeviceName(DefaultPrinterName()) {}

std::string TPrinter::DefaultPrinterName() {
    // The printing system's plug-in needs the GUI application.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        return {};
    }
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    if (printer.isNull()) {
        return {};
    }
    return printer.printerName().toStdString();
}

} // namespace OWL
