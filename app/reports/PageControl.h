#pragma once

// TPageControl: the picture of one printed page in the print-template
// editor (window class "PAGE"): the page, upright or on its side, drawn in
// the middle of the control as a grid of up to 4 rows and 4 columns, with
// the name of the view placed in each cell. A click of the left button on
// a cell asks the parent to place the selected view there, a click of the
// right button on a cell that holds a view asks it to clear the cell; both
// as the posted message 0x8016 (wParam 1 place, 2 clear; lParam column *
// 65536 + row, both from 0). When the grid shrinks, every named cell left
// outside it is asked to be cleared the same way.

#include "platform/owl/Controls.h"

#include <array>
#include <string>

class TPageControl : public OWL::TControl {
public:
    static constexpr UINT kCellMessage = 0x8016;
    static constexpr WPARAM kPlace = 1;
    static constexpr WPARAM kClear = 2;
    static constexpr int kMaxCells = 4;

    // A control of the parent dialog's template.
    TPageControl(OWL::TWindow* parent, int id, int orientation, int rows, int columns,
                 OWL::TModule* module = nullptr);

    static const OWL::TResponseTable<TPageControl> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    const char* GetClassName() override { return "PAGE"; }

    // Cells outside 0 to 3 have no text and take none.
    void SetCellText(int row, int column, const std::string& text);
    std::string GetCellText(int row, int column) const;
    void ClearCell(int row, int column);
    void ClearCells();

    // Rows and columns are kept to 1 to 4; an orientation other than 1
    // (portrait) is landscape.
    void SetOrientation(int orientation);
    void SetRows(int rows);
    void SetColumns(int columns);
    void SetLayout(int rows, int columns, int orientation);
    int GetOrientation() const { return Orientation; }
    int GetRows() const { return Rows; }
    int GetColumns() const { return Columns; }

    // The page inside the control and one cell of its grid, in pixels.
    const OWL::TRect& GetPageRect() const { return PageRect; }
    int GetCellWidth() const { return CellWidth; }
    int GetCellHeight() const { return CellHeight; }
    // The cell under a point of the client area; false off the page.
    bool HitTest(const OWL::TPoint& point, int& row, int& column) const;

    void Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) override;
    void EvLButtonUp(UINT modKeys, const OWL::TPoint& point) override;
    void EvRButtonUp(UINT modKeys, const OWL::TPoint& point) override;
    void EvSize(UINT sizeType, const OWL::TSize& size) override;

protected:
    void SetupWindow() override;

private:
    // Places the page and its cells in the client area and asks for the
    // cells left outside the grid to be cleared.
    void Layout();
    void PostCell(WPARAM action, int row, int column);

    std::array<std::array<std::string, kMaxCells>, kMaxCells> Cells;
    int Orientation;
    int Rows;
    int Columns;
    OWL::TRect PageRect;
    int CellWidth = 0;
    int CellHeight = 0;
};
