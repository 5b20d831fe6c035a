#pragma once

// A banded list report on the program's paper (the printer's or the
// locale's, as every printout of the program), as the patient-list and
// trace-list reports are laid out: a data region on the page holding a
// title band (first page only), a heading band (every page) and one data
// line per row; above the region, the page lines "Printed on ... at ..."
// on the left and "Page n of m" on the right. Measures are in inches;
// positions inside the bands count from the region's left edge, the region
// and the page lines are placed on the page.
//
// The report prints to the default printer or to a PDF file. A PDF is made
// in the private temporary folder and only then put in place, so a folder
// that cannot be written gets no partial file.

#include "app/reports/ReportOutput.h"

#include <QDateTime>
#include <QSizeF>

#include <functional>
#include <string>
#include <vector>

class QDialog;
class QPainter;
class QPrinter;

namespace calyra {

enum class TReportAlign { Left, Centre, Right };

// A box on a band: its left edge and width (inches) and how text sits in it.
struct TReportBox {
    double Left = 0.0;
    double Width = 1.0;
    TReportAlign Align = TReportAlign::Left;
};

struct TReportLabel {
    std::string Text; // code page 1252
    TReportBox Box;
};

// The paper every printout of the program is laid out on, in inches.
QSizeF DefaultPaperInches();

struct TReportLayout {
    double PageWidth = DefaultPaperInches().width();
    double PageHeight = DefaultPaperInches().height();
    double RegionLeft = 0.3;
    double RegionTop = 1.1;
    double RegionWidth = 7.9;
    double RegionHeight = 9.5;
    // Arial's metric twin, so text takes the room the layout gives it.
    std::string FontFamily = "Liberation Sans";
    double FontPoints = 10.0;

    // Title band of the first page; no band when the text is empty.
    TReportLabel Title;
    double TitlePoints = 18.0;
    double TitleHeight = 0.45;

    // Heading band: the headings and, under them, a line of this length.
    std::vector<TReportLabel> Headings;
    double HeadingLineLength = 7.9;
    double HeadingHeight = 0.3;

    // Data band: one box per column of a row.
    std::vector<TReportBox> Columns;
    double RowHeight = 0.2;

    // Page lines above the region.
    double PageLineTop = 0.8;
    TReportBox PageLineLeft{0.3, 5.0, TReportAlign::Left};
    TReportBox PageLineRight{5.6, 2.6, TReportAlign::Right};
};

class TTabularReport {
public:
    explicit TTabularReport(TReportLayout layout);

    const TReportLayout& Layout() const { return layout_; }
    // The data lines, one text per column (code page 1252).
    std::vector<std::vector<std::string>> Rows;
    // When the report was printed (shown on every page).
    QDateTime PrintedAt = QDateTime::currentDateTime();

    // Data lines on the first page and on each further page.
    int RowsOnFirstPage() const;
    int RowsPerPage() const;
    // Pages the rows take; an empty report still has its first page.
    int PageCount() const;
    // The first row on `page` (0-based) and how many rows it holds.
    int FirstRowOf(int page) const;
    int RowsOn(int page) const;

    // Draws page `page` (0-based) on a device of `dpi` dots per inch.
    void PaintPage(QPainter& painter, int page, double dpi) const;

    // Prints every page, shows them in a print preview (from which the
    // user may print them) or saves them as a file of the output's kind.
    // False with `error` set (a sentence for the user) when no printer is
    // there, the PDF cannot be made or a file cannot be written; no partial
    // file is left then.
    bool Print(const TReportOutput& output, std::string& error) const;

    // Shown by the preview in place of running it (tests): the dialog, set
    // up and filled, which the hook may look at and must close. Returns the
    // previous hook; an empty hook runs the dialog again.
    using TPreviewHook = std::function<void(QDialog& preview)>;
    static TPreviewHook SetPreviewHook(TPreviewHook hook);

private:
    bool PrintPages(const TReportOutput& output, std::string& error) const;
    bool Preview(std::string& error) const;
    // Lays out the printer's pages as the report's paper, without margins.
    void SetUpPrinter(QPrinter& printer) const;
    void PaintAll(QPrinter& printer, QPainter& painter) const;

    void DrawText(QPainter& painter, const std::string& text, double left, double top, double width,
                  double height, TReportAlign align, double dpi) const;

    TReportLayout layout_;
};

// A date in the user's short date format; empty for an invalid date.
std::string ReportDateText(const QDate& date);
// "Printed on <long date> at <short time>", in the user's formats.
std::string PrintedOnText(const QDateTime& when);
// "Page n of m".
std::string PageOfText(int page, int pages);

} // namespace calyra
