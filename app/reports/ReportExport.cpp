/*
 * Turns a tabular report into one string in three ways: fixed-pitch text, rich text and a web
 * page. The layout gives box positions in inches, which become character positions on a page grid,
 * tab stops in twips, or table columns grouped under headings. The text way walks the report page
 * by page, while the other two write the rows in one run. Cells are read as code page 1252 and
 * pass through OneLine, then through whatever escaping or conversion the format needs.
 */
#include "app/reports/ReportExport.h"

#include "platform/win/Cp1252.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace calyra {
namespace {

constexpr double kCharactersPerInch = 10.0;
constexpr double kLinesPerInch = 6.0;
constexpr int kTwipsPerInch = 1440;

int Characters(double inches) {
    return static_cast<int>(std::lround(inches * kCharactersPerInch));
}

int Line(double inches) {
    return static_cast<int>(std::lround(inches * kLinesPerInch));
}

int Twips(double inches) {
    return static_cast<int>(std::lround(inches * kTwipsPerInch));
}

// A cell's text on one line: line breaks and tabs become blanks.
std::string OneLine(std::string text) {
    // Replaced one for one, so a CR LF pair becomes two blanks. A tab left in would move to the
    // next stop in rich text.
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n' || c == '\t' || c == '\f'; },
        ' ');
    return text;
}

// One page of plain text: lines of blanks that labels are written into.
class TextPage {
public:
    // There is at least one line even for a page height of zero. Put overwrites letters in place,
    // so a line keeps its length of `columns`.
    TextPage(int columns, int lines)
        : columns_(columns), lines_(static_cast<std::size_t>(std::max(lines, 1)),
                                    std::string(static_cast<std::size_t>(columns), ' ')) {}

    // `text` in a box `left` inches from the page's edge, `width` wide, on
    // the line `top` inches down. Fixed-width letters take more room than
    // the printout's: a left-aligned text runs on past its box over blanks
    // only, and a text placed later to its right writes over the overrun.
    void Put(const std::string& text, double left, double width, double top, TReportAlign align) {
        const int line = Line(top);
        const int first = Characters(left);
        // Both edges are rounded and then subtracted, so boxes that touch in inches also touch in
        // columns. A box from 1.04 to 1.54 inches covers columns 10 to 14, and one starting at
        // 1.54 begins at column 15.
        const int room = std::max(0, Characters(left + width) - first);
        if (line < 0 || line >= static_cast<int>(lines_.size()) || room == 0) {
            return;
        }
        std::string& target = lines_[static_cast<std::size_t>(line)];
        std::string cut = OneLine(text);
        if (align == TReportAlign::Left) {
            std::size_t keep = std::min(cut.size(), static_cast<std::size_t>(room));
            // Beyond the box the text grows letter by letter until it ends, reaches the page edge
            // or meets something already written. With 5 columns of room at column 10, a text of 7
            // letters takes columns 10 to 16 when 15 and 16 are blank.
            while (keep < cut.size() && first + static_cast<int>(keep) < columns_ &&
                   target[static_cast<std::size_t>(first) + keep] == ' ') {
                ++keep;
            }
            cut.resize(keep);
        } else {
            // Centred and right-aligned texts lose what exceeds the box, as running over would
            // shift their alignment.
            cut = cut.substr(0, static_cast<std::size_t>(room));
        }
        int start = first;
        const int spare = std::max(0, room - static_cast<int>(cut.size()));
        if (align == TReportAlign::Centre) {
            // An odd remainder goes to the right: 5 letters in 8 columns leave 3 spare, so the
            // text starts 1 column in.
            start += spare / 2;
        } else if (align == TReportAlign::Right) {
            start += spare;
        }
        for (std::size_t i = 0; i < cut.size(); ++i) {
            const int at = start + static_cast<int>(i);
            if (at >= 0 && at < columns_) {
                target[static_cast<std::size_t>(at)] = cut[i];
            }
        }
    }

