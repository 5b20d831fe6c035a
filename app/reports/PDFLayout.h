#pragma once

// Where the PDF viewer places its page: the zoom list's items and the
// page's rectangle in the scroll box for a zoom item, as the viewer form
// lays it out. Plain arithmetic, so it is tested by table.

#include <array>

// The zoom list: "10%" to "800%" (items 0 to 9), "Actual Size" (10),
// "Zoom to Page" (11) and "Fit Width" (12).
constexpr int kZoomItems = 13;
constexpr int kActualSizeItem = 10;
constexpr int kZoomToPageItem = 11;
constexpr int kFitWidthItem = 12;
constexpr int kLastZoomStep = 9;
constexpr int kFirstZoomStep = 0;
extern const std::array<const char*, kZoomItems> kZoomItemTexts;
extern const std::array<double, 10> kZoomFactors;

struct TPdfPageBox {
    // The page's size in points.
    double PageWidth = 0.0;
    double PageHeight = 0.0;
    // The scroll box: its outer size, its client size (without the scroll
    // bars that show) and its scroll positions.
    int OuterWidth = 0;
    int OuterHeight = 0;
    int ClientWidth = 0;
    int ClientHeight = 0;
    int HorzPos = 0;
    int VertPos = 0;
    int ScreenDpi = 96;
};

struct TPdfPagePlace {
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
    bool HorzScrollBar = true;
    bool VertScrollBar = true;
    // The zoom step after laying out (a percentage item sets it; "Actual
    // Size" and no selection make it 4; the fit items keep it).
    int ZoomStep = 4;
};

// The page's place for the selected zoom item (-1: none selected).
TPdfPagePlace LayOutPdfPage(int item, int zoomStep, const TPdfPageBox& box);
