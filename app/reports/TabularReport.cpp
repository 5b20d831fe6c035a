/*
 * Lays out a table of text rows on fixed-size pages and sends it to a printer, a PDF file, a
 * preview dialog or a text, RTF or HTML file. Print picks the route: paged output goes through
 * PaintPage, while the other formats are built elsewhere from the whole report and written in one
 * step. Page arithmetic and painting share the layout's measures in inches, which turn into device
 * dots only at drawing time, so they must agree on what takes up height. Pages count from zero
 * inside and from one in printed text. The preview hook is the one piece of state shared between
 * reports.
 */
#include "app/reports/TabularReport.h"

#include "app/reports/ReportExport.h"
#include "platform/owl/Printer.h"

#include "platform/win/AtomicFile.h"
#include "platform/win/Cp1252.h"
#include "platform/win/DateFormat.h"
#include "platform/win/FileTime.h"
#include "platform/win/TempFile.h"

#include <QFile>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPen>
#include <QPrinter>
#include <QPrintPreviewDialog>
#include <QPrinterInfo>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <unistd.h>
#include <utility>

namespace calyra {

QSizeF DefaultPaperInches() {
    const OWL::TPaperSize paper = OWL::DefaultPaperSize();
    return {paper.WidthMm / 25.4, paper.HeightMm / 25.4};
}

namespace {

QString ToQt(const std::string& text) {
    return QString::fromStdString(win::Cp1252ToUtf8(text));
}

// Whole lines that fit in `height`; a hair of rounding does not lose one.
int LinesIn(double height, double lineHeight) {
    // In doubles 0.6 / 0.2 comes out just under 3, and a bare floor would give 2 lines. The
    // minimum of 1 keeps paging moving forward and keeps PageCount from dividing by zero when the
    // headings fill the region.
    return std::max(1, static_cast<int>(std::floor(height / lineHeight + 1e-6)));
}

int Dots(double inches, double dpi) {
    return static_cast<int>(std::lround(inches * dpi));
}

Qt::Alignment QtAlign(TReportAlign align) {
    switch (align) {
    case TReportAlign::Centre:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    case TReportAlign::Right:
        return Qt::AlignRight | Qt::AlignVCenter;
    // Left shares the final return, which also serves a value outside the enumeration.
    case TReportAlign::Left:
        break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

// Removes a temporary file when it goes.
class TempPdf {
public:
    // An empty path means the file could not be created; PrintPages checks for that, and the
    // destructor then has nothing to remove.
    TempPdf() : path_(win::CreateTempFile(win::UserTempFolder(), "RPT")) {}
    ~TempPdf() {
        if (!path_.empty()) {
            ::unlink(path_.c_str());
        }
    }
    // Not copyable, since the first copy to go would delete the file under the other.
    TempPdf(const TempPdf&) = delete;
    TempPdf& operator=(const TempPdf&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

} // namespace

namespace {

SYSTEMTIME SystemTimeOf(const QDateTime& when) {
    SYSTEMTIME st;
    st.wYear = static_cast<WORD>(when.date().year());
    st.wMonth = static_cast<WORD>(when.date().month());
    st.wDay = static_cast<WORD>(when.date().day());
    // Qt numbers the days 1 (Monday) to 7 (Sunday), SYSTEMTIME 0 (Sunday) to 6, so only Sunday
    // changes: 7 % 7 = 0.
    st.wDayOfWeek = static_cast<WORD>(when.date().dayOfWeek() % 7);
    st.wHour = static_cast<WORD>(when.time().hour());
    st.wMinute = static_cast<WORD>(when.time().minute());
    st.wSecond = static_cast<WORD>(when.time().second());
    return st;
}

} // namespace

// Gives the date in the user's short format, or an empty string for an invalid date or a failed
// conversion.
std::string ReportDateText(const QDate& date) {
    if (!date.isValid()) {
        return {};
    }
    const SYSTEMTIME st = SystemTimeOf(QDateTime(date, QTime(0, 0)));
    char text[80] = {};
    return GetDateFormat(LOCALE_USER_DEFAULT, 0, &st, nullptr, text, sizeof text) > 0 ? text : "";
}

std::string PrintedOnText(const QDateTime& when) {
    const SYSTEMTIME st = SystemTimeOf(when);
    // Zeroed so that a call that writes nothing leaves an empty string in the sentence.
    char date[80] = {};
    char time[40] = {};
    GetDateFormat(LOCALE_USER_DEFAULT, DATE_LONGDATE, &st, nullptr, date, sizeof date);
    // The short time: hours and minutes.
    GetTimeFormat(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &st, "h:mm tt", time, sizeof time);
    return std::string("Printed on ") + date + " at " + time;
}

std::string PageOfText(int page, int pages) {
    return "Page " + std::to_string(page) + " of " + std::to_string(pages);
}

TTabularReport::TTabularReport(TReportLayout layout) : layout_(std::move(layout)) {}

// The title takes height only when it has text, the same test PaintPage makes; the two must change
// together or rows run past the region. With a region of 9, title and headings of 0.5 each and
// rows of 0.25, 32 rows fit here and 34 on later pages.
int TTabularReport::RowsOnFirstPage() const {
    const double title = layout_.Title.Text.empty() ? 0.0 : layout_.TitleHeight;
    return LinesIn(layout_.RegionHeight - title - layout_.HeadingHeight, layout_.RowHeight);
}

int TTabularReport::RowsPerPage() const {
    return LinesIn(layout_.RegionHeight - layout_.HeadingHeight, layout_.RowHeight);
}

// A report without rows still has one page, with its headings. Otherwise the rows left after the
// first page are divided rounding up: with 32 and 34 rows per page, 100 rows give 1 + (68 + 33) /
// 34 = 3 pages, and 101 rows give 4.
int TTabularReport::PageCount() const {
    const int rows = static_cast<int>(Rows.size());
    const int first = RowsOnFirstPage();
    if (rows <= first) {
        return 1;
    }
    const int per = RowsPerPage();
    return 1 + (rows - first + per - 1) / per;
}

int TTabularReport::FirstRowOf(int page) const {
    return page <= 0 ? 0 : RowsOnFirstPage() + (page - 1) * RowsPerPage();
}

// The last page takes what is left: with 90 rows and pages of 32 and 34, page 2 starts at row 66
// and holds 24. A page past the end gives 0 instead of a negative count.
int TTabularReport::RowsOn(int page) const {
    const int capacity = page == 0 ? RowsOnFirstPage() : RowsPerPage();
    const int left = static_cast<int>(Rows.size()) - FirstRowOf(page);
    return std::clamp(left, 0, capacity);
}

void TTabularReport::DrawText(QPainter& painter, const std::string& text, double left, double top,
                              double width, double height, TReportAlign align, double dpi) const {
    // Position and size are in inches up to here.
    const QRect box(Dots(left, dpi), Dots(top, dpi), Dots(width, dpi), Dots(height, dpi));
    // Text longer than its box is cut at the box, as the bands clip it.
    painter.save();
    // The save and restore around this keep the clip from cutting whatever is drawn next.
    painter.setClipRect(box);
    painter.drawText(box, static_cast<int>(QtAlign(align) | Qt::TextSingleLine), ToQt(text));
    painter.restore();
}

// Paints one page, counted from zero, on a painter that is already begun. `dpi` must be the target
// device's resolution, as every position and font size is scaled by it.
void TTabularReport::PaintPage(QPainter& painter, int page, double dpi) const {
    const TReportLayout& l = layout_;
    QFont font(ToQt(l.FontFamily));
    // Points are 1/72 inch, so 10 points at 600 dpi become 83 pixels. The lower bound matters
    // because Qt refuses a pixel size of zero.
    font.setPixelSize(std::max(1, Dots(l.FontPoints / 72.0, dpi)));
    painter.setFont(font);
    painter.setPen(QPen(Qt::black, std::max(1, Dots(0.01, dpi))));

    // Page lines.
    DrawText(painter, PrintedOnText(PrintedAt), l.PageLineLeft.Left, l.PageLineTop,
             l.PageLineLeft.Width, l.RowHeight, l.PageLineLeft.Align, dpi);
    DrawText(painter, PageOfText(page + 1, PageCount()), l.PageLineRight.Left, l.PageLineTop,
             l.PageLineRight.Width, l.RowHeight, l.PageLineRight.Align, dpi);

    double top = l.RegionTop;
    if (page == 0 && !l.Title.Text.empty()) {
        QFont titleFont = font;
        titleFont.setPixelSize(std::max(1, Dots(l.TitlePoints / 72.0, dpi)));
        painter.setFont(titleFont);
        DrawText(painter, l.Title.Text, l.RegionLeft + l.Title.Box.Left, top, l.Title.Box.Width,
                 l.TitleHeight, l.Title.Box.Align, dpi);
        painter.setFont(font);
        top += l.TitleHeight;
    }

    // The rule under the headings sits 0.05 inch above the end of the heading band, which leaves a
    // gap before the first row.
    const double headingText = l.HeadingHeight - 0.05;
    for (const TReportLabel& heading : l.Headings) {
        DrawText(painter, heading.Text, l.RegionLeft + heading.Box.Left, top, heading.Box.Width,
                 headingText, heading.Box.Align, dpi);
    }
    const int lineY = Dots(top + headingText, dpi);
    painter.drawLine(Dots(l.RegionLeft, dpi), lineY, Dots(l.RegionLeft + l.HeadingLineLength, dpi),
                     lineY);
    top += l.HeadingHeight;

    const int first = FirstRowOf(page);
    const int count = RowsOn(page);
    for (int r = 0; r < count; ++r) {
        const std::vector<std::string>& row = Rows[static_cast<std::size_t>(first + r)];
        // A short row leaves its last columns blank, and cells beyond the layout's columns are not
        // drawn.
        const std::size_t columns = std::min(row.size(), l.Columns.size());
        for (std::size_t c = 0; c < columns; ++c) {
            const TReportBox& box = l.Columns[c];
            DrawText(painter, row[c], l.RegionLeft + box.Left, top, box.Width, l.RowHeight,
                     box.Align, dpi);
        }
        top += l.RowHeight;
    }
}

namespace {

// Guards previewHook, which is set and read through different methods.
std::mutex previewHookMutex;
TTabularReport::TPreviewHook previewHook;

// Writes a whole file in place, or leaves the old one (or none).
bool WriteReportFile(const std::string& path, const std::string& bytes, std::string& error) {
    if (path.empty()) {
        error = "No file name was given for the report.";
        return false;
    }
    // The result is zero or an errno value. The path is UTF-8 but the message is in code page
    // 1252, hence the conversion.
    if (const int failed = win::WriteFileAtomically(path, bytes, 0644); failed != 0) {
        error = "Could not write " + win::Utf8ToCp1252(path) + ": " + std::strerror(failed) + ".";
        return false;
    }
    return true;
}

} // namespace

// Returns the hook that was set before, so a caller can put it back afterwards.
TTabularReport::TPreviewHook TTabularReport::SetPreviewHook(TPreviewHook hook) {
    const std::lock_guard<std::mutex> lock(previewHookMutex);
    return std::exchange(previewHook, std::move(hook));
}

bool TTabularReport::Print(const TReportOutput& output, std::string& error) const {
    switch (output.Destination) {
    case TReportOutput::Kind::Printer:
    case TReportOutput::Kind::PdfFile: return PrintPages(output, error);
    case TReportOutput::Kind::Preview: return Preview(error);
    case TReportOutput::Kind::TextFile: return WriteReportFile(output.Path, ReportAsText(*this), error);
    case TReportOutput::Kind::RtfFile: return WriteReportFile(output.Path, ReportAsRtf(*this), error);
    case TReportOutput::Kind::HtmlFile: return WriteReportFile(output.Path, ReportAsHtml(*this), error);
    }
    return false;
}

// The layout measures from the paper's edge, so the full page is used with no margins; otherwise
// the printer's margins would shift everything.
void TTabularReport::SetUpPrinter(QPrinter& printer) const {
    printer.setFullPage(true);
    printer.setPageLayout(
        QPageLayout(QPageSize(QSizeF(layout_.PageWidth, layout_.PageHeight), QPageSize::Inch),
                    QPageLayout::Portrait, QMarginsF()));
}

void TTabularReport::PaintAll(QPrinter& printer, QPainter& painter) const {
    const double dpi = printer.resolution();
    const int pages = PageCount();
    for (int page = 0; page < pages; ++page) {
        // Beginning the painter already opened the first page, so a new one is asked for only
        // between pages.
        if (page > 0 && !printer.newPage()) {
            return;
        }
        PaintPage(painter, page, dpi);
    }
}

bool TTabularReport::Preview(std::string& error) const {
    QPrinter printer(QPrinter::HighResolution);
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (!info.isNull()) {
        printer.setPrinterName(info.printerName());
    } else {
        // Without a printer the preview still shows the pages; its print
        // button then writes a PDF file.
        printer.setOutputFormat(QPrinter::PdfFormat);
    }
    SetUpPrinter(printer);
    QPrintPreviewDialog dialog(&printer);
    dialog.setWindowTitle(QStringLiteral("Print Preview"));
    // The dialog asks for the pages whenever it needs them, possibly several times, so each
    // request paints the whole report afresh at the resolution of the printer it hands over.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [this](QPrinter* target) {
                         QPainter painter;
                         if (painter.begin(target)) {
                             PaintAll(*target, painter);
                             painter.end();
                         }
                     });
    TPreviewHook hook;
    {
        const std::lock_guard<std::mutex> lock(previewHookMutex);
        // Copied under the lock but run after it is released, so a hook may itself call
        // SetPreviewHook without deadlock.
        hook = previewHook;
    }
    if (hook) {
        hook(dialog);
    } else {
        dialog.exec();
    }
    // Closing the dialog without printing is no failure.
    error.clear();
    return true;
}

// A PDF is painted into a temporary file first and copied to its destination only when complete,
// so a failure while painting leaves an existing file there untouched.
bool TTabularReport::PrintPages(const TReportOutput& output, std::string& error) const {
    const bool toPdf = output.Destination == TReportOutput::Kind::PdfFile;
    // Declared before the printer and painter so that it is destroyed after them, and the file is
    // removed only once they are done with it.
    std::unique_ptr<TempPdf> temp;
    QPrinter printer(QPrinter::HighResolution);
    if (toPdf) {
        if (output.Path.empty()) {
            error = "No file name was given for the report.";
            return false;
        }
        temp = std::make_unique<TempPdf>();
        if (temp->Path().empty()) {
            error = "The report could not be made: no temporary file.";
            return false;
        }
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(temp->Path()));
    } else {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull()) {
            error = "There is no printer to print the report on.";
            return false;
        }
        printer.setPrinterName(info.printerName());
    }
    SetUpPrinter(printer);

    QPainter painter;
    if (!painter.begin(&printer)) {
        error = toPdf ? "The report could not be made." : "The printer could not be started.";
        return false;
    }
    const double dpi = printer.resolution();
    const int pages = PageCount();
    for (int page = 0; page < pages; ++page) {
        if (page > 0 && !printer.newPage()) {
            painter.end();
            // Names the page that could not be started, counting from one.
            error = "The report stopped at page " + std::to_string(page + 1) + ".";
            return false;
        }
        PaintPage(painter, page, dpi);
    }
    // Ending the painter completes the PDF, so this has to come before the file is read back.
    if (!painter.end()) {
        error = "The report could not be finished.";
        return false;
    }
    if (!toPdf) {
        return true;
    }

    QFile made(QString::fromStdString(temp->Path()));
    if (!made.open(QIODevice::ReadOnly)) {
        error = "The report could not be made.";
        return false;
    }
    const QByteArray bytes = made.readAll();
    made.close();
    // The size is passed explicitly because a PDF can contain zero bytes, which would cut a plain
    // C string short.
    return WriteReportFile(output.Path,
                           std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                           error);
}

} // namespace calyra
