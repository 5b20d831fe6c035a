/*
 * Sorts views into four slots by half and kind, then turns the filled slots into rectangles; the
 * slots carry the caller's ids from one step to the next.
 */
#include "app/shell/ACPTiling.h"

namespace calyra {

TACPTiles ChooseACPTiles(const std::vector<TACPView>& views) {
    TACPTiles tiles;
    for (const TACPView& view : views) {
        const bool right = view.ChewingSide == kLeftChewingSide;
        std::size_t& slot = view.ViewKind == TACPView::Pattern
                                ? (right ? tiles.RightPattern : tiles.LeftPattern)
                                : (right ? tiles.RightSummary : tiles.LeftSummary);
        // Pattern views 5 (side 1) and 7 (side 2) end up in RightPattern and LeftPattern.
        slot = view.Id;
    }
    return tiles;
}

std::vector<TACPPlace> PlaceACPTiles(const TACPTiles& tiles, int width, int height) {
    // An odd size loses its last pixel: a width of 801 gives halves of 400, so column 800 stays
    // uncovered.
    const int w = width / 2;
    const int h = height / 2;
    const TACPPlace slots[] = {{tiles.LeftPattern, 0, 0, w, h},
                               {tiles.LeftSummary, 0, h, w, h},
                               {tiles.RightPattern, w, 0, w, h},
                               {tiles.RightSummary, w, h, w, h}};
    std::vector<TACPPlace> places;
    for (const TACPPlace& slot : slots) {
        if (slot.Id != TACPTiles::kNone) {
            places.push_back(slot);
        }
    }
    return places;
}

bool CanTileACPs(const std::vector<TACPView>& views) {
    int left = 0;
    int other = 0;
    for (const TACPView& view : views) {
        if (view.ViewKind == TACPView::Pattern) {
            ++(view.ChewingSide == kLeftChewingSide ? left : other);
        }
    }
    // Side 0 counts as the other side here, matching its place in the left half.
    return left == 1 && other == 1;
}

} // namespace calyra
