#pragma once

// Which chewing-pattern views the "Tile ACPs" command places where. Each
// open mastication analysis contributes its average-chewing-pattern view
// and its summary view with the chewing side of its recording (1 left, 2
// right, 0 none). The views of a left-side recording go to the right half
// of the workspace, all others to the left half; within a half a later view
// of a kind replaces an earlier one.

#include <cstddef>
#include <vector>

namespace calyra {

struct TACPView {
    enum Kind { Pattern, Summary };
    Kind ViewKind = Pattern;
    int ChewingSide = 0;
    // The caller's number for the view.
    std::size_t Id = 0;
};

struct TACPTiles {
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t LeftPattern = kNone;
    std::size_t LeftSummary = kNone;
    std::size_t RightPattern = kNone;
    std::size_t RightSummary = kNone;
};

constexpr int kLeftChewingSide = 1;

TACPTiles ChooseACPTiles(const std::vector<TACPView>& views);

// Where the chosen views go in a workspace `width` x `height`: each a
// quarter (halves truncated), pattern views on top, summaries below, the
// left half's at x 0 and the right half's at width / 2. Slots without a
// view are left out.
struct TACPPlace {
    std::size_t Id = 0;
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
};
std::vector<TACPPlace> PlaceACPTiles(const TACPTiles& tiles, int width, int height);

// The command is offered exactly when there is one pattern view of a
// left-side recording and one of another side.
bool CanTileACPs(const std::vector<TACPView>& views);

} // namespace calyra