    std::string Text() const {
        // Trailing blank lines and blanks at the line ends are left out.
        std::size_t used = lines_.size();
        while (used > 0 && lines_[used - 1].find_first_not_of(' ') == std::string::npos) {
            --used;
        }
        std::string text;
        for (std::size_t i = 0; i < used; ++i) {
            const std::size_t end = lines_[i].find_last_not_of(' ');
            text += end == std::string::npos ? std::string() : lines_[i].substr(0, end + 1);
            text += '\n';
        }
        return text;
    }

private:
    int columns_;
    std::vector<std::string> lines_;
};

// Backslash and braces are control characters in rich text and get a backslash in front. Bytes
// from 0x80 up become a hex escape read in the document's code page, so 0xE9 is written as \'e9.
std::string RtfEscape(const std::string& text) {
    std::string out;
    for (char c : OneLine(text)) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += c;
        } else if (byte >= 0x80) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\'%02x", byte);
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

// A paragraph whose tab stops put each text in its box: left-aligned texts
// at the box's left edge, centred ones at its middle, right-aligned ones at
// its right edge. Positions count from the left margin.
std::string RtfLine(const std::vector<std::pair<std::string, TReportBox>>& cells) {
    // The n-th tab is meant for the n-th stop, so the texts have to follow the stops from left to
    // right. The stable sort keeps the given order for boxes with the same left edge.
    std::vector<std::pair<std::string, TReportBox>> sorted = cells;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.second.Left < b.second.Left; });
    std::string stops;
    std::string texts;
    for (const auto& [text, box] : sorted) {
        // For a box at 1 inch that is 2 inches wide, the stop is at 1440 twips for left, 2880 for
        // centred and 4320 for right alignment.
        switch (box.Align) {
        case TReportAlign::Left: stops += "\\tx" + std::to_string(Twips(box.Left)); break;
        case TReportAlign::Centre:
            stops += "\\tqc\\tx" + std::to_string(Twips(box.Left + box.Width / 2));
            break;
        case TReportAlign::Right:
            stops += "\\tqr\\tx" + std::to_string(Twips(box.Left + box.Width));
            break;
        }
        texts += "\\tab " + RtfEscape(text);
    }
    // \pard and \plain drop the tab stops and character format of the paragraph before.
    // ReportAsRtf searches for \fs20 and \plain and changes the first match, so both must stay
    // ahead of the cell texts.
    return "\\pard\\plain\\f0\\fs20" + stops + texts + "\\par\n";
}

std::string HtmlEscape(const std::string& cp1252) {
    std::string out;
    // Conversion comes first; the bytes of a multi-byte UTF-8 character are all 0x80 or higher, so
    // none of them is mistaken for markup.
    for (char c : win::Cp1252ToUtf8(OneLine(cp1252))) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c; break;
        }
    }
    return out;
}

// The heading a column stands under: the last heading that starts no
// further right than a little past the column's left edge (a heading may be
// set in from its column); -1 for a column left of every heading.
int HeadingOf(const TReportLayout& layout, const TReportBox& column) {
    constexpr double kHeadingIndent = 0.25;
    int found = -1;
    for (std::size_t h = 0; h < layout.Headings.size(); ++h) {
        const double left = layout.Headings[h].Box.Left;
        // Headings may come in any order, and of two at the same position the later one wins. With
        // headings at 0, 1.5 and 3 inches, a column at 1.3 reaches up to 1.55 and so belongs to
        // the second, index 1.
        if (left <= column.Left + kHeadingIndent &&
            (found < 0 || left >= layout.Headings[static_cast<std::size_t>(found)].Box.Left)) {
            found = static_cast<int>(h);
        }
    }
    return found;
}

} // namespace

