#include "app/shell/ACPTiling.h"

namespace calyra {

TACPTiles ChooseACPTiles(const std::vector<TACPView>& views) {
    TACPTiles tiles;
    for (const TACPView& view : views) {
        const bool right = view.ChewingSide == kLeftChewingSide;
        std::size_t& slot = view.ViewKind == TACPView::Pattern
                                ? (right ? tiles.RightPattern : tiles.LeftPattern)
                                : (right ? tiles.RightSummary : tiles.LeftSummary);
        slot = view.Id;
    }
    return tiles;
}

bool CanTileACPs(const std::vector<TACPView>& views) {
    int left = 0;
    int other = 0;
    for (const TACPView& view : views) {
        if (view.ViewKind == TACPView::Pattern) {
            ++(view.ChewingSide == kLeftChewingSide ? left : other);
        }
    }
    return left == 1 && other == 1;
}

} // namespace calyra
