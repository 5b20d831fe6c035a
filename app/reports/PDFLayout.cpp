/*
 * Works out where a PDF page sits in the scroll box and which scroll bars show, from a zoom item,
 * a page size in points and the box's measures. The calculation reads just its arguments and the
 * factor table and returns the result by value. Its three routes, whole page, page width and fixed
 * factor, share one centring helper and then subtract the scroll position.
 */
#include "app/reports/PDFLayout.h"

#include <algorithm>
#include <cmath>

const std::array<const char*, kZoomItems> kZoomItemTexts = {
    "10%", "25%", "50%", "75%", "100%", "125%", "150%", "200%", "400%", "800%",
    "Actual Size", "Zoom to Page", "Fit Width"};

const std::array<double, 10> kZoomFactors = {0.1, 0.25, 0.5, 0.75, 1.0,
                                             1.25, 1.5, 2.0, 4.0, 8.0};

namespace {

int Floor(double value) {
    return static_cast<int>(std::floor(value));
}

// Half of what is left of `room` beside `size`, never negative.
int Centre(double room, double size) {
    return std::max(0, Floor((room - size) / 2.0));
}

} // namespace

TPdfPagePlace LayOutPdfPage(int item, int zoomStep, const TPdfPageBox& box) {
    TPdfPagePlace place;
    place.ZoomStep = zoomStep;
    const double pw = box.PageWidth;
    const double ph = box.PageHeight;
    // A page without a size yields an empty rectangle and keeps the caller's step; the divisions
    // by width and height below rely on this exit.
    if (pw <= 0.0 || ph <= 0.0) {
        return place;
    }
    if (item == kZoomToPageItem) {
        place.HorzScrollBar = false;
        place.VertScrollBar = false;
        const double outerW = box.OuterWidth;
        const double outerH = box.OuterHeight;
        // The outer size is compared because it does not change when scroll bars come or go, while
        // the client size does.
        if (outerW / pw > outerH / ph) {
            // The box is wider than the page: the page takes the height.
            const double width = std::floor(box.ClientHeight * pw / ph);
            place.X = Centre(box.ClientWidth, width) - box.HorzPos;
            place.Y = 0;
            place.Width = static_cast<int>(width);
            place.Height = box.ClientHeight;
        } else {
            const double height = std::floor(box.ClientWidth * ph / pw);
            place.X = 0;
            place.Y = Centre(box.ClientHeight, height) - box.VertPos;
            place.Width = box.ClientWidth;
            place.Height = static_cast<int>(height);
        }
        return place;
    }
    if (item == kFitWidthItem) {
        place.HorzScrollBar = false;
        place.VertScrollBar = true;
        const double height = std::floor(box.ClientWidth * ph / pw);
        place.X = 0;
        place.Y = Centre(box.ClientHeight, height) - box.VertPos;
        place.Width = box.ClientWidth;
        place.Height = static_cast<int>(height);
        return place;
    }
    double factor = 1.0;
    // "Actual Size" (10) and no selection (-1) miss the table and take factor 1.0 with step 4, the
    // index of "100%".
    if (item >= 0 && item <= kLastZoomStep) {
        factor = kZoomFactors[static_cast<std::size_t>(item)];
        place.ZoomStep = item;
    } else {
        place.ZoomStep = 4;
    }
    // Points are 1/72 inch: a 612 point wide page at 100% and 96 dpi is 816 pixels, so a 966 pixel
    // client leaves X at 75.
    const double w = pw * factor * box.ScreenDpi / 72.0;
    const double h = ph * factor * box.ScreenDpi / 72.0;
    place.X = Centre(box.ClientWidth, w) - box.HorzPos;
    place.Y = Centre(box.ClientHeight, h) - box.VertPos;
    place.Width = Floor(w);
    place.Height = Floor(h);
    return place;
}
