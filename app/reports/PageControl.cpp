/*
 * Draws a page as a grid of named cells and turns mouse clicks into requests posted to the parent.
 * Layout derives the page rectangle and cell size from the client area, and Paint and HitTest both
 * read them, so a change of size, rows, columns or orientation has to run Layout before
 * repainting. The names live in a fixed 4 by 4 store whatever the grid's size. A click never
 * alters them; they change only through the text setters.
 */
#include "app/reports/PageControl.h"

#include "platform/owl/DC.h"
#include "platform/owl/GdiObjects.h"

#include <algorithm>

using namespace OWL;

namespace {

// Limits just the text that has to be wrapped; a name that fits its cell on one line is drawn
// whole.
constexpr std::size_t kMaxWrappedText = 49;

bool InCells(int row, int column) {
    return row >= 0 && row < TPageControl::kMaxCells && column >= 0 &&
           column < TPageControl::kMaxCells;
}

// The lower bound keeps Layout from dividing by zero, the upper one keeps Paint's loops inside
// Cells.
int GridCount(int count) {
    return std::clamp(count, 1, TPageControl::kMaxCells);
}

} // namespace

const TResponseTable<TPageControl> TPageControl::ResponseTable{{&TControl::ResponseTable}, {}};

TPageControl::TPageControl(TWindow* parent, int id, int orientation, int rows, int columns,
                           TModule* module)
    : TControl(parent, id, module), Orientation(orientation), Rows(GridCount(rows)),
      Columns(GridCount(columns)) {}

void TPageControl::SetupWindow() {
    TControl::SetupWindow();
    Layout();
}

void TPageControl::EvSize(UINT sizeType, const TSize& size) {
    TControl::EvSize(sizeType, size);
    Layout();
    Invalidate();
}

// The check is against the 4 by 4 store, not the current grid, so a cell that is hidden now can
// still be set or cleared.
void TPageControl::SetCellText(int row, int column, const std::string& text) {
    if (!InCells(row, column)) {
        return;
    }
    Cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = text;
    Invalidate();
}

std::string TPageControl::GetCellText(int row, int column) const {
    return InCells(row, column)
               ? Cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)]
               : std::string();
}

void TPageControl::ClearCell(int row, int column) {
    SetCellText(row, column, std::string());
}

void TPageControl::ClearCells() {
    for (auto& row : Cells) {
        row.fill(std::string());
    }
    Invalidate();
}

void TPageControl::SetOrientation(int orientation) {
    SetLayout(Rows, Columns, orientation);
}

void TPageControl::SetRows(int rows) {
    SetLayout(rows, Columns, Orientation);
}

void TPageControl::SetColumns(int columns) {
    SetLayout(Rows, columns, Orientation);
}

void TPageControl::SetLayout(int rows, int columns, int orientation) {
    Rows = GridCount(rows);
    Columns = GridCount(columns);
    Orientation = orientation;
    Layout();
    Invalidate();
}

void TPageControl::Layout() {
    // Rows, columns and orientation may be set before the window exists; SetupWindow then does the
    // layout.
    if (!IsWindow()) {
        return;
    }
    const TRect client = GetClientRect();
    const int width = client.Width();
    const int height = client.Height();
    // Portrait fills the height and landscape the width, with the other side at 4/5 of it. In a
    // 100 by 100 client a portrait page is 80 wide from x 10, a landscape page 80 high from y 10.
    if (Orientation == 1) {
        const int pageWidth = height * 4 / 5;
        PageRect = TRect(TPoint((width - pageWidth) / 2, 0), TSize(pageWidth, height));
    } else {
        const int pageHeight = width * 4 / 5;
        PageRect = TRect(TPoint(0, (height - pageHeight) / 2), TSize(width, pageHeight));
    }
    // Whole-number division drops the remainder: a page 80 wide with 3 columns has cells of 26 and
    // 2 pixels left over.
    CellWidth = PageRect.Width() / Columns;
    CellHeight = PageRect.Height() / Rows;
    for (int row = 0; row < kMaxCells; ++row) {
        for (int column = 0; column < kMaxCells; ++column) {
            // The name stays in Cells until the parent clears it, so each further layout posts the
            // request again and the parent has to accept repeats.
            if ((row >= Rows || column >= Columns) && !GetCellText(row, column).empty()) {
                PostCell(kClear, row, column);
            }
        }
    }
}

