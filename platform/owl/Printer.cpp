/*
 * Runs print jobs page by page on the system printer or into a PDF file, and finds the paper,
 * printer and output folder they start from. Print drives the job: it asks the printout for its
 * pages, may run the dialog, makes a DC for the file or the shared QPrinter, then calls the
 * printout from SetPrintParams to EndPrinting in a fixed order. Data carries the choices between
 * these steps, and its output file decides the target. The default printer and paper are looked up
 * on first use, so the methods that need them go through TakeDefaults. The free functions at the
 * end serve dialogs outside a job too.
 */
#include "platform/owl/Printer.h"

#include "platform/owl/Window.h"

#include "platform/owl/QtText.h"
#include "platform/win/Registry.h"
#include "platform/win/ShellFolders.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <cstdio>
#include <langinfo.h>
#include <locale.h>
#include <mutex>
#include <sys/stat.h>

namespace OWL {

// ---- TPrintout ---------------------------------------------------------------------------

TPrintout::TPrintout(const char* title) : Title(title ? title : "") {}

TPrintout::~TPrintout() = default;

// The DC is only borrowed: Print passes the address of a DC it owns and sets it back to null
// before that DC is destroyed, so a printout must not keep the pointer beyond EndPrinting.
void TPrintout::SetPrintParams(TPrintDC* dc, TSize pageSize) {
    DC = dc;
    PageSize = pageSize;
}

// Print takes a selection bound above 0 as it stands and replaces 0 or less by the matching end of
// the page range. An override with 8 pages may therefore return 1, 8, 0, 0 to ask for all of them.
void TPrintout::GetDialogInfo(int& minPage, int& maxPage, int& selFromPage, int& selToPage) {
    minPage = 1;
    maxPage = 1;
    selFromPage = 1;
    selToPage = 1;
}

void TPrintout::BeginPrinting() {}

void TPrintout::BeginDocument(int, int, unsigned) {}

// Print asks this before each page of the range, and a false answer ends the loop without an error
// once a page has been printed. An override with more pages must extend this as well as
// GetDialogInfo, or printing stops after page 1.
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
        // An empty client area would give a window extent of zero, so the mapping is skipped and
        // Paint gets the page rectangle in device units.
        if (client.Width() > 0 && client.Height() > 0) {
            DC->SetMapMode(MapMode);
            DC->SetWindowOrg(TPoint(0, 0));
            DC->SetViewportOrg(TPoint(0, 0));
            DC->SetWindowExt(TSize(client.Width(), client.Height()));
            DC->SetViewportExt(PageSize);
            // The clip and the conversion work in logical units, so they must follow the mapping.
            // With a client area of 400 by 200 on a page of 2400 by 3000, the isotropic scale is
            // the smaller of 6 and 15: the window covers 2400 by 1200, and Paint gets the page as
            // 400 by 500.
            DC->IntersectClipRect(client);
            DC->DPtoLP(rect);
        }
    }
    Window->Paint(*DC, false, rect);
}

// ---- TPrinter ----------------------------------------------------------------------------

namespace {

std::mutex hookMutex;
TPrinter::TPrintDialogHook dialogHook;

// Copies the hook under the lock and lets the caller run the copy after the lock is released, so
// that a hook may call SetPrintDialogHook itself without a deadlock.
TPrinter::TPrintDialogHook CurrentHook() {
    const std::lock_guard<std::mutex> lock(hookMutex);
    return dialogHook;
}

QWidget* ParentWidget(TWindow* parent) { return parent ? parent->GetWidget() : nullptr; }

} // namespace

TPrinter::TPrinter(TModule*) {}

TPrinter::~TPrinter() = default;

// The const getters call this, which is why the fields it fills are mutable. A default printer
// changed in the system later is not noticed by this object.
void TPrinter::TakeDefaults() const {
    if (DefaultsTaken) {
        return;
    }
    DefaultsTaken = true;
    Data.DeviceName = DefaultPrinterName();
    const TPaperSize paper = DefaultPaperSize();
    PageWidthMm = paper.WidthMm;
    PageHeightMm = paper.HeightMm;
}

