#include "platform/owl/Printer.h"

#include "platform/owl/Window.h"

#include <QGuiApplication>
#include <QPrinterInfo>

#include <algorithm>

namespace OWL {

// ---- TPrintout ---------------------------------------------------------------------------

TPrintout::TPrintout(const char* title) : Title(title ? title : "") {}

TPrintout::~TPrintout() = default;

void TPrintout::SetPrintParams(TPrintDC* dc, TSize pageSize) {
    DC = dc;
    PageSize = pageSize;
}

void TPrintout::GetDialogInfo(int& minPage, int& maxPage, int& selFromPage, int& selToPage) {
    minPage = 1;
    maxPage = 1;
    selFromPage = 1;
    selToPage = 1;
}

void TPrintout::BeginPrinting() {}

void TPrintout::BeginDocument(int, int, unsigned) {}

bool TPrintout::HasPage(int page) {
    return page == 1;
}

void TPrintout::PrintPage(int, TRect&, unsigned) {}

void TPrintout::EndDocument() {}

void TPrintout::EndPrinting() {}

// ---- TWindowPrintout ---------------------------------------------------------------------

TWindowPrintout::TWindowPrintout(const char* title, TWindow* window)
    : TPrintout(title), Window(window) {}

void TWindowPrintout::GetDialogInfo(int& minPage, int& maxPage, int& selFromPage, int& selToPage) {
    minPage = maxPage = selFromPage = selToPage = 1;
}

bool TWindowPrintout::HasPage(int page) {
    return page == 1;
}

void TWindowPrintout::PrintPage(int, TRect& rect, unsigned) {
    if (!DC || !Window) {
        return;
    }
    if (Scale) {
        // The client area on the page: window extent first, so that the
        // isotropic mode fits the viewport to the window's shape.
        const TRect client = Window->GetClientRect();
        if (client.Width() > 0 && client.Height() > 0) {
            DC->SetMapMode(MapMode);
            DC->SetWindowOrg(TPoint(0, 0));
            DC->SetViewportOrg(TPoint(0, 0));
            DC->SetWindowExt(TSize(client.Width(), client.Height()));
            DC->SetViewportExt(PageSize);
            DC->IntersectClipRect(client);
            DC->DPtoLP(rect);
        }
    }
    Window->Paint(*DC, false, rect);
}

// ---- TPrinter ----------------------------------------------------------------------------

TPrinter::TPrinter(TModule*) : DeviceName(DefaultPrinterName()) {}

TPrinter::~TPrinter() = default;

void TPrinter::SetPage(double widthMm, double heightMm, int dpi) {
    PageWidthMm = widthMm;
    PageHeightMm = heightMm;
    Dpi = dpi;
}

bool TPrinter::Print(TWindow*, TPrintout& printout) {
    Error = NoError;
    if (OutputFile.empty()) {
        Error = NoOutput;
        return false;
    }
    TPrintDC dc(OutputFile, Dpi, PageWidthMm, PageHeightMm);
    const TSize pageSize(dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES));
    printout.SetPrintParams(&dc, pageSize);

    int minPage = 1;
    int maxPage = 1;
    int fromPage = 1;
    int toPage = 1;
    printout.GetDialogInfo(minPage, maxPage, fromPage, toPage);
    fromPage = std::max(fromPage, minPage);
    toPage = std::min(toPage, maxPage);

    printout.BeginPrinting();
    if (dc.StartDoc(printout.GetTitle().c_str()) <= 0) {
        Error = StartFailed;
        printout.EndPrinting();
        printout.SetPrintParams(nullptr, TSize());
        return false;
    }
    printout.BeginDocument(fromPage, toPage, 0);
    for (int page = fromPage; page <= toPage && printout.HasPage(page); ++page) {
        if (dc.StartPage() <= 0) {
            Error = PageFailed;
            break;
        }
        // Each page starts from the DC as the document began.
        const int saved = dc.SaveDC();
        TRect area(0, 0, pageSize.cx, pageSize.cy);
        printout.PrintPage(page, area, 0);
        dc.RestoreObjects();
        dc.RestoreDC(saved);
        if (dc.EndPage() <= 0) {
            Error = PageFailed;
            break;
        }
    }
    printout.EndDocument();
    if (Error == NoError) {
        dc.EndDoc();
    } else {
        dc.AbortDoc();
    }
    printout.EndPrinting();
    printout.SetPrintParams(nullptr, TSize());
    return Error == NoError;
}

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