std::string ReportAsText(const TTabularReport& report) {
    const TReportLayout& l = report.Layout();
    const int columns = Characters(l.PageWidth);
    const int lines = static_cast<int>(std::floor(l.PageHeight * kLinesPerInch));
    std::string text;
    const int pages = report.PageCount();
    for (int page = 0; page < pages; ++page) {
        TextPage sheet(columns, lines);
        sheet.Put(PrintedOnText(report.PrintedAt), l.PageLineLeft.Left, l.PageLineLeft.Width,
                  l.PageLineTop, l.PageLineLeft.Align);
        sheet.Put(PageOfText(page + 1, pages), l.PageLineRight.Left, l.PageLineRight.Width,
                  l.PageLineTop, l.PageLineRight.Align);
        double top = l.RegionTop;
        // The title takes up room on the first page only; on later pages the headings start at the
        // top of the region.
        if (page == 0 && !l.Title.Text.empty()) {
            sheet.Put(l.Title.Text, l.RegionLeft + l.Title.Box.Left, l.Title.Box.Width, top,
                      l.Title.Box.Align);
            top += l.TitleHeight;
        }
        for (const TReportLabel& heading : l.Headings) {
            sheet.Put(heading.Text, l.RegionLeft + heading.Box.Left, heading.Box.Width, top,
                      heading.Box.Align);
        }
        // Computed as Put computes its room, so the dashes fill the box exactly.
        const int rule = std::max(0, Characters(l.RegionLeft + l.HeadingLineLength) -
                                         Characters(l.RegionLeft));
        sheet.Put(std::string(static_cast<std::size_t>(rule), '-'), l.RegionLeft,
                  l.HeadingLineLength, top + l.HeadingHeight / 2, TReportAlign::Left);
        top += l.HeadingHeight;
        const int first = report.FirstRowOf(page);
        for (int r = 0; r < report.RowsOn(page); ++r) {
            const auto& row = report.Rows[static_cast<std::size_t>(first + r)];
            for (std::size_t c = 0; c < std::min(row.size(), l.Columns.size()); ++c) {
                const TReportBox& box = l.Columns[c];
                sheet.Put(row[c], l.RegionLeft + box.Left, box.Width, top, box.Align);
            }
            top += l.RowHeight;
        }
        if (page > 0) {
            text += '\f';
        }
        text += sheet.Text();
    }
    // Converted last because TextPage counts one byte per column; in UTF-8 a letter such as é
    // takes two and would push the rest of its line out of place.
    return win::Cp1252ToUtf8(text);
}