void TPrinter::SetPage(double widthMm, double heightMm, int dpi) {
    // The defaults are taken first, because a first call of TakeDefaults after this one would
    // overwrite the page set here with the default paper.
    TakeDefaults();
    PageWidthMm = widthMm;
    PageHeightMm = heightMm;
    Dpi = dpi;
}

void TPrinter::SetPageSizes(const TPrintDC& dc) {
    PageSize = TSize(dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES));
}

// The QPrinter is made once and kept, so the paper and orientation chosen in a dialog carry over
// to GetDevMode and to the DC that Print makes. Without a printer name it becomes a PDF printer,
// which gives Setup a page to work on.
QPrinter& TPrinter::SystemPrinter() {
    TakeDefaults();
    if (!Device) {
        Device = std::make_unique<QPrinter>(QPrinter::HighResolution);
        if (!Data.DeviceName.empty()) {
            Device->setPrinterName(QString::fromStdString(Data.DeviceName));
        } else {
            Device->setOutputFormat(QPrinter::PdfFormat);
            Device->setPageSize(QPageSize(QSizeF(PageWidthMm, PageHeightMm), QPageSize::Millimeter));
        }
    }
    return *Device;
}

DEVMODE TPrinter::GetDevMode() const {
    TakeDefaults();
    DEVMODE mode;
    // A name too long for the fixed field is cut, and snprintf still ends it with a null.
    std::snprintf(mode.dmDeviceName, sizeof mode.dmDeviceName, "%s", Data.DeviceName.c_str());
    mode.dmFields = DM_ORIENTATION;
    // Asking for the mode does not create the QPrinter: until Setup or a print job has made it,
    // the answer is portrait.
    const bool landscape = Device && Device->pageLayout().orientation() == QPageLayout::Landscape;
    mode.dmOrientation = landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    return mode;
}

void TPrinter::Setup(TWindow* parent) {
    QPrinter& printer = SystemPrinter();
    QPageSetupDialog dialog(&printer, ParentWidget(parent));
    // With a printer, the choices stay in the QPrinter itself. Only the PDF page has to be copied
    // out, because Print builds its file DC from PageWidthMm and PageHeightMm.
    if (dialog.exec() != QDialog::Accepted || !Data.DeviceName.empty()) {
        return;
    }
    // No printer: the chosen paper becomes the PDF page.
    const QSizeF size = printer.pageLayout().pageSize().size(QPageSize::Millimeter);
    PageWidthMm = size.width();
    PageHeightMm = size.height();
}

TPrinter::TPrintDialogHook TPrinter::SetPrintDialogHook(TPrintDialogHook hook) {
    const std::lock_guard<std::mutex> lock(hookMutex);
    return std::exchange(dialogHook, std::move(hook));
}

bool TPrinter::RunPrintDialog(TWindow* parent) {
    TakeDefaults();
    // The hook gets the live Data, so whatever it changes is what Print reads next, and no Qt
    // dialog is made.
    if (TPrintDialogHook hook = CurrentHook()) {
        return hook(Data);
    }
    QWidget* owner = ParentWidget(parent);
    if (Data.DeviceName.empty()) {
        // No printer installed: the pages go to a PDF file of the user's choice.
        const std::string file = ChooseOutputFile(owner, QStringLiteral("Print to PDF File"),
                                                  "Calyra.pdf", QStringLiteral("PDF File (*.pdf)"));
        if (file.empty()) {
            return false;
        }
        Data.OutputFile = file;
        return true;
    }
    QPrinter& printer = SystemPrinter();
    // The QPrinter outlives the job, so the file name and range of an earlier dialog are cleared;
    // otherwise they would be read back below as if chosen now.
    printer.setOutputFileName(QString());
    printer.setFromTo(0, 0);
    QPrintDialog dialog(&printer, owner);
    dialog.setMinMax(Data.MinPage, Data.MaxPage);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, Data.MaxPage > Data.MinPage);
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    // Unless the user picked a range, the pages that Print took from the printout stand. A missing
    // last page means up to the end: from 3 with a last page of 0 in an 8-page document gives 3 to
    // 8.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        Data.FromPage = printer.fromPage();
        Data.ToPage = printer.toPage() > 0 ? printer.toPage() : Data.MaxPage;
    }
    // "Print to file" in the dialog writes a PDF file.
    Data.OutputFile = FileSystemName(printer.outputFileName());
    if (!Data.OutputFile.empty()) {
        RememberOutputFolder(Data.OutputFile);
        const QSizeF size = printer.pageLayout().pageSize().size(QPageSize::Millimeter);
        PageWidthMm = size.width();
        PageHeightMm = size.height();
    }
    return true;
}

