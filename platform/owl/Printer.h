#pragma once

// Printing in the class library's shape.
//
// TPrinter runs the print loop: it makes the printer DC, hands it and the
// page size to a TPrintout, and asks the printout for each page between
// StartPage and EndPage. Every page starts from the DC as it was before the
// page (the loop saves and restores the DC around it), so what one page
// sets up never leaks into the next.
//
// TWindowPrintout prints a window as it shows on the screen: before it
// calls the window's Paint for the page, it maps the window's client area
// onto the page (the window extent is the client size, the viewport extent
// the page size, equal units in x and y unless told otherwise). A view's
// Paint therefore finds the page mapping already set, exactly as on the
// screen it finds its client area, and prints unchanged.
//
// The printer DC writes a PDF file: the printer stands for the system's
// default printer by name, and the pages go into the output file the
// printer is given.

#include "platform/owl/DC.h"
#include "platform/win/WinGdiTypes.h"
#include "shared/Export.h"

#include <string>

namespace OWL {

class TModule;
class TWindow;

class CLY_EXPORT TPrintout {
public:
    explicit TPrintout(const char* title);
    virtual ~TPrintout();
    TPrintout(const TPrintout&) = delete;
    TPrintout& operator=(const TPrintout&) = delete;

    const std::string& GetTitle() const { return Title; }

    // The DC the pages print on and the page size in device units; set by
    // the printer before printing starts.
    virtual void SetPrintParams(TPrintDC* dc, TSize pageSize);
    // The pages there are and the range to print (all by default: 1 to 1).
    virtual void GetDialogInfo(int& minPage, int& maxPage, int& selFromPage, int& selToPage);
    virtual void BeginPrinting();
    virtual void BeginDocument(int startPage, int endPage, unsigned flags);
    virtual bool HasPage(int page);
    // Prints one page; `rect` is the page's area in device units.
    virtual void PrintPage(int page, TRect& rect, unsigned flags);
    virtual void EndDocument();
    virtual void EndPrinting();

    TPrintDC* GetDC() const { return DC; }
    TSize GetPageSize() const { return PageSize; }

protected:
    std::string Title;
    TPrintDC* DC = nullptr;
    TSize PageSize;
};

class CLY_EXPORT TWindowPrintout : public TPrintout {
public:
    TWindowPrintout(const char* title, TWindow* window);

    // One page.
    void GetDialogInfo(int& minPage, int& maxPage, int& selFromPage, int& selToPage) override;
    bool HasPage(int page) override;
    // Maps the window's client area onto the page (when scaling), clips to
    // it and calls the window's Paint with the page's area in logical
    // units.
    void PrintPage(int page, TRect& rect, unsigned flags) override;

    // Scaling on (the default) maps the client area onto the page with the
    // mapping mode (MM_ISOTROPIC by default: the window keeps its shape);
    // off, the window paints in the DC's own units.
    void SetScaling(bool scale, int mapMode = MM_ISOTROPIC) {
        Scale = scale;
        MapMode = mapMode;
    }

protected:
    TWindow* Window;
    bool Scale = true;
    int MapMode = MM_ISOTROPIC;
};

class CLY_EXPORT TPrinter {
public:
    // What went wrong in the last Print (0 when it printed).
    enum TError { NoError = 0, NoOutput = -1, StartFailed = -2, PageFailed = -3 };

    // The module is accepted for the class library's shape; the printer
    // does not load anything from it.
    explicit TPrinter(TModule* module = nullptr);
    virtual ~TPrinter();

    // Name of the printer (the default printer when the object was made;
    // empty when there was none).
    const std::string& GetDeviceName() const { return DeviceName; }

    // The PDF file the pages go to, and the page in millimetres and dots
    // per inch (A4 portrait at 300 dots per inch unless set).
    void SetOutputFile(const std::string& path) { OutputFile = path; }
    const std::string& GetOutputFile() const { return OutputFile; }
    void SetPage(double widthMm, double heightMm, int dpi);

    // Prints the printout's pages (its selected range) into the output
    // file. False, with GetError() telling why, when there is no output
    // file or the document or a page could not be started.
    virtual bool Print(TWindow* parent, TPrintout& printout);
    int GetError() const { return Error; }

    // The system's default printer, empty when none is installed or when
    // the process has no GUI application to reach the printing system.
    static std::string DefaultPrinterName();

private:
    std::string DeviceName;
    std::string OutputFile;
    double PageWidthMm = 210.0;
    double PageHeightMm = 297.0;
    int Dpi = 300;
    int Error = NoError;
};

} // namespace OWL