// Posting lets the caller finish before the parent reacts, so Cells does not change under Layout's
// loop. The row is in the low word and the column in the high word: row 2, column 3 is 3 * 65536 +
// 2 = 196610.
void TPageControl::PostCell(WPARAM action, int row, int column) {
    if (TWindow* parent = GetParentO(); parent && parent->IsWindow()) {
        parent->PostMessage(kCellMessage, action, static_cast<LPARAM>(column) * 65536 + row);
    }
}

bool TPageControl::HitTest(const TPoint& point, int& row, int& column) const {
    // A page too small for its grid has no cells to hit.
    if (CellWidth <= 0 || CellHeight <= 0) {
        return false;
    }
    // This has to come before the divisions: they round towards zero, so a point just left of or
    // above the page would otherwise count as column or row 0.
    if (point.x < PageRect.left || point.x >= PageRect.left + PageRect.Width() ||
        point.y < PageRect.top || point.y >= PageRect.top + PageRect.Height()) {
        return false;
    }
    // With the page from x 10 and three cells of 26, x 89 gives 79 / 26 = 3, which is no column.
    // The outputs are written even then, so callers may use them only when the result is true.
    column = (point.x - PageRect.left) / CellWidth;
    row = (point.y - PageRect.top) / CellHeight;
    // The page's last pixels beyond the last whole cell belong to no cell.
    return row < Rows && column < Columns;
}

void TPageControl::EvLButtonUp(UINT, const TPoint& point) {
    int row = 0;
    int column = 0;
    if (HitTest(point, row, column)) {
        PostCell(kPlace, row, column);
    }
}

void TPageControl::EvRButtonUp(UINT, const TPoint& point) {
    int row = 0;
    int column = 0;
    if (HitTest(point, row, column) && !GetCellText(row, column).empty()) {
        PostCell(kClear, row, column);
    }
}

void TPageControl::Paint(TDC& dc, bool, TRect&) {
    const TRect client = GetClientRect();
    dc.FillRect(client, TBrush(TColor(192, 192, 192)));
    TFont font("Arial", -12, 0, 0, 0, FW_BOLD, DEFAULT_PITCH | FF_DONTCARE, false, false, false,
               DEFAULT_CHARSET);
    TPen pen(TColor(0, 0, 0), 1);
    TBrush white(TColor(255, 255, 255));
    dc.SelectObject(font);
    dc.SelectObject(pen);
    dc.SelectObject(white);
    dc.Rectangle(PageRect);
    for (int k = 1; k < Columns; ++k) {
        const int x = PageRect.left + k * CellWidth;
        dc.MoveTo(x, PageRect.top);
        dc.LineTo(x, PageRect.bottom);
    }
    for (int k = 1; k < Rows; ++k) {
        const int y = PageRect.top + k * CellHeight;
        dc.MoveTo(PageRect.left, y);
        dc.LineTo(PageRect.right, y);
    }
    for (int row = 0; row < Rows; ++row) {
        for (int column = 0; column < Columns; ++column) {
            const std::string& text =
                Cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
            if (text.empty()) {
                continue;
            }
            const int x = PageRect.left + column * CellWidth + 2;
            int y = PageRect.top + row * CellHeight + 2;
            // The text starts 2 pixels inside the cell, and its width is measured in the bold font
            // selected above.
            if (dc.GetTextExtent(text).cx < CellWidth - 1) {
                dc.TextOut(x, y, text);
                continue;
            }
            // Too wide for its cell: one word per line.
            const std::string copy = text.substr(0, kMaxWrappedText);
            std::size_t start = 0;
            // "Left Lead" gives "Left" with start moving to 5, then "Lead" with start moving to
            // 10, past the end. Two spaces in a row make an empty word, which still moves down by
            // the height of a space.
            while (start < copy.size()) {
                std::size_t end = copy.find(' ', start);
                if (end == std::string::npos) {
                    end = copy.size();
                }
                const std::string word = copy.substr(start, end - start);
                dc.TextOut(x, y, word);
                y += dc.GetTextExtent(word.empty() ? std::string(" ") : word).cy;
                start = end + 1;
            }
        }
    }
    // The font, pen and brush are locals and must be out of the device context before they are
    // destroyed at the end of this method.
    dc.RestoreFont();
    dc.RestorePen();
    dc.RestoreBrush();
}
