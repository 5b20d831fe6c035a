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
// The printer DC prints on the system's default printer (through its
// printing service) or writes a PDF file: into the output file the printer
// is given, or the one the user picks when no printer is installed.

#include "platform/owl/DC.h"
#include "platform/win/WinGdiTypes.h"
#include "shared/Export.h"

#include <functional>
#include <memory>
#include <string>

class QPrinter;
class QString;
class QWidget;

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

// What the print dialog leaves for a job: the pages there are (from the
// printout), the pages chosen, and where they go: the printer by name, or
// a PDF file.
struct TPrintDialogData {
    int MinPage = 1;
    int MaxPage = 1;
    int FromPage = 1;
    int ToPage = 1;
    // The printer; empty when no printer is installed.
    std::string DeviceName;
    // The PDF file (the file system's path) the pages go to instead of the
    // printer; empty to print on the printer.
    std::string OutputFile;
    // Non-zero when there is nothing to print on.
    int Error = 0;
};

class CLY_EXPORT TPrinter {
public:
    // What went wrong in the last Print (0 when it printed, or when the
    // user cancelled the print dialog).
    enum TError { NoError = 0, NoOutput = -1, StartFailed = -2, PageFailed = -3, WriteFailed = -4, NoPages = -5 };

    // The module is accepted for the class library's shape; the printer
    // does not load anything from it.
    explicit TPrinter(TModule* module = nullptr);
    virtual ~TPrinter();
    TPrinter(const TPrinter&) = delete;
    TPrinter& operator=(const TPrinter&) = delete;

    // Name of the printer (the default printer when the printer was first
    // needed; empty when there was none: then the pages go to a PDF file).
    const std::string& GetDeviceName() const {
        TakeDefaults();
        return Data.DeviceName;
    }
    TPrintDialogData& GetSetup() {
        TakeDefaults();
        return Data;
    }
    const TPrintDialogData& GetSetup() const {
        TakeDefaults();
        return Data;
    }

    // The PDF file the pages go to in place of the printer (empty: the
    // printer), and the PDF page in millimetres (portrait) and dots per
    // inch (DefaultPaperSize at 300 dots per inch unless set).
    void SetOutputFile(const std::string& path) { Data.OutputFile = path; }
    const std::string& GetOutputFile() const { return Data.OutputFile; }
    void SetPage(double widthMm, double heightMm, int dpi);

    // The page size of the job's DC in device units, and taking it again
    // from a DC that was reset to another orientation.
    TSize GetPageSize() const { return PageSize; }
    void SetPageSizes(const TPrintDC& dc);

    // The printer's device mode for its current settings (the device name
    // and the orientation of its paper).
    DEVMODE GetDevMode() const;

    // The system's page set-up dialog for the printer (paper and
    // orientation); with no printer it sets up the PDF page.
    virtual void Setup(TWindow* parent);

    // Prints the printout's pages. With `prompt` the print dialog comes
    // first (the system's print dialog when there is a printer, else a
    // choice of PDF file): cancelling it prints nothing and reports no
    // error. Without `prompt` the pages go to the output file, else to the
    // printer. False, with GetError() and GetErrorText() telling why, when
    // there is nowhere to print, the printout has no page to print, or the
    // document, a page or the file could not be written; nothing is then
    // sent to the printer and no PDF file is left behind.
    virtual bool Print(TWindow* parent, TPrintout& printout, bool prompt = false);
    int GetError() const { return Error; }
    const std::string& GetErrorText() const { return ErrorText; }

    // Answers the print dialog in place of the user (tests): the data
    // holds the page range and the printer; the answer may change the range
    // and set an output file; false cancels. Returns the previous hook; an
    // empty hook brings the dialog back.
    using TPrintDialogHook = std::function<bool(TPrintDialogData& data)>;
    static TPrintDialogHook SetPrintDialogHook(TPrintDialogHook hook);

    // The system's default printer, empty when none is installed or when
    // the process has no GUI application to reach the printing system.
    static std::string DefaultPrinterName();

private:
    // Takes the system's default printer and its paper, once, on the first
    // call: asking the printing system loads its plug-in and the libraries
    // behind it, which a run that never prints (or the start before the
    // first window shows) should not wait for.
    void TakeDefaults() const;
    bool RunPrintDialog(TWindow* parent);
    QPrinter& SystemPrinter();
    void Fail(int error, const std::string& text);

    mutable bool DefaultsTaken = false;
    mutable TPrintDialogData Data;
    std::unique_ptr<QPrinter> Device;
    mutable double PageWidthMm = 0;
    mutable double PageHeightMm = 0;
    int Dpi = 300;
    TSize PageSize;
    int Error = NoError;
    std::string ErrorText;
};

// A sheet of paper in millimetres, portrait.
struct TPaperSize {
    double WidthMm = 210.0;
    double HeightMm = 297.0;
};

// The paper every printout and report of the program is laid out on when
// the user chose none: the default printer's paper, or without a printer the
// paper of the user's locale (LC_PAPER: Letter in the United States, A4 in
// most other places); A4 when neither is known.
CLY_EXPORT TPaperSize DefaultPaperSize();

// Asks for the PDF (or other) file to save to, opening in the folder of the
// file chosen last (kept in the user's settings, as the system's file
// dialog keeps its last folders), else in the user's documents folder, with
// `suggestedName` offered. `filters` are Qt name filters; `chosenFilter`
// (may be null) gets the one the user picked. Returns the file system's
// path, empty when the user cancelled; a chosen file's folder is remembered.
CLY_EXPORT std::string ChooseOutputFile(QWidget* owner, const QString& title,
                                        const std::string& suggestedName, const QString& filters,
                                        QString* chosenFilter = nullptr);
// The folder ChooseOutputFile opens in, and remembering a chosen file's.
CLY_EXPORT std::string OutputFolder();
CLY_EXPORT void RememberOutputFolder(const std::string& file);

} // namespace OWL