std::string ReportAsRtf(const TTabularReport& report) {
    const TReportLayout& l = report.Layout();
    // The left margin is set to the region's left edge, which lets title, heading and column boxes
    // be used as tab positions without shifting.
    const int left = Twips(l.RegionLeft);
    const int right = std::max(0, Twips(l.PageWidth - l.RegionLeft - l.RegionWidth));
    std::string rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0\n{\\fonttbl{\\f0\\fswiss " +
                      RtfEscape(l.FontFamily) + ";}}\n\\paperw" + std::to_string(Twips(l.PageWidth)) +
                      "\\paperh" + std::to_string(Twips(l.PageHeight)) + "\\margl" +
                      std::to_string(left) + "\\margr" + std::to_string(right) + "\\margt" +
                      std::to_string(Twips(l.PageLineTop)) + "\\margb" +
                      std::to_string(Twips(l.PageHeight - l.RegionTop - l.RegionHeight)) + "\n";
    // Rich text gives font sizes in half points, so 9.5 points become 19.
    const int points = static_cast<int>(std::lround(l.FontPoints * 2));
    // Swaps the standard size in a line made by RtfLine. The line has to contain it, since replace
    // throws when find returns npos.
    auto sized = [points](std::string line) {
        const std::string standard = "\\fs20";
        line.replace(line.find(standard), standard.size(), "\\fs" + std::to_string(points));
        return line;
    };
    // Positions of the page lines count from the page's edge, the others
    // from the region's left edge, which is the left margin.
    rtf += sized(RtfLine({{PrintedOnText(report.PrintedAt),
                           {l.PageLineLeft.Left - l.RegionLeft, l.PageLineLeft.Width,
                            l.PageLineLeft.Align}}}));
    if (!l.Title.Text.empty()) {
        std::string title = RtfLine({{l.Title.Text, l.Title.Box}});
        title.replace(title.find("\\fs20"), 5,
                      "\\b\\fs" + std::to_string(static_cast<int>(std::lround(l.TitlePoints * 2))));
        rtf += title;
    }
    std::vector<std::pair<std::string, TReportBox>> headings;
    for (const TReportLabel& heading : l.Headings) {
        headings.emplace_back(heading.Text, heading.Box);
    }
    std::string headingLine = sized(RtfLine(headings));
    // The line under the headings.
    headingLine.insert(headingLine.find("\\plain"), "\\brdrb\\brdrs\\brdrw10");
    rtf += headingLine;
    for (const auto& row : report.Rows) {
        std::vector<std::pair<std::string, TReportBox>> cells;
        for (std::size_t c = 0; c < std::min(row.size(), l.Columns.size()); ++c) {
            cells.emplace_back(row[c], l.Columns[c]);
        }
        rtf += sized(RtfLine(cells));
    }
    rtf += "}\n";
    return rtf;
}

std::string ReportAsHtml(const TTabularReport& report) {
    const TReportLayout& l = report.Layout();
    const std::string title = l.Title.Text.empty() ? std::string("Report") : l.Title.Text;
    std::string html = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" +
                       HtmlEscape(title) +
                       "</title>\n<style>\nbody { font-family: Arial, \"" + HtmlEscape(l.FontFamily) +
                       "\", sans-serif; font-size: 10pt; }\n"
                       "table { border-collapse: collapse; }\n"
                       "th { text-align: left; border-bottom: 1px solid black; }\n"
                       "th, td { padding: 1px 8px 1px 0; }\n</style>\n</head>\n<body>\n";
    if (!l.Title.Text.empty()) {
        html += "<h1>" + HtmlEscape(l.Title.Text) + "</h1>\n";
    }
    html += "<p>" + HtmlEscape(PrintedOnText(report.PrintedAt)) + "</p>\n<table>\n<thead>\n<tr>";
    // One heading cell over the columns that stand under it.
    std::size_t c = 0;
    // Neighbouring columns with the same heading are joined, so the spans add up to the number of
    // columns. Columns with headings 0, 0, 1 give one cell spanning 2 and one plain cell.
    while (c < l.Columns.size()) {
        const int heading = HeadingOf(l, l.Columns[c]);
        std::size_t span = 1;
        while (c + span < l.Columns.size() && HeadingOf(l, l.Columns[c + span]) == heading) {
            ++span;
        }
        html += span > 1 ? "<th colspan=\"" + std::to_string(span) + "\">" : std::string("<th>");
        // A column left of the headings still gets an empty cell; without it the later headings
        // would slide to the left.
        if (heading >= 0) {
            html += HtmlEscape(l.Headings[static_cast<std::size_t>(heading)].Text);
        }
        html += "</th>";
        c += span;
    }
    html += "</tr>\n</thead>\n<tbody>\n";
    for (const auto& row : report.Rows) {
        html += "<tr>";
        // Runs over the layout's columns, not the row's values, so a short row is filled with
        // empty cells and the table stays rectangular.
        for (std::size_t column = 0; column < l.Columns.size(); ++column) {
            const bool centred = l.Columns[column].Align == TReportAlign::Centre;
            html += centred ? "<td style=\"text-align: center\">" : "<td>";
            if (column < row.size()) {
                html += HtmlEscape(row[column]);
            }
            html += "</td>";
        }
        html += "</tr>\n";
    }
    html += "</tbody>\n</table>\n</body>\n</html>\n";
    return html;
}

} // namespace calyra