// The code is that of the latest call, while the text of the first one is kept. Print resets both
// at its start, so neither carries over from an earlier job.
void TPrinter::Fail(int error, const std::string& text) {
    Error = error;
    if (ErrorText.empty()) {
        ErrorText = text;
    }
}

bool TPrinter::Print(TWindow* parent, TPrintout& printout, bool prompt) {
    TakeDefaults();
    Error = NoError;
    ErrorText.clear();
    int selFrom = 0;
    int selTo = 0;
    printout.GetDialogInfo(Data.MinPage, Data.MaxPage, selFrom, selTo);
    Data.FromPage = selFrom > 0 ? selFrom : Data.MinPage;
    Data.ToPage = selTo > 0 ? selTo : Data.MaxPage;
    if (prompt && !RunPrintDialog(parent)) {
        return false; // cancelled by the user
    }
    // An output file wins over the printer even when both are known. Neither is there when no
    // printer is installed and no caller, dialog or hook has set a file.
    const bool toFile = !Data.OutputFile.empty();
    if (!toFile && Data.DeviceName.empty()) {
        Fail(NoOutput, "There is no printer to print on.");
        return false;
    }
    const std::string target = toFile ? Data.OutputFile : Data.DeviceName;
    std::unique_ptr<TPrintDC> dcHolder = toFile ? std::make_unique<TPrintDC>(Data.OutputFile, Dpi, PageWidthMm, PageHeightMm)
                                                : std::make_unique<TPrintDC>(SystemPrinter());
    TPrintDC& dc = *dcHolder;
    SetPageSizes(dc);
    printout.SetPrintParams(&dc, PageSize);

    // The dialog or a hook may ask for pages the printout does not have: 3 to 20 with pages 1 to 8
    // prints 3 to 8. A range that ends before it starts runs no page and is reported as NoPages.
    const int fromPage = std::max(Data.FromPage, Data.MinPage);
    const int toPage = std::min(Data.ToPage, Data.MaxPage);

    // From here on BeginPrinting is matched by EndPrinting on both ways out, while BeginDocument
    // and EndDocument run only when StartDoc succeeded.
    printout.BeginPrinting();
    if (dc.StartDoc(printout.GetTitle().c_str()) <= 0) {
        Fail(StartFailed, toFile ? "The file " + target + " cannot be written."
                                 : "The printer " + target + " cannot start the document.");
        printout.EndPrinting();
        printout.SetPrintParams(nullptr, TSize());
        return false;
    }
    printout.BeginDocument(fromPage, toPage, 0);
    int printed = 0;
    // A page counts as printed only after EndPage succeeded, since a break leaves the loop before
    // the increments.
    for (int page = fromPage; page <= toPage && printout.HasPage(page); ++page, ++printed) {
        if (dc.StartPage() <= 0) {
            Fail(PageFailed, "Page " + std::to_string(page) + " could not be started.");
            break;
        }
        // Each page starts from the DC as the document began.
        const int saved = dc.SaveDC();
        // The area is made anew for each page, because PrintPage takes it by reference and may
        // turn it into logical units.
        TRect area(0, 0, PageSize.cx, PageSize.cy);
        printout.PrintPage(page, area, 0);
        dc.RestoreObjects();
        dc.RestoreDC(saved);
        if (dc.EndPage() <= 0) {
            Fail(PageFailed, "Page " + std::to_string(page) + " could not be printed.");
            break;
        }
    }
    printout.EndDocument();
    if (Error == NoError && printed == 0) {
        Fail(NoPages, "There is nothing to print.");
    }
    // The document is completed only when no step has failed. After a failed page, or with no page
    // at all, it is aborted instead.
    if (Error == NoError) {
        if (dc.EndDoc() <= 0) {
            Fail(WriteFailed, toFile ? "The file " + target + " cannot be written."
                                     : "The document could not be sent to the printer " + target + ".");
        }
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

// ---- paper and output files ----------------------------------------------------------------

namespace {

// Where the folder of the last output file is kept: beside the system file
// dialog's own memory of its folders.
constexpr const char* kLastFolderKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\ComDlg32\\LastVisitedFolder";
constexpr const char* kLastFolderValue = "Output";

// The paper of the user's LC_PAPER locale; false when the locale has none.
bool LocalePaper(TPaperSize& paper) {
    locale_t user = newlocale(LC_PAPER_MASK, "", static_cast<locale_t>(nullptr));
    if (user == static_cast<locale_t>(nullptr)) {
        return false;
    }
    // The C library gives these two as numbers in the place of the text.
    union {
        const char* text;
        unsigned int number;
    } width{}, height{};
    width.text = nl_langinfo_l(_NL_PAPER_WIDTH, user);
    height.text = nl_langinfo_l(_NL_PAPER_HEIGHT, user);
    // The locale can go before the values are used, because they are numbers held in the unions
    // and not pointers into it.
    freelocale(user);
    // Sizes of zero or above 2000 mm are refused before the paper is touched, so DefaultPaperSize,
    // which ignores the result, keeps its 210 by 297.
    if (width.number == 0 || height.number == 0 || width.number > 2000 || height.number > 2000) {
        return false;
    }
    paper.WidthMm = width.number;
    paper.HeightMm = height.number;
    return true;
}

bool IsFolder(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

TPaperSize DefaultPaperSize() {
    TPaperSize paper;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
        if (!printer.isNull() && printer.defaultPageSize().isValid()) {
            const QSizeF size = printer.defaultPageSize().size(QPageSize::Millimeter);
            // The shorter side becomes the width, so a sheet reported as 297 by 210 is still
            // returned as 210 by 297.
            paper.WidthMm = std::min(size.width(), size.height());
            paper.HeightMm = std::max(size.width(), size.height());
            return paper;
        }
    }
    LocalePaper(paper);
    return paper;
}

std::string OutputFolder() {
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, kLastFolderKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
        char folder[4096] = {};
        // One byte of the zeroed buffer is held back, so the text ends with a null even if the
        // stored value has none.
        DWORD size = sizeof folder - 1;
        DWORD type = 0;
        const LONG read = RegQueryValueEx(key, kLastFolderValue, nullptr, &type,
                                          reinterpret_cast<BYTE*>(folder), &size);
        RegCloseKey(key);
        // A folder that has gone since is not offered.
        if (read == ERROR_SUCCESS && type == REG_SZ && IsFolder(folder)) {
            return folder;
        }
    }
    return win::PersonalFolder();
}

void RememberOutputFolder(const std::string& file) {
    if (file.empty()) {
        return;
    }
    const std::string folder = FileSystemName(QFileInfo(QtFileName(file)).absolutePath());
    HKEY key = nullptr;
    // A failure here is ignored: the file choice still holds, only its folder is not remembered.
    if (RegCreateKeyEx(HKEY_CURRENT_USER, kLastFolderKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                       nullptr) != ERROR_SUCCESS) {
        return;
    }
    // The size includes the terminating null, which belongs to a REG_SZ value.
    RegSetValueEx(key, kLastFolderValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                  static_cast<DWORD>(folder.size() + 1));
    RegCloseKey(key);
}

std::string ChooseOutputFile(QWidget* owner, const QString& title, const std::string& suggestedName,
                             const QString& filters, QString* chosenFilter) {
    const QString start = QDir(QtFileName(OutputFolder())).filePath(QtFileName(suggestedName));
    const QString file =
        QFileDialog::getSaveFileName(owner, title, start, filters, chosenFilter);
    if (file.isEmpty()) {
        return {};
    }
    const std::string path = FileSystemName(file);
    RememberOutputFolder(path);
    return path;
}

} // namespace OWL
